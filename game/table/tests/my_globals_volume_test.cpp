// The game globals' volumes (clamped whether set or read from
// "config.cfg"), the music player's volume and the framed panel.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/xml_node.h"
#include "game/table/my_globals.h"
#include "testing/recording_sprite.h"

using Solitaire::MyGlobals;

namespace {

// Covers the number handling of MyGlobals and the geometry of its framed panel. Volumes go in as
// text through readParams or directly through the setters and must come out between 0 and 100;
// musicPlayerVolume then maps that range to -10000 to 0. The frame tests draw into a recording
// sprite, or compare the selected pieces with the base pieces, so they need no device.
TEST(MyGlobalsVolumeTest, SettersAndReadingClampToTheRange) {
    struct Case {
        const wchar_t* text;
        float stored;
    };
    // NaN compares false with both limits, so a plain pair of comparisons would let it through; it
    // has to end as 0.
    const Case cases[] = {{L"120", 100.0f}, {L"-5", 0.0f}, {L"33.5", 33.5f}, {L"nan", 0.0f}};
    for (const Case& c : cases) {
        MyGlobals globals;
        Orvo::XMLNode params(L"API_PARAMS");
        Orvo::XMLNode& volume = params.addChild(L"VOLUME");
        volume.addAttribute(L"MUSICVOLUME", std::wstring(c.text));
        volume.addAttribute(L"SOUNDVOLUME", std::wstring(c.text));
        EXPECT_TRUE(globals.readParams(params));
        EXPECT_FLOAT_EQ(globals.getMusicVolume(), c.stored);
        EXPECT_FLOAT_EQ(globals.getSoundVolume(), c.stored);
    }
    MyGlobals globals;
    globals.setMusicVolume(150.0f);
    globals.setSoundVolume(-5.0f);
    EXPECT_FLOAT_EQ(globals.getMusicVolume(), 100.0f);
    EXPECT_FLOAT_EQ(globals.getSoundVolume(), 0.0f);
    globals.setMusicVolume(NAN);
    EXPECT_FLOAT_EQ(globals.getMusicVolume(), 0.0f);
}

TEST(MyGlobalsVolumeTest, MusicPlayerVolumeIsAlwaysInItsRange) {
    EXPECT_EQ(MyGlobals::musicPlayerVolume(100.0f), 0);
    EXPECT_EQ(MyGlobals::musicPlayerVolume(0.0f), -10000);
    // The curve is far from a straight line, which would give -5000 here. The value agrees with
    // 10000 * (0.5^(1/10) - 1) = -669.7, and the tolerance of 1 allows for rounding.
    EXPECT_NEAR(MyGlobals::musicPlayerVolume(50.0f), -670, 1);
    // A volume from outside the range gives no root of a negative.
    EXPECT_EQ(MyGlobals::musicPlayerVolume(-20.0f), -10000);
    EXPECT_EQ(MyGlobals::musicPlayerVolume(300.0f), 0);
}

TEST(MyGlobalsFrameTest, NineTargetsPerLayerWithTheCornerLimitedToHalfThePanel) {
    MyGlobals globals;
    orvo::testing::RecordingSprite sprite;
    sprite.recordRects = true;
    // Reversed corners are put in order; corner 40 is more than half of 60.
    globals.drawFrame(sprite, {60, 200, 0, 0}, 40, 0xAu, 0xCu, 0xBu, 1, 0, 2, 1);
    // Three layers of nine pieces. An assertion, because the loop below indexes up to 26.
    ASSERT_EQ(sprite.rectDraws.size(), 27u);
    // The corner is cut to 60 / 2 = 30, so the middle column runs from 30 to 30. Its pieces have
    // no width but are still drawn, which keeps the count at nine per layer.
    const Orvo::FRect expected[9] = {
        {0, 0, 30, 30},    {30, 0, 30, 30},   {30, 0, 60, 30},    {0, 30, 30, 170},   {30, 30, 30, 170},
        {30, 30, 60, 170}, {0, 170, 30, 200}, {30, 170, 30, 200}, {30, 170, 60, 200},
    };
    for (size_t i = 0; i < 27; ++i) {
        EXPECT_EQ(sprite.rectDraws[i].target, expected[i % 9]) << i;
        EXPECT_EQ(sprite.rectDraws[i].modeX, 1u);
        EXPECT_EQ(sprite.rectDraws[i].modeY, 1u);
        EXPECT_FALSE(sprite.rectDraws[i].wholeTexture);
    }
    // Layers A, B, C in that order.
    EXPECT_EQ(sprite.rectDraws[0].color, 0xAu);
    // The colours were passed as A, C, B: the second colour argument belongs to the layer drawn
    // last.
    EXPECT_EQ(sprite.rectDraws[9].color, 0xBu);
    EXPECT_EQ(sprite.rectDraws[18].color, 0xCu);
}

TEST(MyGlobalsFrameTest, CellsShiftThePiecesByWholeCells) {
    MyGlobals globals;
    // Row first, then column, at 100 texels per cell: piece 8 moves from (60, 60, 90, 90) to (760,
    // 260, 790, 290).
    globals.selectFrameCell(2, 7);
    const auto& base = globals.getFramePieces();
    const auto& pieces = globals.getCurrentPieces();
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(pieces[i].left, base[i].left + 700);
        EXPECT_EQ(pieces[i].top, base[i].top + 200);
        EXPECT_EQ(pieces[i].right, base[i].right + 700);
        EXPECT_EQ(pieces[i].bottom, base[i].bottom + 200);
    }
}

}  // namespace
