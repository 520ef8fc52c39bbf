// The win search's own choices on small dealt tables: the order in which it
// tries the moves of a position, and the key by which it knows a position
// seen before (piles that could trade places count as a set).
#include <gtest/gtest.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/table/search/compact_beam_search.h"
#include "game/table/search/compact_table.h"
#include "game/table/search/compact_win_search.h"
#include "game/table/search/move_order.h"
#include "game/table/tests/dealt_table_support.h"

namespace {

using compact_search::CompactTable;
using compact_search::MoveChoice;

// The move list holds cumulative weights, heaviest first. Within a kind the
// lightest move is tried first (a card already in order that the kind test
// let through: it frees a goal card or joins its suit), moves of one weight
// from the end of the list; a search that looks ahead puts the better
// position before all that.
TEST(CompactSearchMoveOrderTest, WithinAKindTheLightestHintComesFirstAndPointsComeBeforeKinds) {
    struct Listed {
        float weight;
    };
    // Own weights 100, 50, 50, 1, 1 made cumulative as the list holds them.
    const float own[] = {100.0f, 50.0f, 50.0f, 1.0f, 1.0f};
    std::vector<Listed> list;
    float sum = 0.0f;
    for (float w : own) sum += w;
    float running = 0.0f;
    for (float w : own) {
        running += w / sum;
        list.push_back({running});
    }
    EXPECT_EQ(compact_search::moveWeightLevel(list, 0), 1000);
    EXPECT_EQ(compact_search::moveWeightLevel(list, 1), 500);
    EXPECT_EQ(compact_search::moveWeightLevel(list, 2), 500) << "equal weights compare equal despite the sums";
    EXPECT_EQ(compact_search::moveWeightLevel(list, 4), 10);

    struct Case {
        const char* what;
        std::vector<MoveChoice> choices;  // {points, kind, weight, move}
        bool byPoints;
        std::vector<size_t> tried;  // the moves in the order tried
    };
    auto level = [&list](size_t i) { return compact_search::moveWeightLevel(list, i); };
    const Case cases[] = {
        {"one kind: by weight, lightest first",
         {{0, 2, level(0), 0}, {0, 2, level(1), 1}, {0, 2, level(4), 4}},
         false,
         {4, 1, 0}},
        {"kind before weight", {{0, 4, level(4), 4}, {0, 2, level(0), 0}}, false, {0, 4}},
        {"equal weight: from the end of the list",
         {{0, 2, level(1), 1}, {0, 2, level(2), 2}, {0, 2, level(3), 3}, {0, 2, level(4), 4}},
         false,
         {4, 3, 2, 1}},
        {"looking ahead: the better position first", {{50, 0, level(0), 0}, {90, 5, level(4), 4}}, true, {4, 0}},
        {"points ignored without looking ahead", {{50, 0, level(0), 0}, {90, 5, level(4), 4}}, false, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MoveChoice> choices = c.choices;
        compact_search::orderMoveChoices(choices, c.byPoints);
        std::vector<size_t> tried;
        for (const MoveChoice& choice : choices) tried.push_back(choice.move);
        EXPECT_EQ(tried, c.tried);
    }
}

class CompactSearchKeyTest : public dealt_table_test::DealtTableFixture {
protected:
    // Two one-card columns A and B, a cell C of other rules; B's card moves
    // to C, A's to B and C's to A, so that A and B have traded cards.
    // extraPiles may add a stock or a pile that names A alone; cards are
    // all the piles deal.
    std::optional<CompactTable> dealSwapTable(const std::wstring& extraPiles, int cards) {
        const std::wstring column =
            LR"( INIT_KARTEN_SICHTBAR="1" ACCEPT_KARTEN_WERT="ALLES" MOVE_STAPEL="-1">
            <QUELLSTAPEL> "|A|" "|B|" "|C|" </QUELLSTAPEL> <ZIELSTAPEL> "|A|" "|B|" "|C|" </ZIELSTAPEL>
            <ANORDNUNG/> </STAPEL>)";
        manager().reset();
        readVariant(L"<V ANZAHL_KARTEN=\"" + std::to_wstring(cards) +
                    LR"(" KARTEN_FARBE="HERZ">
            <STAPEL NAME="A" POSITION_REL="1 3")" +
                    column + LR"(<STAPEL NAME="B" POSITION_REL="3 3")" + column +
                    LR"(
            <STAPEL NAME="C" POSITION_REL="5 3" STAPELTYP="RESERVE" MOVE_STAPEL="-1">
                <QUELLSTAPEL> "|A|" "|B|" </QUELLSTAPEL> <ZIELSTAPEL> "|A|" "|B|" </ZIELSTAPEL>
                <ANORDNUNG MAX_CARDS="1"/> </STAPEL>
            <STAPEL NAME="ZIEL" POSITION_REL="7 1" STAPELTYP="BASIS" IS_ZIELSTAPEL="1"
                ACCEPT_KARTEN_WERT_LEER="NICHTS"> <ANORDNUNG/> </STAPEL>)" +
                    extraPiles + L"</V>");
        manager().autoCheckEnd = false;
        startGame(L"3", true, false);
        std::string why;
        std::optional<CompactTable> copy = CompactTable::make(manager(), &why);
        EXPECT_TRUE(copy.has_value()) << why;
        return copy;
    }

    // Makes the listed move of the card on top of from onto to.
    static bool moveTop(CompactTable& copy, int16_t from, int16_t to) {
        for (const CompactTable::Move& move : copy.legalMoves())
            if (move.kind == CompactTable::MOVE && move.pile == from && move.target == to) return copy.apply(move);
        return false;
    }
};

