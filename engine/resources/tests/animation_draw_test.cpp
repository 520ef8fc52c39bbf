// Drawing an animation frame through a sprite: each sprite piece is laid
// over each part of the frame, and only overlapping parts are drawn, cut to
// the piece.
#include <gtest/gtest.h>

#include <vector>

#include "animation_test_support.h"
#include "testing/recording_sprite.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/animations/texture_2d_animation.h"

namespace {

using Orvo::TexRect;
using platform::math::Vector2;

using RecordingSprite = orvo::testing::RecordingSprite;

using AnimationDrawTest = animtest::AnimationTest;

TEST_F(AnimationDrawTest, PartsAreCutToTheirPlaceInTheFrame) {
    // Left part covers the whole frame, the right one starts halfway (TL 20
    // of a 40-wide frame) and reaches 10 past the bottom (RB 10).
    Orvo::XMLNode node = animtest::parse(
        LR"(<ANIMATION_2D NAME="a">
        <FRAME FRAME_SIZE="40 20">
            <FRAME_PART TEX_RECT="0 0 40 20"/>
            <FRAME_PART TEX_RECT="100 0 120 20" TL="20 0" RB="0 10"/>
        </FRAME>
    </ANIMATION_2D>)");
    Orvo::Texture2DAnimation animation(node);
    const uint32_t scale = Orvo::parseSpriteDrawMode(L"SCALE");

    struct Case {
        float width, height;
        float shift;  // where the second part starts, relative to the first
    };
    for (const Case c : {Case{40, 20, 20}, Case{80, 40, 40}}) {
        RecordingSprite sprite;
        const Orvo::SpriteDrawParams params(Vector2(10, 5), Vector2(c.width, c.height), 0.0f, Vector2(0, 0), 0);
        animation.draw(sprite, params, scale, scale, 0x80FFFFFFu);
        ASSERT_EQ(sprite.calls.size(), 2u);
        EXPECT_EQ(sprite.calls[0].source, (TexRect{0, 0, 40, 20}));
        EXPECT_EQ(sprite.calls[0].color, 0x80FFFFFFu);
        // The part's source, its end cut by the share that lies past the
        // frame: 10 of 30 units, a third of 20 rows, truncated to 6.
        EXPECT_EQ(sprite.calls[1].source, (TexRect{100, 0, 120, 14}));
        EXPECT_FLOAT_EQ(sprite.calls[1].position.x - sprite.calls[0].position.x, c.shift);
        EXPECT_FLOAT_EQ(sprite.calls[0].centre.x - sprite.calls[1].centre.x, c.shift);
        EXPECT_FLOAT_EQ(sprite.calls[1].position.y, sprite.calls[0].position.y);
        EXPECT_FLOAT_EQ(sprite.calls[1].scale.x, sprite.calls[0].scale.x);
    }
}

TEST_F(AnimationDrawTest, EmptyOrSizelessFramesDrawNothing) {
    Orvo::XMLNode node = animtest::parse(
        LR"(<ANIMATION_2D NAME="a"><FRAME><FRAME_PART TEX_RECT="0 0 4 4"/></FRAME>
        </ANIMATION_2D>)");
    Orvo::Texture2DAnimation sizeless(node);
    Orvo::XMLNode none = animtest::parse(L"<ANIMATION_2D NAME=\"b\"/>");
    Orvo::Texture2DAnimation empty(none);
    RecordingSprite sprite;
    const Orvo::SpriteDrawParams params(Vector2(0, 0), Vector2(10, 10), 0.0f, Vector2(0, 0), 0);
    sizeless.draw(sprite, params, 1, 1, 0xFFFFFFFFu);
    empty.draw(sprite, params, 1, 1, 0xFFFFFFFFu);
    EXPECT_TRUE(sprite.calls.empty());
}

}  // namespace
