#include "engine/core/config_format.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>
#include <ostream>

#include <sys/mman.h>

#include "engine/core/file.h"
#include "engine/core/file_system.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node_pool.h"
#include "engine/core/xml_tree_access.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"

namespace Orvo {

namespace {

// Line breaks that a cut took out of the text, just before offset `at` of
// the text that remained; line numbers count them back in.
struct CutLines {
    std::size_t at;
    uint32_t lines;
};

// The reader takes the wide text (from code and 8-bit files), UTF-8
// (decoded a name or value at a time, straight into the tree's text) and
// the UTF-16 units of a file where they lie (widened a name or value at a
// time). Everything it looks for is ASCII, which UTF-8 never uses inside a
// longer sequence, so all read the same tokens from the same text.
template <class Char>
using ConfigView = std::basic_string_view<Char>;

// An ASCII mark as text of any character type.
template <class Char, std::size_t N>
struct ConfigMarkText {
    constexpr explicit ConfigMarkText(const char (&ascii)[N]) {
        for (std::size_t i = 0; i + 1 < N; ++i) units[i] = static_cast<Char>(ascii[i]);
    }
    constexpr ConfigView<Char> view() const { return ConfigView<Char>(units, N - 1); }
    Char units[N - 1] = {};
};

template <class Char>
struct ConfigMarks {
    static constexpr ConfigMarkText<Char, 6> DECLARATION_TEXT{"<?xml"};
    static constexpr ConfigMarkText<Char, 3> DECLARATION_END_TEXT{"?>"};
    static constexpr ConfigMarkText<Char, 5> COMMENT_TEXT{"<!--"};
    static constexpr ConfigMarkText<Char, 4> COMMENT_END_TEXT{"-->"};
    static constexpr ConfigView<Char> DECLARATION = DECLARATION_TEXT.view();
    static constexpr ConfigView<Char> DECLARATION_END = DECLARATION_END_TEXT.view();
    static constexpr ConfigView<Char> COMMENT = COMMENT_TEXT.view();
    static constexpr ConfigView<Char> COMMENT_END = COMMENT_END_TEXT.view();
};

#if defined(__SSE2__)
// Sixteen bytes of text compared at once, with one bit a byte of the result
// (the processor's byte mask): a unit of 2 or 4 bytes that holds sets all
// of its bits.
constexpr bool CONFIG_BYTE_BITS = true;
using ConfigByteLanes = char __attribute__((vector_size(16)));
template <class Char>
using ConfigCharLanes =
    std::conditional_t<sizeof(Char) == 1, signed char __attribute__((vector_size(16))),
                       std::conditional_t<sizeof(Char) == 2, int16_t __attribute__((vector_size(16))),
                                          int32_t __attribute__((vector_size(16)))>>;
// One bit a byte of a comparison's lanes (16 bytes of them).
template <class Lanes>
[[gnu::always_inline]] inline uint32_t configByteBits(Lanes hits) {
    return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<ConfigByteLanes>(hits)));
}
// The bytes of the units equal to c among the sixteen bytes at p.
template <class Char>
[[gnu::always_inline]] inline uint32_t configEqualBits(const Char* p, Char c) {
    using Lanes = ConfigCharLanes<Char>;
    Lanes chunk;
    std::memcpy(&chunk, p, sizeof(chunk));
    return configByteBits(chunk == static_cast<std::remove_reference_t<decltype(chunk[0])>>(c));
}
#else
constexpr bool CONFIG_BYTE_BITS = false;
#endif

// Eight UTF-16 units in the compiler's vector form; a comparison sets
// every bit of a lane that holds.
using ConfigUnitLanes = int16_t __attribute__((vector_size(16)));

// Whether any lane of a comparison's result (16 bytes of lanes) is set.
template <class Lanes>
bool configAnyLane(Lanes hits) {
#if defined(__SSE2__)
    return configByteBits(hits) != 0;
#else
    uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof(halves));
    return (halves[0] | halves[1]) != 0;
#endif
}

// The first lane set; some lane must be.
template <class Lanes>
std::size_t configFirstLane(Lanes hits) {
    constexpr std::size_t BITS = 8 * sizeof(hits[0]);
    uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof(halves));
    return halves[0] != 0 ? static_cast<std::size_t>(std::countr_zero(halves[0])) / BITS
                          : 64 / BITS + static_cast<std::size_t>(std::countr_zero(halves[1])) / BITS;
}

// The first c in `in` at or after pos, npos when none. The library's
// search goes a unit at a time for UTF-16 (memchr and wmemchr serve the
// others): it goes eight units a step here, in the compiler's vector form.
template <class Char>
std::size_t findUnit(ConfigView<Char> in, Char c, std::size_t pos) {
    if constexpr (std::is_same_v<Char, char16_t> && std::endian::native == std::endian::little) {
        using Units = ConfigUnitLanes;
        const std::size_t n = in.size();
        const Units lanes = Units{} + static_cast<int16_t>(c);
        // Four steps at once while none holds c: the searches run over
        // whole texts for the rare marks of comments and declarations.
        for (; pos + 32 <= n; pos += 32) {
            // Four loads of their own: one array of four went through the
            // stack.
            Units first;
            Units second;
            Units third;
            Units fourth;
            std::memcpy(&first, in.data() + pos, sizeof(first));
            std::memcpy(&second, in.data() + pos + 8, sizeof(second));
            std::memcpy(&third, in.data() + pos + 16, sizeof(third));
            std::memcpy(&fourth, in.data() + pos + 24, sizeof(fourth));
            if (configAnyLane((first == lanes) | (second == lanes) | (third == lanes) | (fourth == lanes))) break;
        }
        for (; pos + 8 <= n; pos += 8) {
#if defined(__SSE2__)
            // A bit a byte: one instruction takes the comparison's lanes
            // out of the vector unit.
            const uint32_t equal = configEqualBits(in.data() + pos, c);
            if (equal != 0) return pos + static_cast<std::size_t>(std::countr_zero(equal)) / 2;
#else
            Units units;
            std::memcpy(&units, in.data() + pos, sizeof(units));
            const Units equal = units == lanes;
            if (configAnyLane(equal)) return pos + configFirstLane(equal);
#endif
        }
        for (; pos < n; ++pos) {
            if (in[pos] == c) return pos;
        }
        return ConfigView<Char>::npos;
    } else {
        return in.find(c, pos);
    }
}

// The first `mark` in `in` at or after pos, npos when none.
template <class Char>
std::size_t findMark(ConfigView<Char> in, ConfigView<Char> mark, std::size_t pos) {
    if constexpr (std::is_same_v<Char, char16_t>) {
        for (;; ++pos) {
            pos = findUnit<Char>(in, mark.front(), pos);
            if (pos == ConfigView<Char>::npos || in.substr(pos).starts_with(mark)) return pos;
        }
    } else {
        return in.find(mark, pos);
    }
}

// The first opener ("<!--" or "<?xml") at or after pos. Its second
// character is far rarer in the data than its '<', so that is what the
// search looks for.
template <class Char>
std::size_t findOpener(ConfigView<Char> in, std::size_t pos, ConfigView<Char> open) {
    for (std::size_t at = pos + 1;;) {
        const std::size_t second = findUnit<Char>(in, open[1], at);
        if (second == ConfigView<Char>::npos) return second;
        if (in[second - 1] == open[0] && in.substr(second - 1, open.size()) == open) return second - 1;
        at = second + 1;
    }
}

// Where cutSpans puts the text it keeps: characters written to a buffer
// (which may be the input itself: the writing never overtakes the reading).
template <class Char>
class CutBuffer {
public:
    CutBuffer(const Char* in, Char* out) : in_(in), out_(out) {}
    std::size_t size() const { return written_; }
    void append(std::size_t from, std::size_t to) {
        if (out_ + written_ != in_ + from) std::copy(in_ + from, in_ + to, out_ + written_);
        written_ += to - from;
    }
    bool endsWith(ConfigView<Char> s) const {
        return written_ >= s.size() && ConfigView<Char>(out_ + written_ - s.size(), s.size()) == s;
    }
    void dropLast(std::size_t count) { written_ -= count; }

private:
    const Char* in_;
    Char* out_;
    std::size_t written_ = 0;
};

// The same as ranges of the input, copying nothing: the kept text is the
// ranges one after another.
template <class Char>
class CutRanges {
public:
    CutRanges(const Char* in, std::vector<ConfigView<Char>>& ranges) : in_(in), ranges_(ranges) {}
    std::size_t size() const { return written_; }
    void append(std::size_t from, std::size_t to) {
        if (from == to) return;
        if (!ranges_.empty() && ranges_.back().data() + ranges_.back().size() == in_ + from) {
            ranges_.back() = ConfigView<Char>(ranges_.back().data(), ranges_.back().size() + (to - from));
        } else {
            ranges_.emplace_back(in_ + from, to - from);
        }
        written_ += to - from;
    }
    bool endsWith(ConfigView<Char> s) const {
        if (written_ < s.size()) return false;
        std::size_t k = s.size();
        for (auto range = ranges_.rbegin(); k > 0; ++range) {
            for (std::size_t i = range->size(); i > 0 && k > 0; --i) {
                if ((*range)[i - 1] != s[--k]) return false;
            }
        }
        return true;
    }
    void dropLast(std::size_t count) {
        written_ -= count;
        while (count > 0) {
            ConfigView<Char>& last = ranges_.back();
            if (last.size() > count) {
                last.remove_suffix(count);
                return;
            }
            count -= last.size();
            ranges_.pop_back();
        }
    }

private:
    const Char* in_;
    std::vector<ConfigView<Char>>& ranges_;
    std::size_t written_ = 0;
};

// Removes every open .. close span of the n characters at `in` in one
// pass, putting the rest into `out`. After a cut the text on both sides
// joins, and an opener formed across the join counts: the kept text is
// checked character by character until the join lies behind it. An
// unterminated span removes the rest. inCuts (offsets into `in`) are
// carried over into outCuts (offsets into the kept text), and each cut
// that removed line breaks adds an entry.
// Line breaks among n characters (below).
uint32_t countLineBreaks(const wchar_t* text, std::size_t n);
uint32_t countLineBreaks(const char* text, std::size_t n);
uint32_t countLineBreaks(const char16_t* text, std::size_t n);

template <class Char, class Out>
void cutSpans(const Char* inData, std::size_t n, ConfigView<Char> open, ConfigView<Char> close,
              const std::vector<CutLines>& inCuts, Out& out, std::vector<CutLines>& outCuts) {
    constexpr std::size_t NONE = ConfigView<Char>::npos;
    const ConfigView<Char> in(inData, n);
    std::vector<CutLines> carried;
    std::size_t nextCut = 0;
    auto copy = [&](std::size_t from, std::size_t to) {
        for (; nextCut < inCuts.size() && inCuts[nextCut].at < to; ++nextCut) {
            carried.push_back({out.size() + inCuts[nextCut].at - from, inCuts[nextCut].lines});
        }
        out.append(from, to);
    };
    std::size_t pos = 0;
    std::size_t joinLeft = 0;
    while (pos < n) {
        // An opener has its '<' only in front, so none formed across the
        // join can reach a '<' after it.
        if (joinLeft > 0 && in[pos] == open.front()) joinLeft = 0;
        if (joinLeft > 0) {
            copy(pos, pos + 1);
            ++pos;
            --joinLeft;
            if (!out.endsWith(open)) continue;
        } else {
            const std::size_t lt = findOpener(in, pos, open);
            if (lt == NONE) {
                copy(pos, n);
                break;
            }
            copy(pos, lt + open.size());
            pos = lt + open.size();
        }
        // The kept text ends with an opener; its closer may begin inside it
        // ("<!-->" is a whole comment).
        std::size_t closeEnd = NONE;
        for (std::size_t k = 1; k < open.size() && closeEnd == NONE; ++k) {
            const ConfigView<Char> tail = open.substr(k);
            if (tail.size() < close.size() && close.starts_with(tail) &&
                in.substr(pos).starts_with(close.substr(tail.size()))) {
                closeEnd = pos + close.size() - tail.size();
            }
        }
        if (closeEnd == NONE) {
            const std::size_t found = findMark<Char>(in, close, pos);
            if (found != NONE) closeEnd = found + close.size();
        }
        out.dropLast(open.size());
        const std::size_t written = out.size();
        for (auto it = carried.rbegin(); it != carried.rend() && it->at > written; ++it) it->at = written;
        if (closeEnd == NONE) break;
        for (; nextCut < inCuts.size() && inCuts[nextCut].at < closeEnd; ++nextCut) {
            carried.push_back({written, inCuts[nextCut].lines});
        }
        const uint32_t lines = countLineBreaks(inData + pos, closeEnd - pos);
        if (lines > 0) carried.push_back({written, lines});
        pos = closeEnd;
        joinLeft = open.size() - 1;
    }
    outCuts = std::move(carried);
}

