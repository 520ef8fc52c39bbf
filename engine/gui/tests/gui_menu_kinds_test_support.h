#pragma once
// Shared by the menu-link tests: windows and menus loaded from text through
// the GUI system and the menu manager, a log of menu switches and events,
// and key presses sent the way the keyboard sends them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_event.h"
#include "engine/gui/menu/gui_menu_link.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/direct_input_state.h"
#include "engine/runtime/input/key_state.h"
#include "engine/runtime/input/mouse_state.h"
#include "testing/reset.h"

namespace menukindstest {

inline std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// "switch NEW from OLD" per menuChanged, "event NAME by LINK" per event.
struct MenuLog : sigslot::has_slots<sigslot::single_threaded> {
    std::vector<std::string> lines;

    void watchSwitches() { Orvo::GUIMenuManagerN::getInstance()->menuChanged.connect(this, &MenuLog::onSwitch); }
    void watchEvents() {
        for (Orvo::GUIMenuEventN* event : Orvo::GUIMenuManagerN::getInstance()->getEvents())
            event->called.connect(this, &MenuLog::onEventOf);
    }
    void onSwitch(Orvo::GUIMenuN& now, Orvo::GUIMenuN* previous) {
        lines.push_back("switch " + narrow(now.getName()) + " from " +
                        (previous ? narrow(previous->getName()) : std::string("-")));
    }
    void onEventOf(Orvo::GUIMenuLinkN& link) { lines.push_back("event by " + narrow(link.getName())); }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

class MenuKindsTest : public ::testing::Test {
protected:
    void SetUp() override { Orvo::setGuiScreenSizeForTests(800, 600); }
    // For tables of cases that each need a fresh GUI and manager.
    void restart() {
        orvo::testing::resetAllForTests();
        Orvo::setGuiScreenSizeForTests(800, 600);
        log.take();
    }

    Orvo::GUISystem& gui() { return *Orvo::GUISystem::getInstance(); }
    Orvo::GUIMenuManagerN& menus() { return *Orvo::GUIMenuManagerN::getInstance(); }

    // A GUI description: the windows the menus file will name.
    void loadGui(const std::wstring& windows) {
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfigText(root, L"<GUI>" + windows + L"</GUI>"));
        gui().load(root);
    }
    // The content of a GUIMENUS node, loaded through the manager.
    void loadMenus(const std::wstring& graph, const std::wstring& graphAttributes = L"") {
        Orvo::XMLNode root;
        ASSERT_TRUE(
            Orvo::loadConfigText(root, L"<MENUS><GUIMENUS " + graphAttributes + L">" + graph + L"</GUIMENUS></MENUS>"));
        menus().load(root);
        log.watchEvents();
    }
    Orvo::GUIMenuLinkN& link(const std::wstring& name) {
        Orvo::GUIMenuLinkN* found = menus().findLink(name);
        if (found == nullptr) {
            for (Orvo::GUIMenuN* menu : menus().getMenus()) {
                if ((found = menu->findLink(name)) != nullptr) break;
            }
        }
        EXPECT_NE(found, nullptr) << narrow(name);
        static Orvo::GUIMenuLinkN none;
        return found ? *found : none;
    }
    template <class Kind>
    Kind& linkOf(const std::wstring& name) {
        auto* kind = dynamic_cast<Kind*>(&link(name));
        EXPECT_NE(kind, nullptr) << narrow(name) << " is not of the expected kind";
        static Kind none;
        return kind ? *kind : none;
    }
    void switchTo(const std::vector<const wchar_t*>& names) {
        for (const wchar_t* name : names) ASSERT_TRUE(menus().activateMenuByName(name, 0.0)) << narrow(name);
    }
    std::string activeName() {
        Orvo::GUIMenuN* menu = menus().getActiveMenu();
        return menu ? narrow(menu->getName()) : std::string("-");
    }
    std::vector<std::string> historyNames() {
        std::vector<std::string> out;
        for (const Orvo::GUIMenuN* menu : menus().getHistory()) out.push_back(narrow(menu->getName()));
        return out;
    }
    // A click as the mouse makes one: press and release without time
    // between them.
    void click(const std::wstring& window) {
        Orvo::GUIWindow* target = gui().findWindow(window);
        ASSERT_NE(target, nullptr) << narrow(window);
        Orvo::MouseState mouse;
        target->leftButtonDown(mouse);
        target->leftButtonUp(mouse);
    }
    // The key goes down with the modifiers held, is announced as the
    // keyboard announces it, and everything is let go again.
    void press(unsigned char key, std::initializer_list<unsigned char> modifiers = {}) {
        Orvo::KeyState& keys = Orvo::DirectInputInterface::getDirectInputState().keyState;
        for (unsigned char modifier : modifiers) keys.keys[modifier] = 0x80;
        keys.keys[key] = 0x80;
        keys.newlyPressed[key] = 1;
        keys.onKeyPressed(keys, key);
        keys.keys.fill(0);
        keys.newlyPressed.fill(0);
    }

    MenuLog log;
};

}  // namespace menukindstest
