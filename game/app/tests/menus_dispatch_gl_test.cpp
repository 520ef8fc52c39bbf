// The menu dispatchers headless: the game object loaded from a small test
// GUI and menu file, menus switched through the menu manager and buttons
// clicked through the GUI's mouse handling or handed to the click handler.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/perf_timer.h"
#include "engine/gui/controls/gui_checkbox.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_slider.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_tooltip_param.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/ingame_test_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/highscore.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "game/table/kartenmanager.h"
#include "game/table/stats/achivement.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/style/style_manager.h"
#include "platform/gfx/types.h"
#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layout.h"
#include "platform/os/text.h"

namespace Solitaire {

// The dispatchers' state as the tests read and set it.
struct MenuDispatchTestAccess {
    // The wrapper holds only a reference, so it is cheap to make for each access and must not
    // outlive the game. Accessors that return a plain reference let a test write the game's own
    // member; the others only read.
    SolitaireGame2& g;

    int32_t& musicKind() { return g.musicKind; }
    bool& musicRestart() { return g.musicRestart; }
    bool& menuTutorialsDeferred() { return g.menuTutorialsDeferred; }
    bool& firstProfilePending() { return g.firstProfilePending; }
    bool& storyMode() { return g.storyMode; }
    bool& gameLeft() { return g.gameLeft; }
    bool& hasNextLevel() { return g.hasNextLevel; }
    int32_t& currentModeIndex() { return g.currentModeIndex; }
    // Without a list of display modes the count is 0, so a test can check the number before it
    // uses a mode index.
    size_t modeCount() const { return g.displayModes != nullptr ? g.displayModes->size() : 0; }
    int32_t helpPage() const { return g.helpPage; }
    const std::vector<std::vector<Orvo::GUIWindow*>>& campaignLayout() const { return g.campaignLayout; }
    Orvo::GUILabel* tooltipTypeLabel() const { return g.tooltipTypeLabel; }
    Orvo::GUILabel* particleAmountLabel() const { return g.particleAmountLabel; }
    Orvo::GUIWindow* cardTooltipWindow() const { return g.cardTooltipWindow; }
    Orvo::GUIWindow* randMenuWindow() const { return g.randMenuWindow; }
    Orvo::GUIWindow* resultStar(size_t i) const { return g.resultStarWindows[i]; }
    Orvo::Interpolation<float, float>& tipCooldown() { return g.tipCooldown; }
    const SolitaireRenderer& renderer() const { return g.renderer; }
    // This returns a reference to the pointer itself, so a test can put an entry in place and
    // afterwards see whether the handler set the pointer back to null.
    HighscoreEintrag*& editedHighscore() { return g.editedHighscore; }
    void connectAgain() { g.connectGuiControls(); }
};

}  // namespace Solitaire

