// The end of a game as the player sees it: the evaluation menu, the
// highscore list with its detail page, the statistics menus, the settlement
// of free games and campaign levels in the profile and the campaign map's
// progress, driven through the real GUI and menu manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/gui/gui_animations_goal.h"
#include "game/app/tests/ingame_test_support.h"
#include "platform/os/clock.h"
#include "game/table/cards/karte.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/highscore.h"
#include "game/table/flight/fly_splines.h"
#include "game/table/kartenmanager.h"
#include "game/table/stats/achivement.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/stats/statistik.h"
#include "game/table/stats/statistik_manager.h"

namespace Solitaire {

// The game's state as the control wiring, the level select and the
// per-frame update see it.
struct ResultsTestAccess {
    // Holds only a reference, so an accessor can be built for a single expression and writes
    // through it land in the game itself. It must not outlive that game.
    SolitaireGame2& g;

    // The members handed out by reference are the ones a test may set to fake a situation; those
    // returned by value can only be read.
    bool& storyMode() { return g.storyMode; }
    int32_t& selectedChapter() { return g.selectedChapter; }
    int32_t& selectedLevel() { return g.selectedLevel; }
    int32_t nextChapter() const { return g.nextChapter; }
    int32_t nextLevel() const { return g.nextLevel; }
    bool hasNextLevel() const { return g.hasNextLevel; }
    bool nextLevelAvailable() const { return g.nextLevelAvailable; }
    float medalTimer() const { return g.medalTimer; }
    bool medalPresentationActive() const { return g.medalPresentationActive; }
    // Writable so that a test can plant a value before a game ends and see afterwards whether the
    // finish replaced it.
    int32_t& lastResult() { return g.lastResult; }
    Orvo::GUILabel* countUpLabel() const { return g.countUpLabel; }
    Orvo::Interpolation<float, float>& pointsCountUp() { return g.pointsCountUp; }
    HighscoreEintrag* editedHighscore() const { return g.editedHighscore; }
    Orvo::GUIWindow*& chapterScoreWindow() { return g.chapterScoreWindow; }
    std::vector<Orvo::GUIWindow*>& bounceWindows() { return g.bounceWindows; }
    std::vector<Orvo::GUIAnimationsGoal*>& bounceGoals() { return g.bounceGoals; }
    std::vector<std::pair<Orvo::GUIWindow*, int32_t>>& chapterFlags() { return g.chapterFlags; }
    std::vector<Orvo::GUIWindow*>& levelAnimationWindows() { return g.levelAnimationWindows; }
    size_t bounceRecordCount() const { return g.bounceRecords.size(); }
    SolitaireCamera& camera() { return g.camera; }
    // Advances the game and then the menus by one step of dt seconds. Both time arguments of the
    // game block get the same value, so neither runs ahead of the other.
    void step(double dt) {
        g.updateGameBlock(dt, dt);
        g.updateMenuBlock(dt);
    }
};

}  // namespace Solitaire

namespace {

using ingametest::label;
using ingametest::window;

// The evaluation, statistics and highscore windows, appended to the in-game
// GUI of the shared fixture.
std::string resultsTestGui() {
    std::string gui = ingametest::ingameGui();
    // Cuts off the closing tag so that more windows can follow. The tag comes back with the last
    // string added below; without it the document would not be well formed.
    gui.erase(gui.rfind("</GUI>"));
    gui += window("A_STORY", "", 0, 0, 10, 10, "", "", {"AN", "AUS"});
    gui += window("A_FREIES_SPIEL", "", 0, 0, 10, 10, "", "", {"AN", "AUS"});
    gui += label("A_ST_Zeit", "T_ZEIT");
    // Labels for a goal that can be missed come in pairs with the goals AN and AUS. Exactly one of
    // the two is expected to head for AN, which is how the tests tell a reached goal from a missed
    // one.
    gui += label("A_ST_Points", "T_PTS", 0, 0, {"AN", "AUS"});
    gui += label("A_ST_Points_Lose", "T_PTS", 0, 0, {"AN", "AUS"});
    gui += label("A_ST_Undos", "T_UNDOS");
    gui += label("A_ST_Combo", "T_U", 0, 0, {"AN", "AUS"});
    gui += label("A_ST_Combo_Lose", "T_U", 0, 0, {"AN", "AUS"});
    gui += label("A_ST_Combo2", "T_U");
    gui += label("A_ST_Multi", "T_MULTI");
    gui += label("A_ST_Rohstoff", "T_ROH", 0, 0, {"AN", "AUS"});
    gui += label("A_ST_Rohstoff_Lose", "T_ROH", 0, 0, {"AN", "AUS"});
    gui += window("A_ST_Rohstoffbild", "", 0, 0, 10, 10, "");
    gui += label("A_FG_Zeit", "T_ZEIT");
    gui += label("A_FG_Points", "T_PTS");
    gui += label("A_FG_Undos", "T_FGUNDOS");
    gui += label("A_FG_Mix", "T_U");
    gui += label("A_FG_Time_Pen", "T_PEN");
    gui += window("A_AUSWERTUNG_RESULT", "", 0, 0, 10, 10, "", "", {"NEUTRAL", "BRONZE", "SILBER", "GOLD"});
    // AN_C is the goal A_BACK takes after a free game, where it is the only button left; after a
    // campaign level A_BACK and A_NEXT switch between AN and AUS instead.
    for (const char* button : {"A_BACK", "A_NEXT", "A_RESTART"}) {
        gui += window(button, "BUTTON", 0, 0, 10, 10, "", "", {"AN", "AN_C", "AUS"});
    }
    gui += window("STG_HIGHSCORE_SCROLL", "SCROLL_PANEL", 0, 0, 400, 100, "",
                  "<SCROLL_PANEL_PARAMS SIZE_ABSOLUT=\"20\" USE_LAYOUTMANAGER=\"1\" LAYOUTMANAGER=\"DEFAULT\" "
                  "LAYOUTMANAGER_PARAMS=\"TOP\"/>");
    gui += label("STG_GAMESTATISTIKEN", "T_GAMESTAT");
    gui += label("ST_STATISTIKEN", "T_STAT");
    // The same nine rows exist twice: STG_ for the statistics of one variant and ST_ for the
    // global ones. Prefix and row are joined, for example "STG_" and "STATISTIKEN_WIN" to
    // "STG_STATISTIKEN_WIN".
    for (const char* prefix : {"STG_", "ST_"}) {
        const std::pair<const char*, const char*> rows[] = {{"STATISTIKEN_ERFOLGSRATE", "T_RATE"},
                                                            {"STATISTIKEN_MOVED", "T_U"},
                                                            {"STATISTIKEN_MOUSEKM", "T_KM"},
                                                            {"STATISTIKEN_LCLICKS", "T_U"},
                                                            {"STATISTIKEN_DBLCLICKS", "T_U"},
                                                            {"STATISTIKEN_UNDO", "T_U"},
                                                            {"STATISTIKEN_WIN", "T_U"},
                                                            {"STATISTIKEN_STARTED", "T_U"},
                                                            {"STATISTIKEN_TIME", "T_TIME3"}};
        for (const auto& [row, text] : rows) gui += label((std::string(prefix) + row).c_str(), text);
    }
    gui += label("HSE_LABEL", "T_HSE");
    gui += label("HSE_TITEL_LABEL", "T_HSE_TITLE");
    gui += window("HSE_DELETE", "BUTTON", 0, 0, 10, 10, "");
    gui += window("LA_LEVELAUSWAHL_SCORE", "", 0, 0, 10, 10, "", "", {"NEUTRAL", "BRONZE", "SILBER", "GOLD"});
    // Both flags have the same name, so a search by name cannot tell them apart. The tests reach
    // each one as the first child of its building, which means LA_FLAGGE has to stay the first
    // child.
    for (const char* building : {"BUILDING_0", "BUILDING_1"}) {
        gui += window(building, "", 100, 100, 50, 50,
                      window("LA_FLAGGE", "", 0, 0, 10, 10, "", "", {"AUS", "UNLOCKED", "BRONZE", "SILBER", "GOLD"}),
                      "", {"AN", "AUS"});
    }
    gui += window("LA_ANI_OBJ_1", "", 0, 0, 10, 10, "", "", {"AN", "AUS"});
    gui += window("LA_ANI_OBJ_2", "", 0, 0, 10, 10, "", "", {"AN", "AUS"});
    // The template for one highscore line. It is invisible itself, and its text T_HS_LINE sets the
    // format the highscore test reads back from the finished lines.
    gui += "<VORLAGEN>" +
           window("STG_HighscoreVorlage", "BUTTON", 0, 0, 300, 20, "",
                  "<BUTTON_PARAMS><LABEL_PARAMS TEXT_ID=\"T_HS_LINE\"/></BUTTON_PARAMS><OPTIONS VISIBLE=\"0\"/>") +
           "</VORLAGEN></GUI>";
    return gui;
}

// STARTMENU is active at the start, which is why several tests first switch to INGAMEMENU. Each
// menu has speed 0, and the tests on this data check the active menu right after a switch, without
// running any updates in between.
const char RESULTS_TEST_MENUS[] = R"(<MENUS>
    <GUI FILE="data\GUI\ingame.gui"/>
    <GUIMENUS ACTIVE_MENU="STARTMENU">
        <GUIMENU NAME="STARTMENU" MENU_ID="1" SPEED="0"/>
        <GUIMENU NAME="INGAMEMENU" MENU_ID="2" SPEED="0"/>
        <GUIMENU NAME="AUSWERTUNGMENU" MENU_ID="3" SPEED="0"/>
        <GUIMENU NAME="GAME_LOST_MENU" MENU_ID="4" SPEED="0"/>
        <GUIMENU NAME="STATISTIKENGAMEMENU" MENU_ID="5" SPEED="0"/>
        <GUIMENU NAME="STATISTIKENMENU" MENU_ID="6" SPEED="0"/>
        <GUIMENU NAME="HIGHSCOREEDITMENU" MENU_ID="7" SPEED="0"/>
        <GUIMENU NAME="LEVELAUSWAHLMENU" MENU_ID="8" SPEED="0"/>
    </GUIMENUS>
</MENUS>)";

