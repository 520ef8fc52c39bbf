// The link kinds made by TYPE: history steps, synthetic clicks, goal blends
// and combinations, each through the menu manager as the menus file sets
// them up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/gui/menu/gui_menu_link_factory.h"
#include "engine/gui/menu/links/gui_menu_create_click.h"
#include "testing/log_capture.h"
#include "engine/gui/menu/links/gui_menu_blend_to_goals.h"
#include "engine/gui/menu/links/gui_menu_combination.h"
#include "engine/gui/menu/links/gui_menu_create_click.h"
#include "engine/gui/menu/links/gui_menu_edit_label.h"
#include "engine/gui/menu/links/gui_menu_link_undo.h"
#include "engine/gui/menu/links/gui_menu_play_sound.h"
#include "engine/gui/tests/gui_menu_kinds_test_support.h"
#include "engine/gui/tests/gui_test_support.h"
#include "testing/config_test_helpers.h"

namespace {

using namespace Orvo;
using menukindstest::MenuKindsTest;
using Lines = std::vector<std::string>;

// Covers the links that TYPE turns into special kinds: first how the word picks the kind, then
// what each kind does when it fires. The fixtures load a small menu graph, fire links by hand or
// through clicks, and compare the logged switches and events in order. Taking the log empties it,
// so tests take it once after their own set-up switches to leave only what the link did. Switches
// are watched after the menus are loaded, which keeps activations made by loading out of the log.
// Several cases hold links to a bounded number of steps or clicks where they could otherwise go on
// for ever.
TEST(MenuLinkFactory, TheTypeWordPicksTheKindExactly) {
    const struct {
        const wchar_t* type;
        const std::type_info& kind;
    } cases[] = {
        {L"CREATE_CLICK", typeid(GUIMenuCreateClickN)},
        {L"UNDO", typeid(GUIMenuLinkNUndo)},
        {L"EDIT_LABEL", typeid(GUIMenuEditLabelN)},
        {L"BLENDGOAL", typeid(GUIMenuBlendToGoalsN)},
        {L"COMBINATION", typeid(GUIMenuCombinationN)},
        {L"SOUND", typeid(GUIMenuPlaySoundN)},
        // Letter case counts; unknown words and no TYPE make the plain link.
        {L"blendgoal", typeid(GUIMenuLinkN)},
        {L"UNDO ", typeid(GUIMenuLinkN)},
        {nullptr, typeid(GUIMenuLinkN)},
    };
    for (const auto& c : cases) {
        XMLNode node = orvotest::parse(c.type ? L"<GUIMENULINK TYPE=\"" + std::wstring(c.type) + L"\"/>"
                                              : std::wstring(L"<GUIMENULINK/>"));
        // The link is made without being added to a manager, so the test holds it and has to
        // release it itself.
        GUIMenuLinkN* link = GUIMenuManagerN::createLink(node);
        // typeid of the object compares the exact kind. A dynamic_cast to GUIMenuLinkN would
        // succeed for the special kinds as well and so could not prove that a word gave the plain
        // link.
        EXPECT_EQ(typeid(*link), c.kind) << (c.type ? guitest::narrow(c.type) : "no TYPE");
        link->release();
    }
}

TEST(MenuLinkFactory, KindsReadTheBaseKeysFirst) {
    XMLNode node = orvotest::parse(
        LR"(<GUIMENULINK NAME="U" TYPE="UNDO" UNDOS="2" PRIORITY="7" BREAK_AFTER_AKTION="0">
              <SKIP_MENUES>"|A|" "|B|"</SKIP_MENUES><ACTIVATE_MENUS>"|X|"</ACTIVATE_MENUS></GUIMENULINK>)");
    GUIMenuLinkN* link = GUIMenuManagerN::createLink(node);
    // The cast to a reference throws if TYPE picked another kind, so the checks below cannot run
    // on a wrong object.
    auto& undo = dynamic_cast<GUIMenuLinkNUndo&>(*link);
    EXPECT_EQ(undo.getName(), L"U");
    EXPECT_EQ(undo.getPriority(), 7u);
    EXPECT_FALSE(undo.getBreakAfterAktion());
    // An undo link reads ACTIVATE_MENUS like any link, although firing it does not use the list.
    EXPECT_EQ(undo.getMenusToActivate(), std::vector<std::wstring>{L"X"});
    EXPECT_EQ(undo.getUndos(), 2);
    EXPECT_EQ(undo.getSkipNames(), (std::vector<std::wstring>{L"A", L"B"}));
    link->release();
}

// ---- UNDO ----

class MenuUndoTest : public MenuKindsTest {
protected:
    // Menus A to D (MENU_ID 0, so they leave each other alone) and the undo
    // links of the case.
    void loadWith(const std::wstring& links) {
        loadMenus(
            LR"(<GUIMENU NAME="A"/><GUIMENU NAME="B"/><GUIMENU NAME="C"/><GUIMENU NAME="D"/>
                      <GUIEVENT NAME="UNDONE"/>)" +
            links);
        // Connected after each load, because restart() gives a fresh manager that the log is not
        // yet connected to.
        log.watchSwitches();
    }
    // Returns the menu active after the firing, or "-" when there is none.
    std::string undo(const std::wstring& name) {
        link(name).fire();
        return activeName();
    }
};

