#pragma once
// The text of a configuration tree: every node name, attribute name and
// value. An XMLText is one pointer to an immutable block of wide characters
// (zero-terminated); copies share the block, and assigning gives the text a
// new block. Blocks made by code come from the general heap, sized exactly;
// the reader places the text of a whole file into shared pages instead
// (XMLTextWriter) and keeps one block per tag or attribute name for the
// whole process, so a parsed tree costs one bump of a pointer per text
// rather than a heap block, and a repeated name costs nothing.
// A page goes back to the heap when the last text in it is released. Under
// the address sanitizer every text is a heap block of its own, so that a use
// after release is still caught.
//
// Reads like a const std::wstring: it converts to std::wstring_view (no
// copy) and std::wstring (a copy), compares with either, and offers the
// usual read-only members. Text that must change is assigned anew.
#include <atomic>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/xml_reading_page.h"

namespace Orvo {

// A text's block: its size, then its characters and a closing zero. A heap
// block counts its references in `word`; a block inside a page keeps there
// its distance from the page's start, and the page counts the references
// of all its blocks together.
struct XMLTextBlock {
    uint32_t size;  // characters; the top two bits are flags (xml_text.cpp)
    std::atomic<uint32_t> word;
};

class XMLTextReleaser;

class XMLText {
public:
    using value_type = wchar_t;
    using size_type = std::size_t;
    using const_iterator = const wchar_t*;
    using iterator = const wchar_t*;
    static constexpr size_type npos = std::wstring_view::npos;

    XMLText() noexcept = default;
    explicit XMLText(std::wstring_view text);
    explicit XMLText(const std::wstring& text) : XMLText(std::wstring_view(text)) {}
    // Null reads as empty.
    explicit XMLText(const wchar_t* text);
    // Copies of a name kept for good count nothing; the test is here so a
    // copy of one costs no call.
    XMLText(const XMLText& other) noexcept : bits_(other.bits_ & ~PLACED) {
        if (bits_ && (block()->size & KEPT_FLAG) == 0) addReference();
    }
    XMLText(XMLText&& other) noexcept : bits_(other.bits_ & ~PLACED) {
        other.changing();
        other.bits_ &= PLACED;
    }
    XMLText& operator=(const XMLText& other) noexcept;
    XMLText& operator=(XMLText&& other) noexcept {
        if (this != &other) {
            changing();
            other.changing();
            if (block()) release();
            bits_ |= other.bits_ & ~PLACED;
            other.bits_ &= PLACED;
        }
        return *this;
    }
    XMLText& operator=(std::wstring_view text);
    XMLText& operator=(const std::wstring& text) { return *this = std::wstring_view(text); }
    XMLText& operator=(const wchar_t* text);
    XMLText& operator=(wchar_t c) { return *this = std::wstring_view(&c, 1); }
    ~XMLText() {
        if (block()) release();
    }

    const wchar_t* c_str() const noexcept {
        XMLTextBlock* b = block();
        return b ? reinterpret_cast<const wchar_t*>(b + 1) : L"";
    }
    const wchar_t* data() const noexcept { return c_str(); }
    size_type size() const noexcept {
        XMLTextBlock* b = block();
        return b ? (b->size & SIZE_MASK) : 0;
    }
    size_type length() const noexcept { return size(); }
    bool empty() const noexcept { return block() == nullptr; }
    const wchar_t* begin() const noexcept { return c_str(); }
    const wchar_t* end() const noexcept { return c_str() + size(); }
    const wchar_t* cbegin() const noexcept { return begin(); }
    const wchar_t* cend() const noexcept { return end(); }
    wchar_t operator[](size_type i) const noexcept { return c_str()[i]; }
    wchar_t front() const noexcept { return c_str()[0]; }
    wchar_t back() const noexcept { return c_str()[size() - 1]; }

    std::wstring_view view() const noexcept { return {c_str(), size()}; }
    operator std::wstring_view() const noexcept { return view(); }
    operator std::wstring() const { return std::wstring(view()); }
    std::wstring str() const { return std::wstring(view()); }

