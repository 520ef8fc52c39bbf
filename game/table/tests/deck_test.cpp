// Building the deck from the variant's filters, the star cards, the bought
// wildcards and jokers, and the filters and look-ups the deck relies on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/style_manager.h"
#include "testing/config_test_helpers.h"

using Solitaire::Karte;
using Solitaire::Kartenmanager;

namespace {

// Builds decks from short variant texts and checks which cards come out and how the filters and
// look-ups behave. Each test works through the one card manager, which SetUp resets and fetches
// anew. A variant has to be read before buildDeck or startGame, since the card count, filters and
// piles come from it; without one the defaults apply. A test that builds a second deck resets the
// manager in between.
class DeckTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kartenmanager::resetForTests();
        Solitaire::StyleManager::resetForTests();
        // Fetched after the reset, so the pointer is never one taken from the state the reset
        // cleared.
        manager = Kartenmanager::getInstance();
    }
    // The singletons outlive the fixture, so cards, piles and styles would otherwise reach the
    // next test in the program.
    void TearDown() override {
        Kartenmanager::resetForTests();
        Solitaire::StyleManager::resetForTests();
    }
    void readVariant(const std::wstring& text) {
        Orvo::XMLNode root = orvotest::parse(text);
        manager->readVariant(root);
    }
    // "suit.rank.back" of each card, in deck order.
    std::vector<std::string> deckCodes() const {
        std::vector<std::string> codes;
        // Suit and rank count from zero, so the king of hearts from the second pass reads
        // "3.12.1". Ids are not in the code and need their own check.
        for (Karte* card : manager->getCards())
            codes.push_back(std::to_string(card->getFarbe()) + "." + std::to_string(card->getWert()) + "." +
                            std::to_string(card->getBackDesign()));
        return codes;
    }
    Kartenmanager* manager = nullptr;
};

TEST_F(DeckTest, SuitMajorDeckWithIdsInOrder) {
    manager->buildDeck();
    const auto& cards = manager->getCards();
    ASSERT_EQ(cards.size(), 52u);
    // Id i stands for suit i / 13 and rank i % 13: id 30 gives suit 2, rank 4, the five of spades.
    for (uint32_t i = 0; i < 52; ++i) {
        EXPECT_EQ(cards[i]->getId(), i);
        EXPECT_EQ(cards[i]->getFarbe(), static_cast<int32_t>(i / 13));
        EXPECT_EQ(cards[i]->getWert(), static_cast<int32_t>(i % 13));
        EXPECT_EQ(cards[i]->getBackDesign(), 0);
    }
}

TEST_F(DeckTest, RankMajorDeckStartsWithTheFourAces) {
    readVariant(L"<V ALTERNATE_CARD_CREATION=\"1\" ANZAHL_KARTEN=\"6\"/>");
    manager->buildDeck();
    // Here the suit runs fastest: card n has suit n % 4 and rank n / 4. The count of six ends the
    // build in the middle of the second rank.
    EXPECT_EQ(deckCodes(), (std::vector<std::string>{"0.0.0", "1.0.0", "2.0.0", "3.0.0", "0.1.0", "1.1.0"}));
}

TEST_F(DeckTest, FilteredPassesRepeatWithTheNextBack) {
    // Red cards only: each pass makes 26, so 52 cards are two decks.
    readVariant(L"<V KARTEN_FARBE=\"ROT\"/>");
    manager->buildDeck();
    const std::vector<std::string> codes = deckCodes();
    ASSERT_EQ(codes.size(), 52u);
    EXPECT_EQ(codes[0], "1.0.0");
    EXPECT_EQ(codes[13], "3.0.0");
    EXPECT_EQ(codes[26], "1.0.1");
    EXPECT_EQ(codes[51], "3.12.1");

    // Ranks ace to 5 of spades, a deck of 12: two full passes and two cards.
    manager->reset();
    // Both bounds are inclusive, giving ranks 0 to 4. Five cards a pass make 12 = 5 + 5 + 2, so
    // the third back appears on two cards only.
    readVariant(L"<V KARTEN_FARBE=\"PIK\" KARTEN_WERT=\"k5 gASS\" ANZAHL_KARTEN=\"12\"/>");
    manager->buildDeck();
    EXPECT_EQ(deckCodes(), (std::vector<std::string>{"2.0.0", "2.1.0", "2.2.0", "2.3.0", "2.4.0", "2.0.1", "2.1.1",
                                                     "2.2.1", "2.3.1", "2.4.1", "2.0.2", "2.1.2"}));
}