namespace {

using ingametest::window;

// A missing window and a window that is not a label both end in the null branch, because a
// dynamic_cast of null gives null. The caller then sees a text that doesn't match instead of a
// crash.
std::wstring menudispatchText(const wchar_t* name) {
    auto* label = dynamic_cast<Orvo::GUILabel*>(Orvo::GUISystem::getInstance()->findWindow(name));
    return label != nullptr ? label->getText() : L"(missing)";
}

// Buttons in two rows below the in-game display; "D_WEITER" carries the
// user id of the start menu's link below.
std::string menudispatchGui() {
    // The shared GUI text is reopened by cutting its closing tag, and the tag is put back after
    // the last window. This works only while that text ends exactly with "</GUI>"; even a trailing
    // line break would leave the tag damaged.
    std::string gui = ingametest::ingameGui();
    gui.resize(gui.size() - std::string("</GUI>").size());
    // Each button is 60 wide and the step is 70, so the fourteen buttons start at 10, 80 and so on
    // up to 920 and leave a gap of 10 between neighbours. No two of them overlap, so a click meant
    // for one cannot land on the next.
    int x = 10;
    for (const char* name :
         {"FG_StartButton", "P_ENDE", "P_NEUSTART", "I_Undo_Step", "I_Shuffle", "I_TIPP_X", "H_HELP_S12",
          "H_HELP_S3_P1", "H_HELP_CREDITS", "P_NEUButton", "A_NEXT", "HSE_DELETE", "HSE_COPYSEED", "STG_RESET"}) {
        gui += window(name, "BUTTON", x, 560, 60, 30, "", "", {"FG", "ST", "AN", "AUS"});
        x += 70;
    }
    gui += R"(<WINDOW NAME="D_WEITER" TYPE="BUTTON" USER_ID="WEITER"><WINDOW_PARAMS><GUIRECT>
        <POS_TL X_OFF="80" Y_OFF="620"/><SIZE X_OFF="60" Y_OFF="30"/></GUIRECT></WINDOW_PARAMS></WINDOW>)";
    // The raw string keeps the backslashes of the user id as they are. The wallpaper test needs
    // this relative path to show that only its last part, "Bild", becomes the file name.
    gui += R"(<WINDOW NAME="EW_WALLPAPER_1" TYPE="BUTTON" USER_ID="..\..\Bild"><WINDOW_PARAMS><GUIRECT>
        <POS_TL X_OFF="150" Y_OFF="620"/><SIZE X_OFF="60" Y_OFF="30"/></GUIRECT></WINDOW_PARAMS></WINDOW>)";
    // The two children sit inside P_BUTTONS and carry the goals FG and ST, so the pause menu test
    // can read from them which kind of game was applied.
    gui += window("P_BUTTONS", "", 300, 620, 200, 40,
                  window("P_B1", "", 0, 0, 10, 10, "", "", {"FG", "ST"}) +
                      window("P_B2", "", 20, 0, 10, 10, "", "", {"FG", "ST"}));
    gui += window("I_HG", "", 600, 620, 10, 10, "", "", {"FG", "ST", "ST_ALT"});
    // This window covers 900 to 960 across and 700 to 740 down. The wiring test expects the
    // renderer's table rectangle to match these numbers, so a change here must be repeated there.
    gui += window("I_DRAW", "", 900, 700, 60, 40, "");
    gui += window("LA_LEVELAUSWAHL", "", 500, 700, 20, 20, "", "", {"AN", "AUS"});
    gui += window("O_OptionenFrame", "", 700, 620, 10, 10, "");
    // The slider starts at 0, and position 1 stands for the display mode with index 1, which is
    // the value the options test looks for.
    gui += window("AufloesungSlider", "SLIDER", 700, 640, 100, 20, "",
                  "<SLIDER_PARAMS HORIZONTAL=\"1\" VALUE_RANGE=\"0 1\" VALUE=\"0\"/>");
    gui += window("O_TOOLTIPTYPE", "LABEL", 820, 620, 60, 20, "", "<LABEL_PARAMS TEXT=\"t\"/>");
    gui += window("O_PARTIKELSPWANMULT", "LABEL", 820, 650, 60, 20, "", "<LABEL_PARAMS TEXT=\"p\"/>");
    // The names end in 0 to 4, and the test of these boxes builds the same names, so both loops
    // must keep the same count.
    for (int i = 0; i < 5; ++i) {
        const std::string name = "O_CARDSETSET" + std::to_string(i);
        gui += window(name.c_str(), "CHECKBOX", 10 + 40 * i, 680, 30, 20, "");
    }
    // Chapter 0's level buttons, in an order unlike their names'; one label
    // that is not a button.
    for (const char* level : {"2", "10", "1", "12", "11", "3", "4", "5", "6", "7", "8", "9"}) {
        const std::string name = std::string("LA_KAP_0_LEVEL_") + level;
        gui += window(name.c_str(), "BUTTON", 10, 720, 10, 10, "");
    }
    // The name shares its prefix with the level buttons, so only its type tells it apart. If it
    // were picked up, the list of level names would hold an extra "1_LABEL".
    gui += window("LA_KAP_0_LEVEL_1_LABEL", "LABEL", 10, 740, 10, 10, "");
    int y = 10;
    for (const char* name : {"I_Undo_Start", "I_Redo_Step", "I_Redo_End"}) {
        gui += window(name, "BUTTON", 980, y, 40, 30, "", "", {"FG", "ST"});
        y += 40;
    }
    gui += "</GUI>";
    return gui;
}

// The WEITER link is triggered by the user id, not by the window name D_WEITER. It always asks for
// HAUPTMENU; where the player really ends up is decided by the game when the start menu is left.
// Escape opens PAUSEMENU only from INGAMEMENU, since no other menu has a link for that key.
const char MENUDISPATCH_MENUS[] = R"(<MENUS>
    <GUI FILE="data\GUI\ingame.gui"/>
    <GUIMENUS ACTIVE_MENU="STARTMENU">
        <GUIMENU NAME="STARTMENU" MENU_ID="1" SPEED="0">
            <GUIMENULINK NAME="WEITER"><TRIGGER_WINDOW_LCLICK>"|WEITER|"</TRIGGER_WINDOW_LCLICK>
                <ACTIVATE_MENUS>"|HAUPTMENU|"</ACTIVATE_MENUS></GUIMENULINK>
        </GUIMENU>
        <GUIMENU NAME="HAUPTMENU" MENU_ID="2" SPEED="0"/>
        <GUIMENU NAME="PROFILMENU" MENU_ID="3" SPEED="0"/>
        <GUIMENU NAME="NEUESPROFIL" MENU_ID="4" SPEED="0"/>
        <GUIMENU NAME="INGAMEMENU" MENU_ID="5" SPEED="0">
            <GUIMENULINK NAME="PAUSE"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>"|DIK_ESCAPE|"</TRIGGER_KEYCOMBO></TRIGGER_KEYS>
                <ACTIVATE_MENUS>"|PAUSEMENU|"</ACTIVATE_MENUS></GUIMENULINK>
        </GUIMENU>
        <GUIMENU NAME="PAUSEMENU" MENU_ID="6" SPEED="0"/>
        <GUIMENU NAME="FREIESSPIELMENU" MENU_ID="7" SPEED="0"/>
        <GUIMENU NAME="LEVELAUSWAHLMENU" MENU_ID="8" SPEED="0"/>
        <GUIMENU NAME="OPTIONENMENU" MENU_ID="9" SPEED="0"/>
        <GUIMENU NAME="STATISTIKENGAMEMENU" MENU_ID="10" SPEED="0"/>
        <GUIMENU NAME="X_ACHIVEMENTS_MENU_2" MENU_ID="11" SPEED="0"/>
        <GUIMENU NAME="TUTORIALMENU" MENU_ID="12" SPEED="0"/>
        <GUIMENU NAME="AUSWERTUNGMENU" MENU_ID="13" SPEED="0"/>
        <GUIMENU NAME="PROFILE_ERROR_MENU" MENU_ID="14" SPEED="0"/>
        <GUIMENU NAME="EXTRASMENUW_SAVED" MENU_ID="15" SPEED="0"/>
        <GUIMENU NAME="CREDITSMENU" MENU_ID="16" SPEED="0"/>
        <GUIMENU NAME="WALLPAPER_FOLDER" MENU_ID="17" SPEED="0"/>
    </GUIMENUS>