// The text with declarations and then comments cut out. Declarations go in
// a pass of their own first: cutting one can form a comment opener. Text
// without either is read where it lies. Text with comments but no
// declaration past its start is read where it lies too, as the ranges
// between its comments. Otherwise one copy is made (none for text the
// reader may overwrite) and the second pass works inside it.
template <class Char>
struct CutText {
    ConfigView<Char> text;
    std::unique_ptr<Char[]> kept;
    std::vector<CutLines> cuts;
    // When not empty, the kept text is these ranges of `original` one
    // after another, and `text` and `cuts` are not used.
    std::vector<ConfigView<Char>> ranges;
    ConfigView<Char> original;
};

// With `writable` (the text's own characters, which the caller gives up)
// the cuts happen in place and no copy is made.
template <class Char>
void cutConfig(std::type_identity_t<ConfigView<Char>> original, CutText<Char>& result, Char* writable = nullptr) {
    using Marks = ConfigMarks<Char>;
    constexpr std::size_t NONE = ConfigView<Char>::npos;
    result.original = original;
    // Declarations at the very start, where files have them, go by starting
    // the text after them: nothing stands before them that could join with
    // what follows, so the passes below would do just the same.
    ConfigView<Char> rest = original;
    uint32_t leadingLines = 0;
    while (rest.starts_with(Marks::DECLARATION)) {
        const std::size_t close = findMark<Char>(rest, Marks::DECLARATION_END, 5);
        const std::size_t end = close == NONE ? rest.size() : close + 2;
        leadingLines += countLineBreaks(rest.data(), end);
        rest.remove_prefix(end);
    }
    if (leadingLines > 0) result.cuts.push_back({0, leadingLines});
    result.text = rest;
    const bool declarations = findOpener<Char>(rest, 0, Marks::DECLARATION) != NONE;
    if (!declarations && findOpener<Char>(rest, 0, Marks::COMMENT) == NONE) return;
    if (!declarations && !writable) {
        CutRanges<Char> out(rest.data(), result.ranges);
        std::vector<CutLines> unused;  // lines are counted in the original text
        cutSpans(rest.data(), rest.size(), Marks::COMMENT, Marks::COMMENT_END, {}, out, unused);
        // Nothing kept: an empty text.
        if (result.ranges.empty()) result.ranges.emplace_back(rest.data(), 0);
        return;
    }
    Char* buffer = writable;
    if (!buffer) {
        result.kept.reset(new Char[rest.size()]);
        buffer = result.kept.get();
    }
    if (declarations) {
        CutBuffer<Char> out(rest.data(), buffer);
        cutSpans(rest.data(), rest.size(), Marks::DECLARATION, Marks::DECLARATION_END, result.cuts, out, result.cuts);
        result.text = ConfigView<Char>(buffer, out.size());
        if (findOpener<Char>(result.text, 0, Marks::COMMENT) == NONE) return;
    }
    CutBuffer<Char> out(result.text.data(), buffer);
    cutSpans(result.text.data(), result.text.size(), Marks::COMMENT, Marks::COMMENT_END, result.cuts, out, result.cuts);
    result.text = ConfigView<Char>(buffer, out.size());
}

// Four characters in the compiler's vector form; a comparison gives -1 in
// each lane where it holds.
using ConfigLanes = int32_t __attribute__((vector_size(16)));

ConfigLanes configLanesAt(const wchar_t* p) {
    ConfigLanes lanes;
    std::memcpy(&lanes, p, sizeof(lanes));
    return lanes;
}

// The lanes that hold c: -1 where they do. The character is compared as a
// lane's own type (clang cannot compare these vectors with a wchar_t).
ConfigLanes configLanesEqual(ConfigLanes lanes, wchar_t c) { return lanes == static_cast<int32_t>(c); }

// How many hits lanes that each added up (negated) their share hold.
std::size_t configLaneCount(ConfigLanes counts) {
    return static_cast<std::size_t>(-(counts[0] + counts[1] + counts[2] + counts[3]));
}

// Line breaks among n characters, four at a time in the compiler's vector
// form (plain code where the processor has no vectors).
uint32_t countLineBreaks(const wchar_t* text, std::size_t n) {
    std::size_t i = 0;
    uint32_t count = 0;
    if constexpr (sizeof(wchar_t) == 4) {
        using Lanes = ConfigLanes;
        auto at = [text](std::size_t k) { return configLanesAt(text + k); };
        // Each lane counts (negated) a quarter of the breaks: -1 where equal.
        Lanes lanes = {0, 0, 0, 0};
        Lanes more = {0, 0, 0, 0};
        for (; i + 8 <= n; i += 8) {
            lanes += configLanesEqual(at(i), L'\n');
            more += configLanesEqual(at(i + 4), L'\n');
        }
        if (i + 4 <= n) {
            lanes += configLanesEqual(at(i), L'\n');
            i += 4;
        }
        if (i < n && n >= 4) {
            // The last four, less those already counted.
            static constexpr Lanes TAIL[4] = {{0, 0, 0, 0}, {0, 0, 0, -1}, {0, 0, -1, -1}, {0, -1, -1, -1}};
            more += configLanesEqual(at(n - 4), L'\n') & TAIL[n - i];
            i = n;
        }
        lanes += more;
        count = static_cast<uint32_t>(configLaneCount(lanes));
    }
    for (; i < n; ++i) count += text[i] == L'\n' ? 1u : 0u;
    return count;
}

