// The game's own menus as they ship: the built archive's menu file with all
// its GUI files, the language texts and the fonts, loaded the way the game
// loads them, on a 640 x 480 device. Each menu is opened, drawn and read
// back; the windows and goals the game looks up by name are there; the keys
// of the running game reach the buttons the game handles; and the format
// texts fit the values the game passes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/format.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/core/ref.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_tooltip.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/input/dinput_init_params.h"
#include "engine/runtime/input/input_codes.h"
#include "engine/runtime/input/mouse_state.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/gui_data_support.h"
#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layout.h"
#include "platform/os/clock.h"
#include "platform/os/text.h"
#include "testing/gl_engine_device.h"

namespace {

using namespace Orvo;
namespace gfx = platform::gfx;
namespace dik = platform::input;

// The input display size, the normalised mouse position and the tooltip bounds are all computed
// from these two values, so they have to match the size of the device that the fixture draws on.
constexpr uint32_t GAME_MENUS_WIDTH = 640;
constexpr uint32_t GAME_MENUS_HEIGHT = 480;
// The alpha byte must stay FF: drawnShare() forces the alpha of each pixel it reads to FF before
// comparing, so a clear colour with any other alpha would make every pixel count as drawn.
constexpr uint32_t GAME_MENUS_CLEAR = 0xFF102030u;

// Turns the engine's wide names into UTF-8, so that they can be compared with the narrow literals
// of the tables and printed in failure messages.
std::string gameMenusNarrow(const std::wstring& text) { return platform::os::wideToUtf8(text); }

// Holds the running parts of the engine that a menu needs: device, fonts, input, GUI and menus.
// Most of them are singletons that outlive a test, so SetUp and TearDown have to stay a matching
// pair. Tests work through open(), press() and step(), then ask active(), shown() or drawnShare()
// for the result.
class GameMenusGlTest : public resourcetest::EngineDeviceTest {
protected:
    // A failed ASSERT leaves only the function it stands in, so each helper that may fail is
    // followed by a HasFatalFailure() check; without it the set-up would go on with a device or an
    // effect that is not there.
    void SetUp() override {
        EngineDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        Sprite* batcher = nullptr;
        useShippedSpriteEffect(batcher);
        if (HasFatalFailure()) return;

        ASSERT_TRUE(guidata::loadShippedKeyboardLayouts());

        // The font interface is reset before the shipped fonts are loaded, so that nothing an
        // earlier test left in it mixes with them.
        D3DXFontInterface::resetForTests();
        ASSERT_TRUE(guidata::loadShippedTextsAndFonts());

        // From here on the tick count is the fixture's own counter, which makes input timing
        // independent of the machine's speed. The lambda holds a pointer to this fixture, so
        // TearDown must take it out again before the fixture goes away.
        platform::os::setTickSource([this] { return now; });
        // The parameters are a member and not a local because init() is given their address. Both
        // poll intervals of 10 are smaller than the 50 ticks a default step() adds to the clock.
        inputParams.bufferedKeyboard = true;
        inputParams.bufferedMouse = true;
        inputParams.keyboardPollInterval = 10;
        inputParams.mousePollInterval = 10;
        ASSERT_TRUE(DirectInputInterface::getInstance().init(&inputParams));
        DirectInputInterface::getInstance().setDisplaySize(GAME_MENUS_WIDTH, GAME_MENUS_HEIGHT);

        // The menu file comes last, when the keyboard layouts, texts, fonts and input it is used
        // with are already in place.
        ASSERT_TRUE(menus().loadFile(guidata::MENUS_FILE));
    }
    // Takes things down roughly in reverse: the menus and the GUI first, then the input, then the
    // fonts, and the device last through the base class. The empty tick source replaces the lambda
    // that points into this fixture.
    void TearDown() override {
        GUIMenuManagerN::resetForTests();
        GUISystem::resetForTests();
        DirectInputInterface::resetForTests();
        platform::os::setTickSource({});
        D3DXFontInterface::resetForTests();
        guidata::resetKeyboardLayouts();
        EngineDeviceTest::TearDown();
    }

    static GUISystem& gui() { return *GUISystem::getInstance(); }
    static GUIMenuManagerN& menus() { return *GUIMenuManagerN::getInstance(); }
    // With no active menu the result is "-", which equals none of the menu names in the tests, so
    // a comparison fails with a readable value and no null pointer is followed.
    static std::string active() {
        GUIMenuN* menu = menus().getActiveMenu();
        return menu ? gameMenusNarrow(menu->getName()) : std::string("-");
    }

