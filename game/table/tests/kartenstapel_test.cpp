// Piles: the reader with templates, insertion, dropped runs, layout, pairs,
// the shuffle selection, moves and scale, style and card-set reactions, and
// undo of piles and arrangements in lock step with the cards.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/table/tests/pile_fixture.h"

namespace {

using pile_test::CARD_H;
using pile_test::CARD_W;
using Solitaire::Karte;
using Solitaire::Kartenstapel;

// Reads piles from config text, lays cards on them and checks which pile holds a card, where it is
// headed and which side it shows. addCard() and dropRun() change membership, while targets follow
// from relayout(), so tests that check places after laying cards lay out first. Piles refer to
// templates, goals and refill targets by name, so those are registered before they are needed.
// Most tests call setUpTable() first, because relative positions and card offsets are measured in
// card sizes. Undo is kept separately by cards, piles and arrangements, and the last test steps
// them together.
class KartenstapelTest : public pile_test::PileFixture {};

// Template values are applied before the node's own. A single value in the node replaces the
// template's, as USERNAME does, while a list is extended behind it. Values the node leaves out,
// such as SCALE, are inherited.
TEST_F(KartenstapelTest, TemplateComesFirstAndItsNamesStayInFront) {
    setUpTable();
    Kartenstapel* vorlage = readPile(
        LR"(<STAPEL_VORLAGE NAME="T" STAPELTYP="FOUNDATION" INIT_KARTEN_VERDECKT="3"
        ACCEPT_KARTEN_WERT="VORHERIGE_PLUS" SCALE="0.5" USERNAME="template user">
        <QUELLSTAPEL> "|A|" "|B|" </QUELLSTAPEL>
        <ANORDNUNG NAME="MAIN" DELTA_VISIBLE="0 0.3"> <NEXT> "|MORE|" </NEXT> </ANORDNUNG>
        <ANORDNUNG NAME="MORE"/> </STAPEL_VORLAGE>)");
    // The template has to be registered before the pile is read, since VORLAGE="T" is resolved by
    // name during reading.
    registerVorlage(vorlage);
    Kartenstapel* pile = readPile(
        LR"(<STAPEL NAME="P" VORLAGE="T" AUTO_CREATE_EXTRACARD_WISH="1" USERNAME="own">
        <QUELLSTAPEL> "|C|" </QUELLSTAPEL> <ANORDNUNG NAME="OWN"/> </STAPEL>)");
    EXPECT_EQ(pile->getName(), L"P");
    EXPECT_EQ(pile->getUserName(), L"own");
    // The type comes from the template, where FOUNDATION is read as STAPELTYP_BASIS; the node
    // names none.
    EXPECT_EQ(pile->rules.type, Solitaire::STAPELTYP_BASIS);
    EXPECT_EQ(pile->rules.acceptRank, Solitaire::WERT_VORHERIGE_PLUS);
    EXPECT_EQ(pile->rules.sourcePiles, (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_FLOAT_EQ(pile->getScale(), 0.5f);
    // The template's face-down count is not raised by this node's wish.
    EXPECT_EQ(pile->initKartenVerdeckt, 3u);
    ASSERT_NE(pile->getRootAnordnung(), nullptr);
    EXPECT_NE(pile->getRootAnordnung(), vorlage->getRootAnordnung()) << "the pile owns a copy";
    // The node's OWN arrangement does not become the root: without ROOT_ANORDNUNG the first one is
    // taken, and the template's come first.
    EXPECT_EQ(pile->getRootAnordnung()->getName(), L"MAIN");
    EXPECT_FLOAT_EQ(pile->getRootAnordnung()->getDeltaVisible().y, 0.3f);
    // The wish is added to the pile's copy alone. The template's root must still have none at the
    // end, or every further pile using it would inherit the wish.
    EXPECT_EQ(pile->getRootAnordnung()->getWishes().size(), 1u);
    // The copied chain is linked once, to the pile's own copies.
    ASSERT_EQ(pile->getRootAnordnung()->getSuccessors().size(), 1u);
    // Compares pointers and not names: a successor still pointing into the template would also be
    // called MORE, but cards moving along the chain would leave this pile.
    EXPECT_EQ(pile->getRootAnordnung()->getSuccessors()[0], pile->findAnordnung(L"MORE"));
    EXPECT_EQ(pile->findAnordnung(L"MORE")->getPredecessors().size(), 1u);
    EXPECT_TRUE(vorlage->getRootAnordnung()->getWishes().empty());
}

// Each case pairs a node text with a check of the pile read from it, so a new key needs only
// another entry. An ASSERT that fails inside a check leaves that check alone, and the remaining
// cases still run.
TEST_F(KartenstapelTest, ReaderKeys) {
    setUpTable();
    struct Case {
        const wchar_t* text;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*check)(const Kartenstapel&);
    };
    const std::vector<Case> cases = {
        {LR"(<STAPEL> <ANORDNUNG NAME="X" MAX_CARDS="1"/> <ANORDNUNG NAME="X" MAX_CARDS="2"/> </STAPEL>)",
         [](const Kartenstapel& p) {
             ASSERT_EQ(p.getAnordnungen().size(), 1u);
             // Of two arrangements with the same name only one remains, and it carries the later
             // node's limit of 2.
             EXPECT_EQ(p.getRootAnordnung()->getMaxCards(), 2u);
         }},
        {LR"(<STAPEL ROOT_ANORDNUNG="B"> <ANORDNUNG NAME="A"/> <ANORDNUNG NAME="B"/> </STAPEL>)",
         [](const Kartenstapel& p) { EXPECT_EQ(p.getRootAnordnung()->getName(), L"B"); }},
        {LR"(<STAPEL ROOT_ANORDNUNG="NONE"> <ANORDNUNG NAME="A"/> </STAPEL>)",
         [](const Kartenstapel& p) { EXPECT_EQ(p.getRootAnordnung()->getName(), L"A"); }},
        {LR"(<STAPEL IS_ZIELSTAPEL="1"/>)",
         [](const Kartenstapel& p) {
             EXPECT_EQ(p.isZielstapel, 1u);
             // A goal pile without MISCHEN_MODE gets 0, but an explicit mode wins: the next case
             // names two flags and gets 0x0A, that is 0x02 and 0x08 together.
             EXPECT_EQ(p.mischenMode, 0u);
         }},
        {LR"(<STAPEL IS_ZIELSTAPEL="1" MISCHEN_MODE="SICHTBAR VERSCHIEBBAR"/>)",
         [](const Kartenstapel& p) { EXPECT_EQ(p.mischenMode, 0x0Au); }},
        {LR"(<STAPEL INIT_KARTEN_VERDECKT="3" AUTO_CREATE_EXTRACARD_WISH="1"> <ANORDNUNG/> </STAPEL>)",
         [](const Kartenstapel& p) { EXPECT_EQ(p.initKartenVerdeckt, 4u); }},
        {LR"(<STAPEL INIT_KARTEN_VERDECKT="3" AUTO_CREATE_EXTRACARD_WISH="1"/>)",
         [](const Kartenstapel& p) { EXPECT_EQ(p.initKartenVerdeckt, 3u) << "no root, no wish"; }},
        {LR"(<STAPEL POSITION_REL="2 3"/>)",
         [](const Kartenstapel& p) {
             // POSITION_REL counts in card sizes, so "2 3" lies two card widths across and three
             // card heights down.
             EXPECT_FLOAT_EQ(p.getPosition().x, 2 * CARD_W);
             EXPECT_FLOAT_EQ(p.getPosition().y, 3 * CARD_H);
         }},
        {LR"(<STAPEL POSITION="50"/>)",
         [](const Kartenstapel& p) {
             // A single number counts for both axes. The relative position is the absolute one
             // divided by the card size, here 50 / 100 = 0.5 across.
             EXPECT_FLOAT_EQ(p.getRelativePosition().x, 0.5f);
             EXPECT_FLOAT_EQ(p.getRelativePosition().y, 50.0f / CARD_H);
         }},
        {LR"(<STAPEL AUTO_FILL="1" CLICK_ON_VERDECKT="xMULT AUFDECKEN" CLICK_ON_LEER="STAPEL_MISCHEN"
             REST_COUNT_HOLEN="2" DRAW_STAPEL="0" RENDER_INDEX="7.5"> <AUTO_FILL> "|Q|" </AUTO_FILL>
             <PAIR_GOAL> "|G|" </PAIR_GOAL> </STAPEL>)",
         [](const Kartenstapel& p) {
             // AUTO_FILL appears twice with different meanings: the attribute sets the switch, the
             // child element lists the pile names.
             EXPECT_TRUE(p.autoFillOn);
             EXPECT_EQ(p.autoFill, std::vector<std::wstring>{L"Q"});
             EXPECT_EQ(p.pairGoal, std::vector<std::wstring>{L"G"});
             // Several words in one attribute are combined as bits: the two given here make 0x01 |
             // 0x08 = 0x09.
             EXPECT_EQ(p.clickOnVerdeckt, 0x09u);
             EXPECT_EQ(p.clickOnLeer, 0x10u);
             EXPECT_EQ(p.restCountHolen, 2);
             EXPECT_FALSE(p.drawStapel);
             EXPECT_FLOAT_EQ(p.renderIndex, 7.5f);
         }},
        // Only two shading colours exist; other indices are clamped.
        {LR"(<STAPEL ABSCHATTUNG="7"/>)", [](const Kartenstapel& p) { EXPECT_EQ(p.abschattung, 1); }},
        {LR"(<STAPEL ABSCHATTUNG="-3"/>)", [](const Kartenstapel& p) { EXPECT_EQ(p.abschattung, 0); }},
        {LR"(<STAPEL ABSCHATTUNG="1"/>)", [](const Kartenstapel& p) { EXPECT_EQ(p.abschattung, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.check(*readPile(c.text));
    }
}

TEST_F(KartenstapelTest, PositionWithoutCardSetStaysFinite) {
    // No card set is current: there is no card size to divide by.
    Kartenstapel* pile = readPile(LR"(<STAPEL POSITION="40 60"> <ANORDNUNG/> </STAPEL>)");
    EXPECT_FLOAT_EQ(pile->getPosition().x, 40.0f);
    // Dividing 40 by a card width of 0 would give infinity. Only finiteness is required, so the
    // value used without a card set stays open.
    EXPECT_TRUE(std::isfinite(pile->getRelativePosition().x));
    EXPECT_TRUE(std::isfinite(pile->getRelativePosition().y));
    Karte* c = card(0, 0);
    pile->addCard(c, nullptr, true, false);
    pile->relayout(nullptr);
    EXPECT_TRUE(std::isfinite(target(c).x));
    EXPECT_TRUE(std::isfinite(target(c).y));
}

// Follows a run of two cards from one pile to another: membership, the covering links between the
// cards, the stack order and finally the layout.
TEST_F(KartenstapelTest, DroppedRunLiesCardOnCardAndIsLaidOut) {
    setUpTable();
    Kartenstapel* source =
        readPile(LR"(<STAPEL NAME="S" POSITION="0 0"> <ANORDNUNG DELTA_VISIBLE="0 0.25"/> </STAPEL>)");
    Kartenstapel* pile =
        readPile(LR"(<STAPEL NAME="P" POSITION="500 0"> <ANORDNUNG DELTA_VISIBLE="0 0.25"/> </STAPEL>)");
    Karte* base = card(12, 0);
    pile->addCard(base, nullptr, true, false);
    Karte* queen = card(11, 1);
    Karte* jack = card(10, 0);
    source->addCard(queen, nullptr, true, false);
    source->addCard(jack, nullptr, true, false);

    // The number beside each card is its place in the run, counted from 0 at the bottom card.
    Kartenstapel::Run run = {{queen, 0}, {jack, 1}};
    // Both cards leave the source before the drop, so neither is ever listed in two piles.
    ASSERT_TRUE(source->removeCard(queen));
    ASSERT_TRUE(source->removeCard(jack));
    EXPECT_TRUE(pile->dropRun(run, base));
    EXPECT_TRUE(source->getCards(true, true).empty());
    EXPECT_EQ(pile->getCards(true, true), (std::vector<Karte*>{base, queen, jack}));
    EXPECT_EQ(queen->getPile(), pile);
    EXPECT_EQ(jack->getLastPileName(), L"P");
    // Links run card on card: the queen covers the base and the jack covers the queen. Only the
    // jack has nothing on it, so it is the pile's one free card.
    EXPECT_EQ(queen->getCoveredCards(), std::vector<Karte*>{base});
    EXPECT_EQ(queen->getCoveringCards(), std::vector<Karte*>{jack});
    EXPECT_EQ(pile->getFreeCards(), std::vector<Karte*>{jack});
    EXPECT_LT(base->getStackIndex(), queen->getStackIndex());
    EXPECT_LT(queen->getStackIndex(), jack->getStackIndex());

    const float speed = 0.0f;
    pile->relayout(&speed, nullptr);
    EXPECT_FLOAT_EQ(target(jack).x, 500.0f);
    // Each card lies 0.25 card heights below the one it covers. The jack is the third card and so
    // is two steps down, half a card height.
    EXPECT_FLOAT_EQ(target(jack).y, 2 * 0.25f * CARD_H);

    // A card of the run left out of the layout stays where it is.
    const platform::math::Vector2 before = target(queen);
    // setPosition() itself shifts the cards by 600 - 500 = 100, before any layout. The queen's
    // target therefore moves even though the next relayout leaves her out.
    pile->setPosition({600.0f, 0.0f});
    Kartenstapel::Run exclude = {{queen, 0}};
    pile->relayout(&speed, &exclude);
    EXPECT_FLOAT_EQ(target(jack).x, 600.0f);
    EXPECT_FLOAT_EQ(target(queen).x, before.x + 100.0f) << "moved with the pile only";

    // An empty run is refused.
    EXPECT_FALSE(pile->dropRun({}, nullptr));
    // A pile without an arrangement has nowhere to put a card, so both dropRun() and addCard()
    // report false.
    Kartenstapel* rootless = readPile(L"<STAPEL/>");
    EXPECT_FALSE(rootless->dropRun(run, nullptr));
    EXPECT_FALSE(rootless->addCard(card(0, 0), nullptr, true, false));
}

TEST_F(KartenstapelTest, SetPositionCarriesTheCardsAndSetScaleSizesThem) {
    setUpTable();
    Kartenstapel* pile = readPile(LR"(<STAPEL POSITION="100 100"> <ANORDNUNG/> </STAPEL>)");
    Karte* c = card(0, 0);
    pile->addCard(c, nullptr, true, false);
    const float speed = 1.0f;
    pile->relayout(&speed, nullptr);  // on its way from (0, 0)
    // The card has a target by now but has not been updated, so its current position and its
    // target differ. Both have to be carried along.
    const platform::math::Vector2 current = c->getPosition(true);
    pile->setPosition({130.0f, 90.0f});
    // The pile moves by 130 - 100 = 30 and 90 - 100 = -10. Adding this to position and target
    // alike keeps the remaining way the same, so a card in motion does not jump or change course.
    EXPECT_FLOAT_EQ(c->getPosition(true).x, current.x + 30.0f);
    EXPECT_FLOAT_EQ(c->getPosition(true).y, current.y - 10.0f);
    EXPECT_FLOAT_EQ(target(c).x, 130.0f);
    EXPECT_FLOAT_EQ(target(c).y, 90.0f);
    EXPECT_FLOAT_EQ(pile->getRelativePosition().x, 1.3f);

    pile->setScale(0.5f);
    EXPECT_FLOAT_EQ(c->getScale(true), 0.5f);
}

// Queen and ace count 12 + 1 = 13, the value of the king named in ACCEPT_KARTEN_WERT. The goal is
// looked up by name, so it has to be registered; MISSING is passed over and the next name tried.
TEST_F(KartenstapelTest, PairsPileSendsTheCardAndAFreeCardToTheGoal) {
    setUpTable();
    Kartenstapel* goal = readPile(LR"(<STAPEL NAME="GOAL"> <ANORDNUNG/> </STAPEL>)");
    registerPile(goal);
    Kartenstapel* pile = readPile(
        LR"(<STAPEL NAME="PAIRS" PAIRS="1" ACCEPT_KARTEN_WERT="KÖNIG">
        <PAIR_GOAL> "|MISSING|" "|GOAL|" </PAIR_GOAL> <ANORDNUNG/> </STAPEL>)");
    Karte* queen = card(11, 0);
    Karte* ace = card(0, 1);
    EXPECT_TRUE(pile->addCard(queen, nullptr, true, false)) << "nothing to pair with yet";
    EXPECT_EQ(pile->getCards(true, true), std::vector<Karte*>{queen});
    // addCard() reports success even though the ace does not stay: by the time it returns, both
    // cards have gone to the goal.
    EXPECT_TRUE(pile->addCard(ace, nullptr, true, false));
    EXPECT_TRUE(pile->getCards(true, true).empty());
    // The card just laid arrives first, followed by its partner from the pile.
    EXPECT_EQ(goal->getCards(true, true), (std::vector<Karte*>{ace, queen}));
    EXPECT_EQ(queen->getPile(), goal);

    // noPairing keeps the card where it was laid.
    Karte* seven = card(6, 0);
    Karte* six = card(5, 0);
    // Seven and six also add up to 13, so only the last argument keeps them from leaving.
    pile->addCard(seven, nullptr, true, true);
    pile->addCard(six, nullptr, true, true);
    EXPECT_EQ(pile->getCards(true, true), (std::vector<Karte*>{seven, six}));
}

TEST_F(KartenstapelTest, RevealAndExtraCards) {
    setUpTable();
    Kartenstapel* pile = readPile(LR"(<STAPEL MAKE_KARTEN_VISIBLE_VERH="1"> <ANORDNUNG/> </STAPEL>)");
    std::vector<Karte*> laid;
    for (int i = 0; i < 4; ++i) {
        laid.push_back(card(i, 0, false));
        pile->addCard(laid.back(), nullptr, true, false);
    }
    // The factor scales the chance set by MAKE_KARTEN_VISIBLE_VERH. Only factors that make the
    // outcome certain are used, so the result does not hang on random numbers.
    pile->revealInitialCards(0.0f);
    // With false as its first argument getCards() leaves out face-down cards; with true it returns
    // them too.
    EXPECT_EQ(pile->getCards(false, true).size(), 0u) << "factor 0 turns nothing";
    pile->revealInitialCards(2.0f);
    EXPECT_EQ(pile->getCards(false, true).size(), 4u) << "a chance above 1 turns every card";

    EXPECT_FALSE(pile->exposeExtraCards(false));
    Karte* star = card(0, Solitaire::FARBE_EXTRA);
    pile->addCard(star, nullptr, true, false);
    // The result only says whether an extra card was found. The star stays in the pile because
    // false is passed for the report, hence 5 cards below.
    EXPECT_TRUE(pile->exposeExtraCards(false));
    EXPECT_EQ(pile->getCards(true, true).size(), 5u) << "without report nothing leaves";
}

TEST_F(KartenstapelTest, UpdateFadesTheMarkRevealsTheTopCardAndRefillsEmptyPiles) {
    setUpTable();
    Kartenstapel* stock = readPile(
        LR"(<STAPEL NAME="STOCK" AUTO_FILL_MAKE_VISIBLE="1" DECKE_TOPKARTE_AUF="0">
        <AUTO_FILL> "|HOLE|" "|HOLE|" </AUTO_FILL> <ANORDNUNG/> </STAPEL>)");
    Kartenstapel* hole = readPile(LR"(<STAPEL NAME="HOLE" POSITION="300 0"> <ANORDNUNG/> </STAPEL>)");
    Kartenstapel* column = readPile(LR"(<STAPEL NAME="COLUMN"> <ANORDNUNG/> </STAPEL>)");
    registerPile(stock);
    registerPile(hole);
    registerPile(column);

    // The mark fades after its time; a mark held for good stays.
    column->setMouseState(Solitaire::SELECT_ACCEPT, 0.5f);
    column->update(0.3f);
    EXPECT_EQ(column->getMouseState(), Solitaire::SELECT_ACCEPT);
    column->update(0.3f);
    EXPECT_EQ(column->getMouseState(), 0);
    column->setMouseState(Solitaire::SELECT_ACCEPT, Solitaire::MOUSE_STATE_FOREVER);
    column->update(100.0f);
    EXPECT_EQ(column->getMouseState(), Solitaire::SELECT_ACCEPT);

    // The face-down top card turns up once it rests; the one below stays.
    Karte* below = card(0, 0, false);
    Karte* top = card(1, 0, false);
    column->addCard(below, nullptr, true, false);
    column->addCard(top, nullptr, true, false);
    const float speed = 1.0f;
    // Sets the top card moving, since a pile turns a card only once it has come to rest.
    top->moveTo({500.0f, 500.0f}, 1.0f, 0.0f);
    column->update(0.0f);
    EXPECT_FALSE(top->isFaceUp()) << "still on its way";
    // The card's own update ends its movement. The pile is then updated with a time of 0, so the
    // turning depends on the card resting and not on time passing for the pile.
    top->update(10.0f);
    column->update(0.0f);
    EXPECT_TRUE(top->isFaceUp());
    EXPECT_FALSE(below->isFaceUp());
    column->relayout(&speed, nullptr);

    // In a chain of arrangements the free card may lie past the first one.
    Kartenstapel* chained = readPile(
        LR"(<STAPEL NAME="CHAINED"> <ANORDNUNG NAME="A" MAX_CARDS="1"> <NEXT> "|B|" </NEXT> </ANORDNUNG>
        <ANORDNUNG NAME="B"/> </STAPEL>)");
    registerPile(chained);
    Karte* inFirst = card(4, 0, false);
    Karte* inSecond = card(5, 0, false);
    chained->addCard(inFirst, nullptr, true, false);
    chained->addCard(inSecond, nullptr, true, false);
    // MAX_CARDS="1" fills A with the first card, and the second passes along NEXT into B. If both
    // lay in A, the check below would not reach past the first arrangement.
    ASSERT_EQ(chained->getRootAnordnung()->getCards(), std::vector<Karte*>{inFirst});
    inFirst->update(10.0f);
    inSecond->update(10.0f);
    // Taken before the update, so the check compares against the cards that were free when the
    // pile decided what to turn.
    const std::vector<Karte*> free = chained->getFreeCards();
    ASSERT_TRUE(std::find(free.begin(), free.end(), inSecond) != free.end());
    chained->update(0.0f);
    // Holds for both cards in either direction: face up exactly when free.
    for (Karte* c : {inFirst, inSecond}) EXPECT_EQ(c->isFaceUp(), std::find(free.begin(), free.end(), c) != free.end());

    // The empty pile named in AUTO_FILL takes the stock's top card, face up;
    // a second name of the same pile finds it filled.
    Karte* first = card(2, 0, false);
    Karte* second = card(3, 0, false);
    stock->addCard(first, nullptr, true, false);
    stock->addCard(second, nullptr, true, false);
    // One update moves just one card. The second mention of HOLE finds it filled, so the stock
    // keeps its first card.
    stock->update(0.0f);
    EXPECT_EQ(hole->getCards(true, true), std::vector<Karte*>{second});
    EXPECT_EQ(stock->getCards(true, true), std::vector<Karte*>{first});
    EXPECT_EQ(second->getPile(), hole);
    EXPECT_TRUE(second->isFaceUp());
    EXPECT_FALSE(first->isFaceUp()) << "DECKE_TOPKARTE_AUF 0 leaves the stock's top card down";
    // The filled pile is laid out in the same update: the card already heads for HOLE at 300
    // without a relayout call here.
    EXPECT_FLOAT_EQ(target(second).x, 300.0f);
}

TEST_F(KartenstapelTest, StyleAndCardSetChangesLayTheCardsOutAgain) {
    setUpTable();
    Kartenstapel* pile = readPile(LR"(<STAPEL POSITION_REL="1 1"> <ANORDNUNG DELTA_VISIBLE="0 0.5"/> </STAPEL>)");
    Karte* first = card(0, 0);
    Karte* second = card(1, 0);
    pile->addCard(first, nullptr, true, false);
    pile->addCard(second, nullptr, true, false);
    pile->relayout(nullptr);
    EXPECT_FLOAT_EQ(target(second).y, CARD_H + 0.5f * CARD_H);

    // No relayout is called from here on; the change of card size has to reach the pile by itself.
    // The position of one card size becomes 200 across and 300 down, and the second card goes to
    // 300 + 150 = 450.
    setCardSize(200.0f, 300.0f);
    EXPECT_FLOAT_EQ(pile->getPosition().x, 200.0f);
    EXPECT_FLOAT_EQ(target(second).y, 300.0f + 0.5f * 300.0f);

    // The offset unit stretches the distance between cards but not the pile's own position: 300 +
    // 2 * 150 = 600.
    setPileOffset(2.0f, 2.0f);
    EXPECT_FLOAT_EQ(pile->getOffsetUnit().y, 2.0f);
    EXPECT_FLOAT_EQ(target(second).y, 300.0f + 2.0f * 0.5f * 300.0f);
}

TEST_F(KartenstapelTest, UndoPutsPilesArrangementsAndCardsBackInLockStep) {
    setUpTable();
    Kartenstapel* a = readPile(LR"(<STAPEL NAME="A" POSITION="0 0"> <ANORDNUNG/> </STAPEL>)");
    Kartenstapel* b = readPile(LR"(<STAPEL NAME="B" POSITION="400 0"> <ANORDNUNG/> </STAPEL>)");
    Karte* c = card(0, 0);
    a->addCard(c, nullptr, true, false);
    a->relayout(nullptr);
    // Every history saves at each step, even where nothing changed. If one skipped a step, the
    // same step back would lead card and piles to different moments.
    auto saveAll = [&] {
        c->saveUndo();
        a->saveUndo();
        b->saveUndo();
    };
    // stepUndo() returns how far it really moved, which is less than asked at either end. Both
    // piles must agree on it, and the layout afterwards sends the cards to the places that belong
    // to the restored state.
    auto stepAll = [&](int32_t delta) {
        c->getUndo().step(delta);
        const int32_t moved = a->stepUndo(delta);
        EXPECT_EQ(b->stepUndo(delta), moved);
        const float speed = 0.0f;
        a->relayout(&speed, nullptr);
        b->relayout(&speed, nullptr);
        return moved;
    };
    saveAll();

    // The move: the card goes from A to B, and B is scaled.
    a->removeCard(c);
    b->dropRun({{c, 0}}, nullptr);
    b->relayout(nullptr);
    b->setScale(0.75f);
    saveAll();
    // The pile saves its arrangements along with itself: the starting state is step 0 and the
    // state after the move is step 1.
    EXPECT_EQ(a->getRootAnordnung()->getIndex(), 1);

    EXPECT_EQ(stepAll(-1), -1);
    EXPECT_EQ(a->getCards(true, true), std::vector<Karte*>{c});
    EXPECT_TRUE(b->getCards(true, true).empty());
    EXPECT_EQ(c->getPile(), a);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
    // Undo and layout give the card its target in A; this update carries it there.
    c->update(10.0f);
    EXPECT_FLOAT_EQ(c->getPosition(true).x, 0.0f);

    EXPECT_EQ(stepAll(-1), 0) << "the oldest step is the floor";
    EXPECT_EQ(stepAll(+1), 1);
    EXPECT_EQ(b->getCards(true, true), std::vector<Karte*>{c});
    EXPECT_FLOAT_EQ(b->getScale(), 0.75f);

    // A new move after an undo drops the undone steps of every history.
    stepAll(-1);
    saveAll();
    EXPECT_EQ(a->getUndo().getStepCount(), 2u);
    EXPECT_EQ(a->getRootAnordnung()->getStepCount(), 2u);
    // Cutting the pile's history cuts that of its arrangements too, so the two cannot drift apart.
    a->truncateUndo(1);
    EXPECT_EQ(a->getRootAnordnung()->getStepCount(), 1u);
}

}  // namespace
