// The classic games on the real program with the shipped archive: each is
// chosen in the free-game menu by its category, game and variant buttons,
// started with the Play button, and its table deals every card of its deck
// (of as many suits as the variant plays with) onto its piles with a move to
// make.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/rule_vocabulary.h"
#include "platform/os/text.h"

namespace {

using Solitaire::Kartenmanager;
using Solitaire::SolitaireManager;

using ClassicsGlTest = shippedrun::ShippedRunGlTest;

SolitaireManager& catalogue() { return SolitaireManager::getInstance(); }

TEST_F(ClassicsGlTest, EveryClassicIsChosenInTheFreeGameMenuAndDealsItsWholeDeck) {
    struct Classic {
        const wchar_t* category;
        const wchar_t* game;
        const wchar_t* variant;
    };
    const Classic classics[] = {
        {L"Klondike", L"Gargantua", L"Gargantua"},
        {L"Yukon", L"Yukon", L"Alaska"},
        {L"Spider", L"Spider", L"Spider2"},
        {L"Spider", L"Spider", L"Spider4"},
        {L"Spider", L"EinfacherSimon", L"EinfacherSimon"},
        {L"Golf", L"Golf", L"Golf"},
        {L"Reserve", L"Canfield", L"Canfield3"},
        {L"Reserve", L"VierzigRaeuber", L"VierzigRaeuber"},
        {L"Reserve", L"VierzigRaeuber", L"Strassen"},
        {L"Reserve", L"VierzigRaeuber", L"NummerZehn"},
        {L"Reserve", L"VierzigRaeuber", L"ReiheUndGlied"},
        {L"Reserve", L"VierzigRaeuber", L"VierzigUndAcht"},
        {L"Burg", L"Belagerung", L"Belagerung"},
        {L"Burg", L"Belagerung", L"Gassen"},
        {L"Burg", L"Festung", L"Festung"},
        {L"Burg", L"Bastion", L"Bastion"},
        {L"Burg", L"Baeckerdutzend", L"SpanischePatience"},
        {L"Burg", L"Baeckerdutzend", L"LuftschloesserSpanien"},
        {L"Burg", L"Baeckerdutzend", L"Baeckerdutzend"},
        {L"Burg", L"Faecher", L"Faecher"},
    };
    startAsNewPlayer();
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    for (const Classic& classic : classics) {
        SCOPED_TRACE(platform::os::wideToUtf8(classic.variant));
        ASSERT_NO_FATAL_FAILURE(chooseFreeVariant(classic.category, classic.game, classic.variant));
        const Solitaire::SolVariant* variant = catalogue().getCurrentVariant();

        clickOn(L"FG_StartButton");
        frames(40);
        finishLesson(*variant);
        readOverlays();
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
        EXPECT_EQ(table().getStatus(), Solitaire::GAME_RUNNING);
        size_t onPiles = 0;
        for (Solitaire::Kartenstapel* pile : table().getPiles()) onPiles += pile->getCards(true, true).size();
        EXPECT_EQ(table().getCards().size(), table().deckSize);
        EXPECT_EQ(onPiles, table().deckSize) << "every card lies on a pile";
        if (std::wstring(classic.variant) == L"Baeckerdutzend") {
            // Baker's Dozen lays every king at the bottom of a column.
            for (Solitaire::Kartenstapel* pile : table().getPiles()) {
                const std::vector<Solitaire::Karte*> held = pile->getCards(true, true);
                for (size_t i = 1; i < held.size(); ++i)
                    EXPECT_NE(held[i]->getWert(), Solitaire::WERT_KOENIG) << platform::os::wideToUtf8(pile->getName());
            }
        }
        // The spiders of two and four suits deal two and four suits, every
        // rank of them as often as every other.
        const std::wstring variantName(classic.variant);
        if (variantName == L"Spider2" || variantName == L"Spider4") {
            std::set<int32_t> suits;
            std::map<std::pair<int32_t, int32_t>, size_t> faces;
            for (const Solitaire::Karte* card : table().getCards()) {
                suits.insert(card->getFarbe());
                ++faces[{card->getFarbe(), card->getWert()}];
            }
            EXPECT_EQ(suits.size(), variantName == L"Spider2" ? 2u : 4u);
            EXPECT_EQ(faces.size(), 13 * suits.size()) << "every rank of every suit";
            for (const auto& [face, count] : faces) EXPECT_EQ(count * faces.size(), table().getCards().size());
        }
        table().buildLegalMoves();
        EXPECT_FALSE(table().legalMoves.empty()) << "the dealt table offers a move";

        ASSERT_NO_FATAL_FAILURE(endGameFromPauseMenu());
        ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
    }
}

}  // namespace
