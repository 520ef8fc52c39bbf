/*
 * Formats printf-style text from arguments that carry their own type, with size prefixes as in the
 * Microsoft C runtime. Both public formatters run formatImpl; the narrow one converts the format
 * to wide text first and the result back afterwards. For each '%', parseConversion fills a
 * Conversion, needOf and fits match it to an argument, and a format function builds the text that
 * pad writes into the length-limited Output. A conversion that cannot be served is copied out as
 * written. fixedDecimalsOfArgs repeats the walk without output, so both must consume arguments
 * alike.
 */
#include "engine/core/format.h"
#include "engine/core/format_decimals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/os/numbers.h"
#include "platform/os/text.h"

namespace Orvo {

namespace {

// The number library prints at most this many digits after the point; every
// double has only zeros beyond it.
constexpr int MAX_LIBRARY_DIGITS = 1100;

// Appends up to a fixed number of characters and ignores the rest.
class Output {
public:
    explicit Output(std::size_t limit) : limit(limit) {}

    bool full() const { return text.size() >= limit; }
    // text never grows past limit, so the subtraction cannot wrap; both appends keep it that way.
    void append(std::wstring_view part) { text.append(part.substr(0, limit - text.size())); }
    void append(std::size_t count, wchar_t c) { text.append(std::min(count, limit - text.size()), c); }