    // One step of the game loop: input, GUI, menus.
    void step(double dt = 0.05) {
        // The clock moves before the input is updated, so that the input already sees the new
        // time. The default of 0.05 seconds adds 50 milliseconds. The GUI then runs before the
        // menus, both with the same dt.
        now += static_cast<uint32_t>(dt * 1000.0);
        DirectInputInterface::getInstance().update();
        gui().update(dt);
        menus().update(dt);
    }
    // Opens the menu and lets every blend end.
    void open(const std::string& name) {
        // Forty default steps are 2 seconds of game time, spent without waiting in real time. The
        // ASSERT ends only this helper: after an unknown name the calling test continues with the
        // menu that was active before, and its own checks fail as well.
        ASSERT_TRUE(menus().activateMenuByName(platform::os::utf8ToWide(name), -1.0)) << name;
        for (int i = 0; i < 40; ++i) step();
    }
    // All keys go down before the one step that follows, so a combination such as left Ctrl and Z
    // is seen as held together. They are released only after that step, and the 40 further steps
    // process the releases and let a menu change that the keys started come to its end.
    void press(std::initializer_list<uint8_t> keys) {
        for (uint8_t key : keys)
            platform::input::InputSystem::instance().feed(platform::input::InputEvent::keyDown(key));
        step();
        for (uint8_t key : keys) platform::input::InputSystem::instance().feed(platform::input::InputEvent::keyUp(key));
        for (int i = 0; i < 40; ++i) step();
    }
    // The share of the back buffer that differs from the clear colour.
    double drawnShare() {
        // Colour, depth and stencil are all cleared, so the picture holds only what this one
        // gui().draw() adds. No step runs here: the GUI is drawn in the state the last step left.
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, GAME_MENUS_CLEAR, 1.0f,
                      0);
        gui().draw();
        std::vector<uint32_t> pixels;
        // This is an EXPECT because ASSERT cannot be used in a function that returns a value. The
        // test for an empty buffer then prevents a division by zero; the share of 0.0 also fails
        // the check of a caller that wants something drawn.
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), 0);
        if (pixels.empty()) return 0.0;
        size_t changed = 0;
        // Only the colour counts: a pixel read back as 0x00102030 becomes 0xFF102030 and is taken
        // as untouched, whatever the drawing did to its alpha.
        for (uint32_t p : pixels) changed += (p | 0xFF000000u) != GAME_MENUS_CLEAR ? 1 : 0;
        return static_cast<double>(changed) / static_cast<double>(pixels.size());
    }
    // The window is shown: it and every window above it are visible with
    // some alpha.
    static bool shown(const std::string& name) {
        // A name that no window has gives false, the same as a hidden window. A test that expects
        // false therefore says more when the window was seen as shown before.
        const GUIWindow* window = gui().findWindow(platform::os::utf8ToWide(name));
        if (window == nullptr) return false;
        // The walk starts at the window itself and ends above the topmost parent. One hidden
        // ancestor is enough for false, even when the window's own flag is set.
        for (const GUIWindow* w = window; w != nullptr; w = w->getParent())
            if (!w->getOptions().visible) return false;
        return window->getAbsoluteAlpha() > 0.5;
    }

    // Only step() moves this counter, so the time between two steps does not depend on how long
    // drawing or loading took.
    uint32_t now = 500000;
    DInputInitParams inputParams;
};

// Writes down window names in the order in which the signals arrive, so a test can compare the
// whole sequence at once. Clicks and draws share the one list, so a recorder is connected to one
// kind of signal only. The sigslot base class ends the connections when the recorder goes out of
// scope.
struct GameMenusClicks : sigslot::has_slots<sigslot::single_threaded> {
    std::vector<std::string> clicked;
    void onClick(GUIWindow& window) { clicked.push_back(gameMenusNarrow(window.getName())); }
    void onDrawn(GUIWindow& window, const bool& visible) {
        if (visible) clicked.push_back(gameMenusNarrow(window.getName()));
    }
};

// Each of the game's menus, with windows of it that must show when it opens.
struct GameMenuCase {
    // The name is passed to open() and is also what active() must return afterwards.
    const char* menu;
    std::vector<const char*> shownWindows;
};

// I_INGAME is listed for INGAMEMENU and for each menu that lies over a running game, from
// PAUSEMENU to SHOPMENU: those must keep the game's display visible. The windows are a selection
// that has to be visible, not the full content of a menu.
const GameMenuCase GAME_MENU_CASES[] = {
    {"FREIESSPIELMENU", {"FG_FreiesSpielFrame", "FG_KategoriePanel", "FG_GamePanel", "FG_SEED", "FG_StartButton"}},
    {"INGAMEMENU", {"I_INGAME", "I_DRAW", "I_LevelName", "I_Points", "I_Undo_Step", "I_TIPP", "I_Menu"}},
    {"PAUSEMENU", {"P_Frame", "P_BUTTONS", "P_NEUSTART", "P_HILFE", "P_ENDE", "I_INGAME"}},
    {"GAME_LOST_MENU", {"GL_Frame", "GL_WEITER", "I_INGAME"}},
    {"GAME_LOADED_MENU", {"GLD_Frame", "I_INGAME"}},
    {"GAME_NOTLOADED_MENU", {"GNL_Frame", "I_INGAME"}},
    {"GAME_SAVED_MENU", {"GS_Frame", "I_INGAME"}},
    {"SHOPMENU", {"S_Frame", "S_WILDCARD", "S_JOKER", "S_CLOSE", "I_INGAME"}},
    {"AUSWERTUNGMENU", {"A_Frame", "A_AUSWERTUNG_RESULT", "A_BACK"}},
    {"STATISTIKENGAMEMENU",
     {"STG_StatistikenGameFrame", "STG_HIGHSCORE_SCROLL", "STG_STATISTIKEN_MOUSEKM", "STG_RESET"}},
    {"STATISTIKENMENU", {"ST_Frame", "ST_STATISTIKEN", "ST_STATISTIKEN_ERFOLGSRATE", "ST_RESET"}},
    {"HIGHSCOREEDITMENU", {"HSE_Frame", "HSE_LABEL", "HSE_TITEL_LABEL", "HSE_DELETE", "HSE_COPYSEED", "HSE_SPIELEN"}},
    {"LEVELAUSWAHLMENU", {"LA_Frame", "LA_AuswahlFrame", "LA_LEVELAUSWAHL", "LA_INFO", "LA_CLOSE"}},
    {"TUTORIALMENU",
     {"T_Frame", "T_TutorialBaseFrame", "T_HELP_SCROLL", "T_HELP_TEXT", "T_HELP_CHECKBOX_1", "T_WEITER"}},
    // An entry's "TEXT_" label is hidden: it carries the description the
    // text box shows when the entry is pointed at.
    {"ACHIVEMENTS_MENU", {"ACH_Frame", "AC_TIME", "ACHIVE_TEXT_BOX", "ACH_CUP_ALL"}},
};

