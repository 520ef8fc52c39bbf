#pragma once
// The in-game tests' table: a working folder with the data a game needs (a
// GUI with the in-game windows behind "data\GUI\menus.mnu", the texts, the
// styles, a catalogue with a free game and a campaign level, a small rules
// file), the program started as far as the engine, and the game object
// loaded from that folder. The access struct stands in for the control
// wiring: it hands the windows to the game and shows its state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/app_info.h"
#include "engine/core/config_format.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "platform/os/text.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/program_start.h"
#include "game/app/solitaire_game2.h"
#include "game/app/tests/app_test_support.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "platform/window/window.h"

namespace Solitaire {

// Reaches the game's private state the way the control wiring and the
// per-frame update do.
struct SolitaireGame2TestAccess {
    SolitaireGame2& g;

    // The windows the control wiring looks up once by name.
    void wireWindows() {
        Orvo::GUISystem& gui = *g.guiSystem;
        g.cardTooltipWindow = gui.findWindow(L"TMPWINDOW");
        g.endGameButton = gui.findWindow(L"I_END_GAME");
        g.pointsWindow = gui.findWindow(L"I_Points");
        g.points2Window = gui.findWindow(L"I_Points2");
        g.multiplierWindow = gui.findWindow(L"I_Multiplier");
        g.timeWindow = gui.findWindow(L"I_Time");
        g.comboWindow = gui.findWindow(L"I_Combo");
        g.comboGoalWindow = gui.findWindow(L"I_ComboANI");
        g.itemWindow = gui.findWindow(L"I_Item");
        g.itemGoalWindow = gui.findWindow(L"I_ItemANI");
        g.tipButton = dynamic_cast<Orvo::GUIProgressBar*>(gui.findWindow(L"I_TIPP"));
        g.helpPanel = gui.findWindow(L"I_Help");
        g.gameNameLabel = gui.findWindow(L"I_GameName");
        g.godsWindow = gui.findWindow(L"I_GODS");
        g.godBars.clear();
        for (int i = 1; i <= 4; ++i) {
            g.godBars.push_back(dynamic_cast<Orvo::GUIProgressBar*>(gui.findWindow(L"I_GODS_" + std::to_wstring(i))));
        }
    }

    bool& cardDragActive() { return g.cardDragActive; }
    bool& menuTutorialsDeferred() { return g.menuTutorialsDeferred; }
    bool& medalPresentationActive() { return g.medalPresentationActive; }
    bool& medalSkipRequested() { return g.medalSkipRequested; }
    float& medalTimer() { return g.medalTimer; }
    float& gameNamePresenceTarget() { return g.gameNamePresenceTarget; }
    float& helpPresenceTarget() { return g.helpPresenceTarget; }
    bool& helpPending() { return g.helpPending; }
    bool& storyMode() { return g.storyMode; }
    std::wstring& gameNumber() { return g.gameNumber; }
    int32_t& musicKind() { return g.musicKind; }
    bool musicAvailable() const { return g.musicAvailable; }
    uint32_t mp3TrackIndex() const { return g.mp3TrackIndex; }
    Orvo::PlayingSoundCue* fallbackMusicCue() const { return g.fallbackMusicCue.get(); }
    Orvo::PlayingSoundCue* menuMusicCue() const { return g.menuMusicCue.get(); }
    float stdMusicFadeValue() const { return g.stdMusicFade.value; }
    float storyMusicFadeValue() const { return g.storyMusicFade.value; }
    Orvo::PlayingSoundCue* storyCue() const { return g.storyCue.get(); }
    bool cardTooltipShown() const { return g.cardTooltipShown; }
    Orvo::Interpolation<float, float>& tipCooldown() { return g.tipCooldown; }
    float tipReminderTimer() const { return g.tipReminderTimer; }
    Profil::Kapitel*& currentKapitel() { return g.currentKapitel; }
    SolitaireRenderer& renderer() { return g.renderer; }
    SolitaireCamera& camera() { return g.camera; }
    // Texts the in-game displays looked up and formatted so far.
    uint64_t ingameTextLookups() const { return g.ingameDisplayMemo.lookups; }
};

}  // namespace Solitaire