// The order and type of the placeholders have to match the values the menu code passes in. T_PTS
// and T_UNDOS take an already formatted string for the points, T_FGUNDOS a plain number. The block
// ends with the closing tag because it replaces the one in the shared texts.
const char RESULTS_TEST_TEXTS[] = R"(
    <TEXT NAME="T_ZEIT" LANG="DE">"|%.1f s|"</TEXT>
    <TEXT NAME="T_PTS" LANG="DE">"|%s Punkte|"</TEXT>
    <TEXT NAME="T_UNDOS" LANG="DE">"|%u undos %s|"</TEXT>
    <TEXT NAME="T_FGUNDOS" LANG="DE">"|%u undos %d|"</TEXT>
    <TEXT NAME="T_U" LANG="DE">"|%u|"</TEXT>
    <TEXT NAME="T_MULTI" LANG="DE">"|x%.1f|"</TEXT>
    <TEXT NAME="T_ROH" LANG="DE">"|%u / %u|"</TEXT>
    <TEXT NAME="T_PEN" LANG="DE">"|%.0f %.0f|"</TEXT>
    <TEXT NAME="T_RATE" LANG="DE">"|%u Prozent|"</TEXT>
    <TEXT NAME="T_KM" LANG="DE">"|%.2f km|"</TEXT>
    <TEXT NAME="T_TIME3" LANG="DE">"|%u:%02u:%02u|"</TEXT>
    <TEXT NAME="T_GAMESTAT" LANG="DE">"|%u %u %u %.0f %u %u|"</TEXT>
    <TEXT NAME="T_STAT" LANG="DE">"|%.2f %u %u %u %u %u %u %u:%u:%u %u %u|"</TEXT>
    <TEXT NAME="T_HS_LINE" LANG="DE">"|%d. %s %.0f t%.0f %u.%u.%u %u:%u c%u u%u|"</TEXT>
    <TEXT NAME="T_HSE" LANG="DE">"|%u.%u.%u %u:%u t%.0f u%u m%u v%u c%u d%u k%.1f|"</TEXT>
    <TEXT NAME="T_HSE_TITLE" LANG="DE">"|%s %.0f|"</TEXT>
</TEXTE>)";

// A free game and a campaign of two chapters: chapter 0 with two levels
// (bronze at 300 points and one star; the first level grants "LEVEL_0_DONE"),
// chapter 1 with one. A chapter asks for 1, 2 and 3 stars for bronze,
// silver and gold.
const char RESULTS_TEST_CATALOGUE[] = R"(<LEVEL>
    <KATEGORIE NAME="Frei" TEXT_ID="CAT_FREI">
        <GAME NAME="Klein" TEXT_ID="GAME_KLEIN">
            <VARIANTE NAME="Standard" FILE="data\klein.var"/>
        </GAME>
    </KATEGORIE>
    <KATEGORIE NAME="KAMPAGNE" IS_STORY="1">
        <GAME NAME="KAPITEL_0" TEXT_ID="GAME_KAPITEL" EXTRA_CARDS="3 2 1">
            <VARIANTE NAME="LEVEL_0" FILE="data\klein.var" TEXT_ID="VAR_LEVEL" UNLOCKS="LEVEL_0_DONE"
                EXTRA_CARDS="3 2 1 3" PUNKTE="900 600 300"/>
            <VARIANTE NAME="LEVEL_1" FILE="data\klein.var" TEXT_ID="VAR_LEVEL"
                EXTRA_CARDS="3 2 1 3" PUNKTE="900 600 300"/>
        </GAME>
        <GAME NAME="KAPITEL_1" TEXT_ID="GAME_KAPITEL" EXTRA_CARDS="3 2 1">
            <VARIANTE NAME="LEVEL_0" FILE="data\klein.var" TEXT_ID="VAR_LEVEL" PUNKTE="900 600 300"/>
        </GAME>
    </KATEGORIE>
</LEVEL>)";

