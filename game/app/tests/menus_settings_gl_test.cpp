// The options, the profile menus and the help book, driven through the real
// GUI system and menu manager with a small GUI written by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_checkbox.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/controls/gui_slider.h"
#include "engine/gui/controls/gui_tooltip.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/app/tests/ingame_test_support.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/cards/karten_objekt.h"
#include "game/table/my_globals.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

// The members the control wiring and the menu dispatcher set.
struct SolitaireGame2SettingsTestAccess {
    // The only member, so settings() can build the struct with braces for each call. It refers to
    // the fixture's game and must not be used after that game is gone.
    SolitaireGame2& g;

    // Looks the controls up by window name and stores them in the game's own pointers. It needs
    // the GUI to be loaded, so it runs after startGameObject(). A name that is missing or has
    // another control type gives a null pointer.
    void wireBoxes() {
        Orvo::GUISystem& gui = *g.guiSystem;
        g.tutorialMenuShowTutsBox = dynamic_cast<Orvo::GUICheckbox*>(gui.findWindow(L"T_HELP_CHECKBOX_1"));
        g.helpMenuShowTutsBox = dynamic_cast<Orvo::GUICheckbox*>(gui.findWindow(L"H_HELP_CHECKBOX_2"));
        g.newProfileShowTutsBox = dynamic_cast<Orvo::GUICheckbox*>(gui.findWindow(L"NP_HELP_CHECKBOX_3"));
        // All three boxes report to one handler, so a setChecked() in a test reaches the game as a
        // real change would. Null boxes are skipped, which lets a test load a GUI without them.
        for (Orvo::GUICheckbox* box : {g.tutorialMenuShowTutsBox, g.helpMenuShowTutsBox, g.newProfileShowTutsBox}) {
            if (box != nullptr) box->getButton()->checkedChanged.connect(&g, &SolitaireGame2::onShowTutorialsChanged);
        }
        g.tooltipTypeLabel = dynamic_cast<Orvo::GUILabel*>(gui.findWindow(L"O_TOOLTIPTYPE"));
        g.particleAmountLabel = dynamic_cast<Orvo::GUILabel*>(gui.findWindow(L"O_PARTIKELSPWANMULT"));
    }
    // Keeps the pointer to the mode list, not a copy, so the list has to live as long as the game
    // may read it. Current and chosen values are set alike, which means that no change is pending;
    // -1 stands for a mode that is not in the list.
    void setModes(const std::vector<Orvo::DisplayMode>* modes, int32_t current, bool fullscreen) {
        g.displayModes = modes;
        g.currentModeIndex = g.chosenModeIndex = current;
        g.currentFullscreen = g.chosenFullscreen = fullscreen;
    }
    bool chosenFullscreen() const { return g.chosenFullscreen; }
    MyGlobals* globals() const { return g.globals; }
    // The position in the vector is the god's index, so I_GODS_1 has to be pushed first. A missing
    // bar is pushed as null and keeps the later ones in place. Clearing first stops a second call
    // from appending three more entries.
    void wireGodBars() {
        g.godBars.clear();
        for (const wchar_t* name : {L"I_GODS_1", L"I_GODS_2", L"I_GODS_3"}) {
            g.godBars.push_back(dynamic_cast<Orvo::GUIProgressBar*>(g.guiSystem->findWindow(name)));
        }
    }
    // Returns the game's own layout for writing, so a test can set the shape of the campaign
    // without loading its windows.
    std::vector<std::vector<Orvo::GUIWindow*>>& campaignLayout() { return g.campaignLayout; }
    Profil* newProfil() const { return g.newProfil.get(); }
    const std::vector<Orvo::Ref<Orvo::GUIButton>>& profileButtons() const { return g.profileButtons; }
    Orvo::GUIButton* activeProfileButton() const { return g.activeProfileButton; }
};

}  // namespace Solitaire

