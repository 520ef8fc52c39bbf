// Arrangements: step and spline layouts, the chain that decides which
// arrangement takes the next card, jitter kept per place, and wishes.
#include <cmath>
#include <string>
#include <vector>

#include "game/table/tests/pile_fixture.h"

namespace {

using pile_test::CARD_H;
using pile_test::CARD_W;
using Solitaire::Karte;
using Solitaire::Kartenstapel;
using Anordnung = Solitaire::Kartenstapel::Anordnung;

// The tests share one path: setUpTable prepares the table, readPile builds a pile from an XML
// string, card and addCard put cards on it, and relayout computes the places that target then
// reports. Offsets in the XML are in card sizes, so expected values are multiples of CARD_W and
// CARD_H.
class AnordnungTest : public pile_test::PileFixture {};

TEST_F(AnordnungTest, StepsSeparateFaceDownFaceUpAndMarkedCards) {
    setUpTable();
    Kartenstapel* pile = readPile(
        LR"(<STAPEL POSITION="0 0"> <ANORDNUNG POSITION="1 0" ROTATION="5"
            DELTA_VISIBLE="0.1 0.2" DELTA_INVISIBLE="0 0.05" DELTA_SELECT="0.5 0.5"/> </STAPEL>)");
    Karte* down1 = card(0, 0, false);
    Karte* down2 = card(1, 0, false);
    Karte* marked = card(2, 0, true);
    Karte* up = card(3, 0, true);
    Karte* top = card(4, 0, true);
    for (Karte* c : {down1, down2, marked, up, top}) ASSERT_TRUE(pile->addCard(c, nullptr, true, false));
    // The layout chooses each step by the card's state, so the mark has to be set before relayout
    // runs.
    marked->setMouseState(Solitaire::SELECT_MOVEABLE, Solitaire::MOUSE_STATE_FOREVER);
    pile->relayout(nullptr);

    // x: origin 0 + POSITION 1 card width, plus the face-up and marked x
    // steps; y: 0.05 per face-down, 0.2 per face-up, 0.5 per marked card.
    struct Case {
        Karte* card;
        float x, y;
    };
    // A card's step moves the cards above it, not the card itself. The marked card therefore lies
    // at 0.10 card heights, from the two face-down cards below it, and its own 0.5 first shows in
    // the next card. The top card adds one face-up step: x is 0.5 + 0.1 = 0.6 widths, y is 0.10 +
    // 0.5 + 0.2 = 0.8 heights.
    const std::vector<Case> cases = {
        {down1, 100.0f, 0.0f},
        {down2, 100.0f, 0.05f * CARD_H},
        {marked, 100.0f, 0.10f * CARD_H},
        {up, 100.0f + 0.5f * CARD_W, (0.10f + 0.5f) * CARD_H},
        {top, 100.0f + (0.5f + 0.1f) * CARD_W, (0.10f + 0.5f + 0.2f) * CARD_H},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card->getName());
        EXPECT_NEAR(target(c.card).x, c.x, 1e-3f);
        EXPECT_NEAR(target(c.card).y, c.y, 1e-3f);
        // The DELTA values have no third number here, so no turn adds up along the pile and all
        // five cards keep the arrangement's 5 degrees.
        EXPECT_NEAR(c.card->getRotation(false), 5.0f, 1e-4f);
    }
}

TEST_F(AnordnungTest, CompressionHalvesFaceStepsButNotMarkedOnes) {
    setUpTable();
    Kartenstapel* pile = readPile(LR"(<STAPEL MAX_ANZ_FILL_KARTEN="10"> <ANORDNUNG DELTA_VISIBLE="0 0.2"/> </STAPEL>)");
    // Ranks run from 0 to 12 in suit 0 and then from 0 to 6 in suit 1, which gives twenty
    // different cards.
    for (int i = 0; i < 20; ++i) pile->addCard(card(i % 13, i / 13, true), nullptr, true, false);
    pile->relayout(nullptr);
    // Twenty cards on a pile with a fill count of 10 give 20 / 10 = 2, and face steps are divided
    // by that.
    EXPECT_FLOAT_EQ(pile->getRootAnordnung()->getCompression(), 2.0f);
    // 19 face-up steps of 0.2, each halved.
    EXPECT_NEAR(target(cards[19]).y, 19 * 0.2f * 0.5f * CARD_H, 1e-2f);
}

