// Fonts on the device: the glyph atlas's pages and uploads, DrawText's quads
// and their pixels read back (inside the rectangle, cut at it unless
// DT_NOCLIP), DT_CALCRECT and colours with both atlas formats.

#include <algorithm>
#include <cstring>

#include "gl_fixture.h"
#include "platform/gfx/text/font.h"
#include "platform/gfx/text/font_draw.h"
#include "platform/gfx/text/font_registry.h"

namespace platform::gfx::test {
namespace {

// Checks text rendering from glyph storage up to finished pixels on a headless 160x64 device. The
// text tests have a DeviceFont turn a string into TextQuad entries, which are either inspected
// directly or sent through drawTextQuads to the back buffer, where litPixels measures the ink. The
// atlas test leaves the font out and inserts made-up glyph images, so exact texel values can be
// compared. The font registry is state shared between tests, so it is reset before a test's device
// and fonts are made.
class FontGlTest : public DeviceTest {
protected:
    // Replaces the fixture's SetUp instead of extending it, so no 32x16 device is made first.
    void SetUp() override {
        FontRegistry::resetForTests();
        makeDevice(160, 64);
    }

    // Uses EXPECT because a gtest ASSERT cannot return from a function that has a result. A failed
    // create is recorded and the pointer returned as it is; ASSERT_TRUE(font) in a test is what
    // stops it there.
    std::unique_ptr<DeviceFont> makeFont(int32_t height, Format format = FMT_A8R8G8B8) {
        FontDesc desc;
        desc.faceName = L"DejaVu Sans";
        desc.height = height;
        std::unique_ptr<DeviceFont> font;
        EXPECT_EQ(DeviceFont::create(*device, desc, font, format), RESULT_OK);
        return font;
    }

