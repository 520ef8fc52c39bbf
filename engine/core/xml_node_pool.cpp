#include "engine/core/xml_node_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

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

// Every page starts at a multiple of its own size, so the page of any
// block is its address with the low bits cleared: no search, no table.
constexpr std::size_t XML_POOL_PAGE_BYTES = 32 * 1024;
constexpr uintptr_t XML_POOL_PAGE_MASK = ~static_cast<uintptr_t>(XML_POOL_PAGE_BYTES - 1);
constexpr std::size_t XML_POOL_GRAIN = 8;
constexpr std::size_t XML_POOL_CLASSES = XML_POOL_MAX_BLOCK / XML_POOL_GRAIN + 1;
constexpr std::size_t XML_POOL_SPARE_PAGES = 4;
// The size class of a reading's page, whose blocks are of any size.
constexpr uint32_t XML_POOL_READING = 0;
// The smallest object of the tree: every block of a reading's page takes
// at least this much, which bounds how many a page can hold.
constexpr std::size_t XML_POOL_SMALLEST_OBJECT = 16;

struct XMLPoolFreeBlock {
    XMLPoolFreeBlock* next;
};

// Page header; the blocks follow it. A page of one size class is on its
// class's list of pages with room while it has a free block or untouched
// space; its fields change under the pool's lock. A reading's page is
// filled by one reader at a time and never reuses a block: it counts its
// live blocks (plus one while a reader or the reading slot holds it) and
// goes when the count reaches zero.
struct XMLPoolPage {
    std::atomic<uint32_t> live{0};
    // Set when something inside a reading's page changed (xml_reading_page.h).
    std::atomic<uint8_t> marked{0};
    uint32_t sizeClass = XML_POOL_READING;
    XMLPoolFreeBlock* free = nullptr;
    char* bump = nullptr;
    char* end = nullptr;
    XMLPoolPage* prev = nullptr;
    XMLPoolPage* next = nullptr;
    bool listed = false;
};

constexpr std::size_t XML_POOL_HEADER_BYTES =
    (sizeof(XMLPoolPage) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
constexpr uint32_t XML_POOL_READING_MAX_BLOCKS =
    static_cast<uint32_t>((XML_POOL_PAGE_BYTES - XML_POOL_HEADER_BYTES) / XML_POOL_SMALLEST_OBJECT);

XMLPoolPage* xmlPoolPageOf(const void* block) {
    return reinterpret_cast<XMLPoolPage*>(reinterpret_cast<uintptr_t>(block) & XML_POOL_PAGE_MASK);
}

class XMLObjectPool {
public:
    void* allocate(std::size_t size) {
        std::lock_guard lock(mutex_);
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
        page->live.fetch_add(1, std::memory_order_relaxed);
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
                page->live.fetch_add(static_cast<uint32_t>(made - before), std::memory_order_relaxed);
                if (!page->free && page->bump + blockBytes > page->end) unlist(page, sizeClass);
            }
        } catch (...) {  // no heap for a new page: what was taken goes back
            while (made > 0) releaseLocked(blocks[--made]);
            throw;
        }
    }

    void release(void* block) {
        XMLPoolPage* page = xmlPoolPageOf(block);
        if (page->sizeClass == XML_POOL_READING) {
            dropReading(page, 1);
            return;
        }
        std::lock_guard lock(mutex_);
        releaseLocked(block);
    }

    // Many at once. Blocks of one page that come one after another go
    // together: a reading's page counts them down in one step, and a page
    // of a size class whose last ones they are goes back without its free
    // list being built first.
    template <class Item>
    void releaseAll(const Item* items, std::size_t count) {
        std::unique_lock lock(mutex_, std::defer_lock);
        for (std::size_t i = 0; i < count;) {
            XMLPoolPage* page = xmlPoolPageOf(items[i].block);
            std::size_t j = i + 1;
            while (j < count && xmlPoolPageOf(items[j].block) == page) ++j;
            const uint32_t run = static_cast<uint32_t>(j - i);
            if (page->sizeClass == XML_POOL_READING) {
                if (lock.owns_lock()) lock.unlock();
                dropReading(page, run);
            } else {
                if (!lock.owns_lock()) lock.lock();
                if (page->live.load(std::memory_order_relaxed) == run) {
                    dropPage(page);
                } else {
                    for (std::size_t k = i; k < j; ++k) {
                        auto* freed = static_cast<XMLPoolFreeBlock*>(items[k].block);
                        freed->next = page->free;
                        page->free = freed;
                    }
                    page->live.fetch_sub(run, std::memory_order_relaxed);
                    if (!page->listed) list(page, page->sizeClass);
                }
            }
            i = j;
        }
    }

    // A fresh page for a reading, counting `holds` references.
    XMLPoolPage* takeReadingPage(uint32_t holds) {
        std::lock_guard lock(mutex_);
        XMLPoolPage* page = newPage(XML_POOL_READING);
        page->live.store(holds, std::memory_order_relaxed);
        return page;
    }

    // Drops `count` references of a reading's page; the last one frees it.
    void dropReading(XMLPoolPage* page, uint32_t count) noexcept {
        if (page->live.fetch_sub(count, std::memory_order_acq_rel) != count) return;
        std::lock_guard lock(mutex_);
        dropPage(page);
    }

    std::size_t pageCount() {
        std::lock_guard lock(mutex_);
        return pages_;
    }

    std::size_t spareCount() {
        std::lock_guard lock(mutex_);
        return spareCount_;
    }

    void releaseSpares() {
        std::lock_guard lock(mutex_);
        while (spareCount_ > 0) freePage(spares_[--spareCount_]);
    }