    std::wstring text;

private:
    std::size_t limit;
};

// One conversion as parsed from the format alone. Where a '*' stands for width or precision only
// the flag is set here, and formatImpl fills in the number once it has the arguments.
struct Conversion {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    bool widthFromArg = false;
    bool precisionFromArg = false;
    int width = 0;
    // Absent is not the same as 0: "%f" prints six decimals and "%.0f" none, and for integers a
    // given precision turns zero padding off.
    std::optional<int> precision;
    int integerBits = 32;
    // -1 narrow, +1 wide, 0 as the format's own width.
    int textWidth = 0;
    wchar_t conversion = 0;
};

// Digits of a width or precision, saturating instead of overflowing.
int readNumber(std::wstring_view format, std::size_t& pos) {
    int64_t value = 0;
    while (pos < format.size() && format[pos] >= L'0' && format[pos] <= L'9') {
        // value is at most 2147483647 before each step, so ten times that plus a digit fits 64
        // bits. "%99999999999d" ends at 2147483647.
        value = std::min<int64_t>(value * 10 + (format[pos] - L'0'), std::numeric_limits<int>::max());
        ++pos;
    }
    return static_cast<int>(value);
}

bool startsWith(std::wstring_view format, std::size_t pos, std::wstring_view prefix) {
    return format.substr(pos, prefix.size()) == prefix;
}

// Reads flags, width, precision and size prefix after the '%'; false when the
// format ends first.
bool parseConversion(std::wstring_view format, std::size_t& pos, Conversion& conv) {
    // Flags may come in any order and repeat. A zero met here is a flag and not part of the width,
    // so "%08d" yields the zero flag and width 8.
    for (; pos < format.size(); ++pos) {
        const wchar_t c = format[pos];
        if (c == L'-')
            conv.left = true;
        else if (c == L'+')
            conv.plus = true;
        else if (c == L' ')
            conv.space = true;
        else if (c == L'#')
            conv.alternate = true;
        else if (c == L'0')
            conv.zero = true;
        else
            break;
    }
    if (pos < format.size() && format[pos] == L'*') {
        conv.widthFromArg = true;
        ++pos;
    } else {
        conv.width = readNumber(format, pos);
    }
    if (pos < format.size() && format[pos] == L'.') {
        ++pos;
        if (pos < format.size() && format[pos] == L'*') {
            conv.precisionFromArg = true;
            ++pos;
        } else {
            // readNumber returns 0 when there are no digits, which makes "%.d" the same as "%.0d".
            conv.precision = readNumber(format, pos);
        }
    }
    // Longer prefixes are tested before the shorter ones they begin with. Were "I" tested before
    // "I64", "%I64d" would end up with '6' as its conversion.
    if (startsWith(format, pos, L"hh")) {
        conv.integerBits = 8;
        conv.textWidth = -1;
        pos += 2;
    } else if (startsWith(format, pos, L"h")) {
        conv.integerBits = 16;
        conv.textWidth = -1;
        pos += 1;
    } else if (startsWith(format, pos, L"ll")) {
        conv.integerBits = 64;
        conv.textWidth = 1;
        pos += 2;
    } else if (startsWith(format, pos, L"l") || startsWith(format, pos, L"w")) {
        // integerBits stays 32 because a Windows long has 32 bits: "%ld" reads its argument as
        // "%d" does.
        conv.textWidth = 1;
        pos += 1;
    } else if (startsWith(format, pos, L"I64")) {
        conv.integerBits = 64;
        pos += 3;
    } else if (startsWith(format, pos, L"I32")) {
        pos += 3;
    } else if (startsWith(format, pos, L"j")) {
        conv.integerBits = 64;
        pos += 1;
    } else if (startsWith(format, pos, L"I") || startsWith(format, pos, L"z") || startsWith(format, pos, L"t") ||
               startsWith(format, pos, L"L")) {
        pos += 1;
    }
    // A format that ends inside a conversion, such as "100%", has no conversion character;
    // formatImpl then copies the rest as text.
    if (pos >= format.size()) return false;
    conv.conversion = format[pos++];
    return true;
}

// Characters count as integers, so "%d" can print a character's code and "%c" can take a plain
// number.
bool isIntegerArg(const FormatArg& arg) {
    return arg.kind == FormatArg::Kind::Integer || arg.kind == FormatArg::Kind::WideChar ||
           arg.kind == FormatArg::Kind::NarrowChar;
}

// The argument as the conversion's integer type reads it, widened back to 64 bits.
uint64_t integerBits(const FormatArg& arg, int bits, bool isSigned) {
    const auto raw = static_cast<uint64_t>(arg.integer);
    // Handled apart because shifting a 64-bit one by 64 below would be undefined.
    if (bits == 64) return raw;
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    uint64_t value = raw & mask;
    // Copies the sign bit into the upper bits: 255 read as 8 bits signed becomes -1, so "%hhd"
    // prints -1 while "%hhu" prints 255.
    if (isSigned && (value >> (bits - 1)) != 0) value |= ~mask;
    return value;
}

// Prefix and body come separately so that zeros can go between them: -42 with "%05d" gives
// "-0042". The width must not be negative, or the cast would make it huge; readNumber and the '*'
// handling in formatImpl both see to that.
void pad(Output& out, const Conversion& conv, std::wstring_view prefix, std::wstring_view body, bool zeroPadding) {
    const std::size_t length = prefix.size() + body.size();
    const std::size_t fill = static_cast<std::size_t>(conv.width) > length ? conv.width - length : 0;
    if (conv.left) {
        out.append(prefix);
        out.append(body);
        out.append(fill, L' ');
    } else if (zeroPadding) {
        out.append(prefix);
        out.append(fill, L'0');
        out.append(body);
    } else {
        out.append(fill, L' ');
        out.append(prefix);
        out.append(body);
    }
}

// A minus sign wins over both flags, and '+' wins over the space.
std::wstring_view signPrefix(bool negative, const Conversion& conv) {
    if (negative) return L"-";
    if (conv.plus) return L"+";
    if (conv.space) return L" ";
    return L"";
}

void formatInteger(Output& out, const Conversion& conv, const FormatArg& arg) {
    const wchar_t c = conv.conversion;
    const bool isSigned = c == L'd' || c == L'i';
    const uint64_t value = integerBits(arg, conv.integerBits, isSigned);
    bool negative = false;
    std::wstring digits;
    if (isSigned) {
        const auto signedValue = static_cast<int64_t>(value);
        negative = signedValue < 0;
        // Negated as unsigned so the smallest value survives.
        digits = platform::os::formatUInt(negative ? 0 - value : value);
    } else if (c == L'u') {
        digits = platform::os::formatUInt(value);
    } else if (c == L'o') {
        // Prepends the lowest three bits each round, so the digits come out highest first. Zero
        // never enters the loop and gets its digit below.
        for (uint64_t rest = value; rest != 0; rest >>= 3)
            digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + (rest & 7)));
        if (digits.empty()) digits = L"0";
    } else {
        digits = platform::os::formatHex(value, c == L'X');
    }
    // For integers the precision is a least number of digits: 5 with "%.3d" gives "005". Zero with
    // precision 0 prints no digits at all.
    if (conv.precision) {
        if (*conv.precision == 0 && value == 0)
            digits.clear();
        else if (digits.size() < static_cast<std::size_t>(*conv.precision))
            digits.insert(0, *conv.precision - digits.size(), L'0');
    }
    std::wstring_view prefix = isSigned ? signPrefix(negative, conv) : L"";
    // Kept out of digits so that the precision does not count it and zero padding follows it: 255
    // with "%#06x" gives "0x00ff".
    if (conv.alternate && value != 0 && (c == L'x' || c == L'X')) prefix = c == L'x' ? L"0x" : L"0X";
    // Octal marks itself with a leading zero, added only when the precision has not already put
    // one there. The empty case turns 0 with "%#.0o" back into "0".
    if (conv.alternate && c == L'o' && (digits.empty() || digits[0] != L'0')) digits.insert(0, 1, L'0');
    // A precision or left alignment cancels the zero flag: 5 with "%08.3d" gives five spaces and
    // "005".
    pad(out, conv, prefix, digits, conv.zero && !conv.left && !conv.precision);
}

