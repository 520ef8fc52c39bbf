/*
 * Tests the scroll panel by loading small XML descriptions into the GUI system, adding content
 * windows and comparing screen rectangles, queued scroll amounts and emitted signals with fixed
 * numbers. A test builds the panel, fills it, triggers a button, the wheel, a knob drag or a
 * direct call, and then runs an update where the result is due later. Content lives in an inner
 * panel window, while the bar parts hang on the scroll panel itself. The GUI system is shared
 * state, so tests that build several panels reset it between them, after which references to the
 * earlier panel and its windows must not be used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/tests/gui_test_support.h"
#include "engine/runtime/input/input_codes.h"
#include "testing/config_test_helpers.h"

namespace {

using namespace Orvo;

// A 200 x 200 scroll panel at (100, 100) with 20-pixel bars; params are the
// attributes of its SCROLL_PANEL_PARAMS node.
class ScrollPanelTest : public guitest::GuiTest {
protected:
    // Resetting here gives the next test a GUI system without this test's SP window, which
    // findWindow looks up by name.
    void TearDown() override { GUISystem::resetForTests(); }

    // The params text is pasted into the open SCROLL_PANEL_PARAMS tag after SIZE_ABSOLUT, so it
    // has to be well-formed attributes; inner becomes the children of that node. The returned
    // reference points to a window found in the GUI system and ends with the next resetForTests.
    GUIScrollPanel& build(const std::wstring& params, const std::wstring& inner = L"") {
        XMLNode root;
        EXPECT_TRUE(loadConfigText(root,
                                   LR"(<GUI><WINDOW NAME="SP" TYPE="SCROLL_PANEL"><WINDOW_PARAMS><GUIRECT>)"
                                   LR"(<POS_TL X_OFF="100" Y_OFF="100"/><SIZE X_OFF="200" Y_OFF="200"/>)"
                                   LR"(</GUIRECT></WINDOW_PARAMS><SCROLL_PANEL_PARAMS SIZE_ABSOLUT="20" )" +
                                       params + L">" + inner + L"</SCROLL_PANEL_PARAMS></WINDOW></GUI>"));
        gui().load(root);
        auto* panel = dynamic_cast<GUIScrollPanel*>(gui().findWindow(L"SP"));
        // ASSERT macros return void and cannot be used in a function that returns a reference, so
        // a missing panel ends the test by an exception.
        if (!panel) throw std::runtime_error("no scroll panel built");
        return *panel;
    }

    // count windows of w x h stacked top to bottom from the panel's corner.
    void fill(GUIScrollPanel& panel, int count, float w = 100, float h = 100) {
        for (int i = 0; i < count; ++i) {
            // The local Ref ends with each round, so from then on the window lives by the
            // reference its new parent holds. Item i starts h * i below the corner: with the
            // default height Item2 is at 200, on screen at 300.
            Ref<GUIWindow> item = guitest::makeWindow(L"Item" + std::to_wstring(i), 0, h * i, w, h);
            panel.addChild(item.get());
        }
    }

    // A content window larger than the panel window (the default maximum
    // size is the parent's).
    static Ref<GUIWindow> large(const std::wstring& name, float w, float h) {
        // A relative maximum of -1 lifts the limit, and the rectangle is computed again afterwards
        // because it was first worked out under the old one. Without this a 1000-pixel window
        // would be cut to the panel's size and leave nothing to scroll.
        Ref<GUIWindow> window = guitest::makeWindow(name, 0, 0, w, h);
        window->getMaxSize().x_rel = -1.0f;
        window->getMaxSize().y_rel = -1.0f;
        window->calcScreenRect();
        return window;
    }

    // The index follows the order of adding, so after fill it equals the number in the item's
    // name. The result is in screen pixels: content at its start lies at 100, not 0.
    static FRect content(GUIScrollPanel& panel, int i) {
        return panel.getPanelWindow()->children()[i]->getScreenRect();
    }
};

// Writes all five scroll signals into one list, so a test can check their order and also that a
// signal did not come. Deriving from has_slots disconnects the log when it goes out of scope.
struct ScrollSignalLog : sigslot::has_slots<> {
    std::vector<std::string> events;
    void watch(GUIScrollPanel& p) {
        p.scrolledUp.connect(this, &ScrollSignalLog::up);
        p.scrolledDown.connect(this, &ScrollSignalLog::down);
        p.scrolledVertically.connect(this, &ScrollSignalLog::vertical);
        p.scrolledHorizontally.connect(this, &ScrollSignalLog::horizontal);
        p.scrolled.connect(this, &ScrollSignalLog::any);
    }
    void up(GUIScrollPanel&) { events.push_back("up"); }
    void down(GUIScrollPanel&) { events.push_back("down"); }
    void vertical(GUIScrollPanel&) { events.push_back("vertical"); }
    void horizontal(GUIScrollPanel&) { events.push_back("horizontal"); }
    void any(GUIScrollPanel&) { events.push_back("scrolled"); }
};

// Compares edge by edge with float tolerance, so a failure names the edge that is off as well as
// the case given in what.
void expectScrollRect(const FRect& r, float x0, float y0, float x1, float y1, const char* what) {
    EXPECT_FLOAT_EQ(r.x_min, x0) << what;
    EXPECT_FLOAT_EQ(r.y_min, y0) << what;
    EXPECT_FLOAT_EQ(r.x_max, x1) << what;
    EXPECT_FLOAT_EQ(r.y_max, y1) << what;
}

// A WINDOW placed directly under the scroll panel is moved into its panel window, so SP_Panel is
// the one direct child. The bar parts exist and can be asked for even while no bar is shown; they
// are just not attached to the panel.
TEST_F(ScrollPanelTest, WithoutParamsHasNamedPartsNoLeftBarAndNoBarShown) {
    XMLNode root;
    ASSERT_TRUE(loadConfigText(root,
                               LR"(<GUI><WINDOW NAME="SP" TYPE="SCROLL_PANEL">)"
                               LR"(<WINDOW NAME="Kid"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF="7" Y_OFF="9"/>)"
                               LR"(</GUIRECT></WINDOW_PARAMS></WINDOW></WINDOW></GUI>)"));
    gui().load(root);
    auto* panel = dynamic_cast<GUIScrollPanel*>(gui().findWindow(L"SP"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(guitest::names(panel->children()), std::vector<std::string>{"SP_Panel"});
    EXPECT_EQ(guitest::names(panel->getPanelWindow()->children()), std::vector<std::string>{"Kid"});
    EXPECT_EQ(guitest::narrow(panel->getUpButton()->getName()), "SP_Hoch");
    EXPECT_EQ(guitest::narrow(panel->getVerticalKnob()->getName()), "SP_Scroll_TB");
    EXPECT_EQ(guitest::narrow(panel->getHorizontalTrack()->getName()), "SP_Grenze_RL");
    EXPECT_EQ(panel->getVerticalKnob()->getParent(), panel->getVerticalTrack());
    EXPECT_EQ(panel->getUpButtonLeft(), nullptr);
    EXPECT_FALSE(panel->isVerticalShown());
    EXPECT_FALSE(panel->isHorizontalShown());
    EXPECT_TRUE(panel->getPanelWindow()->getOptions().drawInClientOnly);
}

// BUTTON_UP and BUTTON_UP_RIGHT describe the same button, and the later key replaces the earlier.
// A described part without a name still gets the one derived from the panel's name.
TEST_F(ScrollPanelTest, DescribedPartsLaterRightKeysWinAndTracksComeFromTheFactory) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1")",
                              LR"(<VERTICAL_PARAMS><BUTTON_UP USER_ID="plain"/><BUTTON_UP_RIGHT USER_ID="right"/>)"
                              LR"(<SCROLL_UNDERGROUND TYPE="BUTTON" USER_ID="track"/></VERTICAL_PARAMS>)");
    EXPECT_EQ(guitest::narrow(p.getUpButton()->getUserId()), "right");
    EXPECT_EQ(guitest::narrow(p.getUpButton()->getName()), "SP_Hoch");
    EXPECT_NE(dynamic_cast<GUIButton*>(p.getVerticalTrack()), nullptr);
    EXPECT_EQ(guitest::narrow(p.getVerticalTrack()->getName()), "SP_Grenze_TB");
    // The button track holds the knob; refused, the knob belonged to no one.
    EXPECT_EQ(p.getVerticalKnob()->getParent(), p.getVerticalTrack());
}

// Five items are 500 high in a 200-pixel panel, so 300 are hidden and the scroll by 130 is carried
// out in full. Distance decides, not visibility from the top edge: 30 above beats 70 below.
TEST_F(ScrollPanelTest, ClickOnFirstInPanelClicksTheWindowNearestTheCorner) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1" CLICK_ON_FIRST_IN_PANEL="1")");
    fill(p, 5);
    guitest::Recorder clicks;
    for (GUIWindow* w : p.getPanelWindow()->children())
        w->leftClicked.connect(&clicks, &guitest::Recorder::onLeftClicked);
    p.scrollBy(GUIScrollPanel::SCROLL_DOWN, 130.0f);  // Item1 now starts 30 above the corner, Item2 70 below
    EXPECT_EQ(clicks.events, std::vector<std::string>{"leftClicked Item1"});
}

TEST_F(ScrollPanelTest, ReadsPairsAndFocusBorderWords) {
    // A third number divides both values (1/10 and 2/10), a fourth gives the second value its own
    // divisor (1/10 and 2/20), and a single number counts for both axes. Opposite border words
    // cancel each other: RIGHT LEFT leaves 0, and BOTTOM RIGHT TOP leaves just the right side.
    struct Case {
        const wchar_t* params;
        float rx, ry;
        unsigned border;
    } cases[] = {
        {LR"(SIZE_RELATIV="1 2 10")", 0.1f, 0.2f, 0},
        {LR"(SIZE_RELATIV="1 2 10 20")", 0.1f, 0.1f, 0},
        {LR"(SIZE_RELATIV="0.3" FOCUS_BORDER="RIGHT LEFT")", 0.3f, 0.3f, 0},
        {LR"(FOCUS_BORDER="BOTTOM RIGHT TOP")", 0.0f, 0.0f, GUIScrollPanel::FOCUS_RIGHT},
    };
    for (const Case& c : cases) {
        GUIScrollPanel& p = build(c.params);
        EXPECT_FLOAT_EQ(p.getSizeRelative().x, c.rx) << guitest::narrow(c.params);
        EXPECT_FLOAT_EQ(p.getSizeRelative().y, c.ry) << guitest::narrow(c.params);
        EXPECT_EQ(p.getFocusBorder(), c.border) << guitest::narrow(c.params);
        // Every case loads a window named SP again, so the previous one has to be gone before the
        // next lookup by name.
        GUISystem::resetForTests();
    }
}

TEST_F(ScrollPanelTest, BarLayouts) {
    // Here left means that the horizontal bar with its left and right buttons is expected, not a
    // second vertical bar. Empty rectangles stand for parts that are not compared. With both bars
    // the vertical one ends at 280 instead of 300, which leaves the 20 x 20 corner to neither.
    struct Case {
        const wchar_t* params;
        FRect panelWindow, up, down, track;
        bool left;
        FRect leftButton, rightButton, hTrack;
    };
    // FRect takes left, top, right, bottom.
    const Case cases[] = {
        {LR"(VERTICAL_SCROLL="1")",
         {100, 100, 280, 300},
         {280, 100, 300, 120},
         {280, 280, 300, 300},
         {280, 120, 300, 280},
         false,
         {},
         {},
         {}},
        {LR"(VERTICAL_SCROLL="1" HORIZONTAL_SCROLL="1")",
         {100, 100, 280, 280},
         {280, 100, 300, 120},
         {280, 260, 300, 280},
         {280, 120, 300, 260},
         true,
         {100, 280, 120, 300},
         {260, 280, 280, 300},
         {120, 280, 260, 300}},
        // Without buttons the tracks are one pixel longer than the panel,
        // which the default maximum size (the parent's) takes back evenly;
        // the vertical one runs the full height beside the horizontal bar.
        {LR"(VERTICAL_SCROLL="1" HORIZONTAL_SCROLL="1" NO_BUTTONS="1")",
         {100, 100, 280, 280},
         {280, 100, 280, 100},
         {280, 260, 300, 260},
         {280, 100.5f, 300, 300.5f},
         true,
         {100, 280, 100, 300},
         {260, 280, 260, 300},
         {100.5f, 280, 300.5f, 300}},
        {LR"(HORIZONTAL_SCROLL="1")",
         {100, 100, 300, 280},
         {},
         {},
         {},
         true,
         {100, 280, 120, 300},
         {280, 280, 300, 300},
         {120, 280, 280, 300}},
    };
    for (const Case& c : cases) {
        const std::string what = guitest::narrow(c.params);
        GUIScrollPanel& p = build(c.params);
        // The joined text is a temporary that lives until the call returns, which is enough
        // because the helper uses the pointer just during the call.
        expectScrollRect(p.getPanelWindow()->getScreenRect(), c.panelWindow.x_min, c.panelWindow.y_min,
                         c.panelWindow.x_max, c.panelWindow.y_max, (what + " panel").c_str());
        const bool v = p.isVerticalShown();
        // The parts of a hidden bar are detached from the panel but not destroyed, so the parent
        // tells whether the bar is in use. Their rectangles mean nothing then and are skipped.
        EXPECT_EQ(p.getUpButton()->getParent() == &p, v) << what;
        if (v) {
            expectScrollRect(p.getUpButton()->getScreenRect(), c.up.x_min, c.up.y_min, c.up.x_max, c.up.y_max,
                             (what + " up").c_str());
            expectScrollRect(p.getDownButton()->getScreenRect(), c.down.x_min, c.down.y_min, c.down.x_max, c.down.y_max,
                             (what + " down").c_str());
            // For NO_BUTTONS the track would run 201 pixels from 100 to 301; cut to 200 around its
            // middle it runs from 100.5 to 300.5.
            expectScrollRect(p.getVerticalTrack()->getScreenRect(), c.track.x_min, c.track.y_min, c.track.x_max,
                             c.track.y_max, (what + " track").c_str());
            // Without content the knob fills its track.
            EXPECT_EQ(p.getVerticalKnob()->getScreenRect().y_max, c.track.y_max) << what;
        }
        EXPECT_EQ(p.isHorizontalShown(), c.left) << what;
        EXPECT_EQ(p.getLeftButton()->getParent() == &p, c.left) << what;
        if (c.left) {
            expectScrollRect(p.getLeftButton()->getScreenRect(), c.leftButton.x_min, c.leftButton.y_min,
                             c.leftButton.x_max, c.leftButton.y_max, (what + " left").c_str());
            expectScrollRect(p.getRightButton()->getScreenRect(), c.rightButton.x_min, c.rightButton.y_min,
                             c.rightButton.x_max, c.rightButton.y_max, (what + " right").c_str());
            expectScrollRect(p.getHorizontalTrack()->getScreenRect(), c.hTrack.x_min, c.hTrack.y_min, c.hTrack.x_max,
                             c.hTrack.y_max, (what + " hTrack").c_str());
        }
        GUISystem::resetForTests();
    }
}

// Each of the two bars takes its 20 pixels from the panel window, which shrinks to the 160 columns
// from 120 to 280.
TEST_F(ScrollPanelTest, SecondVerticalBarOnTheLeft) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1")", LR"(<VERTICAL_PARAMS USE_LEFT_RIGHT="1"/>)");
    ASSERT_NE(p.getUpButtonLeft(), nullptr);
    expectScrollRect(p.getPanelWindow()->getScreenRect(), 120, 100, 280, 300, "panel");
    expectScrollRect(p.getUpButtonLeft()->getScreenRect(), 100, 100, 120, 120, "up left");
    expectScrollRect(p.getVerticalTrackLeft()->getScreenRect(), 100, 120, 120, 280, "track left");
    EXPECT_EQ(guitest::narrow(p.getVerticalKnobLeft()->getName()), "SP_Scroll_TB_L");
}

TEST_F(ScrollPanelTest, StepButtonsScrollByTheChangeAndStopAtTheEdge) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1")");
    fill(p, 3, 100, 70);  // 210 high: 10 hidden below the 200-pixel panel
    ScrollSignalLog log;
    log.watch(p);

    // Emitting the button's signal directly runs the panel's handler without mouse position or hit
    // testing.
    p.getUpButton()->leftClicked.emit(*p.getUpButton());  // at the top: signals only
    // The order is part of the check: first the direction, then the axis, then the general signal.
    // They come even though the content could not move.
    EXPECT_EQ(log.events, (std::vector<std::string>{"up", "vertical", "scrolled"}));
    EXPECT_FLOAT_EQ(content(p, 0).y_min, 100.0f);

    p.getDownButton()->leftClicked.emit(*p.getDownButton());
    EXPECT_FLOAT_EQ(content(p, 0).y_min, 90.0f);  // less than 20 was hidden
    // The offset is how far the content has moved from its start, so scrolling down makes it
    // negative: 90 - 100 = -10. The overflow counts the hidden pixels instead, and none are left
    // below.
    EXPECT_FLOAT_EQ(p.getScrollOffset().y, -10.0f);
    EXPECT_FLOAT_EQ(p.getOverflow().y_max, 0.0f);

    p.scrollBy(GUIScrollPanel::SCROLL_UP | GUIScrollPanel::SCROLL_DOWN, 4.0f);  // only up counts
    EXPECT_FLOAT_EQ(content(p, 0).y_min, 94.0f);
}

TEST_F(ScrollPanelTest, DefaultStepOfTwentyPixels) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1")");
    fill(p, 5);
    p.getDownButton()->leftClicked.emit(*p.getDownButton());
    EXPECT_FLOAT_EQ(content(p, 0).y_min, 80.0f);
    // The knob follows: a fifth of the track is 20/500 of the content.
    const FRect track = p.getVerticalTrack()->getScreenRect();
    const FRect knob = p.getVerticalKnob()->getScreenRect();
    // In numbers: the track is 160 long, so the knob starts 6.4 pixels down and is 64 pixels long.
    EXPECT_NEAR(knob.y_min - track.y_min, 20.0f / 500.0f * track.getHeight(), 1e-3);
    EXPECT_NEAR(knob.getHeight(), 200.0f / 500.0f * track.getHeight(), 1e-3);
}

TEST_F(ScrollPanelTest, WheelScrollsATenthOfThePanelAlongTheShownBar) {
    {
        GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1")");
        fill(p, 5);
        MouseState state;
        // A tenth of the 200-pixel panel is 20. Turning the wheel to minus scrolls down, which
        // moves the content up from 100 to 80.
        p.mouseMove(state, OrvoAchse::WHEEL_MINUS);
        EXPECT_FLOAT_EQ(content(p, 0).y_min, 80.0f);
        p.mouseMove(state, OrvoAchse::WHEEL_PLUS);
        EXPECT_FLOAT_EQ(content(p, 0).y_min, 100.0f);
        // A plain mouse movement comes through the same call and must not scroll.
        p.mouseMove(state, OrvoAchse::X_PLUS);
        EXPECT_FLOAT_EQ(content(p, 0).y_min, 100.0f);
        // The block ends the first panel's reference together with the reset that removes its
        // panel, so the second part cannot use it by mistake.
        GUISystem::resetForTests();
    }
    GUIScrollPanel& p = build(LR"(HORIZONTAL_SCROLL="1")");
    Ref<GUIWindow> wide = large(L"Wide", 1000, 50);
    p.addChild(wide.get());
    MouseState state;
    // With just the horizontal bar shown the wheel works along it, and plus is the direction that
    // uncovers content here, while on the vertical bar it was minus.
    p.mouseMove(state, OrvoAchse::WHEEL_MINUS);  // to the left: nothing hidden there
    EXPECT_FLOAT_EQ(wide->getScreenRect().x_min, 100.0f);
    p.mouseMove(state, OrvoAchse::WHEEL_PLUS);
    EXPECT_FLOAT_EQ(wide->getScreenRect().x_min, 80.0f);
}

TEST_F(ScrollPanelTest, ScrollToFarAwayThenUpdateShowsTheStart) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1")");
    fill(p, 5);
    ScrollSignalLog log;
    log.watch(p);
    // scrollTo accepts a position far outside the content and announces it with the general signal
    // alone, without direction or axis. The next update brings the content back to its start.
    p.scrollTo(100000, 100000);
    EXPECT_EQ(log.events, std::vector<std::string>{"scrolled"});
    p.update(0.0);
    EXPECT_FLOAT_EQ(content(p, 0).x_min, 100.0f);
    EXPECT_FLOAT_EQ(content(p, 0).y_min, 100.0f);
    p.scrollTo(p.getScrollOffset().x, p.getScrollOffset().y);  // no move, no signal
    // The count is still one, so neither the correction made by the update nor the scrollTo to the
    // present offset emitted anything.
    EXPECT_EQ(log.events.size(), 1u);
}

// Content that fits has nowhere to scroll, so an update undoes any offset. This holds for the
// horizontal axis too, although no horizontal bar is shown.
TEST_F(ScrollPanelTest, SmallContentIsPulledToTheTopLeftCorner) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1")");
    fill(p, 1, 50, 50);
    p.scrollTo(-30, -40);
    p.update(0.0);
    EXPECT_FLOAT_EQ(content(p, 0).x_min, 100.0f);
    EXPECT_FLOAT_EQ(content(p, 0).y_min, 100.0f);
}

TEST_F(ScrollPanelTest, KnobDragWithRasterSnapsToContentSteps) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1")", LR"(<VERTICAL_PARAMS SCROLL_RASTER="1"/>)");
    fill(p, 4);  // 400 high in a 200-pixel panel; the track is 160 long
    GUIWindow* knob = p.getVerticalKnob();
    ScrollSignalLog log;
    log.watch(p);
    GUIRectParams& r = knob->getRectParams();
    // The relative part is cleared so that the offset alone places the knob, here 48 pixels into
    // the track. The rectangle has to be computed before dragged is emitted, as a real drag would
    // have moved the knob by then.
    r.position.y_rel = 0.0f;
    r.position.y_off = 0.3f * 160.0f;
    knob->calcScreenRect();
    knob->dragged.emit(*knob);
    // 48 of 160 pixels is 30 % of the track, or 120 of the 400 content pixels, which the raster
    // pulls to 100. The knob is then set back to match: 25 % of 160 is 40.
    EXPECT_FLOAT_EQ(p.getOverflow().y_min, 100.0f);  // 25 % of the content
    // A knob drag announces the axis but no up or down, unlike the step buttons.
    EXPECT_EQ(log.events, (std::vector<std::string>{"vertical", "scrolled"}));
    EXPECT_NEAR(knob->getScreenRect().y_min - p.getVerticalTrack()->getScreenRect().y_min, 40.0f, 1e-3);

    // Beyond the track's end: the content's end, the knob back inside.
    r.position.y_rel = 0.0f;
    r.position.y_off = 1000.0f;
    knob->calcScreenRect();
    knob->dragged.emit(*knob);
    // The knob is half the track, 80 pixels, as half the content is visible. At the end 200 pixels
    // are hidden above, none below, and the knob covers the track's lower half.
    EXPECT_FLOAT_EQ(p.getOverflow().y_max, 0.0f);
    EXPECT_FLOAT_EQ(knob->getScreenRect().y_max, p.getVerticalTrack()->getScreenRect().y_max);
}

TEST_F(ScrollPanelTest, SmoothScrollingDecaysByTheSpeedPerUpdate) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1" SCROLL_SPEED="2")");
    fill(p, 5);
    p.getDownButton()->leftClicked.emit(*p.getDownButton());
    // With a speed set, the click just queues its 20 pixels and the content stays until an update.
    EXPECT_FLOAT_EQ(p.getPending(GUIScrollPanel::SCROLL_DOWN), 20.0f);
    EXPECT_FLOAT_EQ(content(p, 0).y_min, 100.0f);
    p.update(0.1);
    // An update moves the queued amount times speed times elapsed time: 20 * 2 * 0.1 = 4, which
    // leaves 16. The next moves 16 * 0.2 = 3.2 and leaves 12.8, so the steps shrink as the target
    // comes near.
    EXPECT_FLOAT_EQ(p.getPending(GUIScrollPanel::SCROLL_DOWN), 16.0f);
    EXPECT_FLOAT_EQ(content(p, 0).y_min, 96.0f);
    p.update(0.1);
    EXPECT_FLOAT_EQ(p.getPending(GUIScrollPanel::SCROLL_DOWN), 12.8f);
    // The opposite way forgets what was queued.
    p.getUpButton()->leftClicked.emit(*p.getUpButton());
    EXPECT_FLOAT_EQ(p.getPending(GUIScrollPanel::SCROLL_DOWN), 0.0f);
    EXPECT_FLOAT_EQ(p.getPending(GUIScrollPanel::SCROLL_UP), 20.0f);
}

// A panel whose content is in place rests (the GUI's update leaves it out);
// whatever gives it work again wakes it, and the GUI's update carries the
// work out.
TEST_F(ScrollPanelTest, ASettledPanelRestsAndIsWokenByWhatItStillHasToDo) {
    // start gives a resting panel something to do, and done tells from the content's place whether
    // it was carried out.
    struct Case {
        const char* what;
        const wchar_t* params;
        int items;
        std::function<void(GUIScrollPanel&)> start;
        std::function<bool(GUIScrollPanel&)> done;
    };
    // The limits follow from the numbers. The smooth scroll keeps 0.8 of its 20 pixels per update,
    // so it passes 90 in the fourth and is near 82 after ten. The fifth item must rise by 300 to
    // end at the panel's bottom, and the moved item must return from 150 to 100.
    const Case cases[] = {
        {"a smooth scroll queued by its button", LR"(VERTICAL_SCROLL="1" SCROLL_SPEED="2")", 5,
         [](GUIScrollPanel& p) { p.getDownButton()->leftClicked.emit(*p.getDownButton()); },
         [](GUIScrollPanel& p) { return content(p, 0).y_min < 90.0f; }},
        {"a window to bring into view", LR"(VERTICAL_SCROLL="1" SCROLL_SPEED="0")", 5,
         [](GUIScrollPanel& p) { p.setFocusWindow(p.getPanelWindow()->children()[4], FRect(0, 0, 1, 1)); },
         [](GUIScrollPanel& p) { return content(p, 4).y_max == 300.0f; }},
        {"a content window moved off the corner", LR"(VERTICAL_SCROLL="1")", 1,
         [](GUIScrollPanel& p) {
             // The item is moved without calling the panel, so the new screen rectangle is the one
             // hint the panel gets.
             GUIWindow* item = p.getPanelWindow()->children()[0];
             item->getRectParams().position.y_off += 50.0f;
             item->calcScreenRect();
         },
         [](GUIScrollPanel& p) { return content(p, 0).y_min == 100.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GUISystem::resetForTests();
        MouseState away = guitest::mouseAt(700, 500);
        // The mouse is parked outside the panel's 100 to 300 square, so that hovering plays no
        // part in whether it rests.
        gui().mouseMove(away, 0);
        GUIScrollPanel& p = build(c.params);
        fill(p, c.items);
        // The updates go through the GUI system and not through the panel: a direct p.update would
        // do the work even if nothing had woken the panel. Ten rounds bound the wait, and the
        // assertion below reports a panel that does not settle.
        for (int i = 0; i < 10 && !p.isAtRest(); ++i) gui().update(0.1);
        ASSERT_TRUE(p.isAtRest()) << "a settled panel keeps stepping";
        c.start(p);
        for (int i = 0; i < 10; ++i) gui().update(0.1);
        EXPECT_TRUE(c.done(p)) << "a resting panel was not woken";
    }
}

// At speed 0 the queue does not drain: 20 * 0 * 0.5 moves nothing, so all 20 pixels stay pending.
// Following a focus window does not go through that product and happens in one update, even with
// no time elapsed.
TEST_F(ScrollPanelTest, SpeedZeroQueuesButtonsButFollowsFocusAtOnce) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1" SCROLL_SPEED="0")");
    fill(p, 5);
    MouseState state;
    p.mouseMove(state, OrvoAchse::WHEEL_MINUS);
    p.update(0.5);
    EXPECT_FLOAT_EQ(content(p, 0).y_min, 100.0f);
    EXPECT_FLOAT_EQ(p.getPending(GUIScrollPanel::SCROLL_DOWN), 20.0f);

    GUIWindow* last = p.getPanelWindow()->children()[4];
    // The rectangle is the part of the window to show, in fractions of its size; 0, 0, 1, 1 is the
    // whole window.
    p.setFocusWindow(last, FRect(0, 0, 1, 1));
    p.update(0.0);
    EXPECT_FLOAT_EQ(last->getScreenRect().y_max, 300.0f);  // its bottom at the panel's bottom
    EXPECT_EQ(p.getFocusWindow(), nullptr);                // a one-shot request
}

TEST_F(ScrollPanelTest, FocusFollowingWithBorderAndSmoothSpeed) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1" FOCUS_BORDER="BOTTOM" SCROLL_SPEED="1")");
    fill(p, 5);
    p.setFocusWindow(p.getPanelWindow()->children()[2], FRect(0, 0, 1, 0.5f));
    // No time passes, so with a speed set the whole distance is still queued after the update and
    // can be read exactly.
    p.update(0.0);
    // The area's bottom (350) is 50 below the panel, plus its own 50.
    EXPECT_FLOAT_EQ(p.getPending(GUIScrollPanel::SCROLL_DOWN), 100.0f);
}

TEST_F(ScrollPanelTest, AutoFocusTakesTheNewestContentWindow) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1" AUTO_FOCUS="1")");
    fill(p, 5);
    // No focus window was set by hand: Item4, added last, is the one brought into view, its bottom
    // going from 600 to 300.
    p.update(0.0);
    EXPECT_FLOAT_EQ(content(p, 4).y_max, 300.0f);
}

// The focus window is a request for a later update; when it leaves the
// content before then (and may be destroyed), the update must neither read
// it nor scroll to where it was.
TEST_F(ScrollPanelTest, FocusWindowThatLeavesTheContentIsForgotten) {
    for (const bool all : {false, true}) {
        GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1")");
        fill(p, 5);
        orvotest::DeathLog deaths;
        GUIWindow* last = p.getPanelWindow()->children()[4];
        // The log reports the window's destruction by name, which matters because last is a bare
        // pointer and must not be read after the removal.
        deaths.watch(*last);
        p.setFocusWindow(last, FRect(0, 0, 1, 1));
        if (all) {
            p.removeAllChildren();
            // New content of the same height gives a leftover request something to scroll, so the
            // check on Item0 would notice it.
            fill(p, 5);
        } else {
            p.removeChild(last);
        }
        EXPECT_EQ(deaths.names, std::vector<std::wstring>{L"Item4"}) << all;
        EXPECT_EQ(p.getFocusWindow(), nullptr) << all;
        p.update(0.0);
        // Item0 still at the corner shows that the update did not scroll towards the place of the
        // removed window.
        EXPECT_FLOAT_EQ(content(p, 0).y_min, 100.0f) << all;
        GUISystem::resetForTests();
    }
}

// The same for a focus window deeper in the content: it goes with its
// content window, and when it leaves its own parent the update that would
// follow it finds it outside the content and lets it be.
TEST_F(ScrollPanelTest, FocusWindowDeeperInTheContentIsForgottenWhenItLeaves) {
    // The two rounds differ in when the request ends: removing the content window clears it at
    // once, while removing the inner window from its own parent clears it at the next update.
    for (const bool withItsParent : {true, false}) {
        GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1")");
        fill(p, 5);
        GUIWindow* last = p.getPanelWindow()->children()[4];
        GUIWindow* inner = guitest::addChild(*last, L"Inner", 0, 50, 50, 50);
        orvotest::DeathLog deaths;
        deaths.watch(*inner);
        p.setFocusWindow(inner, FRect(0, 0, 1, 1));
        if (withItsParent) {
            p.removeChild(last);
            EXPECT_EQ(p.getFocusWindow(), nullptr);
            EXPECT_EQ(deaths.names, std::vector<std::wstring>{L"Inner"});
        } else {
            // This reference has to be taken before the removal. It keeps the window alive, so the
            // update meets one that exists but no longer belongs to the content.
            Ref<GUIWindow> keep(inner);
            last->removeChild(inner);
            p.update(0.0);
            EXPECT_EQ(p.getFocusWindow(), nullptr);
        }
        p.update(0.0);
        EXPECT_FLOAT_EQ(content(p, 0).y_min, 100.0f) << withItsParent;
        GUISystem::resetForTests();
    }
}

TEST_F(ScrollPanelTest, AutoScrollShowsTheBarForTallContentAndHidesItAgain) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1" HORIZONTAL_SCROLL="1" AUTO_SCROLL="1")");
    p.updateScrollBars();
    EXPECT_FALSE(p.isVerticalShown());
    // The size limit has to be lifted here: cut to the panel's 200 pixels, the window would fit
    // and the bar would stay hidden.
    Ref<GUIWindow> tall = large(L"Tall", 100, 500);
    p.addChild(tall.get());
    // Adding the child is enough to show the bar; no update or updateScrollBars call is needed in
    // between. The horizontal bar stays away because 100 pixels still fit in the 180 that remain.
    EXPECT_TRUE(p.isVerticalShown());
    EXPECT_FALSE(p.isHorizontalShown());
    EXPECT_FLOAT_EQ(p.getPanelWindow()->getScreenRect().getWidth(), 180.0f);
    p.removeChild(tall.get());
    EXPECT_FALSE(p.isVerticalShown());
    EXPECT_FLOAT_EQ(p.getPanelWindow()->getScreenRect().getWidth(), 200.0f);
}

// The up button is a direct child of the scroll panel, yet removeChild is meant for content: it
// refuses bar parts, returns false and leaves them attached.
TEST_F(ScrollPanelTest, RemoveChildLeavesBarPartsAlone) {
    GUIScrollPanel& p = build(LR"(VERTICAL_SCROLL="1")");
    EXPECT_FALSE(p.removeChild(p.getUpButton()));
    EXPECT_EQ(p.getUpButton()->getParent(), &p);
}

TEST_F(ScrollPanelTest, CloneKeepsBarSettingsButNotLayoutManagerOrAutoFocus) {
    GUIScrollPanel& p = build(
        LR"(VERTICAL_SCROLL="1" AUTO_FOCUS="1" CLICK_ON_FIRST_IN_PANEL="1" USE_LAYOUTMANAGER="1" )"
        LR"(LAYOUTMANAGER="DEFAULT" SCROLL_SPEED="3")");
    // clone hands over a reference that the caller owns, so it is adopted and not counted a second
    // time.
    Ref<GUIWindow> copy = Ref<GUIWindow>::adopt(p.clone());
    auto* c = dynamic_cast<GUIScrollPanel*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVerticalShown());
    EXPECT_FLOAT_EQ(c->getScrollSpeed(), 3.0f);
    EXPECT_FALSE(c->isAutoFocus());
    EXPECT_FALSE(c->isClickOnFirstInPanel());
    EXPECT_FALSE(c->usesLayoutManager());
    // The four are the panel window, the up and down buttons and the track. The knob is not among
    // them because it is the track's child.
    EXPECT_EQ(guitest::names(c->children()).size(), 4u);  // panel window and the right bar
    // The copy has its own bar parts; a shared knob would tie the two panels' scrolling together.
    EXPECT_NE(c->getVerticalKnob(), p.getVerticalKnob());
}

}  // namespace
