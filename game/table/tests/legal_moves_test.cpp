// The card manager's list of legal moves: best first, in finding order among
// equals, with cumulative weights; collector piles offer nothing.
#include <gtest/gtest.h>

#include <vector>

#include "game/table/tests/table_moves_support.h"

namespace {

using namespace table_moves_test;

class LegalMovesTest : public TableMovesFixture {
protected:
    void SetUp() override { addClassicPiles(); }
    static std::vector<float> weights() {
        std::vector<float> out;
        for (const Kartenmanager::Tipp& move : manager().legalMoves) out.push_back(move.weight);
        return out;
    }
};

TEST_F(LegalMovesTest, HeavierMovesComeFirstAndTheWeightsBecomeCumulative) {
    // Found in pile order: T1's jack onto T2's queen (50), T3's ace onto the
    // empty foundation (100), F2's ace onto the same (10).
    Kartenstapel* t3 = addPile(L"T3",
                               LR"(STAPELTYP="TABLEAU" ACCEPT_KARTEN_FARBE="ROT/SCHWARZ"
        ACCEPT_KARTEN_WERT="VORHERIGE_MINUS" ACCEPT_KARTEN_WERT_LEER="KÖNIG")");
    lay(t1, 10, FARBE_KREUZ, false);
    Karte* jack = lay(t1, 10, FARBE_PIK);
    Karte* queen = lay(t2, 11, FARBE_HERZ);
    Karte* ace1 = lay(t3, 0, FARBE_HERZ);
    Karte* ace2 = lay(f2, 0, FARBE_KARO);  // F2 is taken: only F1 is open to the ace
    manager().hintIndex = 5;
    manager().buildLegalMoves();
    ASSERT_EQ(manager().legalMoves.size(), 3u);
    EXPECT_EQ(manager().hintIndex, 0u);
    EXPECT_EQ(manager().legalMoves[0].object, ace1) << "found after the jack but heavier";
    EXPECT_EQ(manager().legalMoves[1].object, jack);
    EXPECT_EQ(manager().legalMoves[1].targetCard, queen);
    EXPECT_EQ(manager().legalMoves[2].object, ace2);
    const std::vector<float> w = weights();
    EXPECT_FLOAT_EQ(w[0], 100.0f / 160.0f);
    EXPECT_FLOAT_EQ(w[1], 150.0f / 160.0f);
    EXPECT_FLOAT_EQ(w[2], 1.0f);
}

TEST_F(LegalMovesTest, EqualWeightsKeepTheirFindingOrder) {
    Karte* heartAce = lay(t1, 0, FARBE_HERZ);
    Karte* spadeAce = lay(t2, 0, FARBE_PIK);
    Kartenstapel* t3 = addPile(L"T3",
                               LR"(STAPELTYP="TABLEAU" ACCEPT_KARTEN_FARBE="ROT/SCHWARZ"
        ACCEPT_KARTEN_WERT="VORHERIGE_MINUS" ACCEPT_KARTEN_WERT_LEER="KÖNIG")");
    lay(t3, 4, FARBE_KARO, false);
    lay(t3, 12, FARBE_HERZ);  // a free face-up king over a face-down card
    lay(t2, 11, FARBE_HERZ);  // covers the spade ace: only the heart ace and the king move
    (void)spadeAce;
    manager().buildLegalMoves();
    // T1: the heart ace to F1 and to F2 (100 each); T2: the queen nowhere; T3:
    // the king to... no empty column; nothing else.
    ASSERT_EQ(weights(), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(manager().legalMoves[0].object, heartAce);
    EXPECT_EQ(manager().legalMoves[0].target, f1);
    EXPECT_EQ(manager().legalMoves[1].target, f2);
}

TEST_F(LegalMovesTest, CollectedWildcardsOfferNoMoveAndAnEmptyListStaysEmpty) {
    Kartenstapel* wild = addPile(L"W", LR"(STAPELTYP="WILDCARD")");
    Karte* ace = lay(wild, 0, FARBE_HERZ);
    ace->setIsWildcard(true);
    lay(t1, 5, FARBE_HERZ);
    lay(t2, 5, FARBE_PIK);
    manager().hintIndex = 3;
    manager().buildLegalMoves();
    EXPECT_TRUE(manager().legalMoves.empty()) << "the wildcard's ace could go to a foundation, but not from W";
    EXPECT_EQ(manager().hintIndex, 0u);
}

}  // namespace