// How many bytes of a word are 0xFF (the result of a comparison), by
// multiplication rather than a bit count the processor may not have.
std::size_t configSetBytes(uint64_t hits) {
    return static_cast<std::size_t>(((hits >> 7) & 0x0101'0101'0101'0101ull) * 0x0101'0101'0101'0101ull >> 56);
}

// The same in UTF-8: sixteen bytes a step in the compiler's vector form,
// each lane counting its hits (up to 127 steps, then the lanes are added
// up), then eight bytes a step: a byte of the word equal to the line break
// becomes zero, and the zero bytes are marked exactly.
uint32_t countLineBreaks(const char* text, std::size_t n) {
    constexpr uint64_t LOW7 = 0x7F7F'7F7F'7F7F'7F7Full;
    constexpr uint64_t BREAKS = 0x0A0A'0A0A'0A0A'0A0Aull;
    std::size_t i = 0;
    std::size_t count = 0;
    if constexpr (std::endian::native == std::endian::little) {
        using Bytes = signed char __attribute__((vector_size(16)));
        // Loaded from `k` on: the last k lanes set.
        alignas(16) static constexpr signed char LAST_LANES[32] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                                                   0,  0,  0,  0,  0,  -1, -1, -1, -1, -1, -1,
                                                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        while (i + 16 <= n) {
            Bytes lanes = {};
            const std::size_t stop = std::min(n - 15, i + 16 * 126);
            for (; i < stop; i += 16) {
                Bytes chars;
                std::memcpy(&chars, text + i, sizeof(chars));
                lanes -= chars == static_cast<signed char>('\n');
            }
            if (i < n && n - i < 16) {
                // The last sixteen bytes, less those already counted: the
                // spans between tags are a few dozen bytes.
                Bytes chars;
                Bytes last;
                std::memcpy(&chars, text + n - 16, sizeof(chars));
                std::memcpy(&last, LAST_LANES + (n - i), sizeof(last));
                lanes -= (chars == static_cast<signed char>('\n')) & last;
                i = n;
            }
            // Each lane holds 0 to 127: the two halves added bytewise, then
            // pairs of bytes, then the four 16-bit sums by one multiplication.
            uint64_t halves[2];
            std::memcpy(halves, &lanes, sizeof(halves));
            const uint64_t bytes = halves[0] + halves[1];
            const uint64_t pairs = (bytes & 0x00FF'00FF'00FF'00FFull) + ((bytes >> 8) & 0x00FF'00FF'00FF'00FFull);
            count += static_cast<std::size_t>((pairs * 0x0001'0001'0001'0001ull) >> 48);
        }
    }
    // 0x80 in each byte of the word that is a line break.
    auto breaksIn = [](uint64_t word) {
        const uint64_t x = word ^ BREAKS;
        return ~(((x & LOW7) + LOW7) | x | LOW7);
    };
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, text + i, 8);
        count += configSetBytes(breaksIn(word));
    }
    if (i < n && n >= 8 && std::endian::native == std::endian::little) {
        // The last eight bytes, less those already counted: the spans
        // between tags are a few dozen bytes, and a byte at a time was
        // most of their count.
        uint64_t word;
        std::memcpy(&word, text + n - 8, 8);
        count += configSetBytes(breaksIn(word) & (~uint64_t(0) << (8 * (8 - (n - i)))));
        i = n;
    }
    for (; i < n; ++i) count += text[i] == '\n' ? 1 : 0;
    return static_cast<uint32_t>(count);
}

// The same in UTF-16 units: eight a step in the compiler's vector form,
// each lane counting its hits (up to 4096 steps, then the lanes are added
// up), the last up to seven units in one step over the span's end.
uint32_t countLineBreaks(const char16_t* text, std::size_t n) {
    std::size_t i = 0;
    std::size_t count = 0;
    if constexpr (std::endian::native == std::endian::little) {
        using Units = ConfigUnitLanes;
        // Loaded from `k` on: the last k lanes set.
        alignas(16) static constexpr int16_t LAST_LANES[16] = {0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};
        while (i + 8 <= n) {
            Units lanes = {};
            const std::size_t stop = std::min(n - 7, i + 8 * 4096);
            for (; i < stop; i += 8) {
                Units units;
                std::memcpy(&units, text + i, sizeof(units));
                lanes -= units == static_cast<int16_t>(u'\n');
            }
            if (i < n && n - i < 8) {
                Units units;
                Units last;
                std::memcpy(&units, text + n - 8, sizeof(units));
                std::memcpy(&last, LAST_LANES + (n - i), sizeof(last));
                lanes -= (units == static_cast<int16_t>(u'\n')) & last;
                i = n;
            }
            // Each lane holds 0 to 4097: pairs of lanes added, then the
            // four sums by one multiplication.
            uint64_t halves[2];
            std::memcpy(halves, &lanes, sizeof(halves));
            const uint64_t sums = halves[0] + halves[1];
            count += static_cast<std::size_t>((sums * 0x0001'0001'0001'0001ull) >> 48);
        }
    }
    for (; i < n; ++i) count += text[i] == u'\n' ? 1 : 0;
    return static_cast<uint32_t>(count);
}

// The pass over a tag looks at four characters at a time in the same
// vector form, where wchar_t is four bytes of a little-endian processor
// (plain code elsewhere and for the last characters of a text).
constexpr bool CONFIG_LANES = sizeof(wchar_t) == 4 && std::endian::native == std::endian::little;

// Eight bytes of text searched at once: UTF-8 as eight units, UTF-16 as
// four. A unit equal to the one sought becomes zero, and the lowest zero
// unit of the word is marked exactly (marks above it may be wrong, and are
// not looked at).
template <class Char>
struct ConfigWordUnits {
    static constexpr bool NARROW = std::is_same_v<Char, char> || std::is_same_v<Char, char16_t>;
    static constexpr bool USED = NARROW && std::endian::native == std::endian::little;
    static constexpr std::size_t BITS = 8 * sizeof(Char);
    static constexpr std::size_t UNITS = 64 / BITS;
    // 1 in every unit, and every unit's top bit.
    static constexpr uint64_t ONES = ~uint64_t(0) / ((uint64_t(1) << BITS) - 1);
    static constexpr uint64_t TOPS = ONES << (BITS - 1);
    static constexpr uint64_t of(Char c) { return ONES * static_cast<std::make_unsigned_t<Char>>(c); }
};

// The lowest unit of `word` equal to its unit in `pattern`, marked.
template <class Char>
[[gnu::always_inline]] inline uint64_t configWordMatches(uint64_t word, uint64_t pattern) {
    using W = ConfigWordUnits<Char>;
    const uint64_t x = word ^ pattern;
    return (x - W::ONES) & ~x & W::TOPS;
}

// The unit of a word's lowest mark.
template <class Char>
[[gnu::always_inline]] inline std::size_t configMarkedUnit(uint64_t marks) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / ConfigWordUnits<Char>::BITS;
}

// The first c in p[from, to), or to. The text may be read up to `readable`
// (at least to): sixteen bytes a step, the last of them often past `to`,
// so that a short run needs no step of a unit at a time; a c found past
// `to` counts as none. Each step starts before `to`, so a search reads at
// most one step past it whatever lies there.
template <class Char>
[[gnu::always_inline]] inline std::size_t configFind(const Char* p, std::size_t from, std::size_t to,
                                                     [[maybe_unused]] std::size_t readable, Char c) {
    if constexpr (CONFIG_BYTE_BITS) {
#if defined(__SSE2__)
        constexpr std::size_t UNITS = 16 / sizeof(Char);
        for (; from < to && from + UNITS <= readable; from += UNITS) {
            const uint32_t bits = configEqualBits(p + from, c);
            if (bits != 0) {
                const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(bits)) / sizeof(Char);
                return at < to ? at : to;
            }
        }
        if (from >= to) return to;
#endif
    } else {
        using W = ConfigWordUnits<Char>;
        if constexpr (W::USED) {
            const uint64_t pattern = W::of(c);
            for (; from + W::UNITS <= to; from += W::UNITS) {
                uint64_t word;
                std::memcpy(&word, p + from, 8);
                const uint64_t zero = configWordMatches<Char>(word, pattern);
                if (zero != 0) return from + configMarkedUnit<Char>(zero);
            }
        }
    }
    while (from < to && p[from] != c) ++from;
    return from;
}

// The first '<' or '"' in p[from, to), or to: where the next tag or value
// starts, eight bytes a step in a word. The gaps between tags are a few
// bytes, and each search's start waits on the last one's end: sixteen bytes
// a step with a bit a byte (configFind's) take fewer instructions, but the
// way from the vector unit back to a position is longer, and the reading
// was slower.
template <class Char>
[[gnu::always_inline]] inline std::size_t configFindTagOrQuote(const Char* p, std::size_t from, std::size_t to) {
    using W = ConfigWordUnits<Char>;
    if constexpr (W::USED) {
        for (; from + W::UNITS <= to; from += W::UNITS) {
            uint64_t word;
            std::memcpy(&word, p + from, 8);
            // The lowest marked unit of either is marked exactly.
            const uint64_t zero =
                configWordMatches<Char>(word, W::of(Char('<'))) | configWordMatches<Char>(word, W::of(Char('"')));
            if (zero != 0) return from + configMarkedUnit<Char>(zero);
        }
    }
    while (from < to && p[from] != Char('<') && p[from] != Char('"')) ++from;
    return from;
}

// A tag's count of '=' not taken yet.
constexpr std::size_t CONFIG_EQUALS_UNCOUNTED = ~std::size_t(0);

// The first '>' in p[from, to), or to; adds the '=' before it to equals.
std::size_t configFindTagEnd(const wchar_t* p, std::size_t from, std::size_t to, std::size_t& equals) {
    if constexpr (CONFIG_LANES) {
        ConfigLanes counts = {0, 0, 0, 0};  // each lane counts (negated) a quarter of the '='
        for (; from + 4 <= to; from += 4) {
            const ConfigLanes chars = configLanesAt(p + from);
            const ConfigLanes ends = configLanesEqual(chars, L'>');
            if (configAnyLane(ends)) {
                const std::size_t lane = configFirstLane(ends);
                const ConfigLanes before = {0 < lane ? -1 : 0, 1 < lane ? -1 : 0, 2 < lane ? -1 : 0, 0};
                counts += configLanesEqual(chars, L'=') & before;
                equals += configLaneCount(counts);
                return from + lane;
            }
            counts += configLanesEqual(chars, L'=');
        }
        equals += configLaneCount(counts);
    }
    for (; from < to && p[from] != L'>'; ++from) equals += p[from] == L'=' ? 1 : 0;
    return from;
}

// The same over UTF-8, sixteen bytes at a time in the compiler's vector
// form. The '=' are not counted here: only a tag with more attributes than
// its node has room for needs their count (configCountEquals), and most
// tags have fewer.
// Where the steps find the '>', the tag's first blank too (`blank`: the
// first ' ' before the '>', npos when none, CONFIG_BLANK_UNSEEN when the
// '>' was found by the bytes after the last whole step and the blank is
// still to be looked for): most tags' name ends in their first step, which
// the search for the blank would read again.
constexpr std::size_t CONFIG_BLANK_UNSEEN = ~std::size_t(0) - 1;
std::size_t configFindTagEnd(const char* p, std::size_t from, std::size_t to, std::size_t& equals, std::size_t& blank) {
    equals = CONFIG_EQUALS_UNCOUNTED;
    blank = CONFIG_BLANK_UNSEEN;
    if constexpr (CONFIG_BYTE_BITS) {
#if defined(__SSE2__)
        std::size_t firstBlank = std::string_view::npos;
        for (; from + 16 <= to; from += 16) {
            const uint32_t ends = configEqualBits(p + from, '>');
            const uint32_t blanks = configEqualBits(p + from, ' ');
            if (firstBlank == std::string_view::npos && blanks != 0) {
                firstBlank = from + static_cast<std::size_t>(std::countr_zero(blanks));
            }
            if (ends != 0) {
                const std::size_t close = from + static_cast<std::size_t>(std::countr_zero(ends));
                blank = firstBlank < close ? firstBlank : std::string_view::npos;
                return close;
            }
        }
#endif
    } else if constexpr (std::endian::native == std::endian::little) {
        using Bytes = signed char __attribute__((vector_size(16)));
        for (; from + 16 <= to; from += 16) {
            Bytes chars;
            std::memcpy(&chars, p + from, sizeof(chars));
            uint64_t ends[2];
            const Bytes hits = chars == static_cast<signed char>('>');
            std::memcpy(ends, &hits, sizeof(ends));
            if ((ends[0] | ends[1]) != 0) {
                return from + (ends[0] != 0 ? static_cast<std::size_t>(std::countr_zero(ends[0])) / 8
                                            : 8 + static_cast<std::size_t>(std::countr_zero(ends[1])) / 8);
            }
        }
    }
    while (from < to && p[from] != '>') ++from;
    return from;
}

// The same over UTF-16 units, eight at a time.
std::size_t configFindTagEnd(const char16_t* p, std::size_t from, std::size_t to, std::size_t& equals) {
    equals = CONFIG_EQUALS_UNCOUNTED;
    if constexpr (CONFIG_BYTE_BITS) {
#if defined(__SSE2__)
        for (; from + 8 <= to; from += 8) {
            const uint32_t ends = configEqualBits(p + from, u'>');
            if (ends != 0) return from + static_cast<std::size_t>(std::countr_zero(ends)) / 2;
        }
#endif
    } else if constexpr (std::endian::native == std::endian::little) {
        for (; from + 8 <= to; from += 8) {
            ConfigUnitLanes units;
            std::memcpy(&units, p + from, sizeof(units));
            const ConfigUnitLanes ends = units == static_cast<int16_t>(u'>');
            if (configAnyLane(ends)) return from + configFirstLane(ends);
        }
    }
    while (from < to && p[from] != u'>') ++from;
    return from;
}

// The '=' in p[from, to).
template <class Char>
std::size_t configCountEquals(const Char* p, std::size_t from, std::size_t to) {
    std::size_t count = 0;
    for (; from < to; ++from) count += p[from] == Char('=') ? 1 : 0;
    return count;
}

// The same over UTF-8, sixteen bytes at a time: a tag that needs the count
// is one with many attributes, and so a long one. Each byte's place counts
// its hits apart (at most 2 a step, 254 in 127 steps), added up at the end
// and every 127 steps.
std::size_t configCountEquals(const char* p, std::size_t from, std::size_t to) {
    std::size_t count = 0;
    if constexpr (std::endian::native == std::endian::little) {
        using Bytes = signed char __attribute__((vector_size(16)));
        constexpr uint64_t ONES = 0x0101'0101'0101'0101ull;
        const auto total = [](uint64_t places) {
            const uint64_t pairs = (places & 0x00FF'00FF'00FF'00FFull) + ((places >> 8) & 0x00FF'00FF'00FF'00FFull);
            return static_cast<std::size_t>((pairs * 0x0001'0001'0001'0001ull) >> 48);
        };
        uint64_t places = 0;
        unsigned steps = 0;
        for (; from + 16 <= to; from += 16) {
            Bytes chars;
            std::memcpy(&chars, p + from, sizeof(chars));
            uint64_t hits[2];
            const Bytes equal = chars == static_cast<signed char>('=');
            std::memcpy(hits, &equal, sizeof(hits));
            places += (hits[0] & ONES) + (hits[1] & ONES);
            if (++steps == 127) {
                count += total(places);
                places = 0;
                steps = 0;
            }
        }
        count += total(places);
    }
    for (; from < to; ++from) count += p[from] == '=' ? 1 : 0;
    return count;
}

// Whether the n bytes at a and at b are the same, a word at a time: the
// last word (or half, quarter) overlaps the one before rather than going
// byte by byte, and nothing past the n bytes is read.
[[gnu::always_inline]] inline bool configSameBytes(const void* a, const void* b, std::size_t n) {
    const auto* x = static_cast<const char*>(a);
    const auto* y = static_cast<const char*>(b);
    auto same = [x, y](std::size_t at, auto word) {
        decltype(word) wx;
        decltype(word) wy;
        std::memcpy(&wx, x + at, sizeof(word));
        std::memcpy(&wy, y + at, sizeof(word));
        return wx == wy;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            if (!same(i, uint64_t(0))) return false;
        }
        return same(n - 8, uint64_t(0));
    }
    if (n >= 4) return same(0, uint32_t(0)) && same(n - 4, uint32_t(0));
    if (n >= 2) return same(0, uint16_t(0)) && same(n - 2, uint16_t(0));
    return n == 0 || *x == *y;
}

// Whether a token closes the node of this name ("/" and the name). A
// UTF-8 token is compared as it decodes.
bool isCloserOf(std::wstring_view text, std::wstring_view name) {
    return text.size() == name.size() + 1 && text.front() == L'/' && text.substr(1) == name;
}

// A unit is the character of its place.
bool isCloserOf(std::u16string_view text, std::wstring_view name) {
    if (text.size() != name.size() + 1 || text.front() != u'/') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (static_cast<wchar_t>(text[i + 1]) != name[i]) return false;
    }
    return true;
}

bool isCloserOf(std::string_view text, std::wstring_view name) {
    // A name of k characters takes k to 4k bytes.
    if (text.empty() || text.front() != '/' || text.size() - 1 < name.size() || text.size() - 1 > 4 * name.size()) {
        return false;
    }
    text.remove_prefix(1);
    // While the bytes are ASCII each is the character of its place.
    std::size_t i = 0;
    for (; i < text.size() && static_cast<unsigned char>(text[i]) < 0x80; ++i) {
        if (i >= name.size() || static_cast<wchar_t>(text[i]) != name[i]) return false;
    }
    if (i == text.size()) return i == name.size();
    return platform::os::utf8ToWide(text) == name;
}

// A new object of the reading, placed in its arena. It goes back through
// T's own operator delete like any other. With a record, the reading keeps
// count of it, and a node's lists mark their page when they change.
template <class T>
[[gnu::always_inline]] inline std::unique_ptr<T> makeReadObject(XMLReadingArena& arena, XMLReadRecord* record) {
    // Default-initialised: every member of the tree's objects has its own
    // initialiser, so zero-filling the block first would be wasted.
    std::unique_ptr<T> made(::new (arena.allocate(sizeof(T))) T);
    if constexpr (std::is_same_v<T, XMLNode>) {
        if (record) XMLTreeAccess::place(*made);
    }
    return made;
}

// Moves a list the reading fills to room for `count` items (the reading's
// record follows its heap room), marking nothing. A list of a node in the
// reading's pages takes its room from the reading's arena while that
// room is small enough for the arena's blocks; room of the arena it
// outgrew goes back to the arena.
template <class T, uint32_t N>
void growRoom(XMLList<T, N>& list, std::size_t count, XMLReadRecord* record, XMLReadingArena* arena) {
    if (count > list.max_size()) throw std::length_error("XMLList");
    void* const before = XMLTreeAccess::heapRoom(list);
    const std::size_t bytes = count * sizeof(std::unique_ptr<T>);
    const bool inPage = arena && bytes <= XML_POOL_MAX_BLOCK && XMLTreeAccess::isPlaced(list);
    void* const fresh = inPage ? arena->allocate(bytes) : ::operator new(bytes);
    if (void* const left = XMLTreeAccess::moveToRoom(list, fresh, count, inPage)) {
        if (arena) {
            arena->giveBack(left);
        } else {
            releaseXMLPageRoom(left);
        }
    }
    // Room of the reading's pages is none of the record's business.
    void* const now = XMLTreeAccess::heapRoom(list);
    if (record && (before || now)) record->moveRoom(before, now);
}

// Makes room in a list for `wanted` items, marking nothing.
template <class T, uint32_t N>
void reserveIn(XMLList<T, N>& list, std::size_t wanted, XMLReadRecord* record, XMLReadingArena* arena) {
    if (wanted > list.capacity()) growRoom(list, wanted, record, arena);
}

// Appends an item the reading made, marking nothing.
template <class T, uint32_t N>
T* appendGrowing(XMLList<T, N>& list, std::unique_ptr<T>&& item, XMLReadRecord* record, XMLReadingArena* arena) {
    // A list that outgrows the room inside it is often a long one (a
    // node's values, a group's children): it goes to room for eight at
    // once, then doubles, rather than through room for four.
    growRoom(list, list.isInline() ? std::max<std::size_t>(8, 2 * list.size()) : 2 * list.size(), record, arena);
    return XMLTreeAccess::appendInRoom(list, std::move(item));
}

template <class T, uint32_t N>
inline T* appendTo(XMLList<T, N>& list, std::unique_ptr<T>&& item, XMLReadRecord* record,
                   XMLReadingArena* arena = nullptr) {
    if (list.size() < list.capacity()) return XMLTreeAccess::appendInRoom(list, std::move(item));
    return appendGrowing(list, std::move(item), record, arena);
}

// A text of an object the reading made; with a record, counted, and a
// mark of its page at its change. A name kept for the process (`kept`)
// counts no reference, so the record does not count it either (nor reads
// its block to find that out).
inline void placeText(XMLText& field, XMLText&& text, XMLReadRecord* record, bool kept = false) {
    if (!record) {
        field = std::move(text);
        return;
    }
    XMLTextBlock* const block = XMLTreeAccess::placeText(field, std::move(text));
    if (!kept) record->texts.add(block);
}

// Places tokens in the tree as they come, with the open nodes on a stack of
// its own, so the depth of a file never reaches the call stack. A node ends
// at a token that reads "/" and its name; a self-closing node also ends at
// the first token that is not an attribute, and that token then goes to
// the node around it.
class TreeBuilder {
public:
    TreeBuilder(XMLNode& root, bool rootSelfClosing, XMLReadRecord* record = nullptr, XMLReadingArena* arena = nullptr)
        : record_(record), arena_(arena) {
        // Room for the depth of most files at once, rather than a few
        // steps of growth in every reading.
        open_.reserve(16);
        open_.emplace_back(&root, root.name.view(), nullptr, 0, rootSelfClosing);
    }

    // The node that takes a token, after ending the nodes the token ends.
    // Null when the token ended a node itself (consumed is then true) or
    // when the root has ended before it (consumed is false).
    template <class Char>
    [[gnu::always_inline]] XMLNode* route(ConfigView<Char> text, int32_t kind, bool& consumed) {
        // The usual cases here, inline: a token not starting with '/' closes
        // no node by its name, so it only ends the nodes that close
        // themselves (unless it is an attribute) and goes to the next; the
        // innermost node's closing tag, found by its bytes, ends it.
        if (text.empty() || text.front() != Char('/')) {
            while (!open_.empty()) {
                const Open& top = open_.back();
                if (!top.selfClosing || kind == XML_TOKEN_ATTRIBUTE) {
                    consumed = true;
                    return top.node;
                }
                open_.pop_back();
            }
        } else if (!open_.empty() && !open_.back().selfClosing && closesByItsBytes(text, open_.back())) {
            open_.pop_back();
            consumed = true;
            return nullptr;
        }
        return routeThroughOpenNodes(text, kind, consumed);
    }

private:
    template <class Char>
    [[gnu::noinline]] XMLNode* routeThroughOpenNodes(ConfigView<Char> text, int32_t kind, bool& consumed) {
        while (!open_.empty()) {
            const Open& top = open_.back();
            const bool selfClosing = top.selfClosing;
            if (closesByItsBytes(text, top) || isCloserOf(text, top.name)) {
                open_.pop_back();
                if (selfClosing) continue;
                consumed = true;
                return nullptr;
            }
            if (selfClosing && kind != XML_TOKEN_ATTRIBUTE) {
                open_.pop_back();
                continue;
            }
            consumed = true;
            return top.node;
        }
        consumed = false;
        return nullptr;
    }

public:
    // Unnamed tags and closing tags that match no open node are skipped.
    template <class Char>
    static bool opensNode(ConfigView<Char> name) {
        return !name.empty() && name.front() != Char('/');
    }

    // A new last child of parent, now the innermost open node. Null when it
    // would nest deeper than CONFIG_MAX_DEPTH.
    // nameKept: the name is one kept for the process (see placeText).
    // raw, rawBytes: the bytes of the text the name was read from, which
    // stay where they are while the reading lasts (null: compared by the
    // name alone).
    XMLNode* openChild(XMLNode& parent, std::unique_ptr<XMLNode> child, XMLText name, bool selfClosing,
                       bool nameKept = false, const void* raw = nullptr, std::size_t rawBytes = 0) {
        if (open_.size() >= CONFIG_MAX_DEPTH) return nullptr;
        XMLNode* added = appendTo(parent.children, std::move(child), record_, arena_);
        const std::wstring_view view = name.view();
        placeText(added->name, std::move(name), record_, nameKept);
        // Made where it stays: a record put together on the stack and then
        // copied was read back in two wide loads from four narrower stores,
        // which the processor cannot forward, and stalled on them.
        open_.emplace_back(added, view, raw, rawBytes, selfClosing);
        return added;
    }

    bool done() const { return open_.empty(); }

    // The innermost open node, which takes an attribute token that closes
    // nothing (one not starting with '/'), self-closing or not.
    XMLNode* innermost() const { return open_.back().node; }

private:
    // The node's name is kept beside it: a token is compared with the
    // innermost open node's name, and the node itself is rarely in the
    // cache by then.
    // The bytes of the text it was read from too: a closing tag holding the
    // same bytes after its '/' closes it, whatever they decode to, and most
    // closing tags are found that way without a look at the name.
    struct Open {
        Open(XMLNode* node_, std::wstring_view name_, const void* raw_, std::size_t rawBytes_, bool selfClosing_)
            : node(node_), name(name_), raw(raw_), rawBytes(rawBytes_), selfClosing(selfClosing_) {}
        XMLNode* node;
        std::wstring_view name;
        const void* raw;
        std::size_t rawBytes;
        bool selfClosing;
    };

    // Whether text is "/" and the very bytes the open node's name was read
    // from. The same bytes of the same kind of text make the same name, so
    // this never says yes where the name's comparison would say no.
    template <class Char>
    static bool closesByItsBytes(ConfigView<Char> text, const Open& top) {
        return !text.empty() && text.front() == Char('/') && top.raw &&
               text.size() * sizeof(Char) == top.rawBytes + sizeof(Char) &&
               configSameBytes(text.data() + 1, top.raw, top.rawBytes);
    }
    std::vector<Open> open_;
    XMLReadRecord* record_;
    XMLReadingArena* arena_;
};

void logTooDeep(const std::wstring& file, uint32_t line) {
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
               L"Configuration " + (file.empty() ? std::wstring(L"text") : L"\"" + file + L"\"") +
                   L" nests deeper than " + std::to_wstring(CONFIG_MAX_DEPTH) + L" levels at line " +
                   std::to_wstring(line) + L"; nothing of it is read\n");
}

