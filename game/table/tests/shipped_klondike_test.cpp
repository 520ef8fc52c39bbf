// Klondike as shipped, read from the built archive and dealt on the real card
// manager: the game played by hints alone, where the hint list leads.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/xml_node.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/tests/listed_move_support.h"
#include "game/table/tests/shipped_archive_fixture.h"
#include "platform/os/folders.h"
#include "testing/file_test_helpers.h"

namespace {

using Solitaire::Karte;
using Solitaire::Kartenmanager;
using Solitaire::Kartenstapel;

// Klondike with one redeal of the stock.
const wchar_t SHIPPED_KLONDIKE[] = L"data\\level\\klondikezweirunden.var";
// Game numbers played, and the most hints followed in one game.
constexpr int SHIPPED_KLONDIKE_GAMES = 12;
constexpr int SHIPPED_KLONDIKE_STEPS = 400;

class ShippedKlondikeTest : public pile_test::ShippedArchiveFixture {
protected:
    // A fresh table with the shipped rules read and the game dealt at once;
    // with the camera every move is settled as the game settles it.
    bool deal(int number) {
        table().reset();
        Orvo::XMLNode root;
        if (!Orvo::loadConfig(root, SHIPPED_KLONDIKE, Orvo::CONFIG_SOURCE_FILE)) return false;
        table().readVariant(root);
        table().startGame(&camera, std::to_wstring(number), true, {}, {}, 0.0f);
        return true;
    }

    // Makes the move as the table input would and records it.
    static bool play(const Kartenmanager::Tipp& move) {
        if (!listed_move_test::applyListedMove(move, 0.0f)) return false;
        table().saveUndoStep();
        return true;
    }

    // A move of a column's lowest face-up card that lies on a face-down one:
    // it uncovers that card.
    static bool uncovers(const Kartenmanager::Tipp& move) {
        if (move.kind != Kartenmanager::TIPP_MOVE || move.pile->rules.type != Solitaire::STAPELTYP_TABLEAU)
            return false;
        const std::vector<Karte*> held = move.pile->getCards(true, true);
        for (size_t i = 1; i < held.size(); ++i)
            if (held[i] == move.object) return !held[i - 1]->isFaceUp();
        return false;
    }
};

// Played by the first hint each time: where a card can be uncovered, the
// first hint is a move onto a foundation, a card to turn, or a move out of a
// column (uncovering a card or emptying the column), never a card from the
// waste.
TEST_F(ShippedKlondikeTest, PlayedByHintsTheFirstHintUncoversACardWhereOneCanBeUncovered) {
    int uncoverable = 0;
    int uncovered = 0;
    for (int number = 1; number <= SHIPPED_KLONDIKE_GAMES; ++number) {
        ASSERT_TRUE(deal(number)) << "the rules are not in the archive";
        SCOPED_TRACE("game " + std::to_string(number));
        for (int step = 0; step < SHIPPED_KLONDIKE_STEPS && table().getStatus() == Solitaire::GAME_RUNNING; ++step) {
            const std::vector<Kartenmanager::Tipp> moves = table().legalMoves;
            if (moves.empty()) break;
            const Kartenmanager::Tipp& first = moves.front();
            const bool canUncover = std::any_of(moves.begin(), moves.end(), uncovers);
            if (canUncover) {
                ++uncoverable;
                const bool strongest = first.kind == Kartenmanager::TIPP_FLIP || first.direction > 0;
                const bool outOfColumn =
                    first.kind == Kartenmanager::TIPP_MOVE && first.pile->rules.type == Solitaire::STAPELTYP_TABLEAU;
                EXPECT_TRUE(strongest || outOfColumn)
                    << "step " << step << ": the first hint comes from "
                    << std::string(first.pile->getName().begin(), first.pile->getName().end());
                if (uncovers(first)) ++uncovered;
            }
            if (!play(first)) break;
        }
    }
    EXPECT_GT(uncoverable, 0) << "no position offered a card to uncover";
    EXPECT_GT(uncovered, 0) << "no first hint uncovered a card";
}

// What every pile holds and has left: its card count and its fetches.
std::vector<std::pair<size_t, int32_t>> shippedPileCounters() {
    std::vector<std::pair<size_t, int32_t>> counters;
    for (const Kartenstapel* pile : Kartenmanager::getInstance()->getPiles())
        counters.emplace_back(pile->getCards(true, true).size(), pile->restCountHolen);
    return counters;
}

// Saved after its one redeal and loaded onto a fresh deal, the game keeps
// every pile's counters: the stock has no redeal left.
TEST_F(ShippedKlondikeTest, ASavedGameKeepsEveryPilesCountersAndTheUsedRedeal) {
    ASSERT_TRUE(deal(3)) << "the rules are not in the archive";
    Kartenstapel* stock = table().findPile(L"STOCK");
    ASSERT_NE(stock, nullptr);
    auto dealOut = [&stock] {
        while (!stock->getFreeCards().empty()) {
            ASSERT_TRUE(stock->clickFaceDown(stock->getFreeCards().front()));
            table().saveUndoStep();
        }
    };
    ASSERT_NO_FATAL_FAILURE(dealOut());
    ASSERT_EQ(stock->restCountHolen, 1);
    ASSERT_TRUE(stock->clickEmpty());
    table().saveUndoStep();
    const auto before = shippedPileCounters();
    ASSERT_EQ(before.back().second, -1) << "the waste fetches nothing";
    Orvo::XMLNode node(L"QUICK_SAVE");
    ASSERT_TRUE(table().writeQuickSave(node));

    ASSERT_TRUE(deal(3));
    stock = table().findPile(L"STOCK");
    ASSERT_TRUE(table().readQuickSave(node));
    EXPECT_EQ(shippedPileCounters(), before);
    ASSERT_NO_FATAL_FAILURE(dealOut());
    EXPECT_FALSE(stock->clickEmpty()) << "the redeal was used before the save";
    for (const Kartenmanager::Tipp& move : table().legalMoves)
        EXPECT_NE(move.pile, stock) << "no hint points at the dead stock";
}

}  // namespace
