// A small menus file with two menus, a click link, a key link and an edit
// label, loaded from disk through the menu manager and driven headless by
// scripted input: clicks through the GUI system's mouse handling, keys
// through the input interface's buffered keyboard; then a tutorial strip
// explains the name field over the menu. What is shown is read back from
// the 640 x 480 back buffer.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/ref.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/gui/tests/gui_test_support.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layout.h"
#include "platform/os/clock.h"
#include "platform/os/text.h"
#include "engine/gui/tests/gui_folder_gl_support.h"
#include "testing/gl_engine_device.h"

namespace {

using namespace Orvo;
namespace gfx = platform::gfx;
namespace dik = platform::input;

constexpr uint32_t MENU_E2E_WIDTH = 640;
constexpr uint32_t MENU_E2E_BLACK = 0xFF000000u;
constexpr uint32_t MENU_E2E_GREEN = 0xFF00FF00u;
constexpr uint32_t MENU_E2E_BLUE = 0xFF0000FFu;
constexpr uint32_t MENU_E2E_RED = 0xFFFF0000u;

// Two panels that show with their menu; the main panel holds the button
// that opens the options, the options panel the name field.
const char* const MENU_E2E_GUI = R"(<GUI>
    <WINDOW NAME="MainPanel"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="20" Y_OFF="20"/><SIZE X_OFF="200" Y_OFF="200"/></GUIRECT>
        <DRAWOPTIONS TEX_NORMAL="E2E_GREEN"/>
        <ANIMATION_GOAL NAME="AN" SPEED="0" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="1"/><OPTIONS VISIBLE="1"/></ANIMATION_GOAL>
        <ANIMATION_GOAL NAME="AUS" SPEED="0" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="0"/><OPTIONS VISIBLE="0"/></ANIMATION_GOAL></WINDOW_PARAMS>
        <WINDOW NAME="ToOptions" TYPE="BUTTON" USER_ID="OPEN_OPTIONS"><WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="20" Y_OFF="20"/><SIZE X_OFF="100" Y_OFF="40"/></GUIRECT></WINDOW_PARAMS>
            <BUTTON_PARAMS><LABEL_PARAMS TEXT="Options"/></BUTTON_PARAMS></WINDOW>
    </WINDOW>
    <WINDOW NAME="OptionsPanel"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="300" Y_OFF="20"/><SIZE X_OFF="300" Y_OFF="200"/></GUIRECT>
        <DRAWOPTIONS TEX_NORMAL="E2E_BLUE"/>
        <ANIMATION_GOAL NAME="AN" SPEED="0" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="1"/><OPTIONS VISIBLE="1"/></ANIMATION_GOAL>
        <ANIMATION_GOAL NAME="AUS" SPEED="0" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="0"/><OPTIONS VISIBLE="0"/></ANIMATION_GOAL></WINDOW_PARAMS>
        <WINDOW NAME="PlayerName" TYPE="LABEL"><WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="20" Y_OFF="20"/><SIZE X_OFF="260" Y_OFF="40"/></GUIRECT></WINDOW_PARAMS>
            <LABEL_PARAMS TEXT="Your name" FLAGS="LEFT VCENTER"/></WINDOW>
    </WINDOW>
    <WINDOW NAME="HelpBox"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="320" Y_OFF="300"/><SIZE X_OFF="260" Y_OFF="100"/></GUIRECT>
        <DRAWOPTIONS TEX_NORMAL="E2E_RED" ALPHA="0"/><OPTIONS VISIBLE="0"/>
        <ANIMATION_GOAL NAME="AN" SPEED="0" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="1"/><OPTIONS VISIBLE="1"/></ANIMATION_GOAL>
        <ANIMATION_GOAL NAME="AUS" SPEED="0" INTERPOLATE_GUIRECTS="0"><DRAWOPTIONS ALPHA="0"/><OPTIONS VISIBLE="0"/></ANIMATION_GOAL></WINDOW_PARAMS>
        <WINDOW NAME="HelpText" TYPE="LABEL"><WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="10" Y_OFF="10"/><SIZE X_OFF="240" Y_OFF="80"/></GUIRECT></WINDOW_PARAMS></WINDOW>
    </WINDOW>
</GUI>)";

