/*
 * Converts between text and numbers without consulting the locale. The wide and narrow overloads
 * of each parser forward to one template, so both character types follow the same rules. Integers
 * with a base go through scanInteger, which gathers sign, magnitude and end, and its callers then
 * apply the signed or unsigned limits. Floating-point text is checked first, copied to a narrow
 * literal and handed to std::from_chars. Formatting runs through std::to_chars into a narrow
 * buffer, which widen turns into wide text where needed.
 */
#include "platform/os/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace platform::os {

namespace {

template <typename Char>
bool isCSpace(Char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// 0-35 for a digit of some base up to 36; 99 for anything else.
template <typename Char>
int digitValue(Char c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a') + 10;
    if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A') + 10;
    // 99 is above every accepted base, so the digit loop in scanInteger stops at such a character.
    return 99;
}

// Returns the index after the white space and at most one sign. In "--5" the second minus stays,
// so the digit loops that follow find nothing to read.
template <typename Char>
std::size_t skipSpaceAndSign(std::basic_string_view<Char> text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

// valid stays false and end stays 0 until a digit has been read, so callers may pass end on before
// they look at valid.
struct IntegerScan {
    bool valid = false;
    bool negative = false;
    bool overflow = false;   // the magnitude exceeded 32 bits
    uint64_t magnitude = 0;  // exact when no overflow
    std::size_t end = 0;
};

// The common part of strtol and strtoul: prefix, digits, and the magnitude
// kept exact up to 32 bits; further digits are consumed but only flag overflow.
template <typename Char>
IntegerScan scanInteger(std::basic_string_view<Char> text, int base) {
    IntegerScan scan;
    // An unusable base leaves the scan invalid: the parsers then return 0 with nothing consumed.
    if (base != 0 && (base < 2 || base > 36)) return scan;
    std::size_t i = skipSpaceAndSign(text, scan.negative);
    const bool zeroFirst = i < text.size() && text[i] == '0';
    // The prefix counts only when a hex digit follows it: "0x1F" skips two characters, while "0xg"
    // reads just the 0 and ends at index 1.
    const bool hexPrefix =
        zeroFirst && i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && digitValue(text[i + 2]) < 16;
    if ((base == 0 || base == 16) && hexPrefix) {
        base = 16;
        i += 2;
    } else if (base == 0) {
        // The leading 0 is not skipped for octal, so a lone "0" still counts as a digit read.
        base = zeroFirst ? 8 : 10;
    }
    const std::size_t digitsStart = i;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i]);
        if (d >= base) break;
        // The magnitude is at most 0xFFFFFFFF before each step, so multiplying by up to 36 fits in
        // 64 bits. After an overflow the loop still runs on, so that end lies behind the whole
        // number.
        if (!scan.overflow) {
            scan.magnitude = scan.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
            if (scan.magnitude > 0xFFFFFFFFull) scan.overflow = true;
        }
    }
    if (i == digitsStart) return scan;
    scan.valid = true;
    scan.end = i;
    return scan;
}

template <typename Char>
int32_t parseInt32Impl(std::basic_string_view<Char> text, int base, std::size_t* end) {
    const IntegerScan scan = scanInteger(text, base);
    if (end) *end = scan.end;
    if (!scan.valid) return 0;
    if (scan.negative) {
        if (scan.overflow || scan.magnitude > 0x80000000ull) return std::numeric_limits<int32_t>::min();
        // Negated in 64 bits because the magnitude may be 0x80000000, which int32_t can hold only
        // as a negative value.
        return static_cast<int32_t>(-static_cast<int64_t>(scan.magnitude));
    }
    if (scan.overflow || scan.magnitude > 0x7FFFFFFFull) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(scan.magnitude);
}

template <typename Char>
uint32_t parseUInt32Impl(std::basic_string_view<Char> text, int base, std::size_t* end) {
    const IntegerScan scan = scanInteger(text, base);
    if (end) *end = scan.end;
    if (!scan.valid) return 0;
    // Overflow is decided before the sign: "-4294967296" gives 4294967295, the same value "-1"
    // reaches by wrapping.
    if (scan.overflow) return 0xFFFFFFFFu;
    const auto value = static_cast<uint32_t>(scan.magnitude);
    return scan.negative ? static_cast<uint32_t>(0u - value) : value;
}

