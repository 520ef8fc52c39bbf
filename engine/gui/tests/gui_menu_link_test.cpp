/*
 * Checks menu links at two levels: some are parsed alone from a GUIMENULINK text and asked
 * directly whether keys, clicks or conditions match, others are loaded as part of a menu graph and
 * fired, clicked or updated. The graph tests read the outcome from the fixture's logs of events
 * and menu changes, or from counters in link kinds defined here. Such a kind has to be registered
 * before the graph that names it is loaded, and is unregistered again afterwards because the
 * registry is not part of the fixture.
 */
#include "engine/gui/menu/gui_menu_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/menu/gui_menu_link_factory.h"
#include "engine/gui/tests/gui_menu_test_support.h"
#include "testing/config_test_helpers.h"

namespace {

using namespace Orvo;
using namespace platform::input;
using menutest::menuNames;
using menutest::menuWindows;
using MenuLinkTest = menutest::MenuTest;

// A link read from its GUIMENULINK text; the caller owns it.
Ref<GUIMenuLinkN> menuLinkFrom(const std::wstring& text) {
    XMLNode node = orvotest::parse(text);
    return Ref<GUIMenuLinkN>::adopt(GUIMenuManagerN::createLink(node));
}

// A newly pressed key is not marked as held by itself, so a real key press has to list the key in
// both arguments.
KeyState menuLinkKeys(std::initializer_list<unsigned char> held, std::initializer_list<unsigned char> newly) {
    KeyState keys;
    for (unsigned char key : held) keys.keys[key] = 0x80;
    for (unsigned char key : newly) keys.newlyPressed[key] = 1;
    return keys;
}

TEST_F(MenuLinkTest, KeyCombinationsNeedExactlyTheirKeysAndANewPress) {
    // The text lacks its opening tag; each link below puts its own in front, so the two differ in
    // CONTINUOUS_KEY_TRIGGER alone.
    const std::wstring combo =
        LR"(<TRIGGER_KEYS><TRIGGER_KEYCOMBO>"|DIK_F1|"</TRIGGER_KEYCOMBO>
            <TRIGGER_KEYCOMBO>"|DIK_LCONTROL|" "|DIK_S|"</TRIGGER_KEYCOMBO></TRIGGER_KEYS></GUIMENULINK>)";
    Ref<GUIMenuLinkN> once = menuLinkFrom(L"<GUIMENULINK>" + combo);
    Ref<GUIMenuLinkN> held = menuLinkFrom(L"<GUIMENULINK CONTINUOUS_KEY_TRIGGER=\"1\">" + combo);
    ASSERT_EQ(once->getKeyCombos().size(), 2u);
    EXPECT_EQ(once->getKeyCombos()[1].keys, (std::vector<unsigned char>{DIK_LCONTROL, DIK_S}));

    struct Case {
        const char* what;
        KeyState keys;
        bool once, continuous;
    };
    // The held keys must equal one combination with nothing extra, which is why Ctrl+Shift+S
    // fails. The plain link also wants one of those keys newly pressed; the continuous link drops
    // that, so only the auto-repeat row differs between the two.
    const Case cases[] = {
        {"S pressed while Ctrl held", menuLinkKeys({DIK_LCONTROL, DIK_S}, {DIK_S}), true, true},
        {"Ctrl pressed while S held", menuLinkKeys({DIK_LCONTROL, DIK_S}, {DIK_LCONTROL}), true, true},
        {"S alone", menuLinkKeys({DIK_S}, {DIK_S}), false, false},
        {"Ctrl+Shift+S", menuLinkKeys({DIK_LCONTROL, DIK_LSHIFT, DIK_S}, {DIK_S}), false, false},
        {"held, auto-repeat", menuLinkKeys({DIK_LCONTROL, DIK_S}, {}), false, true},
        {"the other combination", menuLinkKeys({DIK_F1}, {DIK_F1}), true, true},
        {"a key outside both went down", menuLinkKeys({DIK_LCONTROL, DIK_S, DIK_A}, {DIK_A}), false, false},
    };
    for (Case c : cases) {
        // DIK_S is passed for every row, even the F1 one, which still triggers: the result there
        // comes from the key state and not from this argument.
        EXPECT_EQ(once->testKeyTrigger(c.keys, DIK_S), c.once) << c.what;
        EXPECT_EQ(held->testKeyTrigger(c.keys, DIK_S), c.continuous) << c.what;
    }
    // The same F1 press triggers in the table above, so the open console is what blocks it here.
    KeyState consoleOpen = menuLinkKeys({DIK_F1}, {DIK_F1});
    consoleOpen.setConsoleOpen(true);
    EXPECT_FALSE(once->testKeyTrigger(consoleOpen, DIK_F1));
}

