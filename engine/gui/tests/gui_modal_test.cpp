// Modal overlays: a top-level window marked modal keeps the mouse off the
// windows behind it, and a modal menu marks its windows while it is open
// and keeps the keys off the links of the menus under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/tests/gui_menu_test_support.h"
#include "engine/gui/tests/gui_test_support.h"
#include "platform/input/key_codes.h"

namespace {

using guitest::addChild;
using guitest::addTop;
using guitest::mouseAt;
using guitest::Recorder;
namespace Hit = Orvo::GUIHitFlags;
using GuiModal = guitest::GuiTest;

std::string modalHitName(const Orvo::GUIWindow* w) { return w ? guitest::narrow(w->getName()) : "none"; }

// A map with its back button, an overlay over the whole screen that lets
// clicks through itself (INPUT_IGNORE 1, like a menu's frame) with a next
// button, and a small window in front of the overlay.
struct ModalScene {
    Orvo::GUIWindow* map = addTop(L"Map", 0, 0, 800, 600);
    Orvo::GUIWindow* back = addChild(*map, L"Back", 10, 550, 100, 40);
    Orvo::GUIWindow* overlay = addTop(L"Overlay", 0, 0, 800, 600);
    Orvo::GUIWindow* next = addChild(*overlay, L"Next", 600, 500, 100, 40);
    Orvo::GUIWindow* front = addTop(L"Front", 700, 0, 100, 100);
    ModalScene() { overlay->getOptions().inputIgnore = 1; }
};

TEST_F(GuiModal, AModalWindowStopsTheHitTestForTheWindowsBehindIt) {
    ModalScene scene;
    struct Case {
        float x, y;
        const char* plain;  // hit without the modal flag
        const char* modal;  // hit with it
    };
    const Case cases[] = {
        {50, 570, "Back", "none"},    // behind the overlay
        {400, 300, "Map", "none"},    // the overlay's own area passes nothing on
        {650, 520, "Next", "Next"},   // the overlay's own button
        {750, 50, "Front", "Front"},  // in front of the overlay
    };
    for (const Case& c : cases) {
        scene.overlay->setModal(false);
        EXPECT_EQ(modalHitName(gui().windowAt(c.x, c.y, Hit::PRESS)), c.plain) << c.x << "," << c.y;
        scene.overlay->setModal(true);
        EXPECT_EQ(modalHitName(gui().windowAt(c.x, c.y, Hit::PRESS)), c.modal) << c.x << "," << c.y;
        EXPECT_EQ(modalHitName(gui().windowAt(c.x, c.y, Hit::PRESS | Hit::HOVER)), c.modal) << "hover test";
    }
}

TEST_F(GuiModal, ClicksAndHoverBehindAModalWindowReachNothing) {
    ModalScene scene;
    scene.overlay->setModal(true);
    Recorder rec;
    rec.watch(*scene.back);
    rec.watch(*scene.next);
    Orvo::MouseState onBack = mouseAt(50, 570), onNext = mouseAt(650, 520);
    gui().mouseMove(onBack, 0);
    gui().mouseDown(onBack, 0);
    gui().mouseUp(onBack, 0);
    EXPECT_TRUE(rec.events.empty()) << rec.events.front();
    EXPECT_EQ(gui().getHoverWindow(), nullptr);

    gui().mouseMove(onNext, 0);
    gui().mouseDown(onNext, 0);
    gui().mouseUp(onNext, 0);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"entered Next", "leftPressed Next true", "leftClicked Next",
                                                    "leftReleased Next true"}));

    // Without the flag the map's button takes the click again.
    scene.overlay->setModal(false);
    rec.events.clear();
    gui().mouseMove(onBack, 0);
    gui().mouseDown(onBack, 0);
    gui().mouseUp(onBack, 0);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"left Next", "entered Back", "leftPressed Back true",
                                                    "leftClicked Back", "leftReleased Back true"}));
}

using ModalMenuTest = menutest::MenuTest;