// One page that points from the name field to the help box and darkens
// the rest of the screen by half.
const char* const MENU_E2E_TUTORIAL = R"(<TUTORIAL>
    <STRIP NAME="NameHelp">"|HelpBox|"
        <PAGE NAME="Name" GUIWINDOW="HelpBox" TEXT="Type your name" TEXT_LABEL="HelpText" DARKEN_VALUE="0.5"
              PFEIL_SIZE="0.01">
            <TUT_POINTS><START GUIWINDOW="PlayerName"/><GOAL GUIWINDOW="HelpBox"/></TUT_POINTS>
        </PAGE>
    </STRIP>
</TUTORIAL>)";

// The name feeds a saved profile, so its link refuses the reserved
// characters; Escape goes back with priority over the name field.
const char* const MENU_E2E_MENUS = R"(<MENUS>
    <GUI FILE="menus.gui"/>
    <GUIMENUS ACTIVE_MENU="MAIN">
        <GUIMENU NAME="MAIN" MENU_ID="1" SPEED="0">
            <LINKED_GUI_WINDOWS>"|MainPanel|"</LINKED_GUI_WINDOWS>
            <GUIMENULINK NAME="OPEN"><TRIGGER_WINDOW_LCLICK>"|OPEN_OPTIONS|"</TRIGGER_WINDOW_LCLICK>
                <ACTIVATE_MENUS>"|OPTIONS|"</ACTIVATE_MENUS></GUIMENULINK>
        </GUIMENU>
        <GUIMENU NAME="OPTIONS" MENU_ID="2" SPEED="0">
            <LINKED_GUI_WINDOWS>"|OptionsPanel|"</LINKED_GUI_WINDOWS>
            <GUIMENULINKS>"|BACK|" "|NAME|"</GUIMENULINKS>
        </GUIMENU>
        <GUIMENULINK NAME="BACK" TYPE="UNDO" PRIORITY="1">
            <TRIGGER_KEYS><TRIGGER_KEYCOMBO>"|DIK_ESCAPE|"</TRIGGER_KEYCOMBO></TRIGGER_KEYS></GUIMENULINK>
        <GUIMENULINK NAME="NAME" TYPE="EDIT_LABEL" MAX_LENGTH="6" FIRST_CLEAR="1" RESET_CLEAR="1"
            IGNORE_ATT_CHARS="1" IGNORE_PROP_CHARS="1"><LABELS>"|PlayerName|"</LABELS></GUIMENULINK>
    </GUIMENUS>
</MENUS>)";

class MenuE2eGlTest : public guitest::GuiFolderGlTest {
protected:
    MenuE2eGlTest() : GuiFolderGlTest("orvo-menus") {}

    void SetUp() override {
        GuiFolderGlTest::SetUp();
        if (HasFatalFailure()) return;
        useDefaultDeviceFont();
        if (HasFatalFailure()) return;
        addSolid(L"E2E_GREEN", MENU_E2E_GREEN);
        addSolid(L"E2E_BLUE", MENU_E2E_BLUE);
        addSolid(L"E2E_RED", MENU_E2E_RED);
        addSolid(L"Co_White", 0xFFFFFFFFu);

        // The keyboard: a US layout, the program's input settings, a clock
        // the test moves.
        platform::input::setSessionKeyboardLayout(platform::input::KeyboardLayout::builtInUs());
        TastaturLayoutManager::resetInstance();
        XMLNode layouts;
        ASSERT_TRUE(loadConfigText(layouts, L"<LAYOUTS><TASTATUR_LAYOUT NAME=\"US\"/></LAYOUTS>"));
        TastaturLayoutManager::getInstance().loadLayouts(&layouts);
        platform::os::setTickSource([this] { return now; });
        inputParams.bufferedKeyboard = true;
        inputParams.bufferedMouse = true;
        inputParams.keyboardPollInterval = 10;
        inputParams.mousePollInterval = 10;
        inputParams.keyRepeatDelay = 500;
        inputParams.keyRepeatInterval = 100;
        ASSERT_TRUE(DirectInputInterface::getInstance().init(&inputParams));
        DirectInputInterface::getInstance().setDisplaySize(MENU_E2E_WIDTH, 480);

        std::ofstream(folder / "menus.gui", std::ios::binary) << MENU_E2E_GUI;
        std::ofstream(folder / "menus.mnu", std::ios::binary) << MENU_E2E_MENUS;
        std::ofstream(folder / "tutorial.tut", std::ios::binary) << MENU_E2E_TUTORIAL;
        GUIMenuManagerN::getInstance()->menuChanged.connect(&switches, &MenuE2eSwitches::onSwitch);
    }
    void TearDown() override {
        TutorialManager::resetForTests();
        GUIMenuManagerN::resetForTests();
        GUISystem::resetForTests();
        DirectInputInterface::resetForTests();
        platform::os::setTickSource({});
        D3DXFontInterface::resetForTests();
        GuiFolderGlTest::TearDown();
    }