TEST_F(MenuLinkTest, LabelNamesInACombinationGiveTheKeyOfTheirFirstCharacter) {
    Ref<GUILabel> label = Ref<GUILabel>::adopt(new GUILabel(std::wstring(L"PauseText")));
    // The label is made without a text and added under its name, so that the combination can find
    // it when it is tested.
    gui().addTopLevelWindow(label.get());
    loadGui(menuWindows({L"PlainWindow"}));
    Ref<GUIMenuLinkN> link = menuLinkFrom(
        LR"(<GUIMENULINK><TRIGGER_KEYS>
        <TRIGGER_KEYCOMBO>"|DIK_LSHIFT|" "|PauseText|"</TRIGGER_KEYCOMBO>
        <TRIGGER_KEYCOMBO>"|PlainWindow|" "|NoSuchWindow|"</TRIGGER_KEYCOMBO>
    </TRIGGER_KEYS></GUIMENULINK>)");
    // Names that are not DIK codes are kept as text apart from the key codes, to be looked up
    // later.
    EXPECT_EQ(link->getKeyCombos()[0].names, std::vector<std::wstring>{L"PauseText"});
    KeyState shiftP = menuLinkKeys({DIK_LSHIFT, DIK_P}, {DIK_P});
    KeyState shiftW = menuLinkKeys({DIK_LSHIFT, DIK_W}, {DIK_W});
    KeyState shiftOnly = menuLinkKeys({DIK_LSHIFT}, {DIK_LSHIFT});
    KeyState nothing = menuLinkKeys({}, {});

    // An empty text adds no key; the second combination never has any.
    EXPECT_FALSE(link->testKeyTrigger(shiftP, DIK_P));
    // With no key held, the held keys equal a combination that yields no keys; that must not count
    // as a match.
    EXPECT_FALSE(link->testKeyTrigger(nothing, 0));
    // The key follows the text at every test.
    label->setText(L"Pause");
    EXPECT_TRUE(link->testKeyTrigger(shiftP, DIK_P));
    EXPECT_FALSE(link->testKeyTrigger(shiftOnly, DIK_LSHIFT));
    // The lower-case w stands for DIK_W, so the case of the first character does not matter.
    label->setText(L"weiter");
    EXPECT_FALSE(link->testKeyTrigger(shiftP, DIK_P));
    EXPECT_TRUE(link->testKeyTrigger(shiftW, DIK_W));
}