</MENUS>)";

class MenuDispatchGlTest : public ingametest::IngameGlTest {
protected:
    // All files have to be written before a test calls startProgram(), because the program loads
    // them as it starts. The variant deals 8 cards as two columns of 4, a number the first test
    // checks.
    void SetUp() override {
        IngameGlTest::SetUp();
        write("data/GUI/ingame.gui", menudispatchGui());
        write("data/GUI/menus.mnu", MENUDISPATCH_MENUS);
        // Two open columns that take any card: the game always has a move.
        write("data/klein.var", R"(<SOLITAER NAME="Klein" ANZAHL_KARTEN="8">
    <STAPEL NAME="LINKS" STAPELTYP="TABLEAU" POSITION_REL="1 1" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG/>
        <QUELLSTAPEL> "|LINKS|" "|RECHTS|" </QUELLSTAPEL><ZIELSTAPEL> "|LINKS|" "|RECHTS|" </ZIELSTAPEL></STAPEL>
    <STAPEL NAME="RECHTS" STAPELTYP="TABLEAU" POSITION_REL="3 1" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG/>
        <QUELLSTAPEL> "|LINKS|" "|RECHTS|" </QUELLSTAPEL><ZIELSTAPEL> "|LINKS|" "|RECHTS|" </ZIELSTAPEL></STAPEL>
</SOLITAER>)");
        // The key names of the menu links resolve through a layout.
        platform::input::setSessionKeyboardLayout(platform::input::KeyboardLayout::builtInUs());
        write("tastaturlayout.lay", "<LAYOUTS><TASTATUR_LAYOUT NAME=\"US\"/></LAYOUTS>");
        // The undo test raises a counter to 2 at most, which stays below the first goal above
        // zero, 5.
        write("data/achivement.acv",
              "<ACHIVEMENTS><ACHIVEMENT NAME=\"UNDO_USED\" GOALS=\"0 5 10 20\" UNLOCKED=\"1\"/>"
              "<ACHIVEMENT NAME=\"REDOEND_USED\" GOALS=\"0 5 10 20\" UNLOCKED=\"1\"/>"
              "<ACHIVEMENT NAME=\"SHUFFLE_USED\" GOALS=\"0 5 10 20\" UNLOCKED=\"1\"/></ACHIVEMENTS>");
    }
    Solitaire::MenuDispatchTestAccess state() { return {program()}; }
    Solitaire::SolitaireGame2& game() { return program(); }
    // This calls the game's key handler directly. The key state is left as it is and the
    // key-pressed signal is not sent, so menu links don't react; use escape() when they should.
    void pressKey(unsigned char code) {
        program().onKeyDown(Orvo::DirectInputInterface::getDirectInputState().keyState, code);
    }

