// The table camera: gliding to targets, the bounds of its area, drag and
// wheel input, edge scrolling with the game's settings and fitting an area.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "engine/runtime/input/mouse_state.h"
#include "game/table/render/solitaire_camera.h"
#include "testing/reset.h"

namespace {

using platform::math::Vector2;
using Solitaire::SolitaireCamera;

class SolitaireCameraTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    // The camera as the game application sets it up.
    static void useGameSettings(SolitaireCamera& camera) {
        camera.setBounded(false);
        camera.setMaxZoom(1.0f);
        camera.setMinZoom(1.0f);
        camera.setPanButtons(SolitaireCamera::PAN_BY_EDGES, 1);
        camera.setEdgeZones(0.1f, 0.1f, 0.1f, 0.0f);
        camera.setEdgeSpeeds(500.0f, 500.0f);
    }
    static void expectPan(const SolitaireCamera& camera, float x, float y) {
        EXPECT_FLOAT_EQ(camera.getPanOffset().x, x);
        EXPECT_FLOAT_EQ(camera.getPanOffset().y, y);
        EXPECT_FLOAT_EQ(camera.getPanTarget().x, x);
        EXPECT_FLOAT_EQ(camera.getPanTarget().y, y);
    }
};

struct CameraEndCounter : sigslot::has_slots<> {
    void reached(SolitaireCamera::Value&) { ++count; }
    int count = 0;
};

TEST_F(SolitaireCameraTest, StartsAtTheOriginUnzoomedAndUnbounded) {
    SolitaireCamera camera(2.0f, 0.5f);
    expectPan(camera, 0.0f, 0.0f);
    EXPECT_EQ(camera.getZoom(), 1.0f);
    EXPECT_TRUE(camera.getName().empty());
    EXPECT_TRUE(camera.isBounded());
    const std::array<float, 4> everywhere{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX};
    EXPECT_EQ(camera.getArea(), everywhere);
    EXPECT_EQ(camera.getViewRect(), (platform::gfx::Rect{0, 0, 1024, 768}));
    // Bounded to everything, a far target is taken as it is.
    EXPECT_TRUE(camera.setPanX(-5000.0f, 0.0f));
    EXPECT_FLOAT_EQ(camera.getPanOffset().x, -5000.0f);
}

TEST_F(SolitaireCameraTest, SpeedFactorZeroJumpsAndSignalsTheEnd) {
    SolitaireCamera camera(2.0f, 0.5f);
    camera.setBounded(false);
    CameraEndCounter ends;
    camera.panXValue().reachedEnd.connect(&ends, &CameraEndCounter::reached);
    EXPECT_TRUE(camera.setPanX(300.0f, 0.0f));
    expectPan(camera, 300.0f, 0.0f);
    EXPECT_EQ(ends.count, 1);
    // A move of 0.1 or less does not count as moved, but is still made.
    EXPECT_FALSE(camera.setPanX(300.05f, 0.0f));
    EXPECT_FLOAT_EQ(camera.getPanOffset().x, 300.05f);
    EXPECT_FALSE(camera.setZoom(1.0005f, 0.0f));
    EXPECT_FLOAT_EQ(camera.getZoom(), 1.0005f);
    EXPECT_TRUE(camera.setZoom(1.003f, 0.0f));
}

TEST_F(SolitaireCameraTest, GlidingPanEasesWithTheExponent) {
    SolitaireCamera camera(2.0f, 0.5f);
    EXPECT_TRUE(camera.setPanX(100.0f, 1.0f));
    EXPECT_FLOAT_EQ(camera.getPanTarget().x, 100.0f);
    EXPECT_FLOAT_EQ(camera.getPanOffset().x, 0.0f) << "nothing moves before an update";
    for (int i = 0; i < 5; ++i) camera.update(0.05, nullptr, false);
    // Half the time: progress 0.5, eased to 0.5 ^ 0.5 of the way.
    EXPECT_NEAR(camera.getPanOffset().x, 70.71f, 0.01f);
    for (int i = 0; i < 5; ++i) camera.update(0.05, nullptr, false);
    EXPECT_FLOAT_EQ(camera.getPanOffset().x, 100.0f);

    // A new target glides on from where the value is, not from the old target.
    camera.setPanX(0.0f, 1.0f);
    camera.update(0.125, nullptr, false);
    EXPECT_NEAR(camera.getPanOffset().x, 50.0f, 0.01f);
    camera.setPanX(200.0f, 1.0f);
    EXPECT_NEAR(camera.panXValue().startValue, 50.0f, 0.01f);
}