TEST_F(AnordnungTest, ChainGivesEachCardToTheFreeArrangementWithTheSmallestPlace) {
    setUpTable();
    Kartenstapel* pile = readPile(
        LR"(<STAPEL>
        <ANORDNUNG NAME="R" MAX_CARDS="1"> <NEXT> "|B|" "|C|" </NEXT> </ANORDNUNG>
        <ANORDNUNG NAME="B" MAX_CARDS="2"/> <ANORDNUNG NAME="C" MAX_CARDS="2"/> </STAPEL>)");
    // The pile names no ROOT_ANORDNUNG, so the first arrangement in the XML becomes the root.
    Anordnung* root = pile->getRootAnordnung();
    ASSERT_EQ(root->getName(), L"R");
    // R has one place and takes the first card. B and C are then both empty and B wins the tie
    // because NEXT names it first; the next card goes to C, which is still at place 0. With one
    // card each the tie goes to B again, and C takes the last one.
    const std::vector<std::wstring> expected = {L"R", L"B", L"C", L"B", L"C"};
    for (size_t i = 0; i < expected.size(); ++i) {
        Karte* c = card(static_cast<int32_t>(i), 0);
        ASSERT_TRUE(pile->addCard(c, nullptr, true, false)) << i;
        EXPECT_EQ(pile->findAnordnungOfCard(c)->getName(), expected[i]) << "card " << i;
    }
    // The places of the whole chain add up to 1 + 2 + 2 = 5, so a sixth card must be refused
    // rather than stacked beyond MAX_CARDS.
    EXPECT_FALSE(pile->addCard(card(6, 0), nullptr, true, false)) << "the chain is full";
    // The count includes the successors: R itself holds only one of the five cards.
    EXPECT_EQ(root->countCards(), 5u);
    EXPECT_EQ(root->getFreeCapacity(true), 0u);
    // The first card covers nothing but lies under the first card of each
    // successor; the free cards are the tops of B and C.
    EXPECT_EQ(pile->getFreeCards(), (std::vector<Karte*>{cards[3], cards[4]}));
}

TEST_F(AnordnungTest, NextNamesThatCloseALoopAreSkipped) {
    setUpTable();
    Kartenstapel* pile = readPile(
        LR"(<STAPEL>
        <ANORDNUNG NAME="A" MAX_CARDS="1"> <NEXT> "|B|" </NEXT> </ANORDNUNG>
        <ANORDNUNG NAME="B" MAX_CARDS="1"> <NEXT> "|A|" "|NOWHERE|" </NEXT> </ANORDNUNG> </STAPEL>)");
    // Both names of B are dropped: A already leads to B and would close the loop, and NOWHERE
    // names no arrangement of this pile.
    EXPECT_TRUE(pile->findAnordnung(L"B")->getSuccessors().empty());
    EXPECT_TRUE(pile->addCard(card(0, 0), nullptr, true, false));
    EXPECT_TRUE(pile->addCard(card(1, 0), nullptr, true, false));
    // A and B have one place each, so the third card finds the chain full instead of going round
    // it again.
    EXPECT_FALSE(pile->addCard(card(2, 0), nullptr, true, false));
    EXPECT_EQ(pile->getCards(true, true).size(), 2u);
    // No position is checked here; with the loop cut, the walk along the chain has to come to an
    // end and the call to return.
    pile->relayout(nullptr);
}

// A straight spline of length 10 along x, read without averaging.
const std::wstring SPLINE =
    LR"(<SPLINE AVERAGE="0"> <CONTROLPOINT> <POSITION X="0"/> </CONTROLPOINT>
        <CONTROLPOINT> <POSITION X="10"/> </CONTROLPOINT> </SPLINE>)";