TEST_F(MenuLinkTest, ConditionsOnActiveMenusAndTheHoveredWindow) {
    loadGui(menuWindows({L"Hovered", L"Calm"}));
    // Hovering is set directly in the input state; no mouse movement is simulated.
    window(L"Hovered").getInputState().hovered = true;
    loadMenus(
        LR"(<GUIMENUS ACTIVE_MENU="One">
        <GUIMENU NAME="One" MENU_ID="1"/><GUIMENU NAME="Two" MENU_ID="2"/><GUIMENU NAME="Zero" ACTIVE="1"/>
    </GUIMENUS>)");
    struct Case {
        const wchar_t* keys;
        bool holds;
    };
    // One and Zero are open, Two is closed. CAN_TRIGGER needs every listed menu open but passes
    // over unknown names, while CANT_TRIGGER fails as soon as one listed menu is open. Masks
    // follow the same rules by MENU_ID: 3 covers One and Two, so CAN fails on the closed Two and
    // CANT on the open One. For MOUSE_OVER a single hovered window is enough, and unknown names
    // count as not hovered.
    const Case cases[] = {
        {L"", true},
        {LR"(<CAN_TRIGGER_IF_ACTIVE>"|One|" "|Zero|"</CAN_TRIGGER_IF_ACTIVE>)", true},
        {LR"(<CAN_TRIGGER_IF_ACTIVE>"|One|" "|Two|"</CAN_TRIGGER_IF_ACTIVE>)", false},
        {LR"(<CAN_TRIGGER_IF_ACTIVE>"|Missing|"</CAN_TRIGGER_IF_ACTIVE>)", true},
        {LR"(<CANT_TRIGGER_IF_ACTIVE>"|Two|"</CANT_TRIGGER_IF_ACTIVE>)", true},
        {LR"(<CANT_TRIGGER_IF_ACTIVE>"|Zero|"</CANT_TRIGGER_IF_ACTIVE>)", false},
        {LR"(<CAN_TRIGGER_IF_ACTIVE ID_MASK="1"/>)", true},
        {LR"(<CAN_TRIGGER_IF_ACTIVE ID_MASK="3"/>)", false},
        {LR"(<CANT_TRIGGER_IF_ACTIVE ID_MASK="2"/>)", true},
        {LR"(<CANT_TRIGGER_IF_ACTIVE ID_MASK="3"/>)", false},
        {LR"(<MOUSE_OVER>"|Nowhere|"</MOUSE_OVER>)", false},
        {LR"(<MOUSE_OVER>"|Calm|"</MOUSE_OVER>)", false},
        {LR"(<MOUSE_OVER>"|Nowhere|" "|Calm|" "|Hovered|"</MOUSE_OVER>)", true},
    };
    for (const Case& c : cases) {
        Ref<GUIMenuLinkN> link = menuLinkFrom(std::wstring(L"<GUIMENULINK>") + c.keys + L"</GUIMENULINK>");
        EXPECT_EQ(link->testConditions(), c.holds) << menutest::narrow(c.keys);
    }

    // Click triggers compare the USER_ID exactly, then the conditions.
    Ref<GUIMenuLinkN> click = menuLinkFrom(
        LR"(<GUIMENULINK><TRIGGER_WINDOW_LCLICK>"|Hovered|"</TRIGGER_WINDOW_LCLICK>
        <TRIGGER_WINDOW_RCLICK>"|Calm|"</TRIGGER_WINDOW_RCLICK></GUIMENULINK>)");
    EXPECT_TRUE(click->testLeftClick(window(L"Hovered")));
    EXPECT_FALSE(click->testLeftClick(window(L"Calm")));
    EXPECT_TRUE(click->testRightClick(window(L"Calm")));
    EXPECT_FALSE(click->testRightClick(window(L"Hovered")));
}