TEST_F(CompactSearchKeyTest, ColumnsThatCouldTradePlacesShareAKeyUnlessAStockStillDealsToThemInOrder) {
    struct Case {
        const char* what;
        std::wstring extraPiles;
        bool grouped;  // A and B form a group
        bool sameKey;  // the traded position is known as the dealt one
        int cards;
    };
    const Case cases[] = {
        {"nothing else on the table", L"", true, true, 2},
        {"a stock still deals to A, then B",
         LR"(<STAPEL NAME="S" POSITION_REL="1 1" STAPELTYP="VORRAT" INIT_KARTEN_VERDECKT="2"
                CLICK_ON_VERDECKT="MOVE_VERKN_STAPEL AUFDECKEN"> <VERKNÜPFT> "|A|" "|B|" </VERKNÜPFT>
                <ANORDNUNG/> </STAPEL>)",
         true, false, 4},
        {"an empty stock that dealt to them",
         LR"(<STAPEL NAME="S" POSITION_REL="1 1" STAPELTYP="VORRAT" INIT_KARTEN_VERDECKT="0"
                CLICK_ON_VERDECKT="MOVE_VERKN_STAPEL AUFDECKEN"> <VERKNÜPFT> "|A|" "|B|" </VERKNÜPFT>
                <ANORDNUNG/> </STAPEL>)",
         true, true, 2},
        {"a pile that gives to A only",
         LR"(<STAPEL NAME="D" POSITION_REL="1 1" STAPELTYP="RESERVE" INIT_KARTEN_SICHTBAR="1">
                <ZIELSTAPEL> "|A|" </ZIELSTAPEL> <ANORDNUNG/> </STAPEL>)",
         false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<CompactTable> copy = dealSwapTable(c.extraPiles, c.cards);
        ASSERT_TRUE(copy.has_value());
        const std::vector<std::vector<int16_t>> groups = copy->swappableGroups();
        const std::vector<int16_t> ab{0, 1};
        bool grouped = false;
        for (const auto& group : groups) {
            EXPECT_EQ(std::find(group.begin(), group.end(), int16_t{2}), group.end()) << "C has rules of its own";
            grouped = grouped || group == ab;
        }
        EXPECT_EQ(grouped, c.grouped);

        const CompactTable dealt = *copy;
        const int32_t a = copy->piles()[0].cards.at(0);
        const int32_t b = copy->piles()[1].cards.at(0);
        ASSERT_NE(copy->card(a).rank, copy->card(b).rank);
        ASSERT_TRUE(moveTop(*copy, 1, 2));
        ASSERT_TRUE(moveTop(*copy, 0, 1));
        ASSERT_TRUE(moveTop(*copy, 2, 0));
        ASSERT_EQ(copy->piles()[0].cards, std::vector<uint16_t>{static_cast<uint16_t>(b)});
        ASSERT_EQ(copy->piles()[1].cards, std::vector<uint16_t>{static_cast<uint16_t>(a)});
        EXPECT_FALSE(copy->samePosition(dealt));
        EXPECT_EQ(copy->key() == dealt.key(), c.sameKey);
        // A position of its own keeps a key of its own.
        ASSERT_TRUE(moveTop(*copy, 0, 2));
        EXPECT_NE(copy->key(), dealt.key());
    }
}

// With the traded position known as the dealt one, a table whose only way
// on is to trade cards between the columns is searched to its end sooner.
TEST_F(CompactSearchKeyTest, ASearchWithoutAWinEndsWithFewerPositionsWhenTradedColumnsAreOne) {
    std::optional<CompactTable> copy = dealSwapTable(L"", 2);
    ASSERT_TRUE(copy.has_value());
    compact_search::CompactWinSearch search(*copy, 100000, false);
    EXPECT_FALSE(search.findWin()) << "the goal takes no card";
    EXPECT_TRUE(search.table().samePosition(*copy));
    // Two cards on A, B and the one-card cell C lie in ten ways (each
    // column holding both in either order, or one card each on two
    // places); with A and B taken as a set five are left.
    EXPECT_EQ(search.positions(), 5u);
}

// The best-first search on the same table: its beam of one leaves
// positions out, so it widens; once a round has kept every position there
// is, it stops long before its budget and puts the copy back at the deal.
TEST_F(CompactSearchKeyTest, ABestFirstSearchWithoutAWinStopsOnceARoundLeftNoPositionOut) {
    std::optional<CompactTable> copy = dealSwapTable(L"", 2);
    ASSERT_TRUE(copy.has_value());
    compact_search::CompactBeamSearch search(*copy, 100000, 1);
    EXPECT_FALSE(search.findWin());
    EXPECT_TRUE(search.table().samePosition(*copy));
    ASSERT_GE(search.rounds().size(), 2u) << "a beam of one leaves positions out";
    EXPECT_LE(search.rounds().back(), 8u);
    EXPECT_LT(search.positions(), 100u);
}

}  // namespace
