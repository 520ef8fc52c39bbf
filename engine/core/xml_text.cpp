#include "engine/core/xml_text.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <stdexcept>
#include <unordered_map>

#include "platform/os/text.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORVO_XML_TEXT_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVO_XML_TEXT_BYPASS 1
#endif
#endif
#ifndef ORVO_XML_TEXT_BYPASS
#define ORVO_XML_TEXT_BYPASS 0
#endif

namespace Orvo {

namespace {

constexpr uint32_t XML_TEXT_IN_PAGE = 0x8000'0000u;
// A name kept for the life of the process (see xmlTextKeptName): copies and
// releases of it count nothing.
constexpr uint32_t XML_TEXT_KEPT = 0x4000'0000u;
constexpr uint32_t XML_TEXT_FLAGS = XML_TEXT_IN_PAGE | XML_TEXT_KEPT;
// Names up to this long are kept, until the kept ones hold this many
// characters in all; the rest get blocks like any other text.
constexpr std::size_t XML_TEXT_KEPT_NAME_MAX = 64;
constexpr std::size_t XML_TEXT_KEPT_CHARS_MAX = 256 * 1024;
constexpr std::size_t XML_TEXT_PAGE_BYTES = XMLTextReleaser::PAGE_BYTES;
constexpr std::size_t XML_TEXT_HEADER_BYTES = (sizeof(XMLTextPage) + 7) / 8 * 8;
// Longer texts get a heap block of their own rather than most of a page.
constexpr std::size_t XML_TEXT_LARGEST_IN_PAGE = XML_TEXT_PAGE_BYTES / 8;
// A page with less room than this is not kept for the next reading.
constexpr std::size_t XML_TEXT_SPARE_MIN_ROOM = 512;
// A writer counts a page's references for all the blocks it may still place
// there when it takes the page, and gives back what it did not use when it
// leaves it, rather than counting each block as it is made.
constexpr uint32_t XML_TEXT_PAGE_MAX_BLOCKS = static_cast<uint32_t>(XML_TEXT_PAGE_BYTES / 8);

static_assert(sizeof(XMLTextBlock) == 8 && alignof(XMLTextBlock) <= 8);

std::atomic<std::size_t> gXmlTextPages{0};

std::size_t xmlTextBlockBytes(std::size_t size) {
    return (sizeof(XMLTextBlock) + (size + 1) * sizeof(wchar_t) + 7) / 8 * 8;
}

wchar_t* xmlTextChars(XMLTextBlock* block) { return reinterpret_cast<wchar_t*>(block + 1); }

// Copies n characters. Most names and values are short: they go as two
// copies of a fixed size that may overlap, without a call or a string
// instruction's start-up.
void xmlTextCopy(wchar_t* to, const wchar_t* from, std::size_t n) {
    if (n >= 4 && n <= 16) {
        if (n <= 8) {
            std::memcpy(to, from, 4 * sizeof(wchar_t));
            std::memcpy(to + n - 4, from + n - 4, 4 * sizeof(wchar_t));
        } else {
            std::memcpy(to, from, 8 * sizeof(wchar_t));
            std::memcpy(to + n - 8, from + n - 8, 8 * sizeof(wchar_t));
        }
    } else if (n >= 2 && n < 4) {
        std::memcpy(to, from, 2 * sizeof(wchar_t));
        std::memcpy(to + n - 2, from + n - 2, 2 * sizeof(wchar_t));
    } else if (n == 1) {
        to[0] = from[0];
    } else {
        std::memcpy(to, from, n * sizeof(wchar_t));
    }
}

// Widens n bytes of ASCII into characters, eight a step (the last step
// overlapping the one before when n is not a multiple of eight). False,
// with `to` partly written, when a byte is not ASCII.
bool xmlTextWidenAscii(const char* from, std::size_t n, wchar_t* to) {
    constexpr uint64_t TOPS = 0x8080'8080'8080'8080ull;
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) {
            const auto byte = static_cast<unsigned char>(from[i]);
            if (byte >= 0x80) return false;
            to[i] = static_cast<wchar_t>(byte);
        }
        return true;
    }
    if constexpr (sizeof(wchar_t) == 4 && std::endian::native == std::endian::little) {
        // Two characters a 64-bit store, spread from the word in registers:
        // the compiler's vector conversions went through the stack a byte
        // at a time.
        auto widen = [&](std::size_t at) {
            uint64_t word;
            std::memcpy(&word, from + at, 8);
            if ((word & TOPS) != 0) return false;
            for (std::size_t k = 0; k < 4; ++k) {
                const uint64_t pair = word >> (16 * k);
                const uint64_t chars = (pair & 0xFF) | ((pair & 0xFF00) << 24);
                std::memcpy(to + at + 2 * k, &chars, sizeof(chars));
            }
            return true;
        };
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            if (!widen(i)) return false;
        }
        return i == n || widen(n - 8);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const auto byte = static_cast<unsigned char>(from[i]);
            if (byte >= 0x80) return false;
            to[i] = static_cast<wchar_t>(byte);
        }
        return true;
    }
}

