// The player's progress through the whole program: a variant of the
// catalogue file played on the card table, its highscore, its statistics and
// a quick-saved game kept in the profile file, and all of it back after a
// restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/highscore.h"
#include "game/progress/profil.h"
#include "game/progress/profil_catalogue_link.h"
#include "game/progress/profil_manager.h"
#include "game/progress/tests/catalogue_support.h"
#include "game/progress/tests/profil_support.h"
#include "game/table/kartenmanager.h"
#include "game/table/stats/statistik.h"
#include "game/table/stats/statistik_manager.h"
#include "game/table/style/background.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "testing/file_test_helpers.h"
#include "testing/reset.h"

namespace {

// "Fest" replaces all five appearance values; "Eigen" plays with the
// player's own.
const char ROUNDTRIP_CATALOGUE_FILE[] = R"(<LEVEL>
    <KATEGORIE NAME="Frei">
        <GAME NAME="Klein">
            <VARIANTE NAME="Fest" FILE="data\klein.var" OVERRIDE_KARTENSET="B" OVERRIDE_BACKGROUND="Wiese"
                OVERRIDE_GAMESTYLE="Normal" OVERRIDE_STYLEPARAM="0.75" OVERRIDE_SCALE="2"/>
            <VARIANTE NAME="Eigen" FILE="data\klein.var"/>
        </GAME>
    </KATEGORIE>
</LEVEL>)";

class ProgressRoundtripTest : public catalogue_test::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        folder.write("data/Level/Level.dat", ROUNDTRIP_CATALOGUE_FILE);
    }

    static void loadCatalogueFile() {
        Orvo::XMLNode root;
        EXPECT_TRUE(Orvo::loadConfig(root, Solitaire::SolitaireManager::CATALOGUE_FILE, Orvo::CONFIG_SOURCE_FILE));
        catalogue().loadCatalogue(root);
    }

    // What the program does at start-up: styles, catalogue, then the
    // profiles from the user folder, the active one activated.
    Solitaire::Profil* startProgram() {
        loadStyles();
        loadCatalogueFile();
        Solitaire::ProfilManager& profiles = Solitaire::ProfilManager::getInstance();
        profiles.setFilePath(userFolder.engine("profile.prf"));
        profiles.load();
        Solitaire::Profil* active = profiles.getActiveProfil();
        if (active) active->activate();
        return active;
    }

    // A first start: the new player Anna finishes a game of "Fest" and
    // saves the next one while it runs; the profile file is written. saved:
    // the profile tree as written.
    void playFirstSession(std::wstring& saved) {
        ASSERT_EQ(startProgram(), nullptr) << "a first start has no profiles";
        Solitaire::ProfilManager::getInstance().addProfil(new Solitaire::Profil(L"Anna"));
        Solitaire::Profil* anna = Solitaire::ProfilManager::getInstance().getActiveProfil();
        ASSERT_NE(anna, nullptr);
        anna->activate();
        // The player's own appearance, replaced by the variant's.
        styles().selectKartenset(L"C");
        styles().selectBackground(L"See");
        styles().selectGameStyle(L"Profi");
        styles().setStyleParam(0.5f);

        // A finished game: its highscore shares the game's statistics, so the
        // win counted afterwards shows in the entry.
        ASSERT_NO_FATAL_FAILURE(playVariant(L"Fest", L"12"));
        EXPECT_EQ(styles().getKartenset()->getName(), L"B");
        table().scorePlus = 720.5f;
        table().scoreMinus = -20.0f;
        EXPECT_TRUE(catalogue().addHighscore());
        catalogue().endGame(true);
        // A second game, saved while it runs.
        ASSERT_NO_FATAL_FAILURE(playVariant(L"Fest", L"13"));
        ASSERT_TRUE(catalogue().storeQuickSave());

        ASSERT_TRUE(Solitaire::ProfilManager::getInstance().save());
        saved = profileTree();
    }

    static void playVariant(const wchar_t* variant, const wchar_t* gameNumber) {
        ASSERT_TRUE(catalogue().selectVariant(L"Frei", L"Klein", variant));
        ASSERT_TRUE(catalogue().loadVariant());
        table().startGame(nullptr, gameNumber, true, {}, {}, 0.0f);
        ASSERT_FALSE(table().getCards().empty());
    }

    static std::wstring profileTree() {
        Orvo::XMLNode root(L"PROFILE");
        Solitaire::ProfilManager::getInstance().writeConfig(root);
        return profiltest::dumpTree(root);
    }

    Orvo::test::TempFolder userFolder;
};