// The map menu with an Escape link and a shared link, and an overlay menu
// (closing nothing) with a link on N; the links call events named after
// them.
const wchar_t* const kModalMenus =
    LR"(<GUIMENUS ACTIVE_MENU="MAP">
    <GUIMENU NAME="MAP" MENU_ID="1"><LINKED_GUI_WINDOWS>"|WMap|"</LINKED_GUI_WINDOWS><GUIMENULINKS>"|shared|"</GUIMENULINKS>
        <GUIMENULINK NAME="escape"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>"|DIK_ESCAPE|"</TRIGGER_KEYCOMBO></TRIGGER_KEYS><CALL_EVENTS>"|escape|"</CALL_EVENTS></GUIMENULINK>
    </GUIMENU>
    <GUIMENU NAME="OVERLAY" MENU_ID="2"><LINKED_GUI_WINDOWS>"|WOverlay|"</LINKED_GUI_WINDOWS><INVERT_STATE ID_MASK="0"/><GUIMENULINKS>"|shared|"</GUIMENULINKS>
        <GUIMENULINK NAME="next"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>"|DIK_N|"</TRIGGER_KEYCOMBO></TRIGGER_KEYS><CALL_EVENTS>"|next|"</CALL_EVENTS></GUIMENULINK>
    </GUIMENU>
    <GUIMENULINK NAME="shared"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>"|DIK_S|"</TRIGGER_KEYCOMBO></TRIGGER_KEYS><CALL_EVENTS>"|shared|"</CALL_EVENTS></GUIMENULINK>
    <GUIEVENT NAME="escape"/><GUIEVENT NAME="next"/><GUIEVENT NAME="shared"/>
</GUIMENUS>)";

TEST_F(ModalMenuTest, AnOpenModalMenuTakesTheKeysAndMarksItsWindowsUntilItClosesOrLetsGo) {
    namespace keys = platform::input;
    loadGui(menutest::menuWindows({L"WMap", L"WOverlay"}));
    loadMenus(kModalMenus);
    for (const wchar_t* name : {L"escape", L"next", L"shared"}) watchEvent(name);
    const auto press = [&](unsigned char key) {
        events.calls.clear();
        pressKeys({key}, {key});
        return events.calls;
    };
    using Calls = std::vector<std::string>;
    menu(L"OVERLAY").setModal(true);
    EXPECT_FALSE(window(L"WOverlay").isModal()) << "a closed menu marks nothing";
    EXPECT_EQ(press(keys::DIK_ESCAPE), Calls{"escape"});
    EXPECT_EQ(press(keys::DIK_N), Calls{}) << "the overlay's link while it is closed";

    ASSERT_TRUE(manager().activateMenuByName(L"OVERLAY", 0.0));
    EXPECT_EQ(activeMenus(), (std::vector<std::string>{"MAP", "OVERLAY"}));
    EXPECT_TRUE(window(L"WOverlay").isModal());
    EXPECT_FALSE(window(L"WMap").isModal());
    EXPECT_EQ(press(keys::DIK_ESCAPE), Calls{}) << "the map under the overlay took a key";
    EXPECT_EQ(press(keys::DIK_N), Calls{"next"});
    EXPECT_EQ(press(keys::DIK_S), Calls{"shared"}) << "a link the overlay shares with the map";

    // The open overlay let go: the map takes its keys again.
    menu(L"OVERLAY").setModal(false);
    EXPECT_FALSE(window(L"WOverlay").isModal());
    EXPECT_EQ(press(keys::DIK_ESCAPE), Calls{"escape"});
    menu(L"OVERLAY").setModal(true);
    EXPECT_TRUE(window(L"WOverlay").isModal());
    EXPECT_EQ(press(keys::DIK_ESCAPE), Calls{});

    // Back to the map: the overlay closes and gives the input back at once.
    ASSERT_TRUE(manager().activateMenuByName(L"MAP", 0.0));
    EXPECT_FALSE(window(L"WOverlay").isModal());
    EXPECT_EQ(press(keys::DIK_ESCAPE), Calls{"escape"});
    EXPECT_EQ(press(keys::DIK_N), Calls{});
}

}  // namespace
