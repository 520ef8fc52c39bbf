/*
 * Checks how window drawers turn draw options, a context and a rectangle into texture draws, and
 * how drawers and movers change with time, all without a device. A recording sprite copies what it
 * is asked to draw, so tests can compare textures, order, modes and packed colours. Most drawing
 * tests hand it straight to the drawer with a context made by hand; the last test takes the
 * context from a window tree and then draws through the global GUI sprite. Drawers and movers are
 * mostly built from parsed XML and stepped with update.
 */
#include "engine/gui/gui_window_drawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "platform/os/test_reset.h"
#include "testing/config_test_helpers.h"

namespace {

using namespace Orvo;
using platform::math::Color;
using platform::math::Vector2;

using orvotest::parse;

// Records the texture draws of the drawer, in order.
class RecordingSprite : public BaseSprite {
public:
    // Held by value, because the pointers handed to drawTexture need not outlive the call.
    struct Call {
        std::wstring texture;
        uint32_t modeX, modeY;
        uint32_t color;
        SpriteDrawParams params;
    };
    bool init() override { return true; }
    bool Begin(uint32_t, Effect*) override { return true; }
    bool End() override { return true; }
    void resumeBatch() override {}
    void suspendBatch() override {}
    bool isInBegin() const override { return true; }
    void onLostDevice() override {}
    void onResetDevice() override {}
    // The one draw that is recorded. It reads the texture, params and colour through their
    // pointers, so callers must pass all three; the source rectangle is not kept.
    bool drawTexture(Texture2D* texture, const platform::gfx::Rect*, const SpriteDrawParams* params, uint32_t modeX,
                     uint32_t modeY, const uint32_t* color) override {
        calls.push_back({texture->getName(), modeX, modeY, *color, *params});
        return true;
    }
    // The remaining draws record nothing and report failure, so a drawer that went through them
    // would show up as a missing entry.
    bool drawTexture2D(Texture2D*, const platform::gfx::Rect*, const Vector2*, const Vector2*, float, const Vector2*,
                       const uint32_t*) override {
        return false;
    }
    bool DrawSprite2D(const DeviceTexturePtr&, const platform::gfx::Rect*, const Vector2*, const Vector2*, float,
                      const Vector2*, const uint32_t*) override {
        return false;
    }
    bool drawTransformed(const DeviceTexturePtr&, const platform::gfx::Rect*, const platform::math::Vector3*,
                         const platform::math::Quaternion*, const platform::math::Vector3*,
                         const platform::math::Vector3*, const uint32_t*) override {
        return false;
    }
    // One string per draw, the texture name and the alpha byte, which is the top byte of the
    // packed colour: 0x80FFFFFF on "normal" reads "normal a128". Modes, position and the other
    // channels have to be checked on calls itself.
    std::vector<std::string> summary() const {
        std::vector<std::string> out;
        char line[64];
        for (const Call& c : calls) {
            std::snprintf(line, sizeof line, "%ls a%u", c.texture.c_str(), c.color >> 24);
            out.push_back(line);
        }
        return out;
    }
    std::vector<Call> calls;
};

class DrawerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::os::resetAllForTests(); }
    void TearDown() override {
        // The last test installs the fixture's own sprite member as the GUI sprite; clearing it
        // here keeps the global from pointing at an object that dies with the fixture.
        setGUISprite(nullptr);
        platform::os::resetAllForTests();
    }

    Ref<Texture2D> texture(const std::wstring& name) {
        auto t = Ref<Texture2D>::adopt(new Texture2D());
        t->setName(name);
        return t;
    }

    // Draw options with the named slots filled.
    GUIDrawOptions options(std::initializer_list<Ref<Texture2D> GUIDrawOptions::*> slots) {
        GUIDrawOptions d;
        // Ties each texture slot to the name that later shows up in the summary. A slot asked for
        // but not listed here would silently stay empty.
        const struct {
            Ref<Texture2D> GUIDrawOptions::*slot;
            const wchar_t* name;
        } names[] = {{&GUIDrawOptions::texNormal, L"normal"},
                     {&GUIDrawOptions::texMark, L"mark"},
                     {&GUIDrawOptions::texDisable, L"disable"},
                     {&GUIDrawOptions::texShape, L"shape"},
                     {&GUIDrawOptions::texBackground, L"background"},
                     {&GUIDrawOptions::texForeground, L"foreground"},
                     {&GUIDrawOptions::texPress, L"press"}};
        for (auto slot : slots)
            for (const auto& n : names)
                if (n.slot == slot) d.*slot = texture(n.name);
        return d;
    }

    RecordingSprite sprite;
    // 100 wide and 50 high, in the order left, top, right, bottom.
    const FRect rect{10, 20, 110, 70};
};