namespace {

using ingametest::label;
using ingametest::window;

// Gives the name of the goal a window is heading for, not the state it has reached. A missing
// window yields "(missing)", so the comparison fails with readable text instead of crashing on a
// null pointer.
std::wstring settingsGoal(const wchar_t* name) {
    Orvo::GUIWindow* w = Orvo::GUISystem::getInstance()->findWindow(name);
    return w != nullptr ? w->getTargetGoal().name : L"(missing)";
}

// The boxes differ only in name and row. Their label starts with the text O_AN, so a later O_AUS
// or SHOWTUTS_AN shows that the game relabelled it.
std::string settingsBox(const char* name, int y) {
    return window(name, "CHECKBOX", 700, y, 200, 30, "",
                  "<CHECKBOX_PARAMS><CHECKBOX_BUTTON_PARAMS/><LABEL_PARAMS TEXT_ID=\"O_AN\"/></CHECKBOX_PARAMS>");
}

// SHOW_LABEL gives the slider the label that the tests read back through getLabel().
std::string settingsSlider(const char* name, int y) {
    return window(name, "SLIDER", 10, y, 300, 20, "", "<SLIDER_PARAMS SHOW_LABEL=\"1\"/>");
}

// The names in this GUI are the link to the tests and to the wiring above: both find each control
// by its name, so renaming a window here means changing every lookup of it.
std::string settingsGui() {
    std::string gui = "<GUI><VORLAGEN>";
    // This button stands under VORLAGEN, outside the ordinary windows. P_ProfilePanel below starts
    // with no children, so the child count in the profile button test comes from the game alone.
    gui += window("P_ProfilNameVorlage", "BUTTON", 0, 0, 200, 30, "",
                  "<BUTTON_PARAMS><LABEL_PARAMS TEXT=\"-\"/></BUTTON_PARAMS>");
    gui += "</VORLAGEN>";
    gui += window("P_ProfilePanel", "", 10, 10, 300, 600, "");
    gui += label("NP_ProfilName_LABEL", "NEUES_PROFIL", 400, 10);
    gui += settingsBox("T_HELP_CHECKBOX_1", 10);
    gui += settingsBox("H_HELP_CHECKBOX_2", 50);
    gui += settingsBox("NP_HELP_CHECKBOX_3", 90);
    // The help book: pages 0 and 1 and the credits.
    gui += window("H_HELP_S0", "BUTTON", 10, 650, 40, 20, "");
    gui += window("H_HELP_S1", "BUTTON", 60, 650, 40, 20, "");
    gui += window("H_HELP_CREDITS", "BUTTON", 110, 650, 40, 20, "");
    // The credits count as page -1, hence the window name ending in S-1. Each page window has the
    // goals AN and AUS, and the walk through the book checks which of them a page was sent to.
    for (const char* page : {"H_HELP_FENSTER_S0", "H_HELP_FENSTER_S1", "H_HELP_FENSTER_S-1"}) {
        gui += window(page, "", 400, 100, 100, 100, "", "", {"AN", "AUS"});
    }
    gui += window("H_HELP_FENSTER", "", 400, 300, 100, 100, "");
    gui += window("H_PREV", "BUTTON", 400, 420, 20, 20, "");
    gui += window("H_NEXT", "BUTTON", 440, 420, 20, 20, "");
    gui += window("H_C_Credits", "", 500, 420, 20, 20, "");
    gui += label("H_C_Version", "VERSION", 540, 420);
    // Options.
    gui += settingsSlider("AufloesungSlider", 700);
    gui += settingsSlider("FullscreenSlider", 730);
    gui += settingsSlider("MusicSlider", 760);
    // The label is a child of the check button but has its own name, so the test can read its text
    // id directly.
    gui += window("O_Fullscreen", "CHECKBOX_BUTTON", 320, 730, 20, 20, label("O_Fullscreen_Label", "O_AUS", 0, 0));
    gui += label("O_TOOLTIPTYPE", "O_TT_OBEN", 600, 700);
    gui += label("O_PARTIKELSPWANMULT", "O_NORMAL", 600, 730);
    gui += window("TOOLTIP_OBEN", "TOOLTIP", 0, 0, 100, 20, "");
    gui += window("TOOLTIP_CURSOR", "TOOLTIP", 0, 0, 100, 20, "");
    gui += label("US_LABEL", "US_COUNTDOWN", 600, 760);
    // The bars run from 0 to 100 while the tests set and read them as fractions, so 0.5 is half of
    // MAX_WERT.
    for (const char* god : {"I_GODS_1", "I_GODS_2", "I_GODS_3"}) {
        gui += window(god, "PROGRESSBAR", 900, 10, 40, 10, "",
                      "<PROGRESSBAR_PARAMS MAX_WERT=\"100\" AKT_WERT=\"0\" TYP=\"LEFT_RIGHT\"/>");
    }
    // The tutorial menu's text in a 200-pixel frame inside its scroll panel.
    gui += window("T_HELP_SCROLL", "SCROLL_PANEL", 10, 100, 300, 200,
                  window("T_HELP_FRAME", "", 0, 0, 280, 200, label("T_HELP_TEXT", "T_SHORT", 0, 0)),
                  "<SCROLL_PANEL_PARAMS SIZE_ABSOLUT=\"20\"/>");
    gui += "</GUI>";
    return gui;
}

// A raw string, so the backslashes in the path need no escaping. The menu marked as active is the
// first entry of the menu history, which the history walk test uses by replacing that attribute.
const char SETTINGS_MENUS[] = R"(<MENUS>
    <GUI FILE="data\GUI\settings.gui"/>
    <GUIMENUS ACTIVE_MENU="STARTMENU">
        <GUIMENU NAME="STARTMENU" MENU_ID="1" SPEED="0"/>
        <GUIMENU NAME="HAUPTMENU" MENU_ID="2" SPEED="0"/>
        <GUIMENU NAME="PROFILMENU" MENU_ID="3" SPEED="0"/>
        <GUIMENU NAME="NEUESPROFIL" MENU_ID="4" SPEED="0"/>
        <GUIMENU NAME="NEUES_PROFILE_ERROR_MENU" MENU_ID="5" SPEED="0"/>
        <GUIMENU NAME="PROFILE_ERROR_MENU" MENU_ID="6" SPEED="0"/>
        <GUIMENU NAME="OPTIONENMENU" MENU_ID="7" SPEED="0"/>
        <GUIMENU NAME="USE_SETTINGS_MENU" MENU_ID="8" SPEED="0"/>
        <GUIMENU NAME="WARNINGMENU" MENU_ID="9" SPEED="0"/>
        <GUIMENU NAME="HILFEMENU" MENU_ID="10" SPEED="0"/>
        <GUIMENU NAME="TUTORIALMENU" MENU_ID="11" SPEED="0"/>
        <GUIMENU NAME="INGAMEMENU" MENU_ID="12" SPEED="0"/>
    </GUIMENUS>
</MENUS>)";

// The text between the bars is what a label shows, spaces included: O_FULL keeps its trailing
// blank, so adding O_AN gives "Vollbild: an". In O_MUSIC_VOLUME_PERC the doubled percent sign
// prints one, as in "Musik 37 %".
const char SETTINGS_TEXTS[] = R"(<TEXTE DEF_LANGUAGE="DE">
    <TEXT NAME="NEUES_PROFIL" LANG="DE">"|Name eingeben|"</TEXT>
    <TEXT NAME="O_MUSIC_VOLUME_PERC" LANG="DE">"|Musik %d %%|"</TEXT>
    <TEXT NAME="O_AN" LANG="DE">"|an|"</TEXT>
    <TEXT NAME="O_AUS" LANG="DE">"|aus|"</TEXT>
    <TEXT NAME="O_FULL" LANG="DE">"|Vollbild: |"</TEXT>
    <TEXT NAME="US_COUNTDOWN" LANG="DE">"|Noch %.1f s|"</TEXT>
    <TEXT NAME="T_SHORT" LANG="DE">"|Kurz.|"</TEXT>
</TEXTE>)";

// The three backgrounds are what the wrap-around test counts on: their indexes run from 0 to 2.
// Adding one here changes its expected values.
const char SETTINGS_STYLES[] = R"(<STYLES STYLE_PARAM="0.25" SCALE_PARAM="0.5" ACTUAL_GAMESTYLE="Normal">
    <KARTENSET FILE="data\a.kset"/>
    <BACKGROUND FILE="data\wiese.bg"/>
    <BACKGROUND FILE="data\see.bg"/>
    <BACKGROUND FILE="data\wald.bg"/>
    <STYLE NAME="Tisch"/>
    <GAMESTYLE NAME="Normal"/>
</STYLES>)";

// Shared by the tutorial text, help and options suites through aliases. The order of a test is
// fixed: SetUp() writes the data files, the test may replace some of them, and start() loads them.
class MenusSettingsGlTest : public ingametest::IngameGlTest {
protected:
    // The base setup runs first, so a file written here takes the place of one it put at the same
    // path. Nothing is loaded yet, which is why a test can still write its own version before it
    // calls start().
    void SetUp() override {
        IngameGlTest::SetUp();
        write("data/GUI/settings.gui", settingsGui());
        write("data/GUI/menus.mnu", SETTINGS_MENUS);
        write("data/texte.lng", SETTINGS_TEXTS);
        write("data/Styles.sty", SETTINGS_STYLES);
        write("data/wiese.bg", "<BACKGROUND NAME=\"Wiese\"/>");
        write("data/see.bg", "<BACKGROUND NAME=\"See\"/>");
        write("data/wald.bg", "<BACKGROUND NAME=\"Wald\"/>");
    }

    // The controls can only be found once the game object has loaded its GUI, so the wiring comes
    // second. A file written after this call is too late for the initial load.
    Solitaire::SolitaireGame2& start() {
        Solitaire::SolitaireGame2& game = startGameObject();
        settings().wireBoxes();
        return game;
    }

    Solitaire::SolitaireGame2SettingsTestAccess settings() { return {access().g}; }