// The menus are opened one after another without a reset, in the order of the table, so each
// starts from the windows its predecessor left behind. Changing the order of the table changes
// these transitions.
TEST_F(GameMenusGlTest, EveryMenuOpensShowsItsWindowsAndDraws) {
    for (const GameMenuCase& c : GAME_MENU_CASES) {
        SCOPED_TRACE(c.menu);
        open(c.menu);
        EXPECT_EQ(active(), c.menu);
        for (const char* name : c.shownWindows) EXPECT_TRUE(shown(name)) << name << " is not shown";
        // On 640 x 480 the limit of 0.05 means more than 15360 of the 307200 pixels. It catches a
        // menu whose windows count as visible but put no picture on the screen.
        EXPECT_GT(drawnShare(), 0.05) << "the menu draws (next to) nothing";
    }
}

// I_Points is first required to be visible, so that the later check proves a change: it was shown
// inside the game, and its display is gone once the result menu is open. The second move checks
// the same for the result menu's own frame.
TEST_F(GameMenusGlTest, LeavingTheGameHidesTheInGameDisplay) {
    open("INGAMEMENU");
    ASSERT_TRUE(shown("I_Points"));
    open("AUSWERTUNGMENU");
    EXPECT_FALSE(shown("I_INGAME"));
    EXPECT_FALSE(shown("P_Frame"));
    open("FREIESSPIELMENU");
    EXPECT_FALSE(shown("A_Frame"));
}

// Windows the game switches by goal name, with every goal it asks for; a
// missing goal would leave the window where it is without a word.
TEST_F(GameMenusGlTest, WindowsHaveEveryGoalTheGameUses) {
    // Each row stands for every pairing of its windows with its goals: the row of I_ComboANI and
    // I_ItemANI with five goals gives ten checks. A window that needs a further goal of its own
    // belongs in a separate row.
    const struct {
        std::vector<const char*> windows;
        std::vector<const char*> goals;
    } cases[] = {
        {{"I_Help"}, {"CENTER", "AN", "AUS"}},
        {{"I_Statistiken", "I_GameName",      "I_END_GAME",      "I_GODS",
          "I_GODS_1",      "I_GODS_2",        "I_GODS_3",        "I_GODS_4",
          "A_STORY",       "A_FREIES_SPIEL",  "A_ST_Points",     "A_ST_Points_Lose",
          "A_ST_Combo",    "A_ST_Combo_Lose", "A_ST_Rohstoff",   "A_ST_Rohstoff_Lose",
          "A_NEXT",        "A_RESTART",       "BUILDING_00",     "BUILDING_01",
          "BUILDING_02",   "BUILDING_03",     "LA_LEVELAUSWAHL", "SOLITAIRE_ACHIVEMENT"},
         {"AN", "AUS"}},
        {{"I_Multiplier", "I_Shuffle", "I_Undo_Step", "I_Redo_Step", "I_Undo_Start", "I_Redo_End", "I_Load", "I_Save",
          "P_WEITER", "P_NEUSTART", "P_HILFE", "P_OPTIONEN", "P_ENDE"},
         {"ST", "FG"}},
        {{"I_HG"}, {"ST_ALT", "ST", "FG"}},
        {{"I_ComboANI", "I_ItemANI"}, {"NIX", "BRONZE", "SILBER", "GOLD", "WEG"}},
        {{"I_GesMed"}, {"NIX", "BRONZE", "SILBER", "GOLD"}},
        {{"I_ABSCHLUSS_NIX", "I_ABSCHLUSS_BRONZE", "I_ABSCHLUSS_SILBER", "I_ABSCHLUSS_GOLD", "I_ABSCHLUSS_PERFEKT"},
         {"AN", "AUS", "WEG"}},
        {{"A_AUSWERTUNG_RESULT", "LA_LEVELAUSWAHL_SCORE"}, {"NEUTRAL", "BRONZE", "SILBER", "GOLD"}},
        {{"A_BACK"}, {"AN_C", "AN", "AUS"}},
        {{"LA_KAP_0_LEVEL_0", "LA_KAP_1_LEVEL_4", "LA_KAP_2_LEVEL_2"},
         {"AUS", "LOCKED", "UNLOCKED", "BRONZE", "SILBER", "GOLD"}},
        {{"LA_FLAGGE"}, {"AUS", "UNLOCKED", "BRONZE", "SILBER", "GOLD"}},
        {{"FG_Preview"}, {"NORMAL", "FULL"}},
        {{"FG_VariantenPanel"}, {"NORMAL", "AUS"}},
    };
    for (const auto& c : cases) {
        for (const char* name : c.windows) {
            const GUIWindow* window = gui().findWindow(platform::os::utf8ToWide(name));
            // A missing window ends the test, since its goals cannot be asked for. A missing goal
            // is only noted, so that one run lists all of them.
            ASSERT_NE(window, nullptr) << name;
            for (const char* goalName : c.goals)
                EXPECT_TRUE(window->hasAnimationGoal(platform::os::utf8ToWide(goalName))) << name << " " << goalName;
        }
    }
}

