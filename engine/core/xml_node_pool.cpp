#include "engine/core/xml_node_pool.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ORVO_XML_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVO_XML_POOL_BYPASS 1
#endif
#endif
#ifndef ORVO_XML_POOL_BYPASS
#define ORVO_XML_POOL_BYPASS 0
#endif

namespace Orvo {

namespace {

// A page a little under 64 KiB, so that with the heap's own header it still
// fits a round size.
constexpr std::size_t XML_POOL_PAGE_BYTES = 64 * 1024 - 64;
constexpr std::size_t XML_POOL_GRAIN = 8;
constexpr std::size_t XML_POOL_CLASSES = XML_POOL_MAX_BLOCK / XML_POOL_GRAIN + 1;
constexpr std::size_t XML_POOL_RECENT_PAGES = 4;
constexpr std::size_t XML_POOL_SPARE_PAGES = 4;

struct XMLPoolFreeBlock {
    XMLPoolFreeBlock* next;
};

// Page header; the blocks follow it. A page is on its size's list of pages
// with room while it has a free block or untouched space.
struct XMLPoolPage {
    XMLPoolFreeBlock* free = nullptr;
    char* bump = nullptr;
    char* end = nullptr;
    XMLPoolPage* prev = nullptr;
    XMLPoolPage* next = nullptr;
    uint32_t live = 0;
    bool listed = false;
};

constexpr std::size_t XML_POOL_HEADER_BYTES =
    (sizeof(XMLPoolPage) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

class XMLObjectPool {
public:
    void* allocate(std::size_t size) {
        std::lock_guard lock(mutex_);
        return allocateLocked(size);
    }

    void* allocateLocked(std::size_t size) {
        const std::size_t sizeClass = (size + XML_POOL_GRAIN - 1) / XML_POOL_GRAIN;
        const std::size_t blockBytes = sizeClass * XML_POOL_GRAIN;
        XMLPoolPage* page = withRoom_[sizeClass];
        if (!page) page = addPage(sizeClass);
        void* block;
        if (page->free) {
            block = page->free;
            page->free = page->free->next;
        } else {
            block = page->bump;
            page->bump += blockBytes;
        }
        ++page->live;
        if (!page->free && page->bump + blockBytes > page->end) unlist(page, sizeClass);
        return block;
    }

    void allocateAll(std::size_t size, void** blocks, std::size_t count) {
        std::lock_guard lock(mutex_);
        const std::size_t sizeClass = (size + XML_POOL_GRAIN - 1) / XML_POOL_GRAIN;
        const std::size_t blockBytes = sizeClass * XML_POOL_GRAIN;
        std::size_t made = 0;
        try {
            while (made < count) {
                XMLPoolPage* page = withRoom_[sizeClass];
                if (!page) page = addPage(sizeClass);
                const std::size_t before = made;
                for (; made < count && page->free; ++made) {
                    blocks[made] = page->free;
                    page->free = page->free->next;
                }
                // The untouched rest of the page, in one run.
                const std::size_t room = static_cast<std::size_t>(page->end - page->bump) / blockBytes;
                const std::size_t run = std::min(count - made, room);
                for (std::size_t i = 0; i < run; ++i) blocks[made + i] = page->bump + i * blockBytes;
                page->bump += run * blockBytes;
                made += run;
                page->live += static_cast<uint32_t>(made - before);
                if (!page->free && page->bump + blockBytes > page->end) unlist(page, sizeClass);
            }
        } catch (...) {  // no heap for a new page: what was taken goes back
            while (made > 0) releaseLocked(blocks[--made], size);
            throw;
        }
    }

    void release(void* block, std::size_t size) {
        std::lock_guard lock(mutex_);
        releaseLocked(block, size);
    }

    // Many at once under one hold of the lock. Blocks of one page that
    // come one after another go together: the page is looked up once, and
    // when they are its last ones it goes back to the heap without its
    // free list being built first.
    template <class Item>
    void releaseAll(const Item* items, std::size_t count) {
        std::lock_guard lock(mutex_);
        const std::less<const void*> before;
        for (std::size_t i = 0; i < count;) {
            XMLPoolPage* page = pageOf(items[i].block);
            const char* pageEnd = reinterpret_cast<const char*>(page) + XML_POOL_PAGE_BYTES;
            std::size_t j = i + 1;
            while (j < count && !before(items[j].block, page) && before(items[j].block, pageEnd)) ++j;
            const std::size_t sizeClass = (items[i].size + XML_POOL_GRAIN - 1) / XML_POOL_GRAIN;
            if (page->live == j - i) {
                dropPage(page, sizeClass);
            } else {
                for (std::size_t k = i; k < j; ++k) {
                    auto* freed = static_cast<XMLPoolFreeBlock*>(items[k].block);
                    freed->next = page->free;
                    page->free = freed;
                }
                page->live -= static_cast<uint32_t>(j - i);
                if (!page->listed) list(page, sizeClass);
            }
            i = j;
        }
    }

    std::size_t pageCount() {
        std::lock_guard lock(mutex_);
        return pages_.size();
    }

    std::size_t spareCount() {
        std::lock_guard lock(mutex_);
        return spareCount_;
    }

    void releaseSpares() {
        std::lock_guard lock(mutex_);
        while (spareCount_ > 0) ::operator delete(spares_[--spareCount_]);
    }

private:
    // The page holding the block: the last one starting at or before it.
    // Objects of a tree are mostly released in the order they were made,
    // so the pages of the last few releases are tried first.
    XMLPoolPage* pageOf(void* block) {
        const std::less<const void*> before;
        for (XMLPoolPage* recent : recentPages_) {
            if (recent && !before(block, recent) &&
                before(block, reinterpret_cast<const char*>(recent) + XML_POOL_PAGE_BYTES)) {
                return recent;
            }
        }
        auto it = std::upper_bound(pages_.begin(), pages_.end(), static_cast<const void*>(block),
                                   [](const void* a, const XMLPoolPage* b) {
                                       return std::less<const void*>()(a, static_cast<const void*>(b));
                                   });
        XMLPoolPage* page = *(it - 1);
        recentPages_[nextRecent_] = page;
        nextRecent_ = (nextRecent_ + 1) % XML_POOL_RECENT_PAGES;
        return page;
    }

    void releaseLocked(void* block, std::size_t size) {
        const std::size_t sizeClass = (size + XML_POOL_GRAIN - 1) / XML_POOL_GRAIN;
        XMLPoolPage* page = pageOf(block);
        if (--page->live == 0) {
            dropPage(page, sizeClass);
            return;
        }
        auto* freed = static_cast<XMLPoolFreeBlock*>(block);
        freed->next = page->free;
        page->free = freed;
        if (!page->listed) list(page, sizeClass);
    }

    // Emptied by its last block: kept as a spare while there is room for
    // one, else back to the heap.
    void dropPage(XMLPoolPage* page, std::size_t sizeClass) {
        if (page->listed) unlist(page, sizeClass);
        pages_.erase(std::lower_bound(pages_.begin(), pages_.end(), page, std::less<const XMLPoolPage*>()));
        for (XMLPoolPage*& recent : recentPages_) {
            if (recent == page) recent = nullptr;
        }
        page->~XMLPoolPage();
        if (spareCount_ < XML_POOL_SPARE_PAGES) {
            spares_[spareCount_++] = page;
        } else {
            ::operator delete(static_cast<void*>(page));
        }
    }

    XMLPoolPage* addPage(std::size_t sizeClass) {
        void* raw = spareCount_ > 0 ? spares_[--spareCount_] : ::operator new(XML_POOL_PAGE_BYTES);
        auto* page = new (raw) XMLPoolPage();
        page->bump = static_cast<char*>(raw) + XML_POOL_HEADER_BYTES;
        page->end = static_cast<char*>(raw) + XML_POOL_PAGE_BYTES;
        try {
            pages_.insert(std::upper_bound(pages_.begin(), pages_.end(), page, std::less<const XMLPoolPage*>()), page);
        } catch (...) {
            ::operator delete(raw);
            throw;
        }
        list(page, sizeClass);
        return page;
    }

    void list(XMLPoolPage* page, std::size_t sizeClass) {
        page->prev = nullptr;
        page->next = withRoom_[sizeClass];
        if (page->next) page->next->prev = page;
        withRoom_[sizeClass] = page;
        page->listed = true;
    }

    void unlist(XMLPoolPage* page, std::size_t sizeClass) {
        if (page->prev) {
            page->prev->next = page->next;
        } else {
            withRoom_[sizeClass] = page->next;
        }
        if (page->next) page->next->prev = page->prev;
        page->prev = page->next = nullptr;
        page->listed = false;
    }

    std::mutex mutex_;
    XMLPoolPage* withRoom_[XML_POOL_CLASSES] = {};
    std::vector<XMLPoolPage*> pages_;  // by address
    // Pages of the last few releases (one per kind of object, mostly),
    // while held.
    XMLPoolPage* recentPages_[XML_POOL_RECENT_PAGES] = {};
    std::size_t nextRecent_ = 0;
    // Empty pages kept for the next tree (a page of each kind of object),
    // so that reading many small texts one after another does not hand
    // pages to the heap and take them back for each.
    void* spares_[XML_POOL_SPARE_PAGES] = {};
    std::size_t spareCount_ = 0;
};

// Never destroyed: trees held by other static objects are released after
// the end of main.
XMLObjectPool& xmlObjectPool() {
    static XMLObjectPool* pool = new XMLObjectPool();
    return *pool;
}

}  // namespace

bool xmlPoolInUse() { return !ORVO_XML_POOL_BYPASS; }

void* allocateXMLObject(std::size_t size) {
    if (ORVO_XML_POOL_BYPASS || size > XML_POOL_MAX_BLOCK) return ::operator new(size);
    return xmlObjectPool().allocate(size == 0 ? 1 : size);
}

void releaseXMLObject(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (ORVO_XML_POOL_BYPASS || size > XML_POOL_MAX_BLOCK) {
        ::operator delete(block);
        return;
    }
    xmlObjectPool().release(block, size == 0 ? 1 : size);
}

std::size_t allocateXMLObjects(std::size_t size, void** blocks, std::size_t count) {
    if (size > XML_POOL_MAX_BLOCK) return 0;
    if (ORVO_XML_POOL_BYPASS) {
        std::size_t made = 0;
        try {
            for (; made < count; ++made) blocks[made] = ::operator new(size);
        } catch (...) {
            while (made > 0) ::operator delete(blocks[--made]);
            throw;
        }
    } else {
        xmlObjectPool().allocateAll(size == 0 ? 1 : size, blocks, count);
    }
    return count;
}

void XMLObjectReleaser::flush() noexcept {
    if (count_ == 0) return;
    if (ORVO_XML_POOL_BYPASS) {
        for (std::size_t i = 0; i < count_; ++i) releaseXMLObject(items_[i].block, items_[i].size);
    } else {
        // Blocks too large for the pool went to the general heap.
        std::size_t pooled = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            if (!items_[i].block) continue;
            if (items_[i].size > XML_POOL_MAX_BLOCK) {
                ::operator delete(items_[i].block);
            } else {
                items_[pooled++] = {items_[i].block, items_[i].size == 0 ? 1 : items_[i].size};
            }
        }
        xmlObjectPool().releaseAll(items_, pooled);
    }
    count_ = 0;
}

std::size_t xmlPoolPageCount() { return xmlObjectPool().pageCount(); }

std::size_t xmlPoolSparePageCount() { return ORVO_XML_POOL_BYPASS ? 0 : xmlObjectPool().spareCount(); }

void releaseSpareXMLObjectPages() {
    if (!ORVO_XML_POOL_BYPASS) xmlObjectPool().releaseSpares();
}

}  // namespace Orvo