// Accumulates in uint32_t because unsigned wrap is defined and signed overflow is not:
// "4294967297" gives 1.
template <typename Char>
int32_t parseIntWrapImpl(std::basic_string_view<Char> text) {
    bool negative = false;
    std::size_t i = skipSpaceAndSign(text, negative);
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

// Rough decimal exponent of a decimal literal's leading significant digit;
// only used to tell an overflow from an underflow, which lie hundreds of
// powers of ten apart.
long long decimalMagnitude(const std::string& literal) {
    std::size_t i = 0;
    std::size_t intDigits = 0;
    while (i < literal.size() && literal[i] >= '0' && literal[i] <= '9') {
        ++intDigits;
        ++i;
    }
    // The lowest value marks that no nonzero digit has been found yet. "0350" gives 2, from the 3
    // at index 1, and "0.004" gives -3.
    long long leading = std::numeric_limits<long long>::min();
    for (std::size_t k = 0; k < intDigits; ++k) {
        if (literal[k] != '0') {
            leading = static_cast<long long>(intDigits - k) - 1;
            break;
        }
    }
    if (i < literal.size() && literal[i] == '.') ++i;
    long long position = -1;  // power of ten of the current fraction digit
    while (i < literal.size() && literal[i] >= '0' && literal[i] <= '9') {
        if (leading == std::numeric_limits<long long>::min() && literal[i] != '0') leading = position;
        --position;
        ++i;
    }
    if (leading == std::numeric_limits<long long>::min()) return 0;
    long long exponent = 0;
    if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < literal.size() && (literal[i] == '+' || literal[i] == '-')) negative = literal[i++] == '-';
        for (; i < literal.size(); ++i) {
            // The cap keeps a very long exponent from overflowing. Only digits can remain here,
            // since parseDoubleImpl copies nothing after the exponent.
            exponent = std::min(exponent * 10 + (literal[i] - '0'), 1000000000LL);
        }
        if (negative) exponent = -exponent;
    }
    return leading + exponent;
}

template <typename Char>
double parseDoubleImpl(std::basic_string_view<Char> text, std::size_t* end) {
    if (end) *end = 0;
    bool negative = false;
    std::size_t i = skipSpaceAndSign(text, negative);
    double value = 0.0;
    // The literal begins after the sign because std::from_chars does not accept a plus. The sign
    // is applied to the result, so "-0" gives negative zero.
    const std::size_t start = i;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
    }
    // A lone "." or a word such as "inf" leaves here, with end still 0.
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is taken only when it has a digit: "2e+" reads as 2 and ends before the e.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            i = j;
        }
    }
    std::string literal;
    literal.reserve(i - start);
    // The scan let through only digits, ".", "e", "E" and signs, so the cast to char loses
    // nothing.
    for (std::size_t k = start; k < i; ++k) literal += static_cast<char>(text[k]);
    const auto result =
        std::from_chars(literal.data(), literal.data() + literal.size(), value, std::chars_format::general);
    // std::from_chars leaves value unchanged when out of range, so the literal tells the
    // direction: "1e400" gives infinity, "1e-400" gives 0.
    if (result.ec == std::errc::result_out_of_range) {
        value = decimalMagnitude(literal) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;  // cannot happen after the scan above; stay safe anyway
    }
    if (end) *end = i;
    return negative ? -value : value;
}

// Serves the general, fixed and scientific formatters. At the cap the buffer has 1430 characters;
// the longest fixed text needs 1411: sign, 309 integer digits, point and 1100 decimals.
std::string toChars(double value, std::chars_format format, int precision) {
    // printf treats a negative precision as if none had been given.
    if (precision < 0) precision = 6;
    // Beyond 1100 digits every double prints only zeros; the cap bounds the buffer.
    precision = std::min(precision, 1100);
    // Fixed notation of the largest double needs 309 integer digits.
    std::string buffer(static_cast<std::size_t>(precision) + 330, '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    if (result.ec != std::errc()) return {};
    // std::to_chars writes no terminator, so the returned pointer is the only mark of the text's
    // end.
    buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
    return buffer;
}

// Copies char by char without decoding, which is right only for ASCII such as std::to_chars
// writes.
std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

int32_t parseInt32(std::wstring_view text, int base, std::size_t* end) { return parseInt32Impl(text, base, end); }
int32_t parseInt32(std::string_view text, int base, std::size_t* end) { return parseInt32Impl(text, base, end); }

uint32_t parseUInt32(std::wstring_view text, int base, std::size_t* end) { return parseUInt32Impl(text, base, end); }
uint32_t parseUInt32(std::string_view text, int base, std::size_t* end) { return parseUInt32Impl(text, base, end); }

int32_t parseIntWrap(std::wstring_view text) { return parseIntWrapImpl(text); }
int32_t parseIntWrap(std::string_view text) { return parseIntWrapImpl(text); }

double parseDouble(std::wstring_view text, std::size_t* end) { return parseDoubleImpl(text, end); }
double parseDouble(std::string_view text, std::size_t* end) { return parseDoubleImpl(text, end); }

std::wstring formatInt(int64_t value) {
    // The longest value takes 20 characters, a minus and 19 digits, so the conversion cannot run
    // out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return widen(std::string(buffer, result.ptr));
}

std::wstring formatUInt(uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return widen(std::string(buffer, result.ptr));
}

// A negative int32_t passed here is widened with its sign, so -1 prints sixteen f's; cast it to
// uint32_t first to get eight.
std::wstring formatHex(uint64_t value, bool upper) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string text(buffer, result.ptr);
    if (upper) {
        for (char& c : text) c = (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return widen(text);
}

std::wstring formatGeneral(double value, int precision) { return widen(formatGeneralNarrow(value, precision)); }

std::string formatGeneralNarrow(double value, int precision) {
    return toChars(value, std::chars_format::general, precision);
}

std::wstring formatFixed(double value, int decimals) { return widen(formatFixedNarrow(value, decimals)); }

std::string formatFixedNarrow(double value, int decimals) { return toChars(value, std::chars_format::fixed, decimals); }

std::wstring formatExponent(double value, int decimals) {
    return widen(toChars(value, std::chars_format::scientific, decimals));
}

}  // namespace platform::os
