// Move settlement on a small table: goal points and penalties, the win and
// loss tests and the end signal, keys and locks, wildcards and jokers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/table/stats/achivement.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/table_services.h"
#include "game/table/tests/table_moves_support.h"

namespace {

using namespace table_moves_test;

class SettleTest : public TableMovesFixture, public sigslot::has_slots<> {
protected:
    struct EndSignal {
        bool won;
        uint32_t cardsLeft;
        float ratio;
    };

    void SetUp() override {
        addClassicPiles();
        manager().scorePlus = 1000.0f;
        manager().money = 0.0f;
        manager().goalCount1 = manager().goalCount2 = manager().goalCountAll = 0;
        manager().status = GAME_RUNNING;
        manager().finished = false;
        manager().cardsNotInGoal = 0;
        manager().gameFinished.connect(this, &SettleTest::onFinished);
    }
    void TearDown() override { manager().gameFinished.disconnect(this); }

    void onFinished(const bool& won, const float&, const float&, const uint32_t&, const uint32_t& left,
                    const float& ratio) {
        ends.push_back({won, left, ratio});
    }

    std::vector<EndSignal> ends;
};

TEST_F(SettleTest, CardsReachingAGoalScoreWithTheRisingMultiplierAndLeavingCostsThePenalty) {
    Karte* ace = lay(t1, 0, FARBE_HERZ);
    Karte* two = lay(t1, 1, FARBE_HERZ);
    Karte* three = lay(t1, 2, FARBE_HERZ);
    manager().settleMove(false);
    EXPECT_FLOAT_EQ(manager().scorePlus, 1000.0f);

    uint32_t toGoal = 0;
    std::vector<Karte*> arrived;
    struct Counter : sigslot::has_slots<> {
        uint32_t* n;
        std::vector<Karte*>* cards;
        void onCards(const uint32_t& count) { *n += count; }
        void onCard(Karte& c) { cards->push_back(&c); }
    } counter;
    counter.n = &toGoal;
    counter.cards = &arrived;
    manager().cardsToGoal.connect(&counter, &Counter::onCards);
    manager().cardToGoal.connect(&counter, &Counter::onCard);

    move(ace, f1);
    move(two, f1);
    move(three, f1);
    manager().settleMove(true);
    EXPECT_FLOAT_EQ(manager().scorePlus, 1000.0f + 100.0f + 110.0f + 120.0f);
    EXPECT_FLOAT_EQ(manager().money, 330.0f);
    EXPECT_EQ(style->getMultiplierCount(), 3u);
    EXPECT_EQ(toGoal, 3u);
    EXPECT_EQ(arrived, (std::vector<Karte*>{ace, two, three}));
    EXPECT_EQ(manager().goalCount1, 3u);
    EXPECT_EQ(manager().goalCountAll, 3u);

    move(three, t2);
    manager().settleMove(true);
    EXPECT_FLOAT_EQ(manager().scorePlus, 1330.0f - 150.0f);
    EXPECT_EQ(style->getMultiplierCount(), 0u) << "leaving a goal resets the multiplier";

    // Without points (game start, undo) the counts follow but nothing scores;
    // the next settlement compares with the new count.
    move(three, f1);
    manager().settleMove(false);
    EXPECT_FLOAT_EQ(manager().scorePlus, 1180.0f);
    EXPECT_EQ(manager().goalCount1, 3u);
    manager().settleMove(true);
    EXPECT_FLOAT_EQ(manager().scorePlus, 1180.0f);
    EXPECT_EQ(toGoal, 3u);

    // A finished game scores nothing more.
    manager().finished = true;
    move(three, t2);
    manager().settleMove(true);
    EXPECT_FLOAT_EQ(manager().scorePlus, 1180.0f);
    EXPECT_EQ(manager().goalCount1, 2u);
    manager().cardsToGoal.disconnect(&counter);
    manager().cardToGoal.disconnect(&counter);
}

// A card arriving on a scoring goal sparkles where it is and sends its
// points from its place on the screen to the score display; a card taken
// off costs points that leave the score display. Settlements without points
// (game start, undo) and goals that pay at the win start nothing.
TEST_F(SettleTest, GoalArrivalsAndDeparturesStartTheirScoreParticles) {
    struct Spawn {
        std::wstring emitter;
        Karte* on = nullptr;
        platform::math::Vector2 from, to;
        bool operator==(const Spawn& o) const {
            return emitter == o.emitter && on == o.on && from.x == o.from.x && from.y == o.from.y && to.x == o.to.x &&
                   to.y == o.to.y;
        }
    };
    std::vector<Spawn> spawns;
    // The multiplier's and the combo's particles are not watched here.
    auto watched = [](const std::wstring& emitter) {
        return emitter == L"TO_ZIEL_EMITTER" || emitter == L"ADDPOINTS_EMITTER" || emitter == L"REMOVEPOINTS_EMITTER";
    };
    TableReactionHooks& hooks = manager().styleReactions.hooks;
    hooks.spawnEmitterAttached = [&spawns, watched](const std::wstring& emitter, KartenObjekt& object) {
        if (watched(emitter)) spawns.push_back({emitter, dynamic_cast<Karte*>(&object), {}, {}});
    };
    hooks.spawnEmitterOnPath = [&spawns, watched](const std::wstring& emitter, const platform::math::Vector2& from,
                                                  const platform::math::Vector2& to, float amplitude, int32_t waves) {
        if (!watched(emitter)) return;
        EXPECT_FLOAT_EQ(amplitude, 0.25f);
        EXPECT_EQ(waves, 2);
        spawns.push_back({emitter, nullptr, from, to});
    };
    const platform::math::Vector2 score(700.0f, 20.0f);
    manager().styleReactions.scorePoint = score;
    camera.setView({30.0f, -10.0f}, 1.0f);
    Kartenstapel* payLater = addPile(L"G2", LR"(STAPELTYP="BASIS" IS_ZIELSTAPEL="2")");

    Karte* ace = lay(t1, 0, FARBE_HERZ);
    Karte* two = lay(t2, 1, FARBE_PIK);
    manager().settleMove(true);
    spawns.clear();
    move(ace, f1);
    const platform::math::Vector2 at = ace->getPosition(true);
    manager().settleMove(true);
    EXPECT_EQ(spawns, (std::vector<Spawn>{{L"TO_ZIEL_EMITTER", ace, {}, {}},
                                          {L"ADDPOINTS_EMITTER", nullptr, camera.viewToTable(at, false), score}}));

    spawns.clear();
    move(two, payLater);
    manager().settleMove(true);
    move(ace, t1);
    manager().settleMove(false);
    EXPECT_TRUE(spawns.empty()) << "a goal that pays at the win, and a settlement without points";

    move(ace, f1);
    manager().settleMove(false);
    move(ace, t1);
    manager().settleMove(true);
    EXPECT_EQ(spawns, (std::vector<Spawn>{{L"REMOVEPOINTS_EMITTER", nullptr, score, score}}));
    manager().styleReactions.hooks = TableReactionHooks{};
    manager().styleReactions.scorePoint = TableStyleReactions::UNPLACED;
}

// The achievements hear of every score change, with the points as given
// (also below a score of 0), and of the cards reaching scoring goals.
TEST_F(SettleTest, ScoreChangesAndCardsReachingAGoalAreCountedAsAchievements) {
    Orvo::XMLNode definitions;
    ASSERT_TRUE(Orvo::loadConfigText(definitions,
                                     LR"(<ACHIVEMENTS>
        <ACHIVEMENT NAME="PUNKTE" UNLOCKED="1"> <NAMEN> "|SCORE_CHANGED|" </NAMEN> </ACHIVEMENT>
        <ACHIVEMENT NAME="ABGELEGT" UNLOCKED="1"> <NAMEN> "|KARTEN_MOVE_TO_ZIEL|" </NAMEN> </ACHIVEMENT>
        </ACHIVEMENTS>)"));
    AchivementManager& achievements = AchivementManager::getInstance();
    achievements.load(definitions);
    connectTableServices(manager());

    Karte* ace = lay(t1, 0, FARBE_HERZ);
    Karte* two = lay(t1, 1, FARBE_HERZ);
    Karte* three = lay(t1, 2, FARBE_HERZ);
    manager().settleMove(false);
    move(ace, f1);
    move(two, f1);
    move(three, f1);
    manager().settleMove(true);
    EXPECT_DOUBLE_EQ(achievements.find(L"ABGELEGT")->getValue(), 3.0);
    EXPECT_NEAR(achievements.find(L"PUNKTE")->getValue(), 330.0, 1e-3);

    manager().scorePlus = 200.0f;
    manager().addScore(-300.0f);
    EXPECT_FLOAT_EQ(manager().scorePlus, 0.0f);
    EXPECT_NEAR(achievements.find(L"PUNKTE")->getValue(), 30.0, 1e-3) << "the points as given";
    EXPECT_DOUBLE_EQ(achievements.find(L"ABGELEGT")->getValue(), 3.0);
    disconnectTableServices(manager());
}

TEST_F(SettleTest, AddScoreKeepsScoreAndMoneyAtOrAboveZero) {
    manager().scorePlus = 200.0f;
    manager().money = 50.0f;
    manager().addScore(-300.0f);
    EXPECT_EQ(manager().scorePlus, 0.0f);
    EXPECT_EQ(manager().money, 0.0f);
    manager().addScore(40.0f);
    EXPECT_EQ(manager().scorePlus, 40.0f);
    EXPECT_EQ(manager().money, 40.0f);
}

TEST_F(SettleTest, TheGameIsWonWhenExactlyTheAllowedNumberOfCardsIsLeftOffTheGoals) {
    struct Case {
        int32_t allowed;
        int offGoal;
        bool won;
    };
    for (const Case c : {Case{0, 0, true}, Case{0, 1, false}, Case{4, 4, true}, Case{4, 3, false}}) {
        SCOPED_TRACE(testing::Message() << "allowed " << c.allowed << ", off goal " << c.offGoal);
        for (Karte* card : manager().getCards()) card->getPile()->removeCard(card);
        manager().removeAllCards();
        manager().status = GAME_RUNNING;
        manager().finished = false;
        manager().cardsNotInGoal = c.allowed;
        for (int i = 0; i < c.offGoal; ++i) lay(t1, 12 - i, i % 2 ? FARBE_HERZ : FARBE_PIK);
        lay(f1, 0, FARBE_HERZ);
        EXPECT_EQ(manager().checkWin(), c.won);
        EXPECT_EQ(manager().status, c.won ? GAME_WON : GAME_RUNNING);
    }
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(SettleTest, AWinPaysTheCardsOnGoalsOfTheSecondKind) {
    Kartenstapel* g2 = addPile(L"G2", LR"(STAPELTYP="BASIS" IS_ZIELSTAPEL="2")");
    for (int rank = 0; rank < 8; ++rank) lay(g2, rank, FARBE_PIK);
    style->autoMultiplier = false;
    manager().settleMove(true);
    EXPECT_EQ(manager().goalCount2, 8u);
    EXPECT_FLOAT_EQ(manager().scorePlus, 1000.0f) << "kind 2 scores only at the win";
    ASSERT_TRUE(manager().checkWin());
    EXPECT_FLOAT_EQ(manager().scorePlus, 1000.0f + 8 * 100.0f + 500.0f);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].won);
    EXPECT_TRUE(manager().checkWin()) << "an ended game stays ended";
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(SettleTest, NoMoveLeftLosesOnlyWhenTheVariantChecksTheEnd) {
    lay(t1, 5, FARBE_HERZ);  // a six that nothing takes: no legal move
    for (const bool autoCheck : {false, true}) {
        SCOPED_TRACE(autoCheck);
        manager().status = GAME_RUNNING;
        manager().finished = false;
        manager().autoCheckEnd = autoCheck;
        manager().finishMove();
        manager().update(0.0, 0.0, {});
        EXPECT_TRUE(manager().legalMoves.empty());
        EXPECT_EQ(manager().status, autoCheck ? GAME_LOST : GAME_RUNNING);
    }
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].won);
    EXPECT_EQ(ends[0].cardsLeft, 52u);
}