    // Escape pressed: the keyboard's state, then its key-pressed signal,
    // which the menu links follow.
    static void escape() {
        // The state is set before the signal goes out, so that a listener that looks at the key
        // finds it down. Both entries are cleared afterwards, or the key would still count as held
        // in later steps. 0x80 is the bit DirectInput sets for a pressed key.
        Orvo::KeyState& keys = Orvo::DirectInputInterface::getDirectInputState().keyState;
        keys.keys[platform::input::DIK_ESCAPE] = 0x80;
        keys.newlyPressed[platform::input::DIK_ESCAPE] = 1;
        const unsigned char code = platform::input::DIK_ESCAPE;
        keys.onKeyPressed(keys, code);
        keys.keys[platform::input::DIK_ESCAPE] = 0;
        keys.newlyPressed[platform::input::DIK_ESCAPE] = 0;
    }
    // The click handler alone, as the window's click signal calls it.
    void dispatch(const wchar_t* name) {
        // A failed ASSERT leaves only this helper, not the test that called it. The check
        // therefore keeps a null window from being dereferenced, while the test goes on with its
        // next line.
        Orvo::GUIWindow* target = find(name);
        ASSERT_NE(target, nullptr) << platform::os::wideToUtf8(name);
        program().onButtonClicked(*target);
    }
    // With no active menu the result is "-", which matches none of the names in the menu file, so
    // a comparison fails with a readable message.
    static std::string activeMenu() {
        Orvo::GUIMenuN* menu = Orvo::GUIMenuManagerN::getInstance()->getActiveMenu();
        return menu != nullptr ? platform::os::wideToUtf8(menu->getName()) : "-";
    }
    // Each pause slot is one bit of the result. The tests mask with 2u, which is 1 shifted left by
    // 1 and so stands for slot 1.
    static uint32_t pauseBits() { return Orvo::OrvoEngine::getInstance()->getPerfTimer()->getPauseBits(); }
    // An achievement that was not found gives -1.0, which keeps it apart from one that exists and
    // still stands at 0.
    static double achivementValue(const wchar_t* name) {
        Solitaire::Achivement* achivement = Solitaire::AchivementManager::getInstance().find(name);
        return achivement != nullptr ? achivement->getValue() : -1.0;
    }
    // This reads the goal a window is heading for, so a test can check the choice a menu change
    // made. A missing window gives "-", which is no goal in the test GUI.
    static std::wstring goalOf(const wchar_t* name) {
        Orvo::GUIWindow* w = find(name);
        return w != nullptr ? w->getTargetGoal().name : L"-";
    }
    // A free game dealt on the table.
    void dealFreeGame() {
        // The order matters: a profile is made active, then the variant is selected, and only then
        // can the game be dealt from it. A result of 1 from startGame() means that the deal
        // worked.
        activeProfile();
        ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"Frei", L"Klein", L"Standard"));
        ASSERT_EQ(program().startGame(false, false, L"5", false, false), 1);
    }

private:
};

// ------------------------------------------------------------ the program

TEST_F(MenuDispatchGlTest, FromTheStartMenuThroughANewProfileToAGameThenEscapeAndOutThroughThePauseMenu) {
    startProgram();
    ASSERT_EQ(activeMenu(), "STARTMENU");

    // First start: no profile, so leaving the start menu asks for one and
    // the menu tutorials wait for the next input.
    clickOn(L"D_WEITER");
    EXPECT_EQ(activeMenu(), "NEUESPROFIL");
    EXPECT_TRUE(state().firstProfilePending());
    EXPECT_TRUE(state().menuTutorialsDeferred());
    pressKey(0x1E);
    EXPECT_FALSE(state().menuTutorialsDeferred());

    // The profile made, a free game chosen: the start button deals it.
    activeProfile();
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"Frei", L"Klein", L"Standard"));
    clickOn(L"FG_StartButton");
    EXPECT_EQ(activeMenu(), "INGAMEMENU");
    // All 8 cards of the small variant must be on the table, 4 in each of its two columns.
    EXPECT_EQ(Solitaire::Kartenmanager::getInstance()->getCards().size(), 8u);
    EXPECT_EQ(state().musicKind(), 2);

    // Escape pauses: the game clock's slot 1 holds while the pause menu
    // shows.
    escape();
    EXPECT_EQ(activeMenu(), "PAUSEMENU");
    EXPECT_NE(pauseBits() & 2u, 0u);

    // Leaving the game from the pause menu: the free-game menu, the game
    // marked as left, the clock running again.
    clickOn(L"P_ENDE");
    EXPECT_EQ(activeMenu(), "FREIESSPIELMENU");
    EXPECT_TRUE(state().gameLeft());
    EXPECT_EQ(pauseBits() & 2u, 0u);
}

TEST_F(MenuDispatchGlTest, LeavingTheStartMenuGoesWhereTheProfilesAllow) {
    struct Case {
        const char* what;
        int profiles;
        bool active;
        const char* menu;
    };
    const Case cases[] = {
        {"no profile at all", 0, false, "NEUESPROFIL"},
        {"profiles, none active", 2, false, "PROFILMENU"},
        {"an active profile", 1, true, "HAUPTMENU"},
    };
    startProgram();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The profile manager is shared by all rounds of the loop, so the profiles of the round
        // before are removed first. Taking the entry at index 0 each time empties the list
        // whatever its length.
        Solitaire::ProfilManager& profiles = Solitaire::ProfilManager::getInstance();
        while (profiles.getProfilCount() > 0) profiles.removeProfil(profiles.getProfil(0));
        for (int i = 0; i < c.profiles; ++i) profiles.addProfil(new Solitaire::Profil(L"P" + std::to_wstring(i)));
        profiles.setActiveProfil(c.active ? profiles.getProfil(0) : nullptr);
        // The first case sets both flags. Without this reset the later cases would still see true
        // and fail, although they don't ask for a new profile.
        state().firstProfilePending() = false;
        state().menuTutorialsDeferred() = false;
        // A menu shown again counts as leaving it: start from another one.
        activate(L"CREDITSMENU");
        activate(L"STARTMENU");
        // HAUPTMENU is what the link would ask for, but the menu that is active afterwards is the
        // one the game chose: NEUESPROFIL or PROFILMENU in the first two cases, and HAUPTMENU only
        // with an active profile.
        activate(L"HAUPTMENU");
        EXPECT_EQ(activeMenu(), c.menu);
        EXPECT_EQ(state().firstProfilePending(), c.profiles == 0);
        EXPECT_EQ(state().menuTutorialsDeferred(), c.profiles == 0);
    }
}