// The channel is clamped to 0..1, scaled by 255 and rounded to nearest: 0.5 gives 127.5 and so
// 128, 0.0625 gives 15.9 and so 16. Cutting off the fraction would give 127 and 15. NaN must end
// as 0, as it passes neither side of an ordinary range comparison.
TEST(GUIDrawerColor, ChannelToByte) {
    const struct {
        float c;
        uint8_t byte;
    } cases[] = {{1.2f, 255},
                 {1.0f, 255},
                 {-0.1f, 0},
                 {0.0f, 0},
                 {0.0625f, 16},
                 {0.5f, 128},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 255}};
    for (const auto& c : cases) EXPECT_EQ(colorChannelToByte(c.c), c.byte) << c.c;
    // Colour takes red, green, blue, alpha, while the packed value puts alpha in the top byte.
    EXPECT_EQ(colorToArgb(Color(1.0f, 0.0f, 0.5f, 0.0625f)), 0x10FF0080u);
}

TEST_F(DrawerTest, CommonColourMultipliesDrawerModulateAndAlphas) {
    GUIWindowDrawer drawer(parse(L"<DRAWER COLOR=\"80FFFFFF\"/>"));
    // Byte 80 is 128/255, slightly over a half; an exact 0.5 makes the alpha a clean product of
    // halves.
    drawer.color.a = 0.5f;
    GUIDrawOptions d = options({&GUIDrawOptions::texNormal});
    d.modulateColor = Color(1.0f, 0.5f, 1.0f, 0.5f);
    d.alpha = 0.5;
    // The context holds the options, the parent's alpha, the enabled state and the hover factor.
    // Four halves meet in the alpha here, from the drawer, modulateColor, the options' alpha and
    // the parent: 0.5 to the fourth is 0.0625.
    drawer.drawWith(sprite, {&d, 0.5, true, 0.0f}, rect);
    ASSERT_EQ(sprite.calls.size(), 1u);
    EXPECT_EQ(sprite.calls[0].color, 0x10FF80FFu);  // 0.0625 alpha is byte 16, green 0.5 is 128
    EXPECT_EQ(sprite.calls[0].modeX, 1u);
    EXPECT_FLOAT_EQ(sprite.calls[0].params.x, 10.0f);
    EXPECT_FLOAT_EQ(sprite.calls[0].params.height, 50.0f);
}

TEST_F(DrawerTest, LayersAndHoverBlend) {
    using S = std::vector<std::string>;
    // Press and shape textures are filled too, to show that drawWith leaves them out in all of
    // these states.
    const GUIDrawOptions all =
        options({&GUIDrawOptions::texNormal, &GUIDrawOptions::texMark, &GUIDrawOptions::texBackground,
                 &GUIDrawOptions::texForeground, &GUIDrawOptions::texPress, &GUIDrawOptions::texShape});
    GUIDrawOptions cross = all;
    cross.crossblend = true;
    GUIDrawOptions withDisable = all;
    withDisable.texDisable = texture(L"disable");
    // The mark layer's alpha is the hover factor: 0.25 of 255 is 63.75, so 64. With crossblend the
    // normal layer takes the rest, 0.75 or 191, and without it stays at 255. A layer whose share
    // is 0 is not drawn at all. A disabled window ignores hover and shows the disable texture, or
    // the normal one if there is none.
    const struct {
        const GUIDrawOptions* options;
        bool enabled;
        float hover;
        S expected;
    } cases[] = {
        {&all, true, 0.25f, S{"foreground a255", "normal a255", "mark a64", "background a255"}},
        {&all, true, 0.0f, S{"foreground a255", "normal a255", "background a255"}},
        {&cross, true, 0.25f, S{"foreground a255", "normal a191", "mark a64", "background a255"}},
        {&cross, true, 1.0f, S{"foreground a255", "mark a255", "background a255"}},
        {&all, false, 1.0f, S{"foreground a255", "normal a255", "background a255"}},
        {&withDisable, false, 1.0f, S{"foreground a255", "disable a255", "background a255"}},
    };
    GUIWindowDrawer drawer;
    for (const auto& c : cases) {
        sprite.calls.clear();
        drawer.drawWith(sprite, {c.options, 1.0, c.enabled, c.hover}, rect);
        EXPECT_EQ(sprite.summary(), c.expected);
    }
    sprite.calls.clear();
    // The first row once more, since the summary does not carry the modes: call 0 is the
    // foreground, call 1 the normal texture.
    drawer.drawWith(sprite, {&all, 1.0, true, 0.25f}, rect);
    EXPECT_EQ(sprite.calls[0].modeX, 4u);  // layers use their own STRETCH default
    EXPECT_EQ(sprite.calls[1].modeX, 1u);
}

