/*
 * Checks the conversions between wide text and Windows-1252, UTF-8 and UTF-16LE, and the
 * ASCII-only case functions. Wide strings hold UTF-16 code units, so a character above U+FFFF
 * takes two elements whatever the size of wchar_t. Broken input does not stop a conversion: UTF-8
 * gets U+FFFD in its place, Windows-1252 a blank. The UTF-8 tests run decoder and validity check
 * on the same cases, so that the two have to agree.
 */
#include "platform/os/text.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::os {
namespace {

// Bytes 81, 8D, 8F, 90 and 9D have no character in the code page and map to the control character
// of the same number, so that no byte is lost on the way back.
TEST(Windows1252, HighControlRangeMapsToTheCodePageCharacters) {
    const wchar_t expected[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (int b = 0x80; b <= 0x9F; ++b) {
        EXPECT_EQ(ansiCharToWide(static_cast<unsigned char>(b)), expected[b - 0x80]) << "byte " << b;
    }
}

TEST(Windows1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    // The counter is an int because an unsigned char could not reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::wstring wide = ansiToWide(all);
    ASSERT_EQ(wide.size(), 256u);
    for (int b = 0; b < 256; ++b) {
        // Outside 0x80 to 0x9F a byte equals its code point; the range between has its own test
        // above.
        if (b < 0x80 || b >= 0xA0) {
            EXPECT_EQ(wide[b], static_cast<wchar_t>(b));
        }
    }
    EXPECT_EQ(wideToAnsi(wide), all);
}

TEST(Windows1252, UnmappableCharactersBecomeBlanks) {
    // U+0080 and U+009F are not in the code page: their bytes mean other characters.
    EXPECT_EQ(wideToAnsi(L"a\x4E2D"
                         L"b\x0080\x009F\xD83D"),
              "a b   ");
    // For a single character the answer is 0 when the code page lacks it, where the string form
    // writes a blank.
    EXPECT_EQ(wideCharToAnsi(L'\x4E2D'), 0);
    EXPECT_EQ(wideCharToAnsi(L'\x20AC'), 0x80);
    EXPECT_EQ(wideCharToAnsi(L'\x00E4'), 0xE4);
    // An embedded NUL stays a NUL rather than turning into a blank.
    EXPECT_EQ(wideToAnsi(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
}

// The tests convert in one direction or the other, so either text can be the input and the other
// the expected result.
struct Utf8Case {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

// The number of replacements matters. A cut-off but so far valid start is replaced as one: E2 82
// gives a single U+FFFD. Where the second byte already cannot follow the lead, each byte counts by
// itself: E0 80 AF gives three, because E0 needs A0 to BF next.
TEST(Utf8, DecodesValidAndReplacesInvalidSequences) {
    const Utf8Case cases[] = {
        {"ascii", "abc", L"abc"},
        {"two bytes", "\xC3\xA4", L"\x00E4"},
        {"three bytes", "\xE2\x82\xAC", L"\x20AC"},
        {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
        {"highest code point", "\xF4\x8F\xBF\xBF", L"\xDBFF\xDFFF"},
        {"stray continuation byte",
         "a\x80"
         "b",
         L"a\xFFFD"
         L"b"},
        {"overlong slash", "\xC0\xAF", L"\xFFFD\xFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", L"\xFFFD\xFFFD\xFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"truncated at the end", "a\xE2\x82", L"a\xFFFD"},
        {"truncated before ascii",
         "\xE2\x82"
         "b",
         L"\xFFFD"
         L"b"},
        {"invalid lead byte",
         "\xFF"
         "a",
         L"\xFFFD"
         L"a"},
        // Long runs of ASCII go eight bytes at a time; what follows them
        // must read the same.
        {"sequences between long ascii runs", "abcdefghij\xC3\xA4klmnopqrstuvw\xF0\x9F\x98\x80xyz0123456789\xE2\x82",
         L"abcdefghij\x00E4klmnopqrstuvw\xD83D\xDE00xyz0123456789\xFFFD"},
        {"broken sequence after eight ascii bytes", "12345678\xE2\x82zz", L"12345678\xFFFDzz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToWide(c.utf8), c.wide) << c.name;
        // No case spells U+FFFD itself: a replacement is a broken sequence.
        EXPECT_EQ(isValidUtf8(c.utf8), c.wide.find(L'\xFFFD') == std::wstring::npos) << c.name;
    }
    // U+FFFD in the input is an ordinary valid character, so decoded text that contains it does
    // not prove the input was broken.
    EXPECT_TRUE(isValidUtf8("\xEF\xBF\xBD")) << "U+FFFD spelt out";
    EXPECT_TRUE(isValidUtf8(""));
}

// Every sequence at every place of an eight-byte step, between runs of
// ASCII, and at the very end: the steps over ASCII and the short path of
// two-byte characters must read as the plain decoding does.
TEST(Utf8, SequencesReadTheSameWhereverTheyStandInTheText) {
    const Utf8Case cases[] = {
        {"two bytes", "\xC3\xA4", L"\x00E4"},
        {"lowest two bytes", "\xC2\x80", L"\x0080"},
        {"highest two bytes", "\xDF\xBF", L"\x07FF"},
        {"two-byte lead before ascii",
         "\xC3"
         "a",
         L"\xFFFD"
         L"a"},
        {"two-byte lead before a lead", "\xC3\xC3\xA4", L"\xFFFD\x00E4"},
        {"overlong two bytes", "\xC1\xBF", L"\xFFFD\xFFFD"},
        {"three bytes", "\xE2\x82\xAC", L"\x20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
        {"encoded surrogate", "\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},
        {"stray continuation", "\x80", L"\xFFFD"},
        {"umlauts in a row", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", L"\x00E4\x00F6\x00FC\x00DF"},
    };
    for (const auto& c : cases) {
        // Lengths 0 to 17 put the sequence at each offset of an eight-byte step at least twice,
        // including after one and two full steps.
        for (std::size_t before = 0; before <= 17; ++before) {
            // With nothing after it the sequence stands at the very end; one character leaves a
            // short rest, nine more than a whole step.
            for (std::size_t after : {std::size_t(0), std::size_t(1), std::size_t(9)}) {
                const std::string utf8 = std::string(before, 'x') + c.utf8 + std::string(after, 'y');
                const std::wstring wide = std::wstring(before, L'x') + c.wide + std::wstring(after, L'y');
                EXPECT_EQ(utf8ToWide(utf8), wide) << c.name << ", " << before << " before, " << after << " after";
                EXPECT_EQ(isValidUtf8(utf8), wide.find(L'\xFFFD') == std::wstring::npos)
                    << c.name << ", " << before << " before, " << after << " after";
            }
        }
        // One whole character cut short at the end is one replacement.
        const auto lead = static_cast<unsigned char>(c.utf8[0]);
        // The lead byte gives the length its character should have. The condition below uses it to
        // leave out cases with several characters: the row of umlauts is 8 bytes long but its lead
        // says 2.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const bool whole = c.wide.find(L'\xFFFD') == std::wstring::npos;
        if (whole && lead >= 0xC2 && c.utf8.size() == length) {
            // Eight ASCII bytes come first, so the cut character begins right after a full step.
            // E2 82 AC loses its AC and the remaining two bytes give one replacement.
            EXPECT_EQ(utf8ToWide("abcdefgh" + c.utf8.substr(0, c.utf8.size() - 1)), L"abcdefgh\xFFFD") << c.name;
        }
    }
}

// A surrogate without its partner becomes EF BF BD, the UTF-8 form of U+FFFD, and the character
// after it is kept. A reversed pair is two lone surrogates and gives two replacements.
TEST(Utf8, EncodesPairsAndReplacesLoneSurrogates) {
    const Utf8Case cases[] = {
        {"pair combined", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
        {"lone high at the end", "a\xEF\xBF\xBD", L"a\xD83D"},
        {"lone low",
         "\xEF\xBF\xBD"
         "a",
         L"\xDE00"
         L"a"},
        {"reversed pair", "\xEF\xBF\xBD\xEF\xBF\xBD", L"\xDE00\xD83D"},
        {"high before ascii",
         "\xEF\xBF\xBD"
         "b",
         L"\xD83D"
         L"b"},
        {"latin and euro", "\xC3\xA4\xE2\x82\xAC", L"\x00E4\x20AC"},
    };
    for (const auto& c : cases) EXPECT_EQ(wideToUtf8(c.wide), c.utf8) << c.name;
}

TEST(Utf16le, ConvertsBothWaysAndDropsADanglingByte) {
    std::string bytes;
    appendUtf16le(bytes, L"A\x20AC\xD83D\xDE00");
    // The length is given because the bytes contain NULs. The low byte comes first, so U+20AC is
    // stored as AC 20.
    EXPECT_EQ(bytes, std::string("A\0\xAC\x20\x3D\xD8\x00\xDE", 8));
    EXPECT_EQ(utf16leToWide(bytes.data(), bytes.size()), L"A\x20AC\xD83D\xDE00");
    // Three bytes are one whole unit and half of the next; the half is dropped.
    EXPECT_EQ(utf16leToWide(bytes.data(), 3), L"A");
    // A null pointer gives an empty text even with a length other than 0.
    EXPECT_EQ(utf16leToWide(nullptr, 4), L"");
}

TEST(AsciiCase, OnlyTouchesLatinLetters) {
    // "@" and "[" stand directly before A and after Z in ASCII, so a range check that is off by
    // one would change them.
    EXPECT_EQ(asciiToLower(L"ABC xyz \x00C4\x0130[@"), L"abc xyz \x00C4\x0130[@");
    EXPECT_TRUE(equalsAsciiNoCase(L"Data\\MENU", L"data\\menu"));
    EXPECT_FALSE(equalsAsciiNoCase(L"\x00C4", L"\x00E4"));
    EXPECT_FALSE(equalsAsciiNoCase(L"abc", L"abcd"));
}

}  // namespace
}  // namespace platform::os