TEST_F(MenuUndoTest, StepsBackClampsAtTheStartAndGoesForwardAgain) {
    loadWith(
        LR"(<GUIMENULINK NAME="BACK" TYPE="UNDO"><ACTIVATE_MENUS>"|D|"</ACTIVATE_MENUS>
                   <CALL_EVENTS>"|UNDONE|"</CALL_EVENTS></GUIMENULINK>
                 <GUIMENULINK NAME="FORTH" TYPE="UNDO" UNDOS="1"/>)");
    // The history is now A, B, C with C current. BACK has no UNDOS and goes one entry back by
    // default: C to B, B to A, and then A once more, as there is nothing before it.
    switchTo({L"A", L"B", L"C"});
    log.take();

    EXPECT_EQ(undo(L"BACK"), "B");
    EXPECT_EQ(undo(L"BACK"), "A");
    EXPECT_EQ(undo(L"BACK"), "A");
    // Every step switches and reports, the clamped one too; ACTIVATE_MENUS
    // plays no part, CALL_EVENTS does.
    EXPECT_EQ(log.take(), (Lines{"switch B from C", "event by BACK", "switch A from B", "event by BACK",
                                 "switch A from A", "event by BACK"}));
    EXPECT_EQ(undo(L"FORTH"), "B");
    EXPECT_EQ(undo(L"FORTH"), "C");
    EXPECT_EQ(undo(L"FORTH"), "C");
    // Undo moves a position within the history and neither adds nor removes entries: six firings
    // later it is still A, B, C. That is what lets FORTH go forward again.
    EXPECT_EQ(historyNames(), (Lines{"A", "B", "C"}));
}

TEST_F(MenuUndoTest, SkipMenusArePassedOver) {
    loadWith(
        LR"(<GUIMENULINK NAME="BACK" TYPE="UNDO"><SKIP_MENUES>"|B|"</SKIP_MENUES></GUIMENULINK>
                 <GUIMENULINK NAME="FORTH" TYPE="UNDO" UNDOS="1"><SKIP_MENUES>"|B|"</SKIP_MENUES></GUIMENULINK>
                 <GUIMENULINK NAME="BACK2" TYPE="UNDO" UNDOS="-2"><SKIP_MENUES>"|B|"</SKIP_MENUES></GUIMENULINK>)");
    switchTo({L"A", L"B", L"C"});
    log.take();
    EXPECT_EQ(undo(L"BACK"), "A");
    // A skip menu is really switched to and then left again, so one firing reports two switches.
    // Listeners to menuChanged see B for a moment.
    EXPECT_EQ(log.take(), (Lines{"switch B from C", "switch A from B"}));
    EXPECT_EQ(undo(L"FORTH"), "C");
    EXPECT_EQ(log.take(), (Lines{"switch B from A", "switch C from B"}));
    // A skip menu reached after a longer step is passed in the same
    // direction, one entry at a time.
    switchTo({L"D"});
    // The history had been stepped through to its end at C, so D is simply added behind it.
    EXPECT_EQ(historyNames(), (Lines{"A", "B", "C", "D"}));
    // Two entries back from D is B, a skip menu, and one more step in the same direction reaches
    // A.
    EXPECT_EQ(undo(L"BACK2"), "A");
}