    static Solitaire::ProfilManager& profiles() { return Solitaire::ProfilManager::getInstance(); }
    // The new profiles are handed to the manager as raw pointers; the test keeps none and deletes
    // none. It finds them again by name with findProfil().
    static void addProfiles(std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names) profiles().addProfil(new Solitaire::Profil(name));
    }
    // The names come in the manager's order, so comparing the whole vector checks order and count
    // as well as spelling.
    static std::vector<std::wstring> profileNames() {
        std::vector<std::wstring> names;
        for (uint32_t i = 0; i < profiles().getProfilCount(); ++i) names.push_back(profiles().getProfil(i)->getName());
        return names;
    }
    static Orvo::GUILabel* labelOf(const wchar_t* name) { return dynamic_cast<Orvo::GUILabel*>(find(name)); }
    // A missing box counts as unchecked, so a false result alone does not show that the box
    // exists.
    static bool boxChecked(const wchar_t* name) {
        auto* box = dynamic_cast<Orvo::GUICheckbox*>(find(name));
        return box != nullptr && box->getButton()->isChecked();
    }
    // Returns "(none)" when no menu is active, which keeps a failed comparison readable and avoids
    // a null access.
    static std::wstring activeMenu() {
        const Orvo::GUIMenuN* menu = Orvo::GUIMenuManagerN::getInstance()->getActiveMenu();
        return menu != nullptr ? menu->getName() : L"(none)";
    }
    // Checks only that the file is there, not what it holds.
    bool profileFileWritten() const { return std::filesystem::exists(userFolder() / "profile.prf"); }
};

// ---------------------------------------------------------------- profiles

// The profile menus start before any profile exists, with the start menu
// shown: the first menu switch leaves it and the menu dispatcher decides
// where to go from the profiles there are.
class MenusProfilesGlTest : public MenusSettingsGlTest {
protected:
    // Hides the base version rather than overriding it, so the tests of this class get the one
    // declared here. The loop takes index 0 each time because the list shrinks with every removal;
    // counting upwards would skip entries.
    Solitaire::SolitaireGame2& start() {
        Solitaire::SolitaireGame2& game = MenusSettingsGlTest::start();
        while (profiles().getProfilCount() > 0) profiles().removeProfil(profiles().getProfil(0));
        return game;
    }
};

TEST_F(MenusProfilesGlTest, FirstStartCannotBeCancelledAndAnUntouchedNameGivesTheDefault) {
    Solitaire::SolitaireGame2& game = start();
    ASSERT_EQ(profiles().getProfilCount(), 0u);
    // Leaving the start menu without a profile asks for the first one.
    activate(L"HAUPTMENU");
    // The main menu was asked for, but with no profile the dispatcher goes to the name entry
    // instead, with the prompt text in the label.
    EXPECT_EQ(activeMenu(), L"NEUESPROFIL");
    EXPECT_EQ(labelOf(L"NP_ProfilName_LABEL")->getText(), L"Name eingeben");

    // With no profile to fall back on, cancelling leaves both the menu and the pending profile as
    // they are.
    game.cancelNewProfile();
    EXPECT_EQ(activeMenu(), L"NEUESPROFIL");
    EXPECT_NE(settings().newProfil(), nullptr);

    // The label still holds the prompt "Name eingeben", which counts as no name typed. The default
    // name is used instead: no profiles exist, so the number is 0 + 1 and the result "Player1".
    game.confirmNewProfile();
    EXPECT_EQ(profileNames(), std::vector<std::wstring>{L"Player1"});
    ASSERT_NE(profiles().getActiveProfil(), nullptr);
    EXPECT_EQ(profiles().getActiveProfil()->getName(), L"Player1");
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");
    EXPECT_EQ(settings().newProfil(), nullptr);
    EXPECT_TRUE(profileFileWritten());
}

TEST_F(MenusProfilesGlTest, DefaultNameSkipsNamesInUse) {
    struct Case {
        const char* what;
        // An initializer_list only views its array. The table below is brace-initialised in place,
        // which keeps those arrays alive as long as the table; a Case filled by a later assignment
        // would be left dangling.
        std::initializer_list<const wchar_t*> existing;
        const wchar_t* expected;
    };
    // The number starts at the profile count plus one and rises until the name is free. With three
    // profiles the first try is "Player4"; if that is taken, "PLAYER5" follows, then "PLAYER6".
    // Only the first try is in mixed case, and the expected names depend on that.
    const Case cases[] = {
        {"no profiles", {}, L"Player1"},
        {"three profiles", {L"Anna", L"Bert", L"Carl"}, L"Player4"},
        {"the first try taken", {L"Anna", L"Bert", L"Player4"}, L"PLAYER5"},
        {"two tries taken", {L"Player4", L"PLAYER5", L"Carl"}, L"PLAYER6"},
    };
    Solitaire::SolitaireGame2& game = start();
    // Each case starts from an empty list, because the count itself decides the first number that
    // is tried.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (profiles().getProfilCount() > 0) profiles().removeProfil(profiles().getProfil(0));
        addProfiles(c.existing);
        EXPECT_EQ(game.getDefaultPlayerName(), c.expected);
    }
}

TEST_F(MenusProfilesGlTest, TypedNamesAreTakenAndDuplicatesRefused) {
    Solitaire::SolitaireGame2& game = start();
    // With one profile present this is no longer the first start, so the name entry can be
    // cancelled and a finished entry returns to the profile menu.
    addProfiles({L"Anna"});
    activate(L"PROFILMENU");
    game.requestNewProfile();
    ASSERT_EQ(activeMenu(), L"NEUESPROFIL");

    // The name matches the existing profile. The refusal has three marks: the error menu opens,
    // the count stays at 1, and the pending profile survives for another try.
    labelOf(L"NP_ProfilName_LABEL")->setText(L"Anna");
    game.confirmNewProfile();
    EXPECT_EQ(activeMenu(), L"NEUES_PROFILE_ERROR_MENU");
    EXPECT_EQ(profiles().getProfilCount(), 1u);
    EXPECT_NE(settings().newProfil(), nullptr) << "the player can type another name";

    // A name the profile file cannot hold is refused the same way, not
    // stored under another name.
    activate(L"NEUESPROFIL");
    labelOf(L"NP_ProfilName_LABEL")->setText(L"Bo\"b");
    game.confirmNewProfile();
    EXPECT_EQ(activeMenu(), L"NEUES_PROFILE_ERROR_MENU");
    EXPECT_EQ(profiles().getProfilCount(), 1u);

    // The error menu is still the active one here. Confirming works all the same, since it reads
    // the name from the label and uses the pending profile kept after the refusal.
    labelOf(L"NP_ProfilName_LABEL")->setText(L"Bert");
    game.confirmNewProfile();
    EXPECT_EQ(profileNames(), (std::vector<std::wstring>{L"Anna", L"Bert"}));
    EXPECT_EQ(profiles().getActiveProfil()->getName(), L"Bert");
    // The new profile is appended and made active, and the player is back in the profile menu. On
    // the first start the same call leads to the main menu.
    EXPECT_EQ(activeMenu(), L"PROFILMENU");

    // Cancelling outside the first start drops the pending profile.
    game.requestNewProfile();
    game.cancelNewProfile();
    EXPECT_EQ(activeMenu(), L"PROFILMENU");
    EXPECT_EQ(settings().newProfil(), nullptr);
    EXPECT_EQ(profiles().getProfilCount(), 2u);
}

