// The DrawText layout on a font whose every character is 10 pixels wide and
// whose lines are 20 pixels high: line breaks, word breaks, alignment of
// lines and of the whole block, the measured rectangle and the result.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/text/text_layout.h"

namespace platform::gfx {
namespace {

// Fixed numbers let each expected position be worked out by hand: without kerning, character i of
// a line starts at the line's x plus 10 * i, and line n lies 20 * n below the first.
class FixedMetrics : public TextMetrics {
public:
    float advance(uint32_t) override { return 10.0f; }
    // Only the ordered pair A then V is pulled together; V then A gives 0, so the rows of the
    // table, which use neither letter, are free of kerning.
    float kerning(uint32_t left, uint32_t right) override { return left == 'A' && right == 'V' ? -3.0f : 0.0f; }
    int32_t lineHeight() override { return 20; }
};

// One laid-out line: its characters after breaks and dropped blanks, and the position of its top
// left corner in the coordinates of the rectangle, not relative to it.
struct ExpectedLine {
    std::string text;
    float x, y;
};

struct LayoutCase {
    const char* name;
    std::wstring text;
    uint32_t flags;
    std::vector<ExpectedLine> lines;
    // Edges in the order left, top, right, bottom: "abc" centred gives {45, 20, 75, 40}, 30 wide
    // and 20 high.
    Rect measured;
    // In each row this equals measured.bottom minus 20, the top of kRect: the wrapped block
    // centred both ways ends at 90 and returns 70, although its text is just 40 high.
    int32_t height;
};

// Turns the placed characters back into a narrow string that gtest can compare and print. Code
// points from 128 up become '?', so a cast cannot fold them into some other character.
std::string lineText(const TextLine& line) {
    std::string s;
    for (const PlacedChar& c : line.chars) s += c.codePoint < 128 ? char(c.codePoint) : '?';
    return s;
}

// The rectangle of every case: 100 x 100 at (10, 20).
constexpr Rect kRect{10, 20, 110, 120};

TEST(TextLayoutTest, Table) {
    // Worked from kRect, 100 wide and 100 high: "aaaa bbbb" is 90 wide, so centring puts it at 10
    // + 5 = 15, while "cccc" is 40 wide and starts at 10 + 30 = 40. The two lines are 40 high
    // together, so the block starts at 20 + 30 = 50. Empty text gives no lines and a rectangle of
    // no size at the top left corner, whatever the alignment flags, whereas a lone line feed still
    // takes one line's height.
    const LayoutCase cases[] = {
        {"left top", L"abc", DT_LEFT | DT_TOP, {{"abc", 10, 20}}, {10, 20, 40, 40}, 20},
        {"center", L"abc", DT_CENTER, {{"abc", 45, 20}}, {45, 20, 75, 40}, 20},
        {"right", L"abc", DT_RIGHT, {{"abc", 80, 20}}, {80, 20, 110, 40}, 20},
        {"right wins over center", L"abc", DT_RIGHT | DT_CENTER, {{"abc", 80, 20}}, {80, 20, 110, 40}, 20},
        // With DT_VCENTER or DT_BOTTOM the result reaches from the top of the
        // rectangle to the bottom of the text.
        {"vcenter", L"abc", DT_VCENTER, {{"abc", 10, 60}}, {10, 60, 40, 80}, 60},
        {"bottom", L"abc", DT_BOTTOM, {{"abc", 10, 100}}, {10, 100, 40, 120}, 100},
        {"bottom wins over vcenter", L"abc", DT_BOTTOM | DT_VCENTER, {{"abc", 10, 100}}, {10, 100, 40, 120}, 100},
        {"line feed", L"a\nbc", 0, {{"a", 10, 20}, {"bc", 10, 40}}, {10, 20, 30, 60}, 40},
        {"cr lf counts once, cr alone breaks",
         L"a\r\nb\rc",
         0,
         {{"a", 10, 20}, {"b", 10, 40}, {"c", 10, 60}},
         {10, 20, 20, 80},
         60},
        {"empty line between lines stays",
         L"a\n\nb",
         0,
         {{"a", 10, 20}, {"", 10, 40}, {"b", 10, 60}},
         {10, 20, 20, 80},
         60},
        {"break at the end adds no line", L"a\n", 0, {{"a", 10, 20}}, {10, 20, 20, 40}, 20},
        {"a lone line feed is one empty line", L"\n", 0, {{"", 10, 20}}, {10, 20, 10, 40}, 20},
        {"empty text", L"", DT_VCENTER | DT_CENTER, {}, {10, 20, 10, 20}, 0},
        {"single line ignores breaks", L"a\nb\r\nc", DT_SINGLELINE, {{"abc", 10, 20}}, {10, 20, 40, 40}, 20},
        {"single line ignores word break",
         L"aaaa bbbb cccc",
         DT_SINGLELINE | DT_WORDBREAK,
         {{"aaaa bbbb cccc", 10, 20}},
         {10, 20, 150, 40},
         20},
        {"no word break: one long line", L"aaaa bbbb cccc", 0, {{"aaaa bbbb cccc", 10, 20}}, {10, 20, 150, 40}, 20},
        {"word break at the width",
         L"aaaa bbbb cccc",
         DT_WORDBREAK,
         {{"aaaa bbbb", 10, 20}, {"cccc", 10, 40}},
         {10, 20, 100, 60},
         40},
        {"a word exactly filling the line fits",
         L"aaaaa bbbb",
         DT_WORDBREAK,
         {{"aaaaa bbbb", 10, 20}},
         {10, 20, 110, 40},
         20},
        {"wrapped block centred both ways",
         L"aaaa bbbb cccc",
         DT_WORDBREAK | DT_CENTER | DT_VCENTER,
         {{"aaaa bbbb", 15, 50}, {"cccc", 40, 70}},
         {15, 50, 105, 90},
         70},
        {"wrapped block at the bottom, right",
         L"aaaa bbbb cccc",
         DT_WORDBREAK | DT_RIGHT | DT_BOTTOM,
         {{"aaaa bbbb", 20, 80}, {"cccc", 70, 100}},
         {20, 80, 110, 120},
         100},
        {"a word wider than the rectangle stays whole",
         L"aaaaaaaaaaaa b",
         DT_WORDBREAK,
         {{"aaaaaaaaaaaa", 10, 20}, {"b", 10, 40}},
         {10, 20, 130, 60},
         40},
        {"spaces inside a line are kept", L"a  b", 0, {{"a  b", 10, 20}}, {10, 20, 50, 40}, 20},
        {"leading blanks stay, blanks at a break go",
         L"  aaaa bbbb cccc",
         DT_WORDBREAK,
         {{"  aaaa", 10, 20}, {"bbbb cccc", 10, 40}},
         {10, 20, 100, 60},
         40},
        {"word break and line feeds",
         L"aaaa bbbb cccc\ndd",
         DT_WORDBREAK,
         {{"aaaa bbbb", 10, 20}, {"cccc", 10, 40}, {"dd", 10, 60}},
         {10, 20, 100, 80},
         60},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        FixedMetrics metrics;
        const TextLayoutResult r = layoutText(c.text, kRect, c.flags, metrics);
        // The loop below indexes r.lines by the expected count, so a wrong count has to end the
        // test here; the rows after it are then not run.
        ASSERT_EQ(r.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(lineText(r.lines[i]), c.lines[i].text) << "line " << i;
            // Exact comparison of floats works because the expected coordinates are small whole
            // numbers, which a float holds without rounding. A row that leads to fractions would
            // need a tolerance.
            EXPECT_EQ(r.lines[i].x, c.lines[i].x) << "line " << i;
            EXPECT_EQ(r.lines[i].y, c.lines[i].y) << "line " << i;
        }
        EXPECT_EQ(r.measured, c.measured)
            << r.measured.left << "," << r.measured.top << "," << r.measured.right << "," << r.measured.bottom;
        EXPECT_EQ(r.height, c.height);
    }
}

TEST(TextLayoutTest, HyphenatedWordBreaksAfterItsHyphen) {
    FixedMetrics metrics;
    // At 80 wide, "well-known" (100) does not fit, so the break after the hyphen is used. "known
    // fact" is 100 wide as well, so "fact" gets a third line.
    const Rect narrow{0, 0, 80, 100};
    const TextLayoutResult r = layoutText(L"well-known fact", narrow, DT_WORDBREAK, metrics);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(lineText(r.lines[0]), "well-");
    EXPECT_EQ(lineText(r.lines[1]), "known");
    EXPECT_EQ(lineText(r.lines[2]), "fact");
    // Wide enough: the hyphen joins without a gap.
    const TextLayoutResult wide = layoutText(L"well-known fact", Rect{0, 0, 100, 100}, DT_WORDBREAK, metrics);
    // "well-known" fills the 100 exactly and stays whole; adding " fact" would make 150, hence two
    // lines.
    ASSERT_EQ(wide.lines.size(), 2u);
    EXPECT_EQ(lineText(wide.lines[0]), "well-known");
}

TEST(TextLayoutTest, PenPositionsTabsAndKerning) {
    FixedMetrics metrics;
    struct Case {
        const char* name;
        std::wstring text;
        uint32_t flags;
        // The left edge of each character in the first line. A tab needs its own entry, since it
        // is placed as a character too.
        std::vector<float> xs;
    };
    // Lines start at x = 10. In "AVA" the V lands at 10 + 10 - 3 = 17 and the last A at 27, as V
    // then A has no kerning. With expanded tabs the tab itself sits at 20 and the next stop is 10
    // + 8 * 10 = 90.
    const Case cases[] = {
        {"plain advances", L"abc", 0, {10, 20, 30}},
        {"kerning pulls the pair together", L"AVA", 0, {10, 17, 27}},
        {"a tab is one space", L"a\tb", 0, {10, 20, 30}},
        // Stops every eight space widths from the line's start.
        {"expanded tab goes to the next stop", L"a\tb", DT_EXPANDTABS, {10, 20, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayoutResult r = layoutText(c.text, kRect, c.flags, metrics);
        ASSERT_EQ(r.lines.size(), 1u);
        // The sizes must agree before the loop indexes chars by the length of xs.
        ASSERT_EQ(r.lines[0].chars.size(), c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i) EXPECT_EQ(r.lines[0].chars[i].x, c.xs[i]) << i;
    }
}

TEST(TextLayoutTest, DecodesSurrogatePairsAndReplacesLoneOnes) {
    // One UTF-16 unit per element, also where wchar_t is wider. The pair gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600. The low half after it has no partner left, and the high half at the
    // very end must be replaced without reading past the string.
    const std::wstring text = {L'a', wchar_t(0xD83D), wchar_t(0xDE00), wchar_t(0xDC00), L'b', wchar_t(0xD800)};
    EXPECT_EQ(decodeUtf16(text), (std::vector<uint32_t>{'a', 0x1F600, 0xFFFD, 'b', 0xFFFD}));
}

}  // namespace
}  // namespace platform::gfx
