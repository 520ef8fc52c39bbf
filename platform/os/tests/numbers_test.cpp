/*
 * Pins the number parsers and formatters to exact results. The parsers read a number at the start
 * of a text and report through an end position how much they used, as the strtol family does; the
 * formatters follow printf's %g, %f, %e and integer forms. Most tests run a table of cases through
 * one function, and a last one sends doubles through formatter and parser and back.
 */
#include "platform/os/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace platform::os {
namespace {

// The end counts the characters used, leading blanks and sign included, and is 0 when no number
// was found. The value has 64 bits so that one table type covers both the signed and the unsigned
// 32-bit range.
struct IntCase {
    const wchar_t* text;
    int base;
    int64_t value;
    std::size_t end;
};

// Base 0 picks the base from the prefix: "019" is octal because of its leading 0, reads the 1 and
// stops at the 9, giving 1 with end 2. "zz" in base 36 is 35 * 36 + 35 = 1295. A number out of
// range gives the nearest limit, but its remaining digits are still used up.
TEST(ParseInt32, ReadsAPrefixAndSaturates) {
    const IntCase cases[] = {
        {L"12px", 10, 12, 2},
        {L"  -7", 10, -7, 4},
        {L"\t\n+42", 10, 42, 5},
        {L"+", 10, 0, 0},
        {L"-", 10, 0, 0},
        {L"", 10, 0, 0},
        {L"abc", 10, 0, 0},
        {L" - 5", 10, 0, 0},
        {L"0x1F", 16, 31, 4},
        {L"0x1F", 0, 31, 4},
        {L"0x1F", 10, 0, 1},
        {L"1F", 16, 31, 2},
        {L"0xZ", 16, 0, 1},  // no hex digit after the prefix: only the 0 is read
        {L"0xZ", 0, 0, 1},
        {L"017", 0, 15, 3},
        {L"019", 0, 1, 2},
        {L"-0x10", 0, -16, 5},
        {L"zz", 36, 1295, 2},
        {L"2147483647", 10, 2147483647, 10},
        {L"2147483648", 10, 2147483647, 10},
        {L"-2147483648", 10, -2147483648LL, 11},
        {L"-2147483649", 10, -2147483648LL, 11},
        {L"99999999999999999999x", 10, 2147483647, 20},
        {L"-99999999999999999999", 10, -2147483648LL, 21},
        {L"0xFFFFFFFF", 16, 2147483647, 10},
        {L"12", 1, 0, 0},  // invalid bases read nothing
        {L"12", 37, 0, 0},
    };
    for (const auto& c : cases) {
        // No case expects 99, so a parser that forgets to set the end is caught.
        std::size_t end = 99;
        EXPECT_EQ(parseInt32(c.text, c.base, &end), c.value) << "\"" << c.text << "\" base " << c.base;
        EXPECT_EQ(end, c.end) << "\"" << c.text << "\" base " << c.base;
    }
}

// A minus sign is applied modulo 2^32: -7 becomes 4294967296 - 7 = 4294967289. The range check
// comes before the sign, so "-4294967296" is an overflow and gives the maximum, while
// "-4294967295" fits and gives 1.
TEST(ParseUInt32, NegatesModulo32BitsAndSaturatesOverflow) {
    const IntCase cases[] = {
        {L"12px", 10, 12, 2},
        {L"4294967295", 10, 4294967295LL, 10},
        {L"4294967296", 10, 4294967295LL, 10},
        {L"99999999999999999999", 10, 4294967295LL, 20},
        {L"-1", 10, 4294967295LL, 2},
        {L"  -7", 10, 4294967289LL, 4},
        {L"-4294967295", 10, 1, 11},
        {L"-4294967296", 10, 4294967295LL, 11},
        {L"0xFFFFFFFF", 0, 4294967295LL, 10},
        {L"0x1F", 16, 31, 4},
        {L"+", 10, 0, 0},
    };
    for (const auto& c : cases) {
        std::size_t end = 99;
        EXPECT_EQ(parseUInt32(c.text, c.base, &end), static_cast<uint32_t>(c.value)) << "\"" << c.text << "\"";
        EXPECT_EQ(end, c.end) << "\"" << c.text << "\"";
    }
}

// Unlike parseInt32 this keeps the low 32 bits: 2147483648 turns into the smallest value,
// 4294967295 into -1 and 4294967296 into 0.
TEST(ParseIntWrap, WrapsLikeA32BitAtoi) {
    const struct {
        const wchar_t* text;
        int32_t value;
    } cases[] = {
        {L"12px", 12},
        {L"  -7", -7},
        {L"+", 0},
        {L"0x1F", 0},
        {L"2147483647", 2147483647},
        {L"2147483648", std::numeric_limits<int32_t>::min()},
        {L"4294967295", -1},
        {L"4294967296", 0},
        {L"-2147483648", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(parseIntWrap(c.text), c.value) << "\"" << c.text << "\"";
}

TEST(ParseNarrow, MatchesTheWideParsers) {
    std::size_t end = 0;
    EXPECT_EQ(parseInt32(std::string_view("  -7x"), 10, &end), -7);
    EXPECT_EQ(end, 4u);
    EXPECT_EQ(parseUInt32(std::string_view("-1")), 4294967295u);
    // 4294967297 is 2^32 + 1, which leaves 1.
    EXPECT_EQ(parseIntWrap(std::string_view("4294967297")), 1);
    EXPECT_EQ(parseDouble(std::string_view("1.5e-3abc"), &end), 0.0015);
    EXPECT_EQ(end, 6u);
}

// The value is compared exactly, so each text must give the very double the compiler makes of the
// literal.
struct DoubleCase {
    const wchar_t* text;
    double value;
    std::size_t end;
};

// An exponent without digits is not part of the number: "1e+" ends after the 1. In the long case
// the 1 is the 30th decimal, so 1e-30 times 1e330 gives 1e300, although 1e330 by itself would be
// infinite. Too large a number gives infinity and too small a one zero, both with the whole text
// used.
TEST(ParseDouble, ReadsAPrefixCorrectlyRounded) {
    const double inf = std::numeric_limits<double>::infinity();
    const DoubleCase cases[] = {
        {L"1.5", 1.5, 3},
        {L"1.5e-3abc", 0.0015, 6},
        {L"  -2.25", -2.25, 7},
        {L"+.5", 0.5, 3},
        {L"5.", 5.0, 2},
        {L".", 0.0, 0},
        {L"+", 0.0, 0},
        {L"-.e5", 0.0, 0},
        {L"12px", 12.0, 2},
        {L"1e", 1.0, 1},
        {L"1e+", 1.0, 1},
        {L"1E+2x", 100.0, 4},
        {L"0x1F", 0.0, 1},  // no hexadecimal floating point
        {L"1,5", 1.0, 1},   // the decimal point is "." whatever the locale
        {L"0.1", 0.1, 3},
        {L"3.14159", 3.14159, 7},
        {L"1e400", inf, 5},
        {L"-1e400", -inf, 6},
        {L"1e-400", 0.0, 6},
        {L"4.9406564584124654e-324", 4.9406564584124654e-324, 23},
        {L"1.7976931348623157e308", 1.7976931348623157e308, 22},
        {L"0.000000000000000000000000000001e330", 1e300, 36},
        {L"1e99999999999999999999", inf, 22},
        {L"1e-99999999999999999999", 0.0, 23},
        // Spelled-out infinities and NaNs are words, not numbers.
        {L"inf", 0.0, 0},
        {L"-Infinity!", 0.0, 0},
        {L" INF", 0.0, 0},
        {L"nan", 0.0, 0},
        {L"-NaN(123)x", 0.0, 0},
        {L"infinit", 0.0, 0},
    };
    for (const auto& c : cases) {
        std::size_t end = 99;
        EXPECT_EQ(parseDouble(c.text, &end), c.value) << "\"" << c.text << "\"";
        EXPECT_EQ(end, c.end) << "\"" << c.text << "\"";
    }
}

TEST(ParseDouble, RoundsHalfwayCasesToEven) {
    // 2^53 + 1 lies exactly between two doubles; the even one wins.
    EXPECT_EQ(parseDouble(L"9007199254740993"), 9007199254740992.0);
    // From 2^53 on doubles are 2 apart. The tiny fraction puts the number just above the midpoint,
    // so it goes up to ...994 and no tie remains; digits that far back must still count.
    EXPECT_EQ(parseDouble(L"9007199254740993.0000000000000000001"), 9007199254740994.0);
    // Just below the smallest normal double, where values begin to lose precision.
    EXPECT_EQ(parseDouble(L"2.2250738585072011e-308"), 2.2250738585072011e-308);
}

TEST(ParseDouble, KeepsTheSignOfZero) {
    const double negativeZero = parseDouble(L"-0");
    EXPECT_EQ(negativeZero, 0.0);
    // Negative zero compares equal to zero, so only the sign bit shows the difference. A negative
    // number too small for a double keeps its sign as well.
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_TRUE(std::signbit(parseDouble(L"-1e-400")));
}

struct FormatCase {
    double value;
    int precision;
    const wchar_t* text;
};

// The %g form is fixed as long as the decimal exponent is at least -4 and less than the precision,
// so 999999 stays and 1e6 changes over at precision 6. The exponent is taken after rounding:
// 9999995 rounds to 1e+07. Precision 0 counts as 1 and a negative one as the default 6. Trailing
// zeros are dropped.
TEST(FormatGeneral, WritesPrintfGForms) {
    const FormatCase cases[] = {
        {1.0, 6, L"1"},
        {0.5, 6, L"0.5"},
        {1.0 / 3.0, 6, L"0.333333"},
        {1234.5678, 6, L"1234.57"},
        {1e6, 6, L"1e+06"},
        {999999.0, 6, L"999999"},
        {9999995.0, 6, L"1e+07"},
        {1e-5, 6, L"1e-05"},
        {0.0001, 6, L"0.0001"},
        {-2.5, 6, L"-2.5"},
        {0.0, 6, L"0"},
        {-0.0, 6, L"-0"},
        {1e100, 6, L"1e+100"},
        {123.456, 2, L"1.2e+02"},
        {123.456, 0, L"1e+02"},
        {0.1, 17, L"0.10000000000000001"},
        {2.5, -1, L"2.5"},
        {std::numeric_limits<double>::infinity(), 6, L"inf"},
        {-std::numeric_limits<double>::infinity(), 6, L"-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatGeneral(c.value, c.precision), c.text) << c.value << " precision " << c.precision;
    }
    EXPECT_EQ(formatGeneralNarrow(1234.5678), "1234.57");
    EXPECT_EQ(formatGeneral(std::numeric_limits<double>::quiet_NaN()), L"nan");
}

TEST(FormatFixedAndExponent, WritePrintfFAndEForms) {
    const FormatCase fixedCases[] = {
        {1.0, 2, L"1.00"},
        {0.125, 2, L"0.12"},  // exact binary half rounds to even
        {0.375, 2, L"0.38"},
        {2.5, 0, L"2"},
        {3.5, 0, L"4"},
        {-0.001, 2, L"-0.00"},
        {1e20, 1, L"100000000000000000000.0"},
        {1.0 / 3.0, 6, L"0.333333"},
    };
    for (const auto& c : fixedCases) EXPECT_EQ(formatFixed(c.value, c.precision), c.text) << c.value;
    EXPECT_EQ(formatFixedNarrow(0.5, 3), "0.500");
    // The largest double has 309 digits before the point, far more than a small fixed buffer would
    // hold.
    EXPECT_EQ(formatFixed(1.7976931348623157e308, 0).size(), 309u);

    // 12345.678 is 1.2345678e4 and rounds to 1.235. The exponent has at least two digits and takes
    // a third for 1e-300; precision 0 drops the point.
    const FormatCase exponentCases[] = {
        {1.0, 2, L"1.00e+00"},
        {12345.678, 3, L"1.235e+04"},
        {1e-300, 1, L"1.0e-300"},
        {-0.5, 0, L"-5e-01"},
    };
    for (const auto& c : exponentCases) EXPECT_EQ(formatExponent(c.value, c.precision), c.text) << c.value;
}

TEST(FormatIntegers, WriteDecimalAndHex) {
    EXPECT_EQ(formatInt(0), L"0");
    EXPECT_EQ(formatInt(-2147483648LL), L"-2147483648");
    // The smallest 64-bit value has no positive counterpart, so a formatter that simply negates it
    // would overflow.
    EXPECT_EQ(formatInt(std::numeric_limits<int64_t>::min()), L"-9223372036854775808");
    EXPECT_EQ(formatUInt(4294967295u), L"4294967295");
    EXPECT_EQ(formatUInt(std::numeric_limits<uint64_t>::max()), L"18446744073709551615");
    EXPECT_EQ(formatHex(0xBEEF), L"beef");
    EXPECT_EQ(formatHex(0xBEEF, true), L"BEEF");
    EXPECT_EQ(formatHex(0), L"0");
}

// 17 significant digits tell any two doubles apart, so the comparison is exact. The values include
// the smallest subnormal and the largest finite double.
TEST(NumberRoundTrip, GeneralWith17DigitsReadsBackExactly) {
    const double values[] = {0.1, 1.0 / 3.0, 123456.789e-200, 5e-324, 1.7976931348623157e308, -2.0 / 7.0};
    for (double v : values) EXPECT_EQ(parseDouble(formatGeneral(v, 17)), v) << v;
}

}  // namespace
}  // namespace platform::os
