/*
 * Renders bitmap fonts into texture pages on a real device and checks the result pixel by pixel,
 * both in the pages and in text drawn to the back buffer. The fixture's load() reads a description
 * and creates its fonts, which is when the glyphs are rendered. Tests then look at the glyph table
 * and read the page texels, or draw a text inside a sprite batch and read the back buffer. Fonts
 * and device belong to shared state of the base fixture, and a device reset may replace the glyph
 * set of a font, so pointers to it have to be fetched again.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/fonts/bitmap_font.h"
#include "engine/resources/fonts/bitmap_font_data.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/tests/font_device_test.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "platform/gfx/text/text_layout.h"
#include "platform/gfx/texture.h"

namespace Orvo {
namespace {

using platform::gfx::Rect;

// Pixels are read back as 32-bit ARGB with alpha in the top byte: 0xFF000000 is opaque black, with
// alpha 255 and red 0.
uint32_t alphaOf(uint32_t argb) { return argb >> 24; }
uint32_t redOf(uint32_t argb) { return (argb >> 16) & 0xFFu; }
uint32_t greenOf(uint32_t argb) { return (argb >> 8) & 0xFFu; }

class BitmapFontGlTest : public resourcetest::FontDeviceTest {
protected:
    // Adds the style "White", which drawn() refers to by name. The ASSERT leaves only this helper
    // when parsing fails and the test goes on, which is why the tests check the font for null
    // themselves.
    void load(const std::wstring& text) {
        XMLNode root;
        ASSERT_TRUE(loadConfigText(root, L"<FONTS><FONTSTYLE NAME=\"White\"/>" + text + L"</FONTS>"));
        fonts().loadFonts(root);
        // Creating comes after loading because it works on the fonts that loadFonts has
        // registered.
        fonts().createAllFonts();
    }

    // Gives null both for an unknown name and for a name that leads to a font of another kind, so
    // a non-null result also proves that the bitmap font was chosen.
    BitmapFont* bitmapFont(const std::wstring& name) { return dynamic_cast<BitmapFont*>(fonts().getFont(name)); }

    std::vector<uint32_t> texels(Texture2D& texture) {
        std::vector<uint32_t> out;
        // The local name hides the fixture's device, hence this->device below. The shared_ptr copy
        // keeps the texture alive while it is read. On failure the result stays empty, so callers
        // check its size before indexing.
        std::shared_ptr<platform::gfx::Texture> device = *texture.getD3DTexture();
        EXPECT_NE(device, nullptr);
        if (device) {
            EXPECT_GE(this->device->readPixels(*device->getSurfaceLevel(0), out), 0);
        }
        return out;
    }

    std::vector<uint32_t> backBuffer() {
        std::vector<uint32_t> out;
        EXPECT_GE(device->readPixels(*device->getBackBuffer(), out), 0);
        return out;
    }

    // Draws a text by font and style name into the cleared back buffer.
    std::vector<uint32_t> drawn(const std::wstring& font, const std::wstring& text, Rect rect) {
        // Clears to opaque black, so a pixel with a color other than 0 comes from the text. Tests
        // have to mask out the alpha byte, which the clear sets to 255.
        device->clear(0, nullptr, platform::gfx::CLEAR_TARGET | platform::gfx::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        EngineSprites* sprites = D3DInterface::getInstance().getEngineSprites();
        EXPECT_TRUE(sprites->Begin(0x10));
        fonts().drawTextWithStyleName(font, text, rect, 0, L"White");
        // The batch is ended before the read, so that the text has reached the back buffer.
        EXPECT_TRUE(sprites->End());
        return backBuffer();
    }
};

const wchar_t* const SMALL_RANGE =
    LR"(<BITMAPFONT NAME="Gen" FONT_NAME="Arial" HEIGHT="20" SCALE_WITH_SCREEN="0" CREATE_BITMAP_FONT_DATA="1">
            <CREATE_PARAMS SPACE="1"><RANGE START="65" END="68"/></CREATE_PARAMS>
        </BITMAPFONT>)";

// Without a FONTSTYLE in CREATE_PARAMS the glyphs are opaque white, which the ink test on alpha
// and red relies on. Glyph numbers follow the character codes: A is 0, D is 3.
TEST_F(BitmapFontGlTest, GeneratesOnePageForASmallRange) {
    load(SMALL_RANGE);
    BitmapFont* font = bitmapFont(L"Gen");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->isCreated());
    BitmapFontData* data = font->getBitmapFontData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isValid());
    ASSERT_EQ(data->getGlyphs().size(), 4u);
    EXPECT_EQ(data->getGlyphNumber(L'A'), 0);
    EXPECT_EQ(data->getGlyphNumber(L'D'), 3);
    EXPECT_FLOAT_EQ(font->getHeight(true), 20.0f);
    // The zero size is the reciprocal of the height at which the glyphs were rendered, so drawing
    // at height 20 gives a scale of 20 * 1/20 = 1.
    EXPECT_FLOAT_EQ(data->getZeroSize(), 1.0f / 20.0f);
    ASSERT_EQ(data->getTextures().getTextures2D().size(), 1u);
    Texture2D* page = data->getTextures().getTextures2D()[0];
    for (const BitmapGlyph& glyph : data->getGlyphs()) {
        EXPECT_EQ(glyph.texture, page);
        EXPECT_EQ(glyph.cell.bottom - glyph.cell.top, 20);
        EXPECT_GT(glyph.b, 0.0f);
    }

    // Every glyph has ink in its own cell (none cut at a fractional width);
    // the page is transparent outside the cells.
    const uint32_t width = page->getWidth();
    const std::vector<uint32_t> pixels = texels(*page);
    // Guards the indexing below, which takes the page width as the length of a row.
    ASSERT_EQ(pixels.size(), size_t(width) * page->getHeight());
    std::vector<bool> inCell(pixels.size(), false);
    for (const BitmapGlyph& glyph : data->getGlyphs()) {
        uint32_t inked = 0;
        for (int32_t y = glyph.cell.top; y < glyph.cell.bottom; ++y) {
            for (int32_t x = glyph.cell.left; x < glyph.cell.right; ++x) {
                const size_t at = size_t(y) * width + size_t(x);
                inCell[at] = true;
                // The high limits count solid strokes and leave out the soft edges of the glyphs.
                if (alphaOf(pixels[at]) > 128 && redOf(pixels[at]) > 200) ++inked;
            }
        }
        EXPECT_GT(inked, 5u) << glyph.cell.left;
    }
    for (size_t i = 0; i < pixels.size(); ++i)
        if (!inCell[i]) {
            ASSERT_EQ(alphaOf(pixels[i]), 0u) << "pixel " << i;
        }
}

// Cells 20 high allow one row on a page of 32, because two would need 40. Each page thus offers 32
// pixels of width, and 26 letters have to spread over several pages.
TEST_F(BitmapFontGlTest, GlyphsThatDoNotFitOnePageContinueOnFurtherPages) {
    load(
        LR"(<BITMAPFONT NAME="Paged" HEIGHT="20" SCALE_WITH_SCREEN="0" CREATE_BITMAP_FONT_DATA="1">
                 <CREATE_PARAMS SIZE_TABLES="32"><RANGE START="65" END="90"/></CREATE_PARAMS>
             </BITMAPFONT>)");
    BitmapFont* font = bitmapFont(L"Paged");
    ASSERT_NE(font, nullptr);
    BitmapFontData* data = font->getBitmapFontData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isValid());
    EXPECT_EQ(data->getGlyphs().size(), 26u);
    const std::vector<Texture2D*>& pages = data->getTextures().getTextures2D();
    EXPECT_GE(pages.size(), 4u);
    std::set<Texture2D*> used;
    for (const BitmapGlyph& glyph : data->getGlyphs()) {
        used.insert(glyph.texture);
        EXPECT_LE(glyph.cell.bottom, 32);
    }
    // The number of pages in use equals the number of pages, so no page was created that stays
    // empty.
    EXPECT_EQ(used.size(), pages.size());
    for (Texture2D* page : pages) {
        EXPECT_EQ(page->getWidth(), 32u);
        EXPECT_EQ(page->getHeight(), 32u);
        EXPECT_FALSE(page->canSuspend());
    }
}

TEST_F(BitmapFontGlTest, DefaultSetIncludesUmlautsAndTheKeyboard) {
    load(LR"(<BITMAPFONT NAME="Defaults" HEIGHT="12" SCALE_WITH_SCREEN="0" CREATE_BITMAP_FONT_DATA="1"/>)");
    BitmapFont* font = bitmapFont(L"Defaults");
    ASSERT_NE(font, nullptr);
    BitmapFontData* data = font->getBitmapFontData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isValid());
    // 95 is the number of printable ASCII characters, 32 to 126.
    EXPECT_GE(data->getGlyphs().size(), 95u + 9u);
    // A character without a glyph of its own gets number 0, the same as the first glyph. Greater
    // than 0 therefore proves that these characters were generated.
    for (wchar_t c : {L'a', L'~', L'\u00E4', L'\u00DF', L'\u20AC'}) EXPECT_GT(data->getGlyphNumber(c), 0) << int(c);
}

TEST_F(BitmapFontGlTest, DrawsTheTextWhereItsGlyphsAre) {
    load(SMALL_RANGE);
    Rect measured{100, 100, 400, 300};
    fonts().drawTextWithStyleName(L"Gen", L"ABC", measured, platform::gfx::DT_CALCRECT | platform::gfx::DT_NOCLIP,
                                  L"White");
    EXPECT_EQ(measured.left, 100);
    EXPECT_EQ(measured.top, 100);
    EXPECT_EQ(measured.bottom, 120);
    EXPECT_GT(measured.right, 120);

    // Draws with the original rectangle, since measuring has shrunk the other one. Ink outside the
    // measured area then shows up instead of being clipped away.
    const std::vector<uint32_t> pixels = drawn(L"Gen", L"ABC", Rect{100, 100, 400, 300});
    const uint32_t width = params->displayMode.width;
    uint32_t inside = 0, outside = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int32_t x = int32_t(i % width), y = int32_t(i / width);
        if ((pixels[i] & 0xFFFFFFu) == 0) continue;
        // The measured edges are truncated: the last column and row may be partly covered.
        if (x >= measured.left && x <= measured.right && y >= measured.top && y <= measured.bottom)
            ++inside;
        else
            ++outside;
    }
    EXPECT_GT(inside, 30u);
    EXPECT_EQ(outside, 0u);
    // The batch the text went into is closed again.
    EXPECT_FALSE(D3DInterface::getInstance().getEngineSprites()->isInBegin());
}

TEST_F(BitmapFontGlTest, BitmapFontHidesTheDeviceFontOfItsName) {
    // The bitmap glyphs are rendered red; the device font would draw white.
    load(
        LR"(<D3DXFONT NAME="Same" HEIGHT="20" SCALE_WITH_SCREEN="0"/>
             <BITMAPFONT NAME="Same" HEIGHT="20" SCALE_WITH_SCREEN="0" CREATE_BITMAP_FONT_DATA="1">
                 <CREATE_PARAMS><FONTSTYLE COLOR_VG="FFFF0000"/><RANGE START="65" END="70"/></CREATE_PARAMS>
             </BITMAPFONT>)");
    ASSERT_NE(bitmapFont(L"Same"), nullptr);
    const std::vector<uint32_t> pixels = drawn(L"Same", L"ABC", Rect{10, 10, 300, 100});
    uint32_t red = 0, white = 0;
    for (uint32_t pixel : pixels) {
        // Soft edges over black are too dark for either count, so both count only solid ink. Red
        // texels drawn with the white style stay red, while the device font would raise the second
        // count.
        if (redOf(pixel) > 200 && greenOf(pixel) < 60) ++red;
        if (redOf(pixel) > 200 && greenOf(pixel) > 200) ++white;
    }
    EXPECT_GT(red, 30u);
    EXPECT_EQ(white, 0u);
}

TEST_F(BitmapFontGlTest, ScreenScaledFontsAreRenderedAgainAfterAReset) {
    load(
        LR"(<BITMAPFONT NAME="Scaled" HEIGHT="30" CREATE_BITMAP_FONT_DATA="1">
                 <CREATE_PARAMS><RANGE START="65" END="67"/></CREATE_PARAMS></BITMAPFONT>
             <BITMAPFONT NAME="Fixed" HEIGHT="30" SCALE_WITH_SCREEN="0" CREATE_BITMAP_FONT_DATA="1">
                 <CREATE_PARAMS><RANGE START="65" END="67"/></CREATE_PARAMS></BITMAPFONT>)");
    BitmapFont* scaled = bitmapFont(L"Scaled");
    BitmapFont* fixed = bitmapFont(L"Fixed");
    ASSERT_NE(scaled, nullptr);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(scaled->getBitmapFontData(), nullptr);
    EXPECT_FLOAT_EQ(scaled->getHeight(true), 18.0f);  // trunc(480 / 768 * 30)
    EXPECT_EQ(scaled->getBitmapFontData()->findGlyph(L'A')->cell.bottom, 18);
    // Kept to compare the pointer after the reset: the same address means that the glyphs were not
    // rendered again.
    BitmapFontData* fixedData = fixed->getBitmapFontData();
    ASSERT_NE(fixedData, nullptr);
    ASSERT_TRUE(fixedData->isValid());

    // The new height has to be set before the reset, which then scales by 768 / 768 and gives the
    // full 30.
    params->displayMode.height = 768;
    loseAndResetDevice();
    BitmapFontData* rescaled = scaled->getBitmapFontData();
    ASSERT_NE(rescaled, nullptr);
    EXPECT_TRUE(rescaled->isValid());
    EXPECT_FLOAT_EQ(scaled->getHeight(true), 30.0f);
    EXPECT_FLOAT_EQ(rescaled->getZeroSize(), 1.0f / 30.0f);
    EXPECT_EQ(rescaled->findGlyph(L'A')->cell.bottom, 30);
    // A fixed-size font with valid glyphs keeps them.
    EXPECT_EQ(fixed->getBitmapFontData(), fixedData);

    // Release drops generated glyphs; create renders them again.
    scaled->release();
    EXPECT_EQ(scaled->getBitmapFontData(), nullptr);
    EXPECT_FALSE(scaled->isCreated());
    scaled->create();
    ASSERT_NE(scaled->getBitmapFontData(), nullptr);
    EXPECT_EQ(scaled->getBitmapFontData()->getGlyphs().size(), 3u);
}

// The glyph set exists but is invalid and empty. Code that uses a font therefore has to look at
// isValid() and not only for null, and drawing with such a font leaves the screen black.
TEST_F(BitmapFontGlTest, NoCharacterToGenerateGivesAnEmptyInvalidSet) {
    load(
        LR"(<BITMAPFONT NAME="Empty" CREATE_BITMAP_FONT_DATA="1">
                 <CREATE_PARAMS><RANGE START="1" END="8"/></CREATE_PARAMS></BITMAPFONT>)");
    BitmapFont* font = bitmapFont(L"Empty");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->getBitmapFontData(), nullptr);
    EXPECT_FALSE(font->getBitmapFontData()->isValid());
    EXPECT_TRUE(font->getBitmapFontData()->getGlyphs().empty());
    const std::vector<uint32_t> pixels = drawn(L"Empty", L"\x01\x02", Rect{0, 0, 200, 100});
    for (uint32_t pixel : pixels) ASSERT_EQ(pixel & 0xFFFFFFu, 0u);
}

}  // namespace
}  // namespace Orvo
