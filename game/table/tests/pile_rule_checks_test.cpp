// The checks a pile makes with its rules, on a small table of plain columns:
// each pile is one column whose last card is its only free card.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/table/rules/pile_rule_checks.h"

using namespace Solitaire;

namespace {

// Runs the rule checks pileAccepts, pileCanPickUp, pileMaxRunSize and pileLiesLegally on plain
// structs in place of real piles and cards. The checks are templates, and Access answers their
// questions from a pile's column, its rules and the global list of known piles. The fixture
// creates piles and cards and links each card and its pile both ways. Tests change single fields
// between calls, so an expectation depends on the changes made before it in the same test.
struct FakePile;

struct FakeCard {
    int32_t suit = FARBE_HERZ;
    int32_t rank = WERT_ASS;
    bool faceUp = true;
    bool locked = false;
    bool joker = false;
    // Null for a card that lies on no pile. Such a card has no source to check, so a target with a
    // source list can still take it.
    FakePile* pile = nullptr;
};

struct FakePile {
    std::wstring name;
    PileRules rules;
    // Stands for the pile having a root arrangement. Without one it accepts no cards, and as a
    // linked pile it counts as empty even when its column holds some.
    bool root = true;
    // The total the column may hold, counting the cards already there.
    uint32_t capacity = NO_LIMIT;
    std::vector<FakeCard*> cards;  // bottom first
};

// The piles the card manager would know.
std::vector<FakePile*> knownPiles;

struct Access {
    using Pile = FakePile;
    using Card = FakeCard;
    static const PileRules& rules(const Pile& pile) { return pile.rules; }
    static const std::wstring& name(const Pile& pile) { return pile.name; }
    static bool hasRoot(const Pile& pile) { return pile.root; }
    static uint32_t freeCapacity(const Pile& pile) {
        // The unlimited value has to be passed on untouched, because subtracting from it would
        // make it an ordinary number. Otherwise the column must not hold more than the capacity,
        // since the unsigned difference would wrap round to a huge room.
        if (pile.capacity == NO_LIMIT) return NO_LIMIT;
        return pile.capacity - static_cast<uint32_t>(pile.cards.size());
    }
    static std::vector<Card*> freeCards(const Pile& pile) {
        // back() on an empty vector is undefined, so the empty column is handled first. The last
        // card counts as free even when it is face down or locked, and the checks ask about that
        // separately.
        if (pile.cards.empty()) return {};
        return {pile.cards.back()};
    }
    static bool holdsCards(const Pile& pile) { return !pile.cards.empty(); }
    // Compares names exactly and returns the first match, or null for a name no pile has, which
    // the tests use for links that lead nowhere.
    static Pile* findPile(const Pile&, const std::wstring& name) {
        for (FakePile* pile : knownPiles) {
            if (pile->name == name) return pile;
        }
        return nullptr;
    }
    static RuleCard ruleCard(const Card& card) { return {card.suit, card.rank}; }
    static bool isFaceUp(const Card& card) { return card.faceUp; }
    static bool hasLocks(const Card& card) { return card.locked; }
    static bool isJoker(const Card& card) { return card.joker; }
    static Pile* pileOf(const Card& card) { return card.pile; }
    static std::vector<Card*> runAbove(Card& card, uint32_t coveringBudget) {
        std::vector<Card*> run{&card};
        if (!card.pile) return run;
        auto& cards = card.pile->cards;
        // The card must be in the column of the pile it points to, because the loop steps past the
        // found position at once.
        auto it = std::find(cards.begin(), cards.end(), &card);
        // The budget counts the cards lying on the first one, not the first itself. In a column of
        // four, a budget of 2 from the bottom card gives a run of three, and 0 gives the card
        // alone.
        for (++it; it != cards.end() && run.size() - 1 < coveringBudget; ++it) run.push_back(*it);
        return run;
    }
    static Card* cardBelow(Card& card) {
        if (!card.pile) return nullptr;
        auto& cards = card.pile->cards;
        auto it = std::find(cards.begin(), cards.end(), &card);
        // The bottom card has nothing below it. A card missing from the column is treated the same
        // way.
        return it == cards.begin() || it == cards.end() ? nullptr : *(it - 1);
    }
};

class PileRuleChecksTest : public ::testing::Test {
protected:
    // The list holds bare pointers to piles that the fixture owns, so it must be emptied before
    // the next test, which has a fixture of its own.
    void TearDown() override { knownPiles.clear(); }