TEST_F(DrawerTest, ShapeUsesTexShapeWithModulateColourOnly) {
    GUIWindowDrawer drawer(parse(L"<DRAWER COLOR=\"FF000000\"/>"));
    GUIDrawOptions d = options({&GUIDrawOptions::texNormal, &GUIDrawOptions::texShape});
    // The shape has a draw type of its own, apart from the one used for the normal texture.
    d.shapeDrawTypeX = 2;
    d.alpha = 0.5;
    drawer.drawShapeWith(sprite, {&d, 1.0, true, 0.0f}, rect);
    ASSERT_EQ(sprite.calls.size(), 1u);
    EXPECT_EQ(sprite.calls[0].texture, L"shape");
    EXPECT_EQ(sprite.calls[0].modeX, 2u);
    EXPECT_EQ(sprite.calls[0].color, 0x80FFFFFFu);  // the black drawer colour is not applied

    sprite.calls.clear();
    // Without a shape texture the normal one serves as the shape, still with the options' alpha:
    // half of 255 rounds to 128.
    d.texShape.reset();
    drawer.drawShapeWith(sprite, {&d, 1.0, true, 0.0f}, rect);
    EXPECT_EQ(sprite.summary(), std::vector<std::string>{"normal a128"});
}

// One number sets both axes and two set x and y. A third divides both, so "1 3 4" is 1/4 and 3/4;
// with a fourth each axis has its own divisor, so "1 3 2 4" is 1/2 and 3/4. A zero divisor leaves
// the numbers undivided, and an empty value gives the middle, 0.5.
TEST(GUIWindowDrawer, RotationCentreForms) {
    const struct {
        const wchar_t* value;
        float x, y;
    } cases[] = {{L"0.3", 0.3f, 0.3f},      {L"0.1 0.9", 0.1f, 0.9f}, {L"1 3 4", 0.25f, 0.75f},
                 {L"1 3 2 4", 0.5f, 0.75f}, {L"1 3 0", 1.0f, 3.0f},   {L"", 0.5f, 0.5f}};
    for (const auto& c : cases) {
        GUIWindowDrawer drawer(parse(std::wstring(L"<DRAWER ROT_CENTER_REL=\"") + c.value + L"\"/>"));
        EXPECT_FLOAT_EQ(drawer.rotationCenter.x, c.x) << c.x;
        EXPECT_FLOAT_EQ(drawer.rotationCenter.y, c.y);
    }
}

TEST_F(DrawerTest, FactoryPicksTheKindAndAlwaysReadsTheBaseKeys) {
    // The type is matched case-sensitively: "color" in small letters is as unknown as "NONSENSE",
    // and both end as the plain drawer.
    const struct {
        const wchar_t* type;
        const char* kind;
    } cases[] = {{L"ROTATION", "rotation"}, {L"ROTATION_CATMULL", "rotationCatmull"},
                 {L"COLOR", "color"},       {L"COLOR_CATMULL", "colorCatmull"},
                 {L"color", "plain"},       {L"NONSENSE", "plain"}};
    for (const auto& c : cases) {
        std::unique_ptr<GUIWindowDrawer> drawer(createWindowDrawer(
            parse(std::wstring(L"<DRAWER TYPE=\"") + c.type + L"\" ROTATION=\"30\" COLOR=\"80FF0000\"/>")));
        std::string kind = "plain";
        // Later matches overwrite earlier ones, so an object that passes more than one of these
        // casts is named after the last.
        if (dynamic_cast<GUIWindowDrawerRotation*>(drawer.get())) kind = "rotation";
        if (dynamic_cast<GUIWindowDrawerRotationCatmull*>(drawer.get())) kind = "rotationCatmull";
        if (dynamic_cast<GUIWindowDrawerColor*>(drawer.get())) kind = "color";
        if (dynamic_cast<GUIWindowDrawerColorCatmull*>(drawer.get())) kind = "colorCatmull";
        EXPECT_EQ(kind, c.kind);
        EXPECT_FLOAT_EQ(drawer->rotation, 30.0f);
        Color color;
        drawer->getColor(color);
        EXPECT_FLOAT_EQ(color.r, 1.0f);
        std::unique_ptr<GUIWindowDrawer> copy(drawer->clone());
        // typeid on a reference to a polymorphic object gives its real type, so a clone cut down
        // to the base class would fail here.
        const auto& copyObject = *copy;
        const auto& drawerObject = *drawer;
        EXPECT_EQ(typeid(copyObject), typeid(drawerObject));
    }
    std::unique_ptr<GUIWindowDrawer> plain(createWindowDrawer(parse(L"<DRAWER/>")));
    const auto& plainObject = *plain;
    EXPECT_EQ(typeid(plainObject), typeid(GUIWindowDrawer));
}