// Widens n bytes of ASCII sixteen a step, in the compiler's vector form
// (bytes interleaved with zeros twice). Whole steps are read and written:
// the caller lets it read up to n rounded up to 16 bytes from `from`, and
// write as many characters at `to`; what lies past n is read but not
// checked, and written but not counted. False, with `to` partly written,
// when one of the n bytes is not ASCII.
bool xmlTextWidenAsciiSteps(const char* from, std::size_t n, wchar_t* to) {
    if constexpr (XML_TEXT_WIDE_STEPS) {
        constexpr uint64_t TOPS = 0x8080'8080'8080'8080ull;
        for (std::size_t i = 0; i < n; i += 16) {
            uint64_t words[2];
            std::memcpy(words, from + i, 16);
            // Only the bytes up to n are checked.
            const std::size_t left = n - i;
            const uint64_t low = left >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * left)) - 1;
            const uint64_t high = left >= 16 ? ~uint64_t(0) : left <= 8 ? 0 : (uint64_t(1) << (8 * (left - 8))) - 1;
            if (((words[0] & low) | (words[1] & high)) & TOPS) return false;
            xmlTextWidenStep(words, to + i);
        }
        return true;
    } else {
        return xmlTextWidenAscii(from, n, to);
    }
}

// Characters that xmlTextWidenAsciiSteps may write for n bytes.
constexpr std::size_t xmlTextStepChars(std::size_t n) { return (n + 15) / 16 * 16; }