// Tries both sides of the limit: with 19 profiles a twentieth may be entered, with 20 the request
// ends in the error menu.
TEST_F(MenusProfilesGlTest, TwentyProfilesAreTheLimit) {
    Solitaire::SolitaireGame2& game = start();
    struct Case {
        uint32_t count;
        const wchar_t* menu;
    };
    for (const Case& c : {Case{19, L"NEUESPROFIL"}, Case{20, L"PROFILE_ERROR_MENU"}}) {
        SCOPED_TRACE(c.count);
        // Tops the list up to the wanted count, so the second case adds only P19 to the P0 to P18
        // of the first. Using the current count as the number keeps the names unique.
        while (profiles().getProfilCount() < c.count) {
            profiles().addProfil(new Solitaire::Profil(L"P" + std::to_wstring(profiles().getProfilCount())));
        }
        activate(L"PROFILMENU");
        game.requestNewProfile();
        EXPECT_EQ(activeMenu(), c.menu);
        // Drops the pending profile of the first case, so nothing is added to the count and the
        // second case begins without an open entry.
        game.cancelNewProfile();
    }
}

TEST_F(MenusProfilesGlTest, TheHiddenNameOpensTheWholeCampaign) {
    Solitaire::SolitaireGame2& game = start();
    // Only the shape matters, so the windows are null: two chapters, the first with two levels and
    // the second with three. It has to be set before a profile is made, because the new campaign
    // takes its size from it.
    settings().campaignLayout() = {{nullptr, nullptr}, {nullptr, nullptr, nullptr}};
    struct Case {
        const wchar_t* name;
        bool wholeCampaign;
    };
    for (const Case& c : {Case{L"Anna", false}, Case{L"QWZTX", true}}) {
        // Copies the wide characters one by one into a narrow string for the trace, which works
        // because both names are plain ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        activate(L"PROFILMENU");
        game.requestNewProfile();
        labelOf(L"NP_ProfilName_LABEL")->setText(c.name);
        game.confirmNewProfile();
        Solitaire::Profil* made = profiles().findProfil(c.name);
        ASSERT_NE(made, nullptr);
        std::vector<Solitaire::Profil::Kapitel>& chapters = made->getKampagne();
        ASSERT_EQ(chapters.size(), 2u);
        // The first chapter and its first level are open for either name. The checks that depend
        // on the name are the second chapter, its third and last level, and the second level of
        // the first chapter.
        EXPECT_GE(chapters[0].result, 1);
        EXPECT_GE(chapters[0].levels[0].result, 1);
        EXPECT_EQ(chapters[1].result >= 1, c.wholeCampaign);
        EXPECT_EQ(chapters[1].levels[2].result >= 1, c.wholeCampaign);
        EXPECT_EQ(chapters[0].levels[1].result >= 1, c.wholeCampaign);
    }
}

TEST_F(MenusProfilesGlTest, ProfileButtonsFollowTheListAndSwitchTheActiveProfile) {
    start();
    addProfiles({L"Anna", L"Bert"});
    profiles().setActiveProfil(profiles().findProfil(L"Bert"));
    // Bound by reference to the game's own list, so the reads after the click see its current
    // state. The buttons are there as soon as the profiles are added; no menu has to be opened
    // first.
    const auto& buttons = settings().profileButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->getLabel()->getText(), L"Anna");
    EXPECT_EQ(buttons[1]->getLabel()->getText(), L"Bert");
    // One child for each profile also shows that the panel keeps no buttons from an earlier list.
    EXPECT_EQ(find(L"P_ProfilePanel")->children().size(), 2u);
    EXPECT_EQ(settings().activeProfileButton(), buttons[1].get());

    // Raises the button's click signal directly with the button as sender, so no mouse input is
    // needed. The switch must move the active flag: Anna gains it and Bert loses it.
    buttons[0]->leftClicked(*buttons[0]);
    EXPECT_EQ(profiles().getActiveProfil()->getName(), L"Anna");
    EXPECT_EQ(settings().activeProfileButton(), buttons[0].get());
    EXPECT_TRUE(profiles().getActiveProfil()->getIsActive());
    EXPECT_FALSE(profiles().findProfil(L"Bert")->getIsActive());
}

TEST_F(MenusProfilesGlTest, DeletingTheActiveProfileAndLeavingTheProfileMenu) {
    Solitaire::SolitaireGame2& game = start();
    addProfiles({L"Anna", L"Bert"});
    profiles().setActiveProfil(profiles().findProfil(L"Anna"));
    // The start menu leads to the main menu; the list is opened from there.
    activate(L"HAUPTMENU");
    activate(L"PROFILMENU");
    ASSERT_EQ(activeMenu(), L"PROFILMENU");

    // Deleting the active profile does not choose another: Bert is still listed, yet no profile is
    // active, and leaving the menu is refused until one is.
    game.deleteActiveProfile();
    EXPECT_EQ(profileNames(), std::vector<std::wstring>{L"Bert"});
    EXPECT_EQ(profiles().getActiveProfil(), nullptr);
    EXPECT_TRUE(profileFileWritten());
    game.leaveProfileMenu();
    EXPECT_EQ(activeMenu(), L"PROFILMENU") << "a profile has to be chosen first";

    // The deletion acts on the active profile, so Bert has to be made active before he can be
    // removed.
    profiles().setActiveProfil(profiles().findProfil(L"Bert"));
    game.deleteActiveProfile();
    ASSERT_EQ(profiles().getProfilCount(), 0u);
    // With an empty list, unlike above, leaving is possible: a default profile is made and
    // activated. No profiles remain, so its name is "Player1" again, and its tutorials are on.
    game.leaveProfileMenu();
    EXPECT_EQ(profileNames(), std::vector<std::wstring>{L"Player1"});
    ASSERT_NE(profiles().getActiveProfil(), nullptr);
    EXPECT_TRUE(profiles().getActiveProfil()->getShowTutorials());
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");
}

