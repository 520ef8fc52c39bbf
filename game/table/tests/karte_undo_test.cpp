// Cards saved and stepped back and forth together, as the card manager does
// after every move and on undo.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/table/cards/karte.h"

namespace {

using platform::math::Vector2;
using platform::math::Vector4;
using Solitaire::Karte;

class KarteUndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (uint32_t i = 0; i < 2; ++i) {
            cards.push_back(std::make_unique<Karte>(int32_t(i), 1, uint8_t(0), i));
            cards.back()->moveTo(Vector2(100.0f * float(i), 0.0f), 0.0f, 0.0f);
        }
    }
    void saveAll() {
        for (auto& card : cards) card->saveUndo();
    }
    void stepAll(int32_t delta) {
        for (auto& card : cards) EXPECT_EQ(card->getUndo().step(delta), delta);
        // Long enough for every undo animation to arrive.
        for (int i = 0; i < 120; ++i)
            for (auto& card : cards) card->update(1.0f / 60.0f);
    }
    Karte& a() { return *cards[0]; }
    Karte& b() { return *cards[1]; }
    std::vector<std::unique_ptr<Karte>> cards;
};

TEST_F(KarteUndoTest, CardsGoBackAndForthInLockStep) {
    saveAll();
    // A move: B is laid on A face up, A is locked and made a wildcard.
    b().moveTo(Vector2(0.0f, 20.0f), 1.0f, 0.0f);
    b().setFaceUp(true, 1.0f, 0.0f);
    b().setRotation(30.0f, 1.0f, 0.0f, true);
    a().addCoveringCard(&b());
    a().setLocks(Vector4(1.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0.0f);
    a().setIsWildcard(true);
    a().setScale(0.5f, 1.0f, 0.0f);
    saveAll();

    stepAll(-1);
    EXPECT_EQ(b().getPosition(true), Vector2(100.0f, 0.0f));
    EXPECT_FALSE(b().isFaceUp());
    EXPECT_EQ(b().getFaceUpAmount(true), 0.0f);
    EXPECT_EQ(b().getRotation(true), 0.0f);
    EXPECT_TRUE(a().getCoveringCards().empty());
    EXPECT_TRUE(b().getCoveredCards().empty());
    EXPECT_FALSE(a().hasLocks());
    EXPECT_FALSE(a().getIsWildcard());
    EXPECT_EQ(a().getScale(true), 1.0f);

    stepAll(1);
    EXPECT_EQ(b().getPosition(true), Vector2(0.0f, 20.0f));
    EXPECT_TRUE(b().isFaceUp());
    EXPECT_FLOAT_EQ(b().getRotation(true), 30.0f);
    EXPECT_EQ(a().getCoveringCards(), std::vector<Karte*>{&b()});
    EXPECT_EQ(b().getCoveredCards(), std::vector<Karte*>{&a()});
    EXPECT_TRUE(a().hasLocks());
    EXPECT_TRUE(a().getIsWildcard());
    EXPECT_EQ(a().getScale(true), 0.5f);
    EXPECT_EQ(a().getUndo().getIndex(), 1);
}

TEST_F(KarteUndoTest, SnapshotsTakeTheTargetsOfDelayedChanges) {
    b().moveTo(Vector2(0.0f, 50.0f), 1.0f, 5.0f);
    b().setFaceUp(true, 1.0f, 5.0f);
    saveAll();
    b().moveTo(Vector2(300.0f, 300.0f), 0.0f, 0.0f);
    stepAll(0);
    EXPECT_EQ(b().getPosition(true), Vector2(0.0f, 50.0f));
    EXPECT_TRUE(b().isFaceUp());
}

// Undo during a start delay: the delayed actions are dropped and the card
// goes straight back.
TEST_F(KarteUndoTest, UndoDuringADelayCancelsTheDelayedActions) {
    saveAll();
    b().moveTo(Vector2(500.0f, 500.0f), 1.0f, 2.0f);
    b().setAlpha(0.0f, 1.0f, 2.0f);
    stepAll(0);
    EXPECT_EQ(b().getPendingFlags(), 0u);
    EXPECT_LE(b().getAnimationDelay(), 0.0f);
    EXPECT_EQ(b().getPosition(true), Vector2(100.0f, 0.0f));
    EXPECT_EQ(b().getAlpha(true), 1.0f);
}

}  // namespace