// Decodes n bytes of UTF-8 into characters at `to` exactly as
// platform::os::utf8ToWideInto does; the count written. The bytes go
// sixteen a step while a whole step can be read (`readable` bytes from
// `from`, one more for a step that is not all ASCII) and written (`room`
// characters at `to`, at least n): a step of ASCII is widened at once, and
// a step of ASCII and two-byte characters (the letters with marks of
// German and other Latin texts) is decoded with no branch on its
// characters, where going a character at a time missed a branch at almost
// every letter with a mark. A step holding anything else, and the bytes no
// whole step can take, go through the general decoder from there to the
// end.
std::size_t xmlTextDecodeUtf8Steps(const char* from, std::size_t n, std::size_t readable, wchar_t* to,
                                   std::size_t room) {
    std::size_t i = 0;
    std::size_t j = 0;
#if defined(__SSE2__)
    if constexpr (XML_TEXT_WIDE_STEPS) {
        using Bytes = signed char __attribute__((vector_size(16)));
        using Unsigned = XMLTextByteLanes;
        using Chars = char __attribute__((vector_size(16)));
        auto bitsOf = [](Bytes lanes) {
            return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<Chars>(lanes)));
        };
        const Unsigned zero = {};
        while (i < n && i + 16 <= readable && j + 16 <= room) {
            Bytes bytes;
            std::memcpy(&bytes, from + i, sizeof(bytes));
            std::size_t length = n - i < 16 ? n - i : 16;
            uint32_t inside = (uint32_t(1) << length) - 1;
            const uint32_t high = bitsOf(bytes) & inside;
            if (high == 0) {
                xmlTextJoinStep(reinterpret_cast<Unsigned>(bytes), zero, to + j);
                i += length;
                j += length;
                continue;
            }
            // As signed bytes: continuations 0x80..0xBF are -128..-65, the
            // leads of two bytes 0xC2..0xDF -62..-33.
            const Bytes leadLanes = (bytes > Bytes{} - 63) & (bytes < Bytes{} - 32);
            uint32_t leads = bitsOf(leadLanes) & inside;
            uint32_t follows = bitsOf(bytes < Bytes{} - 64) & inside;
            if (leads & (uint32_t(1) << (length - 1))) {
                // A lead as the step's last byte: its continuation is in
                // the next step, which starts with it. A lead that ends the
                // text is a broken sequence.
                if (length < 16) break;
                length = 15;
                inside >>= 1;
                leads &= inside;
                follows &= inside;
            }
            // Every byte above ASCII is a lead followed by a continuation
            // or that continuation.
            if ((high & inside) != (leads | follows) || follows != (leads << 1) || i + 17 > readable) break;
            // Each byte as the character it starts: two bytes of the
            // character (its low and high byte) at a lead, the byte itself
            // otherwise; at a continuation whatever comes out, as it is
            // written over.
            // The byte after each comes from a load of its own, one byte on
            // (a shift of the step's lanes went through the stack).
            const auto plain = reinterpret_cast<Unsigned>(bytes);
            const auto isLead = reinterpret_cast<Unsigned>(leadLanes);
            Unsigned next;
            std::memcpy(&next, from + i + 1, sizeof(next));
            // A lead's two low bits at the top of the character's low byte,
            // shifted in pairs of bytes (the processor shifts no single
            // bytes): what a byte's neighbour shifts into it stays below
            // those two bits.
            using Halves = uint16_t __attribute__((vector_size(16)));
            const auto shifted = reinterpret_cast<Unsigned>(reinterpret_cast<Halves>(plain) << 6);
            const Unsigned lowOfLead = (shifted & 0xC0) | (next & 0x3F);
            const Unsigned low = (lowOfLead & isLead) | (plain & ~isLead);
            const Unsigned highOfLead = ((plain & 0x1F) >> 2) & isLead;
            alignas(16) wchar_t chars[16];
            xmlTextJoinStep(low, highOfLead, chars);
            // Every place written, the next character's place taken only
            // after a character's start.
            const uint32_t starts = inside & ~follows;
            wchar_t* put = to + j;
#pragma GCC unroll 16
            for (std::size_t k = 0; k < 16; ++k) {
                *put = chars[k];
                put += (starts >> k) & 1;
            }
            i += length;
            j = static_cast<std::size_t>(put - to);
        }
    }
#endif
    if (i < n) j += platform::os::utf8ToWideInto(std::string_view(from + i, n - i), to + j);
    return j;
}

// Whether n characters are equal, compared the same way.
bool xmlTextSame(const wchar_t* a, const wchar_t* b, std::size_t n) {
    if (n >= 4 && n <= 8) {
        return std::memcmp(a, b, 4 * sizeof(wchar_t)) == 0 &&
               std::memcmp(a + n - 4, b + n - 4, 4 * sizeof(wchar_t)) == 0;
    }
    if (n >= 2 && n < 4) {
        return std::memcmp(a, b, 2 * sizeof(wchar_t)) == 0 &&
               std::memcmp(a + n - 2, b + n - 2, 2 * sizeof(wchar_t)) == 0;
    }
    if (n == 1) return a[0] == b[0];
    return std::memcmp(a, b, n * sizeof(wchar_t)) == 0;
}

uint32_t xmlTextSizeOf(std::size_t size) {
    if (size >= XML_TEXT_KEPT) throw std::length_error("configuration text too long");
    return static_cast<uint32_t>(size);
}

XMLTextBlock* xmlTextHeapBlock(std::wstring_view text) {
    const uint32_t size = xmlTextSizeOf(text.size());
    auto* block = new (::operator new(xmlTextBlockBytes(size))) XMLTextBlock{size, {1}};
    std::memcpy(xmlTextChars(block), text.data(), text.size() * sizeof(wchar_t));
    xmlTextChars(block)[size] = L'\0';
    return block;
}

XMLTextPage* xmlTextPageOf(XMLTextBlock* block) {
    return reinterpret_cast<XMLTextPage*>(reinterpret_cast<char*>(block) - block->word.load(std::memory_order_relaxed));
}