// An empty stock is a move only while a click on it would fetch something:
// with its redeals used up, or with nothing left to fetch, the table has no
// move left and the game is lost.
TEST_F(SettleTest, ADeadStockIsNoMoveAndTheGameIsLost) {
    struct Case {
        const char* what;
        int32_t redeals;  // REST_COUNT_HOLEN; -1 without a limit
        bool wasteHolds;  // the six lies on the waste, else on a column
        bool lost;
    };
    const Case cases[] = {
        {"one redeal left", 1, true, false},
        {"no redeal left", 0, true, true},
        {"no limit and a card to fetch", -1, true, false},
        {"no limit and nothing to fetch", -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kartenstapel* waste = addPile(L"WASTE", LR"(STAPELTYP="MUELL")");
        Kartenstapel* stock = readPile(
            LR"(<STAPEL NAME="STOCK" STAPELTYP="VORRAT" CLICK_ON_LEER="HOLEN_VERKN_ALLE STAPEL_VERDECKEN HOLEN_xMULT">
                <VERKNÜPFT> "|WASTE|" </VERKNÜPFT> <ANORDNUNG/> </STAPEL>)");
        registerPile(stock);
        stock->restCountHolen = c.redeals;
        lay(c.wasteHolds ? waste : t1, 5, FARBE_HERZ);  // a six that nothing takes
        manager().status = GAME_RUNNING;
        manager().finished = false;
        manager().autoCheckEnd = true;
        manager().finishMove();
        manager().update(0.0, 0.0, {});
        EXPECT_EQ(manager().legalMoves.size(), c.lost ? 0u : 1u);
        if (!manager().legalMoves.empty()) {
            EXPECT_EQ(manager().legalMoves[0].pile, stock);
        }
        EXPECT_EQ(manager().status, c.lost ? GAME_LOST : GAME_RUNNING);
        for (Kartenstapel* pile : {t1, waste})
            for (Karte* held : pile->getCards(true, true)) pile->removeCard(held);
        manager().removePile(waste);
        manager().removePile(stock);
    }
}

TEST_F(SettleTest, EndGameSignalsOnceAndAnEmptyDeckHasRatioZero) {
    lay(t1, 12, FARBE_PIK);  // the king can move to T2: the game goes on
    manager().buildLegalMoves();
    manager().deckSize = 0;
    manager().endGame();
    manager().endGame();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].won);
    EXPECT_EQ(manager().status, GAME_RUNNING) << "giving up is no loss";
    EXPECT_FALSE(std::isnan(ends[0].ratio));
    EXPECT_EQ(ends[0].ratio, 0.0f);
    EXPECT_EQ(manager().getGoalRatio(), 0.0f);
    manager().deckSize = 52;
}

