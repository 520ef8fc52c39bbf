// The catalogue manager: selection by name, starting a variant (rules,
// right button, alternative background, appearance overrides held and
// given back), the statistics of a game's life, tutorials and the quick
// save.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/tests/catalogue_support.h"
#include "game/table/kartenmanager.h"
#include "game/table/stats/statistik.h"
#include "game/table/stats/statistik_manager.h"
#include "game/table/style/background.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"

namespace {

using Solitaire::SolitaireManager;
using Solitaire::Statistik;
using Solitaire::StatistikManager;

// The rules file of the fixture switches the right button on; the
// categories, games and variants below override it and the appearance.
const wchar_t MANAGER_CATALOGUE[] =
    LR"(<LEVEL>
<KATEGORIE NAME="Frei">
    <GAME NAME="Klein" PREVIEW_FILE="klein_spiel.png">
        <VARIANTE NAME="Eigen" FILE="data\klein.var"/>
        <VARIANTE NAME="MitB" FILE="data\klein.var" OVERRIDE_KARTENSET="B"/>
        <VARIANTE NAME="MitC" FILE="data\klein.var" OVERRIDE_KARTENSET="C" OVERRIDE_BACKGROUND="See"
            OVERRIDE_GAMESTYLE="Profi" OVERRIDE_STYLEPARAM="0.75" OVERRIDE_SCALE="2"/>
        <VARIANTE NAME="Links" FILE="data\klein.var" OVERRIDE_USE_RIGHT_MOUSE="0"/>
        <VARIANTE NAME="Fehlt" FILE="data\fehlt.var"/>
    </GAME>
</KATEGORIE>
<KATEGORIE NAME="Hg" ALTERNATIV_HG="1" OVERRIDE_USE_RIGHT_MOUSE="1" OVERRIDE_KARTENSET="B">
    <GAME NAME="G" OVERRIDE_USE_RIGHT_MOUSE="0" OVERRIDE_KARTENSET="C">
        <VARIANTE NAME="Aus" FILE="data\klein.var" ALTERNATIV_HG="-1"/>
        <VARIANTE NAME="Erbt" FILE="data\klein.var"/>
        <VARIANTE NAME="Rechts" FILE="data\klein.var" OVERRIDE_USE_RIGHT_MOUSE="1"/>
    </GAME>
</KATEGORIE>
<KATEGORIE NAME="KAMPAGNE" IS_STORY="1">
    <GAME NAME="KAPITEL_0"><VARIANTE NAME="LEVEL_0" FILE="data\klein.var" PREVIEW_FILE="level0.png"/></GAME>
</KATEGORIE>
<KATEGORIE NAME="KAMPAGNE">
    <GAME NAME="KAPITEL_0"><VARIANTE NAME="LEVEL_1" FILE="data\klein.var"/></GAME>
</KATEGORIE>
</LEVEL>)";

// Each test starts with the styles and the catalogue text loaded but nothing selected and no
// variant started. The helpers select and start in one step, deal a game, and turn the active
// statistics and the current card set into strings that can be compared.
class SolitaireManagerTest : public catalogue_test::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // The catalogue's overrides refer to card sets, backgrounds and game styles by name, so
        // the styles are loaded along with it.
        loadStyles();
        loadCatalogueText(MANAGER_CATALOGUE);
    }

    // Selects and starts; false when either fails.
    static bool start(const std::wstring& c, const std::wstring& g, const std::wstring& v) {
        // The short circuit matters: on a missed selection loadVariant is not reached, so the
        // variant selected before is not started again by accident.
        return catalogue().selectVariant(c, g, v) && catalogue().loadVariant();
    }
    // Joins the names in the order of the active list, each followed by a blank, so expected
    // strings end in a blank and also check the order.
    static std::wstring activeNames() {
        std::wstring names;
        for (Statistik* set : StatistikManager::getInstance().getActive()) names += set->getName() + L" ";
        return names;
    }
    // Gives "-" when no card set is selected, so a comparison fails with a readable text instead
    // of dereferencing null.
    static std::wstring kartenset() { return styles().getKartenset() ? styles().getKartenset()->getName() : L"-"; }
    // A dealt game of the started variant, every card on its pile at once.
    static void deal() { table().startGame(nullptr, L"7", true, {}, {}, 0.0f); }
};