    size_type find(std::wstring_view s, size_type pos = 0) const noexcept { return view().find(s, pos); }
    size_type find(wchar_t c, size_type pos = 0) const noexcept { return view().find(c, pos); }
    size_type rfind(std::wstring_view s, size_type pos = npos) const noexcept { return view().rfind(s, pos); }
    size_type rfind(wchar_t c, size_type pos = npos) const noexcept { return view().rfind(c, pos); }
    size_type find_first_of(std::wstring_view s, size_type pos = 0) const noexcept {
        return view().find_first_of(s, pos);
    }
    size_type find_first_of(wchar_t c, size_type pos = 0) const noexcept { return view().find_first_of(c, pos); }
    size_type find_last_of(std::wstring_view s, size_type pos = npos) const noexcept {
        return view().find_last_of(s, pos);
    }
    size_type find_last_of(wchar_t c, size_type pos = npos) const noexcept { return view().find_last_of(c, pos); }
    size_type find_first_not_of(std::wstring_view s, size_type pos = 0) const noexcept {
        return view().find_first_not_of(s, pos);
    }
    size_type find_first_not_of(wchar_t c, size_type pos = 0) const noexcept {
        return view().find_first_not_of(c, pos);
    }
    size_type find_last_not_of(std::wstring_view s, size_type pos = npos) const noexcept {
        return view().find_last_not_of(s, pos);
    }
    size_type find_last_not_of(wchar_t c, size_type pos = npos) const noexcept {
        return view().find_last_not_of(c, pos);
    }
    int compare(std::wstring_view s) const noexcept { return view().compare(s); }
    bool starts_with(std::wstring_view s) const noexcept { return view().starts_with(s); }
    bool starts_with(wchar_t c) const noexcept { return view().starts_with(c); }
    bool ends_with(std::wstring_view s) const noexcept { return view().ends_with(s); }
    bool ends_with(wchar_t c) const noexcept { return view().ends_with(c); }
    // A copy, like std::wstring::substr (throws std::out_of_range past the end).
    std::wstring substr(size_type pos = 0, size_type count = npos) const;

    void clear() noexcept {
        changing();
        release();
    }
    void assign(std::wstring_view text) { *this = text; }
    XMLText& operator+=(std::wstring_view text);
    XMLText& operator+=(wchar_t c) { return *this += std::wstring_view(&c, 1); }

    friend bool operator==(const XMLText& a, const XMLText& b) noexcept {
        return a.block() == b.block() || a.view() == b.view();
    }
    friend bool operator==(const XMLText& a, std::wstring_view b) noexcept { return a.view() == b; }
    friend std::strong_ordering operator<=>(const XMLText& a, const XMLText& b) noexcept {
        return a.view() <=> b.view();
    }
    friend std::strong_ordering operator<=>(const XMLText& a, std::wstring_view b) noexcept { return a.view() <=> b; }

    friend std::wstring operator+(const XMLText& a, const XMLText& b) { return join(a.view(), b.view()); }
    friend std::wstring operator+(const XMLText& a, std::wstring_view b) { return join(a.view(), b); }
    friend std::wstring operator+(std::wstring_view a, const XMLText& b) { return join(a, b.view()); }
    friend std::wstring operator+(const XMLText& a, wchar_t b) { return join(a.view(), std::wstring_view(&b, 1)); }
    friend std::wstring operator+(wchar_t a, const XMLText& b) { return join(std::wstring_view(&a, 1), b.view()); }

    friend std::wostream& operator<<(std::wostream& out, const XMLText& text);

    // For XMLTextWriter: adopts a block that already counts this reference.
    static XMLText adopt(XMLTextBlock* block) noexcept {
        XMLText text;
        text.bits_ = reinterpret_cast<uintptr_t>(block);
        return text;
    }
    // A name kept for the life of the process: its copies count nothing.
    bool isKept() const noexcept { return block() && (block()->size & KEPT_FLAG) != 0; }
    // A copy of a text isKept() said true of, made without reading its
    // block again.
    static XMLText shareKept(const XMLText& kept) noexcept { return adopt(kept.block()); }
    // True when both share one block (for tests).
    bool sharesBlockWith(const XMLText& other) const noexcept { return block() && block() == other.block(); }

private:
    friend class XMLTextReleaser;
    friend class XMLTextWriter;
    friend class XMLTextTally;
    friend class XMLTreeAccess;
    static constexpr uint32_t SIZE_MASK = 0x3FFF'FFFFu;
    // The flags above the size: a block inside a page, a name kept for the
    // life of the process.
    static constexpr uint32_t IN_PAGE_FLAG = 0x8000'0000u;
    static constexpr uint32_t KEPT_FLAG = 0x4000'0000u;