TEST_F(SolitaireCameraTest, BoundedPanStaysInsideTheArea) {
    struct Case {
        const char* what;
        std::array<float, 4> area;
        float target;
        float expected;
    };
    const Case cases[] = {
        {"the left edge would show view x -50", {0, 0, 1024, 768}, 50.0f, 0.0f},
        {"the right edge would show beyond the area", {0, 0, 1024, 768}, -50.0f, 0.0f},
        {"a larger area lets the view move", {0, 0, 2048, 768}, -300.0f, -300.0f},
        {"a larger area stops at its right edge", {0, 0, 2048, 768}, -1500.0f, -1024.0f},
        {"an area narrower than the view is centred", {0, 0, 800, 768}, 0.0f, 112.0f},
        {"an area narrower than the view is centred wherever asked", {0, 0, 800, 768}, -400.0f, 112.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SolitaireCamera camera(2.0f, 0.5f);
        camera.setMaxZoom(1.0f);
        camera.setMinZoom(1.0f);
        camera.setArea(c.area[0], c.area[1], c.area[2], c.area[3]);
        camera.update(1.0, nullptr, false);
        camera.setPanX(c.target, 0.0f);
        EXPECT_FLOAT_EQ(camera.getPanOffset().x, c.expected);
        EXPECT_FLOAT_EQ(camera.getZoom(), 1.0f);
    }
}

TEST_F(SolitaireCameraTest, ANewAreaPullsTheViewInByGliding) {
    SolitaireCamera camera(2.0f, 0.5f);
    camera.setMaxZoom(1.0f);
    camera.setMinZoom(1.0f);
    // Drawn at table x 112 to 912 in a view 1024 wide.
    camera.setArea(0.0f, 0.0f, 800.0f, 768.0f);
    EXPECT_FLOAT_EQ(camera.getPanTarget().x, 112.0f);
    EXPECT_FLOAT_EQ(camera.getPanOffset().x, 0.0f);
    camera.update(0.5, nullptr, false);
    EXPECT_FLOAT_EQ(camera.getPanOffset().x, 112.0f);
    EXPECT_FLOAT_EQ(camera.viewToTable(Vector2(0.0f, 0.0f), false).x, 112.0f);
    EXPECT_FLOAT_EQ(camera.viewToTable(Vector2(800.0f, 0.0f), false).x, 912.0f);

    // Without zoom limits the view zooms in until the area fills it.
    SolitaireCamera free(2.0f, 0.5f);
    free.setArea(0.0f, 0.0f, 512.0f, 768.0f);
    EXPECT_FLOAT_EQ(free.getZoomTarget(), 2.0f);
}

TEST_F(SolitaireCameraTest, AChangedViewRectangleIsAppliedAtOnceWhileBounded) {
    SolitaireCamera camera(2.0f, 0.5f);
    camera.setMaxZoom(1.0f);
    camera.setMinZoom(1.0f);
    camera.setArea(0.0f, 0.0f, 1024.0f, 768.0f);
    camera.setViewRect(platform::gfx::Rect{0, 0, 1224, 768});
    expectPan(camera, 100.0f, 0.0f);

    SolitaireCamera unbounded(2.0f, 0.5f);
    unbounded.setBounded(false);
    unbounded.setArea(0.0f, 0.0f, 1024.0f, 768.0f);
    unbounded.setViewRect(platform::gfx::Rect{0, 0, 1224, 768});
    expectPan(unbounded, 0.0f, 0.0f);
}

TEST_F(SolitaireCameraTest, ACentredViewStaysCentredWhenClampedAgain) {
    // The area is narrower and lower than the view: centred on both axes.
    SolitaireCamera camera(2.0f, 0.5f);
    camera.setMaxZoom(1.0f);
    camera.setMinZoom(1.0f);
    camera.setArea(0.0f, 0.0f, 800.0f, 700.0f);
    camera.update(1.0, nullptr, false);
    expectPan(camera, 112.0f, 34.0f);
    // Each of these clamps the centred targets again; none may pull an
    // edge of the area to the view's edge.
    EXPECT_FALSE(camera.setPanX(112.0f, 0.0f));
    EXPECT_FALSE(camera.setPanY(34.0f, 0.0f));
    expectPan(camera, 112.0f, 34.0f);
    camera.setViewRect(platform::gfx::Rect{0, 0, 1024, 768});
    expectPan(camera, 112.0f, 34.0f);
    camera.setArea(0.0f, 0.0f, 800.0f, 700.0f);
    EXPECT_FLOAT_EQ(camera.getPanTarget().x, 112.0f);
    EXPECT_FLOAT_EQ(camera.getPanTarget().y, 34.0f);
}

// The pointer left outside the window's top-left corner keeps pushing a
// bounded table that is centred in the view; every push is clamped back. The
// view must come to rest exactly, or the game draws the table again on every
// update.
TEST_F(SolitaireCameraTest, ATableHeldAtItsBoundsByEdgeScrollingComesToRest) {
    // Tables of many sizes: whether the clamp's rounding swings depends on
    // the numbers, and more so the farther the view is panned (a unit in
    // the last place grows with it). The last: a dealt Klondike table as the
    // game's table window shows it, centred about 130 units off.
    for (int k = 0; k <= 200; ++k) {
        SCOPED_TRACE(k);
        SolitaireCamera camera(2.0f, 0.5f);
        useGameSettings(camera);
        camera.setViewRect(k < 200 ? platform::gfx::Rect{0, 0, 1024, 640} : platform::gfx::Rect{0, 124, 1024, 668});
        camera.setBounded(true);
        const float width = 500.0f + float(k) * 2.371f, height = 300.0f + float(k) * 1.613f;
        if (k < 200) {
            camera.setArea(0.0f, 0.0f, width, height);
        } else {
            camera.setArea(7.42028f, 37.5144f, 751.097f, 526.397f);
        }
        const Vector2 outside(-1.0f, -1.0f);
        for (int i = 0; i < 300; ++i) camera.update(1.0 / 60.0, &outside, true);
        const Vector2 settled = camera.getPanOffset();
        int moves = 0;
        for (int i = 0; i < 120; ++i) {
            // The game's steps: one to three fixed steps at a time on a
            // loaded machine.
            camera.update(double(1 + i % 3) / 60.0, &outside, true);
            if (camera.getPanOffset().x != settled.x || camera.getPanOffset().y != settled.y) ++moves;
        }
        ASSERT_EQ(moves, 0) << "a table of " << width << " x " << height << " kept moving";
    }
}

TEST_F(SolitaireCameraTest, TransformsUseCurrentValuesOrTargets) {
    SolitaireCamera camera(2.0f, 0.5f);
    camera.setView(Vector2(10.0f, 20.0f), 2.0f);
    camera.setPanX(50.0f, 1.0f);  // gliding: the target is 50, the value still 10
    const Vector2 view(100.0f, 100.0f);
    EXPECT_FLOAT_EQ(camera.viewToTable(view, false).x, 210.0f);
    EXPECT_FLOAT_EQ(camera.viewToTable(view, true).x, 250.0f);
    EXPECT_FLOAT_EQ(camera.viewToTable(view, true).y, 220.0f);
    const Vector2 back = camera.tableToView(camera.viewToTable(view, true), true);
    EXPECT_FLOAT_EQ(back.x, 100.0f);
    EXPECT_FLOAT_EQ(back.y, 100.0f);
    EXPECT_FLOAT_EQ(camera.tableToView(Vector2(210.0f, 220.0f), false).x, 100.0f);

    // Fractions of the screen rectangle.
    camera.setScreenRect(platform::gfx::Rect{100, 50, 1124, 818});
    const Vector2 centre = camera.relativeToView(Vector2(0.5f, 0.5f), false);
    EXPECT_FLOAT_EQ(centre.x, (1024.0f * 0.5f - 10.0f) / 2.0f + 100.0f);
    EXPECT_FLOAT_EQ(centre.y, (768.0f * 0.5f - 20.0f) / 2.0f + 50.0f);
    EXPECT_FLOAT_EQ(camera.relativeToView(Vector2(0.5f, 0.5f), true).x, (512.0f - 50.0f) / 2.0f + 100.0f);
}

TEST_F(SolitaireCameraTest, DragPansOnlyWithItsButton) {
    struct Case {
        const char* what;
        int32_t panButton;
        bool leftHeld;
        bool pans;
    };
    const Case cases[] = {
        {"button held", Orvo::MOUSE_LEFT, true, true},
        {"button up", Orvo::MOUSE_LEFT, false, false},
        {"every move pans", SolitaireCamera::PAN_ON_EVERY_MOVE, false, true},
        {"edge scrolling never drags", SolitaireCamera::PAN_BY_EDGES, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SolitaireCamera camera(2.0f, 0.5f);
        camera.setPanButtons(c.panButton, -1);
        Orvo::MouseState mouse;
        mouse.raw.buttons[0] = c.leftHeld ? 0x80 : 0;
        mouse.lastDeltaX = 5.0f;
        mouse.lastDeltaY = -3.0f;
        EXPECT_EQ(camera.onMouseAxis(mouse, Orvo::X_MOVED), c.pans);
        EXPECT_EQ(camera.onMouseAxis(mouse, Orvo::Y_MOVED), c.pans);
        EXPECT_FALSE(camera.onMouseAxis(mouse, Orvo::X_PLUS)) << "only the moved codes pan";
        camera.onMouseButton(mouse, Orvo::MOUSE_LEFT);
        EXPECT_FLOAT_EQ(camera.getPanTarget().x, c.pans ? 5.0f : 0.0f);
        EXPECT_FLOAT_EQ(camera.getPanTarget().y, c.pans ? -3.0f : 0.0f);
    }
}

TEST_F(SolitaireCameraTest, WheelZoomKeepsThePointUnderThePointer) {
    SolitaireCamera camera(2.0f, 0.5f);
    camera.setPanButtons(SolitaireCamera::PAN_BY_EDGES, -1);
    camera.setView(Vector2(40.0f, -30.0f), 1.0f);
    Orvo::MouseState mouse;
    mouse.pixelX = 300.0f;
    mouse.pixelY = 200.0f;
    const Vector2 pointer(300.0f, 200.0f);
    const Vector2 under = camera.tableToView(pointer, true);

    mouse.wheelDelta = 1.0f;
    EXPECT_TRUE(camera.onMouseAxis(mouse, Orvo::WHEEL_MOVED));
    EXPECT_FLOAT_EQ(camera.getZoomTarget(), 1.3333334f);
    EXPECT_NEAR(camera.tableToView(pointer, true).x, under.x, 1e-3f);
    EXPECT_NEAR(camera.tableToView(pointer, true).y, under.y, 1e-3f);

    mouse.wheelDelta = -1.0f;
    camera.onMouseAxis(mouse, Orvo::WHEEL_MOVED);
    camera.onMouseAxis(mouse, Orvo::WHEEL_MOVED);
    EXPECT_NEAR(camera.getZoomTarget(), 1.3333334f * 0.75f * 0.75f, 1e-6f);
    EXPECT_NEAR(camera.tableToView(pointer, true).x, under.x, 1e-3f);
    EXPECT_NEAR(camera.tableToView(pointer, true).y, under.y, 1e-3f);
}

TEST_F(SolitaireCameraTest, WheelZoomNeedsItsButtonAndKeepsToTheLimits) {
    // The game: zoom button 1, limits 1..1.
    SolitaireCamera camera(2.0f, 0.5f);
    useGameSettings(camera);
    camera.setView(Vector2(40.0f, -30.0f), 1.0f);
    Orvo::MouseState mouse;
    mouse.pixelX = 300.0f;
    mouse.pixelY = 200.0f;
    mouse.wheelDelta = -1.0f;
    EXPECT_FALSE(camera.onMouseAxis(mouse, Orvo::WHEEL_MOVED)) << "button 1 is not held";
    mouse.raw.buttons[1] = 0x80;
    EXPECT_TRUE(camera.onMouseAxis(mouse, Orvo::WHEEL_MOVED));
    EXPECT_FLOAT_EQ(camera.getZoomTarget(), 1.0f);
    EXPECT_FLOAT_EQ(camera.getPanTarget().x, 40.0f);
    EXPECT_FLOAT_EQ(camera.getPanTarget().y, -30.0f);
}

TEST_F(SolitaireCameraTest, PointQueryHookTurnsThePointerIntoATablePoint) {
    struct Query : sigslot::has_slots<> {
        void answer(const Vector2& pointer, Vector2& point) {
            seen.push_back(pointer);
            point = pointer + Vector2(100.0f, 0.0f);
        }
        std::vector<Vector2> seen;
    } query;
    SolitaireCamera camera(2.0f, 0.5f);
    camera.setPanButtons(0, -1);
    camera.onPointQuery.connect(&query, &Query::answer);
    Orvo::MouseState mouse;
    mouse.pixelX = 10.0f;
    mouse.pixelY = 20.0f;
    mouse.wheelDelta = 1.0f;
    camera.onMouseAxis(mouse, Orvo::WHEEL_MOVED);
    ASSERT_EQ(query.seen.size(), 2u) << "once before and once after the zoom";
    EXPECT_FLOAT_EQ(query.seen[1].x, 10.0f);
    // The answered point (110, 20) stays where it was in view space.
    EXPECT_NEAR(camera.tableToView(Vector2(110.0f, 20.0f), true).x, 110.0f, 1e-3f);
    EXPECT_NEAR(camera.tableToView(Vector2(110.0f, 20.0f), true).y, 20.0f, 1e-3f);
}

TEST_F(SolitaireCameraTest, EdgeScrollingWithTheGameSettings) {
    constexpr float STEP = 0.02f;
    struct Case {
        const char* what;
        Vector2 pointer;
        float dx, dy;
        int32_t edges;
    };
    const Case cases[] = {
        {"in the left zone", {10.0f, 400.0f}, (1.0f - 10.0f / 102.4f) * 500.0f * STEP, 0.0f, 1},
        {"left of the view", {-5.0f, 400.0f}, 500.0f * STEP, 0.0f, 1},
        {"in the right zone", {1014.0f, 400.0f}, -(1.0f - 10.0f / 102.4f) * 500.0f * STEP, 0.0f, 4},
        {"in the top zone", {500.0f, 10.0f}, 0.0f, (1.0f - 10.0f / 76.8f) * 500.0f * STEP, 2},
        {"top left corner",
         {5.0f, 5.0f},
         (1.0f - 5.0f / 102.4f) * 500.0f * STEP,
         (1.0f - 5.0f / 76.8f) * 500.0f * STEP,
         3},
        {"below the view, although the bottom zone is 0", {500.0f, 800.0f}, 0.0f, -500.0f * STEP, 8},
        {"inside near the bottom", {500.0f, 760.0f}, 0.0f, 0.0f, 0},
        {"in the middle", {512.0f, 384.0f}, 0.0f, 0.0f, 0},
        {"on the inner border of the left zone", {102.4f, 400.0f}, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SolitaireCamera camera(2.0f, 0.5f);
        useGameSettings(camera);
        EXPECT_EQ(camera.update(STEP, &c.pointer, true), c.edges);
        EXPECT_NEAR(camera.getPanTarget().x, c.dx, 1e-4f);
        EXPECT_NEAR(camera.getPanTarget().y, c.dy, 1e-4f);
        // The glide starts on the next update.
        EXPECT_FLOAT_EQ(camera.getPanOffset().x, 0.0f);
    }
}

TEST_F(SolitaireCameraTest, EdgeScrollingOnlyWhenAllowed) {
    const Vector2 pointer(10.0f, 400.0f);
    SolitaireCamera camera(2.0f, 0.5f);
    useGameSettings(camera);
    EXPECT_EQ(camera.update(0.02, nullptr, true), 0) << "no pointer";
    EXPECT_EQ(camera.update(0.02, &pointer, false), 0) << "not allowed";
    camera.setPanButtons(0, 1);
    EXPECT_EQ(camera.update(0.02, &pointer, true), 0) << "a drag button instead";
    expectPan(camera, 0.0f, 0.0f);
}

TEST_F(SolitaireCameraTest, FitAreaWholeCentresTheShortAxis) {
    // 2048 x 768 from (100, 50) into the 1024 x 768 view, without limits.
    SolitaireCamera camera(2.0f, 0.5f);
    camera.fitArea(Vector2(100.0f, 50.0f), Vector2(2148.0f, 818.0f), 0.0f, false);
    EXPECT_FLOAT_EQ(camera.getZoom(), 0.5f);
    expectPan(camera, -100.0f * 0.5f, -50.0f * 0.5f + (768.0f - 0.5f * 768.0f) * 0.5f);
    // The area's corners land inside the view, centred vertically.
    const Vector2 topLeft = camera.viewToTable(Vector2(100.0f, 50.0f), false);
    const Vector2 bottomRight = camera.viewToTable(Vector2(2148.0f, 818.0f), false);
    EXPECT_FLOAT_EQ(topLeft.x, 0.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, 1024.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 192.0f);
    EXPECT_FLOAT_EQ(768.0f - bottomRight.y, 192.0f);

    // Filled: the height fills, the width is cut and centred.
    SolitaireCamera filled(2.0f, 0.5f);
    filled.fitArea(Vector2(0.0f, 0.0f), Vector2(2048.0f, 768.0f), 0.0f, true);
    EXPECT_FLOAT_EQ(filled.getZoom(), 1.0f);
    expectPan(filled, (1024.0f - 2048.0f) * 0.5f, 0.0f);
}

TEST_F(SolitaireCameraTest, TheDealsFitCentresASmallTableAtZoomOne) {
    // What the card manager does after a deal: area, bounded, fit with fill.
    SolitaireCamera camera(2.0f, 0.5f);
    useGameSettings(camera);
    camera.setArea(0.0f, 0.0f, 800.0f, 700.0f);
    camera.setBounded(true);
    camera.fitArea(Vector2(0.0f, 0.0f), Vector2(800.0f, 700.0f), 0.0f, true);
    EXPECT_FLOAT_EQ(camera.getZoom(), 1.0f);
    expectPan(camera, 112.0f, 34.0f);
}

TEST_F(SolitaireCameraTest, AnAreaWithoutExtentIsNotFitted) {
    // A table without piles has no extent: the view stays as it was instead
    // of taking a zoom of infinity.
    for (const auto& [topLeft, bottomRight] :
         std::vector<std::pair<Vector2, Vector2>>{{Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f)},
                                                  {Vector2(10.0f, 10.0f), Vector2(10.0f, 500.0f)},
                                                  {Vector2(10.0f, 10.0f), Vector2(500.0f, 10.0f)}}) {
        SolitaireCamera camera(2.0f, 0.5f);
        camera.setView(Vector2(3.0f, 4.0f), 1.0f);
        camera.fitArea(topLeft, bottomRight, 0.0f, true);
        EXPECT_FLOAT_EQ(camera.getZoom(), 1.0f);
        expectPan(camera, 3.0f, 4.0f);
    }
}

}  // namespace
