// The rule checks on real piles: acceptance walked step by step on one small
// table, pick-up, the largest run and legality.
#include <string>
#include <vector>

#include "game/table/tests/pile_fixture.h"

namespace {

using Solitaire::Karte;
using Solitaire::Kartenstapel;
using namespace Solitaire;  // suit and rank codes

// Checks what a pile answers when asked whether a run may land on it, whether a card may be picked
// up and whether it lies legally. SetUp builds a small table of piles from XML text, and each test
// lays cards straight onto a source pile, then puts the question to a target. Asking moves
// nothing, so several questions can be put to the same table one after another. Ranks count
// upwards to 12 for the king, so 11 is a queen and 10 a jack. Where a refusal is expected, the
// other rules are mostly kept satisfied so that the answer points to one rule.
class PileAcceptsTest : public pile_test::PileFixture {
protected:
    void SetUp() override {
        setUpTable();
        source = addPile(
            LR"(<STAPEL NAME="SRC"> <ZIELSTAPEL> "|DST|" "|EMPTY|" "|SMALL|" </ZIELSTAPEL>
            <ANORDNUNG/> </STAPEL>)");
        other = addPile(LR"(<STAPEL NAME="OTHER"> <ZIELSTAPEL> "|DST|" </ZIELSTAPEL> <ANORDNUNG/> </STAPEL>)");
        // DST, EMPTY and SMALL share these rules, so they differ only in the cards on them and in
        // SMALL's limit of two.
        const std::wstring rules =
            LR"(ACCEPT_KARTEN_FARBE="ALLE_WECHSEL" ACCEPT_KARTEN_WERT="VORHERIGE_MINUS"
                ACCEPT_KARTEN_WERT_LEER="KÖNIG" ACCEPT_KARTEN_FARBE_LEER="ROT" ACCEPT_STAPEL_SIZE="3")";
        const std::wstring sources = LR"(<QUELLSTAPEL> "|SRC|" "|DST|" </QUELLSTAPEL>)";
        target = addPile(L"<STAPEL NAME=\"DST\" " + rules + L">" + sources + L"<ANORDNUNG/> </STAPEL>");
        empty = addPile(L"<STAPEL NAME=\"EMPTY\" " + rules + L">" + sources + L"<ANORDNUNG/> </STAPEL>");
        small =
            addPile(L"<STAPEL NAME=\"SMALL\" " + rules + L">" + sources + L"<ANORDNUNG MAX_CARDS=\"2\"/> </STAPEL>");
        // Laid directly, without asking accepts: the rules for an empty pile want a red king and
        // would refuse this one.
        blackKing = lay(target, 12, FARBE_PIK);
        lay(small, 12, FARBE_KREUZ);
    }

    // A pile's text may name piles that are added later, as COL does with FREE1 and FREE2.
    Kartenstapel* addPile(const std::wstring& text) {
        Kartenstapel* pile = readPile(text);
        registerPile(pile);
        return pile;
    }
    Karte* lay(Kartenstapel* pile, int32_t rank, int32_t suit, bool faceUp = true) {
        Karte* c = card(rank, suit, faceUp);
        pile->addCard(c, nullptr, true, false);
        return c;
    }
    // A run laid on the source pile: each card on the one before.
    Kartenstapel::Run run(Kartenstapel* on, const std::vector<std::pair<int32_t, int32_t>>& rankSuits) {
        // Pairs each card with its distance from the run's first card: a queen and a jack get 0
        // and 1. The cards stay on the pile, so a second call on the same pile stacks its run on
        // top of the first.
        Kartenstapel::Run out;
        int32_t distance = 0;
        for (const auto& [rank, suit] : rankSuits) out.push_back({lay(on, rank, suit), distance++});
        return out;
    }

    // Set anew for each test, since GoogleTest builds a fresh fixture object every time; a rule
    // changed in one test does not reach the next.
    Kartenstapel* source = nullptr;
    Kartenstapel* other = nullptr;
    Kartenstapel* target = nullptr;
    Kartenstapel* empty = nullptr;
    Kartenstapel* small = nullptr;
    Karte* blackKing = nullptr;
};

TEST_F(PileAcceptsTest, RunSizeIsCheckedFirst) {
    // Step 1: run size limits.
    EXPECT_FALSE(target->accepts({}, nullptr));
    // Queen to nine alternates in colour, descends by one and fits the black king, so only the
    // length of four can refuse it.
    EXPECT_FALSE(
        target->accepts(run(source, {{11, FARBE_HERZ}, {10, FARBE_PIK}, {9, FARBE_HERZ}, {8, FARBE_PIK}}), nullptr))
        << "four cards, ACCEPT_STAPEL_SIZE 3";
}

