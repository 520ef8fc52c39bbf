/*
 * Drives tooltips through the GUI system: load builds windows and tips from a description, moveTo
 * sends a mouse position and wait passes time to the update. A move picks a tip's target and text
 * at once, while showing also needs enough hover time, so tests read the target right after moveTo
 * and isShown after wait. Time is passed in as plain numbers, so no test depends on a clock. The
 * GUI system is shared by all tests; TearDown resets it, and a test that loads twice resets it in
 * between.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_tooltip.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_tooltip_param.h"
#include "engine/gui/tests/gui_test_support.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/input/mouse_state.h"

namespace {

using namespace Orvo;
using guitest::tooltipWindow;

// An 800 x 600 screen with window "W" at (50, 50) of 200 x 200 pixels
// carrying the given tooltip sets, window "V" beside it at (300, 50) with
// its own sets, and tooltip windows built from the given TOOLTIP_PARAMS.
class GuiTooltipTest : public ::testing::Test {
protected:
    void SetUp() override { setGuiScreenSizeForTests(800, 600); }
    void TearDown() override { GUISystem::resetForTests(); }

    GUISystem& gui() { return *GUISystem::getInstance(); }

    // The string rect continues an open POS_TL tag and must leave its last tag open, as the text
    // after it supplies the "/>". The sets go inside the parameters of W and V, the tooltips
    // beside the two windows. A failed ASSERT here leaves only this function, not the calling
    // test.
    void load(const std::wstring& sets, const std::wstring& tooltips, const std::wstring& otherSets = L"",
              const std::wstring& rect = LR"(X_OFF="50" Y_OFF="50"/><SIZE X_OFF="200" Y_OFF="200")") {
        const std::wstring text =
            LR"(<GUI>
            <WINDOW NAME="W"><WINDOW_PARAMS>
              <GUIRECT><POS_TL )" +
            rect + LR"(/></GUIRECT>)" + sets +
            LR"(</WINDOW_PARAMS></WINDOW>
            <WINDOW NAME="V"><WINDOW_PARAMS>
              <GUIRECT><POS_TL X_OFF="300" Y_OFF="50"/><SIZE X_OFF="100" Y_OFF="100"/></GUIRECT>)" +
            otherSets + L"</WINDOW_PARAMS></WINDOW>" + tooltips + L"</GUI>";
        XMLNode root;
        ASSERT_TRUE(loadConfigText(root, text));
        gui().load(root);
    }

    // Looks the window up on each call, so after a reset and a second load it returns the new tip,
    // where a kept reference would be stale.
    GUITooltip& tip(const std::wstring& name = L"Tip") {
        auto* t = dynamic_cast<GUITooltip*>(gui().findWindow(name));
        EXPECT_NE(t, nullptr);
        return *t;
    }

    // Fills in the normalised position too, so the divisors must match the screen size from SetUp:
    // (400, 150) becomes 0.5 and 0.25.
    void moveTo(float x, float y) {
        MouseState state = guitest::mouseAt(x, y);
        state.normX = x / 800.0f;
        state.normY = y / 600.0f;
        gui().mouseMove(state, 0);
    }

    // The whole time passes in a single update, with no frames in between.
    void wait(double seconds) { gui().update(seconds); }
};

TEST_F(GuiTooltipTest, TheSystemListsTheLoadedTooltips) {
    load(L"", tooltipWindow(L"Tip", L">") + tooltipWindow(L"Tip2", L">"));
    ASSERT_EQ(gui().getTooltips().size(), 2u);
    EXPECT_EQ(gui().getTooltips()[0], &tip(L"Tip"));
    ASSERT_NE(tip().getLabel(), nullptr);
    EXPECT_EQ(tip().getLabel()->getName(), L"TipLabel");
}

// The default delay is bracketed twice: hidden at 0.5 and shown at 1.1 seconds, then after the
// restart hidden at 0.9 and shown at 1.1.
TEST_F(GuiTooltipTest, StaticTipShowsAfterRestFollowsJitterAndRestartsOnALargerMove) {
    load(LR"(<TOOLTIP TEXT="hello"/>)", tooltipWindow(L"Tip", L">"));
    GUITooltip& t = tip();
    moveTo(100, 100);
    ASSERT_EQ(t.getTarget(), gui().findWindow(L"W"));
    EXPECT_EQ(t.getLabel()->getText(), L"hello");
    wait(0.5);
    EXPECT_FALSE(t.isShown());
    wait(0.6);
    EXPECT_TRUE(t.isShown());
    // The goal AN in tooltipWindow has alpha 1 and AUS has alpha 0, so the alpha tells which of
    // them the tip was sent to.
    EXPECT_DOUBLE_EQ(t.getCurrentGoal().drawOptions.alpha, 1.0);

    // Within the 5-pixel circle the tip stays and moves with the mouse.
    moveTo(103, 100);
    EXPECT_TRUE(t.isShown());
    // The tip sits 50 pixels right of and below the mouse: 103 + 50 and 100 + 50.
    EXPECT_FLOAT_EQ(t.getScreenRect().x_min, 153.0f);
    EXPECT_FLOAT_EQ(t.getScreenRect().y_min, 150.0f);

    // Six pixels from where it showed: hidden, the delay runs again.
    moveTo(106, 100);
    // The distance counts from x = 100, where the tip showed, and not from the last position,
    // which is only 3 pixels away.
    EXPECT_FALSE(t.isShown());
    EXPECT_DOUBLE_EQ(t.getCurrentGoal().drawOptions.alpha, 0.0);
    wait(0.9);
    EXPECT_FALSE(t.isShown());
    wait(0.2);
    EXPECT_TRUE(t.isShown());
}

// The ten moves take 3 seconds, far beyond the delay, yet the tip stays hidden because no rest
// lasts longer than 0.3 seconds. The last 0.3 and the following 0.8 together make 1.1 seconds of
// rest.
TEST_F(GuiTooltipTest, MovingTipShowsOnlyOnceTheMouseRestsAndThenFollows) {
    load(LR"(<TOOLTIP TEXT="hello"/>)", tooltipWindow(L"Tip", LR"(ONLY_STATIC="0">)"));
    GUITooltip& t = tip();
    float x = 60;
    for (int i = 0; i < 10; ++i) {
        moveTo(x += 10, 100);
        wait(0.3);
        EXPECT_FALSE(t.isShown()) << i;
    }
    wait(0.8);
    EXPECT_TRUE(t.isShown());
    // A jump of over 40 pixels would hide a static tip. This one stays up and keeps its 50 pixels
    // of distance: x + 40 + 50 and 120 + 50.
    moveTo(x + 40, 120);
    EXPECT_TRUE(t.isShown());
    EXPECT_FLOAT_EQ(t.getScreenRect().x_min, x + 90);
    EXPECT_FLOAT_EQ(t.getScreenRect().y_min, 170.0f);
}

TEST_F(GuiTooltipTest, ASetTimerOverridesTheTooltipTimer) {
    // The two timers lie far apart, so showing after 0.15 + 0.1 seconds can only come from the
    // set's 0.2 and not from the tooltip's 3.
    load(LR"(<TOOLTIP TEXT="quick" TIMER="0.2"/>)", tooltipWindow(L"Tip", LR"(TIMER="3">)"));
    moveTo(100, 100);
    wait(0.15);
    EXPECT_FALSE(tip().isShown());
    wait(0.1);
    EXPECT_TRUE(tip().isShown());
}

TEST_F(GuiTooltipTest, EachTooltipServesItsIdAndTheDefaultTipIsTheFirstSet) {
    // Tip has id 0 and Tip1 has id 1. In the second case no set has id 0, so Tip falls back to the
    // first set and shows "b"; USE_DEFAULT_TIP="0" turns that off. A disabled set serves neither
    // its own id nor as the default, and a tip with nothing to show has an empty label.
    struct Case {
        const wchar_t* sets;
        const wchar_t* zeroParams;
        bool zeroShows;
        bool oneShows;
        const wchar_t* zeroText;
    } cases[] = {
        {LR"(<TOOLTIP TEXT="a" TOOLTIP_ID="0"/><TOOLTIP TEXT="b" TOOLTIP_ID="1"/>)", L">", true, true, L"a"},
        {LR"(<TOOLTIP TEXT="b" TOOLTIP_ID="1"/>)", L">", true, true, L"b"},
        {LR"(<TOOLTIP TEXT="b" TOOLTIP_ID="1"/>)", LR"(USE_DEFAULT_TIP="0">)", false, true, L""},
        {LR"(<TOOLTIP TEXT="a" ENABLED="0"/>)", L">", false, false, L""},
        {L"", L">", false, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(guitest::narrow(c.sets) + " / " + guitest::narrow(c.zeroParams));
        // Each case loads windows of the same names again, so those of the case before must go
        // first or findWindow could return an old one.
        GUISystem::resetForTests();
        load(c.sets, tooltipWindow(L"Tip", c.zeroParams) + tooltipWindow(L"Tip1", LR"(TOOLTIP_ID="1">)"));
        moveTo(100, 100);
        wait(1.1);
        EXPECT_EQ(tip().isShown(), c.zeroShows);
        EXPECT_EQ(tip(L"Tip1").isShown(), c.oneShows);
        EXPECT_EQ(tip().getLabel()->getText(), c.zeroText);
    }
}

TEST_F(GuiTooltipTest, EqualLiteralSetsKeepTheDelayAndTextIdSetsRestartIt) {
    // ONLY_STATIC off: the move itself does not restart the delay.
    load(LR"(<TOOLTIP TEXT="same"/>)", tooltipWindow(L"Tip", LR"(ONLY_STATIC="0">)"), LR"(<TOOLTIP TEXT="same"/>)");
    GUITooltip& t = tip();
    moveTo(100, 100);
    wait(1.1);
    ASSERT_TRUE(t.isShown());
    const double showAt = t.getShowAt();
    // W ends at x = 250 and V covers 300 to 400, so this move goes straight from one window to the
    // other.
    moveTo(320, 100);
    EXPECT_EQ(t.getTarget(), gui().findWindow(L"V"));
    EXPECT_DOUBLE_EQ(t.getShowAt(), showAt);
    // The new window's hover time starts at 0: hidden until it passes the old mark.
    wait(0.1);
    EXPECT_FALSE(t.isShown());
    wait(1.0);
    EXPECT_TRUE(t.isShown());

    GUISystem::resetForTests();
    XMLNode texts;
    ASSERT_TRUE(loadConfigText(texts, LR"(<R DEF_LANGUAGE="EN"><TEXT NAME="T1" LANG="EN">"|Eins|"</TEXT></R>)"));
    OrvoEngine::getInstance()->getLanguageManager()->loadTexts(texts);
    load(LR"(<TOOLTIP TEXT_ID="T1"/>)", tooltipWindow(L"Tip", LR"(ONLY_STATIC="0">)"), LR"(<TOOLTIP TEXT_ID="T1"/>)");
    moveTo(100, 100);
    wait(1.1);
    ASSERT_TRUE(tip().isShown());
    moveTo(320, 100);
    // Both windows use the same text id, but such sets never compare equal. The tip is therefore
    // hidden by the move itself, with no update needed.
    EXPECT_FALSE(tip().isShown());
    EXPECT_DOUBLE_EQ(tip().getCurrentGoal().drawOptions.alpha, 0.0);
}

TEST_F(GuiTooltipTest, LeavingEveryWindowHidesTheTip) {
    load(LR"(<TOOLTIP TEXT="hello"/>)", tooltipWindow(L"Tip", L">"));
    moveTo(100, 100);
    wait(1.1);
    ASSERT_TRUE(tip().isShown());
    // This point lies right of V and above both windows, so no window is under the mouse.
    moveTo(700, 20);
    EXPECT_EQ(tip().getTarget(), nullptr);
    // The target is already gone after the move; the hiding is checked after one short step.
    wait(0.01);
    EXPECT_FALSE(tip().isShown());
    EXPECT_DOUBLE_EQ(tip().getCurrentGoal().drawOptions.alpha, 0.0);
}

// With no window under the pointer and nothing shown, a tip has nothing to
// step and rests; the pointer coming onto a window with a tip wakes it, and
// the tip shows after its delay.
TEST_F(GuiTooltipTest, ATipWithoutTargetRestsAndTheNextTargetWakesIt) {
    load(LR"(<TOOLTIP TEXT="hello"/>)", tooltipWindow(L"Tip", L">"));
    moveTo(700, 20);
    for (int i = 0; i < 5; ++i) wait(0.1);
    EXPECT_TRUE(tip().isAtRest()) << "a tip with nothing to show keeps stepping";
    moveTo(100, 100);
    EXPECT_FALSE(tip().isAtRest());
    // Two steps of 0.6 seconds pass the delay, so waking also has to keep the tip stepping from
    // one update to the next.
    wait(0.6);
    wait(0.6);
    EXPECT_TRUE(tip().isShown()) << "a resting tip did not show for its new target";
    EXPECT_FALSE(tip().isAtRest());
    moveTo(700, 20);
    wait(0.01);
    EXPECT_FALSE(tip().isShown());
}

TEST_F(GuiTooltipTest, TheTipStaysInsideTheScreen) {
    // This rect closes POS_TL without offsets and makes W 800 x 600, so the mouse is still over W
    // near the corner. At the usual distance of 50 pixels the tip would start at x = 840, off the
    // screen.
    load(LR"(<TOOLTIP TEXT="edge"/>)", tooltipWindow(L"Tip", L">"), L"", LR"(/><SIZE X_OFF="800" Y_OFF="600")");
    moveTo(790, 590);
    wait(1.1);
    ASSERT_TRUE(tip().isShown());
    const FRect r = tip().getScreenRect();
    // An empty rectangle could meet the limits below without showing anything, so the width is
    // checked first.
    EXPECT_GT(r.x_max - r.x_min, 0.0f);
    EXPECT_LE(r.x_max, 800.0f);
    EXPECT_LE(r.y_max, 600.0f);
    EXPECT_GE(r.x_min, 0.0f);
    // Jitter near the edge keeps it inside too.
    moveTo(793, 590);
    EXPECT_LE(tip().getScreenRect().x_max, 800.0f);
}

TEST_F(GuiTooltipTest, StaticPositionKeepsTheDescriptionAxis) {
    load(LR"(<TOOLTIP TEXT="hello"/>)", tooltipWindow(L"Tip", LR"(STATIC_POSITION="1 0">)"));
    moveTo(100, 100);
    wait(1.1);
    moveTo(102, 102);
    // The first number of STATIC_POSITION holds x at the 400 from the description; the second
    // leaves y to the mouse, 102 + 50.
    EXPECT_FLOAT_EQ(tip().getScreenRect().x_min, 400.0f);
    EXPECT_FLOAT_EQ(tip().getScreenRect().y_min, 152.0f);
}

TEST_F(GuiTooltipTest, TheSizeFollowsTheTextWithTheOffsetAndTheLabelSitsInside) {
    // Without a font the label measures its own (DEFAULT_SIZE) rectangle.
    load(LR"(<TOOLTIP TEXT="hello"/>)",
         tooltipWindow(L"Tip", LR"(><DEFAULT_SIZE X_OFF="100" Y_OFF="30"/><RAND_SIZE REL="0" OFF="6"/>)"));
    moveTo(100, 100);
    // The layout is done by the move, before the tip shows. The label's 100 x 30 grows by 20
    // pixels on each axis to 120 x 50, and the 6 from RAND_SIZE is the gap at the left and bottom
    // edges.
    const FRect r = tip().getScreenRect();
    EXPECT_FLOAT_EQ(r.x_max - r.x_min, 120.0f);
    EXPECT_FLOAT_EQ(r.y_max - r.y_min, 50.0f);
    const FRect l = tip().getLabel()->getScreenRect();
    EXPECT_FLOAT_EQ(l.x_min - r.x_min, 6.0f);
    EXPECT_FLOAT_EQ(r.y_max - l.y_max, 6.0f);
}

TEST_F(GuiTooltipTest, SwitchingOffHidesAtOnceAndOnDoesNotShowAgain) {
    load(LR"(<TOOLTIP TEXT="hello"/>)", tooltipWindow(L"Tip", L">"));
    moveTo(100, 100);
    wait(1.1);
    ASSERT_TRUE(tip().isShown());
    tip().setActive(false);
    // The option goes off without waiting for an update. Switching the tip on again only permits
    // showing, so the option stays off until the next show.
    EXPECT_FALSE(tip().getOptions().visible);
    wait(0.1);
    EXPECT_FALSE(tip().isShown());
    tip().setActive(true);
    EXPECT_FALSE(tip().getOptions().visible);
    // The next show switches it on through the goal.
    moveTo(120, 100);
    wait(1.1);
    EXPECT_TRUE(tip().isShown());
    EXPECT_TRUE(tip().getOptions().visible);
}

TEST_F(GuiTooltipTest, ATextListenerChangesTheShownText) {
    load(LR"(<TOOLTIP TEXT="hello"/>)", tooltipWindow(L"Tip", L">"));
    // As a has_slots object the listener disconnects when it leaves the scope, which is before
    // TearDown resets the windows.
    struct Listener : sigslot::has_slots<sigslot::single_threaded> {
        void onText(GUIWindow&, GUITooltipParam&, std::wstring& text) { text = L"live"; }
    } listener;
    // This has to come before the move, because the label gets its text as soon as the set becomes
    // the target.
    gui().findWindow(L"W")->getTooltipParam()->textRequested.connect(&listener, &Listener::onText);
    moveTo(100, 100);
    wait(1.1);
    EXPECT_EQ(tip().getLabel()->getText(), L"live");
}

// A set whose text is empty shows no tip, however long the mouse rests;
// once it has a text again the tip shows.
TEST_F(GuiTooltipTest, ASetWithoutTextShowsNoTip) {
    load(LR"(<TOOLTIP TEXT=""/>)", tooltipWindow(L"Tip", L">"));
    moveTo(100, 100);
    wait(1.1);
    EXPECT_FALSE(tip().isShown());
    EXPECT_FALSE(tip().getOptions().visible);
    // The mouse does not move here. The tip asks for the text again in its update, and the hover
    // time already passed still counts, so 0.1 seconds are enough; emptying the text hides it the
    // same way.
    gui().findWindow(L"W")->getTooltipParam()->setText(L"now");
    wait(0.1);
    EXPECT_TRUE(tip().isShown());
    gui().findWindow(L"W")->getTooltipParam()->setText(L"");
    wait(0.1);
    EXPECT_FALSE(tip().isShown());
}

TEST_F(GuiTooltipTest, ACloneKeepsTheSettingsButNoTarget) {
    load(LR"(<TOOLTIP TEXT="b" TOOLTIP_ID="4"/>)", tooltipWindow(L"Tip", LR"(TOOLTIP_ID="4">)"));
    // Gives the original a target, so that the copy's null target shows it was left out and not
    // merely never set.
    moveTo(100, 100);
    Ref<GUIWindow> copy = Ref<GUIWindow>::adopt(tip().clone());
    auto* c = dynamic_cast<GUITooltip*>(copy.get());
    ASSERT_NE(c, nullptr);
    // The id from the description is kept, while target, label and shown state start empty in the
    // copy.
    EXPECT_EQ(c->getTooltipId(), 4u);
    EXPECT_EQ(c->getTarget(), nullptr);
    EXPECT_EQ(c->getLabel(), nullptr);
    EXPECT_FALSE(c->isShown());
}

}  // namespace