XMLTextPage* xmlTextNewPage() {
    void* raw = ::operator new(XML_TEXT_PAGE_BYTES);
    auto* page = new (raw) XMLTextPage{{1}, static_cast<uint32_t>(XML_TEXT_HEADER_BYTES)};
    gXmlTextPages.fetch_add(1, std::memory_order_relaxed);
    return page;
}

// Drops `count` references at once: whichever drop is the page's last
// frees it, as the last of single drops would.
void xmlTextDropPage(XMLTextPage* page, uint32_t count = 1) noexcept {
    if (page->live.fetch_sub(count, std::memory_order_acq_rel) != count) return;
    page->~XMLTextPage();
    ::operator delete(static_cast<void*>(page));
    gXmlTextPages.fetch_sub(1, std::memory_order_relaxed);
}

// Tag and attribute names repeat across every file a process reads, so the
// reader keeps one block per name for good rather than one per tree.
struct XMLTextKeptNames {
    std::mutex mutex;
    std::unordered_map<std::wstring_view, XMLTextBlock*> blocks;
    std::size_t chars = 0;
};

// The kept block of name, or null when names are not kept (too long, or
// the table is full).
XMLTextBlock* xmlTextKeptName(std::wstring_view name) {
    if (name.size() > XML_TEXT_KEPT_NAME_MAX) return nullptr;
    static XMLTextKeptNames* table = new XMLTextKeptNames();  // never destroyed: texts outlive main
    std::lock_guard lock(table->mutex);
    if (auto found = table->blocks.find(name); found != table->blocks.end()) return found->second;
    if (table->chars + name.size() > XML_TEXT_KEPT_CHARS_MAX) return nullptr;
    XMLTextBlock* block = xmlTextHeapBlock(name);
    block->size |= XML_TEXT_KEPT;
    table->chars += name.size();
    table->blocks.emplace(std::wstring_view(xmlTextChars(block), name.size()), block);
    return block;
}

// The partly used page the last writer left, held for the next one.
struct XMLTextSpare {
    std::mutex mutex;
    XMLTextPage* page = nullptr;
};

XMLTextSpare& xmlTextSpare() {
    static XMLTextSpare* spare = new XMLTextSpare();  // never destroyed: texts outlive main
    return *spare;
}

}  // namespace

// ------------------------------------------------------------------ XMLText

XMLText::XMLText(std::wstring_view text) {
    if (!text.empty()) bits_ = reinterpret_cast<uintptr_t>(xmlTextHeapBlock(text));
}

XMLText::XMLText(const wchar_t* text) : XMLText(text ? std::wstring_view(text) : std::wstring_view()) {}

void XMLText::addReference() const noexcept {
    static_assert(IN_PAGE_FLAG == XML_TEXT_IN_PAGE && KEPT_FLAG == XML_TEXT_KEPT && SIZE_MASK == ~XML_TEXT_FLAGS);
    XMLTextBlock* b = block();
    if (b->size & XML_TEXT_IN_PAGE) {
        xmlTextPageOf(b)->live.fetch_add(1, std::memory_order_relaxed);
    } else {
        b->word.fetch_add(1, std::memory_order_relaxed);
    }
}

XMLText& XMLText::operator=(const XMLText& other) noexcept {
    if (block() != other.block()) {
        XMLText copy(other);
        *this = std::move(copy);
    }
    return *this;
}

XMLText& XMLText::operator=(std::wstring_view text) {
    // The text may lie inside the block being replaced.
    XMLText fresh(text);
    return *this = std::move(fresh);
}

XMLText& XMLText::operator=(const wchar_t* text) {
    return *this = text ? std::wstring_view(text) : std::wstring_view();
}

void XMLText::release() noexcept {
    XMLTextBlock* block = this->block();
    if (!block) return;
    bits_ &= PLACED;
    if (block->size & XML_TEXT_KEPT) return;
    if (block->size & XML_TEXT_IN_PAGE) {
        xmlTextDropPage(xmlTextPageOf(block));
    } else if (block->word.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~XMLTextBlock();
        ::operator delete(static_cast<void*>(block));
    }
}

std::wstring XMLText::substr(size_type pos, size_type count) const {
    if (pos > size()) throw std::out_of_range("XMLText::substr");
    return std::wstring(view().substr(pos, count));
}

