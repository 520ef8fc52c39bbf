#pragma once
// Number <-> text conversions with the C library's rules as a 32-bit Windows
// program sees them ("long" is 32 bits), "." as decimal point whatever the
// locale. All parsers read a prefix: leading white space, an optional sign,
// digits; trailing text is ignored; no digits gives 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::os {

// Like a 32-bit wcstol: saturates to INT32_MAX / INT32_MIN on overflow.
// base 0 takes the base from the prefix ("0x" hex, leading 0 octal, else 10).
// When end is given it receives the number of characters consumed (0 when
// no number was read).
int32_t parseInt32(std::wstring_view text, int base = 10, std::size_t* end = nullptr);
// Like a 32-bit wcstoul: a minus negates the result modulo 2^32; a value
// above 4294967295 gives 4294967295.
uint32_t parseUInt32(std::wstring_view text, int base = 10, std::size_t* end = nullptr);
// Like atoi/_wtoi of a 32-bit program: digits accumulate with 32-bit wrap.
int32_t parseIntWrap(std::wstring_view text);
// Like wcstod of the C runtime the game's data was written for: white space,
// sign, digits, optional "." and fraction, optional exponent. "inf", "nan" and
// "infinity" are words, not numbers: they read as 0 with nothing consumed, so
// data, console arguments and terms can never bring a NaN or an infinity in
// by name (an exponent too large still gives an infinity). Correctly rounded.
double parseDouble(std::wstring_view text, std::size_t* end = nullptr);

// printf-style conversions of the C library, locale-independent. A negative
// precision means 6, as printf reads it. Infinities and NaNs print as "inf",
// "-inf", "nan" ("-nan" when the sign bit is set).
std::wstring formatInt(int64_t value);                       // %d
std::wstring formatUInt(uint64_t value);                     // %u
std::wstring formatHex(uint64_t value, bool upper = false);  // %x / %X, no prefix
// %.<precision>g (what a default wide stream writes for precision 6).
std::wstring formatGeneral(double value, int precision = 6);
// %.<decimals>f
std::wstring formatFixed(double value, int decimals);
// %.<decimals>e (exponent with at least two digits, as glibc and C99 write it).
std::wstring formatExponent(double value, int decimals);

// 8-bit versions for code that works on narrow buffers.
int32_t parseInt32(std::string_view text, int base = 10, std::size_t* end = nullptr);
uint32_t parseUInt32(std::string_view text, int base = 10, std::size_t* end = nullptr);
int32_t parseIntWrap(std::string_view text);
double parseDouble(std::string_view text, std::size_t* end = nullptr);
std::string formatGeneralNarrow(double value, int precision = 6);
std::string formatFixedNarrow(double value, int decimals);

// Truncation toward zero like a C cast, but saturating at the int range and
// 0 for NaN, so absurd values read from files cannot make the conversion
// undefined. Every float-to-int conversion of outside numbers goes through it.
inline int32_t truncateToInt(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}
inline int32_t truncateToInt(float value) { return truncateToInt(static_cast<double>(value)); }

// The same into the unsigned range: negative values and NaN give 0.
inline uint32_t truncateToUInt(double value) {
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

}  // namespace platform::os