TEST_F(ProgressRoundtripTest, HighscoresStatisticsAndSavedGameSurviveARestart) {
    std::wstring saved;
    playFirstSession(saved);
    if (HasFatalFailure()) return;

    orvo::testing::resetAllForTests();
    Solitaire::Profil* reloaded = startProgram();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->getName(), L"Anna");
    EXPECT_EQ(profileTree(), saved) << "a save right after the restart writes the same file";

    Solitaire::SolVariant* fest = catalogue().findKategorie(L"Frei")->findGame(L"Klein")->findVariant(L"Fest");
    ASSERT_EQ(fest->highscores.size(), 1u);
    const Solitaire::HighscoreEintrag& entry = *fest->highscores[0];
    EXPECT_EQ(entry.getName(), L"Anna");
    EXPECT_FLOAT_EQ(entry.getScore(), 700.5f);
    EXPECT_EQ(entry.getGameName(), L"12");
    ASSERT_NE(entry.getStatistik(), nullptr);
    EXPECT_EQ(entry.getStatistik()->getWon(), 1u);

    ASSERT_TRUE(fest->variantStatistik);
    EXPECT_EQ(fest->variantStatistik->getStarted(), 2u);
    EXPECT_EQ(fest->variantStatistik->getWon(), 1u);
    const Solitaire::Statistik* player = Solitaire::StatistikManager::getInstance().getDefault();
    EXPECT_EQ(player->getStarted(), 2u);
    EXPECT_EQ(player->getWon(), 1u);

    // The own appearance is shown again, and held until a variant without
    // overrides takes it over.
    EXPECT_EQ(styles().getKartenset()->getName(), L"C");
    EXPECT_EQ(styles().getBackground()->getName(), L"See");
    EXPECT_EQ(styles().getGameStyle()->getName(), L"Profi");
    EXPECT_FLOAT_EQ(styles().getStyleParam(), 0.5f);
    EXPECT_FLOAT_EQ(styles().getVariantCardScale(), 1.0f);
    const Solitaire::SolitaireManager::OwnAppearance& own = catalogue().getOwnAppearance();
    EXPECT_TRUE(own.kartensetHeld && own.backgroundHeld && own.gameStyleHeld && own.styleParamHeld && own.scaleHeld);

    // The saved game goes back on a table dealt for the variant, with its
    // statistics.
    playVariant(L"Fest", L"99");
    ASSERT_TRUE(catalogue().loadQuickSave());
    EXPECT_EQ(table().getGameName(), L"13");
    EXPECT_EQ(catalogue().getGameStatistik()->getStarted(), 1u);
    catalogue().endGame(false);

    ASSERT_TRUE(catalogue().selectVariant(L"Frei", L"Klein", L"Eigen"));
    ASSERT_TRUE(catalogue().loadVariant());
    EXPECT_EQ(styles().getKartenset()->getName(), L"C");
    EXPECT_FLOAT_EQ(styles().getStyleParam(), 0.5f);
    EXPECT_FALSE(catalogue().getOwnAppearance().kartensetHeld);

    // Linking again takes nothing back of what was played since the start.
    catalogue().connectProfiles();
    EXPECT_EQ(fest->variantStatistik->getStarted(), 3u);
}

TEST_F(ProgressRoundtripTest, NoHighscoreWithoutVariantOrProfileOrPlaceInTheBestFive) {
    startProgram();
    EXPECT_FALSE(catalogue().addHighscore()) << "no variant selected";
    playVariant(L"Eigen", L"1");
    EXPECT_FALSE(catalogue().addHighscore()) << "no profile active";
    Solitaire::SolVariant* eigen = catalogue().getCurrentVariant();
    EXPECT_TRUE(eigen->highscores.empty());

    Solitaire::ProfilManager::getInstance().addProfil(new Solitaire::Profil(L"Ben"));
    // The second 100 ranks after the older one and is dropped at once.
    const struct {
        float score;
        bool kept;
    } games[] = {{500.0f, true}, {400.0f, true},  {300.0f, true}, {200.0f, true},
                 {100.0f, true}, {100.0f, false}, {150.0f, true}};
    for (const auto& game : games) {
        table().scorePlus = game.score;
        table().scoreMinus = 0.0f;
        EXPECT_EQ(catalogue().addHighscore(), game.kept) << game.score;
    }
    EXPECT_EQ(profiltest::scoreLines(eigen->highscores),
              (std::vector<std::wstring>{L"Ben=500", L"Ben=400", L"Ben=300", L"Ben=200", L"Ben=150"}));
}

// The profiles must not reach into a catalogue that is gone: a destroyed
// manager takes its link with it, and the profile file's highscores are
// then kept as read.
TEST_F(ProgressRoundtripTest, ADestroyedCatalogueIsNoLongerLinked) {
    startProgram();
    Solitaire::ProfilCatalogueLink& link = Solitaire::profilCatalogueLink();
    EXPECT_TRUE(link.readVariantData && link.writeVariantData && link.readHighscores && link.writeHighscores);

    Solitaire::SolitaireManager::resetForTests();
    EXPECT_FALSE(link.readVariantData || link.writeVariantData || link.readHighscores || link.writeHighscores);
    auto* anna = new Solitaire::Profil(L"Anna");
    Solitaire::ProfilManager::getInstance().addProfil(anna);
    anna->activate();
    anna->deactivate();
    EXPECT_TRUE(Solitaire::ProfilManager::getInstance().save());
}

// A program that loads the profiles before its catalogue must not lose
// what they hold: the highscores and the active profile's variant data reach
// the catalogue when it is linked, and the next save writes them again.
TEST_F(ProgressRoundtripTest, ACatalogueLinkedAfterTheProfilesGetsTheirData) {
    std::wstring saved;
    playFirstSession(saved);
    if (HasFatalFailure()) return;

    orvo::testing::resetAllForTests();
    loadStyles();
    Solitaire::ProfilManager& profiles = Solitaire::ProfilManager::getInstance();
    profiles.setFilePath(userFolder.engine("profile.prf"));
    ASSERT_EQ(profiles.load(), Solitaire::ProfilLoadResult::LOADED);
    ASSERT_NE(profiles.getActiveProfil(), nullptr);
    profiles.getActiveProfil()->activate();
    loadCatalogueFile();

    Solitaire::SolVariant* fest = catalogue().findKategorie(L"Frei")->findGame(L"Klein")->findVariant(L"Fest");
    EXPECT_EQ(fest->highscores.size(), 1u);
    EXPECT_FALSE(fest->savedGame.isEmpty());
    EXPECT_TRUE(fest->variantStatistik);
    EXPECT_EQ(profileTree(), saved);
}

}  // namespace