// Ends a stepping that does not stop by itself: after too many switches it
// switches to a menu that is no skip menu, so the case fails instead of
// hanging.
struct MenuUndoRunawayStop : sigslot::has_slots<sigslot::single_threaded> {
    int switches = 0;
    void watch() { GUIMenuManagerN::getInstance()->menuChanged.connect(this, &MenuUndoRunawayStop::onSwitch); }
    void onSwitch(GUIMenuN&, GUIMenuN*) {
        // The test is for exactly 100 because this activation reports a switch too and comes back
        // into onSwitch. The count is 101 by then, so the rescue runs once and does not call
        // itself.
        if (++switches == 100) GUIMenuManagerN::getInstance()->activateMenuByName(L"D", 0.0);
    }
};

// A skip menu at an end of the history, or reached with UNDOS 0, used to be
// stepped onto again for ever. The stepping now ends there.
TEST_F(MenuUndoTest, ASkipMenuWhereTheStepCannotMoveEndsTheStepping) {
    // Row by row: one step back from B lands on A, the start. Five back from C is clamped to A.
    // One forward from C, the end, stays at C. A step of 0 lands on B again and has no direction
    // to go on in. Each time the menu reached is a skip menu and stays active after a single
    // switch.
    const struct {
        const wchar_t* links;
        const wchar_t* undoLink;
        std::vector<const wchar_t*> switches;
        const char* active;
        size_t switchesReported;
    } cases[] = {
        {LR"(<GUIMENULINK NAME="U" TYPE="UNDO"><SKIP_MENUES>"|A|"</SKIP_MENUES></GUIMENULINK>)",
         L"U",
         {L"A", L"B"},
         "A",
         1},
        {LR"(<GUIMENULINK NAME="U" TYPE="UNDO" UNDOS="-5"><SKIP_MENUES>"|A|" "|B|"</SKIP_MENUES></GUIMENULINK>)",
         L"U",
         {L"A", L"B", L"C"},
         "A",
         1},
        {LR"(<GUIMENULINK NAME="U" TYPE="UNDO" UNDOS="1"><SKIP_MENUES>"|C|"</SKIP_MENUES></GUIMENULINK>)",
         L"U",
         {L"A", L"B", L"C"},
         "C",
         1},
        {LR"(<GUIMENULINK NAME="U" TYPE="UNDO" UNDOS="0"><SKIP_MENUES>"|B|"</SKIP_MENUES></GUIMENULINK>)",
         L"U",
         {L"A", L"B"},
         "B",
         1},
    };
    for (const auto& c : cases) {
        restart();
        loadWith(c.links);
        switchTo(c.switches);
        log.take();
        // Made after the restart so that it connects to the current manager. It goes out of scope
        // with the case and takes its connection with it, so each case counts from zero.
        MenuUndoRunawayStop stop;
        stop.watch();
        EXPECT_EQ(undo(c.undoLink), c.active) << guitest::narrow(c.links);
        // The active menu alone would not show a repeated step onto the same entry; the number of
        // switches does.
        EXPECT_EQ(log.take().size(), c.switchesReported) << guitest::narrow(c.links);
    }
}

TEST_F(MenuUndoTest, WithoutHistoryNothingSwitches) {
    loadWith(
        LR"(<GUIMENULINK NAME="U" TYPE="UNDO"><SKIP_MENUES>"|A|"</SKIP_MENUES>
                   <CALL_EVENTS>"|UNDONE|"</CALL_EVENTS></GUIMENULINK>)");
    // No menu has been activated, so there is no entry to step to, not even a clamped one. The
    // link still calls its events.
    EXPECT_EQ(undo(L"U"), "-");
    EXPECT_EQ(log.take(), (Lines{"event by U"}));
}