TEST_F(DeckTest, FiltersThatAdmitNoCardEndTheBuild) {
    // Before, this looped for ever.
    readVariant(L"<V KARTEN_WERT=\"ZAHLEN FIGUREN\" ANZAHL_STERNE=\"1\"/>");
    // A pass that adds no card can never bring the deck closer to its count, so the build has to
    // stop there. The star card does not go through the filters and is still made.
    manager->buildDeck();
    ASSERT_EQ(manager->getCards().size(), 1u);
    EXPECT_TRUE(manager->getCards()[0]->isExtra());
}

TEST_F(DeckTest, StarCardsFollowTheDeckWithAlternatingBacks) {
    readVariant(L"<V ANZAHL_KARTEN=\"2\" ANZAHL_STERNE=\"3\" STERNETYP=\"2\"/>");
    manager->buildDeck();
    // ANZAHL_KARTEN counts only the ordinary cards. The stars come on top with suit 4 and
    // STERNETYP as their rank, and their ids run on from the deck: 2, 3 and 4.
    EXPECT_EQ(deckCodes(), (std::vector<std::string>{"0.0.0", "0.1.0", "4.2.0", "4.2.1", "4.2.0"}));
    EXPECT_EQ(manager->getCards()[4]->getId(), 4u);
}

TEST_F(DeckTest, RankFilterCodes) {
    struct Case {
        int32_t low, high;
        std::vector<int32_t> ranks;
    };
    using namespace Solitaire;
    // A K code is an inclusive upper bound and a G code an inclusive lower one, whichever of the
    // two fields holds it. So K + 9 with G + 7 passes ranks 7 to 9, and a G code beside WERT_ALLES
    // has no upper end.
    const Case cases[] = {
        {WERT_NICHTS, WERT_NICHTS, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {WERT_2, WERT_2, {1}},
        {WERT_ZAHLEN, WERT_ZAHLEN, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {WERT_FIGUREN, WERT_FIGUREN, {10, 11, 12}},
        {WERT_K_FIRST + 4, WERT_G_FIRST + 0, {0, 1, 2, 3, 4}},
        {WERT_G_FIRST + 10, WERT_ALLES, {10, 11, 12}},
        {WERT_K_FIRST + 9, WERT_G_FIRST + 7, {7, 8, 9}},
    };
    for (const Case& c : cases) {
        manager->rankFilterLow = c.low;
        manager->rankFilterHigh = c.high;
        std::vector<int32_t> passed;
        for (int32_t rank = 0; rank < 13; ++rank)
            if (manager->matchesRankFilter(rank)) passed.push_back(rank);
        EXPECT_EQ(passed, c.ranks) << c.low << " " << c.high;
    }
}

TEST_F(DeckTest, SuitFilterCodes) {
    using namespace Solitaire;
    // FARBE_NICHTS means no restriction, not no suit: it passes all four, just as FARBE_ALLES
    // does.
    const std::pair<int32_t, std::vector<int32_t>> cases[] = {
        {FARBE_KARO, {1}},           {FARBE_ROT, {1, 3}},          {FARBE_SCHWARZ, {0, 2}},
        {FARBE_ALLES, {0, 1, 2, 3}}, {FARBE_NICHTS, {0, 1, 2, 3}},
    };
    for (const auto& [filter, suits] : cases) {
        manager->suitFilter = filter;
        std::vector<int32_t> passed;
        for (int32_t suit = 0; suit < 4; ++suit)
            if (manager->matchesSuitFilter(suit)) passed.push_back(suit);
        EXPECT_EQ(passed, suits) << filter;
    }
}

TEST_F(DeckTest, BoughtWildcardsWithoutAPileAreCountedAndGoBack) {
    readVariant(L"<V><STAPEL NAME=\"T\"/></V>");
    // With no pile to take it, no card object is made and null comes back. The purchase is still
    // recorded: deckSize grows from 52 to 54, and the getters below return the suit and rank.
    EXPECT_EQ(manager->createWildcardCard(2, 5), nullptr);
    EXPECT_EQ(manager->createJokerCard(1, 0), nullptr);
    EXPECT_TRUE(manager->getCards().empty());
    EXPECT_EQ(manager->deckSize, 54u);
    std::vector<Kartenmanager::SuitRank> wildcards, jokers;
    manager->getWildcardCards(wildcards);
    manager->getJokerCards(jokers);
    EXPECT_EQ(wildcards, (std::vector<Kartenmanager::SuitRank>{{2, 5}}));
    EXPECT_EQ(jokers, (std::vector<Kartenmanager::SuitRank>{{1, 0}}));
}

TEST_F(DeckTest, GameStartPutsBoughtWildcardsOnTheirPileByRank) {
    readVariant(
        L"<V ANZAHL_KARTEN=\"4\"><STAPEL NAME=\"T\"/>"
        L"<STAPEL NAME=\"WJ\" STAPELTYP=\"WILDCARD_JOKER\"><ANORDNUNG NAME=\"M\"/></STAPEL>"
        L"<STAPEL NAME=\"W\" STAPELTYP=\"WILDCARD\"><ANORDNUNG NAME=\"M\"/></STAPEL></V>");
    // The wildcards are passed as rank 9, then rank 2, but are created in rank order, so card 4
    // has rank 2 and card 5 rank 9. The deck size is 4 + 2 + 1 = 7.
    manager->startGame(nullptr, L"1", false, {{0, 9}, {3, 2}}, {{1, 4}}, 250.0f);
    EXPECT_FLOAT_EQ(manager->getMoney(), 250.0f);
    EXPECT_EQ(manager->deckSize, 7u);
    const auto& cards = manager->getCards();
    ASSERT_EQ(cards.size(), 7u);
    // Wildcards go to the WILDCARD pile, the joker to the WILDCARD_JOKER one.
    EXPECT_EQ(cards[4]->getWert(), 2);
    EXPECT_EQ(cards[5]->getWert(), 9);
    // WJ comes first in the variant, yet the wildcards go to W: a pile of the exact type wins over
    // the shared type.
    EXPECT_EQ(cards[4]->getPile(), manager->findPile(L"W"));
    EXPECT_TRUE(cards[4]->getIsWildcard());
    EXPECT_EQ(cards[6]->getPile(), manager->findPile(L"WJ"));
    EXPECT_TRUE(cards[6]->getIsJoker());
    std::vector<Kartenmanager::SuitRank> wildcards, jokers;
    manager->getWildcardCards(wildcards);
    manager->getJokerCards(jokers);
    EXPECT_EQ(wildcards.size(), 2u);
    EXPECT_EQ(jokers, (std::vector<Kartenmanager::SuitRank>{{1, 4}}));
    EXPECT_TRUE(manager->refitCamera);
}

TEST_F(DeckTest, PileLookUps) {
    readVariant(
        L"<V><STAPEL NAME=\"A\"/><STAPEL NAME=\"B\" STAPELTYP=\"JOKER\"/><STAPEL NAME=\"A\"/>"
        L"<STAPEL NAME=\"C\" STAPELTYP=\"WILDCARD_JOKER\"/></V>");
    const auto& piles = manager->getPiles();
    EXPECT_EQ(manager->findPile(L"A"), piles[0]);
    // The name A occurs twice: findPile stops at the first pile, while getPilesByName returns both
    // in variant order.
    EXPECT_EQ(manager->getPilesByName(L"A"), (std::vector<Solitaire::Kartenstapel*>{piles[0], piles[2]}));
    EXPECT_EQ(manager->getPilesOfType(Solitaire::STAPELTYP_JOKER).size(), 1u);
    EXPECT_EQ(manager->findJokerPile(), piles[1]);
    // There is no pure WILDCARD pile here, so the look-up falls back to the shared WILDCARD_JOKER
    // one.
    EXPECT_EQ(manager->findWildcardPile(), piles[3]);
    EXPECT_EQ(manager->findTemplate(L"A"), nullptr);
}

TEST_F(DeckTest, TutorialRestrictionsByUserName) {
    manager->buildDeck();
    Karte* card = manager->getCards()[0];
    EXPECT_TRUE(manager->isCardAllowed(card));
    // An empty list allows every card. From the first entry on, a card must bear a listed name,
    // though a null card still passes.
    manager->getAllowedCardNames().push_back(L"nobody");
    EXPECT_FALSE(manager->isCardAllowed(card));
    EXPECT_TRUE(manager->isCardAllowed(nullptr));
    card->setUserName(L"nobody");
    EXPECT_TRUE(manager->isCardAllowed(card));
    // The result follows the requested names, not the deck: a repeated name returns its card
    // again, and an unknown one adds nothing.
    EXPECT_EQ(manager->findCardsByUserName({L"nobody", L"x", L"nobody"}), (std::vector<Karte*>{card, card}));
}

}  // namespace