namespace ingametest {

// The windows of the in-game display and a button "T_KNOPF" for the input
// routing. Every window has the goals the game switches.
inline std::string goals(std::initializer_list<const char*> names) {
    std::string out;
    for (const char* name : names) {
        out += std::string("<ANIMATION_GOAL NAME=\"") + name + "\" SPEED=\"0\"/>";
    }
    return out;
}

inline std::string window(const char* name, const char* type, int x, int y, int w, int h, const std::string& inner,
                          const std::string& params = "", std::initializer_list<const char*> goalNames = {}) {
    return std::string("<WINDOW NAME=\"") + name + "\"" + (type[0] ? std::string(" TYPE=\"") + type + "\"" : "") +
           "><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"" + std::to_string(x) + "\" Y_OFF=\"" + std::to_string(y) +
           "\"/><SIZE X_OFF=\"" + std::to_string(w) + "\" Y_OFF=\"" + std::to_string(h) + "\"/></GUIRECT>" +
           goals(goalNames) + "</WINDOW_PARAMS>" + params + inner + "</WINDOW>";
}

inline std::string label(const char* name, const char* textId, int x = 0, int y = 0,
                         std::initializer_list<const char*> goalNames = {}) {
    return window(name, "LABEL", x, y, 200, 30, "", std::string("<LABEL_PARAMS TEXT_ID=\"") + textId + "\"/>",
                  goalNames);
}

inline std::string ingameGui() {
    std::string gui = "<GUI>";
    gui += window("T_KNOPF", "BUTTON", 10, 10, 100, 40, "",
                  "<BUTTON_PARAMS><LABEL_PARAMS TEXT=\"Knopf\"/></BUTTON_PARAMS>");
    gui += window("TMPWINDOW", "", -1000, -1000, 40, 40, "");
    gui += label("I_GameName", "T_GAMENAME", 300, 10, {"AN", "AUS"});
    gui += window("I_Help", "", 300, 60, 300, 100, label("I_HelpText", "T_HELP"), "", {"AN", "AUS", "CENTER"});
    gui += label("I_LevelName", "T_LEVELNAME", 300, 200);
    gui += label("I_Points", "T_POINTS", 300, 240);
    gui += label("I_Points2", "T_POINTS2", 300, 280);
    gui += label("I_Combo", "T_COMBO", 300, 320);
    gui += label("I_Item", "T_ITEM", 300, 360);
    gui += label("I_Multiplier", "T_MULTIPLIER", 560, 240);
    gui += label("I_Time", "T_TIME", 560, 280);
    gui += window("I_ComboANI", "", 520, 320, 20, 20, "", "", {"NIX", "BRONZE", "SILBER", "GOLD", "WEG"});
    gui += window("I_ItemANI", "", 520, 360, 20, 20, "", "", {"NIX", "BRONZE", "SILBER", "GOLD", "WEG"});
    gui += window("I_END_GAME", "BUTTON", 300, 400, 80, 30, "", "", {"AN", "AUS"});
    gui += window("I_GODS", "", 600, 400, 200, 40, "", "", {"AN", "AUS"});
    for (const char* god : {"I_GODS_1", "I_GODS_2", "I_GODS_3", "I_GODS_4"}) {
        gui += window(god, "PROGRESSBAR", 600, 450, 40, 10, "",
                      "<PROGRESSBAR_PARAMS MAX_WERT=\"100\" AKT_WERT=\"0\" TYP=\"LEFT_RIGHT\"/>", {"AN", "AUS"});
    }
    gui += label("FG_SEED", "T_SEED", 10, 500);
    std::string marks;
    for (const char* mark : {"I_PROGRESS_BRONZE", "I_PROGRESS_SILBER", "I_PROGRESS_GOLD"}) {
        marks += std::string("<WINDOW NAME=\"") + mark +
                 "\"><WINDOW_PARAMS><GUIRECT><POS_TL X_REL=\"0\" Y_REL=\"0\"/><SIZE X_REL=\"1\" Y_REL=\"0.1\"/>"
                 "</GUIRECT></WINDOW_PARAMS></WINDOW>";
    }
    gui += window("I_PROGRESS_BAR", "PROGRESSBAR", 800, 100, 20, 300, marks,
                  "<PROGRESSBAR_PARAMS MAX_WERT=\"10\" AKT_WERT=\"0\" TYP=\"LEFT_RIGHT\"/>");
    gui += window("I_PROGRESS_BAR2", "PROGRESSBAR", 830, 100, 20, 300, "",
                  "<PROGRESSBAR_PARAMS MAX_WERT=\"10\" AKT_WERT=\"0\" TYP=\"LEFT_RIGHT\"/>");
    gui += window("I_TIPP", "PROGRESSBAR", 600, 500, 60, 20, "",
                  "<PROGRESSBAR_PARAMS MAX_WERT=\"1\" AKT_WERT=\"1\" TYP=\"LEFT_RIGHT\"/>");
    gui += "</GUI>";
    return gui;
}

inline const char INGAME_MENUS[] = R"(<MENUS>
    <GUI FILE="data\GUI\ingame.gui"/>
    <GUIMENUS ACTIVE_MENU="STARTMENU">
        <GUIMENU NAME="STARTMENU" MENU_ID="1" SPEED="0"/>
        <GUIMENU NAME="INGAMEMENU" MENU_ID="2" SPEED="0"/>
    </GUIMENUS>
</MENUS>)";