// ---- CREATE_CLICK ----

class MenuCreateClickTest : public MenuKindsTest {
protected:
    void SetUp() override {
        MenuKindsTest::SetUp();
        // NAME and USER_ID differ on purpose of the tests below: CREATE_LCLICK and CREATE_RCLICK
        // find a window by NAME, while the click triggers compare the USER_ID. W1 and ONE are thus
        // the same window.
        loadGui(LR"(<WINDOW NAME="W1" USER_ID="ONE"/><WINDOW NAME="W2" USER_ID="TWO"/>)");
        recorder.watch(*gui().findWindow(L"W1"));
        recorder.watch(*gui().findWindow(L"W2"));
    }
    size_t count(const std::string& line) {
        return static_cast<size_t>(std::count(recorder.events.begin(), recorder.events.end(), line));
    }
    guitest::Recorder recorder;
};

TEST_F(MenuCreateClickTest, EveryRoundClicksTheWindowsAndReachesTheDispatch) {
    loadMenus(
        LR"(<GUIMENU NAME="M" ACTIVE="1">
                    <GUIMENULINK NAME="MAKER" TYPE="CREATE_CLICK" N_TIMES="3">
                      <CREATE_LCLICK>"|W1|" "|NOWHERE|"</CREATE_LCLICK><CREATE_RCLICK>"|W2|"</CREATE_RCLICK>
                      <ACTIVATE_MENUS>"|M|"</ACTIVATE_MENUS><CALL_EVENTS>"|CLICKED|"</CALL_EVENTS>
                    </GUIMENULINK>
                    <GUIMENULINK NAME="ON_ONE"><TRIGGER_WINDOW_LCLICK>"|ONE|"</TRIGGER_WINDOW_LCLICK>
                      <CALL_EVENTS>"|CLICKED|"</CALL_EVENTS></GUIMENULINK>
                    <GUIMENULINK NAME="ON_TWO"><TRIGGER_WINDOW_RCLICK>"|TWO|"</TRIGGER_WINDOW_RCLICK>
                      <CALL_EVENTS>"|CLICKED|"</CALL_EVENTS></GUIMENULINK>
                  </GUIMENU><GUIEVENT NAME="CLICKED"/>)");
    log.watchSwitches();
    // Each of the three rounds clicks W1 and presses and releases W2. NOWHERE names no window and
    // is passed over without ending the round.
    link(L"MAKER").fire();
    EXPECT_EQ(count("leftClicked W1"), 3u);
    // A right click needs time between press and release; made at once it
    // is pressed and released only.
    EXPECT_EQ(count("rightPressed W2 true"), 3u);
    EXPECT_EQ(count("rightReleased W2 true"), 3u);
    EXPECT_EQ(count("rightClicked W2"), 0u);
    // Only the clicked window's link acts; the maker neither switches nor
    // calls its events.
    EXPECT_EQ(log.take(), (Lines{"event by ON_ONE", "event by ON_ONE", "event by ON_ONE"}));
}

// N_TIMES of billions would click for hours in one frame: it is bounded
// where it is read, with a log line.
TEST_F(MenuCreateClickTest, HugeRoundCountIsBoundedWithALogLine) {
    // The capture has to exist before the menus are loaded, since the line is written while
    // N_TIMES is read and not when the link fires.
    Orvo::test::LogCapture logged;
    loadMenus(
        LR"(<GUIMENU NAME="M" ACTIVE="1">
                    <GUIMENULINK NAME="MAKER" TYPE="CREATE_CLICK" N_TIMES="4000000000">
                      <CREATE_LCLICK>"|W1|"</CREATE_LCLICK></GUIMENULINK>
                  </GUIMENU>)");
    EXPECT_TRUE(logged.contains(L"N_TIMES 4000000000 is too large, 100 used"));
    link(L"MAKER").fire();
    // All the clicks happen inside the one fire() call, which is why the count is complete as soon
    // as it returns.
    EXPECT_EQ(count("leftClicked W1"), Orvo::GUIMenuCreateClickN::MAX_TIMES);
}

