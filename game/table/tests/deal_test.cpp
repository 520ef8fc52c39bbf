// The deal: a game number deals the same piles on every run, wishes get their
// cards, promotions follow the chances and limits, and the visible deal is
// staged pile after pile.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/core/math_helpers.h"
#include "game/table/tests/dealt_table_support.h"
#include "platform/os/crt_random.h"

namespace {

using dealt_table_test::DealtTableFixture;
using namespace Solitaire;

class DealTest : public DealtTableFixture {};

// Card ids of every pile after a quick deal; ids follow the deck order
// (suit-major: clubs 0..12, diamonds 13..25, spades 26..38, hearts 39..51).
struct DealGoldenCase {
    const char* label;
    const wchar_t* variant;
    const wchar_t* number;
    std::vector<std::pair<std::wstring, std::vector<uint32_t>>> piles;
};

TEST_F(DealTest, GameNumberDealsTheSamePilesEveryTime) {
    const std::vector<DealGoldenCase> cases = {
        {"two columns, one dealt only red cards, and a stock",
         LR"(<V> <STAPEL NAME="T1" INIT_KARTEN_VERDECKT="2" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG/></STAPEL>
                 <STAPEL NAME="T2" INIT_KARTEN_SICHTBAR="3" INIT_KARTEN_FARBE="ROT"><ANORDNUNG/></STAPEL>
                 <STAPEL NAME="STOCK" INIT_KARTEN_VERDECKT="10"><ANORDNUNG/></STAPEL> </V>)",
         L"12345",
         {{L"T1", {5, 50, 16}}, {L"T2", {43, 40, 20}}, {L"STOCK", {13, 32, 28, 15, 2, 27, 47, 29, 0, 34}}}},
        {"piles asking for more cards than the deck of eight holds",
         LR"(<V ANZAHL_KARTEN="8"> <STAPEL NAME="A" INIT_KARTEN_SICHTBAR="5"><ANORDNUNG/></STAPEL>
                 <STAPEL NAME="B" INIT_KARTEN_SICHTBAR="5"><ANORDNUNG/></STAPEL>
                 <STAPEL NAME="C" INIT_KARTEN_SICHTBAR="2"><ANORDNUNG/></STAPEL> </V>)",
         L"7",
         {{L"A", {1, 7, 6, 5, 3}}, {L"B", {0, 4, 2}}, {L"C", {}}}},
        {"a wish lays the king of hearts second",
         LR"(<V> <STAPEL NAME="W" INIT_KARTEN_VERDECKT="1" INIT_KARTEN_SICHTBAR="2"><ANORDNUNG>
                   <WUENSCHE><WUNSCH POSITION="1" FARBE="HERZ" WERT="KÖNIG" USERNAME="KING"/></WUENSCHE>
                 </ANORDNUNG></STAPEL>
                 <STAPEL NAME="R" INIT_KARTEN_SICHTBAR="2"><ANORDNUNG/></STAPEL> </V>)",
         L"2024",
         {{L"W", {18, 51, 22}}, {L"R", {32, 3}}}},
    };
    for (const DealGoldenCase& c : cases) {
        SCOPED_TRACE(c.label);
        for (int run = 0; run < 2; ++run) {
            manager().reset();
            readVariant(c.variant);
            // Whatever drew from the generator before does not matter.
            platform::os::crtSrand(static_cast<uint32_t>(run * 99));
            startGame(c.number);
            for (const auto& [name, ids] : c.piles)
                EXPECT_EQ(pileIds(name), ids) << std::string(name.begin(), name.end());
        }
    }
}

TEST_F(DealTest, FacesUserNamesAndCardsLeftOver) {
    readVariant(
        LR"(<V> <STAPEL NAME="W" INIT_KARTEN_VERDECKT="1" INIT_KARTEN_SICHTBAR="2"><ANORDNUNG>
                      <WUENSCHE><WUNSCH POSITION="1" FARBE="HERZ" WERT="KÖNIG" USERNAME="KING" VISIBLE="-1"
                                        KEY="1 1" LOCK="1"/></WUENSCHE>
                    </ANORDNUNG></STAPEL>
                    <STAPEL NAME="R" INIT_KARTEN_SICHTBAR="2"><ANORDNUNG/></STAPEL> </V>)");
    manager().startGame(&camera, L"2024", true, {}, {}, 0.0f);
    EXPECT_EQ(pileFaces(L"W"), "ddu") << "the wish turns its card face down";
    EXPECT_EQ(pileFaces(L"R"), "uu");
    Karte* king = manager().getCards()[51];
    EXPECT_EQ(king->getUserName(), L"KING");
    EXPECT_EQ(king->getKeys(false).y, 1.0f);
    EXPECT_EQ(king->getLocks(false).x, 1.0f);
    EXPECT_EQ(king->getPile(), manager().findPile(L"W"));
    for (Karte* card : manager().getCards()) {
        if (card != king) {
            EXPECT_EQ(card->getUserName(), L"") << card->getId();
        }
    }
    EXPECT_EQ(cardsOnPiles(), 5u) << "cards no pile asks for stay off the table";
    EXPECT_EQ(manager().getCards()[0]->getPile(), nullptr);
}