private:
    static void freePage(void* page) { ::operator delete(page, std::align_val_t(XML_POOL_PAGE_BYTES)); }

    void releaseLocked(void* block) {
        XMLPoolPage* page = xmlPoolPageOf(block);
        if (page->live.fetch_sub(1, std::memory_order_relaxed) == 1) {
            dropPage(page);
            return;
        }
        auto* freed = static_cast<XMLPoolFreeBlock*>(block);
        freed->next = page->free;
        page->free = freed;
        if (!page->listed) list(page, page->sizeClass);
    }

    // Emptied by its last block: kept as a spare while there is room for
    // one, else back to the heap.
    void dropPage(XMLPoolPage* page) {
        if (page->listed) unlist(page, page->sizeClass);
        --pages_;
        page->~XMLPoolPage();
        if (spareCount_ < XML_POOL_SPARE_PAGES) {
            spares_[spareCount_++] = page;
        } else {
            freePage(page);
        }
    }

    XMLPoolPage* newPage(uint32_t sizeClass) {
        void* raw = spareCount_ > 0 ? spares_[--spareCount_]
                                    : ::operator new(XML_POOL_PAGE_BYTES, std::align_val_t(XML_POOL_PAGE_BYTES));
        auto* page = new (raw) XMLPoolPage();
        page->sizeClass = sizeClass;
        page->bump = static_cast<char*>(raw) + XML_POOL_HEADER_BYTES;
        page->end = static_cast<char*>(raw) + XML_POOL_PAGE_BYTES;
        ++pages_;
        return page;
    }

    XMLPoolPage* addPage(std::size_t sizeClass) {
        XMLPoolPage* page = newPage(static_cast<uint32_t>(sizeClass));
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
    std::size_t pages_ = 0;
    // Empty pages kept for the next tree, so that reading many small texts
    // one after another does not hand pages to the heap and take them back
    // for each.
    void* spares_[XML_POOL_SPARE_PAGES] = {};
    std::size_t spareCount_ = 0;
};

// Never destroyed: trees held by other static objects are released after
// the end of main.
XMLObjectPool& xmlObjectPool() {
    static XMLObjectPool* pool = new XMLObjectPool();
    return *pool;
}

// The partly filled page the last reading left, held (one reference) for
// the next one, so that many small trees share pages.
struct XMLReadingSlot {
    std::mutex mutex;
    XMLPoolPage* page = nullptr;
};