// A click link that clicks its own trigger window, directly or through a
// second link, used to recurse until the stack ran out.
TEST_F(MenuCreateClickTest, AClickThatReachesItsOwnLinkAgainIsNotRepeated) {
    loadMenus(
        LR"(<GUIMENU NAME="M" ACTIVE="1">
                    <GUIMENULINK NAME="SELF" TYPE="CREATE_CLICK"><TRIGGER_WINDOW_LCLICK>"|ONE|"</TRIGGER_WINDOW_LCLICK>
                      <CREATE_LCLICK>"|W1|"</CREATE_LCLICK></GUIMENULINK>
                  </GUIMENU>)");
    // The player's click fires SELF, and SELF clicks W1 again. That second click reaches SELF
    // while it is still executing and is not acted on, so the window sees two clicks.
    click(L"W1");
    EXPECT_EQ(count("leftClicked W1"), 2u) << "the player's click and the one it made";
    // The mark must be gone once the firing ends, or the link would ignore every later click.
    EXPECT_FALSE(link(L"SELF").isExecuting());

    restart();
    // restart() empties the menu log but not the recorder, and the windows loaded next are new
    // ones. So the events are cleared here and both windows are watched again.
    recorder.events.clear();
    loadGui(LR"(<WINDOW NAME="W1" USER_ID="ONE"/><WINDOW NAME="W2" USER_ID="TWO"/>)");
    recorder.watch(*gui().findWindow(L"W1"));
    recorder.watch(*gui().findWindow(L"W2"));
    loadMenus(
        LR"(<GUIMENU NAME="M" ACTIVE="1">
                    <GUIMENULINK NAME="PING" TYPE="CREATE_CLICK"><TRIGGER_WINDOW_LCLICK>"|ONE|"</TRIGGER_WINDOW_LCLICK>
                      <CREATE_LCLICK>"|W2|"</CREATE_LCLICK></GUIMENULINK>
                    <GUIMENULINK NAME="PONG" TYPE="CREATE_CLICK"><TRIGGER_WINDOW_LCLICK>"|TWO|"</TRIGGER_WINDOW_LCLICK>
                      <CREATE_LCLICK>"|W1|"</CREATE_LCLICK></GUIMENULINK>
                  </GUIMENU>)");
    // The click on W1 fires PING, which clicks W2; that fires PONG, which clicks W1 again. PING is
    // still executing, so the chain ends with two clicks on W1 and one on W2.
    click(L"W1");
    EXPECT_EQ(count("leftClicked W1"), 2u);
    EXPECT_EQ(count("leftClicked W2"), 1u);
    // Once the outer click is done the links click again.
    click(L"W1");
    // The recorder was not cleared in between: two clicks from the first round and two from this
    // one.
    EXPECT_EQ(count("leftClicked W1"), 4u);
}

// ---- BLENDGOAL ----

class MenuBlendGoalTest : public MenuKindsTest {
protected:
    void SetUp() override {
        MenuKindsTest::SetUp();
        loadGui(
            LR"(<WINDOW NAME="W"><WINDOW_PARAMS>
                      <ANIMATION_GOAL NAME="A" SPEED="1"/><ANIMATION_GOAL NAME="B" SPEED="1"/>
                      <ANIMATION_GOAL NAME="C" SPEED="1"/></WINDOW_PARAMS></WINDOW>)");
    }
    GUIWindow& window() { return *gui().findWindow(L"W"); }
    std::string goal() { return guitest::narrow(window().getCurrentGoal().getName()); }
    // Fires the link n times and lists the goal after each.
    Lines fire(const std::wstring& name, int n) {
        Lines goals;
        for (int i = 0; i < n; ++i) {
            link(name).fire();
            goals.push_back(goal());
        }
        return goals;
    }
};