TEST_F(DealTest, StarCardsReachAPileOnlyThroughAWish) {
    // Two star cards; only pile S wishes for one. Pile P takes everything
    // else it is dealt, but never a star.
    for (const wchar_t* number : {L"1", L"2", L"3", L"4"}) {
        manager().reset();
        readVariant(
            LR"(<V ANZAHL_KARTEN="6" ANZAHL_STERNE="2">
                        <STAPEL NAME="P" INIT_KARTEN_SICHTBAR="10"><ANORDNUNG/></STAPEL>
                        <STAPEL NAME="S" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG>
                          <WUENSCHE><WUNSCH FARBE="EXTRA"/></WUENSCHE></ANORDNUNG></STAPEL> </V>)");
        // The deal alone: the settlement of a started game would collect the
        // free star at once.
        platform::os::crtSrand(static_cast<uint32_t>(std::wcstoul(number, nullptr, 10)));
        manager().buildDeck();
        uint32_t wildcards = 0;
        uint32_t jokers = 0;
        manager().dealCards(wildcards, jokers, true);
        const std::vector<uint32_t> p = pileIds(L"P");
        EXPECT_EQ(p.size(), 6u) << "the six ordinary cards";
        for (uint32_t id : p) EXPECT_LT(id, 6u);
        const std::vector<uint32_t> s = pileIds(L"S");
        ASSERT_EQ(s.size(), 1u);
        EXPECT_TRUE(manager().getCards()[s[0]]->isExtra());
    }
}

// Wildcard and joker rolls, with the engine generator's draws replayed.
struct DealPromotionCase {
    const char* label;
    const wchar_t* variantAttributes;
    const wchar_t* wishAttributes;  // wish at the last place, or null
    // Per card in dealing order: 'w' wildcard, 'j' joker, '-' neither.
    std::string expected;
};