// ------------------------------------------------------------ menu changes

TEST_F(MenuDispatchGlTest, EachMenuChoosesItsMusicAndOnlyAChangeSwitchesIt) {
    startProgram();
    activeProfile();
    activate(L"HAUPTMENU");
    struct Case {
        const wchar_t* menu;
        int32_t kind;
        bool restartAfter;  // the restart flag is used by a switch only
    };
    // The cases build on each other, so their order counts. Going from PAUSEMENU back to
    // INGAMEMENU keeps kind 2, so no switch uses up the restart flag and it stays true;
    // LEVELAUSWAHLMENU then changes 2 to 1 and clears it. AUSWERTUNGMENU likewise leaves it set
    // while the kind stays 0, until INGAMEMENU changes 0 to 2.
    const Case cases[] = {
        {L"INGAMEMENU", 2, false},
        {L"PAUSEMENU", 2, false},
        {L"INGAMEMENU", 2, true},
        {L"LEVELAUSWAHLMENU", 1, false},
        {L"X_ACHIVEMENTS_MENU_2", 0, false},
        {L"OPTIONENMENU", 0, false},
        {L"AUSWERTUNGMENU", 0, true},
        {L"INGAMEMENU", 2, false},
        {L"CREDITSMENU", 0, false},
        {L"STATISTIKENGAMEMENU", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::os::wideToUtf8(c.menu));
        activate(c.menu);
        EXPECT_EQ(state().musicKind(), c.kind);
        EXPECT_EQ(state().musicRestart(), c.restartAfter);
    }
}

TEST_F(MenuDispatchGlTest, ThePauseMenuHoldsTheGameClockAndShowsItsButtonsForTheKindOfGame) {
    startProgram();
    activeProfile();
    for (const bool story : {false, true}) {
        SCOPED_TRACE(story ? "campaign" : "free game");
        // The flag has to be set before the pause menu opens, because the buttons get their goal,
        // ST or FG, at that moment.
        state().storyMode() = story;
        activate(L"INGAMEMENU");
        EXPECT_EQ(pauseBits() & 2u, 0u);
        activate(L"PAUSEMENU");
        EXPECT_NE(pauseBits() & 2u, 0u);
        EXPECT_EQ(goalOf(L"P_B1"), story ? L"ST" : L"FG");
        EXPECT_EQ(goalOf(L"P_B2"), story ? L"ST" : L"FG");
        activate(L"INGAMEMENU");
        EXPECT_EQ(pauseBits() & 2u, 0u);
    }
    // The in-game buttons follow the selected category.
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"Frei", L"Klein", L"Standard"));
    // INGAMEMENU is already active here, so the test goes through HAUPTMENU to enter it afresh
    // with the new selection. The loop above last set storyMode() to true, yet FG is expected,
    // which shows that these buttons follow the category and not that flag.
    activate(L"HAUPTMENU");
    activate(L"INGAMEMENU");
    EXPECT_EQ(goalOf(L"I_Undo_Step"), L"FG");
    EXPECT_EQ(goalOf(L"I_HG"), L"FG");
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_0"));
    activate(L"HAUPTMENU");
    activate(L"INGAMEMENU");
    EXPECT_EQ(goalOf(L"I_Undo_Step"), L"ST");
    EXPECT_EQ(goalOf(L"I_HG"), L"ST");
}

TEST_F(MenuDispatchGlTest, OpeningAMenuManyTimesKeepsOneConnectionPerSignal) {
    startProgram();
    activeProfile();
    Orvo::GUIWindow* frame = find(L"O_OptionenFrame");
    ASSERT_NE(frame, nullptr);
    // The count is taken before the options menu is opened for the first time. Four openings may
    // add one connection in total; connecting anew on each of them would give before + 4 and run
    // the handler several times per signal.
    const size_t before = frame->goalReached.connection_count();
    for (int i = 0; i < 4; ++i) {
        activate(L"HAUPTMENU");
        activate(L"OPTIONENMENU");
    }
    EXPECT_EQ(frame->goalReached.connection_count(), before + 1);
}

TEST_F(MenuDispatchGlTest, TheOptionsKeepTheResolutionSliderWhenTheModeInEffectIsNotListed) {
    startProgram();
    activeProfile();
    auto* slider = dynamic_cast<Orvo::GUISlider*>(find(L"AufloesungSlider"));
    ASSERT_NE(slider, nullptr);
    // The test selects index 1, which exists only when at least two modes are listed. The ASSERT
    // stops the test here instead of letting it go on with a missing mode.
    ASSERT_GE(state().modeCount(), 2u) << "the test needs at least two display modes";
    activate(L"HAUPTMENU");
    // A listed mode: the slider shows it.
    state().currentModeIndex() = 1;
    activate(L"OPTIONENMENU");
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    // An inexact match (-1) once picked the largest mode through the
    // unsigned conversion; now the slider stays where it was.
    activate(L"HAUPTMENU");
    // The first half left the slider at 1, so it is moved to 0 by hand. If opening the menu wrote
    // the old value or the last index, the check for 0 would fail.
    slider->setValue(0.0f);
    state().currentModeIndex() = -1;
    activate(L"OPTIONENMENU");
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
}