// Windows the game finds by name and the templates it stamps copies of.
TEST_F(GameMenusGlTest, NamedWindowsAndTemplatesExist) {
    // EXPECT is used on purpose of a full list: one run names each window that is missing instead
    // of stopping at the first.
    for (const char* name : {"I_Help_TZ",
                             "I_Statistiken_TZ",
                             "I_Points2",
                             "I_Time",
                             "I_Combo",
                             "I_Item",
                             "I_PointsANI",
                             "I_PROGRESS_BAR",
                             "I_PROGRESS_BAR2",
                             "I_PROGRESS_BRONZE",
                             "I_PROGRESS_SILBER",
                             "I_PROGRESS_GOLD",
                             "I_BRONZE_STERN",
                             "I_SILBER_STERN",
                             "I_GOLD_STERN",
                             "I_PERFEKT_STERN",
                             "I_Info",
                             "I_RenderWindow",
                             "I_RenderWindowOverlay",
                             "TMPWINDOW",
                             "S_WILDCARD_NEXT",
                             "S_WILDCARD_PREV",
                             "S_MONEY",
                             "S_PRICE_JOKER",
                             "S_PRICE_WILDCARD",
                             "A_ST_Zeit",
                             "A_ST_Undos",
                             "A_ST_Time_Pen",
                             "A_ST_Combo2",
                             "A_ST_Multi",
                             "A_ST_Rohstoffbild",
                             "A_FG_Zeit",
                             "A_FG_Points",
                             "A_FG_Undos",
                             "A_FG_Mix",
                             "A_FG_Time_Pen",
                             "STG_GAMESTATISTIKEN",
                             "STG_StatistikenGameFrame",
                             "FG_VariantenPanel",
                             "FG_STATISTIKEN_WIN",
                             "FG_STATISTIKEN_STARTED",
                             "LA_PARTIKEL_EBENE",
                             "T_STORY_BILD",
                             "T_STORY_CLICK",
                             "T_END_STORY_CLICK",
                             "T_SOLITAIREHELP_SCROLL",
                             "T_SOLITAIREHELP_TEXT",
                             "SOLITAIRE_ACHIVEMENT_PIC",
                             "SOLITAIRE_ACHIVEMENT_PARTIKEL"})
        EXPECT_NE(gui().findWindow(platform::os::utf8ToWide(name)), nullptr) << name;
    // Templates are looked up with findVorlage() and not with findWindow(), so a name moved from
    // one list to the other has to be moved in the GUI data as well.
    for (const char* name :
         {"STG_HighscoreVorlage", "FG_KategorieVorlage", "FG_GameVorlage", "FG_GameVorlage2", "FG_VarianteVorlage",
          "FG_KategorieBannerVorlage", "FG_GameBannerVorlage", "FG_GameBannerVorlage2", "FG_VarianteBannerVorlage"})
        EXPECT_NE(gui().findVorlage(platform::os::utf8ToWide(name)), nullptr) << name;
    // The game counts chapters by the windows whose names contain BUILDING_:
    // generated part names must not add any.
    int buildings = 0;
    // The search is for a part of the name, as in the game's count. BUILDING_00 to BUILDING_03
    // give 4; a generated child called, say, BUILDING_00_TEXT would make it 5 and add a chapter.
    GUIWindowList all;
    gui().getAllWindows(all);
    for (GUIWindow* window : all) buildings += window->getName().find(L"BUILDING_") != std::wstring::npos ? 1 : 0;
    EXPECT_EQ(buildings, 4) << "one building per campaign chapter";
}

TEST_F(GameMenusGlTest, KeysOfTheRunningGameReachItsButtonsAndMenus) {
    // The recorder stays connected for the whole test and its list is never emptied, so the later
    // size check counts the clicks of all presses so far.
    GameMenusClicks clicks;
    for (const char* name : {"I_Undo_Step", "I_Redo_Step", "I_Info"})
        gui().findWindow(platform::os::utf8ToWide(name))->leftClicked.connect(&clicks, &GameMenusClicks::onClick);
    open("INGAMEMENU");

    // Undo is pressed with the left Ctrl key and redo with the right one, so both keys are covered
    // with two presses.
    press({dik::DIK_LCONTROL, dik::DIK_Z});
    press({dik::DIK_RCONTROL, dik::DIK_Y});
    press({dik::DIK_F1});
    EXPECT_EQ(clicks.clicked, (std::vector<std::string>{"I_Undo_Step", "I_Redo_Step", "I_Info"}));
    // The list already holds three clicks; a Z without Ctrl must leave it at three.
    press({dik::DIK_Z});
    EXPECT_EQ(clicks.clicked.size(), 3u) << "Z alone undoes nothing";

    // The same key leads into the pause menu and out of it again: the first press is answered by
    // INGAMEMENU, the second by PAUSEMENU.
    press({dik::DIK_ESCAPE});
    EXPECT_EQ(active(), "PAUSEMENU");
    EXPECT_TRUE(shown("I_DRAW")) << "the game stays behind the pause menu";
    press({dik::DIK_ESCAPE});
    EXPECT_EQ(active(), "INGAMEMENU");
    EXPECT_FALSE(shown("P_Frame"));

    open("GAME_LOST_MENU");
    press({dik::DIK_RETURN});
    EXPECT_EQ(active(), "AUSWERTUNGMENU");
    EXPECT_FALSE(shown("I_INGAME"));
}