TEST_F(DealTest, PromotionsFollowChancesLimitsAndTheLastCardRule) {
    const std::vector<DealPromotionCase> cases = {
        {"certain wildcards: every card but the last", LR"(GLOBAL_MAKE_WILDCARD_VERH="2")", nullptr, "www-"},
        {"a wish gives the last card its own chance", LR"(GLOBAL_MAKE_WILDCARD_VERH="2")", LR"(IS_WILDCARD_PROP="2")",
         "wwww"},
        {"the last card can still become a joker", LR"(GLOBAL_MAKE_WILDCARD_VERH="2" GLOBAL_MAKE_JOKER_VERH="2")",
         nullptr, "wwwj"},
    };
    for (const DealPromotionCase& c : cases) {
        SCOPED_TRACE(c.label);
        manager().reset();
        const std::wstring wish =
            c.wishAttributes ? std::wstring(L"<WUENSCHE><WUNSCH POSITION=\"3\" ") + c.wishAttributes + L"/></WUENSCHE>"
                             : L"";
        readVariant(
            std::wstring(L"<V ANZAHL_KARTEN=\"4\" ") + c.variantAttributes +
            L"> <STAPEL NAME=\"P\" INIT_KARTEN_SICHTBAR=\"4\" WILDCARD_PROP=\"1\" JOKER_PROP=\"1\"><ANORDNUNG>" + wish +
            L"</ANORDNUNG></STAPEL> </V>");
        startGame(L"5");
        std::string got;
        for (Karte* card : manager().findPile(L"P")->getCards(true, true))
            got += card->getIsWildcard() ? 'w' : card->getIsJoker() ? 'j' : '-';
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(DealTest, LimitsAndCountsOfPromotions) {
    // Certain wildcards and jokers; at most two wildcards and one joker, one
    // wildcard already owned.
    auto* style = new GameStyle(std::wstring(L"DEAL_LIMITS"));
    style->maxWildcards = 2;
    style->maxJokers = 1;
    manager().useGameStyle(style);
    readVariant(
        LR"(<V ANZAHL_KARTEN="5" GLOBAL_MAKE_WILDCARD_VERH="2" GLOBAL_MAKE_JOKER_VERH="2">
                    <STAPEL NAME="P" INIT_KARTEN_SICHTBAR="5" WILDCARD_PROP="1" JOKER_PROP="1"><ANORDNUNG/></STAPEL>
                    </V>)");
    manager().buildDeck();
    uint32_t wildcards = 1;
    uint32_t jokers = 0;
    manager().dealCards(wildcards, jokers, true);
    std::string got;
    for (Karte* card : manager().findPile(L"P")->getCards(true, true))
        got += card->getIsWildcard() ? 'w' : card->getIsJoker() ? 'j' : '-';
    EXPECT_EQ(got, "wj---");
    EXPECT_EQ(wildcards, 2u);
    EXPECT_EQ(jokers, 1u);
    manager().useGameStyle(nullptr);
    style->release();
}

TEST_F(DealTest, FullWildcardLimitDrawsNoNumberForTheWildcardRoll) {
    // Joker chance one half: with the wildcard limit reached every card
    // draws once, else twice (the wildcard roll first). Replaying the
    // engine generator tells which draw decided each joker.
    for (const bool limitReached : {false, true}) {
        SCOPED_TRACE(limitReached ? "limit reached" : "wildcards allowed");
        manager().reset();
        auto* style = new GameStyle(std::wstring(L"DEAL_DRAWS"));
        style->maxWildcards = limitReached ? 0 : 100;
        manager().useGameStyle(style);
        readVariant(
            LR"(<V ANZAHL_KARTEN="8" GLOBAL_MAKE_JOKER_VERH="0.5">
                        <STAPEL NAME="P" INIT_KARTEN_SICHTBAR="8" JOKER_PROP="1"><ANORDNUNG/></STAPEL> </V>)");
        manager().buildDeck();
        Orvo::resetRandomGenerator();
        std::string expected;
        for (int card = 0; card < 8; ++card) {
            for (int jitter = 0; jitter < 3; ++jitter) Orvo::randomFloat(0.0f, 1.0f);  // the new place's jitter
            if (!limitReached) Orvo::randomFloat(0.0f, 1.0f);
            expected += 0.5f > Orvo::randomFloat(0.0f, 1.0f) ? 'j' : '-';
        }
        ASSERT_NE(expected.find('j'), std::string::npos);
        ASSERT_NE(expected.find('-'), std::string::npos);
        Orvo::resetRandomGenerator();
        uint32_t wildcards = 0;
        uint32_t jokers = 0;
        manager().dealCards(wildcards, jokers, true);
        std::string got;
        for (Karte* card : manager().findPile(L"P")->getCards(true, true)) got += card->getIsJoker() ? 'j' : '-';
        EXPECT_EQ(got, expected);
        manager().useGameStyle(nullptr);
        style->release();
    }
}

TEST_F(DealTest, VisibleDealIsStagedPileAfterPile) {
    auto* style = new GameStyle(std::wstring(L"DEAL_CUES"));
    manager().useGameStyle(style);
    readVariant(
        LR"(<V> <STAPEL NAME="A" INIT_KARTEN_VERDECKT="3" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG/></STAPEL>
                    <STAPEL NAME="B" INIT_KARTEN_SICHTBAR="2"><ANORDNUNG/></STAPEL>
                    <STAPEL NAME="C" INIT_KARTEN_SICHTBAR="5"><ANORDNUNG/></STAPEL> </V>)");
    manager().buildDeck();
    uint32_t wildcards = 0;
    uint32_t jokers = 0;
    manager().dealCards(wildcards, jokers, false);

    // Piles of more than three cards start with a cue, 0.2 s apart per pile.
    ASSERT_EQ(manager().pendingSounds.size(), 2u);
    EXPECT_FLOAT_EQ(manager().pendingSounds[0].delay, 0.0f);
    EXPECT_FLOAT_EQ(manager().pendingSounds[1].delay, 0.4f);
    EXPECT_EQ(manager().pendingSounds[1].cue, style->getSound(SOUND_MOVE_START));

    // A pile's cards leave within a second, each filled pile 0.2 s later.
    const std::vector<std::pair<std::wstring, std::vector<float>>> delays = {
        {L"A", {0.0f, 0.25f, 0.5f, 0.75f}}, {L"B", {0.2f, 0.7f}}, {L"C", {0.4f, 0.6f, 0.8f, 1.0f, 1.2f}}};
    for (const auto& [name, expected] : delays) {
        const std::vector<Karte*> dealt = manager().findPile(name)->getCards(true, true);
        ASSERT_EQ(dealt.size(), expected.size());
        for (size_t i = 0; i < dealt.size(); ++i) {
            const float delay = dealt[i]->getAnimationDelay();
            EXPECT_NEAR(delay > 0.0f ? delay : 0.0f, expected[i], 1e-5f) << std::string(name.begin(), name.end()) << i;
        }
    }
    // Faces wait for the delay: the third card of A is still bound face
    // down, the fourth face up.
    const std::vector<Karte*> a = manager().findPile(L"A")->getCards(true, true);
    EXPECT_FALSE(a[2]->isFaceUp());
    EXPECT_TRUE(a[3]->isFaceUp());

    // Without start positions every card starts above the table as it was
    // before the deal; cards waiting there do not push later starts further.
    manager().reset();
    readVariant(
        LR"(<V> <STAPEL NAME="A" POSITION_REL="1 1" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG/></STAPEL>
                    <STAPEL NAME="B" POSITION_REL="3 2" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG/></STAPEL> </V>)");
    manager().buildDeck();
    std::array<float, 4> b;
    manager().getTableBounds(b);
    manager().dealCards(wildcards, jokers, false);
    for (Kartenstapel* pile : manager().getPiles()) {
        for (Karte* card : pile->getCards(true, true)) {
            const platform::math::Vector2 at = card->getPosition(true);
            EXPECT_FLOAT_EQ(at.x, b[0] + 0.5f * (b[1] - b[0]));
            EXPECT_FLOAT_EQ(at.y, b[2] - (b[3] - b[2]) - 1000.0f);
        }
    }
    manager().useGameStyle(nullptr);
    style->release();
}

TEST_F(DealTest, QuickDealLaysCardsOnTheirPilesAtOnce) {
    auto* style = new GameStyle(std::wstring(L"DEAL_QUICK"));
    manager().useGameStyle(style);
    readVariant(LR"(<V> <STAPEL NAME="A" POSITION_REL="2 1" INIT_KARTEN_SICHTBAR="5"><ANORDNUNG/></STAPEL> </V>)");
    manager().buildDeck();
    uint32_t wildcards = 0;
    uint32_t jokers = 0;
    manager().dealCards(wildcards, jokers, true);
    EXPECT_TRUE(manager().pendingSounds.empty());
    const Kartenstapel* pile = manager().findPile(L"A");
    for (Karte* card : pile->getCards(true, true)) {
        EXPECT_LE(card->getAnimationDelay(), 0.0f);
        EXPECT_NEAR(card->getPosition(false).x, pile->getPosition().x, 1.0f) << "already on its pile";
    }
    manager().useGameStyle(nullptr);
    style->release();
}

TEST_F(DealTest, StartPositionOfAPileAtTheTableCentreIsAPoint) {
    // With start positions a card starts beyond the screen edge in its
    // pile's direction; a pile at the very centre has none and must not
    // give a NaN start.
    auto* style = new GameStyle(std::wstring(L"DEAL_START"));
    style->startPositions.push_back({0.0f, 0.0f, 0.0f, 0.0f});
    manager().useGameStyle(style);
    readVariant(
        LR"(<V> <STAPEL NAME="LEFT" POSITION_REL="0 0" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG/></STAPEL>
                    <STAPEL NAME="RIGHT" POSITION_REL="4 2" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG/></STAPEL>
                    <STAPEL NAME="MID" POSITION_REL="2 1" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG/></STAPEL> </V>)");
    manager().buildDeck();
    Karte* card = manager().getCards()[0];
    for (const wchar_t* name : {L"LEFT", L"RIGHT", L"MID"}) {
        manager().placeAtDealStart(*card, *manager().findPile(name));
        const platform::math::Vector2 p = card->getPosition(false);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << std::wstring(name).size();
    }
    manager().useGameStyle(nullptr);
    style->release();
}

TEST_F(DealTest, PileWithoutRoomKeepsTheCardForTheNextPile) {
    // P asks for four cards but its arrangement holds two: the cards it
    // cannot take go on to Q instead of vanishing from the game.
    readVariant(
        LR"(<V ANZAHL_KARTEN="4"> <STAPEL NAME="P" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG MAX_CARDS="2"/></STAPEL>
                    <STAPEL NAME="Q" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG/></STAPEL> </V>)");
    startGame(L"11");
    EXPECT_EQ(pileIds(L"P").size(), 2u);
    EXPECT_EQ(pileIds(L"Q").size(), 2u);
    for (Karte* card : manager().getCards()) EXPECT_NE(card->getPile(), nullptr) << card->getId();
}

}  // namespace
