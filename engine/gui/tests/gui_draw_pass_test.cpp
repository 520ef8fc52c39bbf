// The two passes over a window tree without a device: which windows get
// which stencil bits, the draw signals, and what falls back when bits run
// out. The pixels are checked in gui_draw_gl_test.cpp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/logger.h"
#include "engine/gui/gui_stencil_bits.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/tests/gui_test_support.h"
#include "engine/resources/textures/texture_2d.h"
#include "testing/file_test_helpers.h"

namespace {

using namespace Orvo;
using guitest::addChild;
using guitest::makeWindow;

// Without quality a bit is the parent's plus one and the counter stays as it was, so siblings
// share: parent 0 gives 1 twice. With quality the counter hands out a fresh bit per call and grows
// from 0 to 3 after bits 1, 2 and 3. The highest usable bit is the bit count minus one, so with 4
// bits parent 2 still gets 3, while parent 3 gets -1.
TEST(GUIStencilBits, AllocationAndFallback) {
    struct Step {
        int32_t parentBit;
        int32_t bit;
    };
    const struct {
        bool quality;
        uint32_t bits;
        int32_t counter;
        std::vector<Step> steps;
        int32_t counterAfter;
        // Set when a step of the row had to fall back: both when a fresh bit gave way to the
        // depth's bit and when there was no bit at all.
        bool warned;
    } cases[] = {
        {false, 8, 0, {{0, 1}, {0, 1}, {1, 2}, {6, 7}}, 0, false},
        {false, 8, 0, {{7, -1}}, 0, true},  // deeper than the buffer: scissor
        {true, 8, 0, {{0, 1}, {0, 2}, {2, 3}}, 3, false},
        {true, 8, 6, {{0, 7}, {0, 1}, {3, 4}}, 7, true},  // fresh bits gone: the depth's bit
        {true, 8, 7, {{7, -1}}, 7, true},
        {false, 4, 0, {{2, 3}, {3, -1}}, 0, true},
        {false, 0, 0, {{0, -1}}, 0, true},  // no stencil at all
    };
    for (const auto& c : cases) {
        resetStencilFallbackWarning();
        // allocateStencilBit advances the counter it is given, so the row works on a copy that
        // carries over from step to step. From 6 the first step takes bit 7; the next two fall
        // back to the parent plus one, 1 and 4, and leave the counter at 7.
        int32_t counter = c.counter;
        for (const Step& s : c.steps)
            EXPECT_EQ(allocateStencilBit(counter, s.parentBit, c.quality, c.bits), s.bit)
                << "quality " << c.quality << " bits " << c.bits << " parent " << s.parentBit;
        EXPECT_EQ(counter, c.counterAfter);
        EXPECT_EQ(stencilFallbackWarned(), c.warned);
    }
}

class DrawPassTest : public ::testing::Test {
protected:
    void SetUp() override { setGuiScreenSizeForTests(800, 600); }