void toUpper(std::wstring& text) {
    for (wchar_t& ch : text) {
        if (ch >= L'a' && ch <= L'z') ch = static_cast<wchar_t>(ch - L'a' + L'A');
    }
}

// Digits past what the number library prints are zeros.
std::wstring fixedDigits(double magnitude, int decimals) {
    std::wstring text = platform::os::formatFixed(magnitude, std::min(decimals, MAX_LIBRARY_DIGITS));
    if (decimals > MAX_LIBRARY_DIGITS) text.append(decimals - MAX_LIBRARY_DIGITS, L'0');
    return text;
}

std::wstring exponentDigits(double magnitude, int decimals) {
    std::wstring text = platform::os::formatExponent(magnitude, std::min(decimals, MAX_LIBRARY_DIGITS));
    // The extra zeros belong to the mantissa, so they go in before the 'e' and not at the end.
    if (decimals > MAX_LIBRARY_DIGITS) text.insert(text.find(L'e'), decimals - MAX_LIBRARY_DIGITS, L'0');
    return text;
}

// Takes the exponent from the printed text and thus after rounding. 9.99 to two digits prints as
// 1.0 times ten, so the result is 1, where a logarithm of the value would round down to 0.
int decimalExponent(double magnitude, int significantDigits) {
    if (magnitude == 0.0) return 0;
    const std::wstring text =
        platform::os::formatExponent(magnitude, std::min(significantDigits - 1, MAX_LIBRARY_DIGITS));
    return platform::os::parseInt32(std::wstring_view(text).substr(text.find(L'e') + 1));
}

// Serves the '#' flag, which demands a point even without decimals: "1e+20" becomes "1.e+20" and
// "100" becomes "100.".
void addPointIfMissing(std::wstring& text) {
    const auto end = text.find(L'e');
    const std::wstring_view mantissa = std::wstring_view(text).substr(0, end);
    if (mantissa.find(L'.') == std::wstring_view::npos)
        text.insert(end == std::wstring::npos ? text.size() : end, 1, L'.');
}

// Removes zeros only between the point and the exponent or end: "1.500e+10" becomes "1.5e+10", and
// "100" stays as it is. When no decimal is left the point goes too, so "2.000" becomes "2".
void stripTrailingZeros(std::wstring& text) {
    const auto end = std::min(text.find(L'e'), text.size());
    const auto point = text.find(L'.');
    if (point == std::wstring::npos || point > end) return;
    std::size_t last = end;
    while (last > point + 1 && text[last - 1] == L'0') --last;
    if (last == point + 1) --last;
    text.erase(last, end - last);
}