XMLReadingSlot& xmlReadingSlot() {
    static XMLReadingSlot* slot = new XMLReadingSlot();  // never destroyed, like the pool
    return *slot;
}

// A page with less room than this is not kept for the next reading.
constexpr std::size_t XML_POOL_SLOT_MIN_ROOM = 1024;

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
    xmlObjectPool().release(block);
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
                items_[pooled++] = items_[i];
            }
        }
        xmlObjectPool().releaseAll(items_, pooled);
    }
    count_ = 0;
}

// ----------------------------------------------------------- XMLReadingArena

XMLReadingArena::XMLReadingArena() {
    static_assert(GRAIN == XML_POOL_GRAIN && SMALLEST == XML_POOL_SMALLEST_OBJECT);
    if (ORVO_XML_POOL_BYPASS) return;
    XMLReadingSlot& slot = xmlReadingSlot();
    void* page = nullptr;
    {
        std::lock_guard lock(slot.mutex);
        page = slot.page;  // the slot's hold becomes this arena's
        slot.page = nullptr;
    }
    if (page) take(page);
}

XMLReadingArena::~XMLReadingArena() {
    if (!page_) return;
    auto* page = static_cast<XMLPoolPage*>(page_);
    if (bump_) leave();
    if (static_cast<std::size_t>(page->end - page->bump) >= XML_POOL_SLOT_MIN_ROOM) {
        XMLReadingSlot& slot = xmlReadingSlot();
        std::lock_guard lock(slot.mutex);
        auto* held = static_cast<XMLPoolPage*>(slot.page);
        if (!held || held->end - held->bump < page->end - page->bump) {
            slot.page = page;
            page = held;
        }
    }
    if (page) xmlObjectPool().dropReading(page, 1);
}

// Makes a page, whose hold the arena has, its current one.
void XMLReadingArena::take(void* page) {
    auto* held = static_cast<XMLPoolPage*>(page);
    page_ = held;
    bump_ = held->bump;
    end_ = held->end;
    reserve();
}

// The page counts every block it may still hand out at once, and gives
// back what it did not hand out when it is left, rather than counting each
// block as it is made.
void XMLReadingArena::reserve() {
    static_cast<XMLPoolPage*>(page_)->live.fetch_add(XML_POOL_READING_MAX_BLOCKS, std::memory_order_relaxed);
    reserved_ = XML_POOL_READING_MAX_BLOCKS;
}

// Gives back the unused reservation and brings the page's mark up to date;
// the arena's own hold remains.
void XMLReadingArena::leave() {
    auto* page = static_cast<XMLPoolPage*>(page_);
    const uint32_t placed = XML_POOL_READING_MAX_BLOCKS - reserved_;
    if (record_ && placed > 0) record_->countObjects(page, placed);
    page->bump = bump_;
    bump_ = end_ = nullptr;
    if (reserved_ > 0) xmlObjectPool().dropReading(page, reserved_);
    reserved_ = 0;
}

void* XMLReadingArena::allocateOnNewPage(std::size_t size) {
    if (ORVO_XML_POOL_BYPASS || size > XML_POOL_MAX_BLOCK) {
        void* block = allocateXMLObject(size);
        if (record_) {
            try {
                record_->keepObject(block);
            } catch (...) {
                releaseXMLObject(block, size);
                throw;
            }
        }
        return block;
    }
    if (page_) {
        auto* page = static_cast<XMLPoolPage*>(page_);
        if (bump_) leave();
        page_ = nullptr;
        xmlObjectPool().dropReading(page, 1);
    }
    take(xmlObjectPool().takeReadingPage(1));
    return allocate(size);
}

void XMLReadingArena::giveBack(void* block) noexcept {
    if (ORVO_XML_POOL_BYPASS) {
        if (record_) record_->forgetObject(block);
        ::operator delete(block);
        return;
    }
    XMLPoolPage* page = xmlPoolPageOf(block);
    if (page == page_ && bump_) {
        // Not yet counted: the page's reservation takes it back.
        ++reserved_;
        return;
    }
    if (record_) record_->uncountObject(page);
    xmlObjectPool().dropReading(page, 1);
}