// Reads cut text straight into a tree in one pass: tags, attributes and
// values are taken as views of the text and copied once, into the node
// that keeps them. The tokens it recognises and where they go are exactly
// those of tokenizeConfigText and buildConfigTree.
template <class Char>
class ConfigReader {
    using View = ConfigView<Char>;
    static constexpr std::size_t NONE = View::npos;

public:
    // With a record, the reading keeps count in it of what it places.
    ConfigReader(const CutText<Char>& cut, uint32_t fileId, XMLReadRecord* record)
        : text_(cut.text),
          cuts_(&cut.cuts),
          fileId_(fileId),
          ranges_(cut.ranges),
          linePtr_(cut.ranges.empty() ? nullptr : cut.original.data()),
          record_(record) {
        objects_.recordInto(record);
    }

    enum class Outcome { Read, NoRoot, TooDeep };

    Outcome read(XMLNode& root) {
        if (ranges_.empty()) {
            scan(root, true);
        } else {
            // Range by range, in place, as long as every token ends in the
            // range it starts in; from a token that runs on past its range
            // the rest of the kept text is read from one copy.
            for (std::size_t r = 0; r < ranges_.size() && !finished_ && !tooDeep_ && !noRoot_; ++r) {
                text_ = ranges_[r];
                const std::size_t unfinished = scan(root, r + 1 == ranges_.size());
                if (unfinished != NONE) {
                    readRestFrom(r, unfinished);
                    scan(root, true);
                    break;
                }
            }
        }
        if (tooDeep_) return Outcome::TooDeep;
        if (noRoot_) return Outcome::NoRoot;
        if (!builder_) return Outcome::NoRoot;
        if (record_) keepRoot(root);
        return Outcome::Read;
    }

    uint32_t failedLine() const { return failedLine_; }

private:
    // Reads the tokens of text_. With `last` false, text_ is followed by
    // more of the kept text: at a token that does not end inside text_ the
    // scan stops and returns where that token starts. Otherwise npos.
    std::size_t scan(XMLNode& root, bool last) {
        const Char* p = text_.data();
        const std::size_t n = text_.size();
        std::size_t i = 0;
        while (i < n && !finished_) {
            i = configFindTagOrQuote(p, i, n);
            if (i == n) break;
            if (p[i] == Char('<')) {
                // One pass to the tag's end, counting its '='; its name and
                // its last characters are short.
                TagShape shape;
                std::size_t blank = CONFIG_BLANK_UNSEEN;
                std::size_t close;
                if constexpr (std::is_same_v<Char, char>) {
                    close = configFindTagEnd(p, i + 1, n, shape.equals, blank);
                } else {
                    close = configFindTagEnd(p, i + 1, n, shape.equals);
                }
                if (close == n) {
                    if (!last) return i;
                    break;  // an unfinished tag at the end
                }
                if (blank == CONFIG_BLANK_UNSEEN) blank = configFind(p, i + 1, close, n, Char(' '));
                if (blank < close) shape.blank = blank;
                std::size_t back = close - 1;
                while (back > i && (p[back] == Char(' ') || p[back] == Char('\t'))) --back;
                if (back > i) shape.last = back;
                tag(root, i, close, shape);
                i = close + 1;
            } else if (i + 1 < n && p[i + 1] == Char('|')) {
                const std::size_t next = valueRun(i);
                if (next == NONE) {
                    if (!last) return i;
                    break;  // an unfinished value takes the rest
                }
                i = next;
            } else {
                if (i + 1 == n && !last) return i;
                i += 2;  // a quote not followed by a bar takes the next character with it
            }
            if (tooDeep_ || noRoot_) break;
        }
        return NONE;
    }

    // Goes over from the ranges to one copy of the kept text from `from` in
    // range r onward, with the line breaks between the ranges as cuts.
    void readRestFrom(std::size_t r, std::size_t from) {
        line_ = lineAt(from);
        rest_.assign(text_.substr(from));
        for (std::size_t k = r + 1; k < ranges_.size(); ++k) {
            const Char* gapStart = ranges_[k - 1].data() + ranges_[k - 1].size();
            const uint32_t lines = countLineBreaks(gapStart, static_cast<std::size_t>(ranges_[k].data() - gapStart));
            if (lines > 0) restCuts_.push_back({rest_.size(), lines});
            rest_.append(ranges_[k]);
        }
        text_ = rest_;
        cuts_ = &restCuts_;
        linePtr_ = nullptr;
        linePos_ = 0;
        nextCut_ = 0;
    }