    FakePile& pile(const std::wstring& name) {
        // Each pile has its own allocation, so the returned reference and the pointers held
        // elsewhere stay valid when the vector grows.
        piles_.push_back(std::make_unique<FakePile>());
        piles_.back()->name = name;
        knownPiles.push_back(piles_.back().get());
        return *piles_.back();
    }
    // A card laid on top of the pile (or on no pile).
    FakeCard& card(FakePile* onto, int suit, int rank, bool faceUp = true) {
        cards_.push_back(std::make_unique<FakeCard>());
        FakeCard& c = *cards_.back();
        c.suit = suit;
        c.rank = rank;
        c.faceUp = faceUp;
        c.pile = onto;
        // Keeps both directions in step: the card knows its pile and the pile has the card as its
        // new last one.
        if (onto) onto->cards.push_back(&c);
        return c;
    }
    // The card and what lies on it.
    std::vector<FakeCard*> runFrom(FakeCard& first) { return Access::runAbove(first, NO_LIMIT); }

    // A null onto means the run is dropped on the pile as a whole and not aimed at a certain card.
    bool accepts(const FakePile& target, const std::vector<FakeCard*>& run, FakeCard* onto = nullptr) {
        return pileAccepts<Access>(target, run, onto);
    }

    // A descending alternating-colour tableau "T" and a source column "S"
    // allowed to feed it.
    FakePile& tableau() {
        FakePile& t = pile(L"T");
        // On a card the next one must change colour and be one rank lower, such as a red 7 on a
        // black 8. An empty pile wants a king instead.
        t.rules.acceptSuit = FARBE_ALLE_WECHSEL;
        t.rules.acceptRank = WERT_VORHERIGE_MINUS;
        t.rules.acceptRankEmpty = WERT_KOENIG;
        t.rules.sourcePiles = {L"S", L"T"};
        return t;
    }
    FakePile& source() {
        FakePile& s = pile(L"S");
        s.rules.targetPiles = {L"T"};
        return s;
    }