void formatFloat(Output& out, const Conversion& conv, double value) {
    const wchar_t c = conv.conversion;
    const bool upper = c == L'F' || c == L'E' || c == L'G';
    const wchar_t lower = static_cast<wchar_t>(upper ? c - L'A' + L'a' : c);
    // signbit and not a comparison with zero, so that -0.0 keeps its minus sign.
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    int precision = conv.precision.value_or(6);
    std::wstring body;
    if (!std::isfinite(value)) {
        body = std::isnan(value) ? L"nan" : L"inf";
    } else if (lower == L'f') {
        body = fixedDigits(magnitude, precision);
        if (conv.alternate && precision == 0) body += L'.';
    } else if (lower == L'e') {
        body = exponentDigits(magnitude, precision);
        if (conv.alternate && precision == 0) addPointIfMissing(body);
    } else {
        // "%g" counts significant digits, of which there is at least one, so precision 0 acts as
        // 1.
        if (precision == 0) precision = 1;
        const int exponent = decimalExponent(magnitude, precision);
        // Fixed notation gets as many decimals as fill up the significant digits. 1234.5 at
        // precision 6 has exponent 3, so two decimals give "1234.50", stripped to "1234.5".
        // 0.00001 has exponent -5 and takes the exponent form.
        if (exponent < precision && exponent >= -4)
            body = fixedDigits(magnitude, precision - 1 - exponent);
        else
            body = exponentDigits(magnitude, precision - 1);
        if (conv.alternate)
            addPointIfMissing(body);
        else
            stripTrailingZeros(body);
    }
    // Done last because the helpers above look for a lower-case 'e'. It also turns "inf" and "nan"
    // into capitals.
    if (upper) toUpper(body);
    // Infinity and NaN are padded with spaces even under the zero flag, since zeros before "inf"
    // would not read as a number.
    pad(out, conv, signPrefix(negative, conv), body, conv.zero && !conv.left && std::isfinite(value));
}

// The result may point into converted, which the caller therefore has to keep alive for as long as
// it uses the view.
std::wstring_view stringText(const FormatArg& arg, std::wstring& converted) {
    if (arg.isNull) return L"(null)";
    if (arg.kind == FormatArg::Kind::WideString) return arg.wide;
    converted = platform::os::ansiToWide(arg.narrow);
    return converted;
}

void formatString(Output& out, const Conversion& conv, const FormatArg& arg) {
    std::wstring converted;
    std::wstring_view text = stringText(arg, converted);
    // A C string ends at its terminator.
    text = text.substr(0, text.find(L'\0'));
    if (conv.precision) text = text.substr(0, static_cast<std::size_t>(*conv.precision));
    pad(out, conv, L"", text, false);
}

// An argument that is a character by its own kind is read as that kind whatever the conversion
// says. Only a plain integer depends on narrowConversion: its low byte goes through the ANSI code
// page, or its low 16 bits are taken as the character.
void formatChar(Output& out, const Conversion& conv, const FormatArg& arg, bool narrowConversion) {
    wchar_t ch = 0;
    if (arg.kind == FormatArg::Kind::WideChar)
        ch = static_cast<wchar_t>(arg.integer);
    else if (arg.kind == FormatArg::Kind::NarrowChar || narrowConversion)
        ch = platform::os::ansiCharToWide(static_cast<unsigned char>(arg.integer & 0xFF));
    else
        ch = static_cast<wchar_t>(arg.integer & 0xFFFF);
    // The explicit length of 1 lets a zero character through, where formatString would stop at it.
    pad(out, conv, L"", std::wstring_view(&ch, 1), false);
}

// Prints upper-case hex without "0x", filled with zeros to the full pointer size: sixteen digits
// where pointers have 8 bytes, so 1A2B becomes 0000000000001A2B.
void formatPointer(Output& out, const Conversion& conv, const FormatArg& arg) {
    std::wstring digits = platform::os::formatHex(static_cast<uint64_t>(arg.integer), true);
    const std::size_t size = sizeof(void*) * 2;
    if (digits.size() < size) digits.insert(0, size - digits.size(), L'0');
    pad(out, conv, L"", digits, false);
}

// None and Unknown both use no argument: the first prints a percent sign, the second copies the
// conversion as written, even if it holds a '*'.
enum class ArgNeed { None, Integer, Double, String, Char, Pointer, Unknown };