    // The line of text_[pos]; asked for positions that never go back.
    [[gnu::always_inline]] uint32_t lineAt(std::size_t pos) {
        if (linePtr_) {
            // Reading the ranges in place: the line breaks of the original
            // text up to there, cut ones included.
            const Char* at = text_.data() + pos;
            line_ += countLineBreaks(linePtr_, static_cast<std::size_t>(at - linePtr_));
            linePtr_ = at;
            return line_;
        }
        line_ += countLineBreaks(text_.data() + linePos_, pos - linePos_);
        linePos_ = pos;
        for (; nextCut_ < cuts_->size() && (*cuts_)[nextCut_].at <= pos; ++nextCut_) line_ += (*cuts_)[nextCut_].lines;
        return line_;
    }

    // The node that takes a token; once the root has ended, reading stops.
    [[gnu::always_inline]] XMLNode* route(View text, int32_t kind) {
        bool consumed = false;
        XMLNode* target = builder_->route(text, kind, consumed);
        if (builder_->done()) finished_ = true;
        return target;
    }

    // What the pass over a tag found: its first blank (the name ends there),
    // its last character that is not a blank or a tab (a '/' there closes
    // the tag itself) and how many '=' it holds (room for its attributes).
    struct TagShape {
        std::size_t blank = NONE;
        std::size_t last = NONE;
        std::size_t equals = 0;
    };

    // The tag whose '<' stands at `at` and whose '>' at `close`. Its name
    // runs to the first blank; then every name="value" after it is an
    // attribute: the name from just after the last blank before the '=',
    // the value between the next two double quotes (the first of them
    // dropped only when it follows the '=' directly). The searches end at
    // the tag's '>', which none of them looks for.
    void tag(XMLNode& root, std::size_t at, std::size_t close, const TagShape& shape) {
        const Char* p = text_.data();
        const std::size_t start = at + 1;
        const std::size_t blank = shape.blank;
        View name(p + start, (blank == NONE ? close : blank) - start);
        const bool selfClosing = shape.last != NONE && p[shape.last] == Char('/');
        // Only the name's last character goes, so "A/\t" keeps its slash.
        if (selfClosing && blank == NONE) name.remove_suffix(1);
        const int32_t kind = selfClosing ? XML_TOKEN_SELF_CLOSING : XML_TOKEN_TAG;

        if (!builder_) {
            root.name = makeName(name);
            root.setSource(fileId_, lineAt(at));
            builder_.emplace(root, selfClosing, record_, &objects_);
        } else if (XMLNode* parent = route(name, kind)) {
            if (TreeBuilder::opensNode(name) && !openNode(*parent, name, selfClosing, at)) return;
        }
        if (blank == NONE || finished_) return;
        attributes(at, close, blank, shape.equals);
    }

    // A new child of parent named `name`, for the tag at `at`; false when
    // it would nest too deep. Apart from the scan, with its making inline.
    [[gnu::noinline, gnu::flatten]] bool openNode(XMLNode& parent, View name, bool selfClosing, std::size_t at) {
        XMLText childName = makeName(name);
        XMLNode* child = builder_->openChild(parent, makeReadObject<XMLNode>(objects_, record_), std::move(childName),
                                             selfClosing, nameKept_, name.data(), name.size() * sizeof(Char));
        if (!child) {
            tooDeep_ = true;
            failedLine_ = lineAt(at);
            return false;
        }
        child->setSource(fileId_, lineAt(at));
        return true;
    }

    // The attributes of the tag whose '<' stands at `at` and whose '>' at
    // `close`, from its first blank on (`equalsOfTag`: its count of '='
    // when known). Apart from the scan, with their making inline: the scan's
    // own places leave few registers for it.
    [[gnu::noinline, gnu::flatten]] void attributes(std::size_t at, std::size_t close, std::size_t blank,
                                                    std::size_t equalsOfTag) {
        const Char* p = text_.data();
        const std::size_t n = text_.size();  // the searches may read that far
        // Each mark is searched in the few bytes up to it; where attributes
        // are written the usual way (a blank before the name, the value's
        // quote right after the '='), the blank and the first quote are
        // where they are looked for first.
        std::size_t rest = blank;
        while (rest < close && !finished_) {
            const std::size_t equals = configFind(p, rest, close, n, Char('='));
            if (equals == close) break;
            const std::size_t quote1 =
                p[equals + 1] == Char('"') ? equals + 1 : configFind(p, equals + 1, close, n, Char('"'));
            if (quote1 == close) break;
            const std::size_t quote2 = configFind(p, quote1 + 1, close, n, Char('"'));
            if (quote2 == close) break;
            // The name starts after the first blank before the '=', if any.
            const std::size_t space = p[rest] == Char(' ') ? rest : configFind(p, rest, equals, n, Char(' '));
            const std::size_t from = space == equals ? rest : space + 1;
            // Only a token starting with '/' can close a node; any other
            // goes to the innermost open node without the route.
            XMLNode* owner = p[from] != Char('/') ? builder_->innermost()
                                                  : route(View(p + from, quote2 + 1 - from), XML_TOKEN_ATTRIBUTE);
            if (owner) {
                std::size_t nameStart = from;
                std::size_t nameEnd = equals;
                while (nameStart < nameEnd && p[nameStart] == Char(' ')) ++nameStart;
                while (nameEnd > nameStart && p[nameEnd - 1] == Char(' ')) --nameEnd;
                const std::size_t valueStart = p[equals + 1] == Char('"') ? equals + 2 : equals + 1;
                const std::size_t held = owner->attributes.size();
                if (held == owner->attributes.capacity()) {
                    // Room for every attribute of the tag at once (its '=' signs
                    // count them, or a few more) when the node is the tag's own;
                    // a node taking the attributes of later tags (a closing or
                    // unnamed tag) doubles its room, as a vector would.
                    const std::size_t equalsInTag =
                        equalsOfTag != CONFIG_EQUALS_UNCOUNTED ? equalsOfTag : configCountEquals(p, at + 1, close);
                    const std::size_t wanted = held < equalsInTag ? equalsInTag : held * 2;
                    reserveIn(owner->attributes, wanted, record_, &objects_);
                }
                auto attribute = makeReadObject<XMLAttribute>(objects_, record_);
                // Made first: makeName tells whether the name is kept.
                XMLText attributeName = makeName(View(p + nameStart, nameEnd - nameStart));
                placeText(attribute->name, std::move(attributeName), record_, nameKept_);
                placeText(attribute->value, makeText(View(p + valueStart, quote2 - valueStart), n - valueStart),
                          record_);
                appendTo(owner->attributes, std::move(attribute), record_, &objects_);
            }
            rest = quote2 + 1;
        }
    }

    // The run of free values from the quote at `at`. Free values mostly
    // come in runs, one blank apart: the next one of a run is read at once,
    // with no search for it and for the node the one before went to,
    // unless it starts with '/'. Returns where reading goes on; npos when a
    // value is unfinished, `at` then the place of its quote. Apart from
    // the scan, with the values' making inline: a run holds several.
    [[gnu::noinline, gnu::flatten]] std::size_t valueRun(std::size_t& at) {
        const std::size_t n = text_.size();
        const Char* p = text_.data();
        XMLNode* owner = nullptr;
        while (true) {
            const std::size_t next = value(at + 2, owner);
            if (next == NONE || next + 2 >= n || p[next] != Char(' ') || p[next + 1] != Char('"') ||
                p[next + 2] != Char('|') || finished_ || noRoot_) {
                return next;
            }
            at = next + 1;
        }
    }

    // A value from `from` (just after its opening quote and bar) to the
    // first bar run followed by a quote; inside, a run of k bars stands for
    // k - 1. Returns where reading goes on, npos when the value is unfinished.
    // owner: the node the value before it in the same run went to (null for
    // the first of a run), set to this one's.
    [[gnu::always_inline]] std::size_t value(std::size_t from, XMLNode*& owner) {
        const std::size_t n = text_.size();
        const Char* p = text_.data();
        std::size_t bar = configFind(p, from, n, n, Char('|'));
        if (bar == n) return NONE;
        if (bar + 1 < n && p[bar + 1] == Char('"')) {
            // No bar inside (most values): the value is read where it lies.
            const View text = text_.substr(from, bar - from);
            // Right after a value of the same run, nothing has ended the
            // node it went to: a value that cannot close a node by its
            // name goes there too.
            if (owner && (text.empty() || text.front() != Char('/'))) {
                addValueTo(*owner, text, n - from);
            } else {
                owner = addValue(text, n - from);
            }
            return bar + 2;
        }
        owner = nullptr;
        valueText_.clear();
        std::size_t i = from;
        while (true) {
            std::size_t end = bar;
            while (end < n && p[end] == Char('|')) ++end;
            if (end == n) return NONE;
            valueText_.append(text_.substr(i, bar - i));
            valueText_.append(end - bar - 1, Char('|'));
            if (p[end] == Char('"')) {
                addValue(valueText_, valueText_.size());
                return end + 1;
            }
            i = end;
            bar = configFind(p, i, n, n, Char('|'));
            if (bar == n) return NONE;
        }
    }

    [[gnu::always_inline]] XMLText makeName(View name) {
        // Most names take one word, and were met before: they are found
        // here, inline. The other two words of the key are zero, in the
        // key and in every slot holding a name of this size.
        const std::size_t bytes = name.size() * sizeof(Char);
        const char* from = reinterpret_cast<const char*>(name.data());
        const char* textEnd = reinterpret_cast<const char*>(text_.data() + text_.size());
        if (bytes - 1 < 8 && textEnd - from >= 8) {
            uint64_t w0;
            std::memcpy(&w0, from, 8);
            w0 &= ~uint64_t(0) >> (8 * (8 - bytes));
            const NameSlot& slot = names_[slotOf(w0 * NAME_HASH[0] ^ bytes)];
            if (slot.key.bytes == bytes && slot.key.words[0] == w0) return foundName(slot);
        }
        return findName(name);
    }

    // Names of two words (nine to sixteen bytes: most of those that come
    // here) met before are found with the two words alone, the third word
    // of their key being zero; the rest go on to the whole look-up. Apart
    // from it, as that one saves and restores most of the registers.
    [[gnu::noinline]] XMLText findName(View name) {
        const std::size_t bytes = name.size() * sizeof(Char);
        const char* from = reinterpret_cast<const char*>(name.data());
        if (bytes - 9 < 8 && reinterpret_cast<const char*>(text_.data() + text_.size()) - from >= 16) {
            uint64_t w0;
            uint64_t w1;
            std::memcpy(&w0, from, 8);
            std::memcpy(&w1, from + 8, 8);
            w1 &= ~uint64_t(0) >> (8 * (16 - bytes));
            const NameSlot& slot = names_[slotOf((w0 * NAME_HASH[0]) ^ (w1 * NAME_HASH[1]) ^ bytes)];
            if (slot.key.bytes == bytes && slot.key.words[0] == w0 && slot.key.words[1] == w1) return foundName(slot);
        } else if (bytes - 17 < 8 && reinterpret_cast<const char*>(text_.data() + text_.size()) - from >= 24) {
            // Names of three words (17 to 24 bytes, an eighth of the names
            // of the data) the same way.
            uint64_t w0;
            uint64_t w1;
            uint64_t w2;
            std::memcpy(&w0, from, 8);
            std::memcpy(&w1, from + 8, 8);
            std::memcpy(&w2, from + 16, 8);
            w2 &= ~uint64_t(0) >> (8 * (24 - bytes));
            const NameSlot& slot =
                names_[slotOf((w0 * NAME_HASH[0]) ^ (w1 * NAME_HASH[1]) ^ (w2 * NAME_HASH[2]) ^ bytes)];
            if (slot.key.bytes == bytes && slot.key.words[0] == w0 && slot.key.words[1] == w1 &&
                slot.key.words[2] == w2) {
                return foundName(slot);
            }
        }
        return lookUpName(name);
    }

