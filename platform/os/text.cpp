#include "platform/os/text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform::os {

namespace {

// Code page 1252 differs from Latin-1 only in 0x80-0x9F. The five bytes it
// leaves undefined map to the C1 control with the same number, as Windows does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// wchar_t is 32 bits here; a value outside UTF-16 units never comes from the
// engine, but if it does it must not turn into garbage bytes.
char32_t unitOf(wchar_t c) { return static_cast<char32_t>(static_cast<uint32_t>(c)); }

// Eight bytes into eight characters, written out (a loop of eight stays a
// loop at this optimisation level).
inline void widenEight(const unsigned char* from, wchar_t* to) {
    to[0] = static_cast<wchar_t>(from[0]);
    to[1] = static_cast<wchar_t>(from[1]);
    to[2] = static_cast<wchar_t>(from[2]);
    to[3] = static_cast<wchar_t>(from[3]);
    to[4] = static_cast<wchar_t>(from[4]);
    to[5] = static_cast<wchar_t>(from[5]);
    to[6] = static_cast<wchar_t>(from[6]);
    to[7] = static_cast<wchar_t>(from[7]);
}

}  // namespace

wchar_t ansiCharToWide(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F) return static_cast<wchar_t>(kHighControls[c - 0x80]);
    return static_cast<wchar_t>(c);
}

unsigned char wideCharToAnsi(wchar_t c) {
    const char32_t u = unitOf(c);
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == u) return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

std::string wideToAnsi(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        const unsigned char b = wideCharToAnsi(c);
        out += (b != 0 || c == 0) ? static_cast<char>(b) : ' ';
    }
    return out;
}

std::wstring ansiToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (char c : text) out += ansiCharToWide(static_cast<unsigned char>(c));
    return out;
}

std::string wideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = unitOf(text[i]);
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(unitOf(text[i + 1]))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unitOf(text[i + 1]) - 0xDC00);
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c) || c > 0x10FFFF) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

namespace {

// The character whose first byte, not ASCII, is bytes[i]. A broken
// sequence is invalid and takes its longest valid beginning (at least its
// first byte); the offending byte starts the next character.
struct Utf8Char {
    char32_t cp;
    std::size_t length;
    bool valid;
};

Utf8Char readUtf8Char(const unsigned char* bytes, std::size_t i, std::size_t n) {
    const unsigned char lead = bytes[i];
    int length = 0;
    char32_t cp = 0;
    // The allowed range of the second byte rules out overlong forms,
    // encoded surrogates and values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacement, 1, false};
    }
    std::size_t j = i + 1;
    int k = 1;
    for (; k < length && j < n; ++k, ++j) {
        const unsigned char b = bytes[j];
        const unsigned char lo = (k == 1) ? low : 0x80;
        const unsigned char hi = (k == 1) ? high : 0xBF;
        if (b < lo || b > hi) break;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (k != length) return {kReplacement, j - i, false};
    return {cp, j - i, true};
}

}  // namespace

std::size_t utf8ToWideInto(std::string_view text, wchar_t* out) {
    const std::size_t n = text.size();
    wchar_t* put = out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII, the bulk of any text here, eight bytes a step. All
        // eight are widened in every step (the output has room: it never
        // runs ahead of the input), and the step that meets another byte
        // keeps the ASCII bytes before it.
        while (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            widenEight(bytes + i, put);
            const uint64_t high = word & 0x8080808080808080ULL;
            if (high != 0) {
                const int ascii = std::endian::native == std::endian::little ? std::countr_zero(high) / 8
                                                                             : std::countl_zero(high) / 8;
                put += ascii;
                i += static_cast<std::size_t>(ascii);
                break;
            }
            put += 8;
            i += 8;
        }
        if (i >= n) break;
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            *put++ = static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        // Two-byte characters (the letters with marks of Latin texts) on a
        // short path of their own.
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n && (bytes[i + 1] & 0xC0) == 0x80) {
            *put++ = static_cast<wchar_t>(((lead & 0x1Fu) << 6) | (bytes[i + 1] & 0x3Fu));
            i += 2;
            continue;
        }
        const Utf8Char c = readUtf8Char(bytes, i, n);
        if (!c.valid) {
            *put++ = static_cast<wchar_t>(kReplacement);
        } else if (c.cp < 0x10000) {
            *put++ = static_cast<wchar_t>(c.cp);
        } else {
            const char32_t above = c.cp - 0x10000;
            *put++ = static_cast<wchar_t>(0xD800 + (above >> 10));
            *put++ = static_cast<wchar_t>(0xDC00 + (above & 0x3FF));
        }
        i += c.length;
    }
    return static_cast<std::size_t>(put - out);
}

bool isValidUtf8(std::string_view text) {
    const std::size_t n = text.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII, the bulk of any text here, sixteen bytes a step.
        while (i + 16 <= n) {
            uint64_t words[2];
            std::memcpy(words, bytes + i, 16);
            if ((words[0] | words[1]) & 0x8080808080808080ULL) break;
            i += 16;
        }
        if (i >= n) break;
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const Utf8Char c = readUtf8Char(bytes, i, n);
        if (!c.valid) return false;
        i += c.length;
    }
    return true;
}

std::wstring utf8ToWide(std::string_view text) {
    // No character takes fewer bytes than the units it yields (a four-byte
    // sequence makes two), so the text's size bounds the result.
    std::wstring out(text.size(), L'\0');
    out.resize(utf8ToWideInto(text, out.data()));
    return out;
}

std::wstring utf16leToWide(const void* bytes, std::size_t byteCount) {
    std::wstring out;
    if (bytes == nullptr) return out;
    const auto* p = static_cast<const unsigned char*>(bytes);
    // A dangling odd byte cannot form a unit and is dropped.
    out.reserve(byteCount / 2);
    for (std::size_t i = 0; i + 1 < byteCount; i += 2) {
        out += static_cast<wchar_t>(p[i] | (p[i + 1] << 8));
    }
    return out;
}

void appendUtf16le(std::string& out, std::wstring_view text) {
    auto put = [&out](char32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>((unit >> 8) & 0xFF);
    };
    for (wchar_t c : text) {
        char32_t u = unitOf(c);
        if (u > 0x10FFFF) u = kReplacement;
        if (u >= 0x10000) {
            u -= 0x10000;
            put(0xD800 + (u >> 10));
            put(0xDC00 + (u & 0x3FF));
        } else {
            put(u);
        }
    }
}

wchar_t asciiToLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

std::wstring asciiToLower(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = asciiToLower(c);
    return out;
}

bool equalsAsciiNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiToLower(a[i]) != asciiToLower(b[i])) return false;
    }
    return true;
}

}  // namespace platform::os