TEST_F(PileAcceptsTest, SourceAndTargetListsMustNameEachOther) {
    EXPECT_TRUE(target->accepts(run(source, {{11, FARBE_HERZ}}), nullptr));
    // OTHER names DST as a target, but DST's own source list holds just SRC and DST, so the
    // refusal comes from the receiving side.
    EXPECT_FALSE(target->accepts(run(other, {{11, FARBE_HERZ}}), nullptr)) << "OTHER is not a QUELLSTAPEL";
    // Back onto its own pile only onto one of its cards.
    Kartenstapel::Run own = {{blackKing, 0}};
    EXPECT_FALSE(target->accepts(own, nullptr));
    EXPECT_FALSE(target->accepts(own, blackKing)) << "the target is the run's own first card";
}

TEST_F(PileAcceptsTest, CapacityFreeCardsAndThePairRules) {
    // SMALL already holds a king, so two more would make three against MAX_CARDS 2. The run itself
    // is within the accepted size of 3.
    EXPECT_FALSE(small->accepts(run(source, {{11, FARBE_HERZ}, {10, FARBE_PIK}}), nullptr))
        << "one place left, two cards";
    const std::vector<std::tuple<const char*, Kartenstapel*, int32_t, int32_t, bool>> cases = {
        {"red queen on the black king", target, 11, FARBE_HERZ, true},
        {"black queen on the black king", target, 11, FARBE_KREUZ, false},
        {"red jack on the black king", target, 10, FARBE_KARO, false},
        {"red king on the empty pile", empty, 12, FARBE_HERZ, true},
        {"black king on the empty pile (ROT tests the card itself)", empty, 12, FARBE_PIK, false},
        {"red queen on the empty pile", empty, 11, FARBE_HERZ, false},
    };
    // Every row meets an unchanged pile, because an accepted run is not actually moved: the king
    // is still DST's free card after the first row.
    for (const auto& [name, pile, rank, suit, accepted] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pile->accepts(run(source, {{rank, suit}}), nullptr), accepted);
    }
}

TEST_F(PileAcceptsTest, FaceDownFreeCardsTakeNothingAndJokersTakeAll) {
    Kartenstapel* covered = addPile(
        LR"(<STAPEL NAME="COVERED" ACCEPT_KARTEN_WERT_LEER="ALLES">
        <QUELLSTAPEL> "|SRC|" </QUELLSTAPEL> <ANORDNUNG/> </STAPEL>)");
    // SRC was read without this name. Unless it lists COVERED as a target, the refusal below would
    // not show that the face-down card is the cause.
    source->rules.targetPiles.push_back(L"COVERED");
    lay(covered, 3, FARBE_KREUZ, false);
    EXPECT_FALSE(covered->accepts(run(source, {{12, FARBE_HERZ}}), nullptr));

    // A black three on a black king fails on both colour and rank, so only the joker flag can make
    // it acceptable.
    Kartenstapel::Run joker = run(source, {{2, FARBE_KREUZ}});
    joker[0].first->setIsJoker(true);
    EXPECT_TRUE(target->accepts(joker, nullptr)) << "a joker goes on anything";
    blackKing->setIsJoker(true);
    EXPECT_TRUE(target->accepts(run(source, {{2, FARBE_PIK}}), nullptr)) << "anything goes on a joker";
}

TEST_F(PileAcceptsTest, TargetCardMustBeFreeAndTheRunMustHold) {
    Karte* redQueen = lay(target, 11, FARBE_HERZ);
    EXPECT_FALSE(target->accepts(run(source, {{10, FARBE_PIK}}), blackKing)) << "the king is covered";
    EXPECT_TRUE(target->accepts(run(source, {{10, FARBE_PIK}}), redQueen));
    // With no target card given, the run is tested against the pile's free card, now the red
    // queen: 11, then 10, then 9.
    EXPECT_TRUE(target->accepts(run(source, {{10, FARBE_PIK}, {9, FARBE_KARO}}), nullptr));
    EXPECT_FALSE(target->accepts(run(source, {{10, FARBE_PIK}, {8, FARBE_KARO}}), nullptr)) << "a jack then a nine";
    // With the check inside the run switched off, only its first card has to fit: the jack goes on
    // the queen and the gap from 10 to 8 no longer matters.
    target->rules.acceptRunCheck = false;
    EXPECT_TRUE(target->accepts(run(source, {{10, FARBE_PIK}, {8, FARBE_KARO}}), nullptr));
}