TEST_F(MenusProfilesGlTest, TheNewProfileBoxSetsThePendingProfileAndTheOtherBoxes) {
    std::string tutorials = ingametest::INGAME_GAME_TUTORIALS;
    // Inserting before the closing tag keeps the tutorials already in the text and adds one named
    // after the tutorial menu, which the help menu's box is expected to start further down.
    tutorials.insert(tutorials.find("</TUTORIALS>"),
                     "<USER_TUTORIAL NAME=\"TUTORIALMENU\" STRIP=\"SV\"><TUTORIAL_PAGE NAME=\"P1\" PAGE=\"PV\" "
                     "USE_MODE=\"LONG\"><TEXT TEXT_ID=\"T_SHORT\"/></TUTORIAL_PAGE></USER_TUTORIAL>");
    // Written before start(), as the tutorials are loaded with the game.
    write("data/loctutorials.tut", tutorials);
    Solitaire::SolitaireGame2& game = start();
    // The menus' own tutorials held back: only the boxes start one here.
    access().menuTutorialsDeferred() = true;
    Solitaire::SolTutorialManager& tutorialManager = *Solitaire::SolTutorialManager::getInstance();
    addProfiles({L"Anna"});
    profiles().setActiveProfil(profiles().findProfil(L"Anna"));
    activate(L"HAUPTMENU");
    activate(L"PROFILMENU");
    ASSERT_EQ(activeMenu(), L"PROFILMENU");
    game.requestNewProfile();
    // A pending profile begins with tutorials on, and the boxes show its setting while the name is
    // being entered.
    EXPECT_TRUE(boxChecked(L"T_HELP_CHECKBOX_1"));
    EXPECT_TRUE(boxChecked(L"NP_HELP_CHECKBOX_3"));

    // Switching off and on again makes a real change to checked, the change that starts a tutorial
    // when it comes from the help menu's box. From this box it must start none.
    dynamic_cast<Orvo::GUICheckbox*>(find(L"NP_HELP_CHECKBOX_3"))->getButton()->setChecked(false);
    dynamic_cast<Orvo::GUICheckbox*>(find(L"NP_HELP_CHECKBOX_3"))->getButton()->setChecked(true);
    EXPECT_FALSE(tutorialManager.isRunning()) << "the new-profile box starts no tutorial";
    dynamic_cast<Orvo::GUICheckbox*>(find(L"NP_HELP_CHECKBOX_3"))->getButton()->setChecked(false);
    // While a profile is pending, the box edits that profile and leaves Anna's setting alone. The
    // other two boxes still follow it.
    EXPECT_FALSE(settings().newProfil()->getShowTutorials());
    EXPECT_TRUE(profiles().getActiveProfil()->getShowTutorials()) << "the active profile is not the one edited";
    EXPECT_FALSE(boxChecked(L"T_HELP_CHECKBOX_1"));
    EXPECT_FALSE(boxChecked(L"H_HELP_CHECKBOX_2"));
    EXPECT_EQ(dynamic_cast<Orvo::GUICheckbox*>(find(L"NP_HELP_CHECKBOX_3"))->getLabel()->getTextId(), L"O_AUS");

    labelOf(L"NP_ProfilName_LABEL")->setText(L"Bert");
    // Confirming makes Bert the active profile with the setting chosen while he was pending, so
    // from here on the boxes stand for his setting.
    game.confirmNewProfile();
    Solitaire::Profil* bert = profiles().findProfil(L"Bert");
    ASSERT_NE(bert, nullptr);
    EXPECT_FALSE(bert->getShowTutorials());
    EXPECT_FALSE(boxChecked(L"T_HELP_CHECKBOX_1"));
    EXPECT_FALSE(boxChecked(L"H_HELP_CHECKBOX_2"));

    // Checking the help menu's box changes the active profile and labels the
    // tutorial menu's box.
    dynamic_cast<Orvo::GUICheckbox*>(find(L"H_HELP_CHECKBOX_2"))->getButton()->setChecked(true);
    // Either state counts as started: the tutorial may already be running or still wait in the
    // queue.
    EXPECT_TRUE(tutorialManager.isRunning() || !tutorialManager.getQueue().empty())
        << "the help menu's box starts the tutorial menu's tutorial";
    EXPECT_TRUE(bert->getShowTutorials());
    EXPECT_TRUE(boxChecked(L"T_HELP_CHECKBOX_1"));
    EXPECT_EQ(dynamic_cast<Orvo::GUICheckbox*>(find(L"T_HELP_CHECKBOX_1"))->getLabel()->getTextId(), L"SHOWTUTS_AN");
}

TEST_F(MenusProfilesGlTest, SwitchingProfilesStoresEachGodBarUnderItsOwnGod) {
    start();
    // The bars must be known to the game before the first switch, because a switch stores the
    // values of the profile being left.
    settings().wireGodBars();
    addProfiles({L"Anna", L"Bert"});
    Solitaire::Profil* anna = profiles().findProfil(L"Anna");
    profiles().setActiveProfil(anna);
    // Three different values, so a bar stored under the wrong god shows up. Window I_GODS_1
    // belongs to index 0, and so on.
    const float charges[] = {0.1f, 0.5f, 0.9f};
    for (int i = 0; i < 3; ++i) {
        dynamic_cast<Orvo::GUIProgressBar*>(find((L"I_GODS_" + std::to_wstring(i + 1)).c_str()))
            ->setFraction(charges[i]);
    }
    // Leaving Anna is what stores the bars in her profile. Despite its name, getPercentGod() gives
    // a fraction here: 0.5 for the second god, not 50.
    profiles().setActiveProfil(profiles().findProfil(L"Bert"));
    for (uint32_t i = 0; i < 3; ++i) EXPECT_NEAR(anna->getPercentGod(i), charges[i], 1e-4f) << i;
    EXPECT_FALSE(anna->getIsActive());
}

// ---------------------------------------------------------------- tutorial texts

using MenusTutorialTextGlTest = MenusSettingsGlTest;

TEST_F(MenusTutorialTextGlTest, AShortTextKeepsTheFrameHeightALongOneGrows) {
    // A fixed font height without screen scaling keeps the text height predictable. The file has
    // to be there before start() loads the fonts.
    write("data/font.fnt", "<FONTS><D3DXFONT NAME=\"default\" HEIGHT=\"16\" SCALE_WITH_SCREEN=\"0\"/></FONTS>");
    Solitaire::SolitaireGame2& game = start();
    activate(L"TUTORIALMENU");
    Orvo::GUILabel* text = labelOf(L"T_HELP_TEXT");
    ASSERT_NE(text, nullptr);
    // The rectangles are computed from the outside in, panel, frame and then label, before the
    // heights and widths are read from them.
    find(L"T_HELP_SCROLL")->calcScreenRect();
    find(L"T_HELP_FRAME")->calcScreenRect();
    const auto height = [](Orvo::GUIWindow* w) { return w->getScreenRect().y_max - w->getScreenRect().y_min; };
    const float frame = height(find(L"T_HELP_FRAME"));
    ASSERT_GT(frame, 0.0f);
    const auto width = [](Orvo::GUIWindow* w) { return w->getScreenRect().x_max - w->getScreenRect().x_min; };
    text->calcScreenRect();
    const float textWidth = width(text);
    ASSERT_GT(textWidth, 0.0f);

    // The short text needs less room than the frame, so the handler sets the label to the frame's
    // height less one: a frame 200 high gives 199.
    game.onTutorialHelpTextResized(*text);
    EXPECT_FLOAT_EQ(text->getRectParams().size.y_off, frame - 1.0f);
    // Only the height follows the text: at width 0 the label would show none.
    EXPECT_FLOAT_EQ(width(text), textWidth);

    // Sixty lines of a font 16 high come to about 960, far above the frame's 200, so the label has
    // to grow past the frame.
    std::wstring longText;
    for (int i = 0; i < 60; ++i) longText += L"Zeile " + std::to_wstring(i) + L"\n";
    text->setText(longText);
    game.onTutorialHelpTextChanged(*text);
    EXPECT_GT(text->getRectParams().size.y_off, frame);
}

