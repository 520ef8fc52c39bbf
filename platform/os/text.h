#pragma once
// Text conversions at the boundaries of the engine.
// Inside the engine every string is a std::wstring holding UTF-16 code units
// (surrogate pairs stay two units). 8-bit text is Windows-1252.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::os {

// Windows-1252 <-> UTF-16. A character that Windows-1252 cannot represent
// becomes a blank. Every byte 0x00-0xFF maps to some character (the five
// bytes that code page 1252 leaves undefined map to U+0081, U+008D, U+008F,
// U+0090, U+009D as Windows does).
std::string wideToAnsi(std::wstring_view text);
std::wstring ansiToWide(std::string_view text);
wchar_t ansiCharToWide(unsigned char c);
// 0 when unmappable.
unsigned char wideCharToAnsi(wchar_t c);

// UTF-16 units <-> UTF-8. Surrogate pairs are combined; a lone surrogate or an
// invalid UTF-8 sequence becomes U+FFFD.
std::string wideToUtf8(std::wstring_view text);
std::wstring utf8ToWide(std::string_view text);
// The same into out, which must have room for text.size() units (no text
// yields more units than bytes); returns the number of units written.
std::size_t utf8ToWideInto(std::string_view text, wchar_t* out);
// Whether text is UTF-8 throughout: utf8ToWide makes no U+FFFD of it that
// the text does not spell.
bool isValidUtf8(std::string_view text);

// UTF-16LE bytes (no byte-order mark handling) <-> UTF-16 units.
std::wstring utf16leToWide(const void* bytes, std::size_t byteCount);
void appendUtf16le(std::string& out, std::wstring_view text);

// ASCII-only case mapping: only A-Z and a-z are touched.
wchar_t asciiToLower(wchar_t c);
inline char asciiToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::wstring asciiToLower(std::wstring_view text);
bool equalsAsciiNoCase(std::wstring_view a, std::wstring_view b);

}  // namespace platform::os