    [[gnu::noinline]] XMLText lookUpName(View name) {
        // A name of up to NAME_KEY_BYTES bytes is looked up by its raw
        // bytes first: the names of a file repeat, and most of them are
        // found here without being decoded, hashed as characters or
        // compared character by character.
        const std::size_t bytes = name.size() * sizeof(Char);
        nameKept_ = false;
        if (bytes == 0 || bytes > NAME_KEY_BYTES) return makeNewName(name);
        // The key is built in registers, word by word: going through
        // memory (a copy of all three words, then each masked) stalls on
        // the stores it just made.
        const char* from = reinterpret_cast<const char*>(name.data());
        const char* textEnd = reinterpret_cast<const char*>(text_.data() + text_.size());
        // The bytes of word k that belong to the name, the rest masked off.
        auto maskOf = [bytes](std::size_t k) {
            const std::size_t start = 8 * k;
            const std::size_t valid = bytes <= start ? 0 : std::min<std::size_t>(bytes - start, 8);
            return valid == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * valid)) - 1;
        };
        uint64_t w0 = 0;
        uint64_t w1 = 0;
        uint64_t w2 = 0;
        if (textEnd - from >= static_cast<std::ptrdiff_t>(NAME_KEY_BYTES)) {
            std::memcpy(&w0, from, 8);
            w0 &= maskOf(0);
            if (bytes > 8) {
                std::memcpy(&w1, from + 8, 8);
                std::memcpy(&w2, from + 16, 8);
                w1 &= maskOf(1);
                w2 &= maskOf(2);
            }
        } else {
            uint64_t words[NAME_KEY_WORDS] = {};
            std::memcpy(words, from, bytes);
            w0 = words[0];
            w1 = words[1];
            w2 = words[2];
        }
        const uint64_t mixed = (w0 * NAME_HASH[0]) ^ (w1 * NAME_HASH[1]) ^ (w2 * NAME_HASH[2]) ^ bytes;
        NameSlot& slot = names_[slotOf(mixed)];
        if (slot.key.bytes == bytes && slot.key.words[0] == w0 && slot.key.words[1] == w1 && slot.key.words[2] == w2) {
            return foundName(slot);
        }
        // A place holding a name that is not kept was noted when it took it
        // (such names never outlast their reading).
        const bool noted = slot.key.bytes != 0 && !slot.kept;
        NameKey key;
        key.bytes = static_cast<uint32_t>(bytes);
        key.words[0] = w0;
        key.words[1] = w1;
        key.words[2] = w2;
        // Kept names met by this thread in earlier readings, by the same
        // bytes: a small file meets most of its names there, undecoded.
        // Two places a hash: the names of all the files a program reads
        // (several hundred) share the table, and a name that lost its only
        // place to another went the whole way to the process's table (its
        // lock, its map and the name's decoding) in every later reading.
        KeptName* const seen =
            keptNames() + 2 * static_cast<std::size_t>((mixed * NAME_HASH[1]) >> (64 - KEPT_NAME_BITS));
        auto holds = [&](const KeptName& place) {
            return place.key.bytes == bytes && place.key.words[0] == w0 && place.key.words[1] == w1 &&
                   place.key.words[2] == w2;
        };
        if (holds(seen[0]) || holds(seen[1])) {
            slot.text = XMLText::shareKept(holds(seen[0]) ? seen[0].text : seen[1].text);
            slot.kept = true;
        } else {
            slot.text = makeNewName(name);
            slot.kept = slot.text.isKept();
            if (slot.kept) {
                // The newest name first; the older one of the two goes.
                seen[1].key = seen[0].key;
                seen[1].text = XMLText::shareKept(seen[0].text);
                seen[0].text = XMLText::shareKept(slot.text);
                seen[0].key = key;
            }
        }
        if (!slot.kept && !noted) names_.fillingForReading(slotOf(mixed));
        slot.key = key;
        nameKept_ = slot.kept;
        return slot.text;
    }

    // The characters that may be read from the start of `piece` (a name):
    // to the end of the text being read when it lies there, else its own.
    std::size_t readableOf(View piece) const {
        const uintptr_t offset = reinterpret_cast<uintptr_t>(piece.data()) - reinterpret_cast<uintptr_t>(text_.data());
        const std::size_t bytes = text_.size() * sizeof(Char);
        if (offset > bytes) return piece.size();
        return (bytes - offset) / sizeof(Char);
    }

    XMLText makeNewName(View name) {
        if constexpr (std::is_same_v<Char, char>) {
            return text_writer_.makeUtf8Name(name, readableOf(name));
        } else if constexpr (std::is_same_v<Char, char16_t>) {
            return text_writer_.makeUtf16Name(name);
        } else {
            return text_writer_.makeName(name);
        }
    }

    // readable: the characters that may be read from the text's start (at
    // least its own), which the caller knows.
    [[gnu::always_inline]] XMLText makeText(View text, std::size_t readable) {
        if constexpr (std::is_same_v<Char, char>) {
            return text_writer_.makeUtf8(text, readable);
        } else if constexpr (std::is_same_v<Char, char16_t>) {
            return text_writer_.makeUtf16(text, readable);
        } else {
            return text_writer_.make(text);
        }
    }

    // Returns the node that took the value, if any.
    XMLNode* addValue(View text, std::size_t readable) {
        if (!builder_) {
            noRoot_ = true;  // a value before any tag
            return nullptr;
        }
        XMLNode* owner = route(text, XML_TOKEN_VALUE);
        if (owner) addValueTo(*owner, text, readable);
        return owner;
    }

    [[gnu::always_inline]] void addValueTo(XMLNode& owner, View text, std::size_t readable) {
        XMLProperty* value = appendTo(owner.values, makeReadObject<XMLProperty>(objects_, record_), record_, &objects_);
        placeText(value->value, makeText(text, readable), record_);
    }

    static constexpr std::size_t NAME_KEY_WORDS = 3;
    static constexpr std::size_t NAME_KEY_BYTES = 8 * NAME_KEY_WORDS;
    static constexpr unsigned NAME_SLOT_BITS = 11;  // the hash's top bits pick a place
    static constexpr std::size_t NAME_SLOTS = std::size_t(1) << NAME_SLOT_BITS;
    struct NameKey {
        uint64_t words[NAME_KEY_WORDS] = {};
        uint32_t bytes = 0;  // 0: an empty slot
    };
    struct NameSlot {
        NameKey key;
        XMLText text;
        bool kept = false;
    };
    // The places for names, one table per thread and per kind of text
    // read, kept from one reading to the next: a file meets most of its
    // names in the first few of its tags, and a reading that began with
    // empty places took each of them the whole look-up (some 150
    // instructions) before it was found inline. Names kept for the process
    // stay in their places; a name that is not (a block of the reading's
    // own text) leaves its place at the reading's end.
    class NameSlots {
    public:
        NameSlots() = default;
        NameSlots(const NameSlots&) = delete;
        NameSlots& operator=(const NameSlots&) = delete;
        NameSlot& operator[](std::size_t i) { return slots_[i]; }
        // Place i takes a name that is not kept for the process (once a
        // reading at most).
        void fillingForReading(std::size_t i) { readingOnly_.push_back(static_cast<uint32_t>(i)); }
        // The places of names that are not kept are emptied. (A reading
        // within another would empty the outer one's too, which then looks
        // those names up again.)
        void endReading() noexcept {
            for (const uint32_t i : readingOnly_) slots_[i] = NameSlot();
            readingOnly_.clear();
        }

    private:
        NameSlot slots_[NAME_SLOTS];
        std::vector<uint32_t> readingOnly_;
    };
    // The thread's table, for one reading.
    class ReadingNames {
    public:
        ReadingNames() {
            static thread_local std::unique_ptr<NameSlots> table;
            if (!table) table = std::make_unique<NameSlots>();
            slots_ = table.get();
        }
        ReadingNames(const ReadingNames&) = delete;
        ReadingNames& operator=(const ReadingNames&) = delete;
        ~ReadingNames() { slots_->endReading(); }
        NameSlot& operator[](std::size_t i) { return (*slots_)[i]; }
        void fillingForReading(std::size_t i) { slots_->fillingForReading(i); }

    private:
        NameSlots* slots_;
    };

    // A name kept for the process (never freed) by the bytes it was read
    // from; one table per thread and per kind of text read (the same bytes
    // read as UTF-8 and as wide text are different names).
    struct KeptName {
        NameKey key;
        XMLText text;
    };
    // Two places for each of the 2^KEPT_NAME_BITS hashes (80 KB), made by
    // the thread's first reading of this kind of text that looks for one.
    static constexpr unsigned KEPT_NAME_BITS = 10;
    static KeptName* keptNames() {
        static thread_local std::unique_ptr<KeptName[]> table;
        if (!table) table = std::make_unique<KeptName[]>(std::size_t(2) << KEPT_NAME_BITS);
        return table.get();
    }

    static constexpr uint64_t NAME_HASH[3] = {0x9E37'79B9'7F4A'7C15ull, 0xC2B2'AE3D'27D4'EB4Full,
                                              0x1656'67B1'9E37'79F9ull};
    static std::size_t slotOf(uint64_t mixed) {
        return static_cast<std::size_t>((mixed * 0x9E37'79B9'7F4A'7C15ull) >> (64 - NAME_SLOT_BITS));
    }

    [[gnu::always_inline]] XMLText foundName(const NameSlot& slot) {
        // Most names are kept ones: their copy needs no look at the
        // block's flags, which the slot already knows.
        nameKept_ = slot.kept;
        return slot.kept ? XMLText::shareKept(slot.text) : slot.text;
    }

    View text_;
    const std::vector<CutLines>* cuts_;
    uint32_t fileId_;
    const std::vector<View>& ranges_;
    // While reading ranges in place: how far the original text's line
    // breaks are counted. Null otherwise.
    const Char* linePtr_;
    std::basic_string<Char> rest_;
    std::vector<CutLines> restCuts_;
    std::optional<TreeBuilder> builder_;
    std::basic_string<Char> valueText_;
    // What the reading placed, for a teardown that visits no object: the
    // record counts its objects and texts as they are made, and in the end
    // the root's items, whose heap room the root itself keeps.
    void keepRoot(XMLNode& root) {
        objects_.finish();
        record_->seal();
        XMLReadRecord& record = *record_;
        record.rootCounts[0] = static_cast<uint32_t>(root.attributes.size());
        record.rootCounts[1] = static_cast<uint32_t>(root.values.size());
        record.rootCounts[2] = static_cast<uint32_t>(root.children.size());
        record.rootItems.reserve(root.attributes.size() + root.values.size() + root.children.size());
        const XMLNode& items = root;
        for (const auto& item : items.attributes) record.rootItems.push_back(item.get());
        for (const auto& item : items.values) record.rootItems.push_back(item.get());
        for (const auto& item : items.children) record.rootItems.push_back(item.get());
        record.moveRoom(XMLTreeAccess::heapRoom(root.attributes), nullptr);
        record.moveRoom(XMLTreeAccess::heapRoom(root.values), nullptr);
        record.moveRoom(XMLTreeAccess::heapRoom(root.children), nullptr);
    }

    XMLReadRecord* record_;
    // Whether the last name made is one kept for the process.
    bool nameKept_ = false;
    XMLTextWriter text_writer_;
    XMLReadingArena objects_;
    ReadingNames names_;
    std::size_t linePos_ = 0;
    uint32_t line_ = 1;
    std::size_t nextCut_ = 0;
    uint32_t failedLine_ = 0;
    bool finished_ = false;
    bool tooDeep_ = false;
    bool noRoot_ = false;
};

// Reads text into node as loadConfig describes; fileName only names the
// source in the nodes and in log lines.
template <class Char>
bool readConfigTextOf(XMLNode& node, ConfigView<Char> text, const std::wstring& fileName, Char* writable) {
    CutText<Char> cut;
    cutConfig<Char>(text, cut, writable);
    // Declared before the reader, which counts into it to its end.
    auto record = std::make_unique<XMLReadRecord>();
    XMLNode read;
    ConfigReader<Char> reader(cut, fileName.empty() ? 0 : internConfigFileName(fileName), record.get());
    switch (reader.read(read)) {
    case ConfigReader<Char>::Outcome::NoRoot: return false;
    case ConfigReader<Char>::Outcome::TooDeep: logTooDeep(fileName, reader.failedLine()); return false;
    case ConfigReader<Char>::Outcome::Read: break;
    }
    // A node that held nothing takes the record with the items: the tree
    // is then all of the reading's.
    if (node.isEmpty()) XMLTreeAccess::record(node) = std::move(record);
    node.name = std::move(read.name);
    node.setSource(read.getFileId(), read.getLine());
    auto append = [](auto& to, auto& from) {
        if (to.empty()) {
            to = std::move(from);
            return;
        }
        to.reserve(to.size() + from.size());
        for (auto& item : from) to.push_back(std::move(item));
    };
    append(node.attributes, read.attributes);
    append(node.values, read.values);
    append(node.children, read.children);
    return true;
}

bool readConfigText(XMLNode& node, std::wstring_view text, const std::wstring& fileName, wchar_t* writable = nullptr) {
    return readConfigTextOf<wchar_t>(node, text, fileName, writable);
}

// Room for a file's bytes (and, for 8-bit text, its wide text) during one
// reading, which the reader may overwrite and which goes when the reading
// ends. A large file (a few MB) would come from a fresh mapping of the heap
// every time, and on the first write each of its 4 KB pages costs the
// kernel a fault: for a 10 MB file far more than the reading itself. Such
// room is mapped here with huge pages asked for, where the kernel grants
// them, which cuts the faults to one per 2 MB. Smaller room starts on a
// cache line: the heap's blocks start 16 bytes into one (and a large
// block 16 bytes into its page), and the kernel's copy of a file into room
// that starts a few bytes past a page's start runs at a quarter of its
// speed on this machine's processors (a 40 MB file: 18 ms against 4).
class ReadingRoom {
public:
    // Where is Where::Heap, any size comes from the heap.
    enum class Where { ByItsSize, Heap };
    explicit ReadingRoom(std::size_t bytes, Where where = Where::ByItsSize) {
        if (bytes >= LARGE && where == Where::ByItsSize) {
            mappedBytes_ = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
            void* mapped = ::mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
                ::madvise(mapped, mappedBytes_, MADV_HUGEPAGE);
#endif
                data_ = mapped;
                return;
            }
            mappedBytes_ = 0;
        }
        // Whole lines: the room's start suits any character type.
        heap_ = std::make_unique_for_overwrite<Line[]>(bytes / sizeof(Line) + 1);
        data_ = heap_.get();
    }
    ReadingRoom(const ReadingRoom&) = delete;
    ReadingRoom& operator=(const ReadingRoom&) = delete;
    ~ReadingRoom() {
        if (mappedBytes_ != 0) ::munmap(data_, mappedBytes_);
    }
    template <class T>
    T* as() const {
        return static_cast<T*>(data_);
    }

private:
    static constexpr std::size_t LARGE = std::size_t(4) << 20;
    static constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;
    struct alignas(64) Line {
        unsigned char bytes[64];
    };
    std::unique_ptr<Line[]> heap_;
    void* data_ = nullptr;
    std::size_t mappedBytes_ = 0;
};

// Whether a file's bytes start with the UTF-16LE mark.
bool isUtf16Marked(const uint8_t* bytes, std::size_t size) { return size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE; }

// Narrows UTF-16LE units (bytes at any address) to one byte each while they
// are ASCII, up to the first that is not; the count narrowed. `to` may lie
// over `from`'s own bytes as long as it starts no later than they do: each
// step reads its units before it writes their bytes, and the bytes end
// before the units still to be read.
std::size_t narrowAsciiUnits(const uint8_t* from, std::size_t units, char* to) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        using Units = uint16_t __attribute__((vector_size(16)));
        using Bytes = uint8_t __attribute__((vector_size(16)));
        for (; i + 16 <= units; i += 16) {
            Units low;
            Units high;
            std::memcpy(&low, from + 2 * i, sizeof(low));
            std::memcpy(&high, from + 2 * i + sizeof(low), sizeof(high));
            // A comparison, so that every bit of a lane that holds is set:
            // the test of the lanes may look at one bit a byte only.
            if (configAnyLane(((low | high) & 0xFF80) != 0)) break;
            // Each unit's low byte, in order.
            const auto lowBytes = reinterpret_cast<Bytes>(low);
            const auto highBytes = reinterpret_cast<Bytes>(high);
            const Bytes bytes =
                __builtin_shufflevector(lowBytes, highBytes, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
            std::memcpy(to + i, &bytes, sizeof(bytes));
        }
    }
    for (; i < units; ++i) {
        if (from[2 * i + 1] != 0 || from[2 * i] >= 0x80) break;
        to[i] = static_cast<char>(from[2 * i]);
    }
    return i;
}

