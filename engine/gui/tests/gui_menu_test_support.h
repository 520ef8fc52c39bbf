#pragma once
// Shared by the menu tests: a temporary data folder that the file layer
// searches, GUI windows with on and off goals, menus files given as text, a
// US keyboard layout, key presses through the keyboard's signal and
// recorders of menu switches and menu events.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_event.h"
#include "engine/gui/menu/gui_menu_link.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/tests/layout_test_support.h"
#include "platform/input/key_codes.h"
#include "platform/os/text.h"

namespace menutest {

using namespace Orvo;

inline std::string narrow(const std::wstring& text) { return platform::os::wideToUtf8(text); }

// "new<prev" per menuChanged, "-" for no previous menu.
struct MenuChangeLog : sigslot::has_slots<sigslot::single_threaded> {
    std::vector<std::string> changes;
    void onChanged(GUIMenuN& menu, GUIMenuN* previous) {
        changes.push_back(narrow(menu.getName()) + "<" + (previous ? narrow(previous->getName()) : "-"));
    }
};

// The names of the links that called watched events, in order.
struct MenuEventLog : sigslot::has_slots<sigslot::single_threaded> {
    std::vector<std::string> calls;
    void onCalled(GUIMenuLinkN& link) { calls.push_back(narrow(link.getName())); }
};

// The names of a list of menus or links.
template <class List>
std::vector<std::string> menuNames(const List& list) {
    std::vector<std::string> out;
    for (const auto* object : list) out.push_back(narrow(object->getName()));
    return out;
}

// A description of top-level windows named as given, each with the goals
// AN and AUS (and any extra goal names), and with USER_ID when one follows
// the name after a colon ("OK:ok_button").
inline std::wstring menuWindows(std::initializer_list<std::wstring> entries,
                                std::initializer_list<std::wstring> extraGoals = {}) {
    std::wstring text = L"<GUI>";
    for (const std::wstring& entry : entries) {
        const size_t colon = entry.find(L':');
        const std::wstring name = entry.substr(0, colon);
        text += L"<WINDOW NAME=\"" + name + L"\"";
        if (colon != std::wstring::npos) text += L" USER_ID=\"" + entry.substr(colon + 1) + L"\"";
        text += L"><WINDOW_PARAMS><ANIMATION_GOAL NAME=\"AN\"/><ANIMATION_GOAL NAME=\"AUS\"/>";
        for (const std::wstring& goal : extraGoals) text += L"<ANIMATION_GOAL NAME=\"" + goal + L"\"/>";
        text += L"</WINDOW_PARAMS></WINDOW>";
    }
    return text + L"</GUI>";
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        setGuiScreenSizeForTests(800, 600);
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("orvo-menu-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder);
        resetFileSystem();
        searchFolders().push_back(platform::os::utf8ToWide(folder.string()));
        getFileSystem().buildDefaultOrder(0);

        XMLNode layouts = testing_layout::parse(L"<LAYOUTS><TASTATUR_LAYOUT NAME=\"US\"/></LAYOUTS>");
        TastaturLayoutManager::getInstance().loadLayouts(&layouts);
        ASSERT_NE(TastaturLayoutManager::getInstance().getActiveLayout(), nullptr);
        manager().menuChanged.connect(&changes, &MenuChangeLog::onChanged);
    }
    void TearDown() override {
        GUIMenuManagerN::resetForTests();
        resetFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    GUIMenuManagerN& manager() { return *GUIMenuManagerN::getInstance(); }
    GUISystem& gui() { return *GUISystem::getInstance(); }

    // Writes a text file below the data folder ("/" separated).
    void write(const std::string& relative, const std::wstring& text) {
        const std::filesystem::path file = folder / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << platform::os::wideToUtf8(text);
    }

    void loadGui(const std::wstring& text) {
        XMLNode root;
        ASSERT_TRUE(loadConfigText(root, text));
        gui().load(root);
    }
    // Loads a menus description given as text (the root tag is added).
    void loadMenus(const std::wstring& body) {
        XMLNode root;
        ASSERT_TRUE(loadConfigText(root, L"<MENUS>" + body + L"</MENUS>"));
        manager().load(root);
    }

    GUIMenuN& menu(const std::wstring& name) {
        GUIMenuN* found = manager().findMenu(name);
        EXPECT_NE(found, nullptr) << narrow(name);
        return *found;
    }
    GUIWindow& window(const std::wstring& name) {
        GUIWindow* found = gui().findWindow(name);
        EXPECT_NE(found, nullptr) << narrow(name);
        return *found;
    }
    // The goal the window is at or blending to.
    std::string goalOf(const std::wstring& name) { return narrow(window(name).getTargetGoal().name); }
    std::vector<std::string> activeMenus() {
        std::vector<std::string> out;
        for (const GUIMenuN* m : manager().getMenus())
            if (m->isActive()) out.push_back(narrow(m->getName()));
        return out;
    }
    void watchEvent(const std::wstring& name) {
        GUIMenuEventN* event = manager().findEvent(name);
        ASSERT_NE(event, nullptr) << narrow(name);
        event->called.connect(&events, &MenuEventLog::onCalled);
    }

    static KeyState& keyState() { return DirectInputInterface::getDirectInputState().keyState; }
    // Holds exactly the given keys, marks the newly pressed ones and emits
    // the key-pressed signal for the last key given, as the keyboard poll does.
    void pressKeys(std::initializer_list<unsigned char> held, std::initializer_list<unsigned char> newlyPressed) {
        KeyState& keys = keyState();
        keys.keys.fill(0);
        keys.newlyPressed.fill(0);
        unsigned char last = 0;
        for (unsigned char key : held) keys.keys[key] = 0x80;
        for (unsigned char key : newlyPressed) {
            keys.newlyPressed[key] = 1;
            last = key;
        }
        keys.onKeyPressed(keys, last);
    }

    std::filesystem::path folder;
    testing_layout::SessionKeyboard keyboard{false};
    MenuChangeLog changes;
    MenuEventLog events;
};

}  // namespace menutest