inline const char INGAME_TEXTS[] = R"(<TEXTE DEF_LANGUAGE="DE">
    <TEXT NAME="T_GAMENAME" LANG="DE">"|Level: %s|"</TEXT>
    <TEXT NAME="T_HELP" LANG="DE">"|Hilfe|"</TEXT>
    <TEXT NAME="T_LEVELNAME" LANG="DE">"|-|"</TEXT>
    <TEXT NAME="INGAME_LEVELNAME_FG" LANG="DE">"|Frei: %s|"</TEXT>
    <TEXT NAME="INGAME_LEVELNAME_STORY" LANG="DE">"|%s - %s|"</TEXT>
    <TEXT NAME="T_POINTS" LANG="DE">"|%.0f|"</TEXT>
    <TEXT NAME="T_POINTS2" LANG="DE">"|%s|"</TEXT>
    <TEXT NAME="T_POINTS2" LANG="EN">"|%s|"</TEXT>
    <TEXT NAME="T_COMBO" LANG="DE">"|combo %u best %u|"</TEXT>
    <TEXT NAME="T_COMBO_GOAL" LANG="DE">"|combo %u next %u|"</TEXT>
    <TEXT NAME="T_COMBO_GOAL" LANG="EN">"|EN combo %u next %u|"</TEXT>
    <TEXT NAME="T_ITEM" LANG="DE">"|items %u of %u|"</TEXT>
    <TEXT NAME="T_TIME" LANG="DE">"|Zeit: %.0f s|"</TEXT>
    <TEXT NAME="T_TIME" LANG="EN">"|Time: %.1f s|"</TEXT>
    <TEXT NAME="T_ITEM_GOAL" LANG="DE">"|items %u next %u|"</TEXT>
    <TEXT NAME="T_SEED" LANG="DE">"|Spielnummer eingeben|"</TEXT>
    <TEXT NAME="CAT_FREI" LANG="DE">"|Frei|"</TEXT>
    <TEXT NAME="GAME_KLEIN" LANG="DE">"|Klein|"</TEXT>
    <TEXT NAME="VAR_Standard" LANG="DE">"|Klein, Standard|"</TEXT>
    <TEXT NAME="GAME_KAPITEL" LANG="DE">"|Kapitel 1|"</TEXT>
    <TEXT NAME="VAR_LEVEL" LANG="DE">"|Der Anfang|"</TEXT>
    <TEXT NAME="NAME_LEVEL" LANG="DE">"|Erster Tag|"</TEXT>
    <TEXT NAME="T_HILFE_KLEIN" LANG="DE">"|So spielt man|"</TEXT>
    <TEXT NAME="T_HILFE_LEVEL" LANG="DE">"|Das erste Level|"</TEXT>
    <TEXT NAME="INGAME_POINTS_TIPP_STORY" LANG="DE">"|Gold %.0f, Silber %.0f, Bronze %.0f|"</TEXT>
</TEXTE>)";

// The start tutorials' texts, as the help panel shows them.
inline const char INGAME_ENGINE_TUTORIALS[] = R"(<TUTORIAL><VORLAGEN>
    <STRIP_VORLAGE NAME="SV"><PAGE NAME="Intro"/></STRIP_VORLAGE><PAGE_VORLAGE NAME="PV"/>
