// The best-first search on the compact copy (compact_beam_search.h) on a
// small Spider of two suits: the positions it keeps and puts back, the
// measure it keeps them by, and the lines it finds, played on the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/table/search/compact_beam_search.h"
#include "game/table/search/compact_table.h"
#include "game/table/search/compact_win_search.h"
#include "game/table/tests/compact_search_support.h"
#include "game/table/tests/dealt_table_support.h"

namespace {

using compact_search::BeamWeights;
using compact_search::CompactBeamSearch;
using compact_search::CompactTable;

class CompactBeamSearchTest : public dealt_table_test::DealtTableFixture {
protected:
    // Spades and clubs once each on five columns (two or one card face
    // down under one face up), the rest in a stock that deals a card to
    // every column; a whole suit from king to ace goes onto a goal. Runs
    // move together in suit only, any card goes into an empty column.
    std::optional<CompactTable> dealMiniSpider(int number) {
        std::wstring columns;
        std::wstring names;
        for (int i = 1; i <= 5; ++i) names += L" \"|T" + std::to_wstring(i) + L"|\"";
        for (int i = 1; i <= 5; ++i) {
            columns += L"<STAPEL NAME=\"T" + std::to_wstring(i) + L"\" POSITION_REL=\"" + std::to_wstring(i) +
                       LR"( 3" STAPELTYP="TABLEAU" ACCEPT_KARTEN_FARBE="ALLES" ACCEPT_KARTEN_WERT="VORHERIGE_MINUS"
                ACCEPT_KARTEN_WERT_LEER="ALLES" MOVE_STAPEL_FARBE="VORHERIGE" MOVE_STAPEL_WERT="VORHERIGE_MINUS"
                INIT_KARTEN_VERDECKT=")" +
                       (i <= 3 ? L"2" : L"1") +
                       LR"(" INIT_KARTEN_SICHTBAR="1">
                <QUELLSTAPEL>)" +
                       names + L"</QUELLSTAPEL> <ZIELSTAPEL>" + names +
                       LR"( "|F1|" "|F2|" </ZIELSTAPEL>
                <ANORDNUNG/> </STAPEL>)";
        }
        std::wstring goals;
        for (int i = 1; i <= 2; ++i)
            goals += L"<STAPEL NAME=\"F" + std::to_wstring(i) + L"\" POSITION_REL=\"" + std::to_wstring(5 + i) +
                     LR"( 1" STAPELTYP="BASIS" IS_ZIELSTAPEL="1" ACCEPT_KARTEN_FARBE="VORHERIGE"
                ACCEPT_KARTEN_WERT="VORHERIGE_MINUS" ACCEPT_KARTEN_FARBE_LEER="ALLES"
                ACCEPT_KARTEN_WERT_LEER="STAPEL_MINUS" MIN_ACCEPT_STAPEL_SIZE="13" CAN_MOVE_STAPEL="0">
                <QUELLSTAPEL>)" +
                     names + L"</QUELLSTAPEL> <ANORDNUNG/> </STAPEL>";
        manager().reset();
        readVariant(LR"(<V ANZAHL_KARTEN="26" KARTEN_FARBE="SCHWARZ">)" + columns + goals +
                    LR"(<STAPEL NAME="STOCK" POSITION_REL="1 1" STAPELTYP="VORRAT" CAN_MOVE_STAPEL="0"
                INIT_KARTEN_VERDECKT="13" CLICK_ON_VERDECKT="MOVE_VERKN_STAPEL AUFDECKEN">
                <VERKNÜPFT>)" +
                    names + L"</VERKNÜPFT> <ANORDNUNG/> </STAPEL></V>");
        manager().autoCheckEnd = false;
        startGame(std::to_wstring(number), true, false);
        std::string why;
        std::optional<CompactTable> copy = CompactTable::make(manager(), &why);
        EXPECT_TRUE(copy.has_value()) << why;
        return copy;
    }

    // Makes the listed move on the table and the same move on the copy.
    static bool playBoth(CompactTable& copy, size_t pick) {
        manager().buildLegalMoves();
        const std::vector<CompactTable::Move> moves = copy.legalMoves();
        if (moves.size() != manager().legalMoves.size() || pick >= moves.size()) return false;
        if (!listed_move_test::applyListedMove(manager().legalMoves[pick], 0.0f)) return false;
        manager().saveUndoStep();
        return copy.apply(moves[pick]);
    }
};

