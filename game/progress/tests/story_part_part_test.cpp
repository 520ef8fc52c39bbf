// Story part-parts: how positions and colours are read, how a part-part
// blends to a picked entry (with and without overshoot), the wandering
// Catmull-Rom values, rectangles relative to each other, drawing through a
// recording sprite, and the sounds and emitters it starts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/math_helpers.h"
#include "engine/resources/fonts/font.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/fonts/font_style.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "game/progress/story/story_part_part.h"
#include "game/progress/story/story_values.h"
#include "story_test_support.h"
#include "testing/recording_sprite.h"

namespace {

using platform::math::Color;
using platform::math::Vector4;
using Solitaire::StoryPartPart;
using storytest::parse;

using StoryValuesTest = storytest::StoryTest;
using StoryPartPartTest = storytest::StoryTest;

// Compares the four edges of a rectangle held as x = left, y = top, z = right, w = bottom. The
// label goes into the trace, so a failure inside a table or loop names its case, and EXPECT rather
// than ASSERT lets the remaining edges be checked too.
void storyExpectRect(const Vector4& got, const Vector4& want, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
    EXPECT_NEAR(got.w, want.w, 1e-5f);
}

// Builds a part-part from a piece of XML with an empty template lookup, so text that uses VORLAGE
// can't go through here; the template test calls the constructor itself. The parsed node dies on
// return while the part-part lives on.
std::unique_ptr<StoryPartPart> storyPartFrom(const std::wstring& text) {
    Orvo::XMLNode node = parse(text);
    return std::make_unique<StoryPartPart>(node, StoryPartPart::TemplateLookup());
}

// Each row holds only the attributes of a POSITION element and the left, top, right and bottom
// edges they must give.
TEST_F(StoryValuesTest, PositionKeysGiveTheRectangle) {
    struct Case {
        const wchar_t* attributes;
        Vector4 rect;
    };
    // Two numbers in one attribute are a fraction, so "1 3" is 1/3. With L and W the right edge is
    // 0.1 + 0.5 = 0.6; with R and W the left edge is 0.9 - 0.5 = 0.4; with LC and W half the width
    // goes to each side, 0.5 - 0.1 = 0.4 and 0.5 + 0.1 = 0.6.
    const Case cases[] = {
        {L"", {0, 0, 0, 0}},
        {L"L=\"0.1\" T=\"0.2\" R=\"0.3\" B=\"0.4\"", {0.1f, 0.2f, 0.3f, 0.4f}},
        {L"L=\"1 3\" T=\"1 4\" R=\"2 3\" B=\"3 4\"", {1 / 3.0f, 0.25f, 2 / 3.0f, 0.75f}},
        // W and H extend from L and T ...
        {L"L=\"0.1\" T=\"0.2\" W=\"0.5\" H=\"0.25\"", {0.1f, 0.2f, 0.6f, 0.45f}},
        // ... move L and T back from a given R and B ...
        {L"R=\"0.9\" B=\"0.8\" W=\"0.5\" H=\"0.25\"", {0.4f, 0.55f, 0.9f, 0.8f}},
        // ... and centre on LC and TC.
        {L"LC=\"0.5\" TC=\"1 2\" W=\"0.2\" H=\"0.4\"", {0.4f, 0.3f, 0.6f, 0.7f}},
    };
    for (const Case& c : cases) {
        auto position = Solitaire::StoryPosition::create(parse(std::wstring(L"<POSITION ") + c.attributes + L"/>"));
        // Without a TYPE attribute the position has no curve, so it counts as static.
        EXPECT_TRUE(position->isStatic());
        storyExpectRect(position->getValue(), c.rect, Orvo::toNarrow(c.attributes));
    }
}

// The digits are read as one hexadecimal number with alpha in the top byte, which is why short
// texts lose their alpha.
TEST_F(StoryValuesTest, ColorIsReadAsArgbAndSixDigitsAreTransparent) {
    struct Case {
        const wchar_t* text;
        Color color;
    };
    // A missing attribute gives opaque white. "FF0000" is 0x00FF0000, so red is 1 and alpha 0;
    // "FF00FF00" has FF as its alpha byte and FF as green.
    const Case cases[] = {
        {L"<COLOR/>", {1, 1, 1, 1}},
        {L"<COLOR COLOR=\"FF0000\"/>", {1, 0, 0, 0}},
        {L"<COLOR COLOR=\"FF00FF00\"/>", {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        const Color got = Solitaire::StoryColor::create(parse(c.text))->getValue();
        SCOPED_TRACE(Orvo::toNarrow(c.text));
        EXPECT_FLOAT_EQ(got.r, c.color.r);
        EXPECT_FLOAT_EQ(got.g, c.color.g);
        EXPECT_FLOAT_EQ(got.b, c.color.b);
        EXPECT_FLOAT_EQ(got.a, c.color.a);
    }
}

// The points of the curve are drawn at random, so apart from the case without a distance this
// checks bounds that hold for every draw and not exact places.
TEST_F(StoryValuesTest, CatmullPositionWandersWithinItsDistance) {
    // Without a distance the rectangle stays where it is.
    auto still = Solitaire::StoryPosition::create(
        parse(L"<POSITION TYPE=\"CATMULL\" L=\"0.2\" T=\"0.2\" R=\"0.4\" B=\"0.6\"/>"));
    // The type alone makes a position non-static, even when it has no distance and never moves.
    EXPECT_FALSE(still->isStatic());
    // Steps of 0.37 stop at many different places between curve points, so a drift anywhere along
    // a segment would show.
    for (int i = 0; i < 10; ++i) {
        still->update(0.37f);
        storyExpectRect(still->getValue(), {0.2f, 0.2f, 0.4f, 0.6f}, "no distance");
    }

    auto wobbly = Solitaire::StoryPosition::create(
        parse(L"<POSITION TYPE=\"CATMULL\" L=\"0.2\" T=\"0.2\" R=\"0.4\" B=\"0.6\" DISTANCE=\"0.01 0.02\"/>"));
    // The value and the clone are both taken before the first update; the loop then moves only the
    // original, and the clone must still show this value at the end.
    const Vector4 before = wobbly->getValue();
    auto copy = wobbly->clone();
    float largest = 0.0f;
    // 200 updates of 0.1 walk through about twenty segments. The value is read before each update,
    // so the starting point is checked as well.
    for (int i = 0; i < 200; ++i) {
        const Vector4 v = wobbly->getValue();
        // The rectangle keeps its size.
        EXPECT_NEAR(v.z - v.x, 0.2f, 1e-5f);
        EXPECT_NEAR(v.w - v.y, 0.4f, 1e-5f);
        // The size is fixed, so the distance of the upper left corner from its place (0.2, 0.2)
        // speaks for the whole rectangle.
        const float offset = std::hypot(v.x - 0.2f, v.y - 0.2f);
        // Ten updates of 0.1 make one whole segment, so each tenth reading sits on a curve point,
        // up to rounding.
        if (i % 10 == 0) {
            // Whole steps land on a curve point, drawn at one to two
            // hundredths from the place.
            EXPECT_GE(offset, 0.01f - 1e-5f);
            EXPECT_LE(offset, 0.02f + 1e-5f);
        }
        // Collected at every step, as the curve between two points can reach further out than the
        // points do. The limit below is 0.02 * 1.25 = 0.025.
        largest = std::max(largest, offset);
        wobbly->update(0.1f);
    }
    // Between the points the curve may bulge a little past them, not more.
    EXPECT_LE(largest, 0.02f * 1.25f);
    // A clone carries the same curve, nothing drawn anew.
    storyExpectRect(copy->getValue(), before, "clone");
}

// Curve points are drawn from the MAX and MIN ranges in turn, so each whole segment crosses from
// one range to the other.
TEST_F(StoryValuesTest, CatmullColorAlternatesBetweenMaxAndMinRanges) {
    // Single colours for both ranges make the points exact: blue for MAX,
    // red for MIN; the curve starts at the first drawn point, a MAX colour.
    auto color = Solitaire::StoryColor::create(
        parse(L"<COLOR TYPE=\"CATMULL\" COLOR=\"FFFFFFFF\" COLOR_MIN=\"FFFF0000\" COLOR_MAX=\"FF0000FF\"/>"));
    EXPECT_FALSE(color->isStatic());
    Color c = color->getValue();
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    EXPECT_FLOAT_EQ(c.r, 0.0f);
    color->update(1.0f);  // SPEED 1: one whole segment
    c = color->getValue();
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    // The second whole segment leads back to a MAX point, which shows that the ranges alternate
    // and the colour doesn't simply stay at MIN.
    color->update(1.0f);
    EXPECT_FLOAT_EQ(color->getValue().b, 1.0f);

    // MODULATE takes the curve as a factor on the fixed colour.
    auto modulated = Solitaire::StoryColor::create(
        parse(L"<COLOR TYPE=\"CATMULL\" COLOR=\"80FFFFFF\" MODULATE=\"1\" COLOR_MAX=\"FFFFFFFF\" SPEED=\"0.5\"/>"));
    // The fixed alpha 0x80 is 128/255, and the white curve point multiplies it by 1.
    EXPECT_NEAR(modulated->getValue().a, 128.0f / 255.0f, 1e-5f);
    modulated->update(1.0f);  // half a segment at SPEED 0.5
    EXPECT_NEAR(modulated->getValue().a, 128.0f / 255.0f, 1e-5f);
}

// The arguments of useDrawRect are the index of the position, the speed, the overshoot in percent
// of the way, and the seconds the overshoot takes out and back.
TEST_F(StoryPartPartTest, PositionChangeBlendsAndOvershoots) {
    auto part = storyPartFrom(
        L"<PART_PART NAME=\"p\"><POSITION L=\"0\" T=\"0\" R=\"0.1\" B=\"0.1\"/>"
        L"<POSITION L=\"0.5\" T=\"0\" R=\"0.6\" B=\"0.1\"/></PART_PART>");
    // The first position is taken at once.
    storyExpectRect(part->getRectValue(), {0, 0, 0.1f, 0.1f}, "start");

    // Speed 0 lands at once, overshoot or not.
    part->useDrawRect(1, 0.0f, 20.0f, 1.0f);
    storyExpectRect(part->getRectValue(), {0.5f, 0, 0.6f, 0.1f}, "speed 0");

    // Steps add up: dt is the time since the previous step, and left is the edge expected after
    // it.
    struct Step {
        float dt;
        float left;
    };
    // 20 percent over 1 second at speed 1: the target after one second,
    // 1.2 times the way half a second later, back half a second after that.
    part->useDrawRect(0, 0.0f, 0.0f, 0.0f);
    // The way is 0.5 long, so 20 percent adds 0.1 and the furthest left edge is 0.5 + 0.1 = 0.6.
    // The jump back to position 0 just before gives the blend a known start.
    part->useDrawRect(1, 1.0f, 20.0f, 1.0f);
    // Left edges at 0.5, 1.0, 1.5 and 2.0 seconds are 0.25, 0.5, 0.6 and 0.5. The last long step
    // shows that a finished blend rests on its target.
    for (const Step s : {Step{0.5f, 0.25f}, Step{0.5f, 0.5f}, Step{0.5f, 0.6f}, Step{0.5f, 0.5f}, Step{5.0f, 0.5f}}) {
        part->update(s.dt);
        EXPECT_NEAR(part->getRectValue().x, s.left, 1e-5f);
    }
    // Speed 4 walks the main move in a quarter second.
    part->useDrawRect(0, 4.0f, 0.0f, 0.0f);
    // The blend starts from the present rectangle at 0.5; 0.125 s * 4 is half the way, hence 0.25.
    part->update(0.125f);
    EXPECT_NEAR(part->getRectValue().x, 0.25f, 1e-5f);
    part->update(0.125f);
    EXPECT_NEAR(part->getRectValue().x, 0.0f, 1e-5f);
}

// Colour and texture rectangle run on their own clocks, so one may be finished while the other is
// still on its way.
TEST_F(StoryPartPartTest, ColorAndTextureChangesBlendLinearly) {
    auto part = storyPartFrom(
        L"<PART_PART><COLOR COLOR=\"FF000000\"/><COLOR COLOR=\"00FFFFFF\"/>"
        L"<TEX_RECT L=\"0\" T=\"0\" W=\"0.5\" H=\"1\"/><TEX_RECT L=\"0.5\" T=\"0\" R=\"1\" B=\"1\"/></PART_PART>");
    // As with positions, the first entry of each list applies from the start without a blend.
    EXPECT_FLOAT_EQ(part->getColorValue().r, 0.0f);
    storyExpectRect(part->getTexRectValue(), {0, 0, 0.5f, 1}, "first texture rectangle");
    part->useColor(1, 0.5f);  // two seconds
    part->useTexRect(1, 2.0f);
    // Half a second at speed 0.5 is a quarter of the colour change: red goes from 0 to 0.25 and
    // alpha from 1 to 0.75. At speed 2 the same half second completes the texture change.
    part->update(0.5f);
    EXPECT_NEAR(part->getColorValue().r, 0.25f, 1e-5f);
    EXPECT_NEAR(part->getColorValue().a, 0.75f, 1e-5f);
    storyExpectRect(part->getTexRectValue(), {0.5f, 0, 1, 1}, "texture done");
}

TEST_F(StoryPartPartTest, IndexesPastTheListsChangeNothing) {
    auto part = storyPartFrom(
        L"<PART_PART><POSITION L=\"0.1\" T=\"0.2\" R=\"0.3\" B=\"0.4\"/><COLOR COLOR=\"80102030\"/>"
        L"<TEX_RECT L=\"0.25\" T=\"0\" R=\"1\" B=\"1\"/></PART_PART>");
    // Each list has one entry, so 1 is the first index past the end; 4294967295 is the largest
    // uint32_t and would turn into -1 in a signed comparison.
    for (uint32_t index : {1u, 4294967295u}) {
        // Speed 0 would land at once, so an index wrongly accepted would show up in the values
        // straight away.
        part->useDrawRect(index, 0.0f, 0.0f, 0.0f);
        part->useColor(index, 0.0f);
        part->useTexRect(index, 0.0f);
        part->update(1.0f);
        storyExpectRect(part->getRectValue(), {0.1f, 0.2f, 0.3f, 0.4f}, "position");
        storyExpectRect(part->getTexRectValue(), {0.25f, 0, 1, 1}, "texture");
        EXPECT_NEAR(part->getColorValue().a, 128.0f / 255.0f, 1e-6f);
    }
    // A part-part without lists keeps its defaults.
    auto empty = storyPartFrom(L"<PART_PART/>");
    // For an empty list even index 0 is past the end. The defaults that must survive are the whole
    // texture and full alpha.
    empty->useDrawRect(0, 0.0f, 0.0f, 0.0f);
    storyExpectRect(empty->getTexRectValue(), {0, 0, 1, 1}, "default texture rectangle");
    EXPECT_FLOAT_EQ(empty->getColorValue().a, 1.0f);
}

TEST_F(StoryPartPartTest, RelativePartPartMovesWithItsParent) {
    auto parent = storyPartFrom(
        L"<PART_PART NAME=\"rahmen\"><POSITION L=\"0.5\" T=\"0\" R=\"1\" B=\"0.5\"/>"
        L"<POSITION L=\"0\" T=\"0.5\" R=\"0.5\" B=\"1\"/></PART_PART>");
    auto child =
        storyPartFrom(L"<PART_PART RELATIV_TO=\"rahmen\"><POSITION L=\"0.5\" T=\"0.5\" R=\"1\" B=\"1\"/></PART_PART>");
    // The constructor only keeps the name of the parent; the link is made separately through
    // setRelativeTo, by whoever has the parent-part at hand.
    EXPECT_EQ(child->getRelativeToName(), L"rahmen");
    const Orvo::FRect window(0, 0, 400, 200);
    // Not linked yet: in the window's own space.
    EXPECT_FLOAT_EQ(child->getRect(window).x_min, 200.0f);
    // The link is a raw pointer, so the parent must outlive its use by the child. The parent
    // covers x 200 to 400 and y 0 to 100 of the window, and the child takes the lower right
    // quarter of that: 300, 50, 400, 100.
    child->setRelativeTo(parent.get());
    Orvo::FRect r = child->getRect(window);
    EXPECT_FLOAT_EQ(r.x_min, 300.0f);
    EXPECT_FLOAT_EQ(r.y_min, 50.0f);
    EXPECT_FLOAT_EQ(r.x_max, 400.0f);
    EXPECT_FLOAT_EQ(r.y_max, 100.0f);
    // The parent now covers x 0 to 200 and y 100 to 200. The child follows without an update of
    // its own, since getRect works from the parent's present rectangle on each call.
    parent->useDrawRect(1, 0.0f, 0.0f, 0.0f);
    r = child->getRect(window);
    EXPECT_FLOAT_EQ(r.x_min, 100.0f);
    EXPECT_FLOAT_EQ(r.y_min, 150.0f);
}

TEST_F(StoryPartPartTest, WanderingTargetsAreFollowed) {
    auto part = storyPartFrom(
        L"<PART_PART><POSITION TYPE=\"CATMULL\" L=\"0.4\" T=\"0.4\" R=\"0.6\" B=\"0.6\" DISTANCE=\"0.1\"/>"
        L"<COLOR TYPE=\"CATMULL\" COLOR_MIN=\"FF000000\" COLOR_MAX=\"FFFFFFFF\"/></PART_PART>");
    // These refer to the entries in the part-part's own lists, so they show the curve as the
    // part-part itself moves it on.
    const Solitaire::StoryPosition& position = *part->getPositions()[0];
    const Solitaire::StoryColor& color = *part->getColors()[0];
    for (int i = 0; i < 5; ++i) {
        // One update must move the curves and then take over their new values; a copy made when
        // the entry was picked would lag behind from the first step.
        part->update(0.3f);
        storyExpectRect(part->getRectValue(), position.getValue(), "rectangle on the moving target");
        EXPECT_FLOAT_EQ(part->getColorValue().r, color.getValue().r);
    }
}

TEST_F(StoryPartPartTest, AnimationSpeedCurveLoopsAndStopsWhileHidden) {
    storytest::addAnimation(L"flamme", L"flamme_tex", 8, 8);
    // The curve runs from 10 to 30 in one second: 20 after half a second, back to 10 at the full
    // second because of LOOP, then 10 + 0.25 * 20 = 15.
    auto part = storyPartFrom(
        L"<PART_PART><ANIMATION ANIMATION=\"flamme\"><ANIMATION_SPEED LOOP=\"1\">"
        L"<VALUE_DELTATIME VALUE=\"10\" DELTA_TIME=\"1\"/><VALUE_DELTATIME VALUE=\"30\"/>"
        L"</ANIMATION_SPEED></ANIMATION>"
        L"<ANIMATION ANIMATION=\"flamme\"><ANIMATION_SPEED USE=\"0\"/></ANIMATION></PART_PART>");
    ASSERT_EQ(part->getAnimations().size(), 2u);
    Orvo::Texture2DAnimation& curved = *part->getAnimations()[0]->animation;
    Orvo::Texture2DAnimation& plain = *part->getAnimations()[1]->animation;
    const float plainSpeed = plain.getSpeed();
    part->update(0.5f);
    EXPECT_FLOAT_EQ(curved.getSpeed(), 20.0f);
    part->update(0.5f);  // at the end: starts over
    EXPECT_FLOAT_EQ(curved.getSpeed(), 10.0f);
    part->update(0.25f);
    EXPECT_FLOAT_EQ(curved.getSpeed(), 15.0f);
    EXPECT_FLOAT_EQ(plain.getSpeed(), plainSpeed);  // USE 0: its own speed
    // While hidden the curve's clock stands still; otherwise another half second would bring the
    // speed to 25.
    part->setVisible(false);
    part->update(0.5f);
    EXPECT_FLOAT_EQ(curved.getSpeed(), 15.0f);
}

TEST_F(StoryPartPartTest, DrawsFrameTextureRectangleAndAnimationsWithTheTint) {
    Orvo::Texture2D* picture = storytest::addAnimation(L"bild", L"bild_tex", 64, 32);
    Orvo::Texture2D* sparkle = storytest::addAnimation(L"funken", L"funken_tex", 16, 16);
    auto part = storyPartFrom(
        L"<PART_PART ANIMATION=\"bild\" DRAW_PARAM_X=\"REPEAT CLAMP\">"
        L"<POSITION L=\"0.1\" T=\"0.2\" R=\"0.5\" B=\"0.6\"/>"
        L"<TEX_RECT L=\"0.5\" T=\"0\" R=\"1\" B=\"0.5\"/><COLOR COLOR=\"80FF0000\"/>"
        L"<ANIMATION ANIMATION=\"funken\"><POSITION L=\"0.5\" T=\"0.5\" W=\"0.25\" H=\"0.25\"/></ANIMATION>"
        L"<ANIMATION ANIMATION=\"gibt_es_nicht\"/></PART_PART>");
    ASSERT_NE(part->getAnimation(), nullptr);
    ASSERT_EQ(part->getAnimations().size(), 2u);
    // An unknown animation name keeps its entry in the list with a null pointer, so indexes don't
    // shift, and the draw below passes over it.
    EXPECT_EQ(part->getAnimations()[1]->animation.get(), nullptr);

    orvo::testing::RecordingSprite sprite;
    sprite.recordRects = true;
    // Window 200 x 400 at (100, 100), drawn at half alpha: 0x80 * 0.5 → 0x40.
    part->draw(Orvo::FRect(100, 100, 300, 500), 0.5, &sprite);
    ASSERT_EQ(sprite.rectDraws.size(), 2u);
    const auto& frame = sprite.rectDraws[0];
    EXPECT_EQ(frame.texture, picture);
    // The window is 200 wide and 400 high: 100 + 0.1 * 200 = 120 and 100 + 0.2 * 400 = 180; right
    // and bottom follow in the same way.
    EXPECT_FLOAT_EQ(frame.target.x_min, 120.0f);
    EXPECT_FLOAT_EQ(frame.target.y_min, 180.0f);
    EXPECT_FLOAT_EQ(frame.target.x_max, 200.0f);
    EXPECT_FLOAT_EQ(frame.target.y_max, 340.0f);
    // The two words of DRAW_PARAM_X are combined into one set of flags; the Y direction isn't
    // given and keeps its default of 1.
    EXPECT_EQ(frame.modeX, Orvo::parseSpriteDrawMode(L"REPEAT") | Orvo::parseSpriteDrawMode(L"CLAMP"));
    EXPECT_EQ(frame.modeY, 1u);
    EXPECT_EQ(frame.color, 0x40FF0000u);
    const auto& extra = sprite.rectDraws[1];
    EXPECT_EQ(extra.texture, sparkle);
    // The extra animation is placed inside the part-part's rectangle of 80 x 160, not in the
    // window: 120 + 0.5 * 80 = 160 and 180 + 0.5 * 160 = 260, with a size of 20 x 40.
    EXPECT_FLOAT_EQ(extra.target.x_min, 160.0f);
    EXPECT_FLOAT_EQ(extra.target.y_min, 260.0f);
    EXPECT_FLOAT_EQ(extra.target.x_max, 180.0f);
    EXPECT_FLOAT_EQ(extra.target.y_max, 300.0f);
    EXPECT_EQ(extra.color, 0x40FF0000u);

    // Hidden: nothing drawn.
    sprite.rectDraws.clear();
    part->setVisible(false);
    part->draw(Orvo::FRect(100, 100, 300, 500), 1.0, &sprite);
    EXPECT_TRUE(sprite.rectDraws.empty());
}

// The source rectangle: the frame narrowed to the texture rectangle.
class StoryPartPartSourceSprite : public orvo::testing::RecordingSprite {
public:
    bool drawTextureInRect(Orvo::Texture2D*, const platform::gfx::Rect* source, const Orvo::FRect*, uint32_t, uint32_t,
                           const uint32_t*) override {
        // Stores the rectangle by value, as the pointer is only known to be good during the call.
        sources.push_back(*source);
        return true;
    }
    std::vector<platform::gfx::Rect> sources;
};

TEST_F(StoryPartPartTest, SourceIsTheFrameNarrowedToWholePixels) {
    // On a 64 x 30 frame the texture rectangle gives 0.5 * 64 = 32 and 0.5 * 30 = 15; the bottom,
    // 0.99 * 30, doesn't fall on a whole pixel and shows the rounding.
    storytest::addAnimation(L"bild", L"bild_tex", 64, 30);
    auto part = storyPartFrom(
        L"<PART_PART ANIMATION=\"bild\"><POSITION L=\"0\" T=\"0\" R=\"1\" B=\"1\"/>"
        L"<TEX_RECT L=\"0.5\" T=\"0.5\" R=\"1\" B=\"0.99\"/></PART_PART>");
    StoryPartPartSourceSprite sprite;
    part->draw(Orvo::FRect(0, 0, 10, 10), 1.0, &sprite);
    ASSERT_EQ(sprite.sources.size(), 1u);
    EXPECT_EQ(sprite.sources[0].left, 32);
    EXPECT_EQ(sprite.sources[0].top, 15);
    EXPECT_EQ(sprite.sources[0].right, 64);
    EXPECT_EQ(sprite.sources[0].bottom, 29);  // 29.7 truncated
}

// A font kind that records the texts it is asked to draw.
class StoryRecordedFont : public Orvo::Font {
public:
    explicit StoryRecordedFont(const std::wstring& name) { setName(name); }
    void create() override {}
    void release() override {}
};

// One recorded text call. The foreground colour is copied out of the style, so the record doesn't
// depend on the style afterwards.
struct StoryTextDraw {
    std::wstring font, text;
    platform::gfx::Rect rect;
    uint32_t flags;
    float foreground[4];
};

// Stands in for a real font kind: it creates its fonts from STORYFONT nodes and writes each draw
// to the caller's log. It keeps only a reference, so the log must outlive every draw made through
// it.
class StoryRecordingFonts : public Orvo::FontDrawInterface {
public:
    explicit StoryRecordingFonts(std::vector<StoryTextDraw>& log) : log_(log) {}
    void loadConfig(Orvo::XMLNode& node) override {
        // Asks for the children by rising index until getChild returns null.
        for (int32_t i = 0; Orvo::XMLNode* child = node.getChild(L"STORYFONT", i); ++i) {
            auto* font = new StoryRecordedFont(child->findAttribute(L"NAME")->getValue());
            addFont(font);
            // The qualified name is needed: a plain release() would run the empty override in
            // StoryRecordedFont and do nothing.
            font->NamedObject::release();
        }
    }
    void drawText(Orvo::Font* font, const std::wstring& text, platform::gfx::Rect& rect, uint32_t flags,
                  const Orvo::FontStyle* style) override {
        log_.push_back({font->getName(),
                        text,
                        rect,
                        flags,
                        {style->foreground[0], style->foreground[1], style->foreground[2], style->foreground[3]}});
    }
    void drawTextByFontName(const std::wstring& fontName, const std::wstring& text, platform::gfx::Rect& rect,
                            uint32_t flags, const Orvo::FontStyle* style) override {
        // Looks the name up and takes the same path as drawText, so both ways end in one log; an
        // unknown name records nothing.
        if (Orvo::Font* font = findFont(fontName)) drawText(font, text, rect, flags, style);
    }
    bool ownsFont(const Orvo::Font* font) const override {
        // Ownership is told by the type of the font; a null pointer gives false.
        return dynamic_cast<const StoryRecordedFont*>(font) != nullptr;
    }
    bool ownsFontText(const Orvo::FontText*) const override { return false; }

private:
    std::vector<StoryTextDraw>& log_;
};

TEST_F(StoryPartPartTest, TextIsDrawnTintedIntoItsRectangle) {
    std::vector<StoryTextDraw> drawn;
    Orvo::D3DXFontInterface* fonts = Orvo::D3DXFontInterface::getInstance();
    // Has to come before loadFonts, which reaches the STORYFONT node through the attached kind.
    // Ownership passes to the font interface, and the test reads the results through its own
    // vector.
    fonts->attachInterface(std::make_unique<StoryRecordingFonts>(drawn));
    Orvo::XMLNode fontRoot =
        parse(L"<FONTS><FONTSTYLE NAME=\"erzaehler\" COLOR_VG=\"FFFFFFFF\"/><STORYFONT NAME=\"schrift\"/></FONTS>");
    fonts->loadFonts(fontRoot);
    Orvo::XMLNode texts =
        parse(L"<TEXTE DEF_LANGUAGE=\"DE\"><TEXT NAME=\"STORY_1\" LANG=\"DE\">\"|Es war einmal|\"</TEXT></TEXTE>");
    Orvo::OrvoEngine::getInstance()->getLanguageManager()->loadTexts(texts);

    auto part = storyPartFrom(
        L"<PART_PART TEXT_ID=\"STORY_1\" FONT_NAME=\"schrift\" FONT_STYLE=\"erzaehler\">"
        L"<POSITION L=\"0\" T=\"0\" R=\"0.5\" B=\"0.5\"/><COLOR COLOR=\"FF800000\"/>"
        L"<TEXT_RECT L=\"0.25\" T=\"0.5\" W=\"0.5\"/></PART_PART>");
    // With no animation to draw, no sprite is needed. The odd window size gives fractions: left
    // 0.25 * 100.5 = 25.125, top 0.5 * 50.5 = 25.25 and right 0.75 * 100.5 = 75.375. TEXT_RECT has
    // no H, so its bottom is that of the part-part, 50.5.
    part->draw(Orvo::FRect(0, 0, 201, 101), 0.5, nullptr);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].font, L"schrift");
    EXPECT_EQ(drawn[0].text, L"Es war einmal");
    EXPECT_EQ(drawn[0].flags, 21u);
    // The part-part is 100.5 x 50.5; its text rectangle truncated to pixels.
    EXPECT_EQ(drawn[0].rect.left, 25);
    EXPECT_EQ(drawn[0].rect.top, 25);
    EXPECT_EQ(drawn[0].rect.right, 75);
    EXPECT_EQ(drawn[0].rect.bottom, 50);
    // The style's white foreground is multiplied by the part-part's colour, so red becomes 0x80 /
    // 255 and green 0.
    EXPECT_NEAR(drawn[0].foreground[0], 128.0f / 255.0f, 1e-5f);
    EXPECT_FLOAT_EQ(drawn[0].foreground[1], 0.0f);
    EXPECT_FLOAT_EQ(drawn[0].foreground[3], 0.5f);  // the window's alpha

    // An unknown style draws no text.
    drawn.clear();
    auto plain = storyPartFrom(L"<PART_PART TEXT_ID=\"STORY_1\" FONT_NAME=\"schrift\" FONT_STYLE=\"fehlt\"/>");
    plain->draw(Orvo::FRect(0, 0, 100, 100), 1.0, nullptr);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(StoryPartPartTest, SoundsAndEmittersAreStartedAndLetGo) {
    storytest::StoryMediaRecorder media;
    auto part = storyPartFrom(
        L"<PART_PART PARTIKEL_EMITTER=\"glitzer\" PARTIKEL_START_POS=\"0.25 0.5\"><SOUNDS>\"|wind|\" "
        L"\"|vogel|\"</SOUNDS>"
        L"</PART_PART>");
    // startEmitter takes no window, so a draw has to come first to fix the pixels: 100 + 0.25 *
    // 400 = 200 and 0 + 0.5 * 200 = 100.
    part->draw(Orvo::FRect(100, 0, 500, 200), 1.0, nullptr);
    part->startEmitter();
    ASSERT_EQ(media.emitters.size(), 1u);
    EXPECT_EQ(media.emitters[0].name, L"glitzer");
    EXPECT_FLOAT_EQ(media.emitters[0].at.x, 200.0f);
    EXPECT_FLOAT_EQ(media.emitters[0].at.y, 100.0f);
    // A second start ends the running emitter first.
    part->startEmitter();
    ASSERT_EQ(media.emitters.size(), 2u);
    EXPECT_TRUE(media.emitters[0].emitter->ended);
    part->stopEmitter();
    EXPECT_TRUE(media.emitters[1].emitter->ended);
    EXPECT_FALSE(part->hasEmitter());

    part->startSounds();
    EXPECT_EQ(media.played, (std::vector<std::wstring>{L"wind", L"vogel"}));
    EXPECT_EQ(media.heldBy(0), 1);
    // Stopping must both empty the part-part's list and give up its hold on each sound, so the two
    // are checked separately.
    part->stopSounds();
    EXPECT_EQ(part->playingSoundCount(), 0u);
    EXPECT_EQ(media.heldBy(0), 0);
    EXPECT_EQ(media.heldBy(1), 0);
    // The destructor lets go of sounds still playing.
    part->startSounds();
    part.reset();
    // Index 2 is the third sound played in all, the first one of the second start.
    EXPECT_EQ(media.heldBy(2), 0);
}

TEST_F(StoryPartPartTest, TemplateCopiesEverythingButTheName) {
    auto vorlage = storyPartFrom(
        L"<PART_PART NAME=\"vorlage\" VISIBLE=\"0\" MUSIK=\"thema\" RELATIV_TO=\"rahmen\">"
        L"<POSITION L=\"0.1\" T=\"0.1\" R=\"0.2\" B=\"0.2\"/><COLOR COLOR=\"FF00FF00\"/></PART_PART>");
    Orvo::XMLNode node = parse(
        L"<PART_PART NAME=\"kopie\" VORLAGE=\"vorlage\"><POSITION L=\"0.5\" T=\"0.5\" R=\"1\" "
        L"B=\"1\"/></PART_PART>");
    // The lookup gives a borrowed pointer, or null for an unknown name; the template stays with
    // its owner and is only copied from.
    StoryPartPart copy(node, [&](const std::wstring& name) { return name == L"vorlage" ? vorlage.get() : nullptr; });
    EXPECT_EQ(copy.getName(), L"kopie");
    EXPECT_FALSE(copy.isVisible());
    EXPECT_EQ(copy.getMusic(), L"thema");
    EXPECT_EQ(copy.getRelativeToName(), L"rahmen");
    ASSERT_EQ(copy.getPositions().size(), 2u);
    // The entries are cloned and not shared, so moving a wandering position in the copy can't move
    // the template's.
    EXPECT_NE(copy.getPositions()[0].get(), vorlage->getPositions()[0].get());
    // Its own lists were added after the copied ones; the picked position
    // is still the first.
    storyExpectRect(copy.getRectValue(), {0.1f, 0.1f, 0.2f, 0.2f}, "copied position");
    copy.useDrawRect(1, 0.0f, 0.0f, 0.0f);
    storyExpectRect(copy.getRectValue(), {0.5f, 0.5f, 1, 1}, "own position");
    storyExpectRect(vorlage->getRectValue(), {0.1f, 0.1f, 0.2f, 0.2f}, "template untouched");
    EXPECT_FLOAT_EQ(copy.getColorValue().g, 1.0f);
}

}  // namespace
