/*
 * Checks bitmap fonts without a graphics device: how glyph descriptions are read, how characters
 * are chosen and packed onto pages, and how text is broken, aligned, clipped and measured.
 * Descriptions are parsed from text, loaded into the font interface and examined through the glyph
 * data or through a text object that is laid out by hand. Packing is tested on a table of
 * characters whose flags and widths the tests set themselves. The interfaces are singletons, so
 * the fixture resets them before and after each test, and font pointers end with that reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/resources/fonts/bitmap_font.h"
#include "engine/resources/fonts/bitmap_font_data.h"
#include "engine/resources/fonts/bitmap_font_generator.h"
#include "engine/resources/fonts/bitmap_font_interface.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "platform/gfx/text/text_layout.h"

namespace Orvo {
namespace {

using platform::gfx::Rect;

// Collects what the log would show.
struct LogCapture : LogConsole {
    // The log keeps a raw pointer to this object. The destructor sets the console to null and does
    // not restore an earlier one, so captures must not be nested.
    LogCapture() { MyLogger_buff::getInstance().setConsole(this); }
    ~LogCapture() override { MyLogger_buff::getInstance().setConsole(nullptr); }
    void setTextAttribute(uint16_t) override {}
    void write(std::wstring_view text) override { lines += text; }
    void show(bool) override {}
    bool contains(const std::wstring& part) {
        // The log is buffered; without the flush the last message might not have reached write()
        // yet.
        MyLogger_buff::getInstance().pubsync();
        return lines.find(part) != std::wstring::npos;
    }
    std::wstring lines;
};

// A parse error is reported but does not stop the test, which goes on with whatever the node
// holds.
XMLNode parse(const std::wstring& text) {
    XMLNode root;
    EXPECT_TRUE(loadConfigText(root, text));
    return root;
}

// Glyph 0 is '?'; advances: ? 5, a 6, b 7, - 3, / 3, space 4, c 8. Natural
// size 10, so a font 10 high draws at scale 1 with lines 10 high.
const wchar_t* const GLYPHS =
    LR"(
<BITMAPFONT_DATA NAME="Glyphs" ZERO_SIZE="10">
    <LETTER TYPE="?" L="0" T="0" W="5" H="10"/>
    <LETTER TYPE="a" L="10" T="0" W="6" H="10"/>
    <LETTER TYPE="b" L="20" T="0" R="27" B="10"/>
    <LETTER TYPE="-" L="30" T="0" W="3" H="10"/>
    <LETTER TYPE="/" L="35" T="0" W="3" H="10"/>
    <LETTER TYPE=" " L="40" T="0" W="4" H="10" ABC="0 0 4"/>
    <LETTER L="50" T="0" W="8" H="10"><TYPE> "|c|" </TYPE></LETTER>
</BITMAPFONT_DATA>)";

class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Runs on both sides of a test, so neither fonts nor a keyboard layout left by another test
    // can change the result.
    static void reset() {
        D3DXFontInterface::resetForTests();
        D3DInterface::resetForTests();
        TastaturLayoutManager::resetInstance();
    }

    D3DXFontInterface& fonts() { return *D3DXFontInterface::getInstance(); }
    BitmapFontInterface& bitmaps() { return *fonts().getBitmapFontInterface(); }

    // Loads the font "F" on the glyphs above at scale 1 and the style "S" for drawing by name. The
    // extra text is added behind them in the same description. Fonts are loaded but not created,
    // because that would need a device. The pointer returned belongs to the font interface.
    BitmapFont* loadFont(const std::wstring& extra = L"") {
        XMLNode root =
            parse(std::wstring(L"<FONTS><FONTSTYLE NAME=\"S\"/>") + GLYPHS +
                  L"<BITMAPFONT NAME=\"F\" BITMAPFONT_DATA=\"Glyphs\" HEIGHT=\"10\" SCALE_WITH_SCREEN=\"0\"/>" + extra +
                  L"</FONTS>");
        fonts().loadFonts(root);
        return dynamic_cast<BitmapFont*>(fonts().getFont(L"F"));
    }

    // Fills the text object directly and calls layout(), which makes lines and quads available
    // that drawing would not show. The member font has to be set first. A scale of -1 leaves the
    // font's own scale as it is; a positive one multiplies it.
    BitmapFontText lay(const std::wstring& text, Rect rect, uint32_t flags, float scale = -1.0f) {
        BitmapFontText laid;
        laid.font = font;
        laid.text = text;
        laid.rect = rect;
        laid.flags = flags;
        laid.textScale = scale;
        laid.layout();
        return laid;
    }

    // Left edges of every quad, line by line.
    static std::vector<std::vector<float>> lefts(const BitmapFontText& text) {
        std::vector<std::vector<float>> out;
        for (const BitmapTextLine& line : text.lines) {
            out.emplace_back();
            for (const BitmapGlyphQuad& quad : line.quads) out.back().push_back(quad.destination.x_min);
        }
        return out;
    }

    BitmapFont* font = nullptr;
};

using Lefts = std::vector<std::vector<float>>;

// Without ABC the advance is the cell width: a and c are 0 and b is the width, given by W or by R
// - L (27 - 20 = 7). The space sets ABC to 0 0 4, so it advances by 4 with no width of its own in
// b.
TEST_F(BitmapFontTest, DescriptionLettersGiveCellsAndWidths) {
    XMLNode node = parse(GLYPHS);
    BitmapFontData data(node);
    EXPECT_TRUE(data.isValid());
    EXPECT_EQ(data.getName(), L"Glyphs");
    EXPECT_FLOAT_EQ(data.getZeroSize(), 0.1f);
    ASSERT_EQ(data.getGlyphs().size(), 7u);
    struct Case {
        wchar_t character;
        Rect cell;
        float width, height, a, b, c;
    };
    const Case cases[] = {
        {L'a', {10, 0, 16, 10}, 6, 10, 0, 6, 0},  // W and H
        {L'b', {20, 0, 27, 10}, 7, 10, 0, 7, 0},  // R and B
        {L' ', {40, 0, 44, 10}, 4, 10, 0, 0, 4},  // ABC
        {L'c', {50, 0, 58, 10}, 8, 10, 0, 8, 0},  // character from a TYPE child
        {L'z', {0, 0, 5, 10}, 5, 10, 0, 5, 0},    // no glyph of its own: glyph 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(1, c.character)));
        const BitmapGlyph* glyph = data.findGlyph(c.character);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->cell, c.cell);
        EXPECT_FLOAT_EQ(glyph->width, c.width);
        EXPECT_FLOAT_EQ(glyph->height, c.height);
        EXPECT_FLOAT_EQ(glyph->a, c.a);
        EXPECT_FLOAT_EQ(glyph->b, c.b);
        EXPECT_FLOAT_EQ(glyph->c, c.c);
        EXPECT_EQ(glyph->texture, nullptr);
    }
}

// Both letters for "A" become glyphs, which makes 3 with "B", but the character leads to the later
// one, number 2. Glyph 0 stays in the list and is then found only as the fallback. OFFSETS with
// three values leaves the bottom at 0, and a missing ZERO_SIZE gives the factor 1.
TEST_F(BitmapFontTest, DescriptionDefaultsOffsetsAndSkippedLetters) {
    XMLNode node = parse(
        LR"(
        <BITMAPFONT_DATA OFFSETS="-1 -2 3">
            <LETTER TYPE="A" L="0" T="0" W="10" H="12"/>
            <LETTER L="1"/>
            <LETTER TYPE="" L="2"/>
            <LETTER TYPE="B" ABC="2"/>
            <LETTER TYPE="A" L="20" W="4" H="4"/>
        </BITMAPFONT_DATA>)");
    BitmapFontData data(node);
    EXPECT_TRUE(data.isValid());
    // Unnamed data is named after its id.
    EXPECT_EQ(data.getName(), std::to_wstring(data.getID()));
    EXPECT_FLOAT_EQ(data.getZeroSize(), 1.0f);
    EXPECT_FLOAT_EQ(data.getOffsets().left, -1.0f);
    EXPECT_FLOAT_EQ(data.getOffsets().top, -2.0f);
    EXPECT_FLOAT_EQ(data.getOffsets().right, 3.0f);
    EXPECT_FLOAT_EQ(data.getOffsets().bottom, 0.0f);
    // Letters without a character are skipped; a later letter of a character wins.
    ASSERT_EQ(data.getGlyphs().size(), 3u);
    EXPECT_EQ(data.getGlyphNumber(L'A'), 2);
    EXPECT_EQ(data.findGlyph(L'A')->cell, (Rect{20, 0, 24, 4}));
    // ABC with one value sets only A; B keeps the cell width (0 here).
    const BitmapGlyph* b = data.findGlyph(L'B');
    EXPECT_FLOAT_EQ(b->a, 2.0f);
    EXPECT_FLOAT_EQ(b->b, 0.0f);
}

TEST_F(BitmapFontTest, TableCoversEveryUnitAndBoundsLookups) {
    XMLNode node =
        parse(LR"(<BITMAPFONT_DATA><LETTER TYPE="x" W="1"/><LETTER TYPE="&#xFFFF;" W="2"/></BITMAPFONT_DATA>)");
    XMLNode& letter = *node.getChild(L"LETTER", 1);
    // U+FFFF is not a legal XML character, so the value is set on the node and the test does not
    // depend on what the parser makes of the reference.
    letter.findAttribute(L"TYPE")->setValue(std::wstring(1, wchar_t(0xFFFF)));
    BitmapFontData data(node);
    EXPECT_EQ(data.getGlyphNumber(0xFFFF), 1);
    // 0xFFFF is the last code in the table; higher ones give number 0 instead of reading past its
    // end. getGlyph takes a number and has no such fallback: outside the list it gives null.
    EXPECT_EQ(data.getGlyphNumber(0x10000), 0);
    EXPECT_EQ(data.getGlyphNumber(0xFFFFFFFFu), 0);
    EXPECT_EQ(data.getGlyph(-1), nullptr);
    EXPECT_EQ(data.getGlyph(2), nullptr);
    EXPECT_NE(data.getGlyph(1), nullptr);

    BitmapFontData empty;
    EXPECT_FALSE(empty.isValid());
    // The fallback to glyph 0 needs a glyph 0, so empty data gives null and callers have to expect
    // that.
    EXPECT_EQ(empty.findGlyph(L'x'), nullptr);
    EXPECT_EQ(empty.findGlyph(0xFFFF), nullptr);
}

TEST_F(BitmapFontTest, BadDescriptionValuesAreLoggedAndRefused) {
    // Has to exist before the data is built, because the messages are written by the constructor.
    LogCapture log;
    XMLNode zero = parse(LR"(<BITMAPFONT_DATA NAME="Z" ZERO_SIZE="0"/>)");
    BitmapFontData zeroData(zero);
    // The zero size is stored as a reciprocal, so 0 would mean a division by zero; the factor 1
    // takes its place.
    EXPECT_FLOAT_EQ(zeroData.getZeroSize(), 1.0f);
    EXPECT_TRUE(log.contains(L"ZERO_SIZE"));

    // Glyph numbers are 16-bit signed: letters beyond 32768 glyphs are refused.
    XMLNode many(L"BITMAPFONT_DATA");
    many.addAttribute(L"NAME", L"Many");
    // Runs to MAX_GLYPHS inclusive, one letter more than allowed. The codes 0x100 to 0x8100 fit
    // into 16 bits and do not repeat, so only the limit can refuse a letter.
    for (uint32_t i = 0; i <= BitmapFontData::MAX_GLYPHS; ++i) {
        XMLNode& letter = many.addChild(L"LETTER");
        letter.addAttribute(L"TYPE", std::wstring(1, wchar_t(0x100 + i)));
    }
    BitmapFontData data(many);
    EXPECT_EQ(data.getGlyphs().size(), size_t(BitmapFontData::MAX_GLYPHS));
    // The last letter accepted has number 32767, the largest signed 16-bit value. The one after it
    // is refused and falls back to glyph 0.
    EXPECT_EQ(data.getGlyphNumber(0x100 + BitmapFontData::MAX_GLYPHS - 1), 32767);
    EXPECT_EQ(data.getGlyphNumber(0x100 + BitmapFontData::MAX_GLYPHS), 0);
    EXPECT_TRUE(log.contains(L"\"Many\": more than 32768 glyphs"));
}

// The right edge is L + W = 2147483647 + 10 and the bottom edge T + H = -2147483647 - 10. Both
// leave the int range and have to saturate, as does the measured width that comes from advances of
// 1e30.
TEST_F(BitmapFontTest, AbsurdMetricsMeasureWithoutOverflow) {
    XMLNode root = parse(
        LR"(<FONTS><FONTSTYLE NAME="S" DRAW_HG="1" SHADOW="3"/>
                <BITMAPFONT_DATA NAME="Huge"><LETTER TYPE="q" L="2147483647" W="10" T="-2147483647" H="-10" ABC="1e30 1e30 1e30"/></BITMAPFONT_DATA>
                <BITMAPFONT NAME="H" BITMAPFONT_DATA="Huge" HEIGHT="10" SCALE_WITH_SCREEN="0"/></FONTS>)");
    fonts().loadFonts(root);
    const BitmapGlyph* glyph = bitmaps().findBitmapFontData(L"Huge")->findGlyph(L'q');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->cell.right, INT32_MAX);
    EXPECT_EQ(glyph->cell.bottom, INT32_MIN);
    Rect rect{0, 0, 100, 100};
    fonts().drawTextWithStyleName(L"H", L"qq", rect, platform::gfx::DT_CALCRECT | platform::gfx::DT_NOCLIP, L"S");
    EXPECT_EQ(rect.right, INT32_MAX);
    Rect clipped{0, 0, 100, 100};
    fonts().drawTextWithStyleName(L"H", L"qq", clipped, 0, L"S");  // nothing to draw on, nothing to fail
}

// The e in the cases is log2(width * height) / 2 + 0.25, and the page width is 2 to the power of e
// rounded up. 100 x 10 gives 4.98 + 0.25 = 5.23, hence 2^6 = 64. When e lies just above a whole
// number half the height is enough, so that page is 64 x 32; 7.89 needs the full square of 256.
TEST_F(BitmapFontTest, PageSizeFormula) {
    struct Case {
        int32_t totalWidth, cellHeight;
        uint32_t width, height;
    };
    const Case cases[] = {
        {2000, 20, 256, 256},       // e = 7.89: square
        {100, 10, 64, 32},          // e = 5.23: half height
        {400, 40, 256, 128},        // e = 7.23
        {4096, 1, 128, 64},         // e = 6.25
        {1, 1, 2, 1},               // the smallest page
        {0, 20, 2, 1},              // no area: no logarithm of 0
        {100000, 100, 1024, 1024},  // capped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.totalWidth << " x " << c.cellHeight);
        uint32_t width = 0, height = 0;
        pageSizeForArea(c.totalWidth, c.cellHeight, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// Characters 65..70 placed, each 10 wide.
GeneratedCharacterTable sixPlacedCharacters() {
    // A character is placed only if it is both supported and wanted. 71 and 72 have one flag each
    // and must not get a cell.
    GeneratedCharacterTable table = makeGeneratedCharacterTable();
    for (uint32_t c = 65; c <= 70; ++c) {
        table[c].supported = table[c].wanted = true;
        table[c].b = 10.0f;
    }
    table[71].wanted = true;     // not supported
    table[72].supported = true;  // not wanted
    return table;
}

// Cells are 10 wide with 2 between them, so a row of 32 holds two: a third would end at 34. Rows
// follow the same sum, two to a page, which puts four characters on page 0 and the last two on
// page 1.
TEST_F(BitmapFontTest, CellsFillRowsThenFurtherPagesOfTheSameSize) {
    GeneratedCharacterTable table = sixPlacedCharacters();
    const GlyphCellBorder none;
    uint32_t width = 0, height = 0;
    // 6 cells of 10 and 5 spaces of 2: 70 x 10 gives 32 x 32.
    ASSERT_TRUE(computePageSize(table, none, 10, 2, width, height));
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(height, 32u);
    EXPECT_FALSE(fitPageToCells(table, none, 10, width, height));
    // The result is the number of the last page, counted from 0, so 1 stands for two pages.
    EXPECT_EQ(layoutGlyphCells(table, none, 10, 2, width, height), 1);
    struct Case {
        uint32_t character;
        int32_t page;
        Rect cell;
    };
    const Case cases[] = {
        {65, 0, {0, 0, 10, 10}},   {66, 0, {12, 0, 22, 10}}, {67, 0, {0, 12, 10, 22}},
        {68, 0, {12, 12, 22, 22}}, {69, 1, {0, 0, 10, 10}},  {70, 1, {12, 0, 22, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(table[c.character].page, c.page);
        EXPECT_EQ(table[c.character].cell, c.cell);
    }
    // A character that is not placed keeps an empty cell but still gets the page that was current
    // when the layout passed it: 0 before the first cell, 1 at the end of the table.
    EXPECT_EQ(table[71].cell, Rect{});
    EXPECT_EQ(table[0].page, 0);
    EXPECT_EQ(table[GENERATED_CHARACTER_COUNT - 1].page, 1);
}

// The border is the room that the outline radius and the shadow need around a glyph. Left and top
// are never positive, right and bottom never negative, so a shadow can widen a cell but not narrow
// it.
TEST_F(BitmapFontTest, BorderWidensCellsAndPagesGrowToTheLargestCell) {
    FontStyle outline;
    outline.drawBackground = true;
    outline.radius = 2.0f;
    outline.shadowX = 3.0f;
    outline.shadowY = -1.0f;
    const GlyphCellBorder border = glyphCellBorder(outline);
    EXPECT_FLOAT_EQ(border.left, 0.0f);    // min(3 - 2, 0)
    EXPECT_FLOAT_EQ(border.top, -3.0f);    // min(-1 - 2, 0)
    EXPECT_FLOAT_EQ(border.right, 5.0f);   // max(2 + 3, 0)
    EXPECT_FLOAT_EQ(border.bottom, 1.0f);  // max(2 - 1, 0)
    outline.drawBackground = false;
    EXPECT_FLOAT_EQ(glyphCellBorder(outline).right, 0.0f);

    GeneratedCharacter character;
    character.a = -2.0f;
    character.b = 7.0f;
    character.c = -1.0f;
    // A negative a reaches left of the pen and adds its 2 to the width. The negative c takes
    // nothing off, so the cell is 2 + 7 + 5 = 14 wide.
    EXPECT_FLOAT_EQ(glyphCellWidth(character, border), 2.0f + 7.0f + 0.0f + 5.0f);

    // A page given too small for one cell would cut every glyph.
    LogCapture log;
    GeneratedCharacterTable table = sixPlacedCharacters();
    uint32_t width = 8, height = 8;
    // The page grows to exactly the widest and highest cell, 10 x 12, not to the next power of
    // two. True means that the size was changed; the earlier test gets false for a page that is
    // large enough.
    EXPECT_TRUE(fitPageToCells(table, GlyphCellBorder{}, 12, width, height));
    EXPECT_EQ(width, 10u);
    EXPECT_EQ(height, 12u);
    EXPECT_TRUE(log.contains(L"grow"));
}

// False leaves both outputs alone; 7 and 9 are there to show it. A caller must not use the size
// without checking the result.
TEST_F(BitmapFontTest, NothingPlacedGivesNoPageSize) {
    GeneratedCharacterTable table = makeGeneratedCharacterTable();
    table[65].wanted = true;  // wanted, but the face lacks it
    uint32_t width = 7, height = 9;
    EXPECT_FALSE(computePageSize(table, GlyphCellBorder{}, 20, 0, width, height));
    EXPECT_EQ(width, 7u);
    EXPECT_EQ(height, 9u);
}

// The default set is asked for when there is no RANGE, and DEFAULT_RANGES overrides that either
// way. Ranges apply in order, so a later ADD="0" takes out what an earlier one added. Without END
// a range is the START alone, without START it begins at 32, and with neither it is 32 to 256. An
// END beyond the table is cut, and a START above END marks nothing.
TEST_F(BitmapFontTest, CreateParamsRangesAndDefaults) {
    struct Case {
        const wchar_t* node;
        std::vector<uint32_t> wanted;
        std::vector<uint32_t> unwanted;
        bool defaults;
    };
    const Case cases[] = {
        {L"<P/>", {}, {32, 65}, true},
        {L"<P><RANGE START=\"65\" END=\"70\"/></P>", {65, 70}, {64, 71}, false},
        {L"<P DEFAULT_RANGES=\"1\"><RANGE START=\"65\" END=\"70\"/></P>", {65}, {}, true},
        {L"<P DEFAULT_RANGES=\"0\"/>", {}, {65}, false},
        {L"<P><RANGE START=\"65\" END=\"90\"/><RANGE ADD=\"0\" START=\"70\" END=\"75\"/></P>",
         {65, 69, 76, 90},
         {70, 75},
         false},
        {L"<P><RANGE START=\"66\"/></P>", {66}, {65, 67}, false},
        {L"<P><RANGE END=\"40\"/></P>", {32, 40}, {31, 41}, false},
        {L"<P><RANGE/></P>", {32, 256}, {31, 257}, false},
        {L"<P><RANGE START=\"20470\" END=\"70000\"/></P>", {20470, 0x4FFE}, {20469}, false},
        {L"<P><RANGE START=\"300\" END=\"200\"/></P>", {}, {200, 250, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.node)));
        XMLNode node = parse(c.node);
        GeneratedCharacterTable table = makeGeneratedCharacterTable();
        // Reads only the ranges. For the default set it just sets the flag, so 32 and 65 are still
        // unwanted after an empty node; markDefaultCharacters marks them later.
        const GlyphGenerationParams params = readGenerationParams(node, table);
        EXPECT_EQ(table.size(), size_t(GENERATED_CHARACTER_COUNT));
        EXPECT_EQ(params.defaultRanges, c.defaults);
        for (uint32_t w : c.wanted) EXPECT_TRUE(table[w].wanted) << w;
        for (uint32_t u : c.unwanted) EXPECT_FALSE(table[u].wanted) << u;
    }
}

TEST_F(BitmapFontTest, CreateParamsSizesSpaceAndStyle) {
    struct Case {
        const wchar_t* node;
        bool given;
        uint32_t width, height;
        int32_t space;
    };
    // One size counts for both directions, and extra blanks between two sizes do no harm. An empty
    // SIZE_TABLES counts as not given, and a negative SPACE becomes 0.
    const Case cases[] = {
        {L"<P/>", false, 0, 0, 0},
        {L"<P SIZE_TABLES=\"128\" SPACE=\"3\"/>", true, 128, 128, 3},
        {L"<P SIZE_TABLES=\"256  64\"/>", true, 256, 64, 0},
        {L"<P SIZE_TABLES=\"\" SPACE=\"-2\"/>", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.node)));
        XMLNode node = parse(c.node);
        GeneratedCharacterTable table = makeGeneratedCharacterTable();
        const GlyphGenerationParams params = readGenerationParams(node, table);
        EXPECT_EQ(params.pageSizeGiven, c.given);
        // Without a given size the page fields have no meaning for the caller, so they are not
        // compared.
        if (c.given) {
            EXPECT_EQ(params.pageWidth, c.width);
            EXPECT_EQ(params.pageHeight, c.height);
        }
        EXPECT_EQ(params.space, c.space);
    }
    XMLNode plain = parse(L"<P/>");
    XMLNode styled = parse(L"<P><FONTSTYLE COLOR_VG=\"FF00FF00\" DRAW_HG=\"1\" RADIUS=\"2\"/></P>");
    GeneratedCharacterTable table = makeGeneratedCharacterTable();
    const GlyphGenerationParams defaults = readGenerationParams(plain, table);
    // Colors are stored as red, green, blue, alpha from 0 to 1, although COLOR_VG is written with
    // alpha first: FF00FF00 gives 0, 1, 0, 1. The default is opaque white on a transparent
    // background.
    EXPECT_FLOAT_EQ(defaults.style.foreground[0], 1.0f);
    EXPECT_FLOAT_EQ(defaults.style.foreground[3], 1.0f);
    EXPECT_FLOAT_EQ(defaults.style.background[3], 0.0f);
    EXPECT_FALSE(defaults.style.drawBackground);
    const GlyphGenerationParams green = readGenerationParams(styled, table);
    EXPECT_FLOAT_EQ(green.style.foreground[0], 0.0f);
    EXPECT_FLOAT_EQ(green.style.foreground[1], 1.0f);
    EXPECT_TRUE(green.style.drawBackground);
    EXPECT_FLOAT_EQ(green.style.radius, 2.0f);
}

TEST_F(BitmapFontTest, DefaultSetLayoutAndTextCharacters) {
    GeneratedCharacterTable table = makeGeneratedCharacterTable();
    // Characters come from the fixed set, the keyboard layout and the loaded texts. The NUL is
    // appended separately because it would end the literal, and it is in the text set too; it must
    // stay unwanted, which the check for 0 below shows.
    markDefaultCharacters(table, std::wstring(L"\u0436q") + wchar_t(0) + L"\u5000",
                          {L'\u4E2D', L'\u5001', L'\0', L'\u00E9'});
    for (uint32_t c :
         {32u, 65u, 128u, 167u, 178u, 196u, 214u, 220u, 223u, 228u, 246u, 252u, 8364u, 8734u, 0x436u, 0x4E2Du, 0xE9u})
        EXPECT_TRUE(table[c].wanted) << c;
    for (uint32_t c : {0u, 31u, 129u, 200u, 0x435u}) EXPECT_FALSE(table[c].wanted) << c;

    // A removing range does not take characters out of the default set,
    // which is added afterwards; outside it the removal stays.
    XMLNode node = parse(
        L"<P DEFAULT_RANGES=\"1\"><RANGE START=\"32\" END=\"90\"/><RANGE ADD=\"0\" START=\"48\" END=\"57\"/>"
        L"<RANGE START=\"1024\" END=\"1040\"/><RANGE ADD=\"0\" START=\"1030\"/></P>");
    GeneratedCharacterTable ranged = makeGeneratedCharacterTable();
    const GlyphGenerationParams params = readGenerationParams(node, ranged);
    EXPECT_FALSE(ranged[48].wanted);
    ASSERT_TRUE(params.defaultRanges);
    // Has to run after the ranges were read. That is why 48 is wanted again, while 1030, which is
    // outside the default set, stays removed. The removing range has no END and takes out 1030
    // alone, so 1029 is kept.
    markDefaultCharacters(ranged, L"", {});
    EXPECT_TRUE(ranged[48].wanted);
    EXPECT_TRUE(ranged[1029].wanted);
    EXPECT_FALSE(ranged[1030].wanted);
}

TEST_F(BitmapFontTest, ActiveLayoutAndTextSources) {
    // With no layout loaded the result is empty, not an error.
    EXPECT_EQ(activeLayoutCharacters(), L"");
    XMLNode root = parse(
        LR"(<LAYOUTS><TASTATUR_LAYOUT NAME="RU"><KEY KEY_NAME="DIK_Q" CHAR_NORMAL="й" CHAR_SHIFT="Й"/></TASTATUR_LAYOUT></LAYOUTS>)");
    // The test does not select a layout, so loading this one has to make it the active one. The
    // result holds both its normal and its shifted characters.
    TastaturLayoutManager::getInstance().loadLayouts(&root);
    const std::wstring typed = activeLayoutCharacters();
    EXPECT_NE(typed.find(L'\u0439'), std::wstring::npos);
    EXPECT_NE(typed.find(L'\u0419'), std::wstring::npos);
    // Without an engine there are no loaded texts (and none is built to ask).
    EXPECT_TRUE(loadedTextCharacters().empty());
}

// A run of blanks or tabs between two words becomes one space, and blanks at the start and end of
// the line vanish. The line is then always 6 + 4 + 7 = 17 wide.
TEST_F(BitmapFontTest, WordsAreJoinedByOneSpaceQuad) {
    font = loadFont();
    ASSERT_NE(font, nullptr);
    const Rect rect{0, 0, 200, 50};
    const Lefts expected{{0, 6, 10}};  // a, space, b
    for (const wchar_t* text : {L"a b", L"a   b", L"a\tb", L"  a b  ", L"a \t b"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        const BitmapFontText laid = lay(text, rect, 0);
        EXPECT_EQ(lefts(laid), expected);
        ASSERT_EQ(laid.lines.size(), 1u);
        EXPECT_FLOAT_EQ(laid.lines[0].width, 17.0f);
    }
}

// "ab" is 6 + 7 = 13 wide and "ab-" 16. A word moves to the next line when the line would be wider
// than the rectangle less half a pixel: "ab ab" needs 13 + 4 + 13 = 30, more than 29.5 but less
// than 30.5. Hyphen and slash allow a break behind them and stay on the first line.
TEST_F(BitmapFontTest, LinesFromLineEndsAndWordBreaks) {
    font = loadFont();
    ASSERT_NE(font, nullptr);
    struct Case {
        const wchar_t* text;
        int32_t width;
        uint32_t flags;
        Lefts lefts;
    };
    const uint32_t wrap = platform::gfx::DT_WORDBREAK;
    const Case cases[] = {
        {L"a\r\nb", 200, 0, {{0}, {0}}},                // CR LF ends one line
        {L"a\n\rb", 200, 0, {{0}, {}, {0}}},            // LF CR ends two
        {L"\n\r\na\n\nb\n\n", 200, 0, {{0}, {}, {0}}},  // outer empty lines dropped
        {L"ab-ab", 200, wrap, {{0, 6, 13, 16, 22}}},    // no blank after the hyphen: no space
        {L"ab-ab", 20, wrap, {{0, 6, 13}, {0, 6}}},     // breaks after the hyphen
        {L"ab/ab", 20, wrap, {{0, 6, 13}, {0, 6}}},
        {L"a- b", 200, wrap, {{0, 6, 9, 13}}},                  // a blank after it keeps its space
        {L"ab ab ab", 31, wrap, {{0, 6, 13, 17, 23}, {0, 6}}},  // 30 fits in 31 - 0.5
        {L"ab ab ab", 30, wrap, {{0, 6}, {0, 6}, {0, 6}}},      // but not in 30 - 0.5
        {L"ab ab ab", 30, 0, {{0, 6, 13, 17, 23, 30, 34, 40}}},
        {L"abababab", 10, wrap, {{0, 6, 13, 19, 26, 32, 39, 45}}},  // a long word stays whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)) + " width " + std::to_string(c.width));
        // DT_NOCLIP keeps the quads that stick out of a narrow rectangle; clipping would drop or
        // shorten them and change the left edges.
        const BitmapFontText laid = lay(c.text, Rect{0, 0, c.width, 100}, c.flags | platform::gfx::DT_NOCLIP);
        EXPECT_EQ(lefts(laid), c.lefts);
    }
    // Lines are one font height apart.
    const BitmapFontText two = lay(L"a\nb", Rect{5, 7, 200, 100}, 0);
    ASSERT_EQ(two.lines.size(), 2u);
    // The second line starts at y 7 + 10 = 17. "b" is 7 wide, hence the right edge at 5 + 7 = 12.
    EXPECT_EQ(two.lines[1].quads[0].destination, FRect(5, 17, 12, 27));
}

// Right alignment gives 61 - 13 = 48 and bottom alignment 71 - 10 = 61. When flags contradict each
// other, right wins over center and bottom over the vertical center. Centered positions are
// truncated to whole pixels, so 40.5 becomes 40.
TEST_F(BitmapFontTest, AlignmentFlags) {
    font = loadFont();
    ASSERT_NE(font, nullptr);
    using namespace platform::gfx;
    struct Case {
        uint32_t flags;
        float x, y;
    };
    // "ab" is 13 wide and 10 high in (10, 20, 61, 71).
    const Case cases[] = {
        {0, 10, 20},
        {DT_RIGHT, 48, 20},
        {DT_CENTER, 29, 20},  // trunc((10 + 61 - 13) / 2)
        {DT_RIGHT | DT_CENTER, 48, 20},
        {DT_BOTTOM, 10, 61},
        {DT_VCENTER, 10, 40},  // trunc((20 + 71 - 10) / 2)
        {DT_BOTTOM | DT_VCENTER, 10, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const BitmapFontText laid = lay(L"ab", Rect{10, 20, 61, 71}, c.flags);
        ASSERT_EQ(laid.lines.size(), 1u);
        ASSERT_EQ(laid.lines[0].quads.size(), 2u);
        EXPECT_FLOAT_EQ(laid.lines[0].quads[0].destination.x_min, c.x);
        EXPECT_FLOAT_EQ(laid.lines[0].quads[0].destination.y_min, c.y);
    }
}

TEST_F(BitmapFontTest, QuadsAreClippedWithTheirSourceAndMeasured) {
    font = loadFont();
    ASSERT_NE(font, nullptr);
    using namespace platform::gfx;
    // "ab": a at 3..9, b at 9..16; the rectangle cuts b at 12 and both at y 5.
    const BitmapFontText clipped = lay(L"ab", Rect{3, 0, 12, 5}, 0);
    ASSERT_EQ(clipped.lines.size(), 1u);
    ASSERT_EQ(clipped.lines[0].quads.size(), 2u);
    const BitmapGlyphQuad& b = clipped.lines[0].quads[1];
    EXPECT_EQ(b.destination, FRect(9, 0, 12, 5));
    // The source shrinks together with the destination. Without that the whole glyph would be
    // squeezed into the part that is left.
    EXPECT_EQ(b.source, FRect(20, 0, 23, 5));  // 3 of 7 pixels, half the height
    // Wholly outside: dropped.
    const BitmapFontText outside = lay(L"ab", Rect{3, 0, 8, 20}, DT_RIGHT);  // starts at 8 - 13
    ASSERT_EQ(outside.lines.size(), 1u);
    EXPECT_EQ(outside.lines[0].quads.size(), 1u);

    Rect rect{10, 20, 200, 100};
    fonts().drawTextWithStyleName(L"F", L"ab\nb", rect, DT_CALCRECT | DT_NOCLIP, L"S");
    // The wider line sets the width, 10 + 13 = 23, and two lines of 10 set the height, 20 + 20 =
    // 40.
    EXPECT_EQ(rect, (Rect{10, 20, 23, 40}));
    Rect empty{10, 20, 31, 41};
    fonts().drawTextWithStyleName(L"F", L"", empty, DT_CALCRECT, L"S");
    // An empty text measures as a point in the middle of the rectangle: (10 + 31) / 2 and (20 +
    // 41) / 2, truncated.
    EXPECT_EQ(empty, (Rect{20, 30, 20, 30}));
    // Unknown characters draw glyph 0, also beyond the generated range.
    Rect unknown{0, 0, 200, 100};
    fonts().drawTextWithStyleName(L"F", std::wstring(L"z") + wchar_t(0xFFFF), unknown, DT_CALCRECT | DT_NOCLIP, L"S");
    // Two glyphs 0, each 5 wide.
    EXPECT_EQ(unknown, (Rect{0, 0, 10, 10}));
}

// Offsets are added after scaling and are not scaled themselves. For the first quad left is -1 - 1
// = -2, right 4.5 + 3 = 7.5 and bottom 10 + 4 = 14. The second one lies 3.5 further right. Offsets
// enlarge the quads but not the line, whose width is 2 * 3.5 = 7.
TEST_F(BitmapFontTest, ScaleAndOffsetsShapeTheQuads) {
    const std::wstring offsetData =
        LR"(<BITMAPFONT_DATA NAME="Offset" ZERO_SIZE="20" OFFSETS="-1 -2 3 4"><LETTER TYPE="x" L="0" W="11" H="20" ABC="-2 8 1"/></BITMAPFONT_DATA>)"
        LR"(<BITMAPFONT NAME="O" BITMAPFONT_DATA="Offset" HEIGHT="10" SCALE_WITH_SCREEN="0"/>)";
    loadFont(offsetData);
    font = dynamic_cast<BitmapFont*>(fonts().getFont(L"O"));
    ASSERT_NE(font, nullptr);
    // Scale 10 / 20 = 0.5: lead -1, extent 4.5, advance 3.5; lines 10 high.
    const BitmapFontText laid = lay(L"xx", Rect{0, 0, 100, 100}, platform::gfx::DT_NOCLIP);
    ASSERT_EQ(laid.lines.size(), 1u);
    ASSERT_EQ(laid.lines[0].quads.size(), 2u);
    EXPECT_EQ(laid.lines[0].quads[0].destination, FRect(-2, -2, 7.5f, 14));
    EXPECT_EQ(laid.lines[0].quads[1].destination, FRect(1.5f, -2, 11, 14));
    EXPECT_FLOAT_EQ(laid.lines[0].width, 7.0f);
    // A text scale multiplies the font's own.
    const BitmapFontText doubled = lay(L"xx", Rect{0, 0, 100, 100}, platform::gfx::DT_NOCLIP, 2.0f);
    // Scale 2 * 0.5 = 1 gives lead -2, extent 9 and advance 7. The second quad then runs from 7 -
    // 2 - 1 = 4 to 7 + 9 + 3 = 19, and its bottom is 20 + 4 = 24.
    EXPECT_EQ(doubled.lines[0].quads[1].destination, FRect(4, -2, 19, 24));
    // A clone keeps the laid-out lines.
    std::unique_ptr<BitmapFontText> copy(doubled.clone());
    EXPECT_EQ(lefts(*copy), lefts(doubled));
    EXPECT_FLOAT_EQ(copy->textScale, 2.0f);
}

// A font looks for its glyph set under BITMAPFONT_DATA first and then under FONT_NAME, so "ByFace"
// gets the set "Face" because "Missing" does not exist. The first font of a name stays in use:
// "ByData" keeps "Glyphs" although a later one names "Face".
TEST_F(BitmapFontTest, FontsFindTheirGlyphSetsAndHideDeviceFonts) {
    LogCapture log;
    XMLNode root = parse(std::wstring(L"<FONTS><FONTSTYLE NAME=\"S\"/>") + GLYPHS +
                         LR"(<BITMAPFONT_DATA NAME="Glyphs"/>
                             <BITMAPFONT_DATA NAME="Face"><LETTER TYPE="a" W="9"/></BITMAPFONT_DATA>
                             <BITMAPFONT NAME="ByData" BITMAPFONT_DATA="Glyphs" FONT_NAME="Face"/>
                             <BITMAPFONT NAME="ByFace" BITMAPFONT_DATA="Missing" FONT_NAME="Face"/>
                             <BITMAPFONT NAME="None" FONT_NAME="Nothing"><CREATE_PARAMS SPACE="2"/></BITMAPFONT>
                             <BITMAPFONT NAME="ByData" FONT_NAME="Face"/>
                             <D3DXFONT NAME="ByData"/><D3DXFONT NAME="Device"/></FONTS>)");
    fonts().loadFonts(root);
    // The second glyph set of a name is refused (and destroyed).
    ASSERT_EQ(bitmaps().getBitmapFontData().size(), 2u);
    BitmapFontData* glyphs = bitmaps().findBitmapFontData(L"Glyphs");
    ASSERT_NE(glyphs, nullptr);
    // Seven glyphs show that the first set was kept, since the second one of that name is empty.
    EXPECT_EQ(glyphs->getGlyphs().size(), 7u);
    EXPECT_FALSE(bitmaps().addBitmapFontData(nullptr));
    // A set that is already in the list is refused as well. The count of 2 checked below shows
    // that the refused call left no reference behind.
    EXPECT_FALSE(bitmaps().addBitmapFontData(glyphs));

    auto* byData = dynamic_cast<BitmapFont*>(fonts().getFont(L"ByData"));
    auto* byFace = dynamic_cast<BitmapFont*>(fonts().getFont(L"ByFace"));
    auto* none = dynamic_cast<BitmapFont*>(fonts().getFont(L"None"));
    ASSERT_NE(byData, nullptr);  // hides the device font of the same name
    ASSERT_NE(byFace, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(byData->getBitmapFontData(), glyphs);
    EXPECT_EQ(byFace->getBitmapFontData(), bitmaps().findBitmapFontData(L"Face"));
    // A font may exist without glyphs. It still keeps its CREATE_PARAMS, although it does not
    // generate anything.
    EXPECT_EQ(none->getBitmapFontData(), nullptr);
    EXPECT_FALSE(none->generatesData());
    EXPECT_EQ(none->getCreateParams().findAttribute(L"SPACE")->getInt(), 2);
    EXPECT_EQ(glyphs->getRefCount(), 2);  // the list and one font
    EXPECT_NE(fonts().getFont(L"Device"), nullptr);
    EXPECT_TRUE(bitmaps().ownsFont(byData));
    EXPECT_FALSE(bitmaps().ownsFont(fonts().getFont(L"Device")));
    BitmapFontText text;
    FontText plain;
    EXPECT_TRUE(bitmaps().ownsFontText(&text));
    EXPECT_FALSE(bitmaps().ownsFontText(&plain));

    // Name-based measuring reaches the bitmap font; a font without glyphs
    // measures the inverted rectangle and draws nothing.
    Rect rect{0, 0, 100, 50};
    fonts().drawTextWithStyleName(L"ByData", L"ab", rect, platform::gfx::DT_CALCRECT | platform::gfx::DT_NOCLIP, L"S");
    // The font's default height 15 against the natural 10: scale 1.5.
    EXPECT_EQ(rect, (Rect{0, 0, 19, 15}));
    Rect nothing{0, 0, 100, 50};
    fonts().drawTextWithStyleName(L"None", L"ab", nothing, platform::gfx::DT_CALCRECT, L"S");
    EXPECT_EQ(nothing, (Rect{100, 50, 0, 0}));
    // Draws into the inverted rectangle from the measurement and has to return without output.
    fonts().drawTextWithStyleName(L"None", L"ab", nothing, 0, L"S");
    // A text object of the base kind is not one of the bitmap fonts' own, as the check above
    // shows, and passing it in must do no harm.
    bitmaps().drawFontText(plain);

    // Releasing everything drops the fonts' and the list's references.
    bitmaps().releaseAll();
    EXPECT_TRUE(bitmaps().getBitmapFontData().empty());
    EXPECT_EQ(fonts().getFont(L"ByData"), fonts().findFont(L"ByData"));
}

TEST_F(BitmapFontTest, HeightOfDescribedAndGeneratingFonts) {
    font = loadFont(LR"(<BITMAPFONT NAME="G" HEIGHT="21" SCALE_WITH_SCREEN="0" CREATE_BITMAP_FONT_DATA="1"/>)");
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->getHeight(true), 10.0f);
    // Changing the height leaves the described glyphs in place; only the scale at which they are
    // drawn follows it.
    font->setHeight(12);
    EXPECT_FLOAT_EQ(font->getHeight(false), 12.0f);
    EXPECT_NE(font->getBitmapFontData(), nullptr);
    // The described data stays over create and release.
    font->create();
    // Generated glyphs would be dropped at this point, since create can render them again.
    // Described ones could not be restored that way and have to stay.
    font->release();
    EXPECT_NE(font->getBitmapFontData(), nullptr);

    auto* generating = dynamic_cast<BitmapFont*>(fonts().getFont(L"G"));
    ASSERT_NE(generating, nullptr);
    EXPECT_TRUE(generating->generatesData());
    // The height is known before the font is created, because generating the glyphs depends on it.
    EXPECT_FLOAT_EQ(generating->getHeight(false), 21.0f);
}

}  // namespace
}  // namespace Orvo