TEST_F(MenuDispatchGlTest, TheLevelPanelClosesWhenTheMapIsLeftButNotForTheTutorialMenu) {
    startProgram();
    activeProfile();
    Orvo::GUIWindow* panel = find(L"LA_LEVELAUSWAHL");
    ASSERT_NE(panel, nullptr);
    struct Case {
        const wchar_t* next;
        const wchar_t* goal;
    };
    // Only a real departure from the map closes the panel: the tutorial menu and the level select
    // itself keep AN, while HAUPTMENU sets AUS.
    for (const Case& c : {Case{L"TUTORIALMENU", L"AN"}, Case{L"LEVELAUSWAHLMENU", L"AN"}, Case{L"HAUPTMENU", L"AUS"}}) {
        SCOPED_TRACE(platform::os::wideToUtf8(c.next));
        activate(L"HAUPTMENU");
        activate(L"LEVELAUSWAHLMENU");
        // The goal is set anew in each round and only after the level select is open, so neither
        // an earlier round nor the opening of the menu can decide the result.
        panel->setGoal(L"AN");
        activate(c.next);
        EXPECT_EQ(goalOf(L"LA_LEVELAUSWAHL"), c.goal);
    }
}

// ------------------------------------------------------------ buttons

TEST_F(MenuDispatchGlTest, HelpPageButtonsReadThePageFromTheirNames) {
    startProgram();
    struct Case {
        const wchar_t* button;
        int32_t page;
    };
    // The number in "S12" is read with both digits, and in "S3_P1" reading stops at the 3, so the
    // part after it does not count. A name without a page number gives -1. Each expected page
    // differs from the one before, so a click that changed nothing would be noticed.
    for (const Case& c : {Case{L"H_HELP_S12", 12}, Case{L"H_HELP_S3_P1", 3}, Case{L"H_HELP_CREDITS", -1}}) {
        SCOPED_TRACE(platform::os::wideToUtf8(c.button));
        dispatch(c.button);
        EXPECT_EQ(state().helpPage(), c.page);
    }
}

TEST_F(MenuDispatchGlTest, TheNewProfileButtonRefusesATwentiethProfile) {
    startProgram();
    Solitaire::ProfilManager& profiles = Solitaire::ProfilManager::getInstance();
    // The button compares the number of profiles at the moment of the click. With the 19 added
    // here, P0 to P18, it still opens NEUESPROFIL; once P19 makes it 20, it opens
    // PROFILE_ERROR_MENU.
    for (int i = 0; i < 19; ++i) profiles.addProfil(new Solitaire::Profil(L"P" + std::to_wstring(i)));
    activate(L"PROFILMENU");
    dispatch(L"P_NEUButton");
    EXPECT_EQ(activeMenu(), "NEUESPROFIL");
    profiles.addProfil(new Solitaire::Profil(L"P19"));
    // Going back to PROFILMENU makes sure that the menu checked below is the result of the second
    // click and not left over from the first.
    activate(L"PROFILMENU");
    dispatch(L"P_NEUButton");
    EXPECT_EQ(activeMenu(), "PROFILE_ERROR_MENU");
}

TEST_F(MenuDispatchGlTest, UndoCountsOnlyWhenItChangedTheGameAndShuffleAlwaysCounts) {
    startProgram();
    dealFreeGame();
    Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
    ASSERT_EQ(table.getStatus(), Solitaire::GAME_RUNNING);
    // Right after the deal there is nothing to undo or redo.
    dispatch(L"I_Undo_Step");
    dispatch(L"I_Redo_End");
    EXPECT_EQ(achivementValue(L"UNDO_USED"), 0.0);
    EXPECT_EQ(achivementValue(L"REDOEND_USED"), 0.0);
    // A recorded step can be undone and redone: both count.
    table.saveUndoStep();
    ASSERT_EQ(table.getStatus(), Solitaire::GAME_RUNNING);
    dispatch(L"I_Undo_Step");
    EXPECT_EQ(achivementValue(L"UNDO_USED"), 1.0);
    // The redo that succeeds raises two counters: UNDO_USED goes from 1 to 2 and REDOEND_USED from
    // 0 to 1. UNDO_USED therefore counts redo steps as well.
    dispatch(L"I_Redo_End");
    EXPECT_EQ(achivementValue(L"UNDO_USED"), 2.0);
    EXPECT_EQ(achivementValue(L"REDOEND_USED"), 1.0);
    dispatch(L"I_Shuffle");
    EXPECT_EQ(achivementValue(L"SHUFFLE_USED"), 1.0);
}