    // Counts one more reference to a block that is not a kept name.
    void addReference() const noexcept;

    static std::wstring join(std::wstring_view a, std::wstring_view b);
    // Drops the block (the mark of the text's place stays).
    void release() noexcept;

    // A text of an object in a reading's page marks its page before it
    // changes (xml_reading_page.h).
    static constexpr uintptr_t PLACED = 1;
    XMLTextBlock* block() const noexcept { return reinterpret_cast<XMLTextBlock*>(bits_ & ~PLACED); }
    void changing() const noexcept {
        if (bits_ & PLACED) markXMLReadingPage(this);
    }

    // The block's address; its lowest bit is PLACED (blocks lie on 8 bytes).
    uintptr_t bits_ = 0;
};

struct XMLTextPage;

// Releases many texts at once, as when a whole tree goes: texts of one page
// that come one after another count their page down together, with one
// atomic step rather than one per text. Whatever is still counted goes on
// flush() or destruction. Used by one thread at a time; the texts may be
// shared with other threads like any others.
class XMLTextReleaser {
public:
    XMLTextReleaser() = default;
    XMLTextReleaser(const XMLTextReleaser&) = delete;
    XMLTextReleaser& operator=(const XMLTextReleaser&) = delete;
    ~XMLTextReleaser() { flush(); }

    // Empties text, as clear() would. Inline: a tree's teardown calls it
    // for every name and value.
    void release(XMLText& text) noexcept {
        XMLTextBlock* block = text.block();
        if (!block) return;
        // A block that lies inside the page counted last is one of that
        // page's blocks (no other block can lie there): it is counted
        // without being read. A tree's values lie one after another in few
        // pages, and reading each block's header would cost the teardown a
        // load from memory it does not touch otherwise.
        if (page_ && reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(page_) < PAGE_BYTES) {
            text.bits_ &= XMLText::PLACED;
            ++count_;
            return;
        }
        const uint32_t flags = block->size & ~XMLText::SIZE_MASK;
        if (flags != XMLText::IN_PAGE_FLAG) {
            // A kept name counts nothing; a heap block of its own goes the
            // usual way.
            if (flags == XMLText::KEPT_FLAG) {
                text.bits_ &= XMLText::PLACED;
            } else {
                text.release();
            }
            return;
        }
        text.bits_ &= XMLText::PLACED;
        // A block in a page keeps its distance from the page's start.
        auto* page = reinterpret_cast<XMLTextPage*>(reinterpret_cast<char*>(block) -
                                                    block->word.load(std::memory_order_relaxed));
        if (page != page_) {
            flush();
            page_ = page;
        }
        ++count_;
    }
    void flush() noexcept;

    // The size of a page of text, its header included.
    static constexpr std::size_t PAGE_BYTES = 32 * 1024 - 64;

private:
    XMLTextPage* page_ = nullptr;
    uint32_t count_ = 0;
};

// The references to text that a reading's objects hold, counted as the
// reader places each text, so that all of them can go at once: the
// references to one page in one step, a text of its own block (a long one)
// on its own. Kept names are not counted. The texts that hold them are then
// never released themselves: their objects go unvisited.
class XMLTextTally {
public:
    XMLTextTally() = default;
    XMLTextTally(const XMLTextTally&) = delete;
    XMLTextTally& operator=(const XMLTextTally&) = delete;

    // Counts the reference a text holds to block. Inline: the reader
    // counts every text it places.
    void add(XMLTextBlock* block) {
        if (!block) return;
        // Only the blocks of the page counted last lie there: most texts
        // are counted without a look at their block.
        if (reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(page_) < XMLTextReleaser::PAGE_BYTES) {
            ++count_;
            return;
        }
        if (block->size & XMLText::KEPT_FLAG) return;
        addOther(block);
    }
    // Drops every reference counted, once.
    void releaseAll() noexcept;

private:
    void addOther(XMLTextBlock* block);