XMLText& XMLText::operator+=(std::wstring_view text) {
    if (!text.empty()) *this = join(view(), text);
    return *this;
}

std::wstring XMLText::join(std::wstring_view a, std::wstring_view b) {
    std::wstring out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}

std::wostream& operator<<(std::wostream& out, const XMLText& text) { return out << text.view(); }

void PrintTo(const XMLText& text, std::ostream* out) { *out << '"' << platform::os::wideToUtf8(text.view()) << '"'; }

// ----------------------------------------------------------- XMLTextReleaser

void XMLTextReleaser::flush() noexcept {
    if (count_ == 0) return;
    xmlTextDropPage(page_, count_);
    page_ = nullptr;
    count_ = 0;
}

// -------------------------------------------------------------- XMLTextTally

void XMLTextTally::addOther(XMLTextBlock* block) {
    if ((block->size & XML_TEXT_IN_PAGE) == 0) {
        blocks_.push_back(block);
        return;
    }
    if (count_ > 0) pages_.push_back({page_, count_});
    page_ = xmlTextPageOf(block);
    count_ = 1;
}

void XMLTextTally::releaseAll() noexcept {
    for (const PageCount& counted : pages_) xmlTextDropPage(counted.page, counted.count);
    pages_.clear();
    if (count_ > 0) xmlTextDropPage(page_, count_);
    page_ = nullptr;
    count_ = 0;
    for (XMLTextBlock* block : blocks_) XMLText::adopt(block).release();
    blocks_.clear();
}

// ------------------------------------------------------------- XMLTextWriter

XMLTextWriter::XMLTextWriter() {
    if (ORVO_XML_TEXT_BYPASS) return;
    XMLTextSpare& spare = xmlTextSpare();
    {
        std::lock_guard lock(spare.mutex);
        page_ = spare.page;  // the spare slot's hold becomes this writer's
        spare.page = nullptr;
    }
    if (page_) reserveBlocks();
}

void XMLTextWriter::reserveBlocks() {
    page_->live.fetch_add(XML_TEXT_PAGE_MAX_BLOCKS, std::memory_order_relaxed);
    reserved_ = XML_TEXT_PAGE_MAX_BLOCKS;
}

void XMLTextWriter::leavePage() {
    if (reserved_ > 0) page_->live.fetch_sub(reserved_, std::memory_order_relaxed);  // the hold remains
    reserved_ = 0;
}

XMLTextWriter::~XMLTextWriter() {
    for (uint64_t made = namesMade_; made != 0; made &= made - 1) {
        names_[std::countr_zero(made)].~XMLText();
    }
    if (!page_) return;
    leavePage();
    if (XML_TEXT_PAGE_BYTES - page_->used >= XML_TEXT_SPARE_MIN_ROOM) {
        XMLTextSpare& spare = xmlTextSpare();
        std::unique_lock lock(spare.mutex);
        if (!spare.page || spare.page->used > page_->used) std::swap(spare.page, page_);
    }
    if (page_) xmlTextDropPage(page_);
}

XMLText XMLTextWriter::make(std::wstring_view text) {
    if (text.empty()) return XMLText();
    const std::size_t bytes = xmlTextBlockBytes(text.size());
    if (ORVO_XML_TEXT_BYPASS || bytes > XML_TEXT_LARGEST_IN_PAGE) return XMLText(text);
    char* room = roomFor(bytes);
    auto* block = new (room) XMLTextBlock{static_cast<uint32_t>(text.size()) | XML_TEXT_IN_PAGE, {page_->used}};
    xmlTextCopy(xmlTextChars(block), text.data(), text.size());
    xmlTextChars(block)[text.size()] = L'\0';
    page_->used += static_cast<uint32_t>(bytes);
    --reserved_;  // every block takes at least 8 bytes, so the reservation lasts
    return XMLText::adopt(block);
}

char* XMLTextWriter::roomFor(std::size_t bytes) {
    if (!page_ || page_->used + bytes > XML_TEXT_PAGE_BYTES) {
        if (page_) {
            leavePage();
            xmlTextDropPage(page_);
        }
        page_ = xmlTextNewPage();
        reserveBlocks();
    }
    return reinterpret_cast<char*>(page_) + page_->used;
}

XMLText XMLTextWriter::makeUtf8(std::string_view text) { return makeUtf8(text, text.size()); }