    void addSolid(const std::wstring& name, uint32_t argb) {
        auto texture = Ref<Texture2D>::adopt(new Texture2D());
        texture->setName(name);
        ASSERT_TRUE(texture->create(4, 4, 1, 0, gfx::FMT_A8R8G8B8, gfx::POOL_MANAGED));
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) ASSERT_TRUE(texture->writePixel(platform::math::Color(argb), x, y));
        ASSERT_TRUE(D3DInterface::getInstance().getTextureManager()->addTexture(texture.get()));
    }

    static GUISystem& gui() { return *GUISystem::getInstance(); }
    static GUIMenuManagerN& menus() { return *GUIMenuManagerN::getInstance(); }
    static std::string active() {
        GUIMenuN* menu = menus().getActiveMenu();
        return menu ? guitest::narrow(menu->getName()) : std::string("-");
    }
    static std::wstring playerName() { return dynamic_cast<GUILabel&>(*gui().findWindow(L"PlayerName")).getText(); }

    // One step of the game loop: input, GUI, menus, tutorials.
    void step() {
        now += 10;
        DirectInputInterface::getInstance().update();
        gui().update(0.01);
        menus().update(0.01);
        TutorialManager::getInstance()->update(0.01);
    }
    // The keys go down together (modifiers first) and come up again.
    void press(std::initializer_list<uint8_t> keys) {
        for (uint8_t key : keys)
            platform::input::InputSystem::instance().feed(platform::input::InputEvent::keyDown(key));
        step();
        for (uint8_t key : keys) platform::input::InputSystem::instance().feed(platform::input::InputEvent::keyUp(key));
        step();
    }
    // A left click at (x, y) as the mouse handling sees it.
    void clickAt(float x, float y) {
        MouseState up = guitest::mouseAt(x, y), down = guitest::mouseAt(x, y);
        up.setSwapSetting(0);
        down.setSwapSetting(0);
        down.raw.buttons[0] = 0x80;
        gui().mouseMove(up, OrvoAchse::X_PLUS);
        gui().mouseDown(down, 0);
        gui().update(0.1);
        gui().mouseUp(up, 0);
    }
    void draw() {
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, MENU_E2E_BLACK, 1.0f, 0);
        gui().draw();
        ASSERT_EQ(device->readPixels(*device->getBackBuffer(), back), 0);
    }
    uint32_t pixel(uint32_t x, uint32_t y) const { return back[size_t(y) * MENU_E2E_WIDTH + x] | 0xFF000000u; }
    // Channel by channel within one step of rounding.
    ::testing::AssertionResult pixelNear(uint32_t x, uint32_t y, uint32_t expected) const {
        const uint32_t actual = pixel(x, y);
        for (int shift : {0, 8, 16}) {
            const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
            if (a - e > 1 || e - a > 1)
                return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
        }
        return ::testing::AssertionSuccess();
    }

    struct MenuE2eSwitches : sigslot::has_slots<sigslot::single_threaded> {
        std::vector<std::string> lines;
        void onSwitch(GUIMenuN& now, GUIMenuN* previous) {
            lines.push_back(guitest::narrow(now.getName()) + " from " +
                            (previous ? guitest::narrow(previous->getName()) : std::string("-")));
        }
    };

    std::vector<uint32_t> back;
    uint32_t now = 100000;
    DInputInitParams inputParams;
    MenuE2eSwitches switches;
};