TEST_F(CompactBeamSearchTest, ASnapshotPutsBackItsPositionAfterAnyMovesAndChangesAreTakenBackFromThere) {
    std::optional<CompactTable> copy = dealMiniSpider(4);
    ASSERT_TRUE(copy.has_value());
    const CompactTable dealt = *copy;
    const CompactTable::Snapshot atDeal = copy->snapshot();
    std::mt19937 random(7);
    std::optional<CompactTable::Snapshot> midway;
    std::optional<CompactTable> atMidway;
    for (int step = 0; step < 40; ++step) {
        const std::vector<CompactTable::Move> moves = copy->legalMoves();
        if (moves.empty()) break;
        ASSERT_TRUE(playBoth(*copy, random() % moves.size())) << "step " << step;
        if (step == 3) {
            midway = copy->snapshot();
            atMidway = CompactTable::make(manager());
        }
    }
    ASSERT_TRUE(midway.has_value() && atMidway.has_value());
    ASSERT_GT(copy->mark(), 4u) << "moves made after the snapshot";

    // Back to the middle: the cards, faces, stock, key and moves of then.
    copy->restore(*midway);
    EXPECT_TRUE(copy->samePosition(*atMidway));
    EXPECT_EQ(copy->key(), atMidway->key());
    EXPECT_EQ(copy->legalMoves(), atMidway->legalMoves());
    EXPECT_EQ(copy->mark(), 0u) << "the changes before the restore are forgotten";

    // Moves made after a restore are taken back to it.
    const std::vector<CompactTable::Move> moves = copy->legalMoves();
    ASSERT_FALSE(moves.empty());
    ASSERT_TRUE(copy->apply(moves.back()));
    copy->undo(0);
    EXPECT_TRUE(copy->samePosition(*atMidway));

    // The deal's snapshot restores another copy of the same deal.
    CompactTable other = *atMidway;
    other.restore(atDeal);
    EXPECT_TRUE(other.samePosition(dealt));
    EXPECT_EQ(other.key(), dealt.key());
}

// Each position's measure against the same position changed in one way,
// taken on the copy by moves from the deal.
TEST_F(CompactBeamSearchTest, TheMeasureCountsGoalsEmptyColumnsFaceDownCardsRunsAndTheStock) {
    std::optional<CompactTable> copy = dealMiniSpider(2);
    ASSERT_TRUE(copy.has_value());
    struct Case {
        const char* what;
        BeamWeights weights;
        int expected;  // the measure of the dealt position
    };
    // The deal: 8 cards face down in the columns, 5 face up, each alone
    // on a face-down card, 13 in the stock.
    const auto only = [](int BeamWeights::*field) {
        BeamWeights w{0, 0, 0, 0, 0, 0, 0};
        w.*field = 1;
        return w;
    };
    const Case cases[] = {
        {"face down", only(&BeamWeights::faceDown), 8},
        {"in the stock", only(&BeamWeights::inStock), 13},
        {"no run, order or break among lone face-up cards", only(&BeamWeights::inRun), 0},
        {"no empty column", only(&BeamWeights::emptyColumn), 0},
        {"no goal card", only(&BeamWeights::onGoal), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CompactBeamSearch::measure(*copy, c.weights), c.expected);
    }
    // A deal from the stock: five face-up cards, each on a face-up card,
    // so five pairs, each in suit, in order only or out of order.
    const std::vector<CompactTable::Move> moves = copy->legalMoves();
    bool dealt = false;
    for (const CompactTable::Move& move : moves)
        if (move.kind == CompactTable::FLIP && copy->piles()[static_cast<size_t>(move.pile)].cards.size() == 13)
            dealt = copy->apply(move);
    ASSERT_TRUE(dealt);
    int pairs = 0;
    for (int BeamWeights::*field : {&BeamWeights::inRun, &BeamWeights::inOrder, &BeamWeights::broken})
        pairs += CompactBeamSearch::measure(*copy, only(field));
    EXPECT_EQ(pairs, 5) << "one pair per column";
    EXPECT_EQ(CompactBeamSearch::measure(*copy, only(&BeamWeights::inStock)), 8);
}

// The search wins every mini deal the depth-first search wins in either
// order, and deal 11, which that search gives up on: its way leads through
// a run carried off a card of the other suit. Every line it finds, played
// on the table through its own move list, leaves the table won. A budget
// too small for a win leaves the copy at the deal, after rounds of
// doubling width.
TEST_F(CompactBeamSearchTest, ItWinsWhatTheDepthFirstSearchWinsAndMoreAndABudgetTooSmallEndsAtTheDeal) {
    constexpr size_t budget = 200000;
    std::vector<int> won;
    for (int number = 1; number <= 12; ++number) {
        SCOPED_TRACE(number);
        std::optional<CompactTable> copy = dealMiniSpider(number);
        ASSERT_TRUE(copy.has_value());
        bool depthFirst = false;
        for (const bool byPoints : {false, true})
            depthFirst = depthFirst || compact_search::CompactWinSearch(*copy, budget, byPoints).findWin();
        CompactBeamSearch search(*copy, budget, 16);
        const bool found = search.findWin();
        if (depthFirst) {
            EXPECT_TRUE(found) << "the depth-first search wins it";
        }
        if (!found) continue;
        won.push_back(number);
        ASSERT_TRUE(compact_search::replay(manager(), search.line()));
        manager().camera = &camera;
        manager().saveUndoStep();
        EXPECT_EQ(manager().getStatus(), Solitaire::GAME_WON);
        manager().camera = nullptr;
    }
    EXPECT_TRUE(std::find(won.begin(), won.end(), 11) != won.end()) << "deal 11 is won";

    std::optional<CompactTable> copy = dealMiniSpider(1);
    ASSERT_TRUE(copy.has_value());
    CompactBeamSearch starved(*copy, 30, 4);
    EXPECT_FALSE(starved.findWin());
    EXPECT_TRUE(starved.line().empty());
    EXPECT_TRUE(starved.table().samePosition(*copy));
    EXPECT_GE(starved.positions(), 30u);
    ASSERT_FALSE(starved.rounds().empty());
    for (size_t i = 1; i < starved.rounds().size(); ++i) EXPECT_EQ(starved.rounds()[i], 2 * starved.rounds()[i - 1]);
}

}  // namespace
