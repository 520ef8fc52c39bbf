// Every game tutorial and every achievement of the shipped archive, each
// with the way a player reaches it: the table names the trigger, the
// shipped data is checked to hold it, and the tutorials and achievements
// are reached by scripted games on the real program (mouse clicks through
// its window): here a free game and every campaign level that starts a
// game tutorial; the table's features (locks, stars, gifts, the shop's
// cards) in CampaignFeaturesGlTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/table/cards/karte.h"
#include "game/table/piles/kartenstapel.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "game/table/kartenmanager.h"
#include "game/table/stats/achivement.h"
#include "game/table/stats/achivement_manager.h"
#include "platform/os/text.h"

namespace {

// How a game tutorial is started.
enum class Trigger {
    MENU,              // its menu opens (the in-game menus with "_FG" or "_STORY")
    VARIANT,           // a variant of the catalogue names it in START_TUTORIAL
    STORY,             // the story sequences and the campaign's first and last level
    CAMPAIGN_FEATURE,  // a campaign level that deals god powers or locked cards
};

struct TutorialRow {
    const wchar_t* name;
    Trigger trigger;
    const char* how;
};

const TutorialRow TUTORIAL_ROWS[] = {
    {L"TUTORIALMENU", Trigger::MENU, "the first tutorial box shown"},
    {L"HAUPTMENU", Trigger::MENU, "the main menu"},
    {L"FREIESSPIELMENU", Trigger::MENU, "main menu > free game"},
    {L"LEVELAUSWAHLMENU", Trigger::MENU, "main menu > campaign"},
    {L"SHOPMENU", Trigger::MENU, "the shop over a running game"},
    {L"ACHIVEMENTS_MENU", Trigger::MENU, "the campaign map > achievements"},
    {L"INGAMEMENU_FG", Trigger::MENU, "a free game without a lesson"},
    {L"INGAMEMENU_STORY", Trigger::MENU, "a campaign level"},
    {L"AUSWERTUNGMENU_FG", Trigger::MENU, "a free game ended"},
    {L"AUSWERTUNGMENU_STORY", Trigger::MENU, "a campaign level ended"},
    {L"STATISTIKENGAMEMENU_FG", Trigger::MENU, "the statistics of the free games"},
    {L"STATISTIKENGAMEMENU_STORY", Trigger::MENU, "the statistics from the campaign map"},
    {L"KLONDIKE", Trigger::VARIANT, "Klondike1, campaign chapter 1 level 2"},
    {L"GOLF", Trigger::VARIANT, "campaign chapter 1 level 1"},
    {L"FREECELL", Trigger::VARIANT, "campaign chapter 1 level 4"},
    {L"YUKON", Trigger::VARIANT, "campaign chapter 1 level 5"},
    {L"SPIDER", Trigger::VARIANT, "campaign chapter 1 level 6"},
    {L"CANFIELD", Trigger::VARIANT, "campaign chapter 2 level 5"},
    {L"RUSSISCH", Trigger::VARIANT, "campaign chapter 2 level 2"},
    {L"BAKERSGAME", Trigger::VARIANT, "campaign chapter 2 level 3"},
    {L"SPIDERETTE", Trigger::VARIANT, "campaign chapter 2 level 4"},
    {L"SCORPION", Trigger::VARIANT, "campaign chapter 2 level 6"},
    {L"YUKONZELLEN", Trigger::VARIANT, "campaign chapter 3 level 3"},
    {L"SEAHAVEN", Trigger::VARIANT, "campaign chapter 3 level 5"},
    {L"EIGHTOFF", Trigger::VARIANT, "campaign chapter 4 level 2"},
    {L"LAGERHAUS", Trigger::VARIANT, "campaign chapter 4 level 5"},
    {L"VIERZIGRAEUBER", Trigger::VARIANT, "campaign chapter 4 level 6"},
    {L"STORY", Trigger::STORY, "the first story sequence"},
    {L"KAMPAGNE_START", Trigger::STORY, "the campaign's first level"},
    {L"KAMPAGNE_ENDE", Trigger::STORY, "the campaign's last level won"},
    {L"GOD_0_READY", Trigger::CAMPAIGN_FEATURE, "a god bar filled in a level that grants GOD0"},
    {L"GOD_1_READY", Trigger::CAMPAIGN_FEATURE, "a god bar filled in a level that grants GOD1"},
    {L"GOD_2_READY", Trigger::CAMPAIGN_FEATURE, "a god bar filled in a level that grants GOD2"},
    {L"GOD_3_READY", Trigger::CAMPAIGN_FEATURE, "a god bar filled in a level that grants GOD3"},
    {L"LOCKED_CARDS_FOUND_0", Trigger::CAMPAIGN_FEATURE, "the golden locks, campaign chapter 3 level 2"},
    {L"LOCKED_CARDS_FOUND_1", Trigger::CAMPAIGN_FEATURE, "the silver locks, campaign chapter 4 level 1"},
    {L"LOCKED_CARDS_FOUND_2", Trigger::CAMPAIGN_FEATURE, "the red locks, campaign chapter 4 level 3"},
    {L"LOCKED_CARDS_FOUND_3", Trigger::CAMPAIGN_FEATURE, "the blue locks, campaign chapter 4 level 2"},
    {L"CARD_UNLOCKED_0", Trigger::CAMPAIGN_FEATURE, "the golden key laid on a foundation there"},
    {L"CARD_UNLOCKED_1", Trigger::CAMPAIGN_FEATURE, "the silver key laid on a foundation there"},
    {L"CARD_UNLOCKED_2", Trigger::CAMPAIGN_FEATURE, "the red key laid on a foundation there"},
    {L"CARD_UNLOCKED_3", Trigger::CAMPAIGN_FEATURE, "the blue key laid on a foundation there"},
};

// The achievements of the menu and the event that moves each.
struct AchievementRow {
    const wchar_t* name;
    bool campaignFeature;  // moves only in a campaign level with stars or god powers
    const char* how;
};

const AchievementRow ACHIEVEMENT_ROWS[] = {
    {L"AC_TIME", false, "seconds played"},
    {L"MAX_COMBO", false, "the longest combo of a game"},
    {L"COMBOS", false, "combos played"},
    {L"LEVEL_PERFECT", false, "a game won with every goal"},
    {L"LEVEL_PLAYED", false, "a game played to its end"},
    {L"EXTRACARDS", true, "star cards collected"},
    {L"GOD0_USED", true, "god power 0 used"},
    {L"GOD1_USED", true, "god power 1 used"},
    {L"GOD2_USED", true, "god power 2 used"},
    {L"GOD3_USED", true, "god power 3 used"},
    {L"SHUFFLE_USED", false, "the shuffle button I_Shuffle"},
    {L"TIPP_USED", false, "the tip button I_TIPP"},
    {L"UNDO_USED", false, "the undo buttons"},
    {L"UNDOSTART_USED", false, "the button I_Undo_Start"},
    {L"REDO_USED", false, "the redo buttons"},
    {L"REDOEND_USED", false, "the button I_Redo_End"},
};

class ReachabilityGlTest : public shippedrun::ShippedRunGlTest {
protected:
    static bool hasStrip(const std::wstring& name) {
        for (const auto& strip : Orvo::TutorialManager::getInstance()->getStrips()) {
            if (strip->getName() == name) return true;
        }
        return false;
    }
    static std::wstring menuOf(std::wstring name) {
        for (const std::wstring& suffix : {std::wstring(L"_FG"), std::wstring(L"_STORY")}) {
            if (name.size() > suffix.size() && name.ends_with(suffix))
                return name.substr(0, name.size() - suffix.size());
        }
        return name;
    }
    // The campaign's progress of a player who has won every level, as the
    // profile keeps it; the map brought up to date.
    void finishEveryChapter(Solitaire::Profil& player, const Solitaire::SolCategorie& campaign) {
        for (uint32_t c = 0; c < campaign.games.size(); ++c) {
            player.addUnlock(std::wstring(L"BUILDING_0") + std::to_wstring(c), false);
            Solitaire::Profil::Kapitel* record = player.findKapitel(c);
            ASSERT_NE(record, nullptr) << "no record of chapter " << c;
            record->result = 4;
            player.addUnlock(L"KAPITEL_" + std::to_wstring(c) + L"_FINISHED", false);
            for (Solitaire::Profil::Level& level : record->levels) level.result = 5;
        }
        program().refreshCampaignProgress();
        program().buildLevelSelect();
        settle(40);
    }
    static double achievement(const std::wstring& name) {
        for (const Solitaire::Achivement* entry : Solitaire::AchivementManager::getInstance().getAchivements()) {
            if (entry->getName() == name) return entry->getValue();
        }
        return -1.0;
    }
};

// The table holds every shipped game tutorial and every achievement of the
// menu; the trigger each names is in the shipped data.
TEST_F(ReachabilityGlTest, EveryGameTutorialAndAchievementHasItsTrigger) {
    start();
    std::set<std::wstring> variantTutorials;
    for (const Solitaire::SolVariant* variant : Solitaire::SolitaireManager::getInstance().getAllVariants()) {
        variantTutorials.insert(variant->startTutorial);
        variantTutorials.insert(variant->showTutorial);
    }
    for (const TutorialRow& row : TUTORIAL_ROWS) {
        SCOPED_TRACE(platform::os::wideToUtf8(row.name) + ": " + row.how);
        EXPECT_TRUE(hasStrip(row.name)) << "not a shipped game tutorial";
        switch (row.trigger) {
        case Trigger::MENU: EXPECT_NE(Orvo::GUIMenuManagerN::getInstance()->findMenu(menuOf(row.name)), nullptr); break;
        case Trigger::VARIANT: EXPECT_TRUE(variantTutorials.contains(row.name)) << "no variant starts it"; break;
        case Trigger::STORY:
        case Trigger::CAMPAIGN_FEATURE:
            // Reached by the scripted games below (the campaign's end),
            // StoryShippedGlTest (the first story sequence) and
            // CampaignFeaturesGlTest (locks and gifts).
            break;
        }
    }
    EXPECT_EQ(std::size(TUTORIAL_ROWS), 42u);
    for (const AchievementRow& row : ACHIEVEMENT_ROWS) {
        SCOPED_TRACE(platform::os::wideToUtf8(row.name) + ": " + row.how);
        EXPECT_GE(achievement(row.name), 0.0) << "not a shipped achievement";
    }
}

// A new player's first free game: the menu tutorials of the way there and
// the game kind's tutorial are shown and marked seen, and the tip button
// moves its achievement.
TEST_F(ReachabilityGlTest, AFreeGameShowsItsTutorialsAndMovesAnAchievement) {
    startAsNewPlayer();
    Solitaire::Profil& player = *Solitaire::ProfilManager::getInstance().getActiveProfil();
    EXPECT_FALSE(player.needsTutorial(L"TUTORIALMENU")) << "the first tutorial box";
    EXPECT_FALSE(player.needsTutorial(L"HAUPTMENU"));
    EXPECT_TRUE(player.needsTutorial(L"FREIESSPIELMENU"));
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    EXPECT_FALSE(player.needsTutorial(L"FREIESSPIELMENU"));
    const Solitaire::SolVariant* variant = Solitaire::SolitaireManager::getInstance().getCurrentVariant();
    ASSERT_NE(variant, nullptr);
    ASSERT_EQ(variant->startTutorial, L"KLONDIKE");
    EXPECT_TRUE(player.needsTutorial(L"KLONDIKE"));
    ASSERT_NO_FATAL_FAILURE(dealChosenFreeGame());
    EXPECT_FALSE(player.needsTutorial(L"KLONDIKE"));
    EXPECT_FALSE(player.needsTutorial(L"INGAMEMENU_FG"));

    const double tips = achievement(L"TIPP_USED");
    // The tip button is free once its cooldown has run.
    Orvo::GUIWindow* tip = find(L"I_TIPP");
    ASSERT_NE(tip, nullptr);
    for (int wait = 0; wait < 4000 && !tip->getOptions().enabled; ++wait) frame();
    ASSERT_TRUE(tip->getOptions().enabled);
    clickOn(L"I_TIPP");
    frames(10);
    // The game's counts are the achievements' once the game ends.
    ASSERT_NO_FATAL_FAILURE(endGameFromPauseMenu());
    EXPECT_EQ(achievement(L"TIPP_USED"), tips + 1.0);
    // Back in the free-game menu, the variant's statistics.
    ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
    clickThrough(L"FG_Statistik");
    ASSERT_EQ(activeMenu(), "STATISTIKENGAMEMENU");
    EXPECT_FALSE(player.needsTutorial(L"STATISTIKENGAMEMENU_FG"));
}

// Every campaign level that starts a game tutorial, opened by a player who
// has come that far with a click on its button of the map and left through
// the pause menu for the map again: the tutorial shows over the table and
// is marked seen, and a level that deals locks reports their colour. Then
// no tutorial that a variant starts is left unseen.
TEST_F(ReachabilityGlTest, EveryCampaignLevelOpenedFromTheMapShowsItsGameTutorial) {
    startAsNewPlayer();
    Solitaire::Profil& player = *Solitaire::ProfilManager::getInstance().getActiveProfil();
    openCampaignMap();
    const Solitaire::SolCategorie* campaign = Solitaire::SolitaireManager::getInstance().findKategorie(L"KAMPAGNE");
    ASSERT_NE(campaign, nullptr);
    finishEveryChapter(player, *campaign);

    size_t opened = 0;
    for (uint32_t c = 0; c < campaign->games.size(); ++c) {
        const Solitaire::SolSolitaire& chapter = *campaign->games[c];
        for (uint32_t l = 0; l < chapter.variants.size(); ++l) {
            const std::wstring lesson = chapter.variants[l]->startTutorial;
            if (lesson.empty()) continue;
            SCOPED_TRACE("chapter " + std::to_string(c) + " level " + std::to_string(l) + ": " +
                         platform::os::wideToUtf8(lesson));
            tutorialsShown.clear();
            const std::wstring button = L"LA_KAP_" + std::to_wstring(c) + L"_LEVEL_" + std::to_wstring(l);
            // A story part that comes first is read, and the button clicked
            // again.
            for (int tries = 0; tries < 4 && activeMenu() != "INGAMEMENU"; ++tries) {
                ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
                clickThrough(button.c_str());
            }
            ASSERT_EQ(activeMenu(), "INGAMEMENU");
            settle(100);
            ++opened;
            EXPECT_TRUE(tutorialsShown.contains(platform::os::wideToUtf8(lesson))) << "the level's tutorial";
            EXPECT_FALSE(player.needsTutorial(lesson));
            for (Solitaire::Kartenstapel* pile : Solitaire::Kartenmanager::getInstance()->getPiles()) {
                for (const Solitaire::Karte* card : pile->getCards(true, true)) {
                    const auto locks = card->getLocks(false);
                    const float colours[4] = {locks.x, locks.y, locks.z, locks.w};
                    for (int k = 0; k < 4; ++k) {
                        if (colours[k] > 0.0f) {
                            EXPECT_TRUE(tutorialsShown.contains("LOCKED_CARDS_FOUND_" + std::to_string(k)));
                        }
                    }
                }
            }
            ASSERT_NO_FATAL_FAILURE(endGameFromPauseMenu());
            ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
        }
    }
    EXPECT_GE(opened, 15u);
    for (const TutorialRow& row : TUTORIAL_ROWS) {
        if (row.trigger == Trigger::VARIANT) {
            EXPECT_FALSE(player.needsTutorial(row.name)) << row.how;
        }
    }
    EXPECT_FALSE(player.needsTutorial(L"LEVELAUSWAHLMENU"));
    EXPECT_FALSE(player.needsTutorial(L"INGAMEMENU_STORY"));
}

// A free game's buttons: after a move made with the mouse, a step back, a
// step forward, back to the start, forward to the end and the shuffle, each
// clicked once, move their achievements. The game played to its end then
// shows its evaluation.
TEST_F(ReachabilityGlTest, TheUndoRedoAndShuffleButtonsMoveTheirAchievements) {
    ASSERT_NO_FATAL_FAILURE(startAsNewPlayerInAFreeGame());
    const char* const names[] = {"UNDO_USED", "UNDOSTART_USED", "REDO_USED", "REDOEND_USED", "SHUFFLE_USED"};
    std::vector<double> before;
    for (const char* name : names) before.push_back(achievement(platform::os::utf8ToWide(name)));

    dealUntil(
        [] {
            table().buildLegalMoves();
            return std::any_of(table().legalMoves.begin(), table().legalMoves.end(),
                               [](const Kartenmanager::Tipp& m) { return m.kind == Kartenmanager::TIPP_MOVE; });
        },
        "a deal with a move");
    table().buildLegalMoves();
    const Kartenmanager::Tipp move =
        *std::find_if(table().legalMoves.begin(), table().legalMoves.end(),
                      [](const Kartenmanager::Tipp& m) { return m.kind == Kartenmanager::TIPP_MOVE; });
    playByMouse(move, false);
    if (!done(move)) playByMouse(move, true);
    ASSERT_TRUE(done(move));
    frames(20);
    for (const wchar_t* button : {L"I_Undo_Step", L"I_Redo_Step", L"I_Undo_Start", L"I_Redo_End", L"I_Shuffle"}) {
        SCOPED_TRACE(platform::os::wideToUtf8(button));
        ASSERT_TRUE(seen(find(button)));
        clickThrough(button, 20);
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
    }
    const double expected[] = {4.0, 1.0, 1.0, 1.0, 1.0};
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(achievement(platform::os::utf8ToWide(names[i])), before[i] + expected[i]) << names[i];

    // A free game played to its end brings up its evaluation.
    dealUntilWinnable();
    playToWin();
    settle(200);
    ASSERT_EQ(activeMenu(), "AUSWERTUNGMENU");
    EXPECT_FALSE(Solitaire::ProfilManager::getInstance().getActiveProfil()->needsTutorial(L"AUSWERTUNGMENU_FG"));
}

// The campaign's first level opened from the map and won with the mouse:
// the level played and won, its combos and the time played move their
// achievements.
TEST_F(ReachabilityGlTest, AWonCampaignLevelMovesThePlayAndComboAchievements) {
    startAsNewPlayer();
    openCampaignMap();
    const char* const names[] = {"LEVEL_PLAYED", "LEVEL_PERFECT", "COMBOS", "MAX_COMBO", "AC_TIME"};
    std::vector<double> before;
    for (const char* name : names) before.push_back(achievement(platform::os::utf8ToWide(name)));
    for (int tries = 0; tries < 4 && activeMenu() != "INGAMEMENU"; ++tries) {
        ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
        clickThrough(L"LA_KAP_0_LEVEL_0");
    }
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    settle(100);
    dealUntilWinnable();
    playToWin();
    settle(200);
    ASSERT_EQ(table().getStatus(), Solitaire::GAME_WON);
    ASSERT_EQ(activeMenu(), "AUSWERTUNGMENU");
    EXPECT_EQ(achievement(L"LEVEL_PLAYED"), before[0] + 1.0);
    EXPECT_EQ(achievement(L"LEVEL_PERFECT"), before[1] + 1.0);
    EXPECT_GE(achievement(L"COMBOS"), before[2] + 1.0) << "cards laid on the goal one after another";
    EXPECT_GE(achievement(L"MAX_COMBO"), 2.0);
    EXPECT_GT(achievement(L"AC_TIME"), before[4]) << "the seconds played";
    Solitaire::Profil& player = *Solitaire::ProfilManager::getInstance().getActiveProfil();
    EXPECT_FALSE(player.needsTutorial(L"AUSWERTUNGMENU_STORY"));
    clickThrough(L"A_Statistik");
    ASSERT_EQ(activeMenu(), "STATISTIKENGAMEMENU");
    EXPECT_FALSE(player.needsTutorial(L"STATISTIKENGAMEMENU_STORY"));
}

// A player who has won every level comes back to the map (from the main
// menu) until the story has told its chapters' parts: the campaign's last
// part ends with its tutorial and lights the fireworks.
TEST_F(ReachabilityGlTest, TheCampaignsLastStoryPartShowsItsTutorial) {
    startAsNewPlayer();
    Solitaire::Profil& player = *Solitaire::ProfilManager::getInstance().getActiveProfil();
    openCampaignMap();
    const Solitaire::SolCategorie* campaign = Solitaire::SolitaireManager::getInstance().findKategorie(L"KAMPAGNE");
    ASSERT_NE(campaign, nullptr);
    finishEveryChapter(player, *campaign);
    for (int visit = 0; visit < 16 && !tutorialsShown.contains("KAMPAGNE_ENDE"); ++visit) {
        if (activeMenu() == "LEVELAUSWAHLMENU") clickOn(L"LA_Back");
        settle(40);
        if (activeMenu() == "HAUPTMENU") clickOn(L"HM_Kampagne");
        settle(40);
    }
    EXPECT_TRUE(tutorialsShown.contains("KAMPAGNE_ENDE"));
    EXPECT_FALSE(player.needsTutorial(L"KAMPAGNE_ENDE"));
    EXPECT_TRUE(player.isUnlocked(L"FIREWORKS"));
}

}  // namespace