// Puts a small set of data files in place and leaves the start to each test, which calls
// startGameObject() itself. The helpers look windows up by name on every call, so they show the
// state at that moment.
class ResultsMenusGlTest : public ingametest::IngameGlTest {
protected:
    void SetUp() override {
        // The base class goes first, so that the files written below win over any of the same name
        // it may have written.
        IngameGlTest::SetUp();
        write("data/GUI/ingame.gui", resultsTestGui());
        write("data/GUI/menus.mnu", RESULTS_TEST_MENUS);
        std::string texts = ingametest::INGAME_TEXTS;
        // The 8 is the length of "</TEXTE>". Replacing the last closing tag with further texts
        // that end in the same tag keeps a single root element.
        texts.replace(texts.rfind("</TEXTE>"), 8, RESULTS_TEST_TEXTS);
        write("data/texte.lng", texts);
        write("data/Level/Level.dat", RESULTS_TEST_CATALOGUE);
        // The campaign test reads these counters back. The names ending in 0 belong to chapter 0;
        // chapter 1 has no entries of its own here.
        write("data/achivement.acv",
              "<ACHIVEMENTS><ACHIVEMENT NAME=\"LEVEL_PLAYED\" GOALS=\"0 5 10 20\" UNLOCKED=\"1\"/>"
              "<ACHIVEMENT NAME=\"LEVEL_PERFECT\" GOALS=\"0 5 10 20\" UNLOCKED=\"1\"/>"
              "<ACHIVEMENT NAME=\"EXTRACARDS\" GOALS=\"0 5 10 20\" UNLOCKED=\"1\"/>"
              "<ACHIVEMENT NAME=\"EXTRACARDS_CPT_0\" GOALS=\"0 5 10 20\" UNLOCKED=\"1\"/>"
              "<ACHIVEMENT NAME=\"EXTRACARDS_CPT_ACCUM_0\" GOALS=\"0 5 10 20\" UNLOCKED=\"1\"/></ACHIVEMENTS>");
    }

    // Builds a new accessor on each call. An assignment such as results().storyMode() = true still
    // lasts, because it goes through the reference into the game.
    Solitaire::ResultsTestAccess results() { return {access().g}; }

    // Returns the goal a window is heading for, not the state it has reached, so no animation has
    // to run before a check. A window that does not exist gives "(missing)", which reads clearly
    // in a failed comparison.
    static std::wstring goal(const wchar_t* name) {
        Orvo::GUIWindow* w = find(name);
        return w != nullptr ? w->getTargetGoal().name : L"(missing)";
    }
    // Gives "(missing)" for an absent window and also for one that is not a label, so neither case
    // can be mistaken for an empty text.
    static std::wstring text(const wchar_t* name) {
        auto* l = dynamic_cast<Orvo::GUILabel*>(find(name));
        return l != nullptr ? l->getText() : L"(missing)";
    }
    static double achivement(const wchar_t* name) {
        const Solitaire::Achivement* a = Solitaire::AchivementManager::getInstance().find(name);
        // The -1 for an unknown name keeps it apart from a known achievement that still stands at
        // 0.
        return a != nullptr ? a->getValue() : -1.0;
    }
    // The lines now in the highscore panel.
    static std::vector<Orvo::GUIButton*> highscoreLines() {
        std::vector<Orvo::GUIButton*> lines;
        auto* scroll = dynamic_cast<Orvo::GUIScrollPanel*>(find(L"STG_HIGHSCORE_SCROLL"));
        if (scroll == nullptr || scroll->getPanelWindow() == nullptr) return lines;
        // Children that are not buttons are passed over. The pointers hold only until the menu is
        // filled again, because a fill replaces the lines; fetch them anew after each fill or
        // opening.
        for (Orvo::GUIWindow* child : scroll->getPanelWindow()->children()) {
            if (auto* button = dynamic_cast<Orvo::GUIButton*>(child)) lines.push_back(button);
        }
        return lines;
    }
    // Feeds counters through the same configuration path the program reads them with. The element
    // carries the object's own name, so reading it does not rename the statistics. A failed ASSERT
    // leaves only this helper, not the calling test.
    static void loadStatistik(Solitaire::Statistik& stats, const wchar_t* attributes) {
        Orvo::XMLNode node;
        ASSERT_TRUE(Orvo::loadConfigText(
            node, std::wstring(L"<STATISTIK NAME=\"") + stats.getName() + L"\" " + attributes + L"/>"));
        stats.readConfig(node);
    }
};

// ------------------------------------------------------------ evaluation

TEST_F(ResultsMenusGlTest, ALostFreeGameOpensTheLostMenuAndShowsTheFreeGamePage) {
    Solitaire::SolitaireGame2& game = startGameObject();
    // The player is past the start menu: leaving it re-reads the active
    // profile, which would drop the statistics of a game already running.
    activate(L"INGAMEMENU");
    Solitaire::Profil* profil = activeProfile();
    // The wildcard and the points are set before the game so that the checks at the end can tell
    // whether the settlement kept, lost or rewrote them.
    profil->setWildcards({{1, 5}});
    profil->setPoints(100.0f);
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"Frei", L"Klein", L"Standard"));
    // A marker value. If the finish stored a result for a lost free game, the 3 would be gone
    // afterwards.
    results().lastResult() = 3;
    // The tiny table ends at once: no move is possible, the game is lost.
    ASSERT_EQ(game.startGame(false, false, L"12", false, false), 1);
    // The finish has already run inside startGame(), so everything below examines its outcome
    // without a single update step.
    ASSERT_TRUE(Solitaire::Kartenmanager::getInstance()->isGameFinished());

    EXPECT_TRUE(menuActive(L"GAME_LOST_MENU"));
    EXPECT_TRUE(results().medalPresentationActive());
    EXPECT_FLOAT_EQ(results().medalTimer(), 2.0f) << "free-game time, no card flight";
    EXPECT_EQ(results().lastResult(), 3) << "a lost free game stores no result";
    EXPECT_EQ(goal(L"A_AUSWERTUNG_RESULT"), L"NEUTRAL");
    EXPECT_EQ(goal(L"A_FREIES_SPIEL"), L"AN");
    EXPECT_EQ(goal(L"A_STORY"), L"AUS");
    EXPECT_EQ(goal(L"A_BACK"), L"AN_C");
    EXPECT_EQ(goal(L"A_NEXT"), L"AUS");
    EXPECT_EQ(goal(L"A_RESTART"), L"AUS");
    EXPECT_EQ(text(L"A_FG_Points"), L"0 Punkte") << "the count-up starts at 0";
    // The points count up in the label of the page on show; here that is the free-game label, not
    // one of the campaign's.
    EXPECT_EQ(results().countUpLabel(), find(L"A_FG_Points"));
    // Bought cards not played and the money stay with the profile; the
    // game's statistics were closed and the finish counted.
    EXPECT_EQ(profil->getWildcards(), (std::vector<Solitaire::Profil::CardCode>{{1, 5}}));
    EXPECT_FLOAT_EQ(profil->getPoints(), Solitaire::Kartenmanager::getInstance()->getMoney());
    // The statistics of the running game are gone once it has ended. What remains is the variant's
    // own record, which must exist by now and hold this one finish.
    EXPECT_EQ(Solitaire::SolitaireManager::getInstance().getGameStatistik(), nullptr);
    const Solitaire::SolVariant* variant = Solitaire::SolitaireManager::getInstance().getCurrentVariant();
    ASSERT_NE(variant->variantStatistik.get(), nullptr);
    EXPECT_EQ(variant->variantStatistik->getEnded(), 1u);
}