TEST_F(PileAcceptsTest, PickUpRunSizeAndLegality) {
    Kartenstapel* column = addPile(
        LR"(<STAPEL NAME="COL" ACCEPT_KARTEN_FARBE="ALLE_WECHSEL"
        ACCEPT_KARTEN_WERT="VORHERIGE_MINUS" MOVE_STAPEL_FARBE="ALLE_WECHSEL" MOVE_STAPEL_WERT="VORHERIGE_MINUS"
        MOVE_STAPEL_MAX_SIZE="12" MOVE_STAPEL_MAX_SIZE_ANZ_VERKN_LEER="1">
        <VERKNÜPFT> "|FREE1|" "|FREE2|" "|MISSING|" </VERKNÜPFT> <ANORDNUNG/> </STAPEL>)");
    addPile(LR"(<STAPEL NAME="FREE1"> <ANORDNUNG/> </STAPEL>)");
    addPile(LR"(<STAPEL NAME="FREE2"/>)");
    Karte* hidden = lay(column, 5, FARBE_KREUZ, false);
    Karte* king = lay(column, 12, FARBE_PIK);
    Karte* queen = lay(column, 11, FARBE_HERZ);
    Karte* jack = lay(column, 10, FARBE_KREUZ);
    Karte* ten = lay(column, 9, FARBE_KARO);
    // MISSING names no registered pile and adds nothing, so the limit is 2 and not 3. It is held
    // against the cards lying on the picked one: the queen carries two and may go, the king
    // carries three and may not.
    EXPECT_EQ(column->getMaxRunSize(), 2u) << "two empty linked piles";
    EXPECT_FALSE(column->canPickUp(hidden)) << "face down";
    EXPECT_FALSE(column->canPickUp(king)) << "three cards on it";
    EXPECT_TRUE(column->canPickUp(queen));
    EXPECT_TRUE(column->canPickUp(ten));
    EXPECT_TRUE(column->liesLegally(queen));
    EXPECT_TRUE(column->liesLegally(king)) << "only the cards above it count";
    EXPECT_TRUE(column->liesLegally(ten)) << "alone: tested against the jack below";
    EXPECT_FALSE(column->liesLegally(hidden)) << "a king on a five";

    // The shuffle selection by MISCHEN_MODE.
    const std::vector<std::pair<uint32_t, std::vector<Karte*>>> shuffles = {
        {MISCHEN_SICHTBAR | MISCHEN_VERSCHIEBBAR | MISCHEN_ACCEPTED, {queen, jack, ten}},
        {MISCHEN_SICHTBAR | MISCHEN_NICHT_VERSCHIEBBAR, {king}},
        {MISCHEN_SICHTBAR | MISCHEN_VERSCHIEBBAR | MISCHEN_NICHT_VERSCHIEBBAR, {king, queen, jack, ten}},
        {MISCHEN_VERDECKT | MISCHEN_NICHT_ACCEPTED, {hidden}},
        {MISCHEN_VERDECKT, {hidden}},
        {0, {}},
    };
    // Results are compared in order, from the bottom of the pile up. The king counts as not
    // movable because canPickUp refuses it. A kind of flag left out altogether does not filter, so
    // MISCHEN_VERDECKT alone still finds the hidden card, while 0 selects nothing.
    for (const auto& [mode, expected] : shuffles) {
        SCOPED_TRACE(mode);
        column->mischenMode = mode;
        EXPECT_EQ(column->getCardsToShuffle(), expected);
    }

    // Red on red and 3 on 9 break both rules. The jack now carries two cards, still within the
    // limit, so it is the broken run that holds it back.
    Karte* four = lay(column, 3, FARBE_HERZ);
    EXPECT_FALSE(column->canPickUp(jack)) << "a four on a ten breaks the run";
    EXPECT_FALSE(column->liesLegally(ten));
    EXPECT_TRUE(column->canPickUp(four));
    // This switch outranks the run rules: even the single top card, movable a line earlier, now
    // stays.
    column->rules.canMoveRun = false;
    EXPECT_FALSE(column->canPickUp(four));
}

}  // namespace