TEST_F(MenuLinkTest, WaitTimersQueueUpToMaxParallelAndRunOutInOrder) {
    loadMenus(
        LR"(<GUIMENUS>
        <GUIMENULINK NAME="one" WAITTIMER="0.5" MAX_PARALLEL="1"><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
        <GUIMENULINK NAME="never" WAITTIMER="0.5" MAX_PARALLEL="0" BREAK_AFTER_AKTION="0"><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
        <GUIMENULINK NAME="many" WAITTIMER="0.5"><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
        <GUIMENULINK NAME="now" WAITTIMER="-1"><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
        <GUIEVENT NAME="E"/>
    </GUIMENUS>)");
    watchEvent(L"E");
    GUIMenuLinkN& one = *manager().findLink(L"one");
    GUIMenuLinkN& never = *manager().findLink(L"never");
    GUIMenuLinkN& many = *manager().findLink(L"many");

    // The return value follows BREAK_AFTER_AKTION, not whether a timer was queued: "one" returns
    // true all three times although MAX_PARALLEL lets only its first timer in.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(one.fire());
        EXPECT_FALSE(never.fire());
    }
    // No menu lists these links, so the test advances them itself instead of going through the
    // manager.
    one.update(0.25);
    EXPECT_TRUE(events.calls.empty());
    one.update(0.25);
    never.update(10.0);
    // The single queued timer ran out after 0.25 + 0.25, so even ten more seconds bring no second
    // event.
    one.update(10.0);
    EXPECT_EQ(events.calls, std::vector<std::string>{"one"});

    events.calls.clear();
    many.fire();
    many.update(0.25);
    many.fire();
    many.update(0.25);
    EXPECT_EQ(events.calls, std::vector<std::string>{"many"});
    // The queue holds the time left: the first timer is used up, the second started 0.25 later and
    // has 0.25 to go. These fractions are exact in binary, so comparing for equality works.
    EXPECT_EQ(many.getQueuedTimers(), std::vector<float>{0.25f});
    many.update(1.0);
    EXPECT_EQ(events.calls, (std::vector<std::string>{"many", "many"}));

    events.calls.clear();
    // A negative WAITTIMER runs the action inside fire(), without any update.
    manager().findLink(L"now")->fire();
    EXPECT_EQ(events.calls, std::vector<std::string>{"now"});
}