// Escape and Enter in the other game menus, and the clicks of their own
// buttons: each leads where the player expects.
TEST_F(GameMenusGlTest, EscapeAndButtonsLeaveEachMenuTheRightWay) {
    // A row has either a key or, with key 0, a window to click, which then must not be null. In
    // the Escape row of AUSWERTUNGMENU the active menu stays the same and only A_BACK is clicked:
    // there the key does not change the menu itself but hands the decision to whoever listens to
    // that button.
    const struct {
        const char* from;
        const char* before;  // opened first, for the menus that go back
        uint8_t key;         // 0: a click on the window instead
        const char* window;
        const char* to;       // the menu then active
        const char* clicked;  // a window the key clicks for the game, or null
    } cases[] = {
        {"SHOPMENU", "INGAMEMENU", dik::DIK_ESCAPE, nullptr, "INGAMEMENU", nullptr},
        {"SHOPMENU", "INGAMEMENU", 0, "S_CLOSE", "INGAMEMENU", nullptr},
        {"GAME_SAVED_MENU", "INGAMEMENU", dik::DIK_RETURN, nullptr, "INGAMEMENU", nullptr},
        {"GAME_NOTLOADED_MENU", "INGAMEMENU", 0, "GNL_OK", "INGAMEMENU", nullptr},
        {"PAUSEMENU", "INGAMEMENU", 0, "P_WEITER", "INGAMEMENU", nullptr},
        {"INGAMEMENU", "FREIESSPIELMENU", 0, "I_Shop", "SHOPMENU", nullptr},
        {"AUSWERTUNGMENU", "INGAMEMENU", dik::DIK_ESCAPE, nullptr, "AUSWERTUNGMENU", "A_BACK"},
        {"AUSWERTUNGMENU", "INGAMEMENU", 0, "A_Statistik", "STATISTIKENGAMEMENU", nullptr},
        {"STATISTIKENGAMEMENU", "AUSWERTUNGMENU", dik::DIK_ESCAPE, nullptr, "AUSWERTUNGMENU", nullptr},
        {"STATISTIKENGAMEMENU", "FREIESSPIELMENU", 0, "STG_Gesamt", "STATISTIKENMENU", nullptr},
        {"STATISTIKENMENU", "STATISTIKENGAMEMENU", 0, "ST_Back", "STATISTIKENGAMEMENU", nullptr},
        {"HIGHSCOREEDITMENU", "STATISTIKENGAMEMENU", dik::DIK_ESCAPE, nullptr, "STATISTIKENGAMEMENU", nullptr},
        {"LEVELAUSWAHLMENU", "HAUPTMENU", dik::DIK_ESCAPE, nullptr, "HAUPTMENU", nullptr},
        {"LEVELAUSWAHLMENU", "HAUPTMENU", 0, "LA_Erfolge", "ACHIVEMENTS_MENU", nullptr},
        {"ACHIVEMENTS_MENU", "LEVELAUSWAHLMENU", dik::DIK_ESCAPE, nullptr, "LEVELAUSWAHLMENU", nullptr},
        {"FREIESSPIELMENU", "HAUPTMENU", dik::DIK_F1, nullptr, "HILFEMENU", nullptr},
        {"FREIESSPIELMENU", "HAUPTMENU", 0, "FG_Statistik", "STATISTIKENGAMEMENU", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + (c.window ? c.window : "key"));
        // Opening the earlier menu first gives a "back" link its target. STATISTIKENMENU, for
        // example, is opened from STATISTIKENGAMEMENU and must return there.
        open(c.before);
        open(c.from);
        // The recorder is new for each row and is connected after both menus are open, so it holds
        // only what this row's key or click causes.
        GameMenusClicks clicks;
        if (c.clicked)
            gui()
                .findWindow(platform::os::utf8ToWide(c.clicked))
                ->leftClicked.connect(&clicks, &GameMenusClicks::onClick);
        if (c.key != 0) {
            press({c.key});
        } else {
            // The click is sent through the window's own signal and not through the mouse, so it
            // would also work on a hidden window. The shown() check before it makes sure that a
            // player could reach the button.
            GUIWindow* window = gui().findWindow(platform::os::utf8ToWide(c.window));
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(shown(c.window));
            window->leftClicked.emit(*window);
            // As many steps as press() runs after a key, so both kinds of rows are judged after
            // the same time.
            for (int i = 0; i < 40; ++i) step();
        }
        EXPECT_EQ(active(), c.to);
        if (c.clicked) {
            EXPECT_EQ(clicks.clicked, std::vector<std::string>{c.clicked});
        }
    }
}