TEST_F(MenuBlendGoalTest, FirstGoalOrToggleThroughTheList) {
    // The BLENDGOAL attribute comes first in an entry's list and the quoted names follow. With
    // TOGGLE the step starts from the goal the window is at and wraps round: in the list C, A, B a
    // window at A goes to B, then C, then A. Without TOGGLE the first goal is set each time.
    const struct {
        const wchar_t* entry;
        const char* startGoal;
        Lines goals;
    } cases[] = {
        {LR"(<BLENDGOAL GUIWINDOW="W" BLENDGOAL="A">"|B|"</BLENDGOAL>)", "C", {"A", "A", "A"}},
        {LR"(<BLENDGOAL GUIWINDOW="W" BLENDGOAL="A" TOGGLE="1">"|B|"</BLENDGOAL>)", "A", {"B", "A", "B"}},
        {LR"(<BLENDGOAL GUIWINDOW="W" BLENDGOAL="A" TOGGLE="1">"|B|"</BLENDGOAL>)", "B", {"A", "B", "A"}},
        // Not at any of its goals: the list's first, then on from there.
        {LR"(<BLENDGOAL GUIWINDOW="W" BLENDGOAL="A" TOGGLE="1">"|B|"</BLENDGOAL>)", "C", {"A", "B", "A"}},
        {LR"(<BLENDGOAL GUIWINDOW="W" TOGGLE="1">"|C|" "|A|" "|B|"</BLENDGOAL>)", "A", {"B", "C", "A"}},
        // Entries in order: the later one wins.
        {LR"(<BLENDGOAL GUIWINDOW="W" BLENDGOAL="A"/><BLENDGOAL GUIWINDOW="W" BLENDGOAL="B"/>)", "C", {"B"}},
        // Without any goal an entry does nothing.
        {LR"(<BLENDGOAL GUIWINDOW="W" TOGGLE="1"/>)", "C", {"C", "C"}},
    };
    for (const auto& c : cases) {
        restart();
        SetUp();
        loadMenus(L"<GUIMENULINK NAME=\"BLEND\" TYPE=\"BLENDGOAL\">" + std::wstring(c.entry) + L"</GUIMENULINK>");
        // The goal names are plain ASCII letters, so widening them character by character gives
        // the right wide string.
        window().setGoal(std::wstring(c.startGoal, c.startGoal + std::char_traits<char>::length(c.startGoal)));
        // The number of expected goals also sets how often the link is fired.
        EXPECT_EQ(fire(L"BLEND", static_cast<int>(c.goals.size())), c.goals) << guitest::narrow(c.entry);
    }
}

TEST_F(MenuBlendGoalTest, TheEntrysSpeedBlendsAndAMissingWindowStillAdvancesTheToggle) {
    loadMenus(
        LR"(<GUIMENULINK NAME="SLOW" TYPE="BLENDGOAL"><BLENDGOAL GUIWINDOW="W" BLENDGOAL="B" SPEED="0.5"/>
                    <ACTIVATE_MENUS>"|M|"</ACTIVATE_MENUS></GUIMENULINK>
                  <GUIMENULINK NAME="GHOST" TYPE="BLENDGOAL">
                    <BLENDGOAL GUIWINDOW="NOBODY" BLENDGOAL="A" TOGGLE="1">"|B|" "|C|"</BLENDGOAL></GUIMENULINK>
                  <GUIMENU NAME="M"/>)");
    window().setGoal(L"A");
    link(L"SLOW").fire();
    EXPECT_TRUE(window().isBlending());
    // The entry's own SPEED of 0.5 is used, not the speed of 1 that goal B was given in the
    // window.
    EXPECT_FLOAT_EQ(window().getBlend().speed, 0.5f);
    EXPECT_EQ(menus().getActiveMenu(), nullptr) << "a blend link switches no menu";

    auto& ghost = linkOf<GUIMenuBlendToGoalsN>(L"GHOST");
    ghost.fire();
    ghost.fire();
    // With no window there is no current goal to look up, so the entry goes by its own position.
    // In a list of three, two firings bring it to 2 and the third wraps it to 0.
    EXPECT_EQ(ghost.getEntries()[0].position, 2u);
    ghost.fire();
    EXPECT_EQ(ghost.getEntries()[0].position, 0u);
}