    struct Lit {
        int count = 0;
        // Starts inside out, so the first lit pixel sets all four sides through min and max. With
        // no lit pixel it stays that way and would pass "inside the rectangle" checks, so count
        // has to be tested first.
        Rect box{1 << 30, 1 << 30, -1, -1};
    };
    // Pixels brighter than the black background (any channel above 64).
    Lit litPixels(uint32_t channelMask = 0x00FFFFFFu) {
        Lit lit;
        const auto pixels = backBufferPixels();
        const int32_t w = int32_t(device->getBackBuffer()->width());
        for (size_t i = 0; i < pixels.size(); ++i) {
            // The mask picks the channels that count: 0x0000FFFF, for example, finds pixels with
            // green or blue in them and ignores red.
            const uint32_t p = pixels[i] & channelMask;
            if (((p >> 16) & 255) > 64 || ((p >> 8) & 255) > 64 || (p & 255) > 64) {
                const int32_t x = int32_t(i) % w, y = int32_t(i) / w;
                ++lit.count;
                // Right and bottom lie one past the last lit pixel, as in Rect, so the box
                // compares directly with the rectangle given to drawText.
                lit.box = {std::min(lit.box.left, x), std::min(lit.box.top, y), std::max(lit.box.right, x + 1),
                           std::max(lit.box.bottom, y + 1)};
            }
        }
        return lit;
    }
    void draw(DeviceFont& font, const std::wstring& text, Rect rect, uint32_t flags, uint32_t argb = 0xFFFFFFFFu) {
        // Wipes what an earlier draw in the same test left, which litPixels would otherwise count
        // again.
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        std::vector<TextQuad> quads;
        font.drawText(text, rect, flags, argb, quads);
        // A failure here returns from this helper only; the calling test carries on with the black
        // back buffer.
        ASSERT_EQ(drawTextQuads(*device, font.atlas(), quads), RESULT_OK);
    }
};

TEST_F(FontGlTest, AtlasAddsPagesAndUploadsCoverage) {
    for (Format format : {FMT_A8R8G8B8, FMT_A8}) {
        SCOPED_TRACE(format);
        GlyphAtlas atlas(*device, format, 64, 64);
        std::vector<uint8_t> image(20 * 20);
        // Neighbours differ by 7 and pixels one row apart by 140, so a glyph stored shifted, or
        // with the wrong row length, does not match.
        for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7);
        std::vector<AtlasSlot> slots;
        // 1-pixel gaps: three 20-pixel glyphs a shelf, three shelves a page.
        for (int i = 0; i < 10; ++i) {
            AtlasSlot slot;
            ASSERT_TRUE(atlas.insert(20, 20, image.data(), slot));
            slots.push_back(slot);
        }
        // Nine glyphs fill page 0, so the tenth, index 9, is the first on page 1.
        EXPECT_EQ(atlas.pageCount(), 2u);
        EXPECT_EQ(slots[8].page, 0u);
        EXPECT_EQ(slots[9].page, 1u);
        for (size_t i = 0; i < slots.size(); ++i)
            for (size_t j = i + 1; j < slots.size(); ++j) {
                // Slots on different pages may have the same coordinates.
                if (slots[i].page != slots[j].page) continue;
                const Rect& a = slots[i].rect;
                const Rect& b = slots[j].rect;
                // Rectangles are half open, so two that merely share an edge do not overlap.
                EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
                    << i << " overlaps " << j;
            }
        // A glyph larger than a page gets a page of its own size.
        std::vector<uint8_t> big(100 * 70, 255);
        AtlasSlot bigSlot;
        ASSERT_TRUE(atlas.insert(100, 70, big.data(), bigSlot));
        EXPECT_EQ(bigSlot.page, 2u);
        // 128 is the next power of two above both 100 and 70, and larger than the 64 the atlas was
        // made with.
        EXPECT_EQ(atlas.pageWidth(2), 128u);
        EXPECT_EQ(atlas.pageHeight(2), 128u);

        // The pages hold no CPU copy: every texel went straight to GL. Read
        // back from there, the white pages are A8L8 (white, coverage as
        // alpha), the A8 ones the coverage; the padding beside a glyph keeps
        // its zeros.
        EXPECT_EQ(atlas.pageFormat(), format == FMT_A8 ? FMT_A8 : FMT_A8L8);
        for (uint32_t page = 0; page < atlas.pageCount(); ++page)
            EXPECT_EQ(atlas.pageTexture(page)->cpuCopyBytes(), 0u) << page;
        const Rect& r = slots[4].rect;
        auto texture = atlas.pageTexture(slots[4].page);
        ASSERT_EQ(texture->format(), atlas.pageFormat());
        // A8L8 stores luminance first and alpha second, A8 stores alpha alone, so the last byte of
        // a texel is the coverage in both.
        const uint32_t texelBytes = format == FMT_A8 ? 1 : 2;
        std::vector<uint8_t> alphas(64 * 64);
        {
            LockedRect locked;
            ASSERT_EQ(texture->lockRect(0, locked, nullptr, LOCK_READONLY), RESULT_OK);
            for (uint32_t y = 0; y < 64; ++y)
                for (uint32_t x = 0; x < 64; ++x) {
                    // Rows are stepped by the pitch, which need not equal 64 * texelBytes.
                    const uint8_t* texel =
                        static_cast<uint8_t*>(locked.bits) + y * uint32_t(locked.pitch) + x * texelBytes;
                    alphas[y * 64 + x] = texel[texelBytes - 1];
                    const bool inGlyph =
                        int32_t(x) >= r.left && int32_t(x) < r.right && int32_t(y) >= r.top && int32_t(y) < r.bottom;
                    if (inGlyph) {
                        ASSERT_EQ(alphas[y * 64 + x],
                                  image[size_t(int32_t(y) - r.top) * 20 + size_t(int32_t(x) - r.left)])
                            << x << "," << y;
                        if (format != FMT_A8) {
                            // Luminance stays white even where coverage is 0, so the colour of
                            // drawn text comes from the quad's argb alone.
                            ASSERT_EQ(texel[0], 0xFF) << x << "," << y;
                        }
                    }
                    // Covers the whole column right of the glyph and the whole row below it. That
                    // works because the equal-sized glyphs line up in a grid, whose gaps run
                    // across the page.
                    if (int32_t(x) == r.right || int32_t(y) == r.bottom) {
                        ASSERT_EQ(alphas[y * 64 + x], 0) << x << "," << y;
                    }
                }
            texture->unlockRect(0);
        }
        // Drawn in red over black, the page shows its coverage as red, as
        // white texels with that alpha do.
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        TextQuad whole;
        whole.page = slots[4].page;
        whole.right = whole.bottom = 64;
        // The page's 64 texels land on 64 pixels, one each, so pixel (x, y) can be compared with
        // alphas[y * 64 + x] without any scaling.
        whole.u1 = whole.v1 = 1;
        whole.argb = 0xFFFF0000u;
        ASSERT_EQ(drawTextQuads(*device, atlas, {whole}), RESULT_OK);
        const auto pixels = backBufferPixels();
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x) {
                // 160 is the back buffer's width from SetUp; the page covers just its left 64
                // columns.
                const uint32_t p = pixels[size_t(y) * 160 + x];
                // Blending 255 red over black leaves red equal to the alpha; the tolerance of 1 is
                // for rounding.
                ASSERT_NEAR(int((p >> 16) & 255), int(alphas[y * 64 + x]), 1) << x << "," << y;
                ASSERT_EQ(p & 0xFFFFu, 0u) << x << "," << y;
            }
        atlas.clear();
        EXPECT_EQ(atlas.pageCount(), 0u);
    }
}