TEST_F(ResultsMenusGlTest, AWonFreeGameFliesItsCardsAndWaitsForTheFlightBeforeTheEvaluation) {
    Solitaire::SolitaireGame2& game = startGameObject();
    // Called only for its effect: the settlement below needs an active profile.
    activeProfile();
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"Frei", L"Klein", L"Standard"));
    ASSERT_EQ(game.startGame(false, false, L"12", false, false), 1);
    // The win path of the style; the lose path is missing on purpose.
    Orvo::XMLNode root;
    ASSERT_TRUE(Orvo::loadConfigText(root,
                                     LR"(<FLY_SPLINES><FLY_SPLINE NAME="KARTEN_FLY_WIN">
        <KARTEN_FLY_SPLINE ALONG_SPEED="1"><CONTROL_POINT X="0" Y="0"/><CONTROL_POINT X="1" Y="1"/>
        </KARTEN_FLY_SPLINE></FLY_SPLINE></FLY_SPLINES>)"));
    // The list of flight paths is shared by the whole program. It is filled for the one call below
    // and cleared right after it, so that later tests do not see this path.
    Solitaire::FlySpline::loadList(root);
    // The tiny table has already ended as a loss inside startGame(), which opened the lost menu.
    // Going back to the game menu gives the won finish reported by hand a clean starting point.
    activate(L"INGAMEMENU");

    game.onGameFinished(true, 0.0f, 12.0f, 0, 0, 1.0f);
    Solitaire::FlySpline::getList().clear();
    EXPECT_GT(results().medalTimer(), 2.0f) << "2 s for a free game plus the flight";
    // The medal window already has its goal, yet the menu has not changed. The evaluation waits
    // until the medal timer, which now includes the flight, has run down.
    EXPECT_FALSE(menuActive(L"GAME_LOST_MENU"));
    EXPECT_TRUE(menuActive(L"INGAMEMENU"));
    // Result 5 stands for a game won outright and is shown as gold, though the finish was reported
    // with no money and no stars.
    EXPECT_EQ(results().lastResult(), 5);
    EXPECT_EQ(goal(L"A_AUSWERTUNG_RESULT"), L"GOLD");
    EXPECT_EQ(goal(L"A_BACK"), L"AN_C");
}

