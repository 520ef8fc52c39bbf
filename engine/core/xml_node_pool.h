#pragma once
// Storage of the configuration tree's own objects (nodes, attributes, free
// values). A large file is read into tens of thousands of them, and the
// general heap spends more time on their bookkeeping than the reader spends
// reading. Objects made in code come from pages of equal-sized blocks; a
// reading places all of its objects one after another in pages of its own
// (XMLReadingArena), which go back whole once their last object is gone.
// Every page starts at a multiple of its size, so a block finds its page
// from its address alone. A page goes back to the heap as soon as its last
// block is released, but for a few (four at most) kept empty for the next
// reading, so a freed tree leaves no more than those held. Safe to use from
// any thread. Under the address sanitizer every object goes to the general
// heap, so that a use after release is still caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/xml_reading_page.h"
#include "engine/core/xml_text.h"

namespace Orvo {

// Sizes above XML_POOL_MAX_BLOCK go to the general heap; release must be
// given the size that was asked for.
constexpr std::size_t XML_POOL_MAX_BLOCK = 256;

void* allocateXMLObject(std::size_t size);
void releaseXMLObject(void* block, std::size_t size) noexcept;

// Up to `count` blocks of `size` bytes into `blocks`, under one hold of
// the pool's lock; returns how many (all of them, or none when the size is
// above XML_POOL_MAX_BLOCK). Each goes back through releaseXMLObject.
std::size_t allocateXMLObjects(std::size_t size, void** blocks, std::size_t count);

// Releases many objects under one hold of the pool's lock, as when a whole
// tree goes. Keeps up to a fixed number of them and releases those when it
// is full, on flush() and on destruction. Used by one thread at a time.
class XMLObjectReleaser {
public:
    XMLObjectReleaser() = default;
    XMLObjectReleaser(const XMLObjectReleaser&) = delete;
    XMLObjectReleaser& operator=(const XMLObjectReleaser&) = delete;
    ~XMLObjectReleaser() { flush(); }

    // As releaseXMLObject, later.
    void release(void* block, std::size_t size) noexcept {
        if (count_ == CAPACITY) flush();
        items_[count_++] = {block, size};
    }
    void flush() noexcept;

private:
    static constexpr std::size_t CAPACITY = 256;
    struct Item {
        void* block;
        std::size_t size;
    };
    Item items_[CAPACITY];
    std::size_t count_ = 0;
};

// What one reading placed, so that its tree can go with its pages, no
// object visited: how many objects it put in each page of objects, the
// references its objects hold to text, the heap room of its nodes' lists,
// and the items of the root it filled. Valid only while the tree is as it
// was read: no page of its objects marked (xml_reading_page.h), the
// root's lists holding the same items.
class XMLReadRecord {
public:
    XMLReadRecord() = default;
    XMLReadRecord(const XMLReadRecord&) = delete;
    XMLReadRecord& operator=(const XMLReadRecord&) = delete;

    // `count` objects placed in the reading's page `page`.
    void countObjects(void* page, uint32_t count) { pages_.push_back({page, count}); }
    // An object placed on the general heap instead (sanitizer builds).
    void keepObject(void* block) { blocks_.push_back(block); }
    // One object fewer in `page`, or the one kept at `block`, given back
    // before the reading's end (XMLReadingArena::giveBack).
    void uncountObject(void* page) noexcept;
    void forgetObject(void* block) noexcept;
    // The reading is done: changes count from here on.
    void seal() noexcept;
    // A list of the reading's moved its items from heap room `old` (null:
    // from inside itself) to `now` (null: no heap room).
    void moveRoom(void* old, void* now);
    // True while no page of the reading's objects is marked.
    bool untouched() const noexcept;
    // Lets go of everything counted: the objects with their pages, the
    // text, the lists' room. The objects are not visited and must not be
    // released again.
    void releaseAll() noexcept;

    XMLTextTally texts;
    // The root's attributes, values and children as the reading left them.
    std::vector<const void*> rootItems;
    uint32_t rootCounts[3] = {};

private:
    struct PageCount {
        void* page;
        uint32_t count;
    };
    std::vector<PageCount> pages_;
    std::vector<void*> blocks_;
    std::vector<void*> rooms_;
    // Where objects have no pages to mark, any mark anywhere counts here.
    uint64_t marks_ = 0;
};

// Blocks for the objects of one reading (nodes, attributes, values), of
// any size up to XML_POOL_MAX_BLOCK: each takes the next bytes of the
// reading's page, with no lock and no count of its own. A page counts the
// live blocks in it and goes back as one when the last of them is
// released, through the objects' usual operator delete; a block in it is
// never handed out again. What is left of the last page is taken up by the
// next reading, so that many small trees share pages. Used by one thread
// at a time; the blocks it made stay valid after it is gone and may be
// released on any thread.
class XMLReadingArena {
public:
    XMLReadingArena();
    XMLReadingArena(const XMLReadingArena&) = delete;
    XMLReadingArena& operator=(const XMLReadingArena&) = delete;
    ~XMLReadingArena();

    // Aligned to 8 bytes; released through releaseXMLObject. Inline: a
    // reading asks for one block per node, attribute and value, and most
    // of them are the next bytes of the current page.
    void* allocate(std::size_t size) {
        const std::size_t bytes = (size < SMALLEST ? SMALLEST : size + (GRAIN - 1)) & ~(GRAIN - 1);
        if (size <= XML_POOL_MAX_BLOCK && bytes <= static_cast<std::size_t>(end_ - bump_)) {
            void* block = bump_;
            bump_ += bytes;
            // Every block takes at least the smallest object's room, so the
            // reservation lasts to the page's end.
            --reserved_;
            return block;
        }
        return allocateOnNewPage(size);
    }

    // Room taken with allocate() that the reading no longer uses (a list's
    // room it outgrew): its bytes are not handed out again, but the page
    // stops counting it, so that the page can go without it.
    void giveBack(void* block) noexcept;

    // Counts the objects of each page into record from now on.
    void recordInto(XMLReadRecord* record) noexcept { record_ = record; }
    // Counts the current page's objects so far into the record and lets
    // go of the page's room (it is kept for the next reading all the same).
    void finish() {
        if (bump_) leave();
    }

private:
    static constexpr std::size_t GRAIN = 8;
    static constexpr std::size_t SMALLEST = 16;

    void* allocateOnNewPage(std::size_t size);
    void take(void* page);
    void reserve();
    void leave();

    void* page_ = nullptr;
    // The current page's free bytes while the arena holds it (the page's
    // own mark is brought up to date when the arena lets go of it); both
    // null without a page, and always under the address sanitizer.
    char* bump_ = nullptr;
    char* end_ = nullptr;
    uint32_t reserved_ = 0;
    XMLReadRecord* record_ = nullptr;
};

// Pages currently holding objects, the spare ones not counted (for tests
// and diagnostics).
std::size_t xmlPoolPageCount();
// Emptied pages kept for the next reading (at most a few), and a way to
// hand them back to the heap.
std::size_t xmlPoolSparePageCount();
void releaseSpareXMLObjectPages();
// False when objects go to the general heap (sanitizer builds).
bool xmlPoolInUse();

}  // namespace Orvo