XMLText XMLTextWriter::makeUtf8Placed(std::string_view text, std::size_t readable) {
    if (text.empty()) return XMLText();
    // No character takes fewer bytes than the units it yields, so the room
    // for as many characters as bytes is enough; what the decoding leaves
    // over stays with the page.
    const std::size_t most = xmlTextBlockBytes(text.size());
    // Where the bytes can be read in whole steps of sixteen, the block's
    // room takes whole steps of characters too; the next block starts
    // where this one's characters end, over what the steps wrote past them.
    const std::size_t steps = xmlTextStepChars(text.size());
    const bool stepped = readable >= steps;
    if (ORVO_XML_TEXT_BYPASS && stepped) {
        // Under AddressSanitizer the steps still decode, into a heap block
        // of exactly their room, so that the sanitizer sees every byte they
        // read and every character they write.
        const std::unique_ptr<wchar_t[]> chars(new wchar_t[steps]);
        const std::size_t size = xmlTextDecodeUtf8Steps(text.data(), text.size(), readable, chars.get(), steps);
        return XMLText(std::wstring_view(chars.get(), size));
    }
    if (ORVO_XML_TEXT_BYPASS || most > XML_TEXT_LARGEST_IN_PAGE) {
        return XMLText(platform::os::utf8ToWide(text));
    }
    char* room = roomFor(stepped ? xmlTextBlockBytes(steps) : most);
    auto* block = new (room) XMLTextBlock{XML_TEXT_IN_PAGE, {page_->used}};
    // In whole steps, ASCII and two-byte characters are decoded in the
    // steps themselves. Otherwise ASCII texts (nearly all names and values)
    // are widened without the decoder's call; any other goes through the
    // decoder from its start.
    std::size_t size = text.size();
    if (stepped) {
        size = xmlTextDecodeUtf8Steps(text.data(), text.size(), readable, xmlTextChars(block), steps);
    } else if (!xmlTextWidenAscii(text.data(), text.size(), xmlTextChars(block))) {
        size = platform::os::utf8ToWideInto(text, xmlTextChars(block));
    }
    block->size = static_cast<uint32_t>(size) | XML_TEXT_IN_PAGE;
    xmlTextChars(block)[size] = L'\0';
    page_->used += static_cast<uint32_t>(xmlTextBlockBytes(size));
    --reserved_;
    return XMLText::adopt(block);
}

XMLText XMLTextWriter::makeUtf8Name(std::string_view name) { return makeUtf8Name(name, name.size()); }

XMLText XMLTextWriter::makeUtf8Name(std::string_view name, std::size_t readable) {
    // Decoded on the stack first: the name is then usually found among the
    // kept ones and needs no block.
    constexpr std::size_t SHORT_NAME = 64;
    if (name.size() <= SHORT_NAME) {
        wchar_t wide[SHORT_NAME];
        std::size_t size = name.size();
        const bool ascii = readable >= xmlTextStepChars(name.size())
                               ? xmlTextWidenAsciiSteps(name.data(), name.size(), wide)
                               : xmlTextWidenAscii(name.data(), name.size(), wide);
        if (!ascii) size = platform::os::utf8ToWideInto(name, wide);
        return makeName(std::wstring_view(wide, size));
    }
    const std::wstring wide = platform::os::utf8ToWide(name);
    return makeName(wide);
}

XMLText XMLTextWriter::makeUtf16Placed(std::u16string_view text, std::size_t readable) {
    if (text.empty()) return XMLText();
    const std::size_t n = text.size();
    const std::size_t bytes = xmlTextBlockBytes(n);
    if (ORVO_XML_TEXT_BYPASS || bytes > XML_TEXT_LARGEST_IN_PAGE) {
        return XMLText(std::wstring_view(std::wstring(text.begin(), text.end())));
    }
    // As makeUtf8Placed: whole steps where they can be read, their last
    // characters past the text's overwritten by the next block.
    const std::size_t steps = (n + UNIT_STEP - 1) / UNIT_STEP * UNIT_STEP;
    const bool stepped = XML_TEXT_WIDE_STEPS && readable >= steps;
    char* room = roomFor(stepped ? xmlTextBlockBytes(steps) : bytes);
    auto* block = new (room) XMLTextBlock{static_cast<uint32_t>(n) | XML_TEXT_IN_PAGE, {page_->used}};
    wchar_t* chars = xmlTextChars(block);
    std::size_t i = 0;
    if (stepped) {
        for (; i < n; i += UNIT_STEP) xmlTextWidenUnitsStep(text.data() + i, chars + i);
    } else {
        for (; i + UNIT_STEP <= n; i += UNIT_STEP) xmlTextWidenUnitsStep(text.data() + i, chars + i);
        for (; i < n; ++i) chars[i] = static_cast<wchar_t>(text[i]);
    }
    chars[n] = L'\0';
    page_->used += static_cast<uint32_t>(bytes);
    --reserved_;
    return XMLText::adopt(block);
}