TEST_F(ResultsMenusGlTest, UndoPenaltyIsGroupedOnTheStoryPageAndPlainOnTheFreeGamePage) {
    Solitaire::SolitaireGame2& game = startGameObject();
    Solitaire::SolitaireManager& catalogue = Solitaire::SolitaireManager::getInstance();
    ASSERT_TRUE(catalogue.selectVariant(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_0"));
    ASSERT_TRUE(catalogue.loadVariant());
    // In this set-up an undo costs 100 points, so 12 undos make 1200. Four digits are the least
    // that show a thousands separator: "-1.200" on the campaign page, "-1200" on the free-game
    // page.
    Solitaire::StatistikManager::getInstance().addUndos(12);
    Solitaire::Kartenmanager::getInstance()->setMoney(0.0f, true);
    const struct {
        bool story;
        const wchar_t* label;
        const wchar_t* shown;
    } cases[] = {
        {true, L"A_ST_Undos", L"12 undos -1.200"},
        {false, L"A_FG_Undos", L"12 undos -1200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.story);
        // The flag is set by hand because no game start has run here. The third argument below has
        // to be its opposite, so that mode and requested page agree.
        results().storyMode() = c.story;
        game.fillEvaluationMenu(2, true, !c.story, false, false, false);
        EXPECT_EQ(text(c.label), c.shown);
    }
}

TEST_F(ResultsMenusGlTest, MissedGoalsShowTheirLoseLabelsAndTheCountUpFollowsThem) {
    Solitaire::SolitaireGame2& game = startGameObject();
    results().storyMode() = true;
    const struct {
        bool missed;
        const wchar_t *on, *off;
    } cases[] = {{true, L"A_ST_Points_Lose", L"A_ST_Points"}, {false, L"A_ST_Points", L"A_ST_Points_Lose"}};
    // The missed case comes first and the reached case second, so the second pass also shows that
    // the lose labels are switched off again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missed);
        game.fillEvaluationMenu(1, true, false, c.missed, c.missed, c.missed);
        EXPECT_EQ(goal(c.on), L"AN");
        EXPECT_EQ(goal(c.off), L"AUS");
        EXPECT_EQ(goal(c.missed ? L"A_ST_Rohstoff_Lose" : L"A_ST_Rohstoff"), L"AN");
        EXPECT_EQ(goal(c.missed ? L"A_ST_Rohstoff" : L"A_ST_Rohstoff_Lose"), L"AUS");
        // The count-up has to move to whichever label of the pair is visible; in the other one the
        // player would not see the points run.
        EXPECT_EQ(results().countUpLabel(), find(c.on));
        EXPECT_EQ(text(c.on), L"0 Punkte");
    }
    // Results outside 0..5 leave the medal window as it was.
    find(L"A_AUSWERTUNG_RESULT")->setGoal(L"SILBER");
    for (int32_t odd : {6, -1}) {
        game.fillEvaluationMenu(odd, true, false, false, false, false);
        EXPECT_EQ(goal(L"A_AUSWERTUNG_RESULT"), L"SILBER") << odd;
    }
    // A valid result afterwards proves the window still reacts, so the unchanged SILBER above came
    // from the range check and not from a dead window.
    game.fillEvaluationMenu(5, true, false, false, false, false);
    EXPECT_EQ(goal(L"A_AUSWERTUNG_RESULT"), L"GOLD");
    EXPECT_EQ(results().lastResult(), 5);
}

// ------------------------------------------------------------ highscores

TEST_F(ResultsMenusGlTest, HighscoreLinesNumberTheEntriesAndOnlyOwnEntriesCanBeDeleted) {
    Solitaire::SolitaireGame2& game = startGameObject();
    activeProfile();  // "Anna"
    Solitaire::SolitaireManager& catalogue = Solitaire::SolitaireManager::getInstance();

    // Without a variant the panel is emptied and the variant labels stay.
    auto* rate = dynamic_cast<Orvo::GUILabel*>(find(L"STG_STATISTIKEN_ERFOLGSRATE"));
    // A marker text. As long as it is still there, the fill has not touched the variant's labels.
    rate->setText(L"vorher");
    game.fillGameStatisticsMenu();
    EXPECT_TRUE(highscoreLines().empty());
    EXPECT_EQ(text(L"STG_STATISTIKEN_ERFOLGSRATE"), L"vorher");

    ASSERT_TRUE(catalogue.selectVariant(L"Frei", L"Klein", L"Standard"));
    Solitaire::SolVariant* variant = catalogue.getCurrentVariant();
    auto stats = Orvo::Ref<Solitaire::Statistik>::adopt(new Solitaire::Statistik(L"HS"));
    // These values come back in two formats further down: the list line shows the combo of 4 as
    // "c4" and the undos as "u2", while the detail page shows 40 clicks as "c40".
    loadStatistik(*stats, L"TIME=\"75\" MAX_COMBO=\"4\" UNDOS=\"2\" MIX=\"1\" MOVED=\"30\" CLICK=\"40\"");
    // Starts from an empty list, so that "Anna" is entry 0 and "Bert" entry 1; the line numbers
    // and the cases below rely on these positions.
    variant->highscores.clear();
    variant->highscores.push_back(Orvo::Ref<Solitaire::HighscoreEintrag>::adopt(
        new Solitaire::HighscoreEintrag(L"Anna", 1500.0f, L"7", stats.get())));
    variant->highscores.push_back(
        Orvo::Ref<Solitaire::HighscoreEintrag>::adopt(new Solitaire::HighscoreEintrag(L"Bert", 900.0f, L"8", nullptr)));

    // Filled twice: the lines of the first fill are replaced, not added to.
    game.fillGameStatisticsMenu();
    game.fillGameStatisticsMenu();
    const std::vector<Orvo::GUIButton*> lines = highscoreLines();
    ASSERT_EQ(lines.size(), 2u);
    const std::wstring first = lines[0]->getLabel()->getText();
    const std::wstring second = lines[1]->getLabel()->getText();
    // Fourteen characters reach up to the "t" of the first line, before its time, and include the
    // "t0" of the second. The numbers between the time and the combo are not set by the test, so
    // they are left out of the comparison.
    EXPECT_EQ(first.substr(0, 14), L"1. Anna 1500 t");
    EXPECT_NE(first.find(L"c4 u2"), std::wstring::npos) << std::string(first.begin(), first.end());
    EXPECT_EQ(second.substr(0, 14), L"2. Bert 900 t0");
    EXPECT_NE(second.find(L"c0 u0"), std::wstring::npos) << "an entry without statistics shows zeros";
    // "Anna" is also the name of the active profile, so this entry counts as the player's own and
    // gets its own font style.
    EXPECT_EQ(lines[0]->getLabel()->getFontStyleName(2), L"HIGHSCORE_EIGEN_FONTSTYLE");
    EXPECT_EQ(lines[1]->getLabel()->getFontStyleName(0), L"HIGHSCORE_FREMD_FONTSTYLE");
    // A variant without statistics empties the label, whereas no variant at all left the marker
    // text alone. These are two separate cases of the fill.
    EXPECT_EQ(text(L"STG_STATISTIKEN_ERFOLGSRATE"), L"") << "the variant has no statistics yet";
    // Statistics that exist but hold only zeros are the third case: the labels are filled, and the
    // rate must cope with no finished game.
    variant->variantStatistik = Orvo::Ref<Solitaire::Statistik>::adopt(new Solitaire::Statistik(L"VAR_STATS"));
    game.fillGameStatisticsMenu();
    EXPECT_EQ(text(L"STG_STATISTIKEN_ERFOLGSRATE"), L"0 Prozent") << "no finished game: no division by zero";
    EXPECT_EQ(text(L"STG_GAMESTATISTIKEN"), L"0 0 0 0 0 0");

    // During a campaign level a click does nothing.
    results().storyMode() = true;
    // The fill above replaced the lines.
    Orvo::GUIButton* refilled = highscoreLines().at(1);
    // Emitting the signal stands in for a real click and needs neither a mouse position nor a
    // visible window.
    refilled->leftClicked.emit(*refilled);
    EXPECT_EQ(results().editedHighscore(), nullptr);
    EXPECT_FALSE(menuActive(L"HIGHSCOREEDITMENU"));
    results().storyMode() = false;

    // The foreign entry comes first and the own one second, so the second case also shows that a
    // disabled delete button is enabled again. In the detail tail "c" means clicks, unlike in the
    // list line, where it is the combo.
    const struct {
        size_t line;
        bool deletable;
        const wchar_t* title;
        const wchar_t* detailTail;
    } cases[] = {
        {1, false, L"Bert 900", L"t0 u0 m0 v0 c0 d0 k0.0"},
        {0, true, L"Anna 1500", L"t75 u2 m1 v30 c40 d0 k0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        activate(L"STATISTIKENGAMEMENU");
        // Opening the menu fills it anew: the lines taken above are gone.
        const std::vector<Orvo::GUIButton*> shown = highscoreLines();
        ASSERT_EQ(shown.size(), 2u);
        shown[c.line]->leftClicked.emit(*shown[c.line]);
        // The game keeps a pointer to the entry in the variant's own list, not to a copy, so the
        // entry must stay in the list while it is being edited.
        EXPECT_EQ(results().editedHighscore(), variant->highscores[c.line].get());
        EXPECT_TRUE(menuActive(L"HIGHSCOREEDITMENU"));
        EXPECT_EQ(text(L"HSE_TITEL_LABEL"), c.title);
        const std::wstring detail = text(L"HSE_LABEL");
        // Only the end of the text is compared; the numbers before it are not set by the test.
        EXPECT_EQ(detail.substr(detail.size() - std::wstring(c.detailTail).size()), c.detailTail);
        Orvo::GUIWindow* del = find(L"HSE_DELETE");
        // A locked delete button is both disabled and drawn at half opacity, so the player can see
        // that a foreign entry cannot be deleted.
        EXPECT_EQ(del->getOptions().enabled, c.deletable);
        EXPECT_DOUBLE_EQ(del->getDrawOptions().alpha, c.deletable ? 1.0 : 0.5);
    }
}

// ------------------------------------------------------------ statistics

TEST_F(ResultsMenusGlTest, GlobalStatisticsWithoutFinishedGamesShowARateOfZero) {
    Solitaire::SolitaireGame2& game = startGameObject();
    Solitaire::Statistik* global = Solitaire::StatistikManager::getInstance().getDefault();
    ASSERT_NE(global, nullptr);
    // The rate is WON / (WON + END), so END counts games finished without a win: 1 and 3 give 1 /
    // 4 = 25 percent, and the number of games shown is 4, not the 9 started. A time of 3725.9
    // seconds is 3600 + 2 * 60 + 5, shown as 1:02:05 with the fraction cut off.
    const struct {
        const wchar_t* counters;
        const wchar_t *rate, *started, *time;
    } cases[] = {
        {L"WON=\"0\" END=\"0\" STARTED=\"4\" TIME=\"0\"", L"0 Prozent", L"0", L"0:00:00"},
        {L"WON=\"1\" END=\"3\" STARTED=\"9\" TIME=\"3725.9\"", L"25 Prozent", L"4", L"1:02:05"},
        {L"WON=\"2\" END=\"0\" STARTED=\"2\" TIME=\"59\"", L"100 Prozent", L"2", L"0:00:59"},
    };
    for (const auto& c : cases) {
        // The first three characters are enough to tell the cases apart. Each rate text is longer
        // than that and plain ASCII, so copying wide characters into a narrow string loses
        // nothing.
        SCOPED_TRACE(std::string(c.rate, c.rate + 3));
        // Each case sets all four counters, so none of them depends on what the case before left
        // in the shared object.
        loadStatistik(*global, c.counters);
        game.fillStatisticsMenu();
        EXPECT_EQ(text(L"ST_STATISTIKEN_ERFOLGSRATE"), c.rate);
        EXPECT_EQ(text(L"ST_STATISTIKEN_STARTED"), c.started) << "finished games, not started ones";
        EXPECT_EQ(text(L"ST_STATISTIKEN_TIME"), c.time);
    }
}

// ------------------------------------------------------------ campaign

TEST_F(ResultsMenusGlTest, CampaignLevelsSettleIntoTheProfileAndOpenTheNextLevel) {
    Solitaire::SolitaireGame2& game = startGameObject();
    Solitaire::Profil* profil = activeProfile();
    // One number for each chapter, giving its count of levels: two in chapter 0 and one in chapter
    // 1, as in the test catalogue.
    profil->syncKampagne({2, 1});
    Solitaire::SolitaireManager& catalogue = Solitaire::SolitaireManager::getInstance();
    results().chapterScoreWindow() = find(L"LA_LEVELAUSWAHL_SCORE");
    results().storyMode() = true;

    // The result codes as used here: 0 is locked, 1 open but not passed, 2 bronze, 3 silver and 5
    // won by clearing all cards. levelResult is the record in the profile, lastResult the outcome
    // of this one game, so the two differ after a worse replay.
    struct Case {
        const char* what;
        const wchar_t* level;
        int32_t levelNumber;
        bool won;
        float points;  // this game's score
        uint32_t stars;
        // Expected afterwards.
        int32_t levelResult;
        uint32_t levelStars;
        // A chapter gets a medal only once its levels are passed. Until then it stays at 1, even
        // if its first level is already won and has a star.
        int32_t chapterResult;
        // nextAvailable says that this level is passed, hasNext that there is an open level to go
        // on to. Here they agree; the test after this one shows where they part.
        bool nextAvailable;
        bool hasNext;
        int32_t nextChapter, nextLevel;
        int32_t lastResult;
        bool pointsMissed;
    };
    // The cases build on each other in one profile, so their order matters. Points and stars both
    // count for a medal: 299 misses the 300 for bronze, 300 meets it, and 650 is enough for silver
    // at 600, but one star allows only bronze, hence result 2.
    const Case cases[] = {
        {"below bronze: stars kept, nothing opens", L"LEVEL_0", 0, false, 299.0f, 1, 1, 1, 1, false, false, 0, 0, 1,
         true},
        {"points exactly at bronze pass", L"LEVEL_0", 0, false, 300.0f, 1, 2, 1, 1, true, true, 0, 1, 2, false},
        // The record stays passed, so the next level stays the way on.
        {"a worse replay keeps result and stars", L"LEVEL_0", 0, false, 0.0f, 0, 2, 1, 1, true, true, 0, 1, 1, true},
        {"won: all cards cleared", L"LEVEL_0", 0, true, 0.0f, 0, 5, 1, 1, true, true, 0, 1, 5, false},
        {"the last level with a chapter medal opens the next chapter", L"LEVEL_1", 1, false, 650.0f, 1, 2, 1, 3, true,
         true, 1, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(catalogue.selectVariant(L"KAMPAGNE", L"KAPITEL_0", c.level));
        // No level select has run, so chapter and level are set by hand. They have to name the
        // same level as the variant selected above, because the settlement uses them to find its
        // place in the profile.
        results().selectedChapter() = 0;
        results().selectedLevel() = c.levelNumber;
        // The previous case may have left the lost menu open. Without this reset the won case
        // would find it still active and fail its menu check.
        activate(L"INGAMEMENU");
        // The player's money is far above every goal: a level not cleared
        // is rated by this game's points alone.
        Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
        table.scorePlus = c.points;
        table.scoreMinus = 0.0f;
        game.onGameFinished(c.won, 100000.0f, 10.0f, c.stars, 3, 1.0f);
        const Solitaire::Profil::Kapitel* kapitel = profil->findKapitel(0);
        ASSERT_NE(kapitel, nullptr);
        const Solitaire::Profil::Level& level = kapitel->levels[static_cast<size_t>(c.levelNumber)];
        EXPECT_EQ(level.result, c.levelResult);
        EXPECT_EQ(level.bestStarsFound, c.levelStars);
        // Both star counts stay at 1 after the replay that found none, so a worse game takes
        // nothing away from the record.
        EXPECT_EQ(level.starsFound, c.levelStars);
        EXPECT_EQ(kapitel->result, c.chapterResult);
        EXPECT_EQ(results().nextLevelAvailable(), c.nextAvailable);
        EXPECT_EQ(results().hasNextLevel(), c.hasNext);
        EXPECT_EQ(results().nextChapter(), c.nextChapter);
        EXPECT_EQ(results().nextLevel(), c.nextLevel);
        EXPECT_EQ(results().lastResult(), c.lastResult);
        EXPECT_EQ(goal(L"A_ST_Points_Lose"), c.pointsMissed ? L"AN" : L"AUS");
        // The menu follows whether the cards were cleared, not whether the level was passed: 300
        // points earn bronze and still open the lost menu.
        EXPECT_EQ(menuActive(L"GAME_LOST_MENU"), !c.won);
        // A campaign level waits 5 seconds where a free game waits 2. The won case gets no extra
        // time either, since no flight path is loaded here.
        EXPECT_FLOAT_EQ(results().medalTimer(), 5.0f);
        // The two buttons exclude each other: the way back is offered only while the next level is
        // not available.
        EXPECT_EQ(goal(L"A_NEXT"), c.nextAvailable ? L"AN" : L"AUS");
        EXPECT_EQ(goal(L"A_BACK"), c.nextAvailable ? L"AUS" : L"AN");
    }
    // What the games left in the profile and the achievements.
    EXPECT_EQ(profil->findKapitel(0)->levels[1].result, 2);
    EXPECT_EQ(profil->findKapitel(1)->levels[0].result, 1) << "the next chapter's first level is open";
    // This name comes from the UNLOCKS attribute of the first level; the one below is granted
    // together with the chapter medal.
    EXPECT_TRUE(profil->isUnlocked(L"LEVEL_0_DONE"));
    EXPECT_TRUE(profil->isUnlocked(L"KAPITEL_0_FINISHED"));
    // One star from each level makes 2, and the chapter asks for 1, 2 and 3 stars, so the medal is
    // silver.
    EXPECT_EQ(goal(L"LA_LEVELAUSWAHL_SCORE"), L"SILBER") << "two stars in the chapter";
    // All five games count as played, passed or not, but only the one with all cards cleared
    // counts as perfect.
    EXPECT_DOUBLE_EQ(achivement(L"LEVEL_PLAYED"), 5.0);
    EXPECT_DOUBLE_EQ(achivement(L"LEVEL_PERFECT"), 1.0);
    // Stars are counted only for passed levels: 1 + 0 + 0 + 1.
    EXPECT_DOUBLE_EQ(achivement(L"EXTRACARDS"), 2.0);
    EXPECT_DOUBLE_EQ(achivement(L"EXTRACARDS_CPT_ACCUM_0"), 2.0);
    EXPECT_DOUBLE_EQ(achivement(L"EXTRACARDS_CPT_0"), 2.0) << "the chapter's stored stars: 1 + 1";
}

TEST_F(ResultsMenusGlTest, TheLastLevelWithoutAChapterMedalOpensNoFurtherChapter) {
    Solitaire::SolitaireGame2& game = startGameObject();
    Solitaire::Profil* profil = activeProfile();
    profil->syncKampagne({2, 1});
    // Opens level 1 by hand while level 0 is still unpassed, a state the normal way through the
    // chapter does not lead to.
    profil->findKapitel(0)->levels[1].result = 1;
    results().storyMode() = true;
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_1"));
    results().selectedChapter() = 0;
    results().selectedLevel() = 1;
    // Bronze for the level, but level 0 is not passed: no chapter medal.
    game.onGameFinished(false, 300.0f, 10.0f, 1, 3, 1.0f);
    EXPECT_EQ(profil->findKapitel(0)->levels[1].result, 2);
    EXPECT_EQ(profil->findKapitel(0)->result, 1);
    // The level is passed but leads nowhere: the chapter medal is missing, so the next chapter
    // stays closed. This is why the two flags are kept apart.
    EXPECT_TRUE(results().nextLevelAvailable());
    EXPECT_FALSE(results().hasNextLevel());
    EXPECT_EQ(profil->findKapitel(1)->levels[0].result, 0);
    EXPECT_FALSE(profil->isUnlocked(L"KAPITEL_0_FINISHED"));
}

TEST_F(ResultsMenusGlTest, ANewChapterIsPresentedOncePerProfile) {
    Solitaire::SolitaireGame2& game = startGameObject();
    Solitaire::Profil* profil = activeProfile();
    profil->syncKampagne({2, 1});
    // Chapter result 3 is silver and has to show up on the chapter's flag below.
    profil->findKapitel(0)->result = 3;
    // An unlock for a building or an animation object bears the name of its window. FIREWORKS has
    // no window in this GUI, yet its first showing is recorded all the same.
    profil->addUnlock(L"BUILDING_0", false);
    profil->addUnlock(L"LA_ANI_OBJ_1", false);
    profil->addUnlock(L"FIREWORKS", false);
    Orvo::GUIWindow* building0 = find(L"BUILDING_0");
    Orvo::GUIWindow* building1 = find(L"BUILDING_1");
    ASSERT_NE(building0, nullptr);
    // Windows and goals belong together by index, so both lists need the same length. A null goal
    // means that no bounce is pending.
    results().bounceWindows() = {building0, building1};
    results().bounceGoals() = {nullptr, nullptr};
    std::vector<Orvo::GUIWindow*> flags;
    for (Orvo::GUIWindow* building : {building0, building1}) flags.push_back(building->children().front());
    results().chapterFlags() = {{flags[0], 0}, {flags[1], 0}};
    results().levelAnimationWindows() = {find(L"LA_ANI_OBJ_1"), find(L"LA_ANI_OBJ_2")};

    game.refreshCampaignProgress();
    EXPECT_EQ(goal(L"BUILDING_0"), L"AN");
    EXPECT_EQ(goal(L"BUILDING_1"), L"AUS") << "not unlocked";
    ASSERT_NE(results().bounceGoals()[0], nullptr) << "the first appearance bounces";
    EXPECT_EQ(results().bounceGoals()[0]->getName(), L"AN");
    EXPECT_EQ(results().bounceGoals()[1], nullptr);
    // The first showing is remembered in the profile as the unlock's name with "_SHOWN" added.
    // This entry is what keeps the bounce from repeating.
    EXPECT_TRUE(profil->isUnlocked(L"BUILDING_0_SHOWN"));
    EXPECT_FALSE(profil->isUnlocked(L"BUILDING_1_SHOWN"));
    EXPECT_TRUE(profil->isUnlocked(L"FIREWORKS_SHOWN"));
    EXPECT_EQ(flags[0]->getTargetGoal().name, L"SILBER");
    EXPECT_EQ(flags[1]->getTargetGoal().name, L"AUS");
    // Animation objects work the other way round from buildings: the unlock switches LA_ANI_OBJ_1
    // off, while LA_ANI_OBJ_2, not unlocked, stays on.
    EXPECT_EQ(goal(L"LA_ANI_OBJ_1"), L"AUS") << "its unlock was earned";
    EXPECT_EQ(goal(L"LA_ANI_OBJ_2"), L"AN");

    // The second time the building is there at once, without a new bounce.
    results().bounceGoals() = {nullptr, nullptr};
    game.refreshCampaignProgress();
    EXPECT_EQ(goal(L"BUILDING_0"), L"AN");
    EXPECT_EQ(results().bounceGoals()[0], nullptr);
    const auto& unlocks = profil->getUnlocks();
    // The second refresh must not add the marker again, or the profile's list would grow with each
    // visit to the map.
    EXPECT_EQ(std::count(unlocks.begin(), unlocks.end(), L"BUILDING_0_SHOWN"), 1);

    // Without an active profile nothing changes.
    Solitaire::ProfilManager::getInstance().setActiveProfil(nullptr);
    // AUS is a marker here. The building is still unlocked in the profile, so any refresh that did
    // its work would send it back to AN.
    building0->setGoal(L"AUS");
    game.refreshCampaignProgress();
    EXPECT_EQ(goal(L"BUILDING_0"), L"AUS");
}

// ------------------------------------------------------------ wiring

TEST_F(ResultsMenusGlTest, TheWiringAndTheOpenedMenusFeedTheResultsWindows) {
    startGameObject();
    activate(L"INGAMEMENU");  // past the start menu
    Orvo::GUIWindow* building0 = find(L"BUILDING_0");
    Orvo::GUIWindow* building1 = find(L"BUILDING_1");
    ASSERT_NE(building0, nullptr);
    ASSERT_NE(building1, nullptr);
    // The order matters as well as the content, since goals and flags are matched to the buildings
    // by position.
    EXPECT_EQ(results().bounceWindows(), (std::vector<Orvo::GUIWindow*>{building0, building1}));
    ASSERT_EQ(results().chapterFlags().size(), 2u);
    EXPECT_EQ(results().chapterFlags()[0].first, building0->children().front());
    EXPECT_EQ(results().chapterFlags()[1].first, building1->children().front());
    EXPECT_EQ(results().bounceGoals().size(), 2u);
    EXPECT_EQ(results().bounceRecordCount(), 2u);
    EXPECT_EQ(results().levelAnimationWindows(),
              (std::vector<Orvo::GUIWindow*>{find(L"LA_ANI_OBJ_1"), find(L"LA_ANI_OBJ_2")}));
    EXPECT_EQ(results().chapterScoreWindow(), find(L"LA_LEVELAUSWAHL_SCORE"));

    // The statistics menus fill themselves when they open.
    loadStatistik(*Solitaire::StatistikManager::getInstance().getDefault(), L"WON=\"1\" END=\"3\" STARTED=\"9\"");
    activate(L"STATISTIKENMENU");
    EXPECT_EQ(text(L"ST_STATISTIKEN_ERFOLGSRATE"), L"25 Prozent");

    Solitaire::SolitaireManager& catalogue = Solitaire::SolitaireManager::getInstance();
    // The variant has to be selected before the menu opens, because the opening fills the page
    // from the current variant.
    ASSERT_TRUE(catalogue.selectVariant(L"Frei", L"Klein", L"Standard"));
    Solitaire::SolVariant* variant = catalogue.getCurrentVariant();
    Orvo::XMLNode node;
    // One win and one game finished without a win give 1 / 2 = 50 percent; the 2 started games
    // play no part in it.
    ASSERT_TRUE(Orvo::loadConfigText(node, L"<STATISTIK NAME=\"VARIANT\" WON=\"1\" END=\"1\" STARTED=\"2\"/>"));
    variant->variantStatistik = Orvo::Ref<Solitaire::Statistik>::adopt(new Solitaire::Statistik(node));
    variant->highscores.push_back(Orvo::Ref<Solitaire::HighscoreEintrag>::adopt(
        new Solitaire::HighscoreEintrag(L"Bert", 900.0f, L"999", nullptr)));
    activate(L"STATISTIKENGAMEMENU");
    EXPECT_EQ(text(L"STG_STATISTIKEN_ERFOLGSRATE"), L"50 Prozent");
    EXPECT_EQ(highscoreLines().size(), 1u);

    // The campaign map shows the chapter states of the profile: the first
    // chapter is open without a medal, the second still locked.
    activeProfile()->syncKampagne({2, 1});
    // GOLD differs from both expected goals, so each flag passes only if opening the map has
    // really written it.
    for (Orvo::GUIWindow* building : {building0, building1}) building->children().front()->setGoal(L"GOLD");
    activate(L"LEVELAUSWAHLMENU");
    EXPECT_EQ(building0->children().front()->getTargetGoal().name, L"UNLOCKED");
    EXPECT_EQ(building1->children().front()->getTargetGoal().name, L"AUS");
}

// ------------------------------------------------------------ shipped data

// The program on the built archive: the first start asks for a profile, the
// free-game menu deals a game and the mouse moves a card.
class ShippedGameGlTest : public ingametest::IngameGlTest {
protected:
    void SetUp() override {
        IngameGlTest::SetUp();
        // Skipping in SetUp() keeps the test body from running, so a tree without the built
        // archive reports a skip and not a failure.
        if (!useOnlyTheShippedArchive()) GTEST_SKIP() << "no built archive";
    }
    // The clock that the test's tick source reads. It stands still unless step() moves it on by 50
    // ticks for each 0.05 seconds, one tick for each millisecond.
    uint32_t ticks_ = 100000;
    static std::string activeMenu() {
        const Orvo::GUIMenuN* menu = Orvo::GUIMenuManagerN::getInstance()->getActiveMenu();
        return menu != nullptr ? platform::os::wideToUtf8(menu->getName()) : std::string("-");
    }
    // Sets the position straight in the shared input state and reports a single axis event. Both
    // coordinates are written before the call, so the handler finds the full new position.
    void mouseAt(float x, float y) {
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.pixelX = x;
        mouse.pixelY = y;
        program().onMouseAxis(mouse, Orvo::X_MOVED);
    }
    // Reads every page of the game tutorial shown, as a player does.
    void readTutorials() {
        // The limit of 20 pages keeps a tutorial that never closes from hanging the test; the
        // check after the loop then fails instead.
        for (int page = 0; page < 20 && activeMenu() == "TUTORIALMENU"; ++page) {
            settle();
            clickOn(L"T_WEITER");
        }
        settle();
        EXPECT_NE(activeMenu(), "TUTORIALMENU");
    }
    // Lets the menu blends end.
    static void settle() {
        // 60 updates of 0.05 seconds make 3 seconds of GUI and menu time. The game block is not
        // advanced here.
        for (int i = 0; i < 60; ++i) {
            Orvo::GUISystem::getInstance()->update(0.05);
            Orvo::GUIMenuManagerN::getInstance()->update(0.05);
        }
    }
};

TEST_F(ShippedGameGlTest, AFirstStartMakesAProfileDealsAFreeGameAndMovesACard) {
    startProgram();
    ASSERT_EQ(activeMenu(), "STARTMENU");
    clickOn(L"S_StartScreen");  // the link follows its user id "S_START"
    ASSERT_EQ(activeMenu(), "NEUESPROFIL");
    settle();
    // The first input only starts the menu tutorials that waited for it:
    // the tutorial box explains itself to the new profile.
    clickOn(L"NP_OKButton");
    EXPECT_EQ(activeMenu(), "TUTORIALMENU");
    readTutorials();
    EXPECT_EQ(activeMenu(), "NEUESPROFIL");
    clickOn(L"NP_OKButton");
    readTutorials();  // the main menu's
    ASSERT_NE(Solitaire::ProfilManager::getInstance().getActiveProfil(), nullptr);
    EXPECT_EQ(Solitaire::ProfilManager::getInstance().getProfilCount(), 1u);
    EXPECT_EQ(activeMenu(), "HAUPTMENU");

    // Goes straight to the free-game menu and does not click through the main menu.
    activate(L"FREIESSPIELMENU");
    settle();
    readTutorials();  // the free-game menu's
    ASSERT_NE(Solitaire::SolitaireManager::getInstance().getCurrentVariant(), nullptr) << "a variant is preselected";
    clickOn(L"FG_StartButton");
    readTutorials();  // the first Klondike game's
    EXPECT_EQ(activeMenu(), "INGAMEMENU");
    Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
    ASSERT_FALSE(table.getCards().empty());
    // The deal flies in, the free-game menu blends out.
    for (int i = 0; i < 200; ++i) Solitaire::ResultsTestAccess{program()}.step(0.05);
    // The 200 steps before this line cover 10 seconds of game time for the deal; this lets any
    // remaining menu blend end before the mouse is used.
    settle();
    EXPECT_EQ(table.getStatus(), Solitaire::GAME_RUNNING);
    // Without an open card the drag loop below would have nothing to try, so this check separates
    // a bad deal from a failed drag.
    EXPECT_TRUE(std::any_of(table.getCards().begin(), table.getCards().end(),
                            [](const Solitaire::Karte* card) { return card->isFaceUp(); }));

    // Drag each open card onto each other open card until one changes place.
    // The table tells presses, double clicks and drags apart by the clock:
    // from here it runs with the steps, not with a busy machine.
    platform::os::setTickSource([this] { return ticks_; });
    Solitaire::SolitaireCamera& camera = Solitaire::ResultsTestAccess{program()}.camera();
    Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
    // The clock moves before the update, so the update already sees the new time. Time for the
    // table therefore passes only through this function.
    auto step = [this] {
        ticks_ += 50;
        Solitaire::ResultsTestAccess{program()}.step(0.05);
    };
    bool dragged = false;
    for (Solitaire::Karte* from : table.getCards()) {
        // The break in the inner loop leaves only that loop, so the flag has to end the outer one
        // too.
        if (dragged) break;
        if (!from->isFaceUp()) continue;
        for (Solitaire::Karte* onto : table.getCards()) {
            if (onto == from || !onto->isFaceUp()) continue;
            // The positions are read anew for each pair, and the old place of the dragged card is
            // kept in a for the comparison at the end.
            Orvo::FRect a, b, after;
            from->getScreenRect(a, &camera, false);
            onto->getScreenRect(b, &camera, false);
            // Grabs the card 5 pixels below its top edge. In a fanned pile the next card can cover
            // the middle, and a press there would pick up the wrong one.
            mouseAt((a.x_min + a.x_max) * 0.5f, a.y_min + 5.0f);
            step();
            program().onMouseButtonDown(mouse, Orvo::MOUSE_LEFT);
            step();
            // A short move of 10 pixels each way comes before the jump to the target, so that the
            // table sees a drag begin near the press. The step after each input lets it take in
            // that position before the next one arrives.
            mouseAt((a.x_min + a.x_max) * 0.5f + 10.0f, a.y_min + 15.0f);
            step();
            mouseAt((b.x_min + b.x_max) * 0.5f, (b.y_min + b.y_max) * 0.5f);
            step();
            program().onMouseButtonUp(mouse, Orvo::MOUSE_LEFT);
            // 40 steps are 2 seconds, time for the card to settle on its new place or return to
            // the old one before it is measured.
            for (int i = 0; i < 40; ++i) step();
            from->getScreenRect(after, &camera, false);
            // More than one pixel of difference counts as a move, so rounding in the screen
            // rectangle does not. A refused card that is back in its old place leaves dragged
            // false, and the next pair is tried.
            if (std::abs(after.x_min - a.x_min) > 1.0f || std::abs(after.y_min - a.y_min) > 1.0f) {
                dragged = true;
                break;
            }
        }
    }
    EXPECT_TRUE(dragged) << "no open card could be laid on another one";
}

}  // namespace
