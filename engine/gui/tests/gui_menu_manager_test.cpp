#include "engine/gui/menu/gui_menu_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "engine/gui/tests/gui_menu_test_support.h"

namespace {

using namespace Orvo;
using menutest::menuNames;
using menutest::menuWindows;
using MenuManagerTest = menutest::MenuTest;

// Four menus A to D with MENU_IDs 1, 2, 4 and 8 (each switch closes the
// others) and a window per menu.
const wchar_t* const kMenuManagerFourMenus =
    LR"(<GUIMENUS>
    <GUIMENU NAME="A" MENU_ID="1"><LINKED_GUI_WINDOWS>"|WA|"</LINKED_GUI_WINDOWS></GUIMENU>
    <GUIMENU NAME="B" MENU_ID="2"><LINKED_GUI_WINDOWS>"|WB|"</LINKED_GUI_WINDOWS></GUIMENU>
    <GUIMENU NAME="C" MENU_ID="4"><LINKED_GUI_WINDOWS>"|WC|"</LINKED_GUI_WINDOWS></GUIMENU>
    <GUIMENU NAME="D" MENU_ID="8"><LINKED_GUI_WINDOWS>"|WD|"</LINKED_GUI_WINDOWS></GUIMENU>
</GUIMENUS>)";

TEST_F(MenuManagerTest, TheDefaultFileLoadsItsGuiFilesBeforeTheMenus) {
    write("data/GUI/main.gui", menuWindows({L"Main", L"Extra"}));
    write("data/GUI/menus.mnu",
          LR"(<MENUS>
        <GUI/>
        <GUI FILE="data\GUI\missing.gui"/>
        <GUI FILE="data\GUI\main.gui"/>
        <GUIMENUS ACTIVE_MENU="M">
            <GUIMENU NAME="M" MENU_ID="1"><LINKED_GUI_WINDOWS>"|Main|" "|Extra|" "|Nowhere|"</LINKED_GUI_WINDOWS></GUIMENU>
            <GUIMENULINK NAME="L"/>
            <GUIEVENT NAME="E"/>
        </GUIMENUS>
        <GUIMENUS><GUIMENU NAME="SecondGraphIgnored"/></GUIMENUS>
    </MENUS>)");
    ASSERT_TRUE(manager().loadFile());
    // The windows existed when the menu was built: both are linked.
    EXPECT_EQ(menuNames(menu(L"M").getLinkedWindows()), (std::vector<std::string>{"Main", "Extra"}));
    EXPECT_EQ(goalOf(L"Main"), "AN");
    EXPECT_EQ(menuNames(manager().getMenus()), std::vector<std::string>{"M"});
    EXPECT_NE(manager().findLink(L"L"), nullptr);
    EXPECT_NE(manager().findEvent(L"E"), nullptr);
    EXPECT_EQ(manager().findMenu(L"SecondGraphIgnored"), nullptr);

    // A missing menus file loads nothing and says so.
    EXPECT_FALSE(manager().loadFile(L"data\\GUI\\none.mnu"));
    EXPECT_EQ(manager().getMenus().size(), 1u);
}

TEST_F(MenuManagerTest, ActiveMenuStartsTheHistoryWhileActiveFlagsDoNot) {
    loadGui(menuWindows({L"WA", L"WB", L"WBar"}));
    loadMenus(
        LR"(<GUIMENUS ACTIVE_MENU="B">
        <GUIMENU NAME="A" MENU_ID="1"><LINKED_GUI_WINDOWS>"|WA|"</LINKED_GUI_WINDOWS></GUIMENU>
        <GUIMENU NAME="B" MENU_ID="2"><LINKED_GUI_WINDOWS>"|WB|"</LINKED_GUI_WINDOWS></GUIMENU>
        <GUIMENU NAME="Bar" ACTIVE="1"><LINKED_GUI_WINDOWS>"|WBar|"</LINKED_GUI_WINDOWS></GUIMENU>
    </GUIMENUS>)");
    EXPECT_EQ(manager().getActiveMenu(), &menu(L"B"));
    EXPECT_EQ(menuNames(manager().getHistory()), std::vector<std::string>{"B"});
    EXPECT_EQ(manager().getHistoryIndex(), 0);
    EXPECT_EQ(changes.changes, std::vector<std::string>{"B<-"});
    // The bar (MENU_ID 0, ACTIVE) stays active beside B, outside the history.
    EXPECT_EQ(activeMenus(), (std::vector<std::string>{"B", "Bar"}));
    EXPECT_EQ(goalOf(L"WBar"), "AN");
    EXPECT_EQ(goalOf(L"WB"), "AN");
    EXPECT_FALSE(window(L"WB").isBlending());  // speed 0 jumps

    // A start speed re-opens the active menu at that speed (negative: the
    // menu's own SPEED), without history or signal.
    const std::pair<const wchar_t*, float> startSpeeds[] = {{L"0.5", 0.5f}, {L"-1", 2.0f}};
    for (const auto& [startSpeed, blendSpeed] : startSpeeds) {
        GUIMenuManagerN::resetForTests();
        manager().menuChanged.connect(&changes, &menutest::MenuChangeLog::onChanged);
        changes.changes.clear();
        loadMenus(std::wstring(L"<GUIMENUS ACTIVE_MENU=\"B\" DEACTIVATE_ACTIVATE_START_SPEED=\"") + startSpeed +
                  LR"(">
            <GUIMENU NAME="B" SPEED="2"><LINKED_GUI_WINDOWS>"|WB|"</LINKED_GUI_WINDOWS></GUIMENU>
        </GUIMENUS>)");
        EXPECT_EQ(goalOf(L"WB"), "AN");
        EXPECT_TRUE(window(L"WB").isBlending());
        EXPECT_FLOAT_EQ(window(L"WB").getBlend().speed, blendSpeed);
        EXPECT_EQ(changes.changes, std::vector<std::string>{"B<-"});
        EXPECT_EQ(manager().getHistory().size(), 1u);
    }
}