// ---------------------------------------------------------------- help book

using MenusHelpGlTest = MenusSettingsGlTest;

TEST_F(MenusHelpGlTest, TheBookReadsForwardToTheCreditsAndBackAgain) {
    Solitaire::SolitaireGame2& game = start();
    Orvo::TextureManager& textures = *Orvo::D3DInterface::getInstance().getTextureManager();
    // The numbers are page and sub-page: page 0 has two sub-pages and page 1 has one. The walk
    // below expects exactly these stops and then the credits.
    for (const wchar_t* name : {L"H_HELP_S0_P0", L"H_HELP_S0_P1", L"H_HELP_S1_P0"}) {
        auto* texture = new Orvo::Texture2D();
        texture->setName(name);
        textures.addTexture(texture, true);
    }
    // Kept to compare by address later, which shows that the page uses this very texture and not
    // just some texture.
    Orvo::Texture2D* p01 = nullptr;
    textures.findTexture2D(L"H_HELP_S0_P1", p01);

    // The first page of the book: there is nothing before it, so only the forward button is
    // enabled.
    game.showHelpPage(0, 0);
    EXPECT_FALSE(find(L"H_PREV")->getOptions().enabled);
    EXPECT_TRUE(find(L"H_NEXT")->getOptions().enabled);
    EXPECT_FALSE(find(L"H_C_Credits")->getOptions().visible);

    struct Step {
        bool forward;
        int32_t page, subPage;
    };
    // Forward runs 0/0, 0/1, 1/0 and on to the credits at -1/0, and a further step stays there.
    // Back from the credits leads to 1/0, then to the last sub-page of page 0, and it stops at
    // 0/0.
    const Step walk[] = {{true, 0, 1},  {true, 1, 0},  {true, -1, 0}, {true, -1, 0},
                         {false, 1, 0}, {false, 0, 1}, {false, 0, 0}, {false, 0, 0}};
    for (const Step& s : walk) {
        // The step starts from the position the game holds and changes these two variables in
        // place. Only showHelpPage() then makes the result the current page, so both calls are
        // needed in this order.
        int32_t page = game.getHelpPage(), subPage = game.getHelpSubPage();
        SCOPED_TRACE(std::to_string(page) + "/" + std::to_string(subPage) + (s.forward ? " forward" : " back"));
        game.stepHelpPage(page, subPage, s.forward);
        game.showHelpPage(page, subPage);
        EXPECT_EQ(game.getHelpPage(), s.page);
        EXPECT_EQ(game.getHelpSubPage(), s.subPage);
        if (s.page == 0 && s.subPage == 1) {
            EXPECT_EQ(find(L"H_HELP_FENSTER")->getDrawOptions().texBackground.get(), p01);
        }
        // On the credits the forward button is off and the way back stays open. The page window
        // loses its background, and page 1, shown before, is sent to AUS.
        if (s.page == -1) {
            EXPECT_FALSE(find(L"H_NEXT")->getOptions().enabled);
            EXPECT_TRUE(find(L"H_PREV")->getOptions().enabled);
            EXPECT_TRUE(find(L"H_C_Credits")->getOptions().visible);
            EXPECT_EQ(find(L"H_HELP_FENSTER")->getDrawOptions().texBackground.get(), nullptr);
            EXPECT_EQ(settingsGoal(L"H_HELP_FENSTER_S1"), L"AUS");
        }
    }
}

TEST_F(MenusHelpGlTest, ShowingAPageTwiceKeepsItsButtonSelected) {
    Solitaire::SolitaireGame2& game = start();
    Orvo::TextureManager& textures = *Orvo::D3DInterface::getInstance().getTextureManager();
    auto* normal = new Orvo::Texture2D();
    normal->setName(L"HB_NORMAL");
    auto* mark = new Orvo::Texture2D();
    mark->setName(L"HB_MARK");
    textures.addTexture(normal, true);
    textures.addTexture(mark, true);
    // Both buttons get the same pair of textures, so which one stands in texNormal tells whether a
    // button is selected.
    for (const wchar_t* name : {L"H_HELP_S0", L"H_HELP_S1"}) {
        Orvo::GUIDrawOptions& d = find(name)->getDrawOptions();
        d.texNormal = Orvo::Ref<Orvo::Texture2D>(normal);
        d.texMark = Orvo::Ref<Orvo::Texture2D>(mark);
    }
    game.showHelpPage(0, 0);
    // Selecting a page puts the mark texture in place of the button's normal one. The second call
    // must not swap them back, nor take the mark for the normal texture; otherwise the button
    // would stay marked after the move to page 1.
    game.showHelpPage(0, 0);
    EXPECT_EQ(find(L"H_HELP_S0")->getDrawOptions().texNormal.get(), mark);
    game.showHelpPage(1, 0);
    EXPECT_EQ(find(L"H_HELP_S0")->getDrawOptions().texNormal.get(), normal);
    EXPECT_EQ(find(L"H_HELP_S1")->getDrawOptions().texNormal.get(), mark);
}

// ---------------------------------------------------------------- options

using MenusOptionsGlTest = MenusSettingsGlTest;

TEST_F(MenusOptionsGlTest, MusicSliderSetsTheVolumeAndShowsWholePercent) {
    Solitaire::SolitaireGame2& game = start();
    auto* slider = dynamic_cast<Orvo::GUISlider*>(find(L"MusicSlider"));
    ASSERT_NE(slider, nullptr);
    // The volume keeps its fraction while the label cuts it off: 37.9 shows as 37, not rounded to
    // 38.
    game.onMusicVolumeChanged(*slider, 37.9f);
    EXPECT_FLOAT_EQ(settings().globals()->getMusicVolume(), 37.9f);
    EXPECT_EQ(dynamic_cast<Orvo::GUILabel*>(slider->getLabel())->getText(), L"Musik 37 %");
}

TEST_F(MenusOptionsGlTest, CardBacksAndBackgroundsWrapAround) {
    Solitaire::SolitaireGame2& game = start();
    Solitaire::StyleManager& styles = Solitaire::StyleManager::getInstance();
    // The handlers take the window that raised them. One arbitrary window serves all four, as the
    // result depends only on the current style.
    Orvo::GUIWindow& any = *find(L"O_TOOLTIPTYPE");
    struct Case {
        int32_t from;
        bool next;
        int32_t to;
    };
    // The card backs are numbered 0 to 3: next from 3 gives 0, previous from 0 gives 3, and next
    // from 1 simply gives 2.
    for (const Case& c : {Case{3, true, 0}, Case{0, false, 3}, Case{1, true, 2}}) {
        styles.setCardBackNr(c.from);
        c.next ? game.onCardBackNext(any) : game.onCardBackPrev(any);
        EXPECT_EQ(styles.getCardBackNr(), c.to) << c.from << (c.next ? " next" : " prev");
    }
    // The style file lists three backgrounds, so next from 2 gives 0 and previous from 0 gives 2.
    // The index is looked up from the selected background.
    ASSERT_EQ(styles.getBackgroundCount(), 3u);
    for (const Case& c : {Case{2, true, 0}, Case{0, false, 2}, Case{0, true, 1}}) {
        styles.selectBackgroundByIndex(c.from);
        c.next ? game.onBackgroundNext(any) : game.onBackgroundPrev(any);
        EXPECT_EQ(int32_t(styles.getBackgroundIndex(styles.getBackground())), c.to)
            << c.from << (c.next ? " next" : " prev");
    }
}