</VORLAGEN></TUTORIAL>)";
inline const char INGAME_GAME_TUTORIALS[] = R"(<TUTORIALS>
    <USER_TUTORIAL NAME="HILFE_KLEIN" STRIP="SV">
        <TUTORIAL_PAGE NAME="P1" PAGE="PV" USE_MODE="LONG"><TEXT TEXT_ID="T_HILFE_KLEIN"/></TUTORIAL_PAGE>
    </USER_TUTORIAL>
    <USER_TUTORIAL NAME="HILFE_LEVEL" STRIP="SV">
        <TUTORIAL_PAGE NAME="P1" PAGE="PV" USE_MODE="LONG"><TEXT TEXT_ID="T_HILFE_LEVEL"/></TUTORIAL_PAGE>
    </USER_TUTORIAL>
</TUTORIALS>)";

inline const char INGAME_STYLES[] = R"(<STYLES STYLE_PARAM="0.25" SCALE_PARAM="0.5" ACTUAL_GAMESTYLE="Normal">
    <KARTENSET FILE="data\a.kset"/>
    <STYLE NAME="Tisch"/>
    <GAMESTYLE NAME="Normal"/>
</STYLES>)";

inline const char INGAME_RULES[] = R"(<SOLITAER NAME="Klein" ANZAHL_KARTEN="8">
    <STAPEL NAME="LINKS" POSITION_REL="1 1" INIT_KARTEN_VERDECKT="4" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="ZIEL" STAPELTYP="BASIS" POSITION_REL="3 1" IS_ZIELSTAPEL="1"><ANORDNUNG/></STAPEL>
</SOLITAER>)";

// A free game and one campaign level; the level grants "VOR" when it starts
// and has combo goals bronze 2, silver 4, gold 6 and star goals 1, 2, 3 of
// 3 stars; the chapter asks for 1, 2 and 3 stars for bronze, silver and
// gold.
inline const char INGAME_CATALOGUE[] = R"(<LEVEL>
    <KATEGORIE NAME="Frei" TEXT_ID="CAT_FREI">
        <GAME NAME="Klein" TEXT_ID="GAME_KLEIN">
            <VARIANTE NAME="Standard" FILE="data\klein.var" PREVIEW_FILE="data\Level\vorschau.png"
                START_TUTORIAL="HILFE_KLEIN"/>
        </GAME>
    </KATEGORIE>
    <KATEGORIE NAME="KAMPAGNE" IS_STORY="1">
        <GAME NAME="KAPITEL_0" TEXT_ID="GAME_KAPITEL" EXTRA_CARDS="3 2 1">
            <VARIANTE NAME="LEVEL_0" FILE="data\klein.var" TEXT_ID="VAR_LEVEL" GAMENAME="NAME_LEVEL"
                UNLOCKS_PRE="VOR" COMBO="6 4 2" EXTRA_CARDS="3 2 1 3" PUNKTE="900 600 300"
                START_TUTORIAL="HILFE_LEVEL"/>
        </GAME>
    </KATEGORIE>
</LEVEL>)";

class IngameGlTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        useWindowedConfig();
        root_ = tempDir() / "root";
        write("data/GUI/ingame.gui", ingameGui());
        write("data/GUI/menus.mnu", INGAME_MENUS);
        write("data/texte.lng", INGAME_TEXTS);
        write("data/tutorial.tut", INGAME_ENGINE_TUTORIALS);
        write("data/loctutorials.tut", INGAME_GAME_TUTORIALS);
        write("data/Styles.sty", INGAME_STYLES);
        write("data/a.kset", "<KARTENSET NAME=\"A\" DEFAULT_SIZE=\"80 120\"/>");
        write("data/klein.var", INGAME_RULES);
        write("data/Level/Level.dat", INGAME_CATALOGUE);
        write("data/achivement.acv",
              "<ACHIVEMENTS><ACHIVEMENT NAME=\"MAX_COMBO\" GOALS=\"0 5 10 20\" UNLOCKED=\"1\"/>"
              "<ACHIVEMENT NAME=\"COMBOS\" GOALS=\"0 5 10 20\" UNLOCKED=\"1\"/></ACHIVEMENTS>");
        enterWorkingFolder(root_);
        Orvo::resetAppInfo();
    }

    void TearDown() override {
        game_.reset();
        leaveWorkingFolder();
        Orvo::resetAppInfo();
        AppTest::TearDown();
    }

    // Further files before the game starts (paths with "/").
    void write(const std::string& path, const std::string& text) {
        const std::filesystem::path file = root_ / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // The engine, then the game loaded from the folder, wired by hand.
    // The game loaded from the folder with no profile and nothing wired by
    // hand: what the program does at start.
    Solitaire::SolitaireGame2& startProgram() {
        Solitaire::prepareEngine({});
        EXPECT_TRUE(Orvo::D3DInterface::getInstance().createWindow());
        EXPECT_TRUE(Orvo::OrvoEngine::getInstance()->init());
        game_ = std::make_unique<Solitaire::SolitaireGame2>();
        EXPECT_TRUE(game_->isLoadingDone());
        return *game_;
    }
    Solitaire::SolitaireGame2& program() { return *game_; }
    // The program object goes, as at the end of the program's main loop.
    void stopProgram() { game_.reset(); }

    Solitaire::SolitaireGame2& startGameObject() {
        startProgram();
        // A player who has a profile: leaving the start menu then goes on
        // without the first-start profile creation.
        activeProfile();
        access().wireWindows();
        return *game_;
    }

    Solitaire::SolitaireGame2TestAccess access() { return {*game_}; }

    static Orvo::GUIWindow* find(const wchar_t* name) { return Orvo::GUISystem::getInstance()->findWindow(name); }
    // A left click on the window's centre through the program's mouse
    // routing, with no frame between press and release.
    void clickOn(const wchar_t* name) {
        Orvo::GUIWindow* target = find(name);
        ASSERT_NE(target, nullptr) << platform::os::wideToUtf8(name);
        const Orvo::FRect rect = target->getScreenRect();
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.pixelX = (rect.x_min + rect.x_max) * 0.5f;
        mouse.pixelY = (rect.y_min + rect.y_max) * 0.5f;
        program().onMouseAxis(mouse, Orvo::X_MOVED);
        program().onMouseButtonDown(mouse, Orvo::MOUSE_LEFT);
        program().onMouseButtonUp(mouse, Orvo::MOUSE_LEFT);
    }
    static bool menuActive(const wchar_t* name) {
        const Orvo::GUIMenuN* menu = Orvo::GUIMenuManagerN::getInstance()->findMenu(name);
        return menu != nullptr && menu->isActive();
    }
    static void activate(const wchar_t* name) { Orvo::GUIMenuManagerN::getInstance()->activateMenuByName(name, 0.0); }

    // The mouse at (x, y): the GUI sees the move (its hover window follows).
    void moveMouse(float x, float y) {
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.pixelX = x;
        mouse.pixelY = y;
        const Orvo::OrvoAchse axis = Orvo::X_MOVED;
        game_->onMouseAxis(mouse, axis);
    }
    void press(Orvo::OrvoMouseButton button = Orvo::MOUSE_LEFT) {
        game_->onMouseButtonDown(Orvo::DirectInputInterface::getDirectInputState().mouseState, button);
    }
    void release(Orvo::OrvoMouseButton button = Orvo::MOUSE_LEFT) {
        game_->onMouseButtonUp(Orvo::DirectInputInterface::getDirectInputState().mouseState, button);
    }
    void key(unsigned char code) { game_->onKeyDown(Orvo::DirectInputInterface::getDirectInputState().keyState, code); }

    // An active profile (the game start reads its money, gods and unlocks).
    static Solitaire::Profil* activeProfile() {
        Solitaire::ProfilManager& profiles = Solitaire::ProfilManager::getInstance();
        if (profiles.getActiveProfil() == nullptr) {
            auto* profil = new Solitaire::Profil(L"Anna");
            profiles.addProfil(profil);
            profiles.setActiveProfil(profil);
        }
        return profiles.getActiveProfil();
    }

    const std::filesystem::path& root() const { return root_; }

    // The working folder holds nothing but the built archive
    // (ORVO_TEST_DATA/brannik.gob): the fixture's own data files would win
    // over it. False when there is no built archive.
    bool useOnlyTheShippedArchive() {
        const char* data = std::getenv("ORVO_TEST_DATA");
        if (data == nullptr || !std::filesystem::exists(std::filesystem::path(data) / "brannik.gob")) return false;
        std::filesystem::remove_all(root_ / "data");
        std::filesystem::remove(root_ / "tastaturlayout.lay");
        std::filesystem::create_symlink(std::filesystem::path(data) / "brannik.gob", root_ / "brannik.gob");
        return true;
    }

private:
    std::filesystem::path root_;
    std::unique_ptr<Solitaire::SolitaireGame2> game_;
};

}  // namespace ingametest