TEST_F(MenuManagerTest, SwitchingCutsTheHistoryAndSteppingClamps) {
    loadGui(menuWindows({L"WA", L"WB", L"WC", L"WD"}));
    loadMenus(kMenuManagerFourMenus);
    GUIMenuManagerN& m = manager();
    ASSERT_TRUE(m.activateMenuByName(L"A", 0));
    m.activateMenuByName(L"B", 0);
    m.activateMenuByName(L"C", 0);
    EXPECT_FALSE(m.activateMenuByName(L"NoSuchMenu", 0));

    EXPECT_EQ(m.stepHistory(-2, 0), &menu(L"A"));
    EXPECT_EQ(menuNames(m.getHistory()), (std::vector<std::string>{"A", "B", "C"}));  // stepping keeps it
    EXPECT_EQ(goalOf(L"WA"), "AN");
    EXPECT_EQ(goalOf(L"WC"), "AUS");
    EXPECT_EQ(m.getHistoryMenu(1), &menu(L"B"));
    EXPECT_EQ(m.getHistoryMenu(-5), &menu(L"A"));

    m.activateMenuByName(L"D", 0);
    EXPECT_EQ(menuNames(m.getHistory()), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(m.getHistoryIndex(), 1);

    changes.changes.clear();
    EXPECT_EQ(m.stepHistory(7, 0), &menu(L"D"));   // past the end
    EXPECT_EQ(m.stepHistory(-7, 0), &menu(L"A"));  // past the start
    EXPECT_EQ(m.stepHistory(0, 0), &menu(L"A"));   // re-activates the entry
    m.activateMenuByName(L"A", 0);                 // already active: no entry
    EXPECT_EQ(changes.changes, (std::vector<std::string>{"D<D", "A<D", "A<A", "A<A"}));
    EXPECT_EQ(menuNames(m.getHistory()), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(m.getHistoryIndex(), 0);
}

TEST_F(MenuManagerTest, SteppingAnEmptyHistoryDoesNothing) {
    loadGui(menuWindows({L"WA"}));
    // Active by its flag only: there is an active menu but no history yet.
    loadMenus(LR"(<GUIMENUS><GUIMENU NAME="A" MENU_ID="1" ACTIVE="1"/></GUIMENUS>)");
    EXPECT_EQ(manager().getActiveMenu(), nullptr);
    EXPECT_EQ(manager().stepHistory(-1, 0), nullptr);
    EXPECT_EQ(manager().getHistoryMenu(-1), nullptr);
    EXPECT_EQ(manager().getHistoryIndex(), -1);
    EXPECT_TRUE(changes.changes.empty());
    EXPECT_TRUE(menu(L"A").isActive());
}

TEST_F(MenuManagerTest, ExtremeStepCountsClampWithoutOverflow) {
    loadGui(menuWindows({L"WA", L"WB", L"WC", L"WD"}));
    loadMenus(kMenuManagerFourMenus);
    GUIMenuManagerN& m = manager();
    m.activateMenuByName(L"A", 0);
    m.activateMenuByName(L"B", 0);
    m.activateMenuByName(L"C", 0);
    constexpr int32_t most = std::numeric_limits<int32_t>::max();
    constexpr int32_t least = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(m.getHistoryMenu(most), &menu(L"C"));
    EXPECT_EQ(m.getHistoryMenu(least), &menu(L"A"));
    EXPECT_EQ(m.stepHistory(-1, 0), &menu(L"B"));
    EXPECT_EQ(m.stepHistory(most, 0), &menu(L"C"));
    EXPECT_EQ(m.stepHistory(most, 0), &menu(L"C"));
    EXPECT_EQ(m.getHistoryIndex(), 2);
    EXPECT_EQ(m.stepHistory(least, 0), &menu(L"A"));
    EXPECT_EQ(m.stepHistory(least, 0), &menu(L"A"));
    EXPECT_EQ(m.getHistoryIndex(), 0);
}

TEST_F(MenuManagerTest, CandidatesSortByUnsignedPriorityAndKeepListOrderOnTies) {
    loadMenus(
        LR"(<GUIMENUS>
        <GUIMENU NAME="Main" MENU_ID="1">
            <GUIMENULINK NAME="inline5" PRIORITY="5"/>
            <GUIMENULINKS>"|shared|" "|top|" "|nine|" "|missing|"</GUIMENULINKS>
        </GUIMENU>
        <GUIMENU NAME="Bar" ACTIVE="1"><GUIMENULINKS>"|bar5|" "|shared|"</GUIMENULINKS></GUIMENU>
        <GUIMENU NAME="Closed" MENU_ID="2"><GUIMENULINKS>"|closed|"</GUIMENULINKS></GUIMENU>
        <GUIMENU NAME="Only" MENU_ID="4" USE_ONLY_THIS_LINKS="1">
            <GUIMENULINKS>"|bar5|" "|top|" "|nine|"</GUIMENULINKS>
        </GUIMENU>
        <GUIMENULINK NAME="shared" PRIORITY="5"/>
        <GUIMENULINK NAME="top" PRIORITY="4294967295"/>
        <GUIMENULINK NAME="nine" PRIORITY="9"/>
        <GUIMENULINK NAME="bar5" PRIORITY="5"/>
        <GUIMENULINK NAME="closed" PRIORITY="99"/>
    </GUIMENUS>)");
    // No active menu yet: the active menus' links in list order (the bar).
    EXPECT_EQ(menuNames(manager().getCandidateLinks()), (std::vector<std::string>{"bar5", "shared"}));

    manager().activateMenuByName(L"Main", 0);
    // The largest unsigned priority first; the 5s keep the order: the active
    // menu's (inline first), then the bar's; a link of two active menus is
    // there twice.
    EXPECT_EQ(menuNames(manager().getCandidateLinks()),
              (std::vector<std::string>{"top", "nine", "inline5", "shared", "bar5", "shared"}));

    manager().activateMenuByName(L"Only", 0);
    ASSERT_TRUE(menu(L"Bar").isActive());
    EXPECT_EQ(menuNames(manager().getCandidateLinks()), (std::vector<std::string>{"bar5", "top", "nine"}));
}

// Menus Main and Side are both open; each has a link on the key X. Main's
// link has the higher priority.
const wchar_t* const kMenuManagerTwoLinksOnX =
    LR"(<GUIMENUS ACTIVE_MENU="Main">
    <GUIMENU NAME="Main" MENU_ID="1"><GUIMENULINKS>"|first|"</GUIMENULINKS></GUIMENU>
    <GUIMENU NAME="Side" ACTIVE="1"><GUIMENULINKS>"|second|"</GUIMENULINKS></GUIMENU>
    <GUIMENU NAME="Gate" MENU_ID="2"><INVERT_STATE>"|Side|"</INVERT_STATE></GUIMENU>
    <GUIMENULINK NAME="first" PRIORITY="2" BREAK_AFTER_AKTION="%BREAK%">
        <TRIGGER_KEYS><TRIGGER_KEYCOMBO>"|DIK_X|"</TRIGGER_KEYCOMBO></TRIGGER_KEYS>
        <ACTIVATE_MENUS>"|%TARGET%|"</ACTIVATE_MENUS>
        <CALL_EVENTS>"|E|"</CALL_EVENTS>
    </GUIMENULINK>
    <GUIMENULINK NAME="second" PRIORITY="1">
        <TRIGGER_KEYS><TRIGGER_KEYCOMBO>"|DIK_X|"</TRIGGER_KEYCOMBO></TRIGGER_KEYS>
        %CONDITION%
        <CALL_EVENTS>"|E|"</CALL_EVENTS>
    </GUIMENULINK>
    <GUIEVENT NAME="E"/>
</GUIMENUS>)";

std::wstring menuManagerReplace(std::wstring text, const std::wstring& key, const std::wstring& value) {
    for (size_t at = text.find(key); at != std::wstring::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

TEST_F(MenuManagerTest, DispatchTestsEveryCandidateBeforeFiringAny) {
    struct Case {
        const char* what;
        const wchar_t* breakAfter;
        const wchar_t* target;     // menu the first link switches to
        const wchar_t* condition;  // the second link's condition
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"break stops the rest", L"1", L"Main", L"", {"first"}},
        {"no break: both, by priority", L"0", L"Main", L"", {"first", "second"}},
        // The first link opens Gate, which closes Side: the second link,
        // already matched, still fires.
        {"closing the second link's menu", L"0", L"Gate", L"", {"first", "second"}},
        // The first link opens Gate, which the second link needs: it was
        // tested before Gate opened, so it does not fire.
        {"opening the second link's gate",
         L"0",
         L"Gate",
         L"<CAN_TRIGGER_IF_ACTIVE>\"|Gate|\"</CAN_TRIGGER_IF_ACTIVE>",
         {"first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GUIMenuManagerN::resetForTests();
        manager().menuChanged.connect(&changes, &menutest::MenuChangeLog::onChanged);
        events.calls.clear();
        std::wstring text = menuManagerReplace(kMenuManagerTwoLinksOnX, L"%BREAK%", c.breakAfter);
        text = menuManagerReplace(text, L"%TARGET%", c.target);
        loadMenus(menuManagerReplace(text, L"%CONDITION%", c.condition));
        watchEvent(L"E");
        pressKeys({platform::input::DIK_X}, {platform::input::DIK_X});
        EXPECT_EQ(events.calls, c.calls);
    }
}

TEST_F(MenuManagerTest, ClicksReachLinksOfActiveMenusOnceHoweverOftenLoadRuns) {
    loadGui(menuWindows({L"OkButton:ok", L"Other:ok2"}));
    const std::wstring graph =
        LR"(<GUIMENUS>
        <GUIMENU NAME="Open" ACTIVE="1"><GUIMENULINKS>"|onOk|"</GUIMENULINKS></GUIMENU>
        <GUIMENU NAME="Shut"><GUIMENULINKS>"|onOk2|"</GUIMENULINKS></GUIMENU>
        <GUIMENULINK NAME="onOk"><TRIGGER_WINDOW_LCLICK>"|ok|"</TRIGGER_WINDOW_LCLICK><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
        <GUIMENULINK NAME="onOk2"><TRIGGER_WINDOW_LCLICK>"|ok2|"</TRIGGER_WINDOW_LCLICK><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
        <GUIEVENT NAME="E"/>
    </GUIMENUS>)";
    loadMenus(graph);
    loadMenus(L"");
    watchEvent(L"E");
    GUIWindow& ok = window(L"OkButton");
    ok.leftClicked(ok);
    ok.rightClicked(ok);  // the link wants a left click
    // The link of the closed menu is no candidate.
    GUIWindow& other = window(L"Other");
    other.leftClicked(other);
    EXPECT_EQ(events.calls, std::vector<std::string>{"onOk"});
}

TEST_F(MenuManagerTest, UpdateAdvancesOnlyTheTimersOfCandidateLinks) {
    loadMenus(
        LR"(<GUIMENUS ACTIVE_MENU="A">
        <GUIMENU NAME="A" MENU_ID="1"><GUIMENULINKS>"|late|"</GUIMENULINKS></GUIMENU>
        <GUIMENU NAME="B" MENU_ID="2"/>
        <GUIMENULINK NAME="late" WAITTIMER="1"><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
        <GUIEVENT NAME="E"/>
    </GUIMENUS>)");
    watchEvent(L"E");
    GUIMenuLinkN& late = *manager().findLink(L"late");
    late.fire();
    manager().update(0.5);
    manager().activateMenuByName(L"B", 0);
    manager().update(5.0);  // A is closed: its link's timer stands still
    EXPECT_TRUE(events.calls.empty());
    ASSERT_EQ(late.getQueuedTimers().size(), 1u);
    EXPECT_FLOAT_EQ(late.getQueuedTimers()[0], 0.5f);
    manager().stepHistory(-1, 0);
    manager().update(0.5);
    EXPECT_EQ(events.calls, std::vector<std::string>{"late"});
}

// The update keeps its list of candidates between steps: a menu opened or
// closed by itself (not through the manager) changes the list all the same.
TEST_F(MenuManagerTest, UpdateFollowsMenusOpenedAndClosedOutsideTheManager) {
    loadMenus(
        LR"(<GUIMENUS ACTIVE_MENU="A">
        <GUIMENU NAME="A" MENU_ID="1"/>
        <GUIMENU NAME="O" MENU_ID="2"><INVERT_STATE ID_MASK="0"/><GUIMENULINKS>"|late|"</GUIMENULINKS></GUIMENU>
        <GUIMENULINK NAME="late" WAITTIMER="1"><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
        <GUIEVENT NAME="E"/>
    </GUIMENUS>)");
    watchEvent(L"E");
    GUIMenuN& overlay = *manager().findMenu(L"O");
    manager().findLink(L"late")->fire();
    manager().update(5.0);  // O is closed: the timer stands still
    EXPECT_TRUE(events.calls.empty());
    overlay.activate(0.0);
    manager().update(0.5);
    manager().update(0.25);
    overlay.deactivate(0.0);
    manager().update(5.0);  // closed again
    EXPECT_TRUE(events.calls.empty());
    overlay.activate(0.0);
    manager().update(0.5);  // 1.25 s open in all
    EXPECT_EQ(events.calls, std::vector<std::string>{"late"});
}

// Menus are found by name through an index: a later load's menus, a
// renaming either way and equal names (the first in list order wins, as in
// a walk of the list) must all show in the next look-up.
TEST_F(MenuManagerTest, FindMenuFollowsLoadsAndRenamingsAndKeepsTheFirstOfEqualNames) {
    loadMenus(kMenuManagerFourMenus);
    const std::vector<GUIMenuN*> first = manager().getMenus();
    ASSERT_EQ(first.size(), 4u);
    GUIMenuN* a = first[0];
    GUIMenuN* b = first[1];
    GUIMenuN* d = first[3];
    EXPECT_EQ(manager().findMenu(L"B"), b);
    EXPECT_EQ(manager().findMenu(std::wstring(L"D")), d);
    for (const wchar_t* none : {L"", L"BB", L"b", L"E"})
        EXPECT_EQ(manager().findMenu(none), nullptr) << menutest::narrow(none);

    // A second load after the look-ups: its new menu is found, an equal
    // name still finds the first.
    loadMenus(LR"(<GUIMENUS><GUIMENU NAME="E" MENU_ID="16"/><GUIMENU NAME="B" MENU_ID="32"/></GUIMENUS>)");
    ASSERT_EQ(manager().getMenus().size(), 6u);
    GUIMenuN* e = manager().getMenus()[4];
    GUIMenuN* laterB = manager().getMenus()[5];
    EXPECT_EQ(manager().findMenu(L"E"), e);
    EXPECT_EQ(manager().findMenu(L"B"), b);

    // Renamed: the old name finds the next menu of that name, the new one
    // the renamed menu; a menu renamed to an earlier menu's name does not
    // come before it.
    b->setName(L"X");
    EXPECT_EQ(manager().findMenu(L"B"), laterB);
    EXPECT_EQ(manager().findMenu(L"X"), b);
    d->setName(L"A");
    EXPECT_EQ(manager().findMenu(L"A"), a);
    EXPECT_EQ(manager().findMenu(L"D"), nullptr);
    a->setName(L"Z");
    EXPECT_EQ(manager().findMenu(L"A"), d);
    EXPECT_EQ(manager().findMenu(L"Z"), a);
}

// A look-up kept by a caller is made again whenever the manager's names may
// find another menu: after a load, a renaming, and with a manager made
// anew (whose menus are new ones) however few loads each manager saw.
TEST_F(MenuManagerTest, AKeptLookUpFollowsLoadsRenamingsAndANewManager) {
    KeptMenu kept(L"B");
    EXPECT_EQ(kept.find(nullptr), nullptr);
    EXPECT_EQ(kept.find(&manager()), nullptr);
    loadMenus(kMenuManagerFourMenus);
    GUIMenuN* first = manager().findMenu(L"B");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(kept.find(&manager()), first);

    GUIMenuManagerN::resetForTests();
    loadMenus(kMenuManagerFourMenus);
    GUIMenuN* second = manager().findMenu(L"B");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(kept.find(&manager()), second);

    second->setName(L"X");
    EXPECT_EQ(kept.find(&manager()), nullptr);
    manager().findMenu(L"D")->setName(L"B");
    EXPECT_EQ(kept.find(&manager()), manager().getMenus()[3]);
}

}  // namespace