// Moves the mouse to the window's centre, as the input handling does.
void gameMenusHover(const GUIWindow& window) {
    // The position goes straight to the GUI, past the input system. A window from x 100 to 300
    // gives pixelX 200 and normX 200 / 640 = 0.3125.
    const FRect r = window.getScreenRect();
    MouseState mouse;
    mouse.pixelX = (r.x_min + r.x_max) / 2;
    mouse.pixelY = (r.y_min + r.y_max) / 2;
    mouse.normX = mouse.pixelX / GAME_MENUS_WIDTH;
    mouse.normY = mouse.pixelY / GAME_MENUS_HEIGHT;
    GUISystem::getInstance()->mouseMove(mouse, X_PLUS);
}

// The hover zones and the points display take the mouse themselves (a label
// passes it to its parent unless told not to, and the bars around them take
// none), so the game hears the mouse enter them.
TEST_F(GameMenusGlTest, HoverZonesOfTheGameTakeTheMouse) {
    open("INGAMEMENU");
    for (const wchar_t* name : {L"I_Help_TZ", L"I_Statistiken_TZ", L"I_Points", L"I_Undo_Step", L"I_TIPP"}) {
        GUIWindow* window = gui().findWindow(name);
        ASSERT_NE(window, nullptr);
        gameMenusHover(*window);
        step();
        // The pointers are compared, so a parent or a child that catches the mouse at the same
        // spot fails the check.
        EXPECT_EQ(gui().getHoverWindow(), window) << gameMenusNarrow(name);
    }
}

// The tip of the window under the mouse shows in both tooltip displays
// after the delay, with the window's text, inside the screen.
TEST_F(GameMenusGlTest, TooltipsShowTheTipOfTheWindowUnderTheMouse) {
    open("INGAMEMENU");
    gameMenusHover(*gui().findWindow(L"I_Points"));
    // Two seconds of game time with the mouse at rest, to get past the tooltip's delay.
    for (int i = 0; i < 40; ++i) step();

    // The expected text comes from the language data, so rewording the tip does not break the
    // test. It must not be empty, or a label without text would match it.
    const std::wstring tip = OrvoEngine::getInstance()->getLanguageManager()->getTextString(L"I_POINTS_TIPP");
    ASSERT_FALSE(tip.empty());
    for (const wchar_t* name : {L"TOOLTIP_OBEN", L"TOOLTIP_CURSOR"}) {
        SCOPED_TRACE(gameMenusNarrow(name));
        // The cast gives null both for a missing window and for one of another type, so a single
        // check covers both.
        auto* tooltip = dynamic_cast<GUITooltip*>(gui().findWindow(name));
        ASSERT_NE(tooltip, nullptr);
        EXPECT_TRUE(tooltip->isShown());
        EXPECT_TRUE(shown(gameMenusNarrow(name)));
        ASSERT_NE(tooltip->getLabel(), nullptr);
        EXPECT_EQ(tooltip->getLabel()->getText(), tip);
        const FRect r = tooltip->getScreenRect();
        EXPECT_GE(r.x_min, 0.0f);
        EXPECT_LE(r.x_max, static_cast<float>(GAME_MENUS_WIDTH));
        EXPECT_GE(r.y_min, 0.0f);
        EXPECT_LE(r.y_max, static_cast<float>(GAME_MENUS_HEIGHT));
    }
}