// A game given up stays "running" by its status, but its clock stops: the
// time and the time part of the score stay what the end reported.
TEST_F(SettleTest, AGameGivenUpNoLongerLosesPointsToTheClock) {
    lay(t1, 12, FARBE_PIK);  // the king can move to T2: the game goes on
    manager().buildLegalMoves();
    manager().update(2.0, 2.0, {});
    const float running = manager().getScore();
    EXPECT_LT(running, 1000.0f) << "the clock takes points while the game runs";
    const float money = manager().getMoney();
    const float time = manager().getTime();
    manager().endGame();
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_EQ(manager().status, GAME_RUNNING);
    manager().update(3.0, 3.0, {});
    EXPECT_FLOAT_EQ(manager().getScore(), running);
    EXPECT_FLOAT_EQ(manager().getMoney(), money);
    EXPECT_FLOAT_EQ(manager().getTime(), time);
}

TEST_F(SettleTest, ALockOpensOnceNoCardCarriesItsKey) {
    Karte* locked = lay(t2, 12, FARBE_KARO);
    Karte* key1 = lay(t1, 0, FARBE_HERZ);
    Karte* key2 = lay(t1, 0, FARBE_PIK);
    const platform::math::Vector4 channel1{1.0f, 0.0f, 0.0f, 0.0f};
    locked->setLocks(channel1, 0.0f, 0.0f);
    key1->setKeys(channel1, 0.0f, 0.0f);
    key2->setKeys(channel1, 0.0f, 0.0f);
    std::vector<platform::math::Vector4> opened;
    struct Opened : sigslot::has_slots<> {
        std::vector<platform::math::Vector4>* out;
        void on(const platform::math::Vector4& v) { out->push_back(v); }
    } listener;
    listener.out = &opened;
    manager().locksOpened.connect(&listener, &Opened::on);

    move(key2, f1);
    manager().settleMove(true);
    EXPECT_TRUE(locked->hasLocks()) << "the second key is still on the table";
    EXPECT_EQ(key2->getKeys(false).x, 0.0f) << "a key on a goal is used up";
    EXPECT_TRUE(opened.empty());

    move(key1, f2);
    manager().settleMove(true);
    EXPECT_FALSE(locked->hasLocks());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].x, 1.0f);
    EXPECT_EQ(opened[0].y, 0.0f);
    manager().locksOpened.disconnect(&listener);
}