TEST_F(DrawerTest, ColourDrawerAlternatesMaximumThenMinimum) {
    GUIWindowDrawerColor drawer(parse(
        L"<DRAWER TYPE=\"COLOR\" COLOR=\"FF000000\" COLOR_MIN=\"FF0000FF\" COLOR_MAX=\"FFFF0000\" SPEED=\"2\"/>"));
    // The colour starts at COLOR, black, and heads for COLOR_MAX first. At SPEED 2 a segment lasts
    // half a second, so 0.25 s is half way: red 0.5. The next segment runs to COLOR_MIN and mixes
    // red and blue at 0.5 each. The last step of 1 s is two segments long, yet it stops at
    // COLOR_MAX.
    const struct {
        float step;
        float r, b;
    } steps[] = {{0.25f, 0.5f, 0.0f},
                 {0.25f, 1.0f, 0.0f},
                 {0.25f, 0.5f, 0.5f},
                 {0.25f, 0.0f, 1.0f},
                 {1.0f, 1.0f, 0.0f}};  // time past a segment's end is dropped
    for (const auto& s : steps) {
        drawer.update(s.step);
        EXPECT_FLOAT_EQ(drawer.color.r, s.r);
        EXPECT_FLOAT_EQ(drawer.color.b, s.b);
    }
}

TEST_F(DrawerTest, CatmullRotationPassesItsControlAnglesAtSegmentEnds) {
    GUIWindowDrawerRotationCatmull drawer(
        parse(L"<DRAWER ROTATION=\"5\" ROTATION_MIN=\"-10\" ROTATION_MAX=\"10\" ROTATION_SPEED=\"1\"/>"));
    // The curve runs from points[1] to points[2]; the outer two shape it. ROTATION is just the
    // lead-in point, so the angle 5 is not passed.
    EXPECT_FLOAT_EQ(drawer.wander.curve.points[0], 5.0f);
    EXPECT_FLOAT_EQ(drawer.wander.curve.points[1], -10.0f);
    EXPECT_FLOAT_EQ(drawer.wander.curve.points[2], 10.0f);
    EXPECT_FLOAT_EQ(drawer.wander.curve.points[3], -10.0f);
    // A step of no time still writes the curve's start into rotation.
    drawer.update(0.0f);
    EXPECT_FLOAT_EQ(drawer.rotation, -10.0f);
    drawer.update(1.0f);
    EXPECT_FLOAT_EQ(drawer.rotation, 10.0f);
    // At the end of a segment the points move down by one and a new one joins at the back, the
    // next in the alternation of minimum and maximum. They are now -10, 10, -10, 10, the arguments
    // of the check after the half step.
    EXPECT_FLOAT_EQ(drawer.wander.curve.points[3], 10.0f);
    drawer.update(0.5f);
    EXPECT_NEAR(drawer.rotation, catmullRom(-10.0f, 10.0f, -10.0f, 10.0f, 0.5f), 1e-5f);
}