TEST_F(FontGlTest, TextPixelsStayInsideTheRectangle) {
    auto font = makeFont(20);
    ASSERT_TRUE(font);
    // Leaves a black margin on all four sides of the 160x64 back buffer, so ink outside the
    // rectangle would be seen.
    const Rect rect{20, 10, 140, 50};
    draw(*font, L"Hello", rect, DT_CENTER | DT_VCENTER);
    const Lit lit = litPixels();
    ASSERT_GT(lit.count, 40);
    EXPECT_GE(lit.box.left, rect.left);
    EXPECT_LE(lit.box.right, rect.right);
    EXPECT_GE(lit.box.top, rect.top);
    EXPECT_LE(lit.box.bottom, rect.bottom);
    // Centred: the ink's middle lies near the rectangle's middle.
    EXPECT_NEAR((lit.box.left + lit.box.right) / 2.0, (rect.left + rect.right) / 2.0, 3.0);
    // Looser than the horizontal check: "Hello" has no descender, so its ink does not fill the
    // line's height evenly.
    EXPECT_NEAR((lit.box.top + lit.box.bottom) / 2.0, (rect.top + rect.bottom) / 2.0, 5.0);
}

TEST_F(FontGlTest, ClippingCutsAtTheRectangleUnlessNoClip) {
    auto font = makeFont(24);
    ASSERT_TRUE(font);
    // Too long for the rectangle and too tall for it.
    const Rect rect{10, 10, 50, 22};
    draw(*font, L"WWWWWWWW", rect, 0);
    const Lit clipped = litPixels();
    ASSERT_GT(clipped.count, 10);
    EXPECT_GE(clipped.box.left, rect.left);
    EXPECT_LE(clipped.box.right, rect.right);
    EXPECT_LE(clipped.box.bottom, rect.bottom);
    // Ink reaches the cut edge (the glyph crosses it).
    EXPECT_EQ(clipped.box.right, rect.right);

    // The same text and rectangle again, so the flag alone accounts for the differences below.
    draw(*font, L"WWWWWWWW", rect, DT_NOCLIP);
    const Lit free = litPixels();
    EXPECT_GT(free.box.right, rect.right + 40);
    EXPECT_GT(free.box.bottom, rect.bottom);
    EXPECT_GT(free.count, clipped.count);
}