ArgNeed needOf(wchar_t conversion) {
    switch (conversion) {
    case L'd':
    case L'i':
    case L'u':
    case L'o':
    case L'x':
    case L'X': return ArgNeed::Integer;
    case L'f':
    case L'F':
    case L'e':
    case L'E':
    case L'g':
    case L'G': return ArgNeed::Double;
    case L's':
    case L'S': return ArgNeed::String;
    case L'c':
    case L'C': return ArgNeed::Char;
    case L'p': return ArgNeed::Pointer;
    case L'%': return ArgNeed::None;
    default: return ArgNeed::Unknown;  // "%n" among them: never writes through a pointer
    }
}

// Kinds are checked and not converted between integer and floating point: a double given to "%d"
// does not fit, and the caller prints "%d" itself.
bool fits(ArgNeed need, const FormatArg& arg) {
    switch (need) {
    case ArgNeed::Integer:
    case ArgNeed::Char: return isIntegerArg(arg);
    case ArgNeed::Double: return arg.kind == FormatArg::Kind::Double;
    case ArgNeed::String: return arg.kind == FormatArg::Kind::WideString || arg.kind == FormatArg::Kind::NarrowString;
    case ArgNeed::Pointer: return arg.kind == FormatArg::Kind::Pointer;
    default: return false;
    }
}

// A precision beyond the output only adds digits that are cut off anyway;
// the cap keeps such text from being built. It stays above every exponent a
// double can have, so "%g" still chooses the notation as with the full
// precision. Widths need no cap: padding is appended only up to the limit.
void limitPrecision(Conversion& conv, std::size_t maxLength) {
    if (!conv.precision) return;
    // The first case avoids maxLength + 1 leaving the range of int. Otherwise a limit of 100 gives
    // a cap of 1200, so "%.5000f" is built with 1200 decimals and then cut to 100 characters by
    // Output.
    const std::size_t cap = maxLength >= static_cast<std::size_t>(std::numeric_limits<int>::max())
                                ? std::numeric_limits<int>::max()
                                : std::max<std::size_t>(maxLength + 1, MAX_LIBRARY_DIGITS + 100);
    if (static_cast<std::size_t>(*conv.precision) > cap) conv.precision = static_cast<int>(cap);
}

