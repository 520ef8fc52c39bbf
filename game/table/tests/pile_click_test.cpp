// Clicks on piles: the empty stock fetching the waste back, a face-down card
// turning over or dealing to linked piles, and the clicks that do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/table/rules/rule_vocabulary.h"
#include "pile_fixture.h"

namespace {

using Solitaire::Karte;
using Solitaire::Kartenstapel;

// Clicks real piles, read from description text, through clickEmpty() and clickFaceDown(), and
// checks which cards moved, in what order and which way up. pile() reads and registers a pile so
// that other piles can link to it by name, fill() lays cards of rising rank on it, and ranks()
// reads the result back from the bottom up. SetUp() has to make a style and card set current
// before a test creates its piles. The tests create a stock before its waste, so a linked name
// must still work when its pile does not exist yet at reading time.
class PileClickTest : public pile_test::PileFixture {
protected:
    void SetUp() override { setUpTable(); }

    // Attributes are pasted in as they stand, so callers write their own quotes. Linked names come
    // as quoted tokens such as "|WASTE|", several of them separated by a blank, and without them
    // the link element is left out altogether. The fixture keeps ownership of the returned pile
    // and releases it.
    Kartenstapel* pile(const std::wstring& name, const std::wstring& attributes, const std::wstring& linked = L"") {
        std::wstring text = L"<STAPEL NAME=\"" + name + L"\" " + attributes + L">";
        if (!linked.empty()) text += L"<VERKN\u00DCPFT>" + linked + L"</VERKN\u00DCPFT>";
        Kartenstapel* p = readPile(text + L"<ANORDNUNG/></STAPEL>");
        registerPile(p);
        return p;
    }
    // Cards of ranks ace, two, ... laid on the pile in that order.
    std::vector<Karte*> fill(Kartenstapel& p, int count, bool faceUp) {
        std::vector<Karte*> out;
        for (int i = 0; i < count; ++i) {
            // Rank rises with the index: with a count of 3 the ace lies at the bottom and ace + 2
            // on top. The returned vector has the same order, so its last entry is the card a
            // click can reach.
            Karte* c = card(Solitaire::WERT_ASS + i, Solitaire::FARBE_HERZ, faceUp);
            EXPECT_TRUE(p.addCard(c, nullptr, true, false));
            out.push_back(c);
        }
        return out;
    }
    // A stock that turns three cards onto its waste per click.
    std::pair<Kartenstapel*, Kartenstapel*> dealThree(const std::wstring& suffix) {
        // The suffix goes into both names, so that one test can set up two independent pairs on
        // the same table. The waste is made second, after the stock that names it has already been
        // read.
        Kartenstapel* stock =
            pile(L"STOCK" + suffix, L"CLICK_ON_VERDECKT=\"MOVE_VERKN_STAPEL AUFDECKEN xMULT\" ANZAHL_AUFDECKEN=\"3\"",
                 L"\"|WASTE" + suffix + L"|\"");
        return {stock, pile(L"WASTE" + suffix, L"")};
    }
    static std::vector<int32_t> ranks(const Kartenstapel& p) {
        std::vector<int32_t> out;
        for (Karte* c : p.getCards(true, true)) out.push_back(c->getWert());
        return out;
    }
    static bool allFaceDown(const Kartenstapel& p) {
        for (Karte* c : p.getCards(true, true))
            if (c->isFaceUp()) return false;
        return true;
    }
};

TEST_F(PileClickTest, EmptyStockFetchesTheWasteBackReversedAndFaceDown) {
    Kartenstapel* stock = pile(L"STOCK", L"CLICK_ON_LEER=\"HOLEN_VERKN_ALLE STAPEL_VERDECKEN\"", L"\"|WASTE|\"");
    Kartenstapel* waste = pile(L"WASTE", L"");
    // The cards start face up, so the face-down check further on can pass only if the fetch really
    // turned them.
    fill(*waste, 3, true);
    EXPECT_TRUE(stock->clickEmpty());
    EXPECT_TRUE(waste->getCards(true, true).empty());
    // The waste's top card (rank ace + 2) ends at the bottom of the stock.
    EXPECT_EQ(ranks(*stock),
              (std::vector<int32_t>{Solitaire::WERT_ASS + 2, Solitaire::WERT_ASS + 1, Solitaire::WERT_ASS}));
    EXPECT_TRUE(allFaceDown(*stock));
    for (Karte* c : stock->getCards(true, true)) EXPECT_EQ(c->getPile(), stock);
    // Only the top card of the stock is free. After the reversal that is the ace, which lay at the
    // bottom of the waste.
    ASSERT_EQ(stock->getFreeCards().size(), 1u);
    EXPECT_EQ(stock->getFreeCards()[0]->getWert(), Solitaire::WERT_ASS);
}

TEST_F(PileClickTest, EmptyPileClickResults) {
    struct Case {
        const wchar_t* attributes;
        // The length of this list also sets how many times the case clicks.
        std::vector<bool> results;  // of successive clicks
        size_t fetchedFirst;        // stock size after the first click
    };
    const Case cases[] = {
        {L"", {false}, 0},
        // Only a shuffle: nothing fetched, yet the click counts.
        {L"CLICK_ON_LEER=\"STAPEL_MISCHEN\"", {true, true}, 0},
        {L"CLICK_ON_LEER=\"HOLEN_VERKN_ALLE HOLEN_xMULT\" REST_COUNT_HOLEN=\"2\"", {true, true, false, false}, 2},
        // -1 keeps fetching for ever.
        {L"CLICK_ON_LEER=\"HOLEN_VERKN_ALLE HOLEN_xMULT\"", {true, true, true}, 2},
        {L"CLICK_ON_LEER=\"HOLEN_VERKN_SICHTBAR STAPEL_SICHTBAR\"", {true}, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // All cases share one table, and a link reaches every pile of its name, so repeated names
        // would tie a stock to the wastes of earlier cases too.
        const std::wstring suffix = std::to_wstring(++n);
        Kartenstapel* stock = pile(L"S" + suffix, c.attributes, L"\"|W" + suffix + L"|\"");
        Kartenstapel* waste = pile(L"W" + suffix, L"");
        fill(*waste, 2, true);
        // Each round begins with an empty stock and both cards on the waste. A later refusal
        // therefore comes from the used-up count and not from an empty waste: with
        // REST_COUNT_HOLEN 2 the clicks give true, true, false, false.
        for (size_t i = 0; i < c.results.size(); ++i) {
            EXPECT_EQ(stock->clickEmpty(), c.results[i]) << "click " << i;
            if (i == 0) {
                EXPECT_EQ(stock->getCards(true, true).size(), c.fetchedFirst);
            }
            // Put the cards back on the waste for the next click.
            for (Karte* card : stock->getCards(true, true)) {
                stock->removeCard(card);
                waste->addCard(card, nullptr, true, false);
            }
        }
    }
}

TEST_F(PileClickTest, FetchTurnsFaceUpWithStapelSichtbarAndKeepsCountOfFetches) {
    Kartenstapel* stock =
        pile(L"STOCK", L"CLICK_ON_LEER=\"HOLEN_VERKN_ALLE STAPEL_SICHTBAR HOLEN_xMULT\" REST_COUNT_HOLEN=\"1\"",
             L"\"|WASTE|\"");
    Kartenstapel* waste = pile(L"WASTE", L"");
    fill(*waste, 2, false);
    EXPECT_TRUE(stock->clickEmpty());
    EXPECT_EQ(stock->restCountHolen, 0);
    for (Karte* c : stock->getCards(true, true)) EXPECT_TRUE(c->isFaceUp());
    EXPECT_FALSE(stock->clickEmpty());
    // The refused click must leave the count at 0. Going on to -1 would turn a used-up stock into
    // one that fetches without end.
    EXPECT_EQ(stock->restCountHolen, 0);
}

TEST_F(PileClickTest, UndoingARedealGivesItsPassBack) {
    Kartenstapel* stock =
        pile(L"STOCK", L"CLICK_ON_LEER=\"HOLEN_VERKN_ALLE HOLEN_xMULT\" REST_COUNT_HOLEN=\"1\"", L"\"|WASTE|\"");
    Kartenstapel* waste = pile(L"WASTE", L"");
    fill(*waste, 2, false);
    stock->saveUndo();
    EXPECT_TRUE(stock->clickEmpty());
    EXPECT_EQ(stock->restCountHolen, 0);
    // This second save records the state after the fetch, with count 0. The step back then returns
    // to the first save with count 1, and the step forward comes back to this one.
    stock->saveUndo();
    EXPECT_EQ(stock->stepUndo(-1), -1);
    EXPECT_EQ(stock->restCountHolen, 1);
    EXPECT_EQ(stock->stepUndo(1), 1);
    EXPECT_EQ(stock->restCountHolen, 0);
}

TEST_F(PileClickTest, DoKovaTurnsTheFirstCardAfterTheFetch) {
    Kartenstapel* stock = pile(L"STOCK",
                               L"CLICK_ON_LEER=\"HOLEN_VERKN_ALLE STAPEL_VERDECKEN DO_KOVA\" "
                               L"CLICK_ON_VERDECKT=\"MOVE_VERKN_STAPEL AUFDECKEN\"",
                               L"\"|WASTE|\"");
    Kartenstapel* waste = pile(L"WASTE", L"");
    fill(*waste, 3, true);
    EXPECT_TRUE(stock->clickEmpty());
    EXPECT_EQ(ranks(*stock).size(), 2u);
    // The fetch leaves the ace on top of the stock, and DO_KOVA then acts like a click on that
    // face-down card, so the ace goes to the waste and two cards remain. The assertion also guards
    // the index access on the next line.
    ASSERT_EQ(ranks(*waste), (std::vector<int32_t>{Solitaire::WERT_ASS}));
    EXPECT_TRUE(waste->getCards(true, true)[0]->isFaceUp());
}

TEST_F(PileClickTest, FaceDownClickRefusals) {
    Kartenstapel* plain = pile(L"T", L"");
    std::vector<Karte*> cards = fill(*plain, 2, false);
    Kartenstapel* inert = pile(L"I", L"CLICK_ON_VERDECKT=\"\"");
    std::vector<Karte*> inertCards = fill(*inert, 1, false);
    Kartenstapel* up = pile(L"U", L"");
    std::vector<Karte*> upCards = fill(*up, 1, true);

    // Each refusal below has a single cause, and the expectations after them make sure that no
    // card was turned over in spite of the false result.
    EXPECT_FALSE(plain->clickFaceDown(nullptr));
    EXPECT_FALSE(plain->clickFaceDown(cards[0])) << "covered by the card on it";
    EXPECT_FALSE(plain->clickFaceDown(upCards[0])) << "not this pile's card";
    EXPECT_FALSE(up->clickFaceDown(upCards[0])) << "already face up";
    EXPECT_FALSE(inert->clickFaceDown(inertCards[0])) << "no click actions";
    // This card is on top and face down, so the lock is the only thing left that can stop the
    // click.
    cards[1]->setLocks(platform::math::Vector4(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    EXPECT_FALSE(plain->clickFaceDown(cards[1])) << "locked";
    for (Karte* c : cards) EXPECT_FALSE(c->isFaceUp());
    EXPECT_FALSE(inertCards[0]->isFaceUp());

    // The control case: a free, unlocked, face-down card of a pile without a link turns over in
    // place, and the card under it stays as it was.
    Kartenstapel* open = pile(L"O", L"");
    std::vector<Karte*> openCards = fill(*open, 2, false);
    EXPECT_TRUE(open->clickFaceDown(openCards[1]));
    EXPECT_TRUE(openCards[1]->isFaceUp());
    EXPECT_FALSE(openCards[0]->isFaceUp());
}

TEST_F(PileClickTest, StockDealsThreeToTheWasteOneAfterAnother) {
    auto [stock, waste] = dealThree(L"1");
    std::vector<Karte*> cards = fill(*stock, 4, false);
    EXPECT_TRUE(stock->clickFaceDown(cards[3]));
    // Top first: the stock's top three, each face up, each one delay step
    // after the one before.
    EXPECT_EQ(ranks(*waste),
              (std::vector<int32_t>{Solitaire::WERT_ASS + 3, Solitaire::WERT_ASS + 2, Solitaire::WERT_ASS + 1}));
    EXPECT_EQ(ranks(*stock), (std::vector<int32_t>{Solitaire::WERT_ASS}));
    // The wait is read from the current style, so the expected delays follow the style and not a
    // number fixed here.
    const float step = Solitaire::StyleManager::getInstance().getStyle()->revealWait;
    for (int j = 0; j < 3; ++j) {
        // Counts down from the old top: j = 0 is cards[3], the first to leave, and j = 2 is
        // cards[1], which starts two waits later.
        Karte* moved = cards[static_cast<size_t>(3 - j)];
        EXPECT_TRUE(moved->isFaceUp());
        EXPECT_EQ(moved->getPile(), waste);
        if (j > 0) {
            EXPECT_FLOAT_EQ(moved->getAnimationDelay(), step * static_cast<float>(j)) << j;
        }
    }
    EXPECT_FALSE(cards[0]->isFaceUp());

    // Only two left: the third repetition finds nothing and moves nothing.
    auto [stock2, waste2] = dealThree(L"2");
    std::vector<Karte*> two = fill(*stock2, 2, false);
    EXPECT_TRUE(stock2->clickFaceDown(two[1]));
    EXPECT_EQ(ranks(*waste2).size(), 2u);
    EXPECT_TRUE(stock2->getCards(true, true).empty());
}

TEST_F(PileClickTest, OneClickDealsOneCardToEveryLinkedPile) {
    // Two piles are called T and none is called MISSING. Both T piles get a card, and the unknown
    // name is passed over without using one up.
    Kartenstapel* stock = pile(L"STOCK", L"CLICK_ON_VERDECKT=\"MOVE_VERKN_STAPEL\"", L"\"|T|\" \"|MISSING|\" \"|U|\"");
    Kartenstapel* t1 = pile(L"T", L"");
    Kartenstapel* t2 = pile(L"T", L"");
    Kartenstapel* u = pile(L"U", L"");
    // Five cards for three existing targets: cards[4] and cards[3] go to the two T piles in the
    // order they were made, cards[2] goes to U, and two stay behind.
    std::vector<Karte*> cards = fill(*stock, 5, false);
    EXPECT_TRUE(stock->clickFaceDown(cards[4]));
    EXPECT_EQ(ranks(*t1), (std::vector<int32_t>{Solitaire::WERT_ASS + 4}));
    EXPECT_EQ(ranks(*t2), (std::vector<int32_t>{Solitaire::WERT_ASS + 3}));
    EXPECT_EQ(ranks(*u), (std::vector<int32_t>{Solitaire::WERT_ASS + 2}));
    EXPECT_EQ(ranks(*stock).size(), 2u);
    // Without AUFDECKEN the dealt cards stay face down.
    EXPECT_FALSE(cards[4]->isFaceUp());
}

}  // namespace