TEST_F(MenuE2eGlTest, ClicksAndKeysSwitchMenusAndEditTheName) {
    ASSERT_TRUE(menus().loadFile(L"menus.mnu"));
    EXPECT_EQ(active(), "MAIN");
    draw();
    EXPECT_EQ(pixel(30, 200), MENU_E2E_GREEN) << "the main panel shows";
    EXPECT_EQ(pixel(580, 200), MENU_E2E_BLACK) << "the options panel is hidden";

    // A click on the button opens the options.
    const FRect button = gui().findWindow(L"ToOptions")->getScreenRect();
    clickAt((button.x_min + button.x_max) / 2, (button.y_min + button.y_max) / 2);
    EXPECT_EQ(active(), "OPTIONS");
    draw();
    EXPECT_EQ(pixel(30, 200), MENU_E2E_BLACK);
    EXPECT_EQ(pixel(580, 200), MENU_E2E_BLUE);

    // The first key clears the prompt; reserved characters and the length
    // limit hold; Backspace edits.
    EXPECT_EQ(playerName(), L"Your name");
    press({dik::DIK_LSHIFT, dik::DIK_A});
    for (uint8_t key : {dik::DIK_N, dik::DIK_N}) press({key});
    EXPECT_EQ(playerName(), L"Ann");
    press({dik::DIK_LSHIFT, dik::DIK_COMMA});
    press({dik::DIK_LSHIFT, dik::DIK_BACKSLASH});
    press({dik::DIK_RETURN});
    EXPECT_EQ(playerName(), L"Ann");
    for (uint8_t key : {dik::DIK_A, dik::DIK_B, dik::DIK_C, dik::DIK_D}) press({key});
    EXPECT_EQ(playerName(), L"Annabc");
    press({dik::DIK_BACK});
    EXPECT_EQ(playerName(), L"Annab");

    // Escape goes back through the history, before the name field sees it.
    press({dik::DIK_ESCAPE});
    EXPECT_EQ(active(), "MAIN");
    EXPECT_EQ(playerName(), L"Annab");
    draw();
    EXPECT_EQ(pixel(30, 200), MENU_E2E_GREEN);
    EXPECT_EQ(pixel(580, 200), MENU_E2E_BLACK);
    // Keys in the main menu edit nothing.
    press({dik::DIK_X});
    EXPECT_EQ(playerName(), L"Annab");

    // Opened again, the name field starts afresh with the first key.
    clickAt((button.x_min + button.x_max) / 2, (button.y_min + button.y_max) / 2);
    press({dik::DIK_Z});
    EXPECT_EQ(playerName(), L"z");
    EXPECT_EQ(switches.lines,
              (std::vector<std::string>{"MAIN from -", "OPTIONS from MAIN", "MAIN from OPTIONS", "OPTIONS from MAIN"}));
    EXPECT_EQ(menus().getHistory().size(), 2u);

    // A tutorial strip over the menu: the screen darkens by half, the help
    // box shows its text on top, and the name field still takes keys.
    XMLNode tutorial;
    ASSERT_TRUE(loadConfig(tutorial, L"tutorial.tut", CONFIG_SOURCE_FILE));
    TutorialManager::getInstance()->load(tutorial);
    ASSERT_NE(TutorialManager::getInstance()->startStrip(L"NameHelp"), nullptr);
    step();
    draw();
    EXPECT_TRUE(pixelNear(580, 200, 0xFF00007Fu)) << "the options panel, half dark";
    EXPECT_TRUE(pixelNear(325, 395, MENU_E2E_RED)) << "the help box";
    EXPECT_EQ(dynamic_cast<GUILabel&>(*gui().findWindow(L"HelpText")).getText(), L"Type your name");
    press({dik::DIK_Y});
    EXPECT_EQ(playerName(), L"zy");

    TutorialManager::getInstance()->stopStrip();
    step();
    draw();
    EXPECT_EQ(pixel(580, 200), MENU_E2E_BLUE);
    EXPECT_EQ(pixel(325, 395), MENU_E2E_BLACK);
    EXPECT_EQ(active(), "OPTIONS");
}

}  // namespace