TEST_F(MenusOptionsGlTest, TooltipTypeAndParticleAmountLabels) {
    Solitaire::SolitaireGame2& game = start();
    // The separator is a global that outlives the game object, so it is put back at the end for
    // later tests. The assertions that can leave the test early stand before the first change to
    // it.
    const std::wstring separatorBefore = Solitaire::textSeparator;
    auto* top = dynamic_cast<Orvo::GUITooltip*>(find(L"TOOLTIP_OBEN"));
    auto* atCursor = dynamic_cast<Orvo::GUITooltip*>(find(L"TOOLTIP_CURSOR"));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(atCursor, nullptr);
    struct TooltipCase {
        int32_t type;
        const wchar_t* textId;
        bool top, atCursor;
        const wchar_t* separator;
    };
    // At most one of the two tooltips is active for a type. The separator goes with it: a bar for
    // the line at the top, a line break at the cursor and a blank when tooltips are off.
    const TooltipCase tooltipCases[] = {
        {0, L"O_TT_OBEN", true, false, L" | "},
        {1, L"O_TT_CURSOR", false, true, L"\n"},
        {2, L"O_TT_AUS", false, false, L" "},
    };
    for (const TooltipCase& c : tooltipCases) {
        SCOPED_TRACE(c.type);
        game.onTooltipTypeChanged(static_cast<Solitaire::TooltipType>(c.type));
        EXPECT_EQ(labelOf(L"O_TOOLTIPTYPE")->getTextId(), c.textId);
        EXPECT_EQ(top->isTipActive(), c.top);
        EXPECT_EQ(atCursor->isTipActive(), c.atCursor);
        EXPECT_EQ(Solitaire::textSeparator, c.separator);
    }
    // The value 7 matches none of the three types, so the label keeps the O_TT_AUS of the last
    // case.
    game.onTooltipTypeChanged(static_cast<Solitaire::TooltipType>(7));
    EXPECT_EQ(labelOf(L"O_TOOLTIPTYPE")->getTextId(), L"O_TT_AUS") << "an unknown type changes nothing";

    struct ParticleCase {
        float factor;
        const wchar_t* textId;
    };
    // The limits belong to the lower step: 0.76 is still normal while 0.75 is few, and 0.25
    // already counts as off.
    for (const ParticleCase& c :
         {ParticleCase{1.0f, L"O_NORMAL"}, ParticleCase{0.76f, L"O_NORMAL"}, ParticleCase{0.75f, L"O_WENIGE"},
          ParticleCase{0.5f, L"O_WENIGE"}, ParticleCase{0.25f, L"O_AUS"}, ParticleCase{0.0f, L"O_AUS"}}) {
        game.onParticleAmountChanged(c.factor);
        EXPECT_EQ(labelOf(L"O_PARTIKELSPWANMULT")->getTextId(), c.textId) << c.factor;
    }
    Solitaire::textSeparator = separatorBefore;
}

TEST_F(MenusOptionsGlTest, FullscreenControlsCollectTheChoice) {
    Solitaire::SolitaireGame2& game = start();
    auto* slider = dynamic_cast<Orvo::GUISlider*>(find(L"FullscreenSlider"));
    ASSERT_NE(slider, nullptr);
    // Gives the slider's label its leading text. The handler adds the text for on or off, so
    // "Vollbild: " and "an" make "Vollbild: an".
    dynamic_cast<Orvo::GUILabel*>(slider->getLabel())->setTextId(L"O_FULL");
    game.onFullscreenSliderChanged(*slider, 1.0f);
    EXPECT_TRUE(settings().chosenFullscreen());
    EXPECT_EQ(dynamic_cast<Orvo::GUILabel*>(slider->getLabel())->getText(), L"Vollbild: an");
    // The middle position still means windowed, so the slider has to be past 0.5 to choose
    // fullscreen.
    game.onFullscreenSliderChanged(*slider, 0.5f);
    EXPECT_FALSE(settings().chosenFullscreen());

    auto* box = dynamic_cast<Orvo::GUICheckboxButton*>(find(L"O_Fullscreen"));
    ASSERT_NE(box, nullptr);
    box->setChecked(true);
    game.onFullscreenCheckboxChanged(*box);
    EXPECT_TRUE(settings().chosenFullscreen());
    EXPECT_EQ(labelOf(L"O_Fullscreen_Label")->getTextId(), L"O_AN");

    // The control wiring connected the check button itself: unchecking it
    // alone takes the choice back.
    box->setChecked(false);
    EXPECT_FALSE(settings().chosenFullscreen());
    EXPECT_EQ(labelOf(L"O_Fullscreen_Label")->getTextId(), L"O_AUS");
}

// The mode in effect missing from the list (-1): opening and leaving the
// options without touching anything keeps the mode, also when the slider
// shows its highest position.
TEST_F(MenusOptionsGlTest, LeavingUntouchedOptionsKeepsAModeMissingFromTheList) {
    Solitaire::SolitaireGame2& game = start();
    Orvo::D3DInterface& device = Orvo::D3DInterface::getInstance();
    // A copy taken before anything is opened; the checks after leaving the options compare the
    // device with it.
    const Orvo::DisplayMode before = device.getInitParams()->displayMode;
    const bool windowedBefore = device.getPresentParams()->windowed;
    // Static because setModes() stores only the address, and the game object still exists when the
    // test body returns.
    static const std::vector<Orvo::DisplayMode> modes = {{640, 480, 60, 22}, {800, 600, 60, 22}, {1600, 1200, 60, 22}};
    auto* slider = dynamic_cast<Orvo::GUISlider*>(find(L"AufloesungSlider"));
    ASSERT_NE(slider, nullptr);
    slider->setRange(0.0f, 2.0f);
    // Set before the handler is connected, so this position does not count as a choice by the
    // player.
    slider->setValue(1.0f);
    slider->valueChanged.connect(&game, &Solitaire::SolitaireGame2::onResolutionSliderChanged);
    // The fullscreen state is taken from the device, so it agrees with the mode in effect, and the
    // index -1 is the only unusual value.
    settings().setModes(&modes, -1, !windowedBefore);

    activate(L"HAUPTMENU");
    activate(L"OPTIONENMENU");
    EXPECT_EQ(game.getChosenModeIndex(), -1);
    game.leaveOptionsMenu();
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");
    EXPECT_EQ(device.getInitParams()->displayMode, before);
    EXPECT_FALSE(menuActive(L"USE_SETTINGS_MENU"));

    // A choice the player makes is still a choice.
    slider->setValue(0.0f);
    EXPECT_EQ(game.getChosenModeIndex(), 0);
    EXPECT_EQ(dynamic_cast<Orvo::GUILabel*>(slider->getLabel())->getText(), L"640x480 32 bit 60 Hz");

    // Opening the options again drops that pending choice: leaving them
    // then keeps the mode in effect.
    activate(L"OPTIONENMENU");
    EXPECT_EQ(game.getChosenModeIndex(), -1);
    game.leaveOptionsMenu();
    EXPECT_EQ(device.getInitParams()->displayMode, before);
    EXPECT_FALSE(menuActive(L"USE_SETTINGS_MENU"));
}