    struct PageCount {
        XMLTextPage* page;
        uint32_t count;
    };
    XMLTextPage* page_ = nullptr;
    uint32_t count_ = 0;
    std::vector<PageCount> pages_;
    std::vector<XMLTextBlock*> blocks_;
};

// A page of text's header; blocks follow it, each on an 8-byte boundary.
// `live` counts the references to its blocks plus one while a writer (or
// the spare slot) may still add to it.
struct XMLTextPage {
    std::atomic<uint32_t> live;
    uint32_t used;  // bytes from the page's start, the header included
};

// Sixteen bytes in the compiler's vector form.
using XMLTextByteLanes = unsigned char __attribute__((vector_size(16)));

// Sixteen characters at `to`, character k of byte k of `low` and byte k of
// `high` above it, in the compiler's vector form: the two interleaved, then
// interleaved with zeros, which compilers turn into unpack instructions and
// four stores. Only where wchar_t is four bytes of a little-endian
// processor (XML_TEXT_WIDE_STEPS).
constexpr bool XML_TEXT_WIDE_STEPS = sizeof(wchar_t) == 4 && std::endian::native == std::endian::little;
[[gnu::always_inline]] inline void xmlTextJoinStep(XMLTextByteLanes low, XMLTextByteLanes high, wchar_t* to) noexcept {
    using Halves = uint16_t __attribute__((vector_size(16)));
    const Halves zeroHalves = {};
    const XMLTextByteLanes lowPairs =
        __builtin_shufflevector(low, high, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const XMLTextByteLanes highPairs =
        __builtin_shufflevector(low, high, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    Halves lowHalves;
    Halves highHalves;
    std::memcpy(&lowHalves, &lowPairs, 16);
    std::memcpy(&highHalves, &highPairs, 16);
    // Each quarter stored where it goes: an array of the four, copied
    // whole, went through the stack first.
    const Halves first = __builtin_shufflevector(lowHalves, zeroHalves, 0, 8, 1, 9, 2, 10, 3, 11);
    const Halves second = __builtin_shufflevector(lowHalves, zeroHalves, 4, 12, 5, 13, 6, 14, 7, 15);
    const Halves third = __builtin_shufflevector(highHalves, zeroHalves, 0, 8, 1, 9, 2, 10, 3, 11);
    const Halves fourth = __builtin_shufflevector(highHalves, zeroHalves, 4, 12, 5, 13, 6, 14, 7, 15);
    std::memcpy(to, &first, 16);
    std::memcpy(to + 4, &second, 16);
    std::memcpy(to + 8, &third, 16);
    std::memcpy(to + 12, &fourth, 16);
}

// Widens sixteen bytes of ASCII (the two words hold them in memory order)
// into sixteen characters at `to`: the bytes with zeros above them.
inline void xmlTextWidenStep(const uint64_t words[2], wchar_t* to) noexcept {
    if constexpr (XML_TEXT_WIDE_STEPS) {
        XMLTextByteLanes bytes;
        std::memcpy(&bytes, words, 16);
        xmlTextJoinStep(bytes, XMLTextByteLanes{}, to);
    } else {
        unsigned char bytes[16];
        std::memcpy(bytes, words, 16);
        for (std::size_t i = 0; i < 16; ++i) to[i] = static_cast<wchar_t>(bytes[i]);
    }
}

// Widens eight UTF-16 units into eight characters at `to`, each unit a
// character of its own (a surrogate stays a unit of the pair), in the
// compiler's vector form. Only where XML_TEXT_WIDE_STEPS holds.
inline void xmlTextWidenUnitsStep(const char16_t* from, wchar_t* to) noexcept {
    if constexpr (XML_TEXT_WIDE_STEPS) {
        using Units = uint16_t __attribute__((vector_size(16)));
        using Wide = uint32_t __attribute__((vector_size(32)));
        Units units;
        std::memcpy(&units, from, sizeof(units));
        const Wide wide = __builtin_convertvector(units, Wide);
        std::memcpy(to, &wide, sizeof(wide));
    } else {
        for (std::size_t i = 0; i < 8; ++i) to[i] = static_cast<wchar_t>(from[i]);
    }
}

// Places the text of one reading into shared pages: each text takes the
// next bytes of the current page, and a name gets the block kept for it
// (names up to 64 characters, while the kept names hold fewer than 256 K
// characters in all). Used by one thread at a time; the text it made stays
// valid after it is gone. What is left of its last page is taken up by the
// next writer.
class XMLTextWriter {
public:
    XMLTextWriter();
    XMLTextWriter(const XMLTextWriter&) = delete;
    XMLTextWriter& operator=(const XMLTextWriter&) = delete;
    ~XMLTextWriter();

    XMLText make(std::wstring_view text);
    // The same from UTF-8, decoded straight into the block (a broken
    // sequence reads as U+FFFD, a character above U+FFFF as a pair).
    XMLText makeUtf8(std::string_view text);
    // The same where `readable` bytes (at least the text's) may be read
    // from the text's start: ASCII is then widened in whole steps. Inline
    // for the reader's most common text, up to sixteen bytes of ASCII,
    // which takes one step into the current page.
    [[gnu::always_inline]] XMLText makeUtf8(std::string_view text, std::size_t readable) {
        if (XMLTextBlock* block = placeAsciiSteps<1>(text, readable)) return XMLText::adopt(block);
        if (XMLTextBlock* block = placeAsciiSteps<2>(text, readable)) return XMLText::adopt(block);
        return makeUtf8Placed(text, readable);
    }
    // The same from UTF-16 units (a file's text where it lies), where
    // `readable` units (at least the text's) may be read from the text's
    // start: the units are then widened in whole steps of eight. Inline
    // for texts of up to sixteen units, one or two steps into the current
    // page.
    XMLText makeUtf16(std::u16string_view text, std::size_t readable) {
        if (XMLTextBlock* block = placeUnitSteps<1>(text, readable)) return XMLText::adopt(block);
        if (XMLTextBlock* block = placeUnitSteps<2>(text, readable)) return XMLText::adopt(block);
        return makeUtf16Placed(text, readable);
    }
    // Like make, giving every equal name the same block.
    XMLText makeName(std::wstring_view name);
    XMLText makeUtf16Name(std::u16string_view name);
    XMLText makeUtf8Name(std::string_view name);
    XMLText makeUtf8Name(std::string_view name, std::size_t readable);

private:
    static constexpr std::size_t NAME_SLOTS = 64;
    static constexpr std::size_t KEPT_SLOTS = 1024;
    static constexpr std::size_t PAGE_BYTES = XMLTextReleaser::PAGE_BYTES;

    static constexpr std::size_t SHORT_BYTES = 16;
    // A block's bytes for `chars` characters, its header and closing zero
    // included, on an 8-byte boundary.
    static constexpr uint32_t blockBytes(std::size_t chars) {
        return static_cast<uint32_t>((sizeof(XMLTextBlock) + (chars + 1) * sizeof(wchar_t) + 7) / 8 * 8);
    }

    // Whether a text of n characters that takes `units` characters in
    // steps of `step`, and no fewer steps, all of them readable, has room
    // in the current page.
    bool placesInSteps(std::size_t n, std::size_t units, std::size_t step, std::size_t readable) const noexcept {
        return XML_TEXT_WIDE_STEPS && n - (units - step + 1) < step && readable >= units && page_ &&
               page_->used + blockBytes(units) <= PAGE_BYTES;
    }
    // A block of n characters at the current page's end (placesInSteps
    // said it fits); its characters follow it, for the caller to write,
    // then closePlacedBlock ends them and takes the block's room.
    XMLTextBlock* openPlacedBlock(std::size_t n) noexcept {
        const uint32_t used = page_->used;
        return ::new (reinterpret_cast<char*>(page_) + used)
            XMLTextBlock{static_cast<uint32_t>(n) | XMLText::IN_PAGE_FLAG, {used}};
    }
    void closePlacedBlock(wchar_t* chars, std::size_t n) noexcept {
        chars[n] = L'\0';
        page_->used += blockBytes(n);
        --reserved_;  // every block takes at least 8 bytes, so the reservation lasts
    }

    // The block of a text of ASCII that takes STEPS steps of SHORT_BYTES
    // bytes, and no fewer, all of which can be read, placed in the current
    // page when it has room for the steps' characters; null otherwise.
    template <std::size_t STEPS>
    XMLTextBlock* placeAsciiSteps(std::string_view text, std::size_t readable) noexcept {
        constexpr std::size_t BYTES = STEPS * SHORT_BYTES;
        const std::size_t n = text.size();
        if (!placesInSteps(n, BYTES, SHORT_BYTES, readable)) return nullptr;
        uint64_t words[2 * STEPS];
        std::memcpy(words, text.data(), BYTES);
        // Only the text's own bytes must be ASCII: the steps before the last
        // are all the text's, the last one in part (1 to 16 of its bytes).
        const std::size_t left = n - (BYTES - SHORT_BYTES);
#if defined(__SSE2__)
        // Each byte's top bit taken out at once (the processor's byte mask).
        using Bytes = char __attribute__((vector_size(16)));
        uint32_t tops = 0;
        for (std::size_t step = 0; step < STEPS; ++step) {
            Bytes bytes;
            std::memcpy(&bytes, words + 2 * step, 16);
            tops |= static_cast<uint32_t>(__builtin_ia32_pmovmskb128(bytes)) &
                    (step + 1 < STEPS ? 0xFFFFu : (uint32_t(1) << left) - 1);
        }
        if (tops != 0) return nullptr;
#else
        constexpr uint64_t TOPS = 0x8080'8080'8080'8080ull;
        const uint64_t low = ~uint64_t(0) >> (8 * (8 - (left < 8 ? left : 8)));
        const uint64_t high = left > 8 ? ~uint64_t(0) >> (8 * (16 - left)) : 0;
        uint64_t whole = 0;
        for (std::size_t i = 0; i + 2 < 2 * STEPS; ++i) whole |= words[i];
        if ((whole | (words[2 * STEPS - 2] & low) | (words[2 * STEPS - 1] & high)) & TOPS) return nullptr;
#endif
        XMLTextBlock* block = openPlacedBlock(n);
        wchar_t* chars = reinterpret_cast<wchar_t*>(block + 1);
        for (std::size_t step = 0; step < STEPS; ++step) xmlTextWidenStep(words + 2 * step, chars + step * SHORT_BYTES);
        closePlacedBlock(chars, n);
        return block;
    }
    XMLText makeUtf8Placed(std::string_view text, std::size_t readable);

    // The same for UTF-16 units: a text that takes STEPS steps of eight
    // units, and no fewer, all of which can be read. Every unit is a
    // character, so nothing is checked.
    static constexpr std::size_t UNIT_STEP = 8;
    template <std::size_t STEPS>
    XMLTextBlock* placeUnitSteps(std::u16string_view text, std::size_t readable) noexcept {
        constexpr std::size_t UNITS = STEPS * UNIT_STEP;
        const std::size_t n = text.size();
        if (!placesInSteps(n, UNITS, UNIT_STEP, readable)) return nullptr;
        XMLTextBlock* block = openPlacedBlock(n);
        wchar_t* chars = reinterpret_cast<wchar_t*>(block + 1);
        for (std::size_t step = 0; step < STEPS; ++step) {
            xmlTextWidenUnitsStep(text.data() + step * UNIT_STEP, chars + step * UNIT_STEP);
        }
        closePlacedBlock(chars, n);
        return block;
    }
    XMLText makeUtf16Placed(std::u16string_view text, std::size_t readable);
    void reserveBlocks();
    void leavePage();
    // The place for a block of `bytes` bytes in the current page, taking a
    // new page when it has no room.
    char* roomFor(std::size_t bytes);

    XMLTextPage* page_ = nullptr;
    uint32_t reserved_ = 0;
    // The names made by makeName, by a hash of their text. A reading of
    // UTF-8 or UTF-16 finds most names in its own table and fills few of
    // these places, if any: a place is made when it first takes a name,
    // and only those made are let go, rather than all of them being set up
    // and gone over by every reading (most of a small file's reading).
    union {
        XMLText names_[NAME_SLOTS];
    };
    static_assert(NAME_SLOTS <= 64);
    uint64_t namesMade_ = 0;  // a bit for each place of names_ made
};

// Shows the text in test failure messages (as UTF-8, in quotes).
void PrintTo(const XMLText& text, std::ostream* out);

// Pages of text currently held (for tests and diagnostics).
std::size_t xmlTextPageCount();
// Lets go of the partly used page kept for the next reading, so that a
// page no text uses any more goes back to the heap.
void releaseSpareXMLTextPage();

}  // namespace Orvo
