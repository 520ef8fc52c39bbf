// The whole road of a free game: the catalogue file as the program loads it,
// a variant selected by name and started on the card table, dealt, saved,
// ended.
#include <gtest/gtest.h>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/tests/catalogue_support.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/stats/statistik_manager.h"
#include "game/table/style/kartenset.h"

namespace {

// Takes one variant from files on disk to a finished game and checks what each stage leaves in the
// table, the styles, the texts and the statistics. The order matters: the files are written before
// they are loaded, a variant is selected before it is loaded, and the table has its piles before a
// deal. Everything runs through singletons, so each step builds on the state left by the one
// before.
const char START_CATALOGUE_FILE[] = R"(<LEVEL>
    <TEXT_FILE FILE="data\Level\texte.txt"/>
    <KATEGORIE NAME="Frei">
        <GAME NAME="Klein" TEXT_ID="SPIEL_KLEIN">
            <VARIANTE NAME="Standard" FILE="data\klein.var" OVERRIDE_KARTENSET="B" OVERRIDE_USE_RIGHT_MOUSE="0"
                PUNKTE="900 600 300"/>
        </GAME>
    </KATEGORIE>
</LEVEL>)";

const char START_TEXT_FILE[] =
    R"(<TEXTE DEF_LANGUAGE="DE"><TEXT NAME="SPIEL_KLEIN" LANG="DE">"|Kleines Spiel|"</TEXT></TEXTE>)";

class CatalogueStartTest : public catalogue_test::CatalogueTest {};

TEST_F(CatalogueStartTest, ACatalogueFileSelectsAndStartsAVariantOnTheTable) {
    // Has to lie where CATALOGUE_FILE points, because the load below uses that constant and not
    // this path.
    folder.write("data/Level/Level.dat", START_CATALOGUE_FILE);
    folder.write("data/Level/texte.txt", START_TEXT_FILE);
    // Comes before loadVariant, whose OVERRIDE_KARTENSET picks card set "B" from the loaded
    // styles.
    loadStyles();
    Orvo::XMLNode root;
    ASSERT_TRUE(Orvo::loadConfig(root, Solitaire::SolitaireManager::CATALOGUE_FILE, Orvo::CONFIG_SOURCE_FILE));
    Solitaire::SolitaireManager& manager = catalogue();
    manager.loadCatalogue(root);
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    ASSERT_NE(texts, nullptr);
    ASSERT_NE(manager.findKategorie(L"Frei"), nullptr);
    EXPECT_EQ(texts->getTextString(manager.findKategorie(L"Frei")->games[0]->textId), L"Kleines Spiel");

    ASSERT_TRUE(manager.selectVariant(L"Frei", L"Klein", L"Standard"));
    // The third of "900 600 300".
    EXPECT_FLOAT_EQ(manager.getCurrentVariant()->punkte[2], 300.0f);
    ASSERT_TRUE(manager.loadVariant());
    Solitaire::Kartenmanager& cards = table();
    // "Klein" is the name of the game and of the rules file's root, not that of the variant,
    // "Standard".
    EXPECT_EQ(cards.variantName, L"Klein");
    ASSERT_NE(cards.findPile(L"LINKS"), nullptr);
    ASSERT_NE(cards.findPile(L"ZIEL"), nullptr);
    // The rules file switches the button on and the variant's override "0" switches it off, so the
    // override wins.
    EXPECT_FALSE(cards.useRightMouse);
    EXPECT_EQ(styles().getKartenset()->getName(), L"B");

    cards.startGame(nullptr, L"12", true, {}, {}, 0.0f);
    EXPECT_EQ(cards.getCards().size(), 8u);
    // The rules put 4 + 4 cards on LINKS, which is the whole deck of 8.
    EXPECT_EQ(cards.findPile(L"LINKS")->getCards(true, true).size(), 8u);

    // Saved, moved on, and back where it was saved.
    EXPECT_TRUE(manager.storeQuickSave());
    EXPECT_EQ(manager.getCurrentVariant()->savedGame.findAttribute(L"GAME_NAME")->getValue(), L"12");
    // Changes the running game's number, so that getting "12" back can come just from the saved
    // game.
    cards.gameNumber = L"13";
    EXPECT_TRUE(manager.loadQuickSave());
    EXPECT_EQ(cards.getGameName(), L"12");

    EXPECT_TRUE(manager.endGame(true));
    const Solitaire::StatistikManager& statistics = Solitaire::StatistikManager::getInstance();
    // One win is counted twice over, in the default statistics and in the variant's own.
    EXPECT_EQ(statistics.getDefault()->getStarted(), 1u);
    EXPECT_EQ(statistics.getDefault()->getWon(), 1u);
    EXPECT_EQ(manager.getCurrentVariant()->variantStatistik->getWon(), 1u);
}

}  // namespace
