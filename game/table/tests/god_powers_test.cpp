// God powers on a small table: choosing a power, the reveal and remove
// clicks, the free undo, shuffling the discard pile into itself, the shuffle
// bonus and the exchange of two cards' places that both shuffles use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/table/card_swap.h"
#include "game/table/tests/table_powers_support.h"
#include "platform/os/crt_random.h"

namespace {

using namespace table_powers_test;

// Every test here starts with the classic piles and no cards, and lays just the cards it needs. t1
// and t2 act as tableaus; f1 and f2 do not.
class GodPowersTest : public PowersFixture {
protected:
    void SetUp() override { addClassicPiles(); }

    // Not part of SetUp, so a test that needs a discard pile adds it itself and the others run
    // without one.
    Kartenstapel* addDiscard() {
        Kartenstapel* pile = addPile(L"STAPEL_ABLAGE", LR"(STAPELTYP="ABLAGE")");
        pile->setUserName(L"discard");
        return pile;
    }
};

TEST_F(GodPowersTest, RevealIsOnlyChosenWhenATableauHoldsAFaceDownCard) {
    // Neither card qualifies: the first is on a tableau but face up, the second is face down but
    // off the tableau.
    lay(t1, 12, FARBE_PIK);
    lay(f1, 0, FARBE_HERZ, false);  // face down, but not on a tableau

    // A waiting remove power is replaced by the refusal: no mode waits.
    EXPECT_TRUE(manager().setClickMode(CLICK_MODE_REMOVE));
    EXPECT_EQ(manager().getClickMode(), CLICK_MODE_REMOVE);
    EXPECT_FALSE(manager().setClickMode(CLICK_MODE_REVEAL));
    EXPECT_EQ(manager().getClickMode(), CLICK_MODE_NONE);

    // One face-down card on a tableau is enough for the same call to succeed.
    lay(t2, 5, FARBE_KARO, false);
    EXPECT_TRUE(manager().setClickMode(CLICK_MODE_REVEAL));
    EXPECT_EQ(manager().getClickMode(), CLICK_MODE_REVEAL);
    EXPECT_TRUE(manager().setClickMode(CLICK_MODE_NONE));
    EXPECT_EQ(manager().getClickMode(), CLICK_MODE_NONE);
    EXPECT_TRUE(events.empty()) << "choosing a power that waits applies nothing";
}

TEST_F(GodPowersTest, RevealClickTurnsAFaceDownTableauCardAndReportsItOnce) {
    Karte* up = lay(t1, 12, FARBE_PIK);
    Karte* down = lay(t2, 5, FARBE_KARO, false);
    Karte* onGoal = lay(f1, 0, FARBE_HERZ, false);
    // No pile turns its top card by itself here.
    for (Kartenstapel* pile : {t1, t2, f1}) pile->deckeTopkarteAuf = false;
    // Recording starts after the cards are laid, so the layout is the first undo step and the
    // power's own step is the second.
    startRecording();
    const float scoreAtStart = manager().scorePlus;
    ASSERT_TRUE(manager().setClickMode(CLICK_MODE_REVEAL));

    // Clicks the power does not take leave it waiting.
    EXPECT_FALSE(manager().applyGodClick(t1, up)) << "already face up";
    EXPECT_FALSE(manager().applyGodClick(f1, onGoal)) << "not a tableau";
    EXPECT_FALSE(manager().applyGodClick(t1, down)) << "the card lies on another pile";
    EXPECT_EQ(manager().getClickMode(), CLICK_MODE_REVEAL);
    EXPECT_TRUE(events.empty());

    EXPECT_TRUE(manager().applyGodClick(t2, down));
    // Only the clicked card turns. The other face-down card shows that the power does not reach
    // beyond the click.
    EXPECT_TRUE(down->isFaceUp());
    EXPECT_FALSE(onGoal->isFaceUp());
    EXPECT_EQ(manager().getClickMode(), CLICK_MODE_NONE);
    // The starting layout plus one step for the reveal.
    EXPECT_EQ(undoSteps(), 2u);
    EXPECT_EQ(events, (std::vector<std::wstring>{L"cue BONI_MAKE_VISIBLE", L"used 1"}));

    events.clear();
    EXPECT_FALSE(manager().applyGodClick(t2, down)) << "no power waits any more";
    EXPECT_TRUE(events.empty());

    // The free undo turns it back, once; at the first step there is nothing
    // left to undo and nothing is reported.
    for (ClickMode waiting : {CLICK_MODE_REMOVE, CLICK_MODE_NONE}) {
        // In the first pass a remove power waits; the free undo drops it and turns the card back.
        // The second pass finds only the starting step. Both calls return true, so the return
        // value does not tell whether anything was undone.
        ASSERT_TRUE(manager().setClickMode(waiting));
        EXPECT_TRUE(manager().setClickMode(CLICK_MODE_FREE_UNDO));
        EXPECT_EQ(manager().getClickMode(), CLICK_MODE_NONE);
        EXPECT_FALSE(down->isFaceUp());
    }
    EXPECT_EQ(events, (std::vector<std::wstring>{L"used 4"})) << "free: no count, no penalty";
    EXPECT_FLOAT_EQ(manager().scorePlus, scoreAtStart);
}

TEST_F(GodPowersTest, RemoveClickTakesAFaceUpCardOutOfItsColumnAndClosesTheGap) {
    Kartenstapel* discard = addDiscard();
    // The king lies face down at the bottom, and the queen goes out of the middle, so the column
    // has to be linked again around the gap.
    Karte* king = lay(t1, 12, FARBE_PIK, false);
    Karte* queen = lay(t1, 11, FARBE_HERZ);
    Karte* jack = lay(t1, 10, FARBE_KREUZ);
    Karte* onGoal = lay(f1, 0, FARBE_HERZ);
    startRecording();
    ASSERT_TRUE(manager().setClickMode(CLICK_MODE_REMOVE));

    EXPECT_FALSE(manager().applyGodClick(t1, king)) << "face down";
    EXPECT_FALSE(manager().applyGodClick(f1, onGoal)) << "not a tableau";
    // The refused clicks must leave the power waiting, or the valid click below would do nothing.
    EXPECT_EQ(manager().getClickMode(), CLICK_MODE_REMOVE);

    EXPECT_TRUE(manager().applyGodClick(t1, queen));
    EXPECT_EQ(queen->getPile(), discard);
    // The queen arrives alone: the jack that lay on her stays in the column.
    EXPECT_EQ(discard->getCards(true, true), (std::vector<Karte*>{queen}));
    EXPECT_EQ(t1->getCards(true, true), (std::vector<Karte*>{king, jack}));
    EXPECT_EQ(jack->getCoveredCards(), (std::vector<Karte*>{king})) << "the jack now lies on the king";
    // Her link to the king has to go as well, or she would still count as covering a card in a
    // pile she has left.
    EXPECT_TRUE(queen->getCoveredCards().empty());
    EXPECT_EQ(manager().getClickMode(), CLICK_MODE_NONE);
    EXPECT_EQ(events, (std::vector<std::wstring>{L"cue BONI_REMOVE", L"used 2"}));
    // The move and the closing of the gap form one step, so a single undo takes back both.
    EXPECT_EQ(undoSteps(), 2u);
    expectEveryCardInOnePlace();

    // The free undo puts the queen back between king and jack.
    EXPECT_TRUE(manager().setClickMode(CLICK_MODE_FREE_UNDO));
    EXPECT_EQ(t1->getCards(true, true), (std::vector<Karte*>{king, queen, jack}));
    EXPECT_TRUE(discard->getCards(true, true).empty());
    expectEveryCardInOnePlace();
}

TEST_F(GodPowersTest, RemoveWithoutARoomyTargetPileKeepsTheCardAndKeepsWaiting) {
    Karte* queen = lay(t1, 11, FARBE_HERZ);
    // The pile has room for one card and gets one, so it exists but cannot take the queen.
    Kartenstapel* full = readPile(LR"(<STAPEL NAME="FULL" STAPELTYP="ABLAGE"> <ANORDNUNG MAX_CARDS="1"/> </STAPEL>)");
    registerPile(full);
    lay(full, 3, FARBE_PIK);
    ASSERT_TRUE(manager().setClickMode(CLICK_MODE_REMOVE));
    // Two ways to have no target: no pile has the name, or the named pile is full. In both cases
    // the queen must still be in her column, so she may not be taken out before the target is
    // known to accept her.
    for (const wchar_t* name : {L"NOWHERE", L"FULL"}) {
        manager().removeTargetName = name;
        EXPECT_FALSE(manager().applyGodClick(t1, queen));
        EXPECT_EQ(queen->getPile(), t1);
        EXPECT_EQ(t1->getCards(true, true), (std::vector<Karte*>{queen}));
    }
    EXPECT_EQ(full->getCards(true, true).size(), 1u);
    // A click that removes nothing does not use up the power, and no cue or use is reported.
    EXPECT_EQ(manager().getClickMode(), CLICK_MODE_REMOVE);
    EXPECT_TRUE(events.empty());
}

TEST_F(GodPowersTest, FreeUndoDoesNothingOnceTheGameIsOver) {
    Karte* down = lay(t2, 5, FARBE_KARO, false);
    // Otherwise the pile could turn its top card by itself, and the check at the end would not
    // show what the undo did.
    t2->deckeTopkarteAuf = false;
    startRecording();
    ASSERT_TRUE(manager().setClickMode(CLICK_MODE_REVEAL));
    ASSERT_TRUE(manager().applyGodClick(t2, down));
    events.clear();
    // Set only after the reveal, so there is a step that could be undone and only the game's
    // status holds it back.
    manager().status = GAME_WON;
    // The call still returns true; the card that stays face up is the sign that nothing was
    // undone.
    EXPECT_TRUE(manager().setClickMode(CLICK_MODE_FREE_UNDO));
    EXPECT_TRUE(down->isFaceUp());
    EXPECT_TRUE(events.empty());
}

// ---- the exchange of two places ----

TEST_F(GodPowersTest, SwappedCardsTakeOverEachOthersPlaceState) {
    // The two places differ on purpose: a lies at the bottom with x on it, b lies on top of
    // another card. The swap therefore has to relink cards both above and below.
    Karte* a = put(t1, 4, FARBE_KREUZ, false, L"a");
    Karte* x = put(t1, 8, FARBE_HERZ, true, L"x");
    Karte* under = put(t2, 6, FARBE_PIK, true, L"under");
    Karte* b = put(t2, 1, FARBE_KARO, true, L"b");
    // Each property is set on just one of the two cards, so a value that stayed with its card, or
    // was copied instead of exchanged, shows up below.
    a->setKeys({1.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    b->setLocks({0.0f, 2.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    b->setGoalKind(1);
    a->setScale(0.5f, 0.0f, 0.0f);
    const int32_t indexA = a->getStackIndex();
    const int32_t indexB = b->getStackIndex();
    // With equal indices the index checks at the end would pass even if the swap left them alone.
    ASSERT_NE(indexA, indexB);

    ASSERT_TRUE(swapCardPlaces(a, t1->getRootAnordnung(), b, t2->getRootAnordnung()));
    EXPECT_EQ(t1->getCards(true, true), (std::vector<Karte*>{b, x}));
    EXPECT_EQ(t2->getCards(true, true), (std::vector<Karte*>{under, a}));
    EXPECT_EQ(x->getCoveredCards(), (std::vector<Karte*>{b})) << "the piles linked their cards afresh";
    EXPECT_EQ(a->getCoveredCards(), (std::vector<Karte*>{under}));
    // a now has the top place, so nothing covers it, although x covered it before.
    EXPECT_TRUE(a->getCoveringCards().empty());
    expectEveryCardInOnePlace();

    // What belongs to the place stays with the place.
    EXPECT_FALSE(b->isFaceUp());
    EXPECT_TRUE(a->isFaceUp());
    EXPECT_EQ(b->getKeys(false), (Karte::Vec4{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(a->getKeys(false), (Karte::Vec4{}));
    EXPECT_EQ(a->getLocks(false), (Karte::Vec4{0.0f, 2.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(b->hasLocks());
    EXPECT_EQ(a->getGoalKind(), 1);
    EXPECT_EQ(b->getGoalKind(), 0);
    EXPECT_FLOAT_EQ(b->getScale(false), 0.5f);
    EXPECT_FLOAT_EQ(a->getScale(false), 1.0f);
    EXPECT_EQ(b->getStackIndex(), indexA);
    EXPECT_EQ(a->getStackIndex(), indexB);
    // Both cards changed what they show, so both tooltips must be built again.
    EXPECT_TRUE(a->isTooltipDirty());
    EXPECT_TRUE(b->isTooltipDirty());
}

TEST_F(GodPowersTest, SwapIsRefusedForSpecialCardsAndForCardsNotInTheGivenArrangement) {
    // mark prepares the second card for the case; lambdas without captures convert to this plain
    // function pointer.
    struct Case {
        const char* what;
        void (*mark)(Karte& b);
        bool wrongArrangement;
    };
    const Case cases[] = {
        {"wildcard", [](Karte& b) { b.setIsWildcard(true); }, false},
        {"joker", [](Karte& b) { b.setIsJoker(true); }, false},
        {"card not in the arrangement", [](Karte&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Karte* a = lay(t1, 4, FARBE_KREUZ, false);
        Karte* b = lay(t2, 1, FARBE_KARO, true);
        c.mark(*b);
        // In the last case b lies on t2, but the arrangement passed for it belongs to t1.
        Kartenstapel::Anordnung* arrangementB = c.wrongArrangement ? t1->getRootAnordnung() : t2->getRootAnordnung();
        EXPECT_FALSE(swapCardPlaces(a, t1->getRootAnordnung(), b, arrangementB));
        EXPECT_EQ(a->getPile(), t1);
        EXPECT_EQ(b->getPile(), t2);
        // The first card is face down and the second face up, so a partial exchange of their data
        // would show here even though both kept their piles.
        EXPECT_FALSE(a->isFaceUp());
        EXPECT_TRUE(b->isFaceUp());
        // Clears both tableaus so that the next case again starts with one card on each.
        move(a, f1);
        move(b, f2);
    }
    // An EXTRA (star) card keeps its data too, and a card never swaps with
    // itself.
    Karte* star = card(0, SUIT_EXTRA, false);
    // The face states differ, so an exchange would be visible. swapCardData works on the cards
    // alone; neither has been put on a pile.
    Karte* plain = card(3, FARBE_PIK, true);
    EXPECT_FALSE(swapCardData(star, plain));
    EXPECT_FALSE(swapCardData(plain, plain));
    EXPECT_FALSE(star->isFaceUp());
    EXPECT_TRUE(plain->isFaceUp());
}

// ---- shuffling the discard pile ----

class ShufflePileTest : public PowersFixture {
protected:
    void SetUp() override {
        // Only a king may go to the empty column.
        column = addPile(L"T1",
                         LR"(STAPELTYP="TABLEAU" ACCEPT_KARTEN_WERT="VORHERIGE_MINUS"
                                    ACCEPT_KARTEN_WERT_LEER="KÖNIG")");
        // The root arrangement R holds one card and passes further ones on to B. The first card
        // put here therefore ends up at the bottom in the root, and the rest pile up in B.
        stock = readPile(std::wstring(LR"(<STAPEL NAME="STOCK" STAPELTYP="ABLAGE">)") + ALL_PILES +
                         LR"(<ANORDNUNG NAME="R" MAX_CARDS="1"> <NEXT> "|B|" </NEXT> </ANORDNUNG>
                             <ANORDNUNG NAME="B"/> </STAPEL>)");
        stock->setUserName(L"stock");
        registerPile(stock);
        manager().shufflePileName = L"STOCK";
    }
    Kartenstapel* column = nullptr;
    Kartenstapel* stock = nullptr;
};

TEST_F(ShufflePileTest, ShufflingRepeatsUntilTheStockOffersAMove) {
    // The king starts at the bottom, in the root; only on top of the stock
    // can it go to the empty column.
    Karte* king = put(stock, 12, FARBE_PIK, true, L"king");
    // Five clubs follow the king into B. None of them is a king, so none may go to the empty
    // column, whatever their order.
    for (int32_t rank : {2, 4, 6, 8, 3}) put(stock, rank, FARBE_KREUZ, true, L"c" + std::to_wstring(rank));
    startRecording();
    // The fixed seed makes the sequence of attempts repeatable. A seed whose first attempt already
    // freed the king would leave the repetition untested.
    platform::os::crtSrand(6);  // the first attempt leaves the king below

    EXPECT_TRUE(manager().setClickMode(CLICK_MODE_SHUFFLE));
    // The shuffle stops once the king is the free card, since he is the one card the column
    // accepts.
    EXPECT_EQ(stock->getFreeCards(), (std::vector<Karte*>{king}));
    EXPECT_EQ(stock->getCards(true, true).size(), 6u);
    // Cards change places but the places stay: one in the root and five in B, as before.
    EXPECT_EQ(stock->getRootCards().size(), 1u);
    expectEveryCardInOnePlace();
    EXPECT_EQ(manager().getClickMode(), CLICK_MODE_NONE);
    // However many attempts it took, the shuffle is a single undo step.
    EXPECT_EQ(undoSteps(), 2u);
    EXPECT_EQ(events, (std::vector<std::wstring>{L"emitter SHUFFLE_EMITTER on stock", L"cue BONI_SHUFFLE", L"used 3"}));
}

TEST_F(ShufflePileTest, AStockWithEverythingInItsRootOrNoStockAtAllChangesNothing) {
    // This pile has no second arrangement, so both cards lie in its root and there is nothing to
    // shuffle.
    Kartenstapel* flat = addPile(L"FLAT", LR"(STAPELTYP="ABLAGE")");
    Karte* first = lay(flat, 2, FARBE_KREUZ);
    Karte* second = lay(flat, 5, FARBE_KREUZ);
    manager().shufflePileName = L"FLAT";
    startRecording();
    EXPECT_FALSE(manager().setClickMode(CLICK_MODE_SHUFFLE));
    EXPECT_EQ(flat->getCards(true, true), (std::vector<Karte*>{first, second}));

    manager().shufflePileName = L"NOWHERE";
    // A missing pile returns true while the flat pile returned false, yet both change nothing. The
    // empty event list below covers both calls.
    EXPECT_TRUE(manager().setClickMode(CLICK_MODE_SHUFFLE));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(ShufflePileTest, AStarCardInTheRootNeverLeavesIt) {
    Karte* star = card(0, SUIT_EXTRA, true);
    manager().addCard(Orvo::Ref<Karte>(star));
    // The star goes in first and takes the single place in the root; the clubs that follow land in
    // B.
    ASSERT_TRUE(stock->addCard(star, nullptr, true, false));
    for (int32_t rank : {2, 4, 6}) put(stock, rank, FARBE_KREUZ, true, L"c");
    // Fixes the draws so that each run makes the same attempts.
    platform::os::crtSrand(3);

    EXPECT_TRUE(manager().setClickMode(CLICK_MODE_SHUFFLE)) << "no move is ever found: the attempts run out";
    // Each attempt could have moved the star out of the root, so its place is checked after all of
    // them have run.
    EXPECT_EQ(stock->getRootCards(), (std::vector<Karte*>{star}));
    // A shuffle that ends without a possible move still counts as used.
    EXPECT_EQ(events.back(), L"used 3");
}

// ---- the shuffle bonus ----

TEST_F(GodPowersTest, ShuffleBonusExchangesTheFaceDownCardsAndCharges) {
    // The default MISCHEN_MODE takes face-down cards: five here, a joker
    // among them, which keeps its place and so does its partner.
    Karte* d1 = put(t1, 1, FARBE_KREUZ, false, L"d1");
    Karte* d2 = put(t1, 2, FARBE_KREUZ, false, L"d2");
    Karte* up1 = put(t1, 3, FARBE_HERZ, true, L"up1");
    Karte* d3 = put(t2, 4, FARBE_KREUZ, false, L"d3");
    Karte* joker = put(t2, 5, FARBE_KREUZ, false, L"joker");
    joker->setIsJoker(true);
    Karte* d4 = put(t2, 6, FARBE_KREUZ, false, L"d4");
    Karte* up2 = put(t2, 7, FARBE_HERZ, true, L"up2");
    const std::vector<Karte*> before1 = t1->getCards(true, true);
    const std::vector<Karte*> before2 = t2->getCards(true, true);
    startRecording();
    // Raises the count above 0 so that the reset by the shuffle can be seen; the events of this
    // step are then cleared.
    style->increaseMultiplier();
    events.clear();
    platform::os::crtSrand(11);

    manager().shuffleCards();

    const std::vector<Karte*> after1 = t1->getCards(true, true);
    const std::vector<Karte*> after2 = t2->getCards(true, true);
    // Exchanges keep the height of each column, three and four cards.
    ASSERT_EQ(after1.size(), 3u);
    ASSERT_EQ(after2.size(), 4u);
    EXPECT_EQ(after1[2], up1) << "face-up cards are not shuffled";
    EXPECT_EQ(after2[1], joker);
    EXPECT_EQ(after2[3], up2);
    EXPECT_TRUE(after1 != before1 || after2 != before2) << "at least two plain cards traded places";
    for (Karte* c : {after1[0], after1[1], after2[0], after2[2]}) {
        EXPECT_FALSE(c->isFaceUp()) << "the slots stay face down";
        EXPECT_TRUE(c == d1 || c == d2 || c == d3 || c == d4);
    }
    expectEveryCardInOnePlace();

    // An uncharged game stands at 1000 points, as the next test shows, so 500 points were taken.
    EXPECT_FLOAT_EQ(manager().scorePlus, 500.0f);
    EXPECT_FLOAT_EQ(manager().money, 500.0f);
    EXPECT_EQ(style->getMultiplierCount(), 0u);
    EXPECT_EQ(undoSteps(), 2u);
    // The multiplier's emitter comes before the one for the points, and the MIX count is reported
    // last.
    EXPECT_EQ(events, (std::vector<std::wstring>{L"emitter REMOVEMULTIPLIER_EMITTER at -1000",
                                                 L"emitter REMOVEPOINTS_EMITTER at -1000", L"count MIX 1"}));

    // One step back puts every card where it lay before.
    EXPECT_TRUE(manager().setClickMode(CLICK_MODE_FREE_UNDO));
    EXPECT_EQ(t1->getCards(true, true), before1);
    EXPECT_EQ(t2->getCards(true, true), before2);
    for (Karte* c : {d1, d2, d3, d4}) EXPECT_FALSE(c->isFaceUp());
    expectEveryCardInOnePlace();
}

// One face-down card has no partner. The check must come before the penalty, the multiplier reset
// and the undo step, so that a shuffle that cannot happen costs nothing.
TEST_F(GodPowersTest, ShuffleBonusWithFewerThanTwoCardsDoesNothingAtAll) {
    Karte* down = lay(t1, 1, FARBE_KREUZ, false);
    lay(t2, 7, FARBE_HERZ, true);
    startRecording();
    style->increaseMultiplier();
    events.clear();
    manager().shuffleCards();
    EXPECT_EQ(down->getPile(), t1);
    EXPECT_FLOAT_EQ(manager().scorePlus, 1000.0f);
    // The step made above is still there, so the multiplier was not reset.
    EXPECT_EQ(style->getMultiplierCount(), 1u);
    EXPECT_EQ(undoSteps(), 1u) << "no undo step";
    EXPECT_TRUE(events.empty()) << "no penalty, no MIX count";
}

}  // namespace