TEST_F(SolitaireManagerTest, SelectVariantFindsTheFirstMatchingTripleOrKeepsTheSelection) {
    auto& manager = catalogue();
    // Before any selection there is a default preview name, and the missing category counts as no
    // story.
    EXPECT_EQ(manager.getPreviewFile(), L"Preview.png");
    EXPECT_FALSE(manager.isStoryKategorie());

    ASSERT_TRUE(manager.selectVariant(L"Frei", L"Klein", L"MitB"));
    EXPECT_EQ(manager.getCurrentKategorie()->getName(), L"Frei");
    EXPECT_EQ(manager.getCurrentGame()->getName(), L"Klein");
    EXPECT_EQ(manager.getCurrentVariant()->getName(), L"MitB");
    // MitB has no PREVIEW_FILE of its own. The name comes from its rules file with the ending
    // exchanged, data\klein.var to data\klein.png, and not from the game's klein_spiel.png.
    EXPECT_EQ(manager.getPreviewFile(), L"data\\klein.png");

    struct Case {
        const wchar_t* c;
        const wchar_t* g;
        const wchar_t* v;
    };
    // Misses leave the selection alone.
    const Case misses[] = {{L"Frei", L"Klein", L"Nix"}, {L"Frei", L"G", L"Aus"}, {L"frei", L"Klein", L"MitB"}};
    // The three misses are an unknown variant, an existing game and variant under the wrong
    // category, and a category that differs only in case. All three parts must match exactly.
    for (const Case& miss : misses) {
        SCOPED_TRACE(std::wstring(miss.c) + L"/" + miss.g + L"/" + miss.v);
        EXPECT_FALSE(manager.selectVariant(miss.c, miss.g, miss.v));
        EXPECT_EQ(manager.getCurrentVariant()->getName(), L"MitB");
    }

    // A later category of the same name is searched when the first lacks the variant.
    ASSERT_TRUE(manager.selectVariant(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_1"));
    // Index 3 is the second KAMPAGNE, after Frei, Hg and the first KAMPAGNE. It carries no
    // IS_STORY, so the story flag follows the category actually found and not its name.
    EXPECT_EQ(manager.getCurrentKategorie(), manager.getCategories()[3].get());
    EXPECT_FALSE(manager.isStoryKategorie());
    ASSERT_TRUE(manager.selectVariant(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_0"));
    EXPECT_TRUE(manager.isStoryKategorie());
    EXPECT_EQ(manager.getPreviewFile(), L"level0.png");
}

TEST_F(SolitaireManagerTest, StartingReadsTheRulesAndResolvesRightButtonAndAlternativeBackground) {
    struct Case {
        const wchar_t* c;
        const wchar_t* v;
        bool rightMouse;
        bool alternativHg;
    };
    // The nearest level that sets a value wins: variant, then game, then category, then the rules
    // file. For Hg/Erbt the right button is 1 in the category and 0 in the game, so off; the
    // background is set only in the category, so its 1 is inherited.
    const Case cases[] = {
        {L"Frei", L"Eigen", true, false},                                  // the rules file's own value
        {L"Frei", L"Links", false, false}, {L"Hg", L"Erbt", false, true},  // the game's "off" beats the category's "on"
        {L"Hg", L"Rechts", true, true},    {L"Hg", L"Aus", false, false},  // the variant's -1 beats the category's 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        // The wstring makes this a comparison of contents; two plain literals would be compared by
        // address.
        ASSERT_TRUE(start(c.c, c.c == std::wstring(L"Hg") ? L"G" : L"Klein", c.v));
        // The name comes from the rules file, which all five cases share: under Hg neither the
        // game nor the variant is called Klein.
        EXPECT_EQ(table().variantName, L"Klein");
        EXPECT_EQ(table().deckSize, 8u);
        ASSERT_EQ(table().getPiles().size(), 2u);
        // Nothing is reset between the cases, and both values switch on and off along the way, so
        // a value left over from the previous start would show.
        EXPECT_EQ(table().useRightMouse, c.rightMouse);
        EXPECT_EQ(catalogue().getAlternativHg(), c.alternativHg);
    }
}

TEST_F(SolitaireManagerTest, StartingFailsWithoutSelectionOrRulesAndChangesOnlyTheAlternativeBackground) {
    EXPECT_FALSE(catalogue().loadVariant());
    EXPECT_EQ(catalogue().getGameStatistik(), nullptr);

    ASSERT_TRUE(start(L"Hg", L"G", L"Erbt"));
    ASSERT_TRUE(catalogue().getAlternativHg());
    // Kept to show that a failed start leaves the very same set open, not a new one with equal
    // counters.
    Statistik* running = catalogue().getGameStatistik();
    // Selecting works on names alone, so a variant whose rules cannot be read is still selected;
    // only loadVariant fails.
    ASSERT_TRUE(catalogue().selectVariant(L"Frei", L"Klein", L"Fehlt"));
    EXPECT_FALSE(catalogue().loadVariant());
    // Neither Fehlt nor its game or category sets ALTERNATIV_HG. The flag therefore drops to false
    // although the start fails, while everything checked below still belongs to Hg/Erbt.
    EXPECT_FALSE(catalogue().getAlternativHg());
    EXPECT_EQ(catalogue().getGameStatistik(), running);
    EXPECT_EQ(running->getStarted(), 1u);
    EXPECT_EQ(kartenset(), L"C");
    EXPECT_EQ(table().getPiles().size(), 2u);
    EXPECT_FALSE(table().useRightMouse);
}

TEST_F(SolitaireManagerTest, OwnAppearanceIsTakenOnceAndGivenBackByTheFirstVariantWithoutOverride) {
    ASSERT_EQ(kartenset(), L"A");
    ASSERT_TRUE(start(L"Frei", L"Klein", L"MitB"));
    EXPECT_EQ(kartenset(), L"B");
    EXPECT_TRUE(catalogue().getOwnAppearance().kartensetHeld);
    EXPECT_EQ(catalogue().getOwnAppearance().kartenset, L"A");

    ASSERT_TRUE(start(L"Frei", L"Klein", L"MitC"));
    ASSERT_TRUE(start(L"Hg", L"G", L"Erbt"));  // the game's C beats the category's B
    EXPECT_EQ(kartenset(), L"C");
    ASSERT_TRUE(start(L"Frei", L"Klein", L"MitC"));
    // Still A after B and C were shown: the player's card set is stored at the first override, and
    // later overrides must not store each other's values over it.
    EXPECT_EQ(catalogue().getOwnAppearance().kartenset, L"A");
    EXPECT_EQ(styles().getBackground()->getName(), L"See");
    EXPECT_EQ(styles().getGameStyle()->getName(), L"Profi");
    // The table must play with the same style object that the style manager has selected.
    EXPECT_EQ(table().getGameStyle(), styles().getGameStyle());
    EXPECT_FLOAT_EQ(styles().getStyleParam(), 0.75f);
    EXPECT_FLOAT_EQ(styles().getVariantCardScale(), 2.0f);

    // The appearance stays after the game ends, until a variant without overrides.
    EXPECT_TRUE(catalogue().endGame(false));
    EXPECT_EQ(kartenset(), L"C");
    ASSERT_TRUE(start(L"Frei", L"Klein", L"Eigen"));
    EXPECT_EQ(kartenset(), L"A");
    EXPECT_EQ(styles().getBackground()->getName(), L"Wiese");
    EXPECT_EQ(styles().getGameStyle()->getName(), L"Normal");
    EXPECT_FLOAT_EQ(styles().getStyleParam(), 0.25f);
    EXPECT_FLOAT_EQ(styles().getVariantCardScale(), 1.0f);
    const SolitaireManager::OwnAppearance& own = catalogue().getOwnAppearance();
    // All five parts have to be released. The check below relies on this: the next override takes
    // the player's choice afresh instead of keeping the old A.
    EXPECT_FALSE(own.kartensetHeld || own.backgroundHeld || own.gameStyleHeld || own.styleParamHeld || own.scaleHeld);

    // A choice the player makes between games is what the next override keeps.
    styles().selectKartenset(L"B");
    ASSERT_TRUE(start(L"Frei", L"Klein", L"MitC"));
    EXPECT_EQ(catalogue().getOwnAppearance().kartenset, L"B");
}

TEST_F(SolitaireManagerTest, StatisticsOpenWithTheVariantAndCloseWithTheGame) {
    StatistikManager& statistics = StatistikManager::getInstance();
    ASSERT_TRUE(start(L"Frei", L"Klein", L"Eigen"));
    EXPECT_EQ(activeNames(), L"DEFAULT STATS VAR_STATS ");
    // The reference keeps the first set alive after it is replaced. Without it a new set could be
    // created at the same address and the inequality below would prove nothing.
    Orvo::Ref<Statistik> firstGame(catalogue().getGameStatistik());
    Solitaire::SolVariant* eigen = catalogue().getCurrentVariant();
    ASSERT_TRUE(eigen->variantStatistik);
    EXPECT_EQ(eigen->variantStatistik.get(), catalogue().getVariantStatistik());

    // Started again without an end: fresh game counters, the variant's go on.
    ASSERT_TRUE(start(L"Frei", L"Klein", L"Eigen"));
    EXPECT_EQ(activeNames(), L"DEFAULT STATS VAR_STATS ");
    EXPECT_NE(catalogue().getGameStatistik(), firstGame.get());
    // The old set has left the active list, so the name STATS leads to the new one.
    EXPECT_EQ(StatistikManager::getInstance().find(L"STATS"), catalogue().getGameStatistik());
    EXPECT_EQ(catalogue().getGameStatistik()->getStarted(), 1u);
    EXPECT_EQ(eigen->variantStatistik->getStarted(), 2u);
    EXPECT_EQ(statistics.getDefault()->getStarted(), 2u);

    EXPECT_TRUE(catalogue().endGame(true));
    EXPECT_EQ(activeNames(), L"DEFAULT ");
    EXPECT_EQ(catalogue().getGameStatistik(), nullptr);
    EXPECT_EQ(catalogue().getVariantStatistik(), nullptr);
    // The variant holds its statistics itself, so they can be read after the manager has let go of
    // them.
    EXPECT_EQ(eigen->variantStatistik->getWon(), 1u);
    EXPECT_EQ(statistics.getDefault()->getWon(), 1u);
    // Nothing is open: a second end counts nothing.
    EXPECT_TRUE(catalogue().endGame(false));
    // The won game was counted under won and not under ended, so this stays 0 unless the second
    // call counted something.
    EXPECT_EQ(statistics.getDefault()->getEnded(), 0u);

    // Another variant has statistics of its own; the first keeps its own.
    ASSERT_TRUE(start(L"Frei", L"Klein", L"MitB"));
    EXPECT_NE(catalogue().getVariantStatistik(), eigen->variantStatistik.get());
    EXPECT_EQ(catalogue().getVariantStatistik()->getStarted(), 1u);
    catalogue().endGame(false);
    EXPECT_EQ(catalogue().getCurrentVariant()->variantStatistik->getEnded(), 1u);
    ASSERT_TRUE(start(L"Frei", L"Klein", L"Eigen"));
    EXPECT_EQ(catalogue().getVariantStatistik(), eigen->variantStatistik.get());
    EXPECT_EQ(eigen->variantStatistik->getStarted(), 3u);
    // Three starts of Eigen and one of MitB: the default set counts across variants.
    EXPECT_EQ(statistics.getDefault()->getStarted(), 4u);
}

TEST_F(SolitaireManagerTest, TutorialsOfTheVariantAreLoadedAndStartedThroughTheHooks) {
    std::vector<std::wstring> loaded;
    // The hooks stand in for the tutorial system. One records the name of each root node handed
    // over, the other the requested name and whether the force flag arrived.
    catalogue().hooks.loadTutorials = [&](Orvo::XMLNode& node) { loaded.push_back(node.name); };
    std::wstring started;
    catalogue().hooks.startTutorial = [&](const std::wstring& name, bool force) {
        started = name + (force ? L" forced" : L"");
        return true;
    };
    // Without a started variant the hook is not even called; it would have returned true.
    EXPECT_FALSE(catalogue().startVariantTutorial(true));
    EXPECT_TRUE(started.empty());

    // No tutorial file: silently nothing.
    ASSERT_TRUE(start(L"Frei", L"Klein", L"Eigen"));
    EXPECT_TRUE(loaded.empty());
    // The tutorial file lies beside the rules file with the ending .tut. It is looked for when a
    // variant starts, so the variant has to be started again to pick it up.
    folder.write("data/klein.tut", "<TUTORIALS TUTORIAL_MENU=\"TUT\"/>");
    ASSERT_TRUE(start(L"Frei", L"Klein", L"Eigen"));
    EXPECT_EQ(loaded, std::vector<std::wstring>{L"TUTORIALS"});
    EXPECT_TRUE(catalogue().startVariantTutorial(true));
    EXPECT_EQ(started, L" forced");  // Eigen names no START_TUTORIAL
}

TEST_F(SolitaireManagerTest, StoreQuickSaveKeepsTheStoredGameWhenNoGameRuns) {
    EXPECT_FALSE(catalogue().storeQuickSave());
    ASSERT_TRUE(start(L"Frei", L"Klein", L"Eigen"));
    // The stored game lives in the variant. The marker put into it reveals whether a refused save
    // has touched it.
    Orvo::XMLNode& saved = catalogue().getCurrentVariant()->savedGame;
    saved.addAttribute(L"GAME_NAME", L"good");

    // Started but not dealt: nothing to save.
    EXPECT_FALSE(catalogue().storeQuickSave());
    EXPECT_EQ(saved.findAttribute(L"GAME_NAME")->getValue(), L"good");

    deal();
    ASSERT_TRUE(catalogue().storeQuickSave());
    // The marker has given way to the name that deal() passes to startGame.
    EXPECT_EQ(saved.findAttribute(L"GAME_NAME")->getValue(), L"7");
    EXPECT_EQ(saved.countChildren(L"KARTE"), 8u);
    EXPECT_EQ(saved.countChildren(L"STAPEL"), 2u);
    ASSERT_EQ(saved.countChildren(L"STATISTIK"), 1u);
    // Only the set of the running game is stored, not those of the variant or the player.
    EXPECT_EQ(saved.getChild(L"STATISTIK")->findAttribute(L"NAME")->getValue(), L"STATS");

    // Won, lost, given up or ended: the stored game stays and no success is reported.
    saved.findAttribute(L"GAME_NAME")->setValue(L"kept");
    for (uint8_t status : {Solitaire::GAME_WON, Solitaire::GAME_LOST}) {
        table().status = status;
        EXPECT_FALSE(catalogue().storeQuickSave());
    }
    // Each condition is put back before the next is tried, so every refusal has exactly one cause.
    table().status = Solitaire::GAME_RUNNING;
    table().finished = true;
    EXPECT_FALSE(catalogue().storeQuickSave());
    table().finished = false;
    catalogue().endGame(false);
    EXPECT_FALSE(catalogue().storeQuickSave());
    EXPECT_EQ(saved.findAttribute(L"GAME_NAME")->getValue(), L"kept");
    EXPECT_EQ(saved.countChildren(L"KARTE"), 8u);
    EXPECT_EQ(saved.countChildren(L"STATISTIK"), 1u);
}

TEST_F(SolitaireManagerTest, LoadQuickSaveRestoresTheGameAndItsStatistics) {
    ASSERT_TRUE(start(L"Frei", L"Klein", L"Eigen"));
    deal();
    EXPECT_FALSE(catalogue().loadQuickSave());  // nothing stored

    table().time = 12.5f;
    catalogue().getGameStatistik()->clicks = 5;
    catalogue().getGameStatistik()->time = 12.5;
    ASSERT_TRUE(catalogue().storeQuickSave());
    Orvo::XMLNode& saved = catalogue().getCurrentVariant()->savedGame;
    // Damaged: the name must not rename the open set.
    saved.getChild(L"STATISTIK")->findAttribute(L"NAME")->setValue(L"DEFAULT");

    // Time and clicks are moved away from the stored values, so that only a real restore brings
    // back 12.5 and 5.
    table().time = 99.0f;
    catalogue().getGameStatistik()->clicks = 9;
    ASSERT_TRUE(catalogue().loadQuickSave());
    EXPECT_FLOAT_EQ(table().getTime(), 12.5f);
    Statistik* game = catalogue().getGameStatistik();
    EXPECT_EQ(game->getName(), L"STATS");
    EXPECT_EQ(game->getClicks(), 5u);
    EXPECT_DOUBLE_EQ(game->getTime(), 12.5);
    // The stored game stays for a second load.
    table().time = 99.0f;
    EXPECT_TRUE(catalogue().loadQuickSave());
    EXPECT_FLOAT_EQ(table().getTime(), 12.5f);

    // Without stored statistics the game's start afresh at the restored play time.
    saved.children.erase(std::remove_if(saved.children.begin(), saved.children.end(),
                                        [](const auto& child) { return child->name == L"STATISTIK"; }),
                         saved.children.end());
    // The open set is refilled in place, so the pointer fetched earlier still shows the result of
    // this load.
    game->clicks = 9;
    ASSERT_TRUE(catalogue().loadQuickSave());
    EXPECT_EQ(game->getClicks(), 0u);
    EXPECT_EQ(game->getStarted(), 0u);
    EXPECT_DOUBLE_EQ(game->getTime(), 12.5);

    // A stored game that does not fit the table is refused; the counters stay.
    game->clicks = 3;
    // The table has two piles and none with the ID 99. As no statistics are stored any more, a
    // load that went through would have set the clicks to 0; the 3 shows that the refusal comes
    // before the counters are touched.
    saved.addChild(L"STAPEL").addAttribute(L"ID", 99u);
    EXPECT_FALSE(catalogue().loadQuickSave());
    EXPECT_EQ(game->getClicks(), 3u);

    // Closing the game leaves the player's own set in place.
    catalogue().endGame(false);
    EXPECT_EQ(activeNames(), L"DEFAULT ");
}

}  // namespace
