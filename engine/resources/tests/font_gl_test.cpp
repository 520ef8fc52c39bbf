/*
 * Tests font sizing, measuring and drawing on a real graphics device. Each test feeds font markup
 * through load, which fills the font manager and creates the device fonts, and then inspects the
 * font, counts the quads queued in the engine's sprite batch or reads pixels back. The last two
 * tests cover how text drawing deals with a batch that is already open, using the shared
 * FontDrawInterface::activeSprite pointer. Tests that redirect this pointer put it back, because
 * their replacement is a local object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/fonts/font.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/tests/font_device_test.h"
#include "platform/gfx/text/font.h"
#include "platform/gfx/sprite.h"
#include "platform/gfx/text/text_layout.h"

namespace Orvo {
namespace {

class FontGlTest : public resourcetest::FontDeviceTest {
protected:
    // Wraps the markup in a FONTS root, loads it, creates the device fonts and returns the font
    // named by the D3DXFONT element. The markup must contain such an element with a NAME; styles
    // may stand beside it. The result is null if the manager's font is not a D3DXFont.
    D3DXFont* load(const std::wstring& text) {
        XMLNode root;
        EXPECT_TRUE(loadConfigText(root, L"<FONTS>" + text + L"</FONTS>"));
        fonts().loadFonts(root);
        fonts().createAllFonts();
        const std::wstring name = root.getChild(L"D3DXFONT")->findAttribute(L"NAME")->getValue();
        return dynamic_cast<D3DXFont*>(fonts().getFont(name));
    }

    // The underlying sprite of the engine's batch, exposed so that tests can count queued quads
    // and check the transform.
    platform::gfx::Sprite& textBatch() {
        return *D3DInterface::getInstance().getEngineSprites()->getD3DXSprite()->get();
    }
};

TEST_F(FontGlTest, CellHeightsFollowTheDisplayHeight) {
    struct Case {
        uint32_t displayHeight;
        int32_t cell;
    };
    // The markup gives no height, so the default of 15 is scaled by display height / 768 and the
    // fraction is dropped: 1080 gives 21.09 and so 21, 768 gives 15, and 480 gives 9.375 and so 9.
    const Case cases[] = {{1080, 21}, {768, 15}, {480, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayHeight);
        // The height is changed before the manager is reset and the font loaded, so that the new
        // font is sized for this mode.
        params->displayMode.height = c.displayHeight;
        D3DXFontInterface::resetForTests();
        D3DXFont* font = load(L"<D3DXFONT NAME=\"Plain\"/>");
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->getDeviceFont(), nullptr);
        EXPECT_EQ(font->getDeviceFont()->face().cellHeight(), c.cell);
        EXPECT_FLOAT_EQ(font->getHeight(true), float(c.cell));
        // Passing false gives the height before scaling, which stays 15 in all three modes.
        EXPECT_FLOAT_EQ(font->getHeight(false), 15.0f);
    }
}

TEST_F(FontGlTest, NegativeHeightIsTheEmHeightAndSettersRecreate) {
    D3DXFont* font = load(L"<D3DXFONT NAME=\"Em\" HEIGHT=\"-20\" SCALE_WITH_SCREEN=\"0\"/>");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->getDeviceFont(), nullptr);
    // The sign selects the meaning: -20 asks for an em of 20 pixels, while the positive 30 set
    // below asks for a cell of 30 pixels.
    EXPECT_FLOAT_EQ(font->getDeviceFont()->face().emPixels(), 20.0f);
    font->setHeight(30);
    // The device font is fetched again after each setter, since a setter may replace it and leave
    // an earlier pointer stale.
    ASSERT_NE(font->getDeviceFont(), nullptr);
    EXPECT_EQ(font->getDeviceFont()->face().cellHeight(), 30);
    font->setWeight(700);
    EXPECT_EQ(font->getDeviceFont()->face().desc().weight, 700);
    // An unknown face still gives a font (the platform substitutes a face).
    font->setFaceName(L"No Such Face At All");
    EXPECT_NE(font->getDeviceFont(), nullptr);
}

TEST_F(FontGlTest, ScaledFontFollowsTheModeAfterAReset) {
    D3DXFont* scaled = load(L"<D3DXFONT NAME=\"Scaled\" HEIGHT=\"30\"/>");
    D3DXFont* fixed = dynamic_cast<D3DXFont*>(fonts().getFont(L"Scaled"));
    // Looking the font up by name must give the same object that load returned, not a second copy.
    ASSERT_EQ(scaled, fixed);
    ASSERT_NE(scaled->getDeviceFont(), nullptr);
    // The exact value is 18.75, so this also pins down that the fraction is cut off, not rounded.
    EXPECT_EQ(scaled->getDeviceFont()->face().cellHeight(), 18);  // 480 / 768 * 30
    // At 768 the scale becomes 1, so the cell should be the full 30, but only once the device has
    // been lost and reset.
    params->displayMode.height = 768;
    loseAndResetDevice();
    ASSERT_NE(scaled->getDeviceFont(), nullptr);
    EXPECT_EQ(scaled->getDeviceFont()->face().cellHeight(), 30);
}

TEST_F(FontGlTest, MeasuresWithoutDrawing) {
    load(L"<FONTSTYLE NAME=\"S\"/><D3DXFONT NAME=\"M\" HEIGHT=\"20\" SCALE_WITH_SCREEN=\"0\"/>");
    platform::gfx::Rect rect{10, 20, 500, 400};
    // The batch is opened so that any quad queued by mistake would show up in the count below.
    ASSERT_TRUE(D3DInterface::getInstance().getEngineSprites()->Begin(0x10));
    fonts().drawTextWithStyleName(L"M", L"Hello", rect, platform::gfx::DT_CALCRECT | platform::gfx::DT_NOCLIP, L"S");
    EXPECT_EQ(textBatch().queuedCount(), 0u);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    // Measuring keeps the top left corner and pulls in the other two edges: the bottom moves from
    // 400 to 40, one line of height 20, and the right edge moves in from 500 to the end of the
    // text.
    EXPECT_EQ(rect.bottom - rect.top, 20);
    EXPECT_GT(rect.right - rect.left, 20);
    EXPECT_LT(rect.right, 500);
    D3DInterface::getInstance().getEngineSprites()->End();
}

TEST_F(FontGlTest, OutlineDrawsEveryRingThenTheText) {
    load(
        L"<FONTSTYLE NAME=\"Outline\" COLOR_HG=\"FF000000\" DRAW_HG=\"1\" SAMPLES=\"8\" RINGS=\"2\" RADIUS=\"2\"/>"
        L"<FONTSTYLE NAME=\"Shadow\" DRAW_HG=\"1\" SHADOW=\"2\"/>"
        L"<FONTSTYLE NAME=\"Plain\"/>"
        L"<D3DXFONT NAME=\"T\" HEIGHT=\"20\" SCALE_WITH_SCREEN=\"0\"/>");
    EngineSprites* sprites = D3DInterface::getInstance().getEngineSprites();
    platform::gfx::Rect rect{0, 0, 200, 50};
    ASSERT_TRUE(sprites->Begin(0x10));
    struct Case {
        const wchar_t* style;
        size_t drawsPerGlyph;
    };
    // The outline draws 8 samples on each of 2 rings plus the text itself, 8 * 2 + 1 = 17. A
    // shadow adds one copy to the text, and the plain style draws just the text.
    for (const Case& c : {Case{L"Outline", 17}, Case{L"Shadow", 2}, Case{L"Plain", 1}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.style)));
        // The batch stays open across the cases and its count keeps growing, so each case compares
        // against its own starting point. "Hi" has two glyphs, which makes 34 quads for the
        // outline.
        const size_t before = textBatch().queuedCount();
        fonts().drawTextWithStyleName(L"T", L"Hi", rect, platform::gfx::DT_NOCLIP, c.style);
        EXPECT_EQ(textBatch().queuedCount() - before, 2 * c.drawsPerGlyph);
    }
    // The caller's batch stays open; the transform is left as it was.
    EXPECT_TRUE(sprites->isInBegin());
    EXPECT_TRUE(platform::math::matrixIsIdentity(textBatch().getTransform()));
    EXPECT_TRUE(sprites->End());
}

TEST_F(FontGlTest, OutlinedLineLandsWhereItsGlyphsAre) {
    // White text with a red ring outline of radius 2 on black.
    load(
        L"<FONTSTYLE NAME=\"Ring\" COLOR_VG=\"FFFFFFFF\" COLOR_HG=\"FFFF0000\" DRAW_HG=\"1\" SAMPLES=\"8\" "
        L"RINGS=\"2\" RADIUS=\"2\"/><D3DXFONT NAME=\"T\" HEIGHT=\"24\" SCALE_WITH_SCREEN=\"0\"/>");
    // Measured with the same rectangle, text and style as the drawing below, so the result can
    // serve as the expected bounds.
    platform::gfx::Rect measured{100, 100, 500, 200};
    fonts().drawTextWithStyleName(L"T", L"Outlined text", measured, platform::gfx::DT_CALCRECT, L"Ring");
    ASSERT_GT(measured.right, measured.left + 50);

    // On a black target, any pixel with a nonzero colour must come from the text or its outline.
    device->clear(0, nullptr, platform::gfx::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    platform::gfx::Rect rect{100, 100, 500, 200};
    fonts().drawTextWithStyleName(L"T", L"Outlined text", rect, 0, L"Ring");
    std::vector<uint32_t> pixels;
    ASSERT_GE(device->readPixels(*device->getBackBuffer(), pixels), 0);
    const int32_t width = static_cast<int32_t>(params->displayMode.width);
    uint32_t white = 0, red = 0, astray = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Alpha is masked off, so a black pixel is skipped whatever its alpha.
        const uint32_t rgb = pixels[i] & 0xFFFFFFu;
        if (rgb == 0) continue;
        // Turns the row-by-row index into coordinates: with a width of 640, index 1290 is x = 10,
        // y = 2.
        const int32_t x = static_cast<int32_t>(i) % width, y = static_cast<int32_t>(i) / width;
        // The outline reaches the radius beyond the measured text.
        if (x < measured.left - 3 || x > measured.right + 3 || y < measured.top - 3 || y > measured.bottom + 3) {
            // The tolerance of 3 is the outline radius of 2 plus one pixel.
            ++astray;
            continue;
        }
        if (rgb == 0xFFFFFFu) ++white;
        const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFFu, b = rgb & 0xFFu;
        // Red is matched with some tolerance because blended edge pixels are not pure red. Mixed
        // tones count as neither white nor red, but they have still passed the bounds check above.
        if (r > 200 && g < 40 && b < 40) ++red;
    }
    // The lower limits only prove that both layers were drawn; the exact number of pixels depends
    // on the rasterized glyphs.
    EXPECT_GT(white, 40u);
    EXPECT_GT(red, 40u);
    EXPECT_EQ(astray, 0u);
}

TEST_F(FontGlTest, InterruptsTheActiveBatchAndResumesIt) {
    load(L"<FONTSTYLE NAME=\"S\"/><D3DXFONT NAME=\"T\" HEIGHT=\"16\" SCALE_WITH_SCREEN=\"0\"/>");
    EngineSprites* sprites = D3DInterface::getInstance().getEngineSprites();
    EXPECT_EQ(FontDrawInterface::activeSprite, sprites);
    // Another sprite renderer with a batch open, as a GUI label's.
    D3DXSprite other(&D3DInterface::getInstance());
    ASSERT_TRUE(other.init());
    D3DXSprite* batcher = &other;
    ASSERT_TRUE(batcher->Begin(0x10));
    ASSERT_TRUE(batcher->Begin(0x10));  // nested: the depth survives the interruption
    // Text drawing looks at this shared pointer to find the batch it has to interrupt, so the
    // local renderer is put in place of the engine's.
    FontDrawInterface::activeSprite = batcher;
    platform::gfx::Rect rect{0, 0, 200, 50};
    fonts().drawTextWithStyleName(L"T", L"Text", rect, 0, L"S");
    EXPECT_EQ(batcher->getNesting(), 2);
    EXPECT_FALSE(sprites->isInBegin());  // begun and ended around the text
    // With a depth of 2, the first End only closes the inner level and returns false; the second
    // closes the batch and returns true.
    EXPECT_FALSE(batcher->End());
    EXPECT_TRUE(batcher->End());
    FontDrawInterface::activeSprite = sprites;
}

// Records how text drawing treats an open batch of another renderer.
class BatchLog : public BaseSprite {
public:
    bool init() override { return true; }
    bool Begin(uint32_t flags, Effect*) override {
        // The flags are logged in decimal, so a Begin with 0x10 appears as "Begin 16".
        calls.push_back(L"Begin " + std::to_wstring(flags));
        open = true;
        return true;
    }
    bool End() override {
        calls.push_back(L"End");
        open = false;
        return true;
    }
    // Suspending and resuming are logged as well, so the exact comparison of calls would fail if
    // text drawing used them instead of End and Begin.
    void resumeBatch() override { calls.push_back(L"resume"); }
    void suspendBatch() override { calls.push_back(L"suspend"); }
    bool isInBegin() const override { return open; }
    void onLostDevice() override {}
    void onResetDevice() override {}
    // The drawing overrides only satisfy the interface: they draw nothing, log nothing and report
    // false.
    bool drawTexture2D(Texture2D*, const platform::gfx::Rect*, const platform::math::Vector2*,
                       const platform::math::Vector2*, float, const platform::math::Vector2*,
                       const uint32_t*) override {
        return false;
    }
    bool DrawSprite2D(const DeviceTexturePtr&, const platform::gfx::Rect*, const platform::math::Vector2*,
                      const platform::math::Vector2*, float, const platform::math::Vector2*, const uint32_t*) override {
        return false;
    }
    bool drawTransformed(const DeviceTexturePtr&, const platform::gfx::Rect*, const platform::math::Vector3*,
                         const platform::math::Quaternion*, const platform::math::Vector3*,
                         const platform::math::Vector3*, const uint32_t*) override {
        return false;
    }
    std::vector<std::wstring> calls;
    // Starts out true, so that the object looks like a batch in progress without a Begin entry in
    // the log.
    bool open = true;
};

TEST_F(FontGlTest, EndsAnOpenBatchOfAnyRendererAndBeginsItAgainWithAlphaBlending) {
    // The engine's batcher has no suspension of its own: only ending its
    // batch draws the quads queued so far below the text.
    load(L"<FONTSTYLE NAME=\"S\"/><D3DXFONT NAME=\"T\" HEIGHT=\"16\" SCALE_WITH_SCREEN=\"0\"/>");
    BatchLog batch;
    FontDrawInterface::activeSprite = &batch;
    platform::gfx::Rect rect{0, 0, 200, 50};
    fonts().drawTextWithStyleName(L"T", L"Text", rect, 0, L"S");
    // Exactly these two calls in this order: the batch is ended before the text and begun again
    // after it, with flag 16 for alpha blending.
    EXPECT_EQ(batch.calls, (std::vector<std::wstring>{L"End", L"Begin 16"}));

    // A closed batch is left alone.
    batch.calls.clear();
    // Clearing the flag directly, without End, keeps the log empty, so any entry after the next
    // draw comes from the text code.
    batch.open = false;
    fonts().drawTextWithStyleName(L"T", L"Text", rect, 0, L"S");
    EXPECT_TRUE(batch.calls.empty());
    // The log object is about to go out of scope, so the shared pointer goes back to the engine's
    // sprites.
    FontDrawInterface::activeSprite = D3DInterface::getInstance().getEngineSprites();
}

}  // namespace
}  // namespace Orvo
