// The per-pile hint search on a small table: flips, moves with their weights
// and directions, and the click on an empty pile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/table/tests/table_moves_support.h"

namespace {

using namespace table_moves_test;

class HintTest : public TableMovesFixture {
protected:
    void SetUp() override { addClassicPiles(); }
    std::vector<Kartenmanager::Tipp> hintsOf(const Kartenstapel* pile, uint32_t* result = nullptr) {
        std::vector<Kartenmanager::Tipp> hints;
        const uint32_t found = findHints(*pile, manager().getPiles(), hints);
        if (result) *result = found;
        return hints;
    }
};

TEST_F(HintTest, AFaceDownFreeCardIsTheOnlyHintOfItsPile) {
    lay(t1, 12, FARBE_PIK);
    lay(t1, 5, FARBE_HERZ, false);  // face down on a king that could move to T2... it is covered
    lay(t2, 0, FARBE_HERZ, false);
    uint32_t result = 0;
    const auto hints = hintsOf(t1, &result);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(hints[0].kind, Kartenmanager::TIPP_FLIP);
    EXPECT_FLOAT_EQ(hints[0].weight, 100.0f) << "tableau flip";
    EXPECT_EQ(hints[0].target, nullptr);

    // The same face-down card on a stock turns for the lower weight; locked
    // it offers no flip at all.
    Kartenstapel* stock = addPile(L"STOCK", LR"(STAPELTYP="VORRAT" CLICK_ON_VERDECKT="MOVE_VERKN_STAPEL")");
    Karte* top = lay(stock, 3, FARBE_PIK, false);
    auto stockHints = hintsOf(stock);
    ASSERT_EQ(stockHints.size(), 1u);
    EXPECT_FLOAT_EQ(stockHints[0].weight, 25.0f);
    top->setLocks({1.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    EXPECT_TRUE(hintsOf(stock).empty()) << "a locked card does not turn";
}

TEST_F(HintTest, MoveWeightsAndDirectionsFollowTheGoalKindsOfBothPiles) {
    // T1: black king, red queen; T2: heart ace; F1: spade ace; F2: a club
    // jack that T1's queen would take back.
    lay(t1, 12, FARBE_PIK);
    Karte* queen = lay(t1, 11, FARBE_HERZ);
    Karte* heartAce = lay(t2, 0, FARBE_HERZ);
    Karte* spadeAce = lay(f1, 0, FARBE_PIK);
    Karte* jack = lay(f2, 10, FARBE_KREUZ);

    uint32_t result = 0;
    auto fromT2 = hintsOf(t2, &result);
    EXPECT_EQ(result, 0u) << "no empty foundation for the ace";

    jack->getPile()->removeCard(jack);
    auto toGoal = hintsOf(t2, &result);
    ASSERT_EQ(toGoal.size(), 1u) << "the ace goes to the empty foundation only";
    EXPECT_EQ(result, 3u) << "one move: 1 + 2";
    EXPECT_EQ(toGoal[0].kind, Kartenmanager::TIPP_MOVE);
    EXPECT_EQ(toGoal[0].object, heartAce);
    EXPECT_EQ(toGoal[0].target, f2);
    EXPECT_EQ(toGoal[0].targetCard, nullptr);
    EXPECT_FLOAT_EQ(toGoal[0].weight, 100.0f);
    EXPECT_EQ(toGoal[0].direction, 1);

    auto goalToGoal = hintsOf(f1);
    ASSERT_EQ(goalToGoal.size(), 1u);
    EXPECT_EQ(goalToGoal[0].object, spadeAce);
    EXPECT_EQ(goalToGoal[0].target, f2);
    EXPECT_FLOAT_EQ(goalToGoal[0].weight, 10.0f);
    EXPECT_EQ(goalToGoal[0].direction, 0);

    ASSERT_TRUE(f2->addCard(jack, nullptr, true, false));
    auto offGoal = hintsOf(f2);
    ASSERT_EQ(offGoal.size(), 1u);
    EXPECT_EQ(offGoal[0].target, t1);
    EXPECT_EQ(offGoal[0].targetCard, queen);
    EXPECT_FLOAT_EQ(offGoal[0].weight, 5.0f);
    EXPECT_EQ(offGoal[0].direction, -1);
}

TEST_F(HintTest, ARunMovesWholeAndACardLyingLegallyIsTheWeakestHint) {
    Karte* king = lay(t1, 12, FARBE_PIK);
    Karte* queen = lay(t1, 11, FARBE_HERZ);
    auto hints = hintsOf(t1);
    ASSERT_EQ(hints.size(), 1u) << "the king and its queen to the empty column; the queen alone goes nowhere";
    EXPECT_EQ(hints[0].object, king);
    ASSERT_EQ(hints[0].run.size(), 2u);
    EXPECT_EQ(hints[0].run[1].first, queen);
    EXPECT_FLOAT_EQ(hints[0].weight, 1.0f) << "a king already heads its empty column";

    // The same queen on a lone jack's column lies illegally: its move is an
    // ordinary one.
    Kartenstapel* t3 = addPile(L"T3",
                               LR"(STAPELTYP="TABLEAU" ACCEPT_KARTEN_FARBE="ROT/SCHWARZ"
        ACCEPT_KARTEN_WERT="VORHERIGE_MINUS" ACCEPT_KARTEN_WERT_LEER="KÖNIG")");
    lay(t2, 10, FARBE_KREUZ);
    lay(t2, 11, FARBE_KARO);  // a red queen on a black jack: not legal here
    lay(t3, 12, FARBE_KREUZ);
    auto loose = hintsOf(t2);
    std::vector<float> weights;
    for (const auto& hint : loose) weights.push_back(hint.weight);
    EXPECT_EQ(weights, (std::vector<float>{50.0f})) << "the queen onto T3's king";
}

// Whether a card lies legally depends on the one card beneath it (or, at
// the bottom, on the empty-pile rules), not on the run above it: a proper
// run on a face-down card is worth moving, a lone king heading its column
// is not.
TEST_F(HintTest, ACardLiesLegallyByTheCardBeneathItNotByItsRun) {
    constexpr int32_t NONE = -1;
    struct Case {
        const char* what;
        int32_t hiddenRank;  // a face-down card of that rank beneath the moving card, NONE for none
        int32_t hiddenSuit;
        int32_t rank;  // the moving card, with a black card one lower on it when it is the heart nine
        int32_t suit;
        bool targetTen;  // T2 holds a black ten, else it is empty
        float weight;
    };
    const Case cases[] = {
        {"a proper run on a face-down card", 2, FARBE_KREUZ, 8, FARBE_HERZ, true, 50.0f},
        {"a red nine alone on a face-down card", 2, FARBE_KREUZ, 8, FARBE_KARO, true, 50.0f},
        {"a red nine on a hidden black ten it would fit", 9, FARBE_KREUZ, 8, FARBE_KARO, true, 50.0f},
        {"a lone king heading its column", NONE, 0, 12, FARBE_HERZ, false, 1.0f},
        {"a king on a face-down card", 2, FARBE_KREUZ, 12, FARBE_HERZ, false, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Kartenstapel* pile : {t1, t2})
            for (Karte* held : pile->getCards(true, true)) pile->removeCard(held);
        if (c.hiddenRank != NONE) lay(t1, c.hiddenRank, c.hiddenSuit, false);
        Karte* moving = lay(t1, c.rank, c.suit);
        if (c.rank == 8 && c.suit == FARBE_HERZ) lay(t1, 7, FARBE_PIK);
        if (c.targetTen) lay(t2, 9, FARBE_PIK);
        std::vector<float> weights;
        for (const auto& hint : hintsOf(t1))
            if (hint.object == moving) weights.push_back(hint.weight);
        EXPECT_EQ(weights, (std::vector<float>{c.weight}));
    }
}

TEST_F(HintTest, EmptyPilesHintOnlyWhenAClickDoesSomething) {
    Kartenstapel* waste = addPile(L"STOCK", LR"(STAPELTYP="MUELL" CLICK_ON_LEER="STAPEL_MISCHEN")");
    uint32_t result = 0;
    auto hints = hintsOf(waste, &result);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(result, 2u);
    EXPECT_EQ(hints[0].kind, Kartenmanager::TIPP_CLICK_EMPTY);
    EXPECT_FLOAT_EQ(hints[0].weight, 10.0f);
    EXPECT_TRUE(hintsOf(f1, &result).empty()) << "an empty foundation has no click";
    EXPECT_EQ(result, 0u);
}

}  // namespace
