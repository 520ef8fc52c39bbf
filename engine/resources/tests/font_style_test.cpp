/*
 * Checks a font style from its XML description to the list of draws made from it. Styles are
 * parsed or filled in by hand, then packed into ARGB, blended, or expanded into background passes
 * followed by the text pass. Most checks are tables of inputs and expected numbers, and they fix
 * the rules for defaults, rounding, truncation and fractional counts that drawing code depends on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/fonts/font_style.h"

namespace Orvo {
namespace {

// The root node is local and gone on return, so a FontStyle must not keep pointers into the node
// it was built from.
FontStyle styleFrom(const std::wstring& text) {
    XMLNode root;
    EXPECT_TRUE(loadConfigText(root, text));
    return FontStyle(root);
}

TEST(FontStyleTest, ReadsColoursShadowAndOutline) {
    struct Case {
        const wchar_t* text;
        float fg[4];
        float bg[4];
        float shadowX, shadowY;
    };
    // The SHADOW attribute is read first: one number serves both axes, two are x and y. A SHADOW
    // child then replaces just the axis it names, so "3" with Y="5" gives (3, 5). Colours are
    // written as AARRGGBB but stored as red, green, blue, alpha, so 80FF0000 becomes (1, 0, 0,
    // 128/255).
    const Case cases[] = {
        // Colours the description lacks: opaque white text, transparent black background.
        {L"<FONTSTYLE NAME=\"a\"/>", {1, 1, 1, 1}, {0, 0, 0, 0}, 0, 0},
        {L"<FONTSTYLE COLOR_VG=\"80FF0000\"/>", {1, 0, 0, 128.0f / 255}, {0, 0, 0, 0}, 0, 0},
        {L"<FONTSTYLE COLOR_HG=\"FF0000FF\"/>", {1, 1, 1, 1}, {0, 0, 1, 1}, 0, 0},
        {L"<FONTSTYLE SHADOW=\"3\"/>", {1, 1, 1, 1}, {0, 0, 0, 0}, 3, 3},
        {L"<FONTSTYLE SHADOW=\"3 -2\"/>", {1, 1, 1, 1}, {0, 0, 0, 0}, 3, -2},
        {L"<FONTSTYLE SHADOW=\"3\"><SHADOW Y=\"5\"/></FONTSTYLE>", {1, 1, 1, 1}, {0, 0, 0, 0}, 3, 5},
        {L"<FONTSTYLE SHADOW=\"  2.5   4 \"><SHADOW X=\"-1\"/></FONTSTYLE>", {1, 1, 1, 1}, {0, 0, 0, 0}, -1, 4},
    };
    for (const Case& c : cases) {
        // Wide strings do not stream readably into a trace, hence the detour through
        // PrintToString.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        const FontStyle style = styleFrom(c.text);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(style.foreground[i], c.fg[i]) << i;
            EXPECT_FLOAT_EQ(style.background[i], c.bg[i]) << i;
        }
        EXPECT_FLOAT_EQ(style.shadowX, c.shadowX);
        EXPECT_FLOAT_EQ(style.shadowY, c.shadowY);
    }
}

TEST(FontStyleTest, ReadsOutlineKeysAndName) {
    // DRAW_HG is a flag, so 2 means true just as 1 would. The sample and ring counts are held as
    // floats.
    const FontStyle style =
        styleFrom(L"<FONTSTYLE NAME=\"Outline\" DRAW_HG=\"2\" RADIUS=\"1.5\" SAMPLES=\"8\" RINGS=\"2\"/>");
    EXPECT_EQ(style.getName(), L"Outline");
    EXPECT_TRUE(style.drawBackground);
    EXPECT_FLOAT_EQ(style.radius, 1.5f);
    EXPECT_FLOAT_EQ(style.samples, 8.0f);
    EXPECT_FLOAT_EQ(style.rings, 2.0f);
    EXPECT_FALSE(styleFrom(L"<FONTSTYLE DRAW_HG=\"0\"/>").drawBackground);
}

TEST(FontStyleTest, PacksColoursAsArgb) {
    struct Case {
        float rgba[4];
        uint32_t argb;
    };
    // Channels are clamped to 0..1 first, so 1.5 packs as FF and -0.5 as 00. The results match
    // scaling by 255 and rounding to nearest: 0.5 gives 127.5 and packs as 80, 0.25 gives 63.75
    // and packs as 40, while 0.0019 gives about 0.48 and packs as 00.
    const Case cases[] = {
        {{1, 0, 0, 128.0f / 255}, 0x80FF0000u},
        {{1.5f, -0.5f, 0.0f, 1.0f}, 0xFFFF0000u},
        {{0.5f, 0.25f, 1.0f / 255, 0.999f}, 0xFF804001u},
        {{0.001f, 0.0019f, 0.0f, 0.0f}, 0x00000000u},
    };
    for (const Case& c : cases) EXPECT_EQ(packFontColor(c.rgba), c.argb);
    // Read from a description and drawn again, the value survives.
    EXPECT_EQ(packFontColor(styleFrom(L"<FONTSTYLE COLOR_VG=\"80FF0000\"/>").foreground), 0x80FF0000u);
}

TEST(FontStyleTest, LerpBlendsEveryNumberAndOrsTheBackground) {
    FontStyle a;
    a.setName(L"a");
    FontStyle b;
    b.foreground[0] = 0.0f;
    b.background[3] = 1.0f;
    b.shadowX = 4.0f;
    b.shadowY = -2.0f;
    b.radius = 2.0f;
    b.samples = 8.0f;
    b.rings = 3.0f;
    b.drawBackground = true;
    struct Case {
        float t;
        float fgR, bgA, shadowX, shadowY, radius, samples, rings;
    };
    // Each number follows a + (b - a) * t with no clamping of t. At t = 2 the red channel is 1 +
    // (0 - 1) * 2 = -1 and the horizontal shadow is 0 + 4 * 2 = 8.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {0.5f, 0.5f, 0.5f, 2.0f, -1.0f, 1.0f, 4.0f, 1.5f},
        {1.0f, 0.0f, 1.0f, 4.0f, -2.0f, 2.0f, 8.0f, 3.0f},
        {2.0f, -1.0f, 2.0f, 8.0f, -4.0f, 4.0f, 16.0f, 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const FontStyle blend = lerpFontStyle(a, b, c.t);
        EXPECT_EQ(blend.getName(), L"a");
        EXPECT_FLOAT_EQ(blend.foreground[0], c.fgR);
        EXPECT_FLOAT_EQ(blend.foreground[1], 1.0f);
        EXPECT_FLOAT_EQ(blend.background[3], c.bgA);
        EXPECT_FLOAT_EQ(blend.shadowX, c.shadowX);
        EXPECT_FLOAT_EQ(blend.shadowY, c.shadowY);
        EXPECT_FLOAT_EQ(blend.radius, c.radius);
        EXPECT_FLOAT_EQ(blend.samples, c.samples);
        EXPECT_FLOAT_EQ(blend.rings, c.rings);
        // The flag ignores t: even at 0, where the numbers are all those of a, the background of b
        // is switched on.
        EXPECT_TRUE(blend.drawBackground);
    }
    EXPECT_TRUE(lerpFontStyle(b, a, 0.0f).drawBackground);
    EXPECT_FALSE(lerpFontStyle(a, a, 0.5f).drawBackground);
}

using Offsets = std::vector<std::pair<int32_t, int32_t>>;

// Keeps the planned order, which the outline test relies on when it indexes the result.
Offsets backgroundOffsets(const FontStyle& style) {
    Offsets offsets;
    for (const StyledTextDraw& draw : planStyledDraws(style))
        if (draw.background) offsets.emplace_back(draw.dx, draw.dy);
    return offsets;
}

TEST(FontStyleTest, PlansShadowAndRingOutline) {
    FontStyle style;
    style.background[3] = 1.0f;
    style.drawBackground = true;
    style.samples = 8;
    style.rings = 2;
    style.radius = 2;
    const std::vector<StyledTextDraw> draws = planStyledDraws(style);
    // 8 directions times 2 rings make 16 background draws, plus the text. The text comes last so
    // that it lies on top of its outline.
    ASSERT_EQ(draws.size(), 17u);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_TRUE(draws[i].background);
        EXPECT_EQ(draws[i].argb, 0xFF000000u);
    }
    EXPECT_FALSE(draws[16].background);
    EXPECT_EQ(draws[16].argb, 0xFFFFFFFFu);
    EXPECT_EQ(draws[16].dx, 0);
    EXPECT_EQ(draws[16].dy, 0);
    // Direction 0 (right) and 2 (down) at 1 and 2 pixels; the diagonal truncates.
    const Offsets offsets = backgroundOffsets(style);
    // Directions are the outer loop and rings the inner one, so the index is direction * 2 + ring
    // - 1. Steps are 45 degrees, and the rings lie at 1 and 2 pixels. On the diagonal 0.71
    // truncates to 0 and 1.41 to 1, giving (0, 0) and (1, 1).
    EXPECT_EQ(offsets[0], std::make_pair(1, 0));
    EXPECT_EQ(offsets[1], std::make_pair(2, 0));
    EXPECT_EQ(offsets[2], std::make_pair(0, 0));
    EXPECT_EQ(offsets[3], std::make_pair(1, 1));
    EXPECT_EQ(offsets[4], std::make_pair(0, 1));
    EXPECT_EQ(offsets[5], std::make_pair(0, 2));
    EXPECT_EQ(offsets[8], std::make_pair(-1, 0));
    EXPECT_EQ(offsets[9], std::make_pair(-2, 0));

    // With no samples the outline gives way to a single background draw at the shadow offset,
    // whatever the rings and radius say.
    style.samples = 0;
    style.shadowX = 3;
    style.shadowY = -2;
    EXPECT_EQ(backgroundOffsets(style), (Offsets{{3, -2}}));
    EXPECT_EQ(planStyledDraws(style).size(), 2u);

    // Switching the background off drops the shadow as well, although its offset is still set.
    style.drawBackground = false;
    EXPECT_EQ(planStyledDraws(style).size(), 1u);
}

TEST(FontStyleTest, FractionalCountsDoNotDivideByZero) {
    FontStyle style;
    // The background alpha is still at its default of 0 here, yet the passes are planned:
    // transparency does not remove them.
    style.drawBackground = true;
    style.samples = 0.5f;
    style.rings = 0.5f;
    style.radius = 4;
    // samples below one: the shadow draw, then one direction with one ring.
    EXPECT_EQ(backgroundOffsets(style), (Offsets{{0, 0}, {4, 0}}));
    // Two samples are enough to suppress the shadow draw, and zero rings leave the directions
    // empty, so no background remains.
    style.samples = 2;
    style.rings = 0;
    EXPECT_TRUE(backgroundOffsets(style).empty());
}

}  // namespace
}  // namespace Orvo