TEST_F(SettleTest, FreeWildcardsAndJokersGoToTheirPilesUnlessAlreadyCollected) {
    Kartenstapel* wild = addPile(L"W", LR"(STAPELTYP="WILDCARD")");
    Kartenstapel* joker = addPile(L"J", LR"(STAPELTYP="JOKER")");
    Kartenstapel* both = addPile(L"WJ", LR"(STAPELTYP="WILDCARD_JOKER")");
    Karte* keptWildcard = lay(both, 4, FARBE_PIK);
    keptWildcard->setIsWildcard(true);
    Karte* strayJoker = lay(wild, 5, FARBE_PIK);
    strayJoker->setIsJoker(true);
    Karte* coveredJoker = lay(t2, 6, FARBE_HERZ);
    coveredJoker->setIsJoker(true);
    lay(t2, 5, FARBE_PIK);
    manager().settleMove(true);
    EXPECT_EQ(keptWildcard->getPile(), both);
    EXPECT_EQ(strayJoker->getPile(), joker) << "a joker on the wildcard pile moves on";
    EXPECT_EQ(coveredJoker->getPile(), t2) << "a covered joker waits";

    Karte* looseWildcard = lay(t1, 3, FARBE_PIK);
    looseWildcard->setIsWildcard(true);
    looseWildcard->setIsJoker(true);  // both: the wildcard pile comes first
    manager().settleMove(true);
    EXPECT_EQ(looseWildcard->getPile(), wild) << "and stays there rather than going on to the joker pile";
    EXPECT_TRUE(t1->getCards(true, true).empty());
}