// The lists the game fills with copies of templates, filled the same way:
// the copies line up inside their panel without overlapping.
TEST_F(GameMenusGlTest, ListsStackTheCopiesOfTheirTemplates) {
    // The flag "across" tells the direction in which the copies follow each other: side by side
    // when true, one below the other when false. The comparisons below choose their axis by it.
    const struct {
        const char* menu;
        const wchar_t* panel;
        const wchar_t* vorlage;
        const wchar_t* layoutParam;  // what the game sets; null keeps the template's
        bool across;
    } cases[] = {
        {"FREIESSPIELMENU", L"FG_KategoriePanel", L"FG_KategorieVorlage", L"LEFT", true},
        {"FREIESSPIELMENU", L"FG_GamePanel", L"FG_GameVorlage", nullptr, false},
        {"FREIESSPIELMENU", L"FG_VariantenPanel", L"FG_VarianteVorlage", nullptr, false},
        {"STATISTIKENGAMEMENU", L"STG_HIGHSCORE_SCROLL", L"STG_HighscoreVorlage", L"TOP", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(gameMenusNarrow(c.panel));
        GUIWindow* panel = gui().findWindow(c.panel);
        auto* vorlage = dynamic_cast<GUIButton*>(gui().findVorlage(c.vorlage));
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(vorlage, nullptr);
        // Children that came with the GUI file would shift the copies, so the panel is emptied
        // first.
        panel->removeAllChildren();
        panel->getOptions().setLayoutManager(L"DEFAULT");
        std::vector<Ref<GUIButton>> copies;
        for (int i = 0; i < 3; ++i) {
            // The panel gets the button as a child, while the vector keeps a reference of its own,
            // so the rectangles can still be read after the menu has been opened.
            auto button = Ref<GUIButton>::adopt(static_cast<GUIButton*>(vorlage->clone()));
            button->getOptions().visible = true;
            if (c.layoutParam) button->getOptions().layoutParam = c.layoutParam;
            button->getOptions().usableForLayoutManager = true;
            panel->addChild(button.get());
            copies.push_back(button);
        }
        // The menu is opened only after the panel is filled: its 40 steps give the layout time to
        // place the copies. Rectangles read before that would not show the final positions.
        open(c.menu);
        const FRect area = panel->getScreenRect();
        for (size_t i = 0; i < copies.size(); ++i) {
            const FRect r = copies[i]->getScreenRect();
            EXPECT_GT(r.x_max - r.x_min, 20.0f) << i;
            EXPECT_GT(r.y_max - r.y_min, 10.0f) << i;
            EXPECT_GE(r.x_min, area.x_min - 0.5f) << i;
            EXPECT_GE(r.y_min, area.y_min - 0.5f) << i;
            // The far edge is checked only at right angles to the row. Along the row the copies
            // may run past the end of the panel, as a long list does.
            EXPECT_LE(c.across ? r.y_max : r.x_max, (c.across ? area.y_max : area.x_max) + 0.5f) << i;
            if (i == 0) continue;
            const FRect before = copies[i - 1]->getScreenRect();
            // Each copy must begin where the one before it ends, with half a pixel allowed for
            // rounding: after a copy ending at 100 the next may start at 99.5 but not at 99.
            EXPECT_GE(c.across ? r.x_min : r.y_min, (c.across ? before.x_max : before.y_max) - 0.5f) << i;
        }
    }
}

// The table is drawn from the windows' drawn signals: its background under
// the cards, the display over both, the particles over everything.
TEST_F(GameMenusGlTest, TableWindowsDrawInLayers) {
    GameMenusClicks drawn;
    // The windows are connected in exactly the reverse of the expected order, so the recorded
    // sequence can only come from the drawing and not from the order of connecting.
    for (const wchar_t* name : {L"I_RenderWindowOverlay", L"I_TopBar", L"I_DRAW", L"I_RenderWindow"})
        gui().findWindow(name)->drawnSelf.connect(&drawn, &GameMenusClicks::onDrawn);
    open("INGAMEMENU");
    // Called for its single draw; the returned share is not needed. The steps in open() only
    // update, so each of the four windows is expected once in the list.
    drawnShare();
    EXPECT_EQ(drawn.clicked,
              (std::vector<std::string>{"I_RenderWindow", "I_DRAW", "I_TopBar", "I_RenderWindowOverlay"}));
    const FRect table = gui().findWindow(L"I_DRAW")->getScreenRect();
    EXPECT_GE(table.y_min, gui().findWindow(L"I_TopBar")->getScreenRect().y_max - 0.5f) << "cards under the bar";
    EXPECT_LE(table.y_max, gui().findWindow(L"I_ButtonBar")->getScreenRect().y_min + 0.5f) << "cards under the bar";
}

// The game number takes digits only; Escape and Enter keep their links.
TEST_F(GameMenusGlTest, GameNumberFieldTakesDigitsAndLeavesEscapeToTheMenu) {
    // The field is never clicked: the digits have to reach it as soon as the menu is open.
    open("FREIESSPIELMENU");
    GameMenusClicks clicks;
    gui().findWindow(L"FG_StartButton")->leftClicked.connect(&clicks, &GameMenusClicks::onClick);
    auto* seed = dynamic_cast<GUIButton*>(gui().findWindow(L"FG_SEED"));
    ASSERT_NE(seed, nullptr);
    ASSERT_NE(seed->getLabel(), nullptr);
    press({dik::DIK_4});
    // The letter between the two digits must vanish without a trace: 4, A, 2 leaves "42". Enter
    // then starts the game and must not change the number either.
    press({dik::DIK_A});
    press({dik::DIK_2});
    EXPECT_EQ(seed->getLabel()->getText(), L"42");
    press({dik::DIK_RETURN});
    EXPECT_EQ(clicks.clicked, std::vector<std::string>{"FG_StartButton"});
    EXPECT_EQ(seed->getLabel()->getText(), L"42");
    press({dik::DIK_ESCAPE});
    EXPECT_EQ(active(), "HAUPTMENU");
}

// Back from the statistics leads to where they were opened from, also after
// a visit to a high-score entry; Escape on the whole statistics goes there
// at once, past the variant's statistics.
TEST_F(GameMenusGlTest, BackFromTheStatisticsSkipsTheStatisticsMenus) {
    // The second starting menu runs on the state the first one left, so a return target remembered
    // from the first round would show up here.
    for (const char* from : {"FREIESSPIELMENU", "AUSWERTUNGMENU"}) {
        SCOPED_TRACE(from);
        open(from);
        open("STATISTIKENGAMEMENU");
        // The way in is start, STATISTIKENGAMEMENU, HIGHSCOREEDITMENU. The first Escape goes back
        // one menu; the second must reach the start and not return to the entry just left.
        open("HIGHSCOREEDITMENU");
        press({dik::DIK_ESCAPE});
        EXPECT_EQ(active(), "STATISTIKENGAMEMENU");
        press({dik::DIK_ESCAPE});
        EXPECT_EQ(active(), from);

        open("STATISTIKENGAMEMENU");
        open("HIGHSCOREEDITMENU");
        press({dik::DIK_ESCAPE});
        // Now the whole statistics are opened on top of the variant's. One Escape has to lead to
        // the start directly, although STATISTIKENGAMEMENU was active just before.
        open("STATISTIKENMENU");
        press({dik::DIK_ESCAPE});
        EXPECT_EQ(active(), from);
    }
}

// The texts the game formats with fixed values: each has exactly as many
// conversions as values, of fitting kinds, in both languages. Kinds: s text,
// f number with a fraction, u and i whole numbers.
TEST_F(GameMenusGlTest, FormatTextsFitTheGamesValues) {
    // One letter stands for one value, in the order in which the game passes them: "us" is a whole
    // number followed by a text. When the game passes another value, the letter and both language
    // texts have to change together.
    const struct {
        const char* id;
        const char* kinds;
    } cases[] = {
        {"INGAME_LEVELNAME_STORY", "ss"},
        {"INGAME_LEVELNAME_FG", "s"},
        {"INGAME_POINTS_TIPP_STORY", "fff"},
        {"I_POINTS", "f"},
        {"I_POINTS2", "s"},
        {"I_MULTIPLIER", "f"},
        {"I_TIME", "f"},
        {"I_COMBO", "uu"},
        {"I_COMBO_GOAL", "uu"},
        {"I_ITEM", "uu"},
        {"I_ITEM_GOAL", "uu"},
        {"I_GAMENAME", "s"},
        {"I_STATISTIKEN", "fuuuufuu"},
        {"I_GOD_0_TIPP", "f"},
        {"I_GOD_3_TIPP", "f"},
        {"A_POINTS", "s"},
        {"A_POINTS_LOSE", "s"},
        {"A_ZEIT", "f"},
        {"A_ST_UNDOS", "us"},
        {"A_FG_UNDOS", "ui"},
        {"A_COMBO", "u"},
        {"A_COMBO_ZIEL_LOSE", "u"},
        {"A_MULTI", "f"},
        {"A_ROHSTOFF", "uu"},
        {"A_ROHSTOFF_LOSE", "uu"},
        {"A_FG_MIX", "u"},
        {"A_FG_TIME_PEN", "ff"},
        {"STG_HIGHSCORE_LINE", "isffiiiiiuu"},
        {"STG_GAMESTATISTIKEN", "uuufuu"},
        {"ST_STATISTIKEN", "fuuuuuuuuuuu"},
        {"STAT_ERFOLGSRATE", "u"},
        {"STAT_MOUSEKM", "f"},
        {"STAT_WIN", "u"},
        {"STAT_TIME", "uuu"},
        {"HSE_LABEL", "iiiiifuuuuuf"},
        {"HSE_TITEL", "sf"},
        {"LA_INFO", "ss"},
        {"LA_KAPITEL_INFO", "ssuuuuuuuuu"},
        {"LA_KAPITEL_INFO_LOCKED", "ss"},
        {"LA_KAPITEL_INFO_GOLD", "ssuuuuu"},
        {"LA_LEVEL_INFO_LOCKED", "sss"},
        {"LA_LEVEL_INFO_P", "sssuufff"},
        {"LA_LEVEL_INFO_P_C", "sssuufufufu"},
        {"LA_LEVEL_INFO_P_I", "sssuufufufu"},
        {"LA_LEVEL_INFO_P_C_I", "sssuufuufuufuu"},
        {"ACH_PROZENT", "f"},
        {"ACH_CUP", "f"},
    };
    // Matches a percent sign, optional flags, width and precision, then one letter: "%02u" and
    // "%.1f" are one conversion each. Length prefixes such as the l in "%lu" are not part of the
    // pattern, which would end at the l.
    const std::wregex conversion(LR"(%[-+ #0]*[0-9]*(\.[0-9]+)?[a-zA-Z])");
    LanguageManager& texts = *OrvoEngine::getInstance()->getLanguageManager();
    for (const wchar_t* language : {L"DE", L"EN"}) {
        ASSERT_TRUE(texts.setLanguage(language));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.id) + " " + gameMenusNarrow(language));
            const Text* text = texts.getText(platform::os::utf8ToWide(c.id));
            ASSERT_NE(text, nullptr);
            std::vector<FormatArg> args;
            for (const char* k = c.kinds; *k != 0; ++k) {
                // The sample values follow the kind: a text, 12.5 with a real fraction, or 7. The
                // kinds u and i both get the same unsigned 7, so the letters differ only for the
                // reader.
                if (*k == 's')
                    args.emplace_back(L"Name");
                else if (*k == 'f')
                    args.emplace_back(12.5);
                else
                    args.emplace_back(7u);
            }
            // "%%" is a percent sign, no conversion.
            const std::wstring format = std::regex_replace(text->getString(), std::wregex(L"%%"), L"");
            // A text such as "%.1f%%" has been cut to "%.1f" by now and yields one conversion. The
            // iterators point into the string "format", which must therefore stay alive and
            // unchanged during the loop.
            std::vector<std::wstring> conversions;
            for (auto it = std::wsregex_iterator(format.begin(), format.end(), conversion);
                 it != std::wsregex_iterator(); ++it)
                conversions.push_back(it->str());
            // The count is compared for each language, so a translation that drops or adds a value
            // is found even when the other one is right.
            EXPECT_EQ(conversions.size(), args.size()) << gameMenusNarrow(format);
            // A conversion that does not fit its value is printed as it stands.
            const std::wstring out = text->formatArgs(static_cast<int>(args.size()), args);
            // The inner c is a conversion and hides the table row of the outer loop. A "%u" that
            // meets a text would still be found in the output as "%u".
            for (const std::wstring& c : conversions)
                EXPECT_EQ(out.find(c), std::wstring::npos) << gameMenusNarrow(out);
        }
    }
}

}  // namespace
