#pragma once
// Shared by the tutorial tests: a 900 x 600 screen (thirds at x 300 and 600,
// y 200 and 400), GUI windows from small descriptions, and tutorials read
// from a .tut file the test writes.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "platform/os/text.h"
#include "testing/file_test_helpers.h"

namespace tuttest {

using namespace Orvo;

inline std::wstring num(float v) {
    std::wstring text = std::to_wstring(v);
    return text;
}

inline std::wstring rect(float x, float y, float w, float h) {
    return L"<GUIRECT><POS_TL X_OFF=\"" + num(x) + L"\" Y_OFF=\"" + num(y) + L"\"/><SIZE X_OFF=\"" + num(w) +
           L"\" Y_OFF=\"" + num(h) + L"\"/></GUIRECT>";
}

// A goal that jumps (SPEED 0) to a pixel rectangle.
inline std::wstring goal(const std::wstring& name, float x, float y, float w, float h) {
    return L"<ANIMATION_GOAL NAME=\"" + name + L"\" SPEED=\"0\">" + rect(x, y, w, h) + L"</ANIMATION_GOAL>";
}

// A top-level window at a pixel rectangle; goals and other WINDOW_PARAMS
// children go into extra, child windows into children.
inline std::wstring window(const std::wstring& name, float x, float y, float w, float h,
                           const std::wstring& extra = L"", const std::wstring& type = L"WINDOW",
                           const std::wstring& children = L"") {
    return L"<WINDOW NAME=\"" + name + L"\" TYPE=\"" + type + L"\"><WINDOW_PARAMS>" + rect(x, y, w, h) + extra +
           L"</WINDOW_PARAMS>" + children + L"</WINDOW>";
}

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override { setGuiScreenSizeForTests(900, 600); }

    GUISystem& gui() { return *GUISystem::getInstance(); }
    TutorialManager& tutorials() { return *TutorialManager::getInstance(); }

    void loadGui(const std::wstring& windows) {
        XMLNode root;
        ASSERT_TRUE(loadConfigText(root, L"<GUI>" + windows + L"</GUI>"));
        gui().load(root);
    }

    // Writes the text as tutorial.tut and loads it the way the game does:
    // read from the file, then handed to the manager.
    void loadTut(const std::wstring& body) {
        folder.write("tutorial.tut", platform::os::wideToUtf8(L"<TUTORIAL>" + body + L"</TUTORIAL>"));
        XMLNode root;
        ASSERT_TRUE(loadConfig(root, folder.engine("tutorial.tut"), CONFIG_SOURCE_FILE));
        tutorials().load(root);
    }

    GUIWindow* find(const std::wstring& name) { return gui().findWindow(name); }

    Orvo::test::FileSystemGuard fileSystem;
    Orvo::test::TempFolder folder;
};

}  // namespace tuttest