TEST_F(AnordnungTest, SplinePlacesCardsByTheirWeightedShare) {
    setUpTable();
    struct Case {
        const wchar_t* attributes;
        std::vector<float> x;  // in card widths
    };
    // Three cards with equal steps have the shares 0, 1/2 and 1 of the length 10. With both ends
    // left free the shares are 1/4, 1/2 and 3/4; with only the end free they are 0, 1/3 and 2/3.
    // SPLINE_POW raises the share to that power, so the middle card moves to 0.5 * 0.5 = 0.25 of
    // the length, which is 2.5, while the outer cards stay.
    const std::vector<Case> cases = {
        {L"", {0.0f, 5.0f, 10.0f}},
        {L"SPLINE_START_AT_0_END_AT_END=\"0\"", {2.5f, 5.0f, 7.5f}},
        {L"SPLINE_START_AT_0_END_AT_END=\"1 0\"", {0.0f, 10.0f / 3.0f, 20.0f / 3.0f}},
        {L"SPLINE_POW=\"2\"", {0.0f, 2.5f, 10.0f}},
        // Every step 0: the weights would be 0/0; the cards still spread.
        {L"DELTA_VISIBLE=\"0\" DELTA_INVISIBLE=\"0\" DELTA_SELECT=\"0\"", {0.0f, 5.0f, 10.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Kartenstapel* pile = readPile(std::wstring(L"<STAPEL> <ANORDNUNG MAX_CARDS=\"3\" ") + c.attributes + L">" +
                                      SPLINE + L"</ANORDNUNG> </STAPEL>");
        std::vector<Karte*> laid;
        for (int i = 0; i < 3; ++i) {
            laid.push_back(card(i, 1));
            pile->addCard(laid.back(), nullptr, true, false);
        }
        pile->relayout(nullptr);
        const Anordnung* a = pile->getRootAnordnung();
        EXPECT_TRUE(std::isfinite(a->getWeightVisible()));
        // The three weights are shares of one whole, so the relation between the steps decides how
        // cards spread, not their absolute size.
        EXPECT_NEAR(a->getWeightVisible() + a->getWeightInvisible() + a->getWeightSelect(), 1.0f, 1e-5f);
        for (size_t i = 0; i < laid.size(); ++i) {
            EXPECT_NEAR(target(laid[i]).x, c.x[i] * CARD_W, 1e-2f) << "card " << i;
            EXPECT_NEAR(target(laid[i]).y, 0.0f, 1e-3f);
        }
    }
}

TEST_F(AnordnungTest, SplineDirectionTurnsTheCards) {
    setUpTable();
    // The first control point gives no position and stays at the origin, so the spline runs from
    // there to y = 10.
    Kartenstapel* pile = readPile(std::wstring(L"<STAPEL> <ANORDNUNG MAX_CARDS=\"2\" USE_SPLINE_DIRECTION=\"1\" "
                                               L"SPLINE_ROTATION_FAKTOR=\"0.5\" SPLINE_ROTATION_OFFSET=\"10\">") +
                                  L"<SPLINE AVERAGE=\"0\"> <CONTROLPOINT/> <CONTROLPOINT> <POSITION Y=\"10\"/> "
                                  L"</CONTROLPOINT> </SPLINE> </ANORDNUNG> </STAPEL>");
    // One card is enough, because a straight spline has the same direction at any share of its
    // length.
    Karte* c = card(0, 0);
    pile->addCard(c, nullptr, true, false);
    pile->relayout(nullptr);
    // Straight down the y axis: 90 degrees, halved, plus 10.
    EXPECT_NEAR(c->getRotation(false), 55.0f, 1e-3f);
}

TEST_F(AnordnungTest, JitterBelongsToThePlaceNotTheCard) {
    // These arguments switch the jitter on; the tests that call setUpTable without them expect
    // exact places.
    setUpTable(0.5f, 20.0f);
    Kartenstapel* pile = readPile(LR"(<STAPEL> <ANORDNUNG DELTA_VISIBLE="0.2 0.2"/> </STAPEL>)");
    Karte* first = card(0, 0);
    Karte* second = card(1, 0);
    Karte* third = card(2, 0);
    pile->addCard(first, nullptr, true, false);
    pile->addCard(second, nullptr, true, false);
    pile->relayout(nullptr);
    // Place and turn are copied while the second card still lies there, since they are compared
    // later with those of another card.
    const platform::math::Vector2 place1 = target(second);
    const float turn1 = second->getRotation(false);
    const float jitterX = pile->getRootAnordnung()->getJitterOffset(1).x;
    // The index is the place within the arrangement, and each of the two places has drawn its own
    // offset.
    EXPECT_NE(jitterX, pile->getRootAnordnung()->getJitterOffset(0).x);
    // Jitter moves the second card off the plain step.
    EXPECT_GT(std::abs(place1.x - 0.2f * CARD_W), 1e-3f);

    // Taking the top card away frees place 1, which the third card then fills.
    ASSERT_TRUE(pile->removeCard(second));
    EXPECT_EQ(second->getPile(), nullptr);
    pile->addCard(third, nullptr, true, false);
    pile->relayout(nullptr);
    // The count stays at 2: the offset of a place outlives the card that lay there, and the new
    // card uses it instead of drawing another.
    EXPECT_EQ(pile->getRootAnordnung()->getJitterPlaces(), 2u);
    EXPECT_FLOAT_EQ(target(third).x, place1.x);
    EXPECT_FLOAT_EQ(target(third).y, place1.y);
    // The turn is kept per place as well. Jitter drawn afresh would make cards jump whenever the
    // pile is laid out again.
    EXPECT_FLOAT_EQ(third->getRotation(false), turn1);
}

TEST_F(AnordnungTest, CenterModesPlaceASuccessorBetweenItsPredecessors) {
    setUpTable();
    // Two empty places ending at (0, 0) and (4, 2) card sizes, both feeding
    // a third arrangement whose origin follows the centre mode.
    struct Case {
        const wchar_t* mode;
        float x;  // in card widths
        float y;  // in card heights
    };
    // The ends are 0 and 4 in x, 0 and 2 in y. MEDIAN gives x = (0 + 4) / 2 = 2; a ratio of 0.25
    // gives 0 + 0.25 * 4 = 1, but has no effect once x is set to MAX. A single mode word applies
    // to x only. An unknown word for x yields the midpoint 2 and does not stop the MIN for y from
    // being read.
    const std::vector<Case> cases = {
        {L"CENTER_MODE=\"MIN MIN\"", 0.0f, 0.0f},
        {L"CENTER_MODE=\"MEDIAN\"", 2.0f, 2.0f},  // y keeps MAX
        {L"CENTER_MODE=\"MAX\" CENTER_MODE_VERH=\"0.25\"", 4.0f, 2.0f},
        {L"CENTER_MODE_VERH=\"0.25\"", 1.0f, 2.0f},  // VERH for x by default
        {L"CENTER_MODE=\"BOGUS MIN\"", 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // R cannot be reached from the root L, yet it counts as a predecessor of J because its
        // NEXT names J.
        Kartenstapel* pile = readPile(std::wstring(L"<STAPEL ROOT_ANORDNUNG=\"L\">") +
                                      L"<ANORDNUNG NAME=\"L\" MAX_CARDS=\"1\" DELTA_VISIBLE=\"0\"> <NEXT> \"|J|\" "
                                      L"</NEXT> </ANORDNUNG>"
                                      L"<ANORDNUNG NAME=\"R\" MAX_CARDS=\"1\" POSITION=\"4 2\"> "
                                      L"<NEXT> \"|J|\" </NEXT> </ANORDNUNG>"
                                      L"<ANORDNUNG NAME=\"J\" " +
                                      c.mode + L"/> </STAPEL>");
        // The origin is read without a relayout, so it has to follow the predecessors as soon as
        // the pile has been read.
        const platform::math::Vector2 origin = pile->findAnordnung(L"J")->getOrigin();
        EXPECT_NEAR(origin.x, c.x * CARD_W, 1e-3f);
        EXPECT_NEAR(origin.y, c.y * CARD_H, 1e-3f);
    }
}

TEST_F(AnordnungTest, ReadsTripleValuesWishesAndTheExtraCardWish) {
    setUpTable();
    Kartenstapel* pile = readPile(
        LR"(<STAPEL> <ANORDNUNG POSITION="1 2 30" DELTA_SELECT="0.5" DELTA_INVISIBLE="1 2 3">
        <WUENSCHE> <WUNSCH FARBE="HERZ" WERT="KÖNIG" VISIBLE="1" LOCK="1 0 1" USERNAME="K"/>
                   <WUNSCH POSITION="3" IS_WILDCARD_PROP="0.5"/> </WUENSCHE> </ANORDNUNG> </STAPEL>)");
    Anordnung* a = pile->getRootAnordnung();
    EXPECT_FLOAT_EQ(a->getPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(a->getPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(a->getPosition().rotation, 30.0f);
    // A single number stands for both x and y; a third number, as in DELTA_INVISIBLE, is the turn.
    EXPECT_FLOAT_EQ(a->getDeltaSelect().x, 0.5f);
    EXPECT_FLOAT_EQ(a->getDeltaSelect().y, 0.5f);
    EXPECT_FLOAT_EQ(a->getDeltaInvisible().rotation, 3.0f);
    ASSERT_EQ(a->getWishes().size(), 2u);
    const Solitaire::KartenWunsch& king = a->getWishes()[0];
    EXPECT_EQ(king.farbe, Solitaire::FARBE_HERZ);
    EXPECT_EQ(king.wert, Solitaire::WERT_KOENIG);
    // A wish without POSITION belongs to place 0.
    EXPECT_EQ(king.place, 0u);
    EXPECT_EQ(king.faceUp, 1);
    // LOCK gives three of the four values, and the one left out becomes 0.
    EXPECT_EQ(king.lock, (std::array<float, 4>{1.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(king.userName, L"K");
    EXPECT_EQ(a->getWishes()[1].place, 3u);
    EXPECT_FLOAT_EQ(a->getWishes()[1].wildcardProp, 0.5f);
    // Without its attribute the value is -1, which keeps "not given" apart from a real 0.
    EXPECT_FLOAT_EQ(a->getWishes()[1].jokerProp, -1.0f);
    EXPECT_NE(king.serial, a->getWishes()[1].serial);

    // A wish at place 0 only becomes the EXTRA wish.
    EXPECT_FALSE(a->addExtraCardWish());
    // The king's wish is turned into the EXTRA wish where it stands, so the list does not grow.
    EXPECT_EQ(a->getWishes().size(), 2u);
    EXPECT_EQ(a->getWishes()[0].farbe, Solitaire::FARBE_EXTRA);
    // No card is added to the arrangement, so its capacity stays as it was; the result false goes
    // together with that.
    EXPECT_EQ(a->getMaxCards(), 1024u);
}

TEST_F(AnordnungTest, ExtraCardWishMovesTheOtherWishesUpOnePlace) {
    setUpTable();
    Kartenstapel* pile = readPile(
        LR"(<STAPEL> <ANORDNUNG MAX_CARDS="5"> <WUENSCHE> <WUNSCH POSITION="2"/> </WUENSCHE> </ANORDNUNG>
                     </STAPEL>)");
    Anordnung* a = pile->getRootAnordnung();
    // No wish holds place 0 here, so a new one is inserted and the result is true.
    EXPECT_TRUE(a->addExtraCardWish());
    ASSERT_EQ(a->getWishes().size(), 2u);
    // The place goes from 2 to 3, but the new wish is appended to the list. The order of the list
    // is therefore not the order of the places.
    EXPECT_EQ(a->getWishes()[0].place, 3u);
    EXPECT_EQ(a->getWishes()[1].place, 0u);
    EXPECT_EQ(a->getWishes()[1].farbe, Solitaire::FARBE_EXTRA);
    EXPECT_EQ(a->getWishes()[1].faceUp, 1);
    // The capacity grows from 5 to 6, so the star card takes no place away from the other five.
    EXPECT_EQ(a->getMaxCards(), 6u);
}

TEST_F(AnordnungTest, NextWishResolvesAgainstTheCardBelow) {
    setUpTable();
    // The wish for place 2 comes before the one for place 0, and place 1 has none, so a lookup by
    // list index instead of by place would fail here.
    const std::wstring wishes =
        LR"(<ANORDNUNG> <WUENSCHE> <WUNSCH POSITION="2" FARBE="ALLE_WECHSEL" WERT="VORHERIGE_PLUS"/>
                         <WUNSCH POSITION="0" FARBE="PIK" WERT="DAME"/> </WUENSCHE> </ANORDNUNG>)";
    struct Case {
        const wchar_t* pileAttributes;
        int32_t rankBelow;
        int32_t expectedRank;
    };
    // Ranks count from 0, so 5 asks for 6. Above the king, 12, there is only the ace when the pile
    // wraps around; otherwise no rank fits and the wish asks for WERT_NICHTS.
    const std::vector<Case> cases = {
        {L"", 5, 6},
        {L"WRAP_AROUND=\"1\"", 12, 0},  // a king wraps to an ace
        {L"", 12, Solitaire::WERT_NICHTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pileAttributes);
        Kartenstapel* pile = readPile(std::wstring(L"<STAPEL ") + c.pileAttributes + L">" + wishes + L"</STAPEL>");
        Anordnung* a = pile->getRootAnordnung();
        Solitaire::KartenAnforderung first, second;
        // The wish looked up is the one for the place the next card would take, which is place 0
        // while the pile is empty.
        ASSERT_EQ(a->nextWish(first, second), 1);
        EXPECT_EQ(first.farbe, Solitaire::FARBE_PIK);
        EXPECT_EQ(first.wert, Solitaire::WERT_DAME);
        pile->addCard(card(3, Solitaire::FARBE_PIK), nullptr, true, false);
        EXPECT_EQ(a->nextWish(first, second), 0) << "no wish at place 1";
        pile->addCard(card(c.rankBelow, Solitaire::FARBE_KARO), nullptr, true, false);
        ASSERT_EQ(a->nextWish(first, second), 1);
        // The card below is a diamond, so the alternating wish resolves to the colour black and
        // not to a single suit.
        EXPECT_EQ(first.farbe, Solitaire::FARBE_SCHWARZ);
        EXPECT_EQ(first.wert, c.expectedRank);

        // The deal's view of the same wishes before any card lies there.
        std::vector<Solitaire::KartenAnforderung> collected;
        pile->collectWishes(collected);
        // Both wishes are collected, even the one for place 0 where a card already lies. The wish
        // for place 2 comes first, as in the XML, and takes its rank from the card at place 1.
        ASSERT_EQ(collected.size(), 2u);
        EXPECT_EQ(collected[0].wert, c.expectedRank);
        EXPECT_EQ(collected[1].wert, Solitaire::WERT_DAME);
    }
}

TEST_F(AnordnungTest, HiddenExtraCardsTakeNoStep) {
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide);
        // The setting is handed over at setup, so each round builds its own table and pile.
        setUpTable(0.0f, 0.0f, hide);
        Kartenstapel* pile = readPile(LR"(<STAPEL> <ANORDNUNG DELTA_VISIBLE="0 0.2"/> </STAPEL>)");
        pile->addCard(card(0, Solitaire::FARBE_EXTRA), nullptr, true, false);
        Karte* next = card(1, 0);
        pile->addCard(next, nullptr, true, false);
        pile->relayout(nullptr);
        // The star card is the only one below, so its step alone decides: hidden, it leaves the
        // next card at the pile's origin; shown, it moves it by 0.2 card heights.
        EXPECT_NEAR(target(next).y, hide ? 0.0f : 0.2f * CARD_H, 1e-3f);
    }
}

}  // namespace