// Works on the quads alone: one W is laid out whole, then again in a rectangle that ends at its
// middle, and the two quads are compared.
TEST_F(FontGlTest, ClippedQuadsCutTheirSourceInProportion) {
    auto font = makeFont(24);
    Rect wide{0, 0, 200, 100};
    std::vector<TextQuad> whole;
    font->drawText(L"W", wide, DT_NOCLIP, 0xFFFFFFFFu, whole);
    ASSERT_EQ(whole.size(), 1u);
    const TextQuad w = whole[0];
    // Rect holds integers, so the cut is put on a whole pixel; the right edge can then be compared
    // exactly.
    const float middle = std::floor((w.left + w.right) / 2);
    Rect half{0, 0, int32_t(middle), 100};
    std::vector<TextQuad> cut;
    font->drawText(L"W", half, 0, 0xFFFFFFFFu, cut);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].right, middle);
    // Source width must shrink by the same factor as the drawn width, or the glyph would be
    // squeezed. A quad 20 wide cut to 10 keeps half its source.
    EXPECT_FLOAT_EQ(cut[0].srcRight - cut[0].srcLeft,
                    (middle - w.left) / (w.right - w.left) * (w.srcRight - w.srcLeft));
    EXPECT_EQ(cut[0].srcLeft, w.srcLeft);
    // Glyphs entirely outside the rectangle give no quad at all.
    Rect narrow{0, 0, 10, 100};
    std::vector<TextQuad> some;
    font->drawText(L"W W W W", narrow, 0, 0xFFFFFFFFu, some);
    // The first W crosses the 10-pixel edge and is cut; the later ones start beyond it.
    EXPECT_EQ(some.size(), 1u);
    // Emptied so that the next count is the second call's alone.
    some.clear();
    font->drawText(L"W W W W", narrow, DT_NOCLIP, 0xFFFFFFFFu, some);
    // Seven characters but four quads: the spaces give none.
    EXPECT_EQ(some.size(), 4u);
}

TEST_F(FontGlTest, CalcRectMeasuresAndDrawsNothing) {
    auto font = makeFont(20);
    Rect rect{10, 5, 150, 60};
    std::vector<TextQuad> quads;
    const int32_t height = font->drawText(L"Hi there\nsecond line", rect, DT_CALCRECT | DT_NOCLIP, 0xFFFFFFFFu, quads);
    EXPECT_TRUE(quads.empty());
    // Two lines of the font's height, 20 each.
    EXPECT_EQ(height, 40);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 5);
    // The bottom moves up from 60 to the top plus the text height, 5 + 40.
    EXPECT_EQ(rect.bottom, 45);
    // The longer line decides the width, as the plain sum of its advances.
    const float expectedWidth = [&] {
        float w = 0;
        for (wchar_t c : std::wstring(L"second line")) w += font->face().advance(c);
        return w;
    }();
    // A fractional width is rounded up, so 80.2 would give 10 + 81 = 91.
    EXPECT_EQ(rect.right, 10 + int32_t(std::ceil(expectedWidth)));
    // The returned height for DT_BOTTOM: from the top to the text's bottom.
    Rect bottom{0, 0, 150, 60};
    // The text's bottom sits on the rectangle's, so the distance from top 0 is the full 60, not
    // the line height.
    EXPECT_EQ(font->drawText(L"x", bottom, DT_BOTTOM, 0xFFFFFFFFu, quads), 60);
}

TEST_F(FontGlTest, ColoursWithBothAtlasFormats) {
    for (Format format : {FMT_A8R8G8B8, FMT_A8}) {
        SCOPED_TRACE(format);
        auto font = makeFont(30, format);
        ASSERT_TRUE(font);
        draw(*font, L"M", Rect{10, 10, 100, 60}, 0, 0xFFFF0000u);
        EXPECT_GT(litPixels(0x00FF0000u).count, 30);  // red ink
        EXPECT_EQ(litPixels(0x0000FFFFu).count, 0);   // and nothing else
        // The device's states are as before the draw.
        EXPECT_EQ(device->getRenderState(RS_ALPHABLENDENABLE), 0u);
        EXPECT_EQ(device->getTexture(0), nullptr);
    }
}

// Pages appear on demand: a new font has none, preloadText makes the first without drawing, and
// clearCache drops it again.
TEST_F(FontGlTest, PreloadFillsTheAtlasAhead) {
    auto font = makeFont(20);
    EXPECT_EQ(font->atlas().pageCount(), 0u);
    font->preloadText(L"abc");
    EXPECT_EQ(font->atlas().pageCount(), 1u);
    font->clearCache();
    EXPECT_EQ(font->atlas().pageCount(), 0u);
}

}  // namespace
}  // namespace platform::gfx::test
