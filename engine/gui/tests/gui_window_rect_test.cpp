/*
 * Checks how a window's screen rectangle comes from its parameters and its parent, and what
 * follows from that rectangle. A table first drives calcRect directly with a fixed parent; the
 * later tests use real windows, where size limits, the rectChanged signal and the overlap test
 * come in. Parameters are edited in place through references, so a test calls calcScreenRect
 * afterwards for the edit to show. A call on a parent also carries the new position down to its
 * children.
 */
#include <cmath>
#include <limits>

#include "engine/gui/tests/gui_test_support.h"

namespace {

using namespace guitest;
using Orvo::FRect;
using Orvo::GUIRectParams;
namespace A = Orvo::GUIAnchor;

// One row of the table. The text is printed when the row fails, and the expected rectangle is
// given by its edges, not by position and size.
struct RectCase {
    const char* what;
    GUIRectParams params;
    FRect expected;
};

GUIRectParams rect(float x, float y, float w, float h) {
    GUIRectParams p;
    p.position.x_off = x;
    p.position.y_off = y;
    p.size.x_off = w;
    p.size.y_off = h;
    return p;
}

// Edits its own copy and returns it, so a row can set the less common fields inside the table's
// initializer. The edit is a plain function pointer, so the lambdas passed in cannot capture
// anything.
GUIRectParams with(GUIRectParams p, void (*edit)(GUIRectParams&)) {
    edit(p);
    return p;
}

using GuiRect = GuiTest;

TEST_F(GuiRect, CalcRectPlacesRelativeScreenAndPixelTermsAndFitsAspect) {
    // Parent 100..300 x 50..250 inside an 800 x 600 screen.
    const FRect parent(100.0f, 50.0f, 300.0f, 250.0f);
    // The parent is 200 x 200 with its corner at (100, 50). In the negative-width row the left
    // edge is 100 + 50 = 150 and the right edge 150 - 40 = 110; both move to the middle, 130.
    const RectCase cases[] = {
        {"pixels from the parent's corner", rect(10, 20, 30, 40), FRect(110, 70, 140, 110)},
        {"shares of the parent",
         with(rect(0, 0, 0, 0),
              [](GUIRectParams& p) {
                  // Left edge 100 + 0.5 * 200 = 200, width 0.25 * 200 = 50, height the full 200.
                  p.position.x_rel = 0.5f;
                  p.size.x_rel = 0.25f;
                  p.size.y_rel = 1.0f;
              }),
         FRect(200, 50, 250, 250)},
        {"shares of the screen",
         with(rect(0, 0, 0, 0),
              [](GUIRectParams& p) {
                  // Half the screen width, 400, is added to the parent's left edge, not to the
                  // screen's. The height is half of 600.
                  p.position.x_rel_screen = 0.5f;
                  p.size.y_rel_screen = 0.5f;
              }),
         FRect(500, 50, 500, 350)},
        {"width from height, left anchor",
         with(rect(0, 0, 999, 50),
              [](GUIRectParams& p) {
                  // The width becomes 2 * 50 = 100 and the given 999 has no effect.
                  p.paramModeX = 1;
                  p.params.x_rel = 2.0f;
              }),
         FRect(100, 50, 200, 100)},
        {"width from height, centre anchor: the offset counts on each side",
         with(rect(0, 0, 40, 50),
              [](GUIRectParams& p) {
                  // The box 100..140 has its centre at 120. The new width is 2 * 50 plus 10 on
                  // each side, 120 in all, so it reaches 60 to either side.
                  p.paramModeX = 1;
                  p.anchor = A::TOP | A::HCENTER;
                  p.params.x_rel = 2.0f;
                  p.params.x_off = 10.0f;
              }),
         FRect(120 - 60, 50, 120 + 60, 100)},
        {"width from height, right anchor keeps the right edge",
         with(rect(0, 0, 200, 50),
              [](GUIRectParams& p) {
                  // The box starts as 100..300. Its width becomes 1 * 50 while 300 stays, so the
                  // left edge moves to 250.
                  p.paramModeX = 1;
                  p.anchor = A::TOP | A::RIGHT;
                  p.params.x_rel = 1.0f;
              }),
         FRect(250, 50, 300, 100)},
        {"height from width uses the display width for the screen term",
         with(rect(0, 0, 100, 0),
              [](GUIRectParams& p) {
                  // 0.5 * 100 plus 0.1 * 800 gives a height of 130. Taking the display height
                  // instead would give 50 + 60 = 110.
                  p.paramModeY = 1;
                  p.params.y_rel = 0.5f;
                  p.params.y_rel_screen = 0.1f;
              }),
         FRect(100, 50, 200, 50 + 80 + 50)},
        {"both modes: a too-tall box keeps its width, adjusts its height",
         with(rect(0, 0, 100, 400),
              [](GUIRectParams& p) {
                  // Ratio 1 on both axes asks for a square. The 100 x 400 box is too tall for it,
                  // so the height comes down to 100.
                  p.paramModeX = p.paramModeY = 1;
                  p.params.x_rel = 1.0f;
                  p.params.y_rel = 1.0f;
              }),
         FRect(100, 50, 200, 150)},
        {"a negative width collapses to its middle", with(rect(50, 0, -40, 10), [](GUIRectParams&) {}),
         FRect(130, 50, 130, 60)},
        {"both modes with zero extents stay finite",
         with(rect(0, 0, 0, 0),
              [](GUIRectParams& p) {
                  p.paramModeX = p.paramModeY = 1;
                  p.params.x_rel = 1.0f;
                  p.params.y_rel = 1.0f;
              }),
         FRect(100, 50, 100, 50)},
        // One zero extent: the ratio over it is infinite, so that side is
        // not adjusted and the other one follows it (here to the screen
        // terms alone: 0.01 of the display's 800 x 600).
        {"both modes, zero width: the width stays, the height follows it",
         with(rect(0, 0, 0, 50),
              [](GUIRectParams& p) {
                  // The height is 1 * 0 + 0.01 * 800 = 8, hence the bottom edge at 58.
                  p.paramModeX = p.paramModeY = 1;
                  p.params.x_rel = p.params.y_rel = 1.0f;
                  p.params.x_rel_screen = p.params.y_rel_screen = 0.01f;
              }),
         FRect(100, 50, 100, 58)},
        {"both modes, zero height: the height stays, the width follows it",
         with(rect(0, 0, 50, 0),
              [](GUIRectParams& p) {
                  // The width is 1 * 0 + 0.01 * 600 = 6, hence the right edge at 106.
                  p.paramModeX = p.paramModeY = 1;
                  p.params.x_rel = p.params.y_rel = 1.0f;
                  p.params.x_rel_screen = p.params.y_rel_screen = 0.01f;
              }),
         FRect(100, 50, 106, 50)},
    };
    for (const RectCase& c : cases) {
        const FRect r = Orvo::calcRect(c.params, parent);
        EXPECT_EQ(r, c.expected) << c.what << ": got " << r.x_min << "," << r.y_min << " " << r.x_max << "," << r.y_max;
    }
}

TEST_F(GuiRect, SizeLimitsShrinkOrGrowAroundTheCentre) {
    Ref<GUIWindow> parent = makeWindow(L"P", 0, 0, 200, 100);
    // The child wants 0..300 but is capped at the parent's 200. It shrinks around its centre, 150,
    // to 50..250.
    GUIWindow* child = addChild(*parent, L"C", 0, 0, 300, 10);
    EXPECT_EQ(child->getScreenRect(), FRect(50, 0, 250, 10)) << "default MAX_SIZE is the parent";

    child->getMaxSize().x_rel = -1.0f;
    child->calcScreenRect();
    EXPECT_EQ(child->getScreenRect(), FRect(0, 0, 300, 10)) << "negative X_REL lifts the limit";

    // Height 10 grows to 30 around the centre at y 5, giving -10..20. A limit may therefore push a
    // window outside its parent.
    child->getMinSize().y_off = 30.0f;
    child->calcScreenRect();
    EXPECT_EQ(child->getScreenRect(), FRect(0, -10, 300, 20));
}

TEST_F(GuiRect, ScreenRectFollowsTheParentAndReportsOnlyRealChanges) {
    Ref<GUIWindow> parent = makeWindow(L"P", 100, 100, 200, 200);
    GUIWindow* child = addChild(*parent, L"C", 10, 10, 20, 20);
    int changes = 0;
    // Declared after the windows, so it is destroyed before them, and its has_slots base then
    // disconnects it from rectChanged.
    struct Counter : sigslot::has_slots<sigslot::single_threaded> {
        int* n;
        void on(GUIWindow&) { ++*n; }
    } counter;
    counter.n = &changes;
    child->rectChanged.connect(&counter, &Counter::on);

    // Recalculating with unchanged parameters gives the same rectangle and must not emit.
    parent->calcScreenRect();
    EXPECT_EQ(changes, 0);
    parent->getRectParams().position.x_off = 0.0f;
    parent->calcScreenRect();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(child->getScreenRect(), FRect(10, 110, 30, 130));
}

TEST_F(GuiRect, OverlapCountsLaterWindowsAtEveryLevelButNotTouchingOnes) {
    GUIWindow* a = addTop(L"A", 0, 0, 100, 100);
    GUIWindow* inner = addChild(*a, L"Inner", 10, 10, 20, 20);
    GUIWindow* sibling = addChild(*a, L"Sibling", 30, 10, 20, 20);  // touches Inner's right edge
    EXPECT_FALSE(inner->isOverlapped()) << "touching rectangles do not overlap";
    EXPECT_FALSE(sibling->isOverlapped()) << "an earlier sibling is drawn below";

    // B starts at (45, 25) and Sibling ends at (50, 30), so they share a 5 x 5 corner. Inner ends
    // at x 30 and stays clear of B.
    GUIWindow* b = addTop(L"B", 45, 25, 100, 100);
    EXPECT_TRUE(sibling->isOverlapped()) << "a later top-level window covers it";
    EXPECT_FALSE(inner->isOverlapped());
    EXPECT_FALSE(b->isOverlapped()) << "nothing is drawn after the last window";

    // A later sibling that misses Inner still counts through its child.
    GUIWindow* cover = addChild(*a, L"Cover", 60, 60, 10, 10);
    GUIWindow* deep = addChild(*cover, L"Deep", -40.5f, -40.5f, 10.3f, 10.3f);  // 19.5..29.8
    EXPECT_TRUE(inner->isOverlapped());
    // Truncated to whole pixels 10..29 against 29..39: touching only.
    deep->getRectParams().position.x_off = -30.2f;  // 29.8..40.1
    deep->getRectParams().position.y_off = -30.2f;
    inner->getRectParams().size.x_off = 19.9f;  // 10..29.9
    inner->getRectParams().size.y_off = 19.9f;
    // One call on the common ancestor updates both Inner and Deep.
    a->calcScreenRect();
    EXPECT_FALSE(inner->isOverlapped());
}

}  // namespace