// A bought wildcard laid on a column plays as the card it shows, one more
// of its suit and rank than the deck holds. It stays while the deck's own
// copy is off the goals; once one of the two lies on a goal, the other,
// lying free, is put away on the wildcard pile as a used card, so the win
// stays in reach. A two-deck table keeps both of its own copies in play.
TEST_F(SettleTest, ALeftoverCopyOfALaidOutBoughtWildcardIsPutAwaySoTheGameCanBeWon) {
    const uint32_t deckSize = manager().deckSize;
    Kartenstapel* wild = addPile(L"WJ", LR"(STAPELTYP="WILDCARD_JOKER" IS_ZIELSTAPEL="1")");
    Karte* deckAce = lay(t2, 0, FARBE_HERZ);
    Karte* cover = lay(t2, 5, FARBE_PIK);
    Karte* bought = manager().createWildcardCard(FARBE_HERZ, 0);
    ASSERT_NE(bought, nullptr);
    ASSERT_EQ(bought->getPile(), wild);

    move(bought, t1);  // laid by the player: an ordinary ace of hearts now
    bought->setIsWildcard(false);
    manager().settleMove(true);
    EXPECT_EQ(bought->getPile(), t1) << "no copy on a goal yet: the laid card stays where it serves";

    move(bought, f1);
    manager().settleMove(true);
    EXPECT_EQ(deckAce->getPile(), t2) << "the deck's ace waits while covered";
    move(cover, f2);
    manager().settleMove(true);
    EXPECT_EQ(deckAce->getPile(), wild) << "free, it can reach no goal: put away";
    EXPECT_FALSE(deckAce->getIsWildcard()) << "a used card, not a wildcard for the player's stock";
    EXPECT_TRUE(manager().checkWin()) << "no card is left off the goals";
    EXPECT_EQ(manager().status, GAME_WON);

    // Two decks: one king of spades on a goal, the other still needed.
    manager().status = GAME_RUNNING;
    manager().finished = false;
    Karte* onGoal = lay(f2, 12, FARBE_PIK);
    Karte* secondKing = lay(t2, 12, FARBE_PIK);
    Karte* boughtKing = manager().createWildcardCard(FARBE_PIK, 12);
    ASSERT_NE(boughtKing, nullptr);
    move(boughtKing, t1);
    boughtKing->setIsWildcard(false);
    manager().settleMove(true);
    EXPECT_EQ(secondKing->getPile(), t2);
    EXPECT_EQ(boughtKing->getPile(), t1);
    EXPECT_EQ(onGoal->getPile(), f2);
    manager().deckSize = deckSize;
}

// A table whose only collector is the WILDCARD_JOKER pile collects both
// kinds there, the first move after them waits for the collection only
// once, and a table without any collector does not wait for one.
TEST_F(SettleTest, TheWildcardJokerPileCollectsBothKindsAndNoMoveWaitsForNothing) {
    manager().camera = nullptr;  // the settlement is run by hand below
    Karte* wildcard = lay(t1, 4, FARBE_PIK);
    wildcard->setIsWildcard(true);
    Karte* joker = lay(t2, 6, FARBE_HERZ);
    joker->setIsJoker(true);
    manager().finishMove();
    EXPECT_EQ(manager().settleDelay, -1.0f) << "no collector pile: nothing to wait for";

    Kartenstapel* both = addPile(L"WJ", LR"(STAPELTYP="WILDCARD_JOKER")");
    manager().finishMove();
    EXPECT_EQ(manager().settleDelay, 2.0f) << "the collection is worth a pause";
    manager().settleMove(true);
    EXPECT_EQ(wildcard->getPile(), both);
    EXPECT_EQ(joker->getPile(), both);
    manager().settleDelay = -1.0f;
    manager().finishMove();
    EXPECT_EQ(manager().settleDelay, -1.0f) << "collected: the next move settles at once";
}

}  // namespace
