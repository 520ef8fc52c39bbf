#pragma once
// printf-style formatting with the conventions of the Windows wide printf
// family, checked against typed arguments instead of a va_list.
//
// In a wide format "%s" and "%c" take wide text and "%S", "%hs", "%C", "%hc"
// narrow text (Windows-1252); in a narrow format it is the other way round.
// "%ls"/"%ws" are always wide. Integers follow a 32-bit Windows program:
// no prefix and "l" are 32 bits, "h" 16, "hh" 8, "ll", "I64" and "j" 64,
// "I", "z", "t" and "I32" 32 bits.
//
// A conversion that does not fit its argument (a number for "%s", a string
// for "%d", no argument left, "%n", an unknown letter) prints its own text
// instead, e.g. "%5d", and formatting goes on with the rest. A mismatched
// argument is used up; a missing one or a refused conversion uses none.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Orvo {

// One argument of a formatted text. It only refers to string arguments, so
// build it within the call that formats (as the variadic helpers below do).
class FormatArg {
public:
    enum class Kind { Integer, Double, WideString, NarrowString, WideChar, NarrowChar, Pointer };

    FormatArg(bool value) : kind(Kind::Integer), integer(value ? 1 : 0) {}
    FormatArg(char value) : kind(Kind::NarrowChar), integer(static_cast<unsigned char>(value)) {}
    FormatArg(wchar_t value) : kind(Kind::WideChar), integer(static_cast<uint16_t>(value)) {}
    FormatArg(char16_t value) : kind(Kind::WideChar), integer(value) {}
    template <std::integral T>
    FormatArg(T value) : kind(Kind::Integer), integer(static_cast<int64_t>(value)), isUnsigned(std::is_unsigned_v<T>) {}
    template <class T>
    requires std::is_enum_v<T> FormatArg(T value) : FormatArg(static_cast<std::underlying_type_t<T>>(value)) {}
    FormatArg(float value) : kind(Kind::Double), real(value) {}
    FormatArg(double value) : kind(Kind::Double), real(value) {}
    FormatArg(long double value) : kind(Kind::Double), real(static_cast<double>(value)) {}
    // A null pointer prints as "(null)", as the Windows run-time library does.
    FormatArg(const wchar_t* text)
        : kind(Kind::WideString), wide(text ? std::wstring_view(text) : std::wstring_view()), isNull(!text) {}
    FormatArg(const std::wstring& text) : kind(Kind::WideString), wide(text) {}
    FormatArg(std::wstring_view text) : kind(Kind::WideString), wide(text) {}
    FormatArg(const char* text)
        : kind(Kind::NarrowString), narrow(text ? std::string_view(text) : std::string_view()), isNull(!text) {}
    FormatArg(const std::string& text) : kind(Kind::NarrowString), narrow(text) {}
    FormatArg(std::string_view text) : kind(Kind::NarrowString), narrow(text) {}
    FormatArg(const void* pointer)
        : kind(Kind::Pointer), integer(static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer))), isUnsigned(true) {}
    FormatArg(std::nullptr_t) : kind(Kind::Pointer), isUnsigned(true), isNull(true) {}

    Kind kind;
    // Integers, characters and pointers; isUnsigned tells how to widen it back.
    int64_t integer = 0;
    double real = 0.0;
    std::wstring_view wide;
    std::string_view narrow;
    bool isUnsigned = false;
    bool isNull = false;
};

// Longest output of the helpers below unless a caller asks for less. Text
// past the limit is never built, so a huge width or precision costs nothing.
constexpr std::size_t FORMAT_MAX_LENGTH = 65535;

// The formatted text, at most maxLength characters (longer output is cut).
std::wstring vformatWide(std::wstring_view format, std::span<const FormatArg> args,
                         std::size_t maxLength = FORMAT_MAX_LENGTH);
// Narrow format and result in Windows-1252; wide arguments are converted.
std::string vformatNarrow(std::string_view format, std::span<const FormatArg> args,
                          std::size_t maxLength = FORMAT_MAX_LENGTH);

template <class... Args>
std::wstring formatWide(std::wstring_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return vformatWide(format, list);
}

template <class... Args>
std::string formatNarrow(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return vformatNarrow(format, list);
}

}  // namespace Orvo