// A UTF-16LE text, its mark left out (an odd last byte is dropped), read as
// units where it lies, each unit a character of the tree's text.
bool readUtf16Units(XMLNode& node, const uint8_t* units, std::size_t count, const std::wstring& fileName) {
    if (reinterpret_cast<uintptr_t>(units) % alignof(char16_t) == 0) {
        // The pointer goes through void*, as the room was filled by a read.
        const auto* text = static_cast<const char16_t*>(static_cast<const void*>(units));
        return readConfigTextOf<char16_t>(node, std::u16string_view(text, count), fileName, nullptr);
    }
    std::u16string aligned(count, u'\0');
    std::memcpy(aligned.data(), units, 2 * count);
    return readConfigTextOf<char16_t>(node, aligned, fileName, aligned.data());
}

// A file's bytes read as File::readText makes them into text. UTF-16LE is
// read as units where it lies, each unit a character of the tree's text,
// without the mark: it stands before the first tag and is no part of any
// mark the reader looks for, so the text reads the same without it. 8-bit
// text is widened first, a character a byte.
bool readConfigBytes(XMLNode& node, const uint8_t* bytes, std::size_t size, const std::wstring& fileName) {
    if constexpr (std::endian::native == std::endian::little) {
        if (isUtf16Marked(bytes, size)) return readUtf16Units(node, bytes + 2, size / 2 - 1, fileName);
    }
    if (isUtf16Marked(bytes, size)) {
        std::wstring text = decodeConfigBytes(std::string_view(reinterpret_cast<const char*>(bytes), size));
        return readConfigText(node, text, fileName, text.data());
    }
    ReadingRoom wide(size * sizeof(wchar_t));
    wchar_t* text = wide.as<wchar_t>();
    std::copy(bytes, bytes + size, text);
    return readConfigText(node, std::wstring_view(text, size), fileName, text);
}

// UTF-16LE files from this size on are read in pieces and narrowed
// (readUtf16FileInPieces): with the 8-bit searches going sixteen
// characters a step, narrowing pays for itself from a few pages of text on
// (files of 64 KB and 1 MB read faster so, measured); smaller files are
// read whole and read as units, where the pieces' set-up would weigh.
constexpr std::size_t CONFIG_FILE_NARROWED_FROM = std::size_t(1) << 15;

// Bytes of a large UTF-16LE file read at a time: the kernel's copy lands
// in a piece that stays in the cache while it is narrowed.
constexpr std::size_t CONFIG_FILE_PIECE = std::size_t(64) << 10;

// A large UTF-16LE file read in pieces, each narrowed into room of a byte a
// unit as it comes while the units are ASCII (as most of the data is),
// and read as 8-bit text: half the bytes to hold and to go through, and the
// file's bytes never need room of their own. From the first unit that is
// not ASCII, the file goes into room for all its units (what was narrowed
// widened back into it) and is read as units.
bool readUtf16FileInPieces(XMLNode& node, File& file, const std::wstring& fileName) {
    const std::size_t size = file.getSize();
    const std::size_t units = size / 2 - 1;  // an odd last byte is read but dropped
    // The narrowed text is written in order right behind the kernel's copy,
    // and read once: from the heap, room that an earlier reading of this
    // size gave back is taken again with its pages in place (the C
    // library keeps blocks of up to 32 MB in the heap once one of their
    // size was freed), where a fresh mapping has every page cleared by the
    // kernel first (a twentieth of a 20 MB file's reading).
    std::optional<ReadingRoom> room(std::in_place, units, ReadingRoom::Where::Heap);
    char* narrowed = room->as<char>();
    const ReadingRoom pieceRoom(CONFIG_FILE_PIECE);
    auto* const piece = pieceRoom.as<uint8_t>();
    std::size_t offset = 2;  // past the mark
    std::size_t done = 0;    // units narrowed
    while (offset < size) {
        const std::size_t bytes = std::min(CONFIG_FILE_PIECE, size - offset);
        if (!file.readPart(offset, piece, bytes)) return false;
        const std::size_t pieceUnits = std::min(bytes / 2, units - done);
        const std::size_t ascii = narrowAsciiUnits(piece, pieceUnits, narrowed + done);
        if (ascii < pieceUnits) {
            // The file's bytes past its mark, an odd last byte with them.
            ReadingRoom wide(size - 2);
            auto* into = wide.as<uint8_t>();
            for (std::size_t i = 0; i < done + ascii; ++i) {
                into[2 * i] = static_cast<uint8_t>(narrowed[i]);
                into[2 * i + 1] = 0;
            }
            std::memcpy(into + 2 * (done + ascii), piece + 2 * ascii, bytes - 2 * ascii);
            room.reset();
            const std::size_t next = offset + bytes;
            if (next < size && !file.readPart(next, into + (next - 2), size - next)) return false;
            return readUtf16Units(node, into, units, fileName);
        }
        done += pieceUnits;
        offset += bytes;
    }
    return readConfigTextOf<char>(node, std::string_view(narrowed, units), fileName, nullptr);
}

// The file's bytes, read into room the reader may then overwrite; an
// unreadable file reads nothing.
bool readConfigFile(XMLNode& node, File& file, const std::wstring& fileName) {
    const std::size_t size = file.getSize();
    if constexpr (std::endian::native == std::endian::little) {
        if (size >= CONFIG_FILE_NARROWED_FROM && file.isUTF16()) return readUtf16FileInPieces(node, file, fileName);
    }
    ReadingRoom room(size);
    if (!file.readWhole(room.as<void>())) return false;
    return readConfigBytes(node, room.as<const uint8_t>(), size, fileName);
}

// The token form of one tag's text: the name (up to the first blank), then
// one attribute token per name="value" found after it.
void processTagText(const std::wstring& tag, XMLTokenList& tokens) {
    const std::size_t blank = tag.find(L' ');
    std::wstring name = blank == std::wstring::npos ? tag : tag.substr(0, blank);

    int32_t kind = XML_TOKEN_TAG;
    const std::size_t last = tag.find_last_not_of(L" \t");
    if (last != std::wstring::npos && tag[last] == L'/') {
        kind = XML_TOKEN_SELF_CLOSING;
        // Only the name's last character goes, so "A/\t" keeps its slash.
        if (blank == std::wstring::npos) name.pop_back();
    }
    tokens.push_back({std::move(name), kind});
    if (blank == std::wstring::npos) return;

    std::wstring rest = tag.substr(blank);
    while (!rest.empty()) {
        const std::size_t equals = rest.find(L'=');
        if (equals == std::wstring::npos) break;
        const std::size_t space = rest.find(L' ');
        const std::size_t start = space < equals ? space + 1 : 0;
        const std::size_t quote1 = rest.find(L'"', equals + 1);
        if (quote1 == std::wstring::npos) break;
        const std::size_t quote2 = rest.find(L'"', quote1 + 1);
        if (quote2 == std::wstring::npos) break;
        tokens.push_back({rest.substr(start, quote2 + 1 - start), XML_TOKEN_ATTRIBUTE});
        rest.erase(0, quote2 + 1);
    }
}

// UTF-16LE bytes written straight from the tree's text, without a wide
// copy of the whole file in between.
class Utf16Writer {
public:
    explicit Utf16Writer(std::string& bytes) : bytes_(bytes) {}

    void put(std::wstring_view text) {
        const std::size_t start = bytes_.size();
        bytes_.resize(start + 2 * text.size());
        char* p = bytes_.data() + start;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto unit = static_cast<uint32_t>(text[i]);
            if (unit > 0xFFFF) {
                // Beyond 16 bits: the general conversion writes a pair.
                bytes_.resize(static_cast<std::size_t>(p - bytes_.data()));
                platform::os::appendUtf16le(bytes_, text.substr(i));
                return;
            }
            *p++ = static_cast<char>(unit & 0xFF);
            *p++ = static_cast<char>(unit >> 8);
        }
    }
    void put(wchar_t c) { put(std::wstring_view(&c, 1)); }
    void repeat(wchar_t c, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) put(c);
    }

    // "|value|" in quotes; the reader turns a run of k bars inside a value
    // into k - 1, so every run gets one bar more, except a run at the very
    // end, for which the closing bar is that one.
    void putValue(std::wstring_view value) {
        put(L"\"|");
        std::size_t i = 0;
        while (i < value.size()) {
            const std::size_t bar = value.find(L'|', i);
            if (bar == std::wstring_view::npos) {
                put(value.substr(i));
                break;
            }
            put(value.substr(i, bar - i));
            std::size_t end = bar;
            while (end < value.size() && value[end] == L'|') ++end;
            repeat(L'|', end - bar + (end < value.size() ? 1 : 0));
            i = end;
        }
        put(L"|\"");
    }