XMLText XMLTextWriter::makeUtf16Name(std::u16string_view name) {
    // Widened on the stack first, as makeUtf8Name does.
    constexpr std::size_t SHORT_NAME = 64;
    if (name.size() <= SHORT_NAME) {
        wchar_t wide[SHORT_NAME];
        for (std::size_t i = 0; i < name.size(); ++i) wide[i] = static_cast<wchar_t>(name[i]);
        return makeName(std::wstring_view(wide, name.size()));
    }
    const std::wstring wide(name.begin(), name.end());
    return makeName(wide);
}

XMLText XMLTextWriter::makeName(std::wstring_view name) {
    // Under the sanitizer each name keeps a block of its own, so that a use
    // of one after its node is gone is caught even while equal names live.
    if (ORVO_XML_TEXT_BYPASS || name.empty()) return make(name);
    // The first two, the last two characters and the size, mixed: names of
    // one family ("TEX_NORMAL", "TEX_HOVER") differ at their ends.
    const std::size_t size = name.size();
    const uint64_t head =
        static_cast<uint32_t>(name[0]) | static_cast<uint64_t>(static_cast<uint32_t>(name[size > 1 ? 1 : 0])) << 16;
    const uint64_t tail = static_cast<uint32_t>(name[size - 1]) |
                          static_cast<uint64_t>(static_cast<uint32_t>(name[size > 1 ? size - 2 : 0])) << 16;
    const std::size_t hash = static_cast<std::size_t>(
        (((head << 32) | tail) ^ (size * 0x9E37'79B9'7F4A'7C15ull)) * 0x9E37'79B9'7F4A'7C15ull >> 40);
    auto same = [name](const XMLTextBlock* block) {
        return (block->size & ~XML_TEXT_FLAGS) == name.size() &&
               xmlTextSame(reinterpret_cast<const wchar_t*>(block + 1), name.data(), name.size());
    };
    const std::size_t place = hash % NAME_SLOTS;
    if ((namesMade_ & (uint64_t(1) << place)) == 0) {
        ::new (static_cast<void*>(&names_[place])) XMLText();
        namesMade_ |= uint64_t(1) << place;
    }
    XMLText& known = names_[place];
    if (known.block() && same(known.block())) {
        // A kept name counts no references.
        if (known.block()->size & XML_TEXT_KEPT) return XMLText::adopt(known.block());
        return known;
    }
    // Kept names this thread met in earlier readings too, so that a file
    // read after others rarely takes the kept names' lock. Kept blocks are
    // never freed, so holding their addresses is safe.
    thread_local XMLTextBlock* keptSeen[KEPT_SLOTS] = {};
    XMLTextBlock*& seen = keptSeen[hash % KEPT_SLOTS];
    if (seen && same(seen)) {
        known = XMLText::adopt(seen);
        return known;
    }
    XMLTextBlock* kept = xmlTextKeptName(name);
    if (kept) seen = kept;
    known = kept ? XMLText::adopt(kept) : make(name);
    return known;
}

// -------------------------------------------------------------------- pages

std::size_t xmlTextPageCount() { return gXmlTextPages.load(std::memory_order_relaxed); }

void releaseSpareXMLTextPage() {
    XMLTextSpare& spare = xmlTextSpare();
    XMLTextPage* page = nullptr;
    {
        std::lock_guard lock(spare.mutex);
        std::swap(page, spare.page);
    }
    if (page) xmlTextDropPage(page);
}

}  // namespace Orvo