    std::vector<std::unique_ptr<FakePile>> piles_;
    std::vector<std::unique_ptr<FakeCard>> cards_;
};

TEST_F(PileRuleChecksTest, RunSizeAndRootAreCheckedBeforeAnyRule) {
    FakePile& t = tableau();
    card(&t, FARBE_PIK, 8);
    FakeCard& seven = card(nullptr, FARBE_HERZ, 7);
    EXPECT_TRUE(accepts(t, {&seven}));
    EXPECT_FALSE(accepts(t, {}));

    t.rules.minAcceptRunSize = 13;
    EXPECT_FALSE(accepts(t, {&seven}));
    // Each limit is put back before the next is tried, so that every refusal has one cause.
    t.rules.minAcceptRunSize = 0;

    FakeCard& six = card(nullptr, FARBE_KREUZ, 6);
    t.rules.acceptRunSize = 1;
    EXPECT_FALSE(accepts(t, {&seven, &six}));
    t.rules.acceptRunSize = NO_LIMIT;
    EXPECT_TRUE(accepts(t, {&seven, &six}));

    t.root = false;
    EXPECT_FALSE(accepts(t, {&seven}));
}

TEST_F(PileRuleChecksTest, SourceAndTargetListsMustNameEachOther) {
    FakePile& t = tableau();
    card(&t, FARBE_PIK, 8);
    FakePile& s = source();
    FakeCard& seven = card(&s, FARBE_HERZ, 7);
    EXPECT_TRUE(accepts(t, {&seven}));

    // An empty target list allows no target at all.
    s.rules.targetPiles = {};
    EXPECT_FALSE(accepts(t, {&seven}));
    s.rules.targetPiles = {L"t"};  // names compare exactly
    EXPECT_FALSE(accepts(t, {&seven}));
    s.rules.targetPiles = {L"T"};
    // The source names T again, so this refusal comes from the other side, the target's own list.
    t.rules.sourcePiles = {L"X"};
    EXPECT_FALSE(accepts(t, {&seven}));
}

TEST_F(PileRuleChecksTest, RunsFromBoughtCardPilesSkipTheRules) {
    FakePile& t = tableau();
    card(&t, FARBE_PIK, 8);
    // By its rules the pile now takes nothing, so an accepted card shows that they were skipped.
    // The reserve type is the control that still has to obey them.
    t.rules.acceptRank = WERT_NICHTS;
    for (int type : {STAPELTYP_WILDCARD, STAPELTYP_JOKER, STAPELTYP_WILDCARD_JOKER, STAPELTYP_RESERVE}) {
        // Each round adds another pile with the same name. That does no harm, because the type is
        // read from the pile the card points to.
        FakePile& s = source();
        s.rules.type = type;
        FakeCard& c = card(&s, FARBE_PIK, 2);
        EXPECT_EQ(accepts(t, {&c}), type != STAPELTYP_RESERVE) << "type " << type;
    }
}

TEST_F(PileRuleChecksTest, ARunDroppedBackOnItsPileNeedsATargetCard) {
    FakePile& t = tableau();
    FakeCard& eight = card(&t, FARBE_PIK, 8);
    FakeCard& seven = card(&t, FARBE_HERZ, 7);
    FakePile& s = source();
    FakeCard& other = card(&s, FARBE_KREUZ, 6);

    EXPECT_FALSE(accepts(t, {&seven}));
    EXPECT_FALSE(accepts(t, {&seven}, &seven));  // onto itself
    EXPECT_FALSE(accepts(t, {&other}, &eight));  // the eight is covered, so no target
    // The seven is the free card, and a black 6 fits on a red 7.
    EXPECT_TRUE(accepts(t, {&other}, &seven));
    seven.joker = true;
    // A 6 on a 2 breaks the rank rule, so only the joker can make this acceptable.
    seven.rank = 2;  // a joker target takes anything
    EXPECT_TRUE(accepts(t, {&other}, &seven));
}

TEST_F(PileRuleChecksTest, CapacityCountsUnlessThePileRemovesPairs) {
    FakePile& t = tableau();
    card(&t, FARBE_PIK, 8);
    // One card lies there already, which leaves 2 - 1 = 1 place: enough for the seven alone, but
    // not for the run of two.
    t.capacity = 2;
    FakeCard& seven = card(nullptr, FARBE_HERZ, 7);
    FakeCard& six = card(nullptr, FARBE_KREUZ, 6);
    EXPECT_TRUE(accepts(t, {&seven}));
    EXPECT_FALSE(accepts(t, {&seven, &six}));
    t.rules.pairs = true;
    t.rules.acceptRank = WERT_ALLES;
    EXPECT_TRUE(accepts(t, {&seven, &six}));
}

TEST_F(PileRuleChecksTest, JokersAreAcceptedAfterTheSizeSourceAndCapacitySteps) {
    FakePile& t = tableau();
    FakeCard& top = card(&t, FARBE_PIK, 8);
    t.rules.acceptSuit = FARBE_NICHTS;
    FakeCard& joker = card(nullptr, FARBE_PIK, 8);
    joker.joker = true;
    EXPECT_TRUE(accepts(t, {&joker}));
    // A joker gets round the suit and rank rules but not the run size, which is checked before
    // jokers are considered.
    t.rules.acceptRunSize = 0;
    EXPECT_FALSE(accepts(t, {&joker}));
    t.rules.acceptRunSize = NO_LIMIT;

    FakeCard& plain = card(nullptr, FARBE_PIK, 8);
    EXPECT_FALSE(accepts(t, {&plain}));
    top.joker = true;
    EXPECT_TRUE(accepts(t, {&plain}));
}

TEST_F(PileRuleChecksTest, AFaceUpTopCardIsTestedWithTheCardLaidOnIt) {
    FakePile& t = tableau();
    FakeCard& eight = card(&t, FARBE_PIK, 7);
    struct Case {
        int suit;
        int rank;
        bool accepted;
    };
    // The pile's card is a black 7, so only a red 6 fits. The others fail by a second black suit,
    // by a rank one too low or too high, or by a suit that is not the opposite colour.
    const Case cases[] = {
        {FARBE_HERZ, 6, true},  {FARBE_KARO, 6, true},  {FARBE_KREUZ, 6, false},
        {FARBE_HERZ, 5, false}, {FARBE_HERZ, 8, false}, {FARBE_EXTRA, 6, false},
    };
    for (const Case& c : cases) {
        FakeCard& dropped = card(nullptr, c.suit, c.rank);
        EXPECT_EQ(accepts(t, {&dropped}), c.accepted) << c.suit << "/" << c.rank;
    }
    FakeCard& fits = card(nullptr, FARBE_HERZ, 6);
    // A locked card carries nothing, not even a card that fits.
    eight.locked = true;
    EXPECT_FALSE(accepts(t, {&fits}));

    // A fixed suit tests the card lying there, the rank the card laid on it.
    FakePile& h = pile(L"H");
    card(&h, FARBE_HERZ, 4);
    h.rules.acceptSuit = FARBE_HERZ;
    h.rules.acceptRank = WERT_DAME;
    EXPECT_TRUE(accepts(h, {&card(nullptr, FARBE_PIK, WERT_DAME)}));
    // The suit rule is met by the heart lying there, but the laid card is a 4 and not a queen.
    EXPECT_FALSE(accepts(h, {&card(nullptr, FARBE_HERZ, 4)}));
}

TEST_F(PileRuleChecksTest, EmptyPilesUseTheirOwnRulesAndFaceDownPilesTakeNothing) {
    FakePile& t = tableau();
    t.rules.acceptSuitEmpty = FARBE_ROT;
    EXPECT_TRUE(accepts(t, {&card(nullptr, FARBE_HERZ, WERT_KOENIG)}));
    EXPECT_FALSE(accepts(t, {&card(nullptr, FARBE_PIK, WERT_KOENIG)}));  // the king's own suit
    EXPECT_FALSE(accepts(t, {&card(nullptr, FARBE_HERZ, WERT_DAME)}));

    // A face-down card closes the pile to both sets of rules: the king that suited the empty pile
    // is refused, and so is the red 2 that would fit on a black 3.
    card(&t, FARBE_PIK, 3, false);
    EXPECT_FALSE(accepts(t, {&card(nullptr, FARBE_HERZ, WERT_KOENIG)}));
    EXPECT_FALSE(accepts(t, {&card(nullptr, FARBE_HERZ, 2)}));
}

TEST_F(PileRuleChecksTest, TheRunItselfMustFollowTheRulesWhenChecked) {
    FakePile& t = tableau();
    card(&t, FARBE_PIK, 8);
    FakePile& s = source();
    FakeCard& seven = card(&s, FARBE_HERZ, 7);
    card(&s, FARBE_KREUZ, 6);
    FakeCard& badTop = card(&s, FARBE_PIK, 5);  // black on black
    const std::vector<FakeCard*> run = runFrom(seven);
    ASSERT_EQ(run.size(), 3u);
    EXPECT_FALSE(accepts(t, run));
    badTop.suit = FARBE_KARO;
    EXPECT_TRUE(accepts(t, run));
    // A lock keeps a card from carrying another, so it matters for each card of the run except the
    // last, on which nothing lies.
    seven.locked = true;  // a locked card inside the run
    EXPECT_FALSE(accepts(t, run));
    seven.locked = false;
    badTop.locked = true;  // the last card may be locked
    EXPECT_TRUE(accepts(t, run));
    badTop.suit = FARBE_PIK;
    // With the check off, the faulty suit inside the run no longer counts. The red 7 still has to
    // fit on the black 8.
    t.rules.acceptRunCheck = false;
    EXPECT_TRUE(accepts(t, run));
}

TEST_F(PileRuleChecksTest, CompleteRunsAreAcceptedOnlyFromTheirFirstCard) {
    FakePile& goal = pile(L"G");
    goal.rules.acceptRankEmpty = WERT_STAPEL_PLUS;
    // The order inside the run is not checked here, so the second refusal comes from the run being
    // incomplete.
    goal.rules.acceptRunCheck = false;
    FakePile& s = pile(L"S");
    std::vector<FakeCard*> column;
    for (int rank = WERT_ASS; rank <= WERT_KOENIG; ++rank) column.push_back(&card(&s, FARBE_HERZ, rank));
    goal.rules.sourcePiles = {L"S"};
    s.rules.targetPiles = {L"G"};
    EXPECT_TRUE(accepts(goal, runFrom(*column[0])));
    // Starting one card later leaves twelve cards without the ace.
    EXPECT_FALSE(accepts(goal, runFrom(*column[1])));
}

TEST_F(PileRuleChecksTest, PickUpFollowsTheCarryRules) {
    FakePile& t = tableau();
    t.rules.moveSuit = FARBE_ALLE_WECHSEL;
    t.rules.moveRank = WERT_VORHERIGE_MINUS;
    FakeCard& hidden = card(&t, FARBE_PIK, 10, false);
    FakeCard& nine = card(&t, FARBE_PIK, 8);
    FakeCard& eight = card(&t, FARBE_HERZ, 7);
    FakeCard& seven = card(&t, FARBE_KREUZ, 6);

    EXPECT_TRUE(pileCanPickUp<Access>(t, nine));
    EXPECT_FALSE(pileCanPickUp<Access>(t, hidden));
    seven.locked = true;  // the last card of the run may be locked
    EXPECT_TRUE(pileCanPickUp<Access>(t, nine));
    // Taken alone, the locked card is the one being grabbed, and that card has to be unlocked.
    EXPECT_FALSE(pileCanPickUp<Access>(t, seven));
    seven.locked = false;
    nine.suit = FARBE_KARO;  // red on red
    EXPECT_FALSE(pileCanPickUp<Access>(t, nine));
    // The colour clash lies between this card and the one under it, so a run that starts here does
    // not contain it.
    EXPECT_TRUE(pileCanPickUp<Access>(t, eight));
    t.rules.moveRunCheck = false;
    EXPECT_TRUE(pileCanPickUp<Access>(t, nine));

    t.rules.moveRun = -1;  // only the top card
    EXPECT_FALSE(pileCanPickUp<Access>(t, eight));
    EXPECT_TRUE(pileCanPickUp<Access>(t, seven));
    t.rules.moveRun = 0;  // no size limit at all
    EXPECT_TRUE(pileCanPickUp<Access>(t, nine));
    // Blocks every pick-up, the single top card included, even though no size limit is set.
    t.rules.canMoveRun = false;
    EXPECT_FALSE(pileCanPickUp<Access>(t, seven));
}

TEST_F(PileRuleChecksTest, EmptyLinkedPilesBoundTheCarriedRun) {
    FakePile& t = tableau();
    t.rules.moveRunMaxSize = 12;
    t.rules.maxSizeByEmptyLinked = true;
    t.rules.moveRunCheck = false;
    // Only piles that exist and count as empty add to the bound: F1 and F2 do, F3 holds a card and
    // MISSING is not found. That makes 2, which wins over the maximum of 12.
    t.rules.linkedPiles = {L"F1", L"F2", L"F3", L"MISSING"};
    pile(L"F1");
    pile(L"F2").root = false;  // counts as empty
    FakePile& full = pile(L"F3");
    card(&full, FARBE_HERZ, 2);
    EXPECT_EQ(pileMaxRunSize<Access>(t), 2u);

    FakeCard& first = card(&t, FARBE_PIK, 9);
    FakeCard& second = card(&t, FARBE_HERZ, 8);
    card(&t, FARBE_PIK, 7);
    card(&t, FARBE_HERZ, 6);
    EXPECT_FALSE(pileCanPickUp<Access>(t, first));  // three cards lie on it
    // The bound counts the cards lying on the grabbed one. Two lie on this card, so it may go as a
    // run of three, while the first card carries three and may not.
    EXPECT_TRUE(pileCanPickUp<Access>(t, second));

    t.rules.moveRun = 0;
    // With moveRun 0 the result is 0, although two linked piles still count as empty.
    EXPECT_EQ(pileMaxRunSize<Access>(t), 0u);
    t.rules.maxSizeByEmptyLinked = false;
    t.rules.moveRun = 1;
    // With the linked piles out of the reckoning, the pile's own maximum of 12 stands.
    EXPECT_EQ(pileMaxRunSize<Access>(t), 12u);
}

TEST_F(PileRuleChecksTest, PickUpWaitsForLinkedPilesWhenAsked) {
    FakePile& t = tableau();
    t.rules.onlyActiveIfLinkedEmpty = true;
    // The pile lists itself and holds a card, yet the pick-up is allowed, so its own entry must
    // not count. The unknown name is passed over too.
    t.rules.linkedPiles = {L"T", L"L", L"GONE", L"NOROOT"};
    FakeCard& top = card(&t, FARBE_PIK, 9);
    FakePile& linked = pile(L"L");
    FakePile& noRoot = pile(L"NOROOT");
    noRoot.root = false;
    card(&noRoot, FARBE_HERZ, 3);  // skipped: no root arrangement
    EXPECT_TRUE(pileCanPickUp<Access>(t, top));
    // A card on a linked pile with a root is what makes the pile wait.
    card(&linked, FARBE_HERZ, 3);
    EXPECT_FALSE(pileCanPickUp<Access>(t, top));
}

TEST_F(PileRuleChecksTest, LegalityLooksUpwardsOrAtTheCardBelow) {
    FakePile& t = tableau();
    FakeCard& ten = card(&t, FARBE_PIK, 9);
    FakeCard& nine = card(&t, FARBE_HERZ, 8);
    FakeCard& eight = card(&t, FARBE_KREUZ, 7);
    EXPECT_TRUE(pileLiesLegally<Access>(t, ten));
    EXPECT_TRUE(pileLiesLegally<Access>(t, eight));  // alone: tested against the nine
    eight.suit = FARBE_KARO;                         // red on red
    // With no card on top of it, the card is compared with the one below. The two calls after this
    // meet the same clash while looking upwards from further down.
    EXPECT_FALSE(pileLiesLegally<Access>(t, eight));
    EXPECT_FALSE(pileLiesLegally<Access>(t, nine));
    EXPECT_FALSE(pileLiesLegally<Access>(t, ten));

    FakePile& single = pile(L"ONE");
    FakeCard& alone = card(&single, FARBE_HERZ, 3);
    // With no neighbour on either side there is nothing to compare, and the answer is no, not yes.
    EXPECT_FALSE(pileLiesLegally<Access>(single, alone));  // nothing below
}

}  // namespace