TEST_F(MenuDispatchGlTest, TheTooltipAndParticleLabelsCycleThroughTheirChoices) {
    startProgram();
    Solitaire::StyleManager& styles = Solitaire::StyleManager::getInstance();
    ASSERT_NE(state().tooltipTypeLabel(), nullptr);
    const int32_t first = styles.getTooltipType();
    std::vector<int32_t> seen;
    // Three clicks must come back to the first type, and neither of the first two may show it. A
    // cycle of only two types would be back after the second click and fail at seen[1].
    for (int i = 0; i < 3; ++i) {
        game().onButtonClicked(*state().tooltipTypeLabel());
        seen.push_back(styles.getTooltipType());
    }
    EXPECT_EQ(seen.back(), first);
    EXPECT_NE(seen[0], first);
    EXPECT_NE(seen[1], first);

    ASSERT_NE(state().particleAmountLabel(), nullptr);
    // A known start makes the order checkable: from 1.0 the clicks give 0.0, then 0.5, then 1.0
    // again. These values are exact as floats, so the vectors can be compared directly.
    styles.setPartikelSpawnMult(1.0f);
    std::vector<float> amounts;
    for (int i = 0; i < 3; ++i) {
        game().onButtonClicked(*state().particleAmountLabel());
        amounts.push_back(styles.getPartikelSpawnMult());
    }
    EXPECT_EQ(amounts, (std::vector<float>{0.0f, 0.5f, 1.0f}));
}

TEST_F(MenuDispatchGlTest, ContinuingAfterALeftCampaignLevelReturnsToTheLevelSelect) {
    startProgram();
    activeProfile();
    struct Case {
        const char* what;
        bool story, left, next;
        const char* menu;
    };
    // The middle case has a next level and still returns to the level select, because the level
    // was left. The free game ignores hasNextLevel and goes back to its own menu.
    const Case cases[] = {
        {"free game", false, false, true, "FREIESSPIELMENU"},
        {"campaign level left with P_ENDE", true, true, true, "LEVELAUSWAHLMENU"},
        {"campaign level without a next level", true, false, false, "LEVELAUSWAHLMENU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activate(L"AUSWERTUNGMENU");
        // The flags are set after the menu change, so nothing that happens while AUSWERTUNGMENU
        // opens can alter the case. The click handler reads them afterwards.
        state().storyMode() = c.story;
        state().gameLeft() = c.left;
        state().hasNextLevel() = c.next;
        dispatch(L"A_NEXT");
        EXPECT_EQ(activeMenu(), c.menu);
    }
}

TEST_F(MenuDispatchGlTest, AWallpaperButtonWritesItsPictureOnlyWhenLoadedAndOnlyIntoTheWallpaperFolder) {
    startProgram();
    activeProfile();
    const std::filesystem::path folder = userFolder() / "Wallpapers";
    // Leaving the wallpaper menu opens the folder the buttons write into.
    activate(L"HAUPTMENU");
    activate(L"WALLPAPER_FOLDER");
    activate(L"HAUPTMENU");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // No texture of that name: nothing is written, no menu opens.
    dispatch(L"EW_WALLPAPER_1");
    EXPECT_FALSE(std::filesystem::exists(folder / "Bild.png"));
    EXPECT_EQ(activeMenu(), "HAUPTMENU");

    // Loaded: written under the plain name of its user id (the "..\"
    // parts dropped), then the saved menu opens.
    auto texture = Orvo::Ref<Orvo::Texture2D>::adopt(new Orvo::Texture2D());
    // The texture is looked up by the button's window name, while the file name comes from the
    // user id. Both names are needed, and they differ on purpose so that a mix-up shows.
    texture->setName(L"EW_WALLPAPER_1");
    ASSERT_TRUE(texture->create(4, 4, 1, 0, platform::gfx::FMT_A8R8G8B8, platform::gfx::POOL_MANAGED));
    // The local reference keeps the texture alive until the test ends, so it is still there when
    // the click handler looks it up.
    ASSERT_TRUE(Orvo::D3DInterface::getInstance().getTextureManager()->addTexture(texture.get()));
    dispatch(L"EW_WALLPAPER_1");
    EXPECT_TRUE(std::filesystem::exists(folder / "Bild.png"));
    // Taken literally, "..\..\Bild" climbs from the Wallpapers folder over the user folder into
    // its parent. That is where the picture would land if the path parts were not dropped.
    EXPECT_FALSE(std::filesystem::exists(userFolder().parent_path() / "Bild.png"));
    EXPECT_EQ(activeMenu(), "EXTRASMENUW_SAVED");
}

TEST_F(MenuDispatchGlTest, TheHighscoreButtonsActOnTheEditedEntryAndTheResetEmptiesTheList) {
    startProgram();
    activeProfile();
    Solitaire::SolitaireManager& catalogue = Solitaire::SolitaireManager::getInstance();
    ASSERT_TRUE(catalogue.selectVariant(L"Frei", L"Klein", L"Standard"));
    // This is a reference to the variant's own list, so entries added here are seen by the
    // handlers and their deletions show up here at once.
    Solitaire::HighscoreList& list = catalogue.getCurrentVariant()->highscores;
    for (const wchar_t* number : {L"111", L"222", L"333"}) {
        list.push_back(Orvo::Ref<Solitaire::HighscoreEintrag>::adopt(
            new Solitaire::HighscoreEintrag(L"Anna", 100.0f, number, nullptr)));
    }
    activate(L"HAUPTMENU");

    // The seed of the entry goes into the free game's number field.
    state().editedHighscore() = list[1].get();
    dispatch(L"HSE_COPYSEED");
    EXPECT_EQ(menudispatchText(L"FG_SEED"), L"222");
    EXPECT_EQ(activeMenu(), "STATISTIKENGAMEMENU");

    // Deleting takes out just that entry; the others keep their order.
    activate(L"HAUPTMENU");
    // The entry to delete is still the one set for the seed copy, since copying leaves the pointer
    // in place. HAUPTMENU comes first so that the menu checked at the end is opened by this click.
    dispatch(L"HSE_DELETE");
    // Once the entry has left the list, a pointer kept to it could refer to a destroyed object, so
    // the handler must set it to null.
    EXPECT_EQ(state().editedHighscore(), nullptr);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->getGameName(), L"111");
    EXPECT_EQ(list[1]->getGameName(), L"333");
    EXPECT_EQ(activeMenu(), "STATISTIKENGAMEMENU");

    // An entry that is not in the list deletes nothing.
    auto stranger =
        Orvo::Ref<Solitaire::HighscoreEintrag>::adopt(new Solitaire::HighscoreEintrag(L"Bert", 5.0f, L"999", nullptr));
    // The reference in stranger keeps the entry alive during the click. The handler has to search
    // the list for this very entry and leave the two others alone when it finds no match.
    state().editedHighscore() = stranger.get();
    dispatch(L"HSE_DELETE");
    EXPECT_EQ(list.size(), 2u);

    dispatch(L"STG_RESET");
    EXPECT_TRUE(list.empty());
}

