#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/format_decimals.h"

namespace Orvo {
namespace {

struct Case {
    const wchar_t* format;
    std::vector<FormatArg> args;
    const wchar_t* expected;
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(vformatWide(c.format, c.args), c.expected)
            << "format: " << testing::PrintToString(std::wstring(c.format));
}

TEST(FormatTest, IntegerConversions) {
    expectCases({
        {L"%d", {42}, L"42"},
        {L"%i", {-3}, L"-3"},
        {L"[%5d]", {42}, L"[   42]"},
        {L"[%-5d]", {42}, L"[42   ]"},
        {L"[%05d]", {-42}, L"[-0042]"},
        {L"[%-05d]", {-42}, L"[-42  ]"},
        {L"%+d %+d", {5, -5}, L"+5 -5"},
        {L"% d", {5}, L" 5"},
        {L"%.3d", {7}, L"007"},
        {L"[%06.3d]", {7}, L"[   007]"},  // a precision switches zero padding off
        {L"[%.0d]", {0}, L"[]"},
        {L"%d", {INT_MIN}, L"-2147483648"},
        {L"%u", {-1}, L"4294967295"},
        {L"%x %X", {255, 255}, L"ff FF"},
        {L"%#x %#X %#x", {255, 255, 0}, L"0xff 0XFF 0"},
        {L"%o %#o %#o", {8, 8, 0}, L"10 010 0"},
        {L"[%#08x]", {255}, L"[0x0000ff]"},
        {L"%d", {true}, L"1"},
        {L"%d", {L'A'}, L"65"},
    });
}

TEST(FormatTest, IntegerSizesFollowA32BitProgram) {
    expectCases({
        {L"%lld", {std::numeric_limits<int64_t>::min()}, L"-9223372036854775808"},
        {L"%I64d", {int64_t{1} << 40}, L"1099511627776"},
        {L"%I64u", {std::numeric_limits<uint64_t>::max()}, L"18446744073709551615"},
        {L"%llx", {uint64_t{0xABCDEF0123}}, L"abcdef0123"},
        {L"%jd", {int64_t{-7}}, L"-7"},
        // Without a 64-bit prefix only the low 32 bits are read, as there.
        {L"%d", {(int64_t{1} << 32) | 5}, L"5"},
        {L"%ld", {int64_t{0xFFFFFFFF}}, L"-1"},
        {L"%zu %Iu %I32u", {uint64_t{0x100000003}, uint64_t{0x100000003}, uint64_t{0x100000003}}, L"3 3 3"},
        {L"%hd", {70000}, L"4464"},
        {L"%hu", {-1}, L"65535"},
        {L"%hhd %hhu", {200, -1}, L"-56 255"},
        {L"%u", {uint64_t{4000000000u}}, L"4000000000"},
    });
}

TEST(FormatTest, FloatingConversions) {
    const double inf = std::numeric_limits<double>::infinity();
    expectCases({
        {L"%f", {3.14159}, L"3.141590"},
        {L"%f", {0.5f}, L"0.500000"},
        {L"%.2f", {2.675}, L"2.67"},  // 2.675 is slightly below in binary
        {L"[%10.3f]", {-1.5}, L"[    -1.500]"},
        {L"[%010.3f]", {-1.5}, L"[-00001.500]"},
        {L"[%-10.1f]", {2.25}, L"[2.2       ]"},
        {L"%+f % f", {0.0, 1.0}, L"+0.000000  1.000000"},
        {L"%f", {-0.0}, L"-0.000000"},
        {L"%.0f %#.0f", {3.0, 3.0}, L"3 3."},
        {L"%F", {1e20}, L"100000000000000000000.000000"},
        {L"%e", {12345.678}, L"1.234568e+04"},
        {L"%E", {-0.000123}, L"-1.230000E-04"},
        {L"%.0e %#.0e", {5.0, 5.0}, L"5e+00 5.e+00"},
        {L"%e", {1e300}, L"1.000000e+300"},
        {L"%g", {0.0001}, L"0.0001"},
        {L"%g", {0.00001}, L"1e-05"},
        {L"%g", {123456789.0}, L"1.23457e+08"},
        {L"%g", {100000.0}, L"100000"},
        {L"%g", {999999.5}, L"1e+06"},  // rounding moves the exponent up
        {L"%G", {1e-10}, L"1E-10"},
        {L"%g %.3g %.0g", {0.0, 0.0, 0.0}, L"0 0 0"},
        {L"%.0g %.1g", {26.0, 0.25}, L"3e+01 0.2"},
        {L"%#g", {1.0}, L"1.00000"},
        {L"%g", {1.5}, L"1.5"},
        {L"%f %F", {inf, -inf}, L"inf -INF"},
        {L"[%5.1f]", {std::nan("")}, L"[  nan]"},
        {L"[%05f]", {inf}, L"[  inf]"},  // no zeros in front of an infinity
        {L"%+e", {inf}, L"+inf"},
    });
}

TEST(FormatTest, TextConversionsFollowWindowsWideRules) {
    const wchar_t* nullWide = nullptr;
    const char* nullNarrow = nullptr;
    expectCases({
        {L"%s", {L"wide"}, L"wide"},
        {L"%s", {std::wstring(L"Gr\u00fc\u00dfe")}, L"Gr\u00fc\u00dfe"},
        {L"%ls %ws", {L"a", L"b"}, L"a b"},
        {L"%S %hs", {"narrow", "text"}, L"narrow text"},
        {L"%hs", {"\xE4\x80"}, L"\u00e4\u20ac"},  // Windows-1252 bytes
        {L"%s", {"plain"}, L"plain"},             // the argument says what it is
        {L"[%.2s]", {L"abcdef"}, L"[ab]"},
        {L"[%6s][%-6s]", {L"abc", L"abc"}, L"[   abc][abc   ]"},
        {L"%s|%hs", {nullWide, nullNarrow}, L"(null)|(null)"},
        {L"%s!", {std::wstring(L"ab\0cd", 5)}, L"ab!"},  // a C string ends at its terminator
        {L"%c%c", {L'\u00c4', 'x'}, L"\u00c4x"},
        {L"%c", {65}, L"A"},
        {L"%c", {0x20AC}, L"\u20ac"},
        {L"%hc %C", {0xC4, 0x80}, L"\u00c4 \u20ac"},  // narrow: the low byte in Windows-1252
        {L"[%3c][%-3c]", {L'x', L'y'}, L"[  x][y  ]"},
        {L"%p", {reinterpret_cast<const void*>(0x1234)}, sizeof(void*) == 8 ? L"0000000000001234" : L"00001234"},
        {L"100%% %5%", {}, L"100% %"},
    });
}

TEST(FormatTest, StarTakesWidthAndPrecisionFromTheArguments) {
    expectCases({
        {L"[%*d]", {5, 42}, L"[   42]"},
        {L"[%-*d]", {4, 7}, L"[7   ]"},
        {L"[%*d]", {-4, 7}, L"[7   ]"},  // a negative width justifies left
        {L"%.*f", {2, 3.14159}, L"3.14"},
        {L"%.*f", {-1, 1.5}, L"1.500000"},  // a negative precision counts as none
        {L"[%*.*s]", {6, 2, L"abc"}, L"[    ab]"},
    });
}

TEST(FormatTest, MismatchesPrintTheConversionItself) {
    expectCases({
        // Too few arguments.
        {L"%d and %d", {1}, L"1 and %d"},
        {L"%s", {}, L"%s"},
        {L"[%-5.2f]", {}, L"[%-5.2f]"},
        {L"%*d|%d", {5}, L"%*d|%d"},
        // Wrong types: the argument is used up so later ones stay in place.
        {L"%d %s", {L"x", L"y"}, L"%d y"},
        {L"%s", {5}, L"%s"},
        {L"%f", {5}, L"%f"},
        {L"%d", {1.5}, L"%d"},
        {L"%c", {L"x"}, L"%c"},
        {L"%p", {5}, L"%p"},
        {L"%x", {reinterpret_cast<const void*>(0x10)}, L"%x"},
        {L"%*d|%d", {1.5, 3, 4}, L"%*d|4"},
        {L"%.*s", {L"w", L"text"}, L"%.*s"},
        // "%n" never writes anywhere; it uses no argument.
        {L"%n%d", {5}, L"%n5"},
        {L"%hn%lln", {}, L"%hn%lln"},
        // Unknown conversions and a format that ends inside a conversion.
        {L"%y%d", {5}, L"%y5"},
        {L"%k %Z %a", {1, 2, 3.0}, L"%k %Z %a"},
        {L"50%", {}, L"50%"},
        {L"%-08.", {1}, L"%-08."},
        {L"%ll", {1}, L"%ll"},
        // Surplus arguments are ignored.
        {L"%d", {1, 2, L"three"}, L"1"},
    });
}

TEST(FormatTest, HugeWidthsAndPrecisionsAreLimitedToTheOutput) {
    // The width saturates; the number stands far beyond the output.
    const std::wstring wide = vformatWide(L"%999999999999d|", std::vector<FormatArg>{1});
    ASSERT_EQ(wide.size(), FORMAT_MAX_LENGTH);
    EXPECT_EQ(wide.find_first_not_of(L' '), std::wstring::npos);
    EXPECT_EQ(vformatWide(L"%.2000000d", std::vector<FormatArg>{5}, 10), L"0000000000");
    EXPECT_EQ(vformatWide(L"%-.2000000d", std::vector<FormatArg>{-5}, 10), L"-000000000");
    // "%g" keeps the notation of the full precision even under a small limit.
    EXPECT_EQ(vformatWide(L"%.99999g", std::vector<FormatArg>{1e15}, 12), L"100000000000");

    // The most negative width: left-justified, cut to the output, no overflow.
    const std::wstring left = vformatWide(L"[%*d]", std::vector<FormatArg>{INT_MIN, 1});
    ASSERT_EQ(left.size(), FORMAT_MAX_LENGTH);
    EXPECT_EQ(left.substr(0, 3), L"[1 ");

    const std::wstring precise = vformatWide(L"%.2147483647f", std::vector<FormatArg>{1.0});
    ASSERT_EQ(precise.size(), FORMAT_MAX_LENGTH);
    EXPECT_EQ(precise.substr(0, 4), L"1.00");
    EXPECT_EQ(precise.find_first_not_of(L'0', 2), std::wstring::npos);

    const std::wstring exponent = vformatWide(L"%.2000e", std::vector<FormatArg>{0.1});
    EXPECT_EQ(exponent.size(), 2006u);  // "1." + 2000 digits + "e-01"
    EXPECT_EQ(exponent.substr(exponent.size() - 4), L"e-01");

    EXPECT_EQ(vformatWide(L"%.1500d", std::vector<FormatArg>{5}).size(), 1500u);
    EXPECT_EQ(vformatWide(L"[%99999s]", std::vector<FormatArg>{L"x"}, 10), L"[         ");
    EXPECT_EQ(vformatWide(L"abcdef", {}, 3), L"abc");
    EXPECT_EQ(vformatWide(L"%s%s", std::vector<FormatArg>{L"abc", L"def"}, 4), L"abcd");
    EXPECT_EQ(vformatWide(L"abc", {}, 0), L"");
}

TEST(FormatTest, NarrowFormatsSwapTheTextWidths) {
    EXPECT_EQ(formatNarrow("%s/%S/%hs/%ls", "a", L"b", "c", L"d"), "a/b/c/d");
    EXPECT_EQ(formatNarrow("%s", L"\u20ac \u00e4"), "\x80 \xE4");
    EXPECT_EQ(formatNarrow("%c%C%lc", 0x80, L'\u20ac', L'\u00e4'), "\x80\x80\xE4");
    EXPECT_EQ(formatNarrow("%d %5.1f %s", 3, 2.25, 7), "3   2.2 %s");
    EXPECT_EQ(formatNarrow("\xE4%d", 1),
              "\xE4"
              "1");
}

TEST(FormatTest, VariadicHelpersTakeEveryKindOfArgument) {
    const std::wstring owner = L"owned";
    const std::string narrowOwner = "narrow";
    const unsigned short small = 65535;
    const long long big = -5000000000LL;
    const std::size_t size = 17;
    EXPECT_EQ(formatWide(L"%s %hs %hu %lld %zu %u %f", owner, narrowOwner, small, big, size, 3u, 1.0f),
              L"owned narrow 65535 -5000000000 17 3 1.000000");
    EXPECT_EQ(formatWide(L"%s|%s", std::wstring_view(L"view"), std::string_view("sv")), L"view|sv");
    EXPECT_EQ(formatWide(L"no conversions"), L"no conversions");
    enum Plain { PLAIN_THREE = 3 };
    enum class Scoped : uint8_t { Seven = 7 };
    EXPECT_EQ(formatWide(L"%d %u", PLAIN_THREE, Scoped::Seven), L"3 7");
}

// Numeric conversions agree with the C library's narrow printf, which the
// Windows run-time library matches for finite values.
TEST(FormatTest, NumbersMatchTheCLibrary) {
    const char* flagSets[] = {"", "-", "+", " ", "#", "0", "-+", "+0", " #0"};
    const char* sizes[] = {"", "3", "12"};
    const char* precisions[] = {"", ".0", ".1", ".4", ".17"};
    const int integers[] = {0, 1, -1, 42, -9876, INT_MAX, INT_MIN};
    const double reals[] = {0.0, -0.0, 1.0, 0.5, -2.5, 1e-5, 123456.789, 9.9999995, 1e21, -3.3e-300, 5e-324};
    for (const char* flags : flagSets) {
        for (const char* width : sizes) {
            for (const char* precision : precisions) {
                for (const char conversion : std::string("diuoxX")) {
                    const std::string format = std::string("%") + flags + width + precision + conversion;
                    for (int value : integers) {
                        char expected[128];
                        std::snprintf(expected, sizeof expected, format.c_str(), value);
                        EXPECT_EQ(formatNarrow(format, value), expected) << format << " " << value;
                    }
                }
                for (const char conversion : std::string("feEgG")) {
                    const std::string format = std::string("%") + flags + width + precision + conversion;
                    for (double value : reals) {
                        char expected[512];
                        std::snprintf(expected, sizeof expected, format.c_str(), value);
                        EXPECT_EQ(formatNarrow(format, value), expected) << format << " " << value;
                    }
                }
            }
        }
    }
}

// Which arguments a fixed-point conversion shows and with how many decimals,
// the arguments handed out as the formatting hands them out.
TEST(FormatTest, FixedDecimalsFollowTheConversionThatReadsEachArgument) {
    struct DecimalsCase {
        const wchar_t* format;
        std::size_t argCount;
        std::vector<int> expected;
    };
    const DecimalsCase cases[] = {
        {L"|Time: %.0f s|", 1, {0}},
        {L"%.0f %.2F %f %e %g %d", 6, {0, 2, 6, -1, -1, -1}},
        {L"%% %5.1f %y %.3f", 2, {1, 3}},     // "%%" and an unknown letter read nothing
        {L"%*.0f %.*f", 4, {-1, 0, -1, -1}},  // widths and precisions from arguments
        {L"%.0f", 3, {0, -1, -1}},            // arguments past the format are never shown
        {L"%.0f %*.1f", 2, {0, -1}},          // too few left: the rest are not read as numbers
        {L"%.0f %.", 1, {0}},                 // a cut conversion at the end
        {L"", 0, {}},
    };
    for (const DecimalsCase& c : cases)
        EXPECT_EQ(fixedDecimalsOfArgs(c.format, c.argCount), c.expected)
            << testing::PrintToString(std::wstring(c.format));

    // A value rounded half to even to those decimals prints the same text:
    // what a display keyed on whole seconds relies on.
    for (const wchar_t* format : {L"%.0f", L"%+05.0f", L"%#.0F"}) {
        ASSERT_EQ(fixedDecimalsOfArgs(format, 1), std::vector<int>{0});
        for (double value : {0.0, -0.0, 0.49999999, 0.5, 1.5, 2.5, -0.5, -2.5, 3.0000001, 59.99, 1e9 + 0.5}) {
            EXPECT_EQ(formatWide(format, value), formatWide(format, std::nearbyint(value)))
                << testing::PrintToString(std::wstring(format)) << " " << value;
        }
        for (int step = 0; step < 400; ++step) {
            const double value = step * 0.0125 - 2.5;
            EXPECT_EQ(formatWide(format, value), formatWide(format, std::nearbyint(value)))
                << testing::PrintToString(std::wstring(format)) << " " << value;
        }
    }
}
}  // namespace
}  // namespace Orvo
