/*
 * Checks what switching one menu on does to other menus, to the goals of linked windows and to
 * menu links. The tests load menus, and where needed windows, from XML text. The switching ones go
 * through the manager by name, then read back the open menus in the manager's order and the goals
 * the windows are heading for. State carries over between the switches of a test, so their order
 * matters.
 */
#include "engine/gui/menu/gui_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/tests/gui_menu_test_support.h"

namespace {

using namespace Orvo;
using menutest::menuNames;
using menutest::menuWindows;
using MenuStateTest = menutest::MenuTest;

TEST_F(MenuStateTest, ActivationSwitchesOtherMenusByMaskAndName) {
    loadGui(menuWindows({L"W1", L"W2", L"W4", L"WZero", L"WIgn"}));
    loadMenus(
        LR"(<GUIMENUS>
        <GUIMENU NAME="One" MENU_ID="1"><LINKED_GUI_WINDOWS>"|W1|"</LINKED_GUI_WINDOWS></GUIMENU>
        <GUIMENU NAME="Two" MENU_ID="2"><LINKED_GUI_WINDOWS>"|W2|"</LINKED_GUI_WINDOWS></GUIMENU>
        <GUIMENU NAME="Four" MENU_ID="4"><LINKED_GUI_WINDOWS>"|W4|"</LINKED_GUI_WINDOWS></GUIMENU>
        <GUIMENU NAME="Zero" ACTIVE="1"><LINKED_GUI_WINDOWS>"|WZero|"</LINKED_GUI_WINDOWS></GUIMENU>
        <GUIMENU NAME="Ign" MENU_ID="16"><LINKED_GUI_WINDOWS>"|WIgn|"</LINKED_GUI_WINDOWS></GUIMENU>
        <GUIMENU NAME="Picky" MENU_ID="8">
            <INVERT_STATE ID_MASK="2">"|Zero|"</INVERT_STATE>
            <SAME_STATE ID_MASK="1">"|Ign|"</SAME_STATE>
            <IGNORE_STATE ID_MASK="16"/>
        </GUIMENU>
    </GUIMENUS>)");
    EXPECT_EQ(activeMenus(), std::vector<std::string>{"Zero"});

    // One opens first so that Two has something to close. Neither declares INVERT_STATE, so Two's
    // default mask covers ID 1 and W1 goes to AUS, while Zero has no MENU_ID for a mask to match
    // and stays open.
    manager().activateMenuByName(L"One", 0);
    manager().activateMenuByName(L"Two", 0);
    EXPECT_EQ(activeMenus(), (std::vector<std::string>{"Two", "Zero"}));
    EXPECT_EQ(goalOf(L"W1"), "AUS");
    EXPECT_EQ(goalOf(L"W2"), "AN");
    EXPECT_EQ(goalOf(L"WZero"), "AN");

    // Picky closes Two (mask 2) and Zero (by name), opens One (mask 1) and
    // leaves Ign closed though SAME_STATE names it: IGNORE wins. One's own
    // default invert mask would close Picky, which is still switching.
    manager().activateMenuByName(L"Picky", 0);
    EXPECT_EQ(activeMenus(), (std::vector<std::string>{"One", "Picky"}));
    EXPECT_EQ(goalOf(L"W2"), "AUS");
    EXPECT_EQ(goalOf(L"WZero"), "AUS");
    EXPECT_EQ(goalOf(L"W1"), "AN");
}

// B is named in both lists and stays closed; C, named only in SAME_STATE, opens and so shows that
// the companion list was applied.
TEST_F(MenuStateTest, IgnoreByNameBeatsSameByName) {
    loadMenus(
        LR"(<GUIMENUS>
        <GUIMENU NAME="A"><SAME_STATE>"|B|" "|C|"</SAME_STATE><IGNORE_STATE>"|B|"</IGNORE_STATE></GUIMENU>
        <GUIMENU NAME="B"/>
        <GUIMENU NAME="C"/>
    </GUIMENUS>)");
    manager().activateMenuByName(L"A", 0);
    EXPECT_EQ(activeMenus(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(MenuStateTest, TheBusyGuardEndsActivationCycles) {
    loadMenus(
        LR"(<GUIMENUS>
        <GUIMENU NAME="A" MENU_ID="1" ON_ACTIVATE_LINK="back"><SAME_STATE>"|B|"</SAME_STATE></GUIMENU>
        <GUIMENU NAME="B" MENU_ID="2"><SAME_STATE>"|A|"</SAME_STATE></GUIMENU>
        <GUIMENU NAME="Self" MENU_ID="4"><INVERT_STATE>"|Self|"</INVERT_STATE></GUIMENU>
        <GUIMENULINK NAME="back"><ACTIVATE_MENUS>"|A|"</ACTIVATE_MENUS><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
        <GUIEVENT NAME="E"/>
    </GUIMENUS>)");
    watchEvent(L"E");
    // B's default invert mask would close A, and B names A as companion;
    // A's own link switches to A again: all of it returns at once while A
    // is still activating.
    manager().activateMenuByName(L"A", 0);
    EXPECT_EQ(activeMenus(), (std::vector<std::string>{"A", "B"}));
    // The log holds the link's name, not the event's, and a single entry means the nested switch
    // to A did not run the link again. In the changes below, "A<A" shows that A already counts as
    // the current menu while its link runs.
    EXPECT_EQ(events.calls, std::vector<std::string>{"back"});
    // The link's switch reports first, from inside the outer one.
    EXPECT_EQ(changes.changes, (std::vector<std::string>{"A<A", "A<-"}));
    EXPECT_FALSE(menu(L"A").isBusy());

    // Self survives naming itself because it is busy. A and B still close, so an INVERT_STATE that
    // gives only names keeps the default mask.
    manager().activateMenuByName(L"Self", 0);
    EXPECT_EQ(activeMenus(), std::vector<std::string>{"Self"});
}

TEST_F(MenuStateTest, IgnoreFlagsFollowTheWindowsThatWereFound) {
    loadGui(menuWindows({L"A", L"B"}));
    loadMenus(
        LR"(<GUIMENUS>
        <GUIMENU NAME="M" MENU_ID="1">
            <LINKED_GUI_WINDOWS>"|A|" "|X|" "|B|"
                <IGNORE_ON_ACTIVATE>"|0|" "|1|" "|1|"</IGNORE_ON_ACTIVATE>
                <IGNORE_ON_DEACTIVATE>"|1|"</IGNORE_ON_DEACTIVATE>
            </LINKED_GUI_WINDOWS>
        </GUIMENU>
        <GUIMENU NAME="N" MENU_ID="2"/>
    </GUIMENUS>)");
    // Both windows start from a known off goal, so B still being at AUS after the switch shows
    // that its flag 1 held it back, while A with flag 0 moves to AN.
    window(L"A").setGoal(L"AUS");
    window(L"B").setGoal(L"AUS");
    manager().activateMenuByName(L"M", 0);
    EXPECT_EQ(goalOf(L"A"), "AN");
    EXPECT_EQ(goalOf(L"B"), "AUS");  // the second window found
    // B is put on AN by hand to make its closing visible. N's default mask closes M: A's flag 1
    // keeps it at AN, and B, which has no entry in the one-item list, goes to AUS.
    window(L"B").setGoal(L"AN");
    manager().activateMenuByName(L"N", 0);
    EXPECT_EQ(goalOf(L"A"), "AN");
    EXPECT_EQ(goalOf(L"B"), "AUS");
}

TEST_F(MenuStateTest, GoalOverridesOfOtherMenusChooseTheGoals) {
    loadGui(menuWindows({L"HasG"}, {L"G", L"ZU"}));
    loadGui(menuWindows({L"Plain"}));
    // Written out by hand because menuWindows gives every window an AN goal, which this one must
    // lack.
    loadGui(LR"(<GUI><WINDOW NAME="Bare"><WINDOW_PARAMS><ANIMATION_GOAL NAME="AUS"/></WINDOW_PARAMS></WINDOW></GUI>)");
    loadMenus(
        LR"(<GUIMENUS>
        <GUIMENU NAME="M" MENU_ID="1" DEACTIVATE_GOAL="ZU"><LINKED_GUI_WINDOWS>"|HasG|" "|Plain|" "|Bare|"</LINKED_GUI_WINDOWS></GUIMENU>
        <GUIMENU NAME="Set" MENU_ID="2"><USE_ACTIVATE_GOAL MENU="M" GOAL="G"/><USE_DEACTIVATE_GOAL MENU="M" GOAL="G"/></GUIMENU>
        <GUIMENU NAME="Unset" MENU_ID="4"><USE_ACTIVATE_GOAL MENU="M"/><USE_DEACTIVATE_GOAL MENU="M" GOAL=""/></GUIMENU>
    </GUIMENUS>)");
    // Configured off-goal where the window has it, else the default "AUS".
    manager().activateMenuByName(L"M", 0);
    manager().activateMenuByName(L"Set", 0);
    EXPECT_EQ(goalOf(L"HasG"), "G");  // the override, already for this deactivation
    EXPECT_EQ(goalOf(L"Plain"), "AUS");

    // Opening M again closes Set, yet the overrides Set installed stay in force: HasG opens to G,
    // and Plain, which has no G, falls back to AN.
    manager().activateMenuByName(L"M", 0);
    EXPECT_EQ(goalOf(L"HasG"), "G");
    EXPECT_EQ(goalOf(L"Plain"), "AN");
    // A window without "AN" (and without the goal in force) goes to its
    // start goal.
    EXPECT_EQ(goalOf(L"Bare"), "");

    // A missing GOAL and an empty one both remove the override, so HasG closes to M's own ZU and
    // then opens to AN.
    manager().activateMenuByName(L"Unset", 0);
    EXPECT_EQ(goalOf(L"HasG"), "ZU");
    manager().activateMenuByName(L"M", 0);
    EXPECT_EQ(goalOf(L"HasG"), "AN");
}

TEST_F(MenuStateTest, LinksComeInlineFirstAndInlineNamesHideManagerNames) {
    loadMenus(
        LR"(<GUIMENUS>
        <GUIMENU NAME="M">
            <GUIMENULINKS>"|shared|" "|twin|"</GUIMENULINKS>
            <GUIMENULINK NAME="twin" PRIORITY="1"/>
            <GUIMENULINK NAME="own"/>
        </GUIMENU>
        <GUIMENULINK NAME="shared"/>
        <GUIMENULINK NAME="twin" PRIORITY="2"/>
    </GUIMENUS>)");
    GUIMenuN& m = menu(L"M");
    EXPECT_EQ(menuNames(m.getLinks()), (std::vector<std::string>{"twin", "own", "shared", "twin"}));
    // The two twins differ only in priority, so 1 identifies the inline one. A shared link is the
    // manager's own object, not a copy, and resolves although it is declared after the menu.
    EXPECT_EQ(m.findLink(L"twin")->getPriority(), 1u);
    EXPECT_EQ(m.findLink(L"shared"), manager().findLink(L"shared"));
    EXPECT_EQ(m.findLink(L"none"), nullptr);
}

}  // namespace
