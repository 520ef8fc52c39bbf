#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/resources/fonts/text.h"

namespace Orvo {
namespace {

Text makeText(const std::wstring& string) { return Text(L"T", L"DE", {string}); }

TEST(TextTest, ReadsNameLanguageAndLinesFromTheNode) {
    struct Case {
        const wchar_t* config;
        const wchar_t* name;
        const wchar_t* language;
        std::vector<std::wstring> lines;
        const wchar_t* string;
    };
    const Case cases[] = {
        {L"<TEXT NAME=\"EMPTY\" LANG=\"DE\"></TEXT>", L"EMPTY", L"DE", {}, L""},
        {L"<TEXT NAME=\"ABC\" LANG=\"EN\">\"|a|\" \"|b|\" \"|c|\"</TEXT>", L"ABC", L"EN", {L"a", L"b", L"c"}, L"abc"},
        {L"<TEXT NAME=\"NOLANG\">\"|x |\"\"| y|\"</TEXT>", L"NOLANG", L"", {L"x ", L" y"}, L"x  y"},
        // Lines cut again from the joined string: empty ones anywhere, one
        // empty line against none.
        {L"<TEXT NAME=\"GAPS\">\"||\" \"|a|\" \"||\" \"||\"</TEXT>", L"GAPS", L"", {L"", L"a", L"", L""}, L"a"},
        {L"<TEXT NAME=\"ONE\">\"||\"</TEXT>", L"ONE", L"", {L""}, L""},
        {L"<TEXT NAME=\"LONG\">\"|Eine Zeile, lang genug für den Speicher|\"</TEXT>",
         L"LONG",
         L"",
         {L"Eine Zeile, lang genug für den Speicher"},
         L"Eine Zeile, lang genug für den Speicher"},
    };
    for (const Case& c : cases) {
        XMLNode node;
        ASSERT_TRUE(loadConfigText(node, c.config));
        const Text text(node);
        EXPECT_EQ(text.getName(), c.name);
        EXPECT_EQ(text.getLanguage(), c.language);
        EXPECT_EQ(text.getLines(), c.lines);
        EXPECT_EQ(text.getString(), c.string);
    }
}

TEST(TextTest, NodeWithoutNameIsNamedAfterItsId) {
    XMLNode node;
    ASSERT_TRUE(loadConfigText(node, L"<TEXT LANG=\"DE\">\"|x|\"</TEXT>"));
    const Text text(node);
    EXPECT_EQ(text.getName(), std::to_wstring(text.getID()));
}

TEST(TextTest, FormatUsesTheStringAsFormat) {
    const Text text(L"SCORE", L"DE", {L"%s hat ", L"%d Punkte (%.1f%%)"});
    EXPECT_EQ(text.format(3, L"Anna", 120, 99.5), L"Anna hat 120 Punkte (99.5%)");
    // The typed arguments decide, whatever count the caller names.
    EXPECT_EQ(text.format(7, L"Anna", 120, 99.5), L"Anna hat 120 Punkte (99.5%)");
    EXPECT_EQ(text.format(0), L"%s hat %d Punkte (%.1f%)");
    // A data text whose conversions do not fit the arguments shows them.
    EXPECT_EQ(text.format(3, 120, L"Anna", 99.5), L"%s hat %d Punkte (99.5%)");
    EXPECT_EQ(makeText(L"%n%s").format(1, L"x"), L"%nx");
    EXPECT_EQ(makeText(L"").format(1, 5), L"");
}

TEST(TextTest, FormatEndsAtATerminator) {
    EXPECT_EQ(makeText(L"ab%cde").format(1, 0), L"ab");
    EXPECT_EQ(makeText(L"%c").format(1, L'\0'), L"");
}

// Output is cut to the buffer that the string's length selects, minus its
// terminator.
TEST(TextTest, FormatOutputIsLimitedByTheStringLength) {
    struct Case {
        std::size_t stringLength;
        std::size_t limit;
    };
    const Case cases[] = {{6, 255},    {63, 255},   {64, 511},   {255, 511},
                          {256, 1023}, {511, 1023}, {512, 2047}, {5000, 2047}};
    for (const Case& c : cases) {
        // "%3000d" and filler to the wanted length: always longer than the limit.
        const std::wstring format = L"%3000d" + std::wstring(c.stringLength - 6, L'x');
        ASSERT_EQ(format.size(), c.stringLength);
        const Text text(L"LONG", L"DE", {format});
        const std::wstring result = text.format(1, 7);
        EXPECT_EQ(result.size(), c.limit) << c.stringLength;
        EXPECT_EQ(result.find_first_not_of(L' '), c.limit < 3000 ? std::wstring::npos : 2999u);
        EXPECT_EQ(Text::outputLimit(c.stringLength), c.limit);
    }
    // Output shorter than the limit is complete.
    const std::wstring filler(63, L'y');
    EXPECT_EQ(Text(L"T", L"DE", {filler}).format(0), filler);
}

}  // namespace
}  // namespace Orvo