// ------------------------------------------------------------ wiring

TEST_F(MenuDispatchGlTest, TheWiringFindsTheWindowsAndConnectsTheClickHandlerOnce) {
    startProgram();
    EXPECT_EQ(state().cardTooltipWindow(), find(L"TMPWINDOW"));
    // Null is the expected result with this test GUI, so the wiring has to get through without
    // this window.
    EXPECT_EQ(state().randMenuWindow(), nullptr);
    // The table is drawn in its window.
    const Orvo::FRect table = state().renderer().getTableRect();
    // The numbers come from I_DRAW in the test GUI: its left edge is 900, and its top at 700 plus
    // a height of 40 gives the lower edge of 740.
    EXPECT_FLOAT_EQ(table.x_min, 900.0f);
    EXPECT_FLOAT_EQ(table.y_max, 740.0f);
    // The click dispatcher is the one connection of this game on a plain
    // window, also after wiring again.
    Orvo::GUIWindow* button = find(L"P_NEUSTART");
    ASSERT_NE(button, nullptr);
    // The count is taken after the wiring done at program start. A second wiring must leave it
    // unchanged; with a doubled connection each click would be handled twice.
    const size_t clicks = button->leftClicked.connection_count();
    state().connectAgain();
    EXPECT_EQ(button->leftClicked.connection_count(), clicks);
    // The tip's cool-down runs toward ten seconds from the start.
    EXPECT_TRUE(state().tipCooldown().active);
    // These counts are read after the second wiring, so they also show that the cool-down's
    // handlers were not connected twice.
    EXPECT_EQ(state().tipCooldown().reachedEnd.connection_count(), 1u);
    EXPECT_EQ(state().tipCooldown().changed.connection_count(), 1u);
}

TEST_F(MenuDispatchGlTest, TheCardSetSetBoxesActAsOneChoice) {
    startProgram();
    // The checked state belongs to the button inside the checkbox, so that button is returned. A
    // window that is missing or of another type gives null, which the first loop catches before
    // the button is used.
    auto button = [](int i) {
        auto* box = dynamic_cast<Orvo::GUICheckbox*>(find((L"O_CARDSETSET" + std::to_wstring(i)).c_str()));
        return box != nullptr ? box->getButton() : nullptr;
    };
    int checked = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(button(i), nullptr);
        checked += button(i)->isChecked() ? 1 : 0;
    }
    EXPECT_EQ(checked, 1);
    // The box picked must be one that is not checked yet, so that checking it is a real change. If
    // box 0 is checked, box 3 is taken; in any other case box 0 is free.
    const int other = button(0)->isChecked() ? 3 : 0;
    button(other)->setChecked(true);
    checked = 0;
    // The count of one together with the check of the new box proves that the earlier choice was
    // cleared.
    for (int i = 0; i < 5; ++i) checked += button(i)->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(button(other)->isChecked());
}

TEST_F(MenuDispatchGlTest, AChaptersLevelButtonsAreListedInPlainNameOrder) {
    startProgram();
    // The layout has one entry per chapter, and only chapter 0 has level buttons here. The ASSERT
    // also protects the access to index 0 below.
    ASSERT_EQ(state().campaignLayout().size(), 1u);
    std::vector<std::string> names;
    for (Orvo::GUIWindow* level : state().campaignLayout()[0]) {
        names.push_back(platform::os::wideToUtf8(level->getName()).substr(std::string("LA_KAP_0_LEVEL_").size()));
    }
    // Names are compared as text, character by character, so "10", "11" and "12" come before "2".
    // The twelve entries also show that the order in the GUI file has no influence and that the
    // label was left out.
    EXPECT_EQ(names, (std::vector<std::string>{"1", "10", "11", "12", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

}  // namespace