TEST(GUIWindowMover, TargetsAndOffsets) {
    // The offset grows evenly to its target within one second: half a second gives 10 of 20.
    // TIME_FAKTOR scales that time, so 0.5 also reaches 10 after a full second. Angle 90 points
    // left, hence the negative x.
    const struct {
        const wchar_t* keys;
        float seconds;
        float dx, dy;
    } cases[] = {
        {L"DISTANCE=\"20\" WINKEL_START=\"0\"", 1.0f, 0.0f, 20.0f},  // angle 0 points down
        {L"DISTANCE=\"20\" WINKEL_START=\"0\"", 0.5f, 0.0f, 10.0f},
        {L"DISTANCE=\"20\" WINKEL_START=\"90\"", 1.0f, -20.0f, 0.0f},
        {L"DISTANCE_REL=\"0.1\" WINKEL_START=\"90\"", 1.0f, -40.0f, 0.0f},  // of a parent 400 wide
        {L"DISTANCE=\"20\" WINKEL_START=\"0\" TIME_FAKTOR=\"0.5\"", 1.0f, 0.0f, 10.0f},
    };
    for (const auto& c : cases) {
        XMLNode node = parse(std::wstring(L"<GUI_MOVER ") + c.keys + L"/>");
        std::unique_ptr<GUIWindowMover> mover(createWindowMover(node));
        mover->update(c.seconds);
        // Placed at the origin so that its minimum corner reads as the offset itself; the width
        // check shows that apply moves the rectangle without resizing it.
        FRect r{0, 0, 10, 10};
        mover->apply(r, FRect{0, 0, 400, 300});
        EXPECT_NEAR(r.x_min, c.dx, 1e-4f) << c.dx << " " << c.dy;
        EXPECT_NEAR(r.y_min, c.dy, 1e-4f);
        EXPECT_NEAR(r.getWidth(), 10.0f, 1e-4f);
    }
}

TEST(GUIWindowMover, DirectionReversesEachSegmentAndCatmullStartsDisplaced) {
    GUIWindowMover mover(parse(L"<GUI_MOVER DISTANCE=\"20\" WINKEL_START=\"0\" WINKEL_DELTA=\"180\"/>"));
    mover.update(1.0f);
    EXPECT_NEAR(mover.currentOffset().y, 20.0f, 1e-4f);
    // The second segment turns the angle by WINKEL_DELTA to 180 and runs from +20 to -20, not back
    // to rest at 0.
    mover.update(1.0f);
    EXPECT_NEAR(mover.currentOffset().y, -20.0f, 1e-3f);

    GUIWindowMoverCatmull catmull(
        parse(L"<GUI_MOVER TYPE=\"CATMULL\" DISTANCE=\"20\" WINKEL_START=\"0\" "
              L"WINKEL_DELTA=\"180\"/>"));
    // Read before any update: the plain mover starts from no offset, this one is displaced at
    // once. A turn of 180 gives -20, and the next turn, 360, brings +20 after one second.
    EXPECT_NEAR(catmull.currentOffset().y, -20.0f, 1e-3f);  // at P1, one turn on from the start angle
    catmull.update(1.0f);
    EXPECT_NEAR(catmull.currentOffset().y, 20.0f, 1e-3f);
}

TEST_F(DrawerTest, WindowContextFollowsDisabledAncestorsAndActivateParent) {
    auto parent = Ref<GUIWindow>::adopt(new GUIWindow(std::wstring(L"parent")));
    auto child = Ref<GUIWindow>::adopt(new GUIWindow(std::wstring(L"child")));
    parent->addChild(child.get());
    parent->getDrawOptions().alpha = 0.5;
    parent->getInputState().hoverBlend = 0.75;
    child->getInputState().hoverBlend = 0.25;

    // Nothing is disabled yet, so the hover factor is the child's own, while the alpha already
    // comes from the parent.
    GUIDrawContext c = GUIWindowDrawer::contextOf(*child);
    EXPECT_TRUE(c.enabled);
    EXPECT_DOUBLE_EQ(c.parentAlpha, 0.5);
    EXPECT_FLOAT_EQ(c.hoverFactor, 0.25f);

    // The child's own enabled option is untouched; the parent's alone must turn the context off.
    // activateParent makes the child take the parent's hover value, 0.75 in place of 0.25.
    parent->getOptions().enabled = false;
    child->getOptions().activateParent = true;
    c = GUIWindowDrawer::contextOf(*child);
    EXPECT_FALSE(c.enabled);
    EXPECT_FLOAT_EQ(c.hoverFactor, 0.75f);

    // Through the window's own drawer and the GUI sprite.
    child->getDrawOptions().texNormal = texture(L"normal");
    child->getDrawOptions().texMark = texture(L"mark");
    setGUISprite(&sprite);
    // The mark texture stays out despite the hover of 0.75, because the window counts as disabled.
    // With no disable texture the normal one is drawn, at the parent's alpha: 0.5 is 128.
    child->getDrawer()->draw(*child, rect);
    EXPECT_EQ(sprite.summary(), std::vector<std::string>{"normal a128"});

    auto clone = Ref<GUIWindow>::adopt(child->clone());
    ASSERT_NE(clone->getDrawer(), nullptr);
    // The clone needs a drawer object of its own, or changing the state of one window's drawer
    // would show in the other.
    EXPECT_NE(clone->getDrawer(), child->getDrawer());
}

}  // namespace
