/*
 * Docks children inside a 400 x 300 window and checks where they land. Each docked child takes a
 * strip off the area its predecessors in the child list left free, so list order decides the
 * result. The tests first add children, then choose a layout manager by name, and calcScreenRect
 * does the docking: it rewrites the children's position and size parameters and computes their
 * screen rectangles in the same pass.
 */
#include "engine/gui/gui_layout.h"
#include "engine/gui/tests/gui_test_support.h"

namespace {

using namespace guitest;
using Orvo::FRect;
using Orvo::GUIPosParam;
using GuiLayout = GuiTest;

// Only records the side; nothing moves until the parent has a layout manager and calcScreenRect
// runs. The tests pass 0 for an extent that the docking itself sets, such as the width of a TOP
// child.
GUIWindow* docked(GUIWindow& parent, const wchar_t* name, const wchar_t* side, float w, float h) {
    GUIWindow* child = addChild(parent, name, 0, 0, w, h);
    child->getOptions().layoutParam = side;
    return child;
}

// (x REL, x OFF, y REL, y OFF) of a position or size parameter.
std::vector<float> pair(const GUIPosParam& p) { return {p.x_rel, p.x_off, p.y_rel, p.y_off}; }

// A takes 30 off the top, B takes 100 off the left of what remains, and C fills the rest: 400 -
// 100 wide and 300 - 30 high.
TEST_F(GuiLayout, DockingTakesTheFreeAreaSideBySide) {
    Ref<GUIWindow> window = makeWindow(L"W", 0, 0, 400, 300);
    GUIWindow* a = docked(*window, L"A", L"TOP", 0, 30);
    GUIWindow* b = docked(*window, L"B", L"LEFT", 100, 0);
    GUIWindow* c = docked(*window, L"C", L"FILL", 0, 0);
    GUIWindow* d = docked(*window, L"D", L"FILL", 0, 0);
    window->getOptions().setLayoutManager(L"DEFAULT");
    window->calcScreenRect();

    // Results stay split into a part relative to the parent and an offset in pixels, so {1, -100}
    // as a width means 400 - 100 = 300.
    EXPECT_EQ(pair(a->getRectParams().position), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(pair(a->getRectParams().size), (std::vector<float>{1, 0, 0, 30}));
    EXPECT_EQ(pair(b->getRectParams().position), (std::vector<float>{0, 0, 0, 30}));
    EXPECT_EQ(pair(b->getRectParams().size), (std::vector<float>{0, 100, 1, -30}));
    EXPECT_EQ(pair(c->getRectParams().position), (std::vector<float>{0, 100, 0, 30}));
    EXPECT_EQ(pair(c->getRectParams().size), (std::vector<float>{1, -100, 1, -30}));
    // C used up the free width but not the free height, so a second FILL is 0 wide and still 1 x
    // 300 - 30 = 270 high.
    EXPECT_EQ(pair(d->getRectParams().size), (std::vector<float>{0, 0, 1, -30})) << "FILL took the whole width";
    EXPECT_EQ(c->getScreenRect(), FRect(100, 30, 400, 300)) << "placed in the same pass";
}

TEST_F(GuiLayout, BottomAndRightStackFromTheFarEdges) {
    Ref<GUIWindow> window = makeWindow(L"W", 0, 0, 400, 300);
    GUIWindow* b1 = docked(*window, L"B1", L"BOTTOM", 0, 20);
    GUIWindow* b2 = docked(*window, L"B2", L"BOTTOM", 0, 30);
    GUIWindow* r1 = docked(*window, L"R1", L"RIGHT", 50, 0);
    window->getOptions().setLayoutManager(L"DEFAULT");
    window->calcScreenRect();
    // Positions count back from the far edge: B1 starts at 300 - 20 = 280 and B2 at 300 - 50 =
    // 250. R1 then gets the 250 left in height and starts at 400 - 50 = 350.
    EXPECT_EQ(pair(b1->getRectParams().position), (std::vector<float>{0, 0, 1, -20}));
    EXPECT_EQ(pair(b2->getRectParams().position), (std::vector<float>{0, 0, 1, -50}));
    EXPECT_EQ(r1->getScreenRect(), FRect(350, 0, 400, 250));
}

TEST_F(GuiLayout, AspectCorrectedChildrenDockWithTheirEffectiveSize) {
    Ref<GUIWindow> window = makeWindow(L"W", 0, 0, 400, 300);
    GUIWindow* icon = docked(*window, L"Icon", L"LEFT", 0, 0);
    // The width passed to docked is not used in this mode. The child gets the full free height of
    // 300 first, so its width is 0.5 x 300 = 150, and the FILL child has to start there and not at
    // 0.
    icon->getRectParams().paramModeX = 1;  // width = 0.5 x height
    icon->getRectParams().params.x_rel = 0.5f;
    GUIWindow* rest = docked(*window, L"Rest", L"FILL", 0, 0);
    window->getOptions().setLayoutManager(L"DEFAULT");
    window->calcScreenRect();
    EXPECT_EQ(icon->getScreenRect(), FRect(0, 0, 150, 300));
    EXPECT_EQ(rest->getScreenRect(), FRect(150, 0, 400, 300));
}

// A lower-case word, the word NULL and a cleared usableForLayoutManager each leave a child with
// its own rectangle. Off asks for TOP ahead of Top, yet Top still starts at y 0.
TEST_F(GuiLayout, OnlyExactWordsAndUsableChildrenAreDocked) {
    Ref<GUIWindow> window = makeWindow(L"W", 0, 0, 400, 300);
    GUIWindow* lower = docked(*window, L"Lower", L"left", 10, 10);
    GUIWindow* none = docked(*window, L"None", L"NULL", 10, 10);
    GUIWindow* off = docked(*window, L"Off", L"TOP", 10, 10);
    off->getOptions().usableForLayoutManager = false;
    GUIWindow* top = docked(*window, L"Top", L"TOP", 0, 40);
    window->getOptions().setLayoutManager(L"DEFAULT");
    window->calcScreenRect();
    for (GUIWindow* w : {lower, none, off}) EXPECT_EQ(w->getScreenRect(), FRect(0, 0, 10, 10)) << narrow(w->getName());
    EXPECT_EQ(top->getScreenRect(), FRect(0, 0, 400, 40)) << "skipped children take no space";
}

// A press brings the pressed window to the front of its parent's list; the
// docked row keeps its order (the list is the row), a loose child moves.
TEST_F(GuiLayout, BringingADockedChildToTheFrontKeepsTheRowInOrder) {
    Ref<GUIWindow> window = makeWindow(L"W", 0, 0, 400, 300);
    GUIWindow* a = docked(*window, L"A", L"LEFT", 100, 0);
    GUIWindow* b = docked(*window, L"B", L"LEFT", 100, 0);
    GUIWindow* loose = docked(*window, L"Loose", L"NULL", 10, 10);
    GUIWindow* c = docked(*window, L"C", L"LEFT", 100, 0);
    window->getOptions().setLayoutManager(L"DEFAULT");
    window->calcScreenRect();
    // Both calls come after a layout pass and before the next one, so the second pass would show
    // any change of order as a shifted row.
    a->bringToFront();
    loose->bringToFront();
    window->calcScreenRect();
    EXPECT_EQ(window->children(), (Orvo::GUIWindowList{a, b, c, loose}));
    EXPECT_EQ(a->getScreenRect(), FRect(0, 0, 100, 300)) << "the pressed button stays first in the row";
    // C is third in the row, after two children of 100, so it starts at 200. The loose child takes
    // no space even though it was added before C.
    EXPECT_EQ(c->getScreenRect(), FRect(200, 0, 300, 300));

    // Without a layout the list is only the drawing order.
    Ref<GUIWindow> plain = makeWindow(L"P", 0, 0, 400, 300);
    // These children carry a docking side too, but with no manager set the side alone does not
    // hold them in place.
    GUIWindow* first = docked(*plain, L"First", L"LEFT", 100, 0);
    GUIWindow* second = docked(*plain, L"Second", L"LEFT", 100, 0);
    first->bringToFront();
    EXPECT_EQ(plain->children(), (Orvo::GUIWindowList{second, first}));
}

TEST_F(GuiLayout, OffsetManagerShiftsEveryDockedChildButNotTheFreeArea) {
    Ref<GUIWindow> window = makeWindow(L"W", 0, 0, 400, 300);
    GUIWindow* a = docked(*window, L"A", L"TOP", 0, 30);
    GUIWindow* b = docked(*window, L"B", L"TOP", 0, 30);
    window->getOptions().setLayoutManager(L"DEFAULT_USEOFFEST");
    // offsetY belongs to the offset manager, so the cast also proves that the name produced that
    // type.
    auto* manager = dynamic_cast<Orvo::GUILayoutFILL_WOffset*>(window->getOptions().layoutManager);
    ASSERT_NE(manager, nullptr);
    manager->offsetY = -40.0f;
    window->calcScreenRect();
    // Each child moves by -40 from its docked place: A from 0 to -40 and B from 30 to -10. B still
    // starts where A ends, so the shift is applied once per child and does not add up.
    EXPECT_EQ(a->getScreenRect(), FRect(0, -40, 400, -10));
    EXPECT_EQ(b->getScreenRect(), FRect(0, -10, 400, 20));

    // An unknown name clears the manager that was set before; it does not keep the old one.
    window->getOptions().setLayoutManager(L"DEFAULT_USEOFFSET");
    EXPECT_EQ(window->getOptions().layoutManager, nullptr) << "only the word as it is spelled in data";
}

}  // namespace