// ---- COMBINATION ----

class MenuCombinationTest : public MenuKindsTest {
protected:
    void SetUp() override {
        MenuKindsTest::SetUp();
        // ALL is defined beside the menus and HOME takes it in by name, so it is a candidate while
        // HOME is active. LATER, NOW and INNER exist only inside ALL.
        loadMenus(
            LR"(<GUIMENU NAME="HOME" ACTIVE="1" MENU_ID="1"><GUIMENULINKS>"|ALL|"</GUIMENULINKS></GUIMENU>
                      <GUIMENU NAME="AWAY" MENU_ID="2"/>
                      <GUIMENULINK NAME="ALL" TYPE="COMBINATION">
                        <ACTIVATE_MENUS>"|HOME|"</ACTIVATE_MENUS><CALL_EVENTS>"|E|"</CALL_EVENTS>
                        <GUIMENULINK NAME="LATER" WAITTIMER="1"><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
                        <GUIMENULINK NAME="NOW"><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
                        <GUIMENULINK NAME="INNER" TYPE="COMBINATION">
                          <GUIMENULINK NAME="DEEP"><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK></GUIMENULINK>
                      </GUIMENULINK>
                      <GUIEVENT NAME="E"/>)");
        log.watchSwitches();
    }
};

TEST_F(MenuCombinationTest, SubLinksFireInOrderThenTheOwnAction) {
    link(L"ALL").fire();
    // LATER comes first in the list but only starts its wait and does not hold up the others.
    // INNER fires DEEP and has no event of its own, so it leaves no line. The combination's own
    // action comes last, with the menu switch before the event.
    EXPECT_EQ(log.take(), (Lines{"event by NOW", "event by DEEP", "switch HOME from -", "event by ALL"}));
    menus().update(0.5);
    EXPECT_TRUE(log.take().empty());
    // The two halves add up to the WAITTIMER of 1, and the wait ends as soon as it is used up.
    menus().update(0.5);
    EXPECT_EQ(log.take(), (Lines{"event by LATER"}));
}

TEST_F(MenuCombinationTest, SubLinksBelongToTheCombinationAlone) {
    // The manager does not find a sub link by name, so the test has to reach the sub links through
    // ALL.
    EXPECT_EQ(menus().findLink(L"NOW"), nullptr);
    EXPECT_EQ(menus().getLinks().size(), 1u);
    const auto& subs = linkOf<GUIMenuCombinationN>(L"ALL").getSubLinks();
    ASSERT_EQ(subs.size(), 3u);
    // The third sub link is INNER. Sub links get their kind from TYPE as well, which is what
    // allows combinations inside combinations.
    const auto& lastSub = *subs[2];
    EXPECT_EQ(typeid(lastSub), typeid(GUIMenuCombinationN));
    // HOME is active here, yet the sub links are not candidates beside ALL; they act through it.
    for (GUIMenuLinkN* candidate : menus().getCandidateLinks()) EXPECT_EQ(candidate->getName(), L"ALL");
}

TEST_F(MenuCombinationTest, DelayedSubLinksWaitWhileTheCombinationIsNoCandidate) {
    link(L"ALL").fire();
    log.take();
    switchTo({L"AWAY"});
    // The rest of the test means something only if switching to AWAY really closed HOME, and ALL
    // stopped being a candidate with it.
    ASSERT_FALSE(menus().findMenu(L"HOME")->isActive());
    log.take();
    // Five seconds would have used up LATER's wait of one second several times over, so an empty
    // log shows that the wait stood still.
    menus().update(5.0);
    EXPECT_EQ(log.take(), Lines{});
    switchTo({L"HOME"});
    log.take();
    // No time had counted before the switch to AWAY, so the full second is still to run. Coming
    // back to HOME does not fire ALL again; the event belongs to the first firing.
    menus().update(1.0);
    EXPECT_EQ(log.take(), (Lines{"event by LATER"}));
}

}  // namespace