TEST_F(MenuLinkTest, ActivateMenusSwitchesFromTheLastNameToTheFirst) {
    loadMenus(
        LR"(<GUIMENUS>
        <GUIMENU NAME="A" MENU_ID="1"/><GUIMENU NAME="B" MENU_ID="2"/>
        <GUIMENULINK NAME="go"><ACTIVATE_MENUS>"|A|" "|Missing|" "|B|"</ACTIVATE_MENUS></GUIMENULINK>
    </GUIMENUS>)");
    EXPECT_TRUE(manager().findLink(L"go")->fire());
    EXPECT_EQ(manager().getActiveMenu(), &menu(L"A"));
    // The list is walked backwards: B opens first, the unknown name is skipped, and A opens last
    // and stays the active menu.
    EXPECT_EQ(menuNames(manager().getHistory()), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(changes.changes, (std::vector<std::string>{"B<-", "A<B"}));
}

// A kind that clicks a window when it runs.
int menuLinkClickerRuns = 0;

// Runs are counted in a global because the factory makes the objects. The window clicked is the
// one that triggers the link "clicker", so running it asks for it again.
class MenuLinkClicker : public GUIMenuLinkN {
public:
    bool execute() override {
        ++menuLinkClickerRuns;
        if (GUIWindow* window = GUISystem::getInstance()->findWindow(L"Self")) window->leftClicked(*window);
        return getBreakAfterAktion();
    }
};

TEST_F(MenuLinkTest, FactoryMakesRegisteredKindsByExactTypeAndGuardsAgainstReentry) {
    registerGUIMenuLinkType(L"TEST_CLICKER", [] { return static_cast<GUIMenuLinkN*>(new MenuLinkClicker()); });
    loadGui(menuWindows({L"Self:self"}));
    loadMenus(
        LR"(<GUIMENUS ACTIVE_MENU="M">
        <GUIMENU NAME="M"><GUIMENULINKS>"|clicker|" "|lower|"</GUIMENULINKS></GUIMENU>
        <GUIMENULINK NAME="clicker" TYPE="TEST_CLICKER" PRIORITY="3">
            <TRIGGER_WINDOW_LCLICK>"|self|"</TRIGGER_WINDOW_LCLICK>
        </GUIMENULINK>
        <GUIMENULINK NAME="lower" TYPE="test_clicker"/>
    </GUIMENUS>)");
    // The links are built by now and keep their class; removing the kind stops it from reaching
    // later tests.
    unregisterGUIMenuLinkType(L"TEST_CLICKER");
    EXPECT_NE(dynamic_cast<MenuLinkClicker*>(manager().findLink(L"clicker")), nullptr);
    EXPECT_EQ(manager().findLink(L"clicker")->getPriority(), 3u);  // the base keys were read
    // The TYPE "test_clicker" differs from the registered name in case only, and that is enough
    // not to match.
    EXPECT_EQ(dynamic_cast<MenuLinkClicker*>(manager().findLink(L"lower")), nullptr);

    // Its click reaches itself again: the second run is refused instead of
    // recursing without end.
    menuLinkClickerRuns = 0;
    GUIWindow& self = window(L"Self");
    self.leftClicked(self);
    EXPECT_EQ(menuLinkClickerRuns, 1);
    EXPECT_FALSE(manager().findLink(L"clicker")->isExecuting());
    // The guard holds only while the link runs, so a later click is accepted and the count goes to
    // 2.
    self.leftClicked(self);
    EXPECT_EQ(menuLinkClickerRuns, 2);
}

// A kind that counts what the menus tell it.
class MenuLinkListener : public GUIMenuLinkN {
public:
    // Neither override calls the base class, so this kind only counts.
    void bindWindows() override { ++binds; }
    void onMenuActivated() override { ++activations; }
    int binds = 0;
    int activations = 0;
};

TEST_F(MenuLinkTest, LinksAreBoundOncePerListingMenuAndHearEachActivation) {
    registerGUIMenuLinkType(L"TEST_LISTENER", [] { return static_cast<GUIMenuLinkN*>(new MenuLinkListener()); });
    loadMenus(
        LR"(<GUIMENUS ACTIVE_MENU="A">
        <GUIMENU NAME="A" MENU_ID="1"><GUIMENULINKS>"|shared|"</GUIMENULINKS></GUIMENU>
        <GUIMENU NAME="B" MENU_ID="2">
            <GUIMENULINKS>"|shared|"</GUIMENULINKS>
            <GUIMENULINK NAME="inline" TYPE="TEST_LISTENER"/>
        </GUIMENU>
        <GUIMENULINK NAME="shared" TYPE="TEST_LISTENER"/>
        <GUIMENULINK NAME="unlisted" TYPE="TEST_LISTENER"/>
    </GUIMENUS>)");
    // A further load, even an empty one, must not bind the existing links again or repeat their
    // activation; the counts below would show it.
    loadMenus(L"<GUIMENUS/>");
    unregisterGUIMenuLinkType(L"TEST_LISTENER");
    // A cast to a reference throws if the link is of another kind, so the wrong class cannot go
    // unnoticed.
    auto& shared = dynamic_cast<MenuLinkListener&>(*manager().findLink(L"shared"));
    auto& unlisted = dynamic_cast<MenuLinkListener&>(*manager().findLink(L"unlisted"));
    auto& own = dynamic_cast<MenuLinkListener&>(*menu(L"B").findLink(L"inline"));
    // "shared" is listed by A and by B and so is bound twice, "inline" belongs to B alone, and
    // "unlisted" is in no menu.
    EXPECT_EQ(shared.binds, 2);
    EXPECT_EQ(own.binds, 1);
    EXPECT_EQ(unlisted.binds, 0);

    EXPECT_EQ(shared.activations, 1);  // ACTIVE_MENU
    manager().activateMenuByName(L"B", 0);
    // One activation came from A at load and one from B now; "inline" heard only the second.
    EXPECT_EQ(shared.activations, 2);
    EXPECT_EQ(own.activations, 1);
    EXPECT_EQ(unlisted.activations, 0);
}

}  // namespace