std::wstring formatImpl(std::wstring_view format, std::span<const FormatArg> args, std::size_t maxLength,
                        bool formatIsWide) {
    Output out(maxLength);
    std::size_t nextArg = 0;
    std::size_t pos = 0;
    // Stops as soon as the output is full, since nothing after that could be seen.
    while (pos < format.size() && !out.full()) {
        const std::size_t percent = format.find(L'%', pos);
        // When no '%' is left percent is npos, and substr trims the oversized count to the rest of
        // the format.
        out.append(format.substr(pos, percent - pos));
        if (percent == std::wstring_view::npos) break;

        const std::size_t start = percent;
        pos = percent + 1;
        Conversion conv;
        if (!parseConversion(format, pos, conv)) {
            out.append(format.substr(start));
            break;
        }
        const std::wstring_view conversionText = format.substr(start, pos - start);
        const ArgNeed need = needOf(conv.conversion);
        if (need == ArgNeed::Unknown) {
            out.append(conversionText);
            continue;
        }
        if (need == ArgNeed::None) {
            out.append(L"%");
            continue;
        }

        // Every argument this conversion reads is used up, even when one of
        // them does not fit, so the following conversions keep their own.
        const std::size_t wanted = 1 + (conv.widthFromArg ? 1 : 0) + (conv.precisionFromArg ? 1 : 0);
        // With too few arguments left the remainder counts as used, so no later conversion picks
        // up a width as its value. "%*d %d" with one argument comes out unchanged. nextArg never
        // passes args.size(), which keeps the subtraction from wrapping.
        if (args.size() - nextArg < wanted) {
            nextArg = args.size();
            out.append(conversionText);
            continue;
        }
        // Taken in the order of C's printf: width, precision, then the value.
        const FormatArg* widthArg = conv.widthFromArg ? &args[nextArg++] : nullptr;
        const FormatArg* precisionArg = conv.precisionFromArg ? &args[nextArg++] : nullptr;
        const FormatArg& arg = args[nextArg++];
        if ((widthArg && !isIntegerArg(*widthArg)) || (precisionArg && !isIntegerArg(*precisionArg)) ||
            !fits(need, arg)) {
            out.append(conversionText);
            continue;
        }
        if (widthArg) {
            // Widened to 64 bits so that negating the smallest 32-bit number does not overflow;
            // its 2147483648 is then clamped to the int range. A width of -8 means left aligned in
            // 8 columns.
            const auto width = static_cast<int64_t>(static_cast<int32_t>(integerBits(*widthArg, 32, true)));
            if (width < 0) conv.left = true;
            conv.width = static_cast<int>(std::min<int64_t>(std::llabs(width), std::numeric_limits<int>::max()));
        }
        if (precisionArg) {
            const auto precision = static_cast<int32_t>(integerBits(*precisionArg, 32, true));
            // A negative precision counts as none given, as in C, so the default applies again.
            if (precision >= 0) conv.precision = precision;
        }
        // Has to follow the '*' handling, as only now is the precision final whichever way it was
        // given.
        limitPrecision(conv, maxLength);

        const bool conversionIsWide = conv.textWidth != 0 ? conv.textWidth > 0 : formatIsWide;
        const bool upperFlips = conv.conversion == L'S' || conv.conversion == L'C';
        // A size prefix decides first. Without one the text has the width of the format, and 'S'
        // and 'C' mean the opposite width: "%C" in a wide format is narrow, "%lC" is wide. This
        // affects only plain integers printed as characters, because strings carry their own kind.
        const bool wideText = upperFlips && conv.textWidth == 0 ? !formatIsWide : conversionIsWide;
        switch (need) {
        case ArgNeed::Integer: formatInteger(out, conv, arg); break;
        case ArgNeed::Double: formatFloat(out, conv, arg.real); break;
        case ArgNeed::String: formatString(out, conv, arg); break;
        case ArgNeed::Char: formatChar(out, conv, arg, !wideText); break;
        case ArgNeed::Pointer: formatPointer(out, conv, arg); break;
        default: break;
        }
    }
    return std::move(out.text);
}

}  // namespace

// Gives, per argument, the decimals that a "%f" or "%F" prints it with, and -1 for every other
// use: "%d %.2f %f" with three arguments gives -1, 2, 6. Only the number of arguments is known
// here, so their kinds are not checked.
std::vector<int> fixedDecimalsOfArgs(std::wstring_view format, std::size_t argCount) {
    std::vector<int> decimals(argCount, -1);
    // The arguments are handed out as formatImpl hands them out.
    std::size_t nextArg = 0;
    std::size_t pos = 0;
    while (pos < format.size() && nextArg < argCount) {
        const std::size_t percent = format.find(L'%', pos);
        if (percent == std::wstring_view::npos) break;
        pos = percent + 1;
        Conversion conv;
        if (!parseConversion(format, pos, conv)) break;
        const ArgNeed need = needOf(conv.conversion);
        if (need == ArgNeed::Unknown || need == ArgNeed::None) continue;
        const std::size_t wanted = 1 + (conv.widthFromArg ? 1 : 0) + (conv.precisionFromArg ? 1 : 0);
        // formatImpl treats the remaining arguments as used in this case, so they keep their -1.
        if (argCount - nextArg < wanted) break;
        nextArg += wanted - 1;
        const bool fixed = conv.conversion == L'f' || conv.conversion == L'F';
        // A precision taken from an argument is not known here and leaves -1. Arguments read as
        // width or precision were skipped above and keep -1 too.
        if (fixed && !conv.precisionFromArg) decimals[nextArg] = conv.precision.value_or(6);
        ++nextArg;
    }
    return decimals;
}

std::wstring vformatWide(std::wstring_view format, std::span<const FormatArg> args, std::size_t maxLength) {
    return formatImpl(format, args, maxLength, true);
}

// maxLength limits the wide characters before the conversion back, not the bytes of the result.
// The false makes an unprefixed "%c" narrow.
std::string vformatNarrow(std::string_view format, std::span<const FormatArg> args, std::size_t maxLength) {
    return platform::os::wideToAnsi(formatImpl(platform::os::ansiToWide(format), args, maxLength, false));
}

}  // namespace Orvo