// O_Back with another resolution asks for confirmation; cancelling goes
// back to the old mode and reopens the options showing it, keeping returns
// past the options.
TEST_F(MenusOptionsGlTest, AChangedModeIsConfirmedOrReverted) {
    Solitaire::SolitaireGame2& game = start();
    Orvo::D3DInterface& device = Orvo::D3DInterface::getInstance();
    const std::vector<Orvo::DisplayMode>& modes = device.getDisplayModes();
    ASSERT_GE(modes.size(), 2u);
    auto* slider = dynamic_cast<Orvo::GUISlider*>(find(L"AufloesungSlider"));
    auto* fullscreenSlider = dynamic_cast<Orvo::GUISlider*>(find(L"FullscreenSlider"));
    auto* fullscreenBox = dynamic_cast<Orvo::GUICheckboxButton*>(find(L"O_Fullscreen"));
    ASSERT_NE(slider, nullptr);
    slider->setRange(0.0f, float(modes.size() - 1));
    // The slider's value is an index into the device's mode list, which is why its range ends at
    // the size less one.
    slider->valueChanged.connect(&game, &Solitaire::SolitaireGame2::onResolutionSliderChanged);
    fullscreenSlider->setRange(0.0f, 1.0f);
    // Finds the mode in effect in the device's list. The test needs a real index, so -1 ends it
    // here.
    game.readCurrentDisplayMode();
    const int32_t before = game.getCurrentModeIndex();
    ASSERT_GE(before, 0);
    // Has to be a copy: leaving the options changes the device's parameters before the player has
    // answered.
    const Orvo::DisplayMode modeBefore = device.getInitParams()->displayMode;
    // Any other listed mode; the desktop's size does not limit it here.
    device.setAutoDegrade(false, false);
    device.getInitParams()->maxWidth = Orvo::NO_SIZE_LIMIT;
    device.getInitParams()->maxHeight = Orvo::NO_SIZE_LIMIT;
    // Any index but the current one: 1 if the current is 0, otherwise 0. The check for two modes
    // above makes both valid.
    const int32_t other = before == 0 ? 1 : 0;

    // Cancelling comes first because it restores the old mode, so the second pass starts from the
    // same state. With keeping first, the current mode would already be the other one.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "cancel");
        activate(L"HAUPTMENU");
        activate(L"OPTIONENMENU");
        // Brings the controls in line with the mode in effect, so the values set next are real
        // changes and raise their signals.
        game.showCurrentDisplayMode();
        fullscreenSlider->setValue(1.0f);
        fullscreenBox->setChecked(true);
        slider->setValue(float(other));
        ASSERT_EQ(game.getChosenModeIndex(), other);
        game.leaveOptionsMenu();
        EXPECT_EQ(activeMenu(), L"USE_SETTINGS_MENU");
        // The new mode is already in the device's parameters while the question is open; the
        // answer only decides whether it stays.
        EXPECT_EQ(device.getInitParams()->displayMode.width, modes[size_t(other)].width);
        EXPECT_EQ(device.getInitParams()->displayMode.height, modes[size_t(other)].height);

        game.answerDisplayModeConfirmation(keep);
        if (!keep) {
            EXPECT_EQ(activeMenu(), L"OPTIONENMENU");
            EXPECT_EQ(device.getInitParams()->displayMode, modeBefore);
            EXPECT_EQ(game.getCurrentModeIndex(), before);
            EXPECT_EQ(game.getChosenModeIndex(), before);
            EXPECT_FLOAT_EQ(fullscreenSlider->getValue(), 0.0f) << "windowed again";
            EXPECT_FALSE(fullscreenBox->isChecked());
            EXPECT_FALSE(settings().chosenFullscreen());
        } else {
            EXPECT_EQ(activeMenu(), L"HAUPTMENU");
            EXPECT_EQ(game.getCurrentModeIndex(), other);
            EXPECT_EQ(game.getChosenModeIndex(), other);
        }
    }

    // Leaving again without a change asks nothing.
    activate(L"OPTIONENMENU");
    // After keeping, the other mode is both current and chosen, so leaving finds nothing to apply.
    game.showCurrentDisplayMode();
    game.leaveOptionsMenu();
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");
}

TEST_F(MenusOptionsGlTest, TheOptionsHistoryWalkEndsWhenTheHistoryCannotGoBack) {
    std::string menusFile = SETTINGS_MENUS;
    // The same literal is used for the search and for its length, so exactly the attribute is
    // replaced and the rest of the menu file stays as it is.
    menusFile.replace(menusFile.find("ACTIVE_MENU=\"STARTMENU\""), std::strlen("ACTIVE_MENU=\"STARTMENU\""),
                      "ACTIVE_MENU=\"OPTIONENMENU\"");
    write("data/GUI/menus.mnu", menusFile);
    Solitaire::SolitaireGame2& game = start();
    ASSERT_EQ(activeMenu(), L"OPTIONENMENU") << "the oldest entry is the options";
    // The history now holds only the options and the confirmation, and leaving walks back past
    // both. With no older menu to stop at, the walk has to end by itself and go to the main menu.
    activate(L"USE_SETTINGS_MENU");
    game.leaveOptionsMenu();
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");
}

TEST_F(MenusOptionsGlTest, CountdownFillsTheConfirmationLabel) {
    Solitaire::SolitaireGame2& game = start();
    // The confirmation is asked on leaving the options.
    activate(L"HAUPTMENU");
    activate(L"OPTIONENMENU");
    // 7.25 lies exactly between two tenths, and the expected text is 7.2, not the 7.3 that
    // rounding halves up would give. The label is filled even though the confirmation is not open
    // yet.
    game.onDisplayModeCountdown(7.25f);
    EXPECT_EQ(labelOf(L"US_LABEL")->getText(), L"Noch 7.2 s");
    game.onDisplayModeConfirmRequested();
    EXPECT_EQ(activeMenu(), L"USE_SETTINGS_MENU");
    game.onDisplayModeWarning();
    EXPECT_EQ(activeMenu(), L"WARNINGMENU");
}

}  // namespace
