// The game tutorials in the real program on the shipped archive, clicked
// through as a player does: "Weiter" clicked once more than the pages, or
// double-clicked, ends the tutorial and reaches nothing below the box: no
// window, and not the table of the running game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/table/kartenmanager.h"
#include "platform/os/text.h"

namespace {

// Every window's left clicks, by name.
struct TutShippedClicks : sigslot::has_slots<sigslot::single_threaded> {
    void onClick(Orvo::GUIWindow& window) { names.push_back(platform::os::wideToUtf8(window.getName())); }
    void listenToAll() {
        Orvo::GUIWindowList windows;
        Orvo::GUISystem::getInstance()->getAllWindows(windows);
        for (Orvo::GUIWindow* window : windows) window->leftClicked.connect(this, &TutShippedClicks::onClick);
    }
    std::vector<std::string> names;
};

class TutorialShippedGlTest : public shippedrun::ShippedRunGlTest {
protected:
    // "Weiter" clicked page by page, then once more where it was, a frame
    // later: the windows clicked.
    std::vector<std::string> clickWeiterOnceTooOften() {
        TutShippedClicks clicks;
        clicks.listenToAll();
        Orvo::FRect last{};
        for (int page = 0; page < 20 && activeMenu() == "TUTORIALMENU"; ++page) {
            frames(30);
            last = find(L"T_WEITER")->getScreenRect();
            clickOn(L"T_WEITER");
        }
        EXPECT_NE(activeMenu(), "TUTORIALMENU");
        clickAt((last.x_min + last.x_max) * 0.5f, (last.y_min + last.y_max) * 0.5f);
        frames(30);
        return clicks.names;
    }
};

TEST_F(TutorialShippedGlTest, OneClickTooManyOnWeiterReachesNoWindowBelow) {
    startAsNewPlayer();
    struct Step {
        const wchar_t* button;
        const char* menu;
    };
    for (const Step& step : {Step{L"HM_FreiesSpiel", "FREIESSPIELMENU"}, Step{L"FG_StartButton", "INGAMEMENU"}}) {
        SCOPED_TRACE(step.menu);
        clickOn(step.button);
        frames(10);
        for (int strip = 0; strip < 4 && activeMenu() == "TUTORIALMENU"; ++strip) {
            const std::vector<std::string> clicked = clickWeiterOnceTooOften();
            for (const std::string& name : clicked) EXPECT_EQ(name, "T_WEITER");
            frames(60);
        }
        EXPECT_EQ(activeMenu(), step.menu);
    }
}

// The in-game tutorials clicked away with quick double clicks on "Weiter",
// the hand moving a little between the presses: the second press of each
// (a double click to the program) comes when the box has faded or moved,
// over the table; the table never hears it.
TEST_F(TutorialShippedGlTest, ADoubleClickOnWeiterNeverReachesTheTableBelow) {
    startAsNewPlayer();
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    clickOn(L"FG_StartButton");
    frames(10);
    ASSERT_EQ(activeMenu(), "TUTORIALMENU");
    Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
    const uint32_t tableDoubleClick = table.lastLeftPress;
    Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
    int pages = 0;
    for (; pages < 20 && activeMenu() == "TUTORIALMENU"; ++pages) {
        frames(30);
        const Orvo::FRect weiter = find(L"T_WEITER")->getScreenRect();
        const float x = (weiter.x_min + weiter.x_max) * 0.5f, y = (weiter.y_min + weiter.y_max) * 0.5f;
        mouseAt(x, y);
        frame();
        pressMouse();
        releaseMouse();
        frames(6);
        mouseAt(x + 2.0f, y + 1.0f);
        mouse.raw.buttons[0] = 0x80;
        program().onMouseDoubleClick(mouse, Orvo::MOUSE_LEFT);
        frame();
        releaseMouse();
        EXPECT_EQ(table.lastLeftPress, tableDoubleClick) << "page " << pages + 1;
    }
    EXPECT_GT(pages, 1);
    frames(30);
    EXPECT_EQ(activeMenu(), "INGAMEMENU");
    EXPECT_EQ(table.getStatus(), Solitaire::GAME_RUNNING);
}

}  // namespace