// ------------------------------------------------------------- XMLReadRecord

namespace {

// Under the sanitizer the reading's objects lie on the general heap, with
// no page to mark: every mark counts here, and a record finds any mark
// made since its reading ended. It then takes its tree apart the usual way
// after a change to any tree, and without a visit otherwise, so that the
// sanitizer sees what that would leave or release twice.
std::atomic<uint64_t> gXmlHeapMarks{0};

}  // namespace

void markXMLReadingPage(const void* inside) noexcept {
    if (ORVO_XML_POOL_BYPASS) {
        gXmlHeapMarks.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    xmlPoolPageOf(inside)->marked.store(1, std::memory_order_relaxed);
}

void XMLReadRecord::uncountObject(void* page) noexcept {
    for (std::size_t i = pages_.size(); i-- > 0;) {
        if (pages_[i].page != page) continue;
        // A page no longer counted is no longer looked at: it may go.
        if (--pages_[i].count == 0) pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void XMLReadRecord::forgetObject(void* block) noexcept {
    for (std::size_t i = blocks_.size(); i-- > 0;) {
        if (blocks_[i] != block) continue;
        blocks_[i] = blocks_.back();
        blocks_.pop_back();
        return;
    }
}

void XMLReadRecord::seal() noexcept { marks_ = gXmlHeapMarks.load(std::memory_order_relaxed); }

void XMLReadRecord::moveRoom(void* old, void* now) {
    if (old) {
        // The room that moves is most often one of the last ones taken.
        for (std::size_t i = rooms_.size(); i-- > 0;) {
            if (rooms_[i] == old) {
                if (now) {
                    rooms_[i] = now;
                } else {
                    rooms_[i] = rooms_.back();
                    rooms_.pop_back();
                }
                return;
            }
        }
    }
    if (now) rooms_.push_back(now);
}

bool XMLReadRecord::untouched() const noexcept {
    if (ORVO_XML_POOL_BYPASS) return gXmlHeapMarks.load(std::memory_order_relaxed) == marks_;
    for (const PageCount& counted : pages_) {
        if (static_cast<XMLPoolPage*>(counted.page)->marked.load(std::memory_order_relaxed) != 0) return false;
    }
    return true;
}

void releaseXMLPageRoom(void* room) noexcept {
    if (ORVO_XML_POOL_BYPASS) {
        ::operator delete(room);
        return;
    }
    xmlObjectPool().dropReading(xmlPoolPageOf(room), 1);
}

void XMLReadRecord::releaseAll() noexcept {
    for (const PageCount& counted : pages_) {
        xmlObjectPool().dropReading(static_cast<XMLPoolPage*>(counted.page), counted.count);
    }
    pages_.clear();
    for (void* block : blocks_) ::operator delete(block);
    blocks_.clear();
    texts.releaseAll();
    for (void* room : rooms_) ::operator delete(room);
    rooms_.clear();
    rootItems.clear();
}

std::size_t xmlPoolPageCount() {
    if (ORVO_XML_POOL_BYPASS) return 0;
    std::size_t count = xmlObjectPool().pageCount();
    // The slot's page counts only while it holds objects.
    XMLReadingSlot& slot = xmlReadingSlot();
    std::lock_guard lock(slot.mutex);
    if (slot.page && static_cast<XMLPoolPage*>(slot.page)->live.load(std::memory_order_acquire) == 1) --count;
    return count;
}

std::size_t xmlPoolSparePageCount() { return ORVO_XML_POOL_BYPASS ? 0 : xmlObjectPool().spareCount(); }

void releaseSpareXMLObjectPages() {
    if (ORVO_XML_POOL_BYPASS) return;
    XMLPoolPage* page = nullptr;
    {
        XMLReadingSlot& slot = xmlReadingSlot();
        std::lock_guard lock(slot.mutex);
        page = static_cast<XMLPoolPage*>(slot.page);
        slot.page = nullptr;
    }
    if (page) xmlObjectPool().dropReading(page, 1);
    xmlObjectPool().releaseSpares();
}

}  // namespace Orvo