    // Records the draw signals of a window.
    struct Watcher : sigslot::has_slots<sigslot::single_threaded> {
        std::vector<std::string> events;
        bool clearSelf = false;
        bool clearChildren = false;
        void watch(GUIWindow& w) {
            w.preDraw.connect(this, &Watcher::onPreDraw);
            w.drawnSelf.connect(this, &Watcher::onDrawnSelf);
            w.drawnSubWindows.connect(this, &Watcher::onDrawnSub);
        }
        // The flags arrive by reference, so a listener can veto part of the drawing by clearing
        // one; the two drawn signals get a const flag and can merely report.
        void onPreDraw(GUIWindow& w, bool& self, bool&, bool& children) {
            events.push_back("pre " + guitest::narrow(w.getName()));
            if (clearSelf) self = false;
            if (clearChildren) children = false;
        }
        void onDrawnSelf(GUIWindow& w, const bool& drawn) {
            events.push_back("self " + guitest::narrow(w.getName()) + (drawn ? " 1" : " 0"));
        }
        void onDrawnSub(GUIWindow& w, const bool& drawn) {
            events.push_back("sub " + guitest::narrow(w.getName()) + (drawn ? " 1" : " 0"));
        }
    };
};

TEST_F(DrawPassTest, SignalsFollowVisibilityClipAndListeners) {
    using E = std::vector<std::string>;
    Ref<GUIWindow> root = makeWindow(L"root", 0, 0, 100, 100);
    GUIWindow* outside = addChild(*root, L"out", 500, 500, 10, 10);
    // 500 - 450 puts it at 50, inside root's 100 x 100, although its own parent lies wholly
    // outside. A traversal that dropped whole branches by the parent's rectangle would lose it.
    GUIWindow* inner = addChild(*outside, L"in", -450, -450, 10, 10);  // back inside the screen
    root->getOptions().drawInClientOnly = true;
    Watcher watcher;
    for (GUIWindow* w : {root.get(), outside, inner}) watcher.watch(*w);

    // A window's sub signal comes after the events of its children, so the list nests. "out" sends
    // no preDraw, and both of its drawn signals say 0 even though "in" was drawn between them.
    root->render(false);
    // "out" lies outside root's client area; its child is still asked.
    EXPECT_EQ(watcher.events, (E{"pre root", "self root 1", "self out 0", "pre in", "self in 1", "sub in 1",
                                 "sub out 0", "sub root 1"}));

    watcher.events.clear();
    // Cleared in root's preDraw, the children flag silences both descendants, yet root's own sub
    // signal still says 1.
    watcher.clearChildren = true;
    root->render(false);
    EXPECT_EQ(watcher.events, (E{"pre root", "self root 1", "sub root 1"}));
    EXPECT_EQ(root->getStencilBit(), 1);  // the stencil pass still descends

    watcher.events.clear();
    // An invisible window sends no signal and gives up the bit from the render before: 1 goes back
    // to -1.
    root->getOptions().visible = false;
    root->render(false);
    EXPECT_TRUE(watcher.events.empty());
    EXPECT_EQ(root->getStencilBit(), -1);
}

TEST_F(DrawPassTest, SiblingBitsWithAndWithoutQuality) {
    Ref<GUIWindow> root = makeWindow(L"root", 0, 0, 400, 400);
    GUIWindow* a = addChild(*root, L"a", 0, 0, 100, 100);
    GUIWindow* b = addChild(*root, L"b", 200, 0, 100, 100);
    GUIWindow* flat = addChild(*root, L"flat", 0, 200, 0, 100);  // no width: no bit
    GUIWindow* aChild = addChild(*a, L"aChild", 0, 0, 50, 50);
    GUIWindow* flatChild = addChild(*flat, L"flatChild", 0, 0, 50, 50);
    for (GUIWindow* w : {a, b, flat, aChild, flatChild}) w->getOptions().drawInClientOnly = true;

    // Bits are handed out depth first: with quality a takes 1, aChild 2 and b 3. Without it a and
    // b share 1, and aChild gets 2 from its depth.
    const struct {
        bool quality;
        int32_t a, b, aChild, flatChild;
    } cases[] = {{false, 1, 1, 2, -1}, {true, 1, 3, 2, -1}};  // flat's client area is empty
    for (const auto& c : cases) {
        setGuiQualityStencil(c.quality);
        root->render(false);
        // root does not clip to its client area and so holds no bit; -1 does not mean hidden here.
        EXPECT_EQ(root->getStencilBit(), -1);
        EXPECT_EQ(a->getStencilBit(), c.a) << c.quality;
        EXPECT_EQ(aChild->getStencilBit(), c.aChild);
        EXPECT_EQ(b->getStencilBit(), c.b);
        EXPECT_EQ(flat->getStencilBit(), -1);
        EXPECT_EQ(flatChild->getStencilBit(), c.flatChild);
    }
}

TEST_F(DrawPassTest, DeepNestingNeverGetsABitBeyondTheBuffer) {
    Ref<GUIWindow> root = makeWindow(L"root", 0, 0, 400, 400);
    std::vector<GUIWindow*> chain;
    GUIWindow* parent = root.get();
    for (int i = 0; i < 10; ++i) {
        // Each window starts one pixel further in and is one pixel narrower than its parent, so
        // the right edges all stay at 301 (1 + 300, then 2 + 299). No area runs empty, and depth
        // alone decides who gets a bit.
        parent = addChild(*parent, L"n" + std::to_wstring(i), 1, 1, 300.0f - i, 300.0f - i);
        parent->getOptions().drawInClientOnly = true;
        chain.push_back(parent);
    }
    // In a single chain the fresh bits and the depth's bits agree, so both modes expect the same:
    // n0 to n6 take 1 to 7. n8 and n9 must get -1 like n7 and not start again at a low bit.
    for (bool quality : {false, true}) {
        resetStencilFallbackWarning();
        setGuiQualityStencil(quality);
        root->render(false);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(chain[i]->getStencilBit(), i < 7 ? i + 1 : -1) << i;
            EXPECT_LT(chain[i]->getStencilBit(), 8);
        }
        EXPECT_TRUE(stencilFallbackWarned());
    }
}

// A clipping window with nothing to draw as its shape writes no stencil
// bit anywhere, so every child of it is invisible: the stencil pass says so
// in the log, once for each such window, and not for windows with a shape.
TEST_F(DrawPassTest, AClippingWindowWithoutAShapeIsReportedOnce) {
    Orvo::test::TempFolder folder;
    // The log goes to a file in the test's own folder. It is read and pointed back at the default
    // file before the folder object is destroyed at the end of the test.
    MyLogger_buff::resetForTests(folder.path() / "log.txt");
    Ref<GUIWindow> root = makeWindow(L"root", 0, 0, 400, 400);
    GUIWindow* bare = addChild(*root, L"Bare", 0, 0, 100, 100);
    GUIWindow* shaped = addChild(*root, L"Shaped", 200, 0, 100, 100);
    GUIWindow* flat = addChild(*root, L"Flat", 0, 200, 0, 100);  // takes no bit: its children use the parent's
    for (GUIWindow* w : {bare, shaped, flat}) {
        w->getOptions().drawInClientOnly = true;
        addChild(*w, w->getName() + L"Child", 0, 0, 50, 50);
    }
    // An empty texture object is enough to count as a shape.
    shaped->getDrawOptions().texShape = makeRef<Texture2D>();
    EXPECT_FALSE(bare->hasShape());
    EXPECT_TRUE(shaped->hasShape());

    root->render(false);
    // A second render would double the count if the report came per frame and not per window.
    root->render(false);
    const std::string log = Orvo::test::readWhole(folder.path() / "log.txt");
    MyLogger_buff::resetForTests(MyLogger_buff::defaultLogFile());
    const auto count = [&log](const std::string& word) {
        std::size_t n = 0;
        for (std::size_t at = log.find(word); at != std::string::npos; at = log.find(word, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("\"Bare\" clips its children"), 1u) << log;
    // The shorter text matches a report on any window, so a total of one also shows that Shaped
    // and Flat were not reported.
    EXPECT_EQ(count("clips its children"), 1u) << log;
    EXPECT_NE(bare->getStencilBit(), -1);
}

}  // namespace