private:
    std::string& bytes_;
};

void appendConfigText(const XMLNode& node, Utf16Writer& out, uint32_t depth) {
    out.repeat(L'\t', depth);
    out.put(L'<');
    out.put(node.name);
    for (const auto& attribute : node.attributes) {
        out.put(L' ');
        out.put(attribute->name);
        out.put(L"=\"");
        out.put(attribute->value);
        out.put(L'"');
    }
    const bool hasChildren = !node.children.empty();
    const bool hasValues = !node.values.empty();
    if (!hasChildren && !hasValues && !node.attributes.empty()) {
        out.put(L"/>");
        return;
    }
    out.put(hasChildren ? L">\n" : L"> ");
    if (hasValues && hasChildren) out.repeat(L'\t', depth);
    for (std::size_t i = 0; i < node.values.size(); ++i) {
        out.putValue(node.values[i]->value);
        out.put((i + 1 == node.values.size() && hasChildren) ? L'\n' : L' ');
    }
    for (const auto& child : node.children) {
        appendConfigText(*child, out, depth + 1);
        out.put(L'\n');
    }
    if (hasChildren) out.repeat(L'\t', depth);
    out.put(L"</");
    out.put(node.name);
    out.put(L'>');
}

// What the reader cannot carry back, checked per text. Empty when fine.
std::wstring textProblem(std::wstring_view text) {
    if (text.find(L"<!--") != std::wstring::npos) return L"contains \"<!--\"";
    if (text.find(L"<?xml") != std::wstring::npos) return L"contains \"<?xml\"";
    for (wchar_t c : text) {
        if (!isStorableConfigChar(c)) return L"holds a character outside UTF-16 code units";
    }
    return {};
}

std::wstring nodeNameProblem(std::wstring_view name, bool isRoot) {
    // An unnamed root still reads back; an unnamed child is skipped.
    if (name.empty()) return isRoot ? std::wstring() : L"is empty";
    if (name.find(L' ') != std::wstring::npos) return L"contains a blank";
    if (name.find(L'>') != std::wstring::npos) return L"contains \">\"";
    if (name.front() == L'/') return L"begins with \"/\"";
    // "<" + name must not open a comment or a declaration.
    if (name.starts_with(L"!--") || name.starts_with(L"?xml")) return L"begins like a comment or declaration";
    const std::size_t last = name.find_last_not_of(L'\t');
    if (last != std::wstring::npos && name[last] == L'/') return L"ends with \"/\"";
    return textProblem(name);
}

std::wstring attributeProblem(const XMLAttribute& attribute) {
    const std::wstring_view name = attribute.name;
    if (name.find(L'=') != std::wstring::npos) return L"name contains \"=\"";
    if (name.find(L'>') != std::wstring::npos) return L"name contains \">\"";
    if (!name.empty() && (name.front() == L' ' || name.back() == L' ')) return L"name begins or ends with a blank";
    if (std::wstring p = textProblem(name); !p.empty()) return L"name " + p;
    const std::wstring_view value = attribute.value;
    if (value.find(L'"') != std::wstring::npos) return L"value contains a double quote";
    if (value.find(L'>') != std::wstring::npos) return L"value contains \">\"";
    if (std::wstring p = textProblem(value); !p.empty()) return L"value " + p;
    return {};
}

std::wstring valueProblem(std::wstring_view value) {
    // Inside a value, a bar followed by a double quote always ends it.
    if (value.find(L"|\"") != std::wstring::npos) return L"contains a bar followed by a double quote";
    return textProblem(value);
}

// The chain of nodes from the root, to name the place of a problem; only
// put into words when there is one.
struct NodePath {
    const NodePath* parent;
    const XMLNode* node;
    std::wstring describe() const {
        const std::wstring here = L"<" + node->name + L">";
        return parent ? parent->describe() + L" " + here : here;
    }
};

std::wstring nodeProblem(const XMLNode& node, bool isRoot, const NodePath* parent) {
    const NodePath where{parent, &node};
    if (std::wstring p = nodeNameProblem(node.name, isRoot); !p.empty()) {
        return L"node name " + where.describe() + L" " + p;
    }
    for (const auto& attribute : node.attributes) {
        if (std::wstring p = attributeProblem(*attribute); !p.empty()) {
            return L"attribute \"" + attribute->name + L"\" of " + where.describe() + L": " + p;
        }
    }
    for (std::size_t i = 0; i < node.values.size(); ++i) {
        if (std::wstring p = valueProblem(node.values[i]->value); !p.empty()) {
            return L"value " + std::to_wstring(i) + L" of " + where.describe() + L" " + p;
        }
    }
    for (const auto& child : node.children) {
        if (std::wstring p = nodeProblem(*child, false, &where); !p.empty()) return p;
    }
    return {};
}

}  // namespace

std::wstring cutConfigText(const std::wstring& text) {
    CutText<wchar_t> cut;
    cutConfig<wchar_t>(text, cut);
    if (cut.ranges.empty()) return std::wstring(cut.text);
    std::wstring kept;
    for (std::wstring_view range : cut.ranges) kept += range;
    return kept;
}

XMLTokenList tokenizeConfigText(const std::wstring& text) {
    XMLTokenList tokens;
    std::wstring current;
    int state = 0;
    for (wchar_t c : text) {
        switch (state) {
        case 0:  // between tags
            if (c == L'<') {
                state = 1;
            } else if (c == L'"') {
                state = 2;
            }
            break;
        case 1:  // inside a tag
            if (c == L'>') {
                processTagText(current, tokens);
                current.clear();
                state = 0;
            } else {
                current += c;
            }
            break;
        case 2:  // after a double quote outside a tag; anything but a bar is dropped
            state = c == L'|' ? 3 : 0;
            break;
        case 3:  // inside a value
            if (c == L'|') {
                state = 4;
            } else {
                current += c;
            }
            break;
        case 4:  // after a bar inside a value
            if (c == L'"') {
                tokens.push_back({std::move(current), XML_TOKEN_VALUE});
                current.clear();
                state = 0;
            } else {
                current += c;
                if (c != L'|') state = 3;
            }
            break;
        }
    }
    return tokens;
}

bool buildConfigTree(XMLNode& node, const XMLTokenList& tokens, uint32_t& index) {
    if (index >= tokens.size()) return false;
    const XMLToken& tag = tokens[index];
    if (tag.kind != XML_TOKEN_TAG && tag.kind != XML_TOKEN_SELF_CLOSING) return false;

    node.name = tag.text;
    TreeBuilder builder(node, tag.kind == XML_TOKEN_SELF_CLOSING);
    bool result = true;
    uint32_t i = index + 1;
    for (; i < tokens.size(); ++i) {
        const XMLToken& token = tokens[i];
        bool consumed = false;
        XMLNode* target = builder.route(std::wstring_view(token.text), token.kind, consumed);
        if (builder.done()) {
            index = consumed ? i : i - 1;
            return result;
        }
        if (!target) continue;
        switch (token.kind) {
        case XML_TOKEN_TAG:
        case XML_TOKEN_SELF_CLOSING:
            if (TreeBuilder::opensNode(std::wstring_view(token.text)) &&
                !builder.openChild(*target, std::make_unique<XMLNode>(), XMLText(token.text),
                                   token.kind == XML_TOKEN_SELF_CLOSING)) {
                logTooDeep({}, 0);
                index = i;
                return false;
            }
            break;
        case XML_TOKEN_VALUE: {
            auto value = std::make_unique<XMLProperty>();
            result = value->parse(tokens, i) && result;
            target->values.push_back(std::move(value));
            break;
        }
        case XML_TOKEN_ATTRIBUTE: {
            auto attribute = std::make_unique<XMLAttribute>();
            result = attribute->parse(tokens, i) && result;
            target->attributes.push_back(std::move(attribute));
            break;
        }
        default: break;
        }
    }
    index = i;
    return result;
}

bool loadConfigText(XMLNode& node, const std::wstring& text) { return readConfigText(node, text, {}); }

bool loadConfigUtf8Text(XMLNode& node, std::string_view utf8) {
    // Read where it lies: each name and value is decoded into the tree's
    // text as it is taken, with no wide copy of the whole text. That reading
    // joins the bytes around a cut comment or declaration, and the pieces of
    // a value between bars, before they are decoded: halves of a broken
    // sequence would meet there as one character. Text with a broken
    // sequence is decoded whole first, so each half is its own U+FFFD.
    if (!platform::os::isValidUtf8(utf8)) return readConfigText(node, platform::os::utf8ToWide(utf8), {});
    return readConfigTextOf<char>(node, utf8, {}, nullptr);
}

bool loadConfigBytes(XMLNode& node, std::string_view bytes) {
    return readConfigBytes(node, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), {});
}

std::wstring decodeConfigBytes(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
        std::wstring text(bytes.size() / 2, L'\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = static_cast<wchar_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                           (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        }
        return text;
    }
    std::wstring text(bytes.size(), L'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]));
    return text;
}

bool loadWholeConfigText(XMLNode& node, const std::wstring& text, const std::wstring& fileName) {
    const std::wstring cut = cutConfigText(text);
    const std::size_t end = cut.find_last_not_of(L" \t\r\n");
    if (end == std::wstring::npos || cut[end] != L'>') return false;
    XMLNode read;
    if (!readConfigText(read, text, fileName)) return false;
    const std::wstring closing = L"</" + read.name + L">";
    bool whole = end + 1 >= closing.size() && cut.compare(end + 1 - closing.size(), closing.size(), closing) == 0;
    if (!whole && end > 0 && cut[end - 1] == L'/') {
        // A root that closes itself: its tag is the only one.
        const std::size_t first = cut.find(L'<');
        whole = first != std::wstring::npos && cut.find(L'<', first + 1) == std::wstring::npos;
    }
    if (!whole) return false;
    node = std::move(read);
    return true;
}

bool loadConfig(XMLNode& node, const std::wstring& source, int kind) {
    switch (kind) {
    case CONFIG_SOURCE_TEXT: return readConfigText(node, source, {});
    case CONFIG_SOURCE_FILE: {
        File file(L"OrvoXMLNode_" + source);
        if (!file.open(source, getFileSystem().findOrder(L"DEFAULT"))) return false;
        return readConfigFile(node, file, source);
    }
    case CONFIG_SOURCE_MEMORY_FILE: {
        File* file = findByName(getMemoryFileList(), source);
        if (file == nullptr || !file->isOpen()) return false;
        return readConfigFile(node, *file, source);
    }
    default: return false;
    }
}

void appendConfigUTF16(const XMLNode& node, std::string& bytes, uint32_t depth) {
    Utf16Writer out(bytes);
    appendConfigText(node, out, depth);
}

bool writeConfigUTF16(const XMLNode& node, std::ostream& out, uint32_t depth) {
    std::string bytes;
    appendConfigUTF16(node, bytes, depth);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return true;
}

bool isStorableConfigChar(wchar_t c) { return static_cast<uint32_t>(c) <= 0xFFFF; }

std::wstring findConfigSaveProblem(const XMLNode& node) { return nodeProblem(node, true, nullptr); }

// Text that the reader would not give back unchanged (a "<!--" inside a
// value, a double quote in an attribute value, ...) is refused rather than
// written: a saved file must always load into the tree that was saved.
bool saveConfig(const XMLNode& node, const std::wstring& path, bool /*utf16*/) {
    if (const std::wstring problem = findConfigSaveProblem(node); !problem.empty()) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"Cannot save configuration \"" + path + L"\": " + problem + L"\n");
        return false;
    }
    std::string bytes = "\xFF\xFE";
    appendConfigUTF16(node, bytes, 0);
    if (!platform::os::writeFileAtomically(path, bytes)) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR, L"Cannot write configuration file \"" + path + L"\"\n");
        return false;
    }
    return true;
}

}  // namespace Orvo
