// A card's animations, its rectangle, its links and its depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/table/cards/karte.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"
#include "testing/reset.h"

namespace {

using platform::math::Vector2;
using platform::math::Vector4;
using Solitaire::Karte;

std::unique_ptr<Karte> makeTestCard(int32_t rank = 0, int32_t suit = 0, uint32_t id = 0) {
    auto card = std::make_unique<Karte>(rank, suit, uint8_t(0), id);
    card->setSize(80.0f, 120.0f);
    card->moveTo(Vector2(), 0.0f, 0.0f);
    return card;
}

TEST(KarteTest, NameIsSuitAndRankKeyword) {
    EXPECT_EQ(Karte(11, 3, 0, 0).getName(), L"HERZ DAME");
    EXPECT_EQ(Karte(9, 0, 0, 1).getName(), L"KREUZ 10");
    EXPECT_EQ(Karte(12, 2, 0, 2).getName(), L"PIK KÖNIG");
    // Back designs beyond the card set's four take the last.
    Karte card(0, 0, 7, 3);
    EXPECT_EQ(card.getBackDesign(), 3);
    card.setBackDesign(1);
    EXPECT_EQ(card.getBackDesign(), 1);
    card.setBackDesign(200);
    EXPECT_EQ(card.getBackDesign(), 3);
}

// Every kind: a delayed change followed by an immediate one of the same kind
// before the delay runs out. The immediate one does not start; the change
// happens when the delay ends, with the target given last.
TEST(KarteTest, ImmediateChangeWaitsBehindADelayedOneOfItsKind) {
    struct Kind {
        const char* name;
        void (*set)(Karte&, float value, float delay);
        float (*target)(const Karte&);
    };
    const Kind kinds[] = {
        {"scale", [](Karte& c, float v, float d) { c.setScale(v, 0.0f, d); },
         [](const Karte& c) { return c.getScale(false); }},
        {"alpha", [](Karte& c, float v, float d) { c.setAlpha(v, 0.0f, d); },
         [](const Karte& c) { return c.getAlpha(false); }},
        {"position", [](Karte& c, float v, float d) { c.moveTo(Vector2(v, 0.0f), 0.0f, d); },
         [](const Karte& c) { return c.getPosition(false).x; }},
        {"rotation", [](Karte& c, float v, float d) { c.setRotation(v * 10.0f, 0.0f, d, false); },
         [](const Karte& c) { return c.getRotation(false) / 10.0f; }},
        {"locks", [](Karte& c, float v, float d) { c.setLocks(Vector4(v, 0, 0, 0), 0.0f, d); },
         [](const Karte& c) { return c.getLocks(false).x; }},
        {"keys", [](Karte& c, float v, float d) { c.setKeys(Vector4(0, v, 0, 0), 0.0f, d); },
         [](const Karte& c) { return c.getKeys(false).y; }},
    };
    for (const Kind& kind : kinds) {
        auto card = makeTestCard();
        const float before = kind.target(*card);
        kind.set(*card, 2.0f, 1.0f);
        kind.set(*card, 3.0f, 0.0f);
        EXPECT_EQ(kind.target(*card), before) << kind.name;
        card->update(0.5f);
        EXPECT_EQ(kind.target(*card), before) << kind.name;
        card->update(0.6f);
        EXPECT_FLOAT_EQ(kind.target(*card), 3.0f) << kind.name;
        EXPECT_EQ(card->getPendingFlags(), 0u) << kind.name;
    }
}

TEST(KarteTest, TheLastDelayGivenWinsForAllPendingKinds) {
    auto card = makeTestCard();
    card->setScale(2.0f, 0.0f, 3.0f);
    card->setFaceUp(true, 0.0f, 0.5f);
    EXPECT_EQ(card->getAnimationDelay(), 0.5f);
    EXPECT_TRUE(card->isFaceUp()) << "the pending face counts while it waits";
    EXPECT_EQ(card->getFaceUpAmount(false), 0.0f);
    card->update(0.6f);
    EXPECT_EQ(card->getScale(true), 2.0f);
    EXPECT_EQ(card->getFaceUpAmount(true), 1.0f);
}

TEST(KarteTest, FaceUpAtSpeedZero) {
    auto card = makeTestCard();
    card->setFaceUp(true, 2.0f, 0.0f);
    card->update(0.25f);
    ASSERT_FLOAT_EQ(card->getFaceUpAmount(true), 0.5f);
    // The same target at speed 0 jumps to the end without starting over.
    card->setFaceUp(true, 0.0f, 0.0f);
    EXPECT_EQ(card->getFaceUpAmount(true), 1.0f);
    // A new target at speed 0 shows the other side at once.
    card->setFaceUp(false, 0.0f, 0.0f);
    EXPECT_EQ(card->getFaceUpAmount(true), 0.0f);
    EXPECT_FALSE(card->isFaceUp());
}

// Without a style the arrange multiplier and the longest linear distance are
// both 100: a move at speed 1 covers 100 units per second, but none takes
// longer than a second.
TEST(KarteTest, MoveSpeedFollowsTheDistanceUpToTheLongestLinearOne) {
    struct Case {
        float distance;
        float halfway;  // seconds to half the progress
    };
    for (const Case c : {Case{50.0f, 0.25f}, Case{100.0f, 0.5f}, Case{400.0f, 0.5f}}) {
        auto card = makeTestCard();
        card->moveTo(Vector2(c.distance, 0.0f), 1.0f, 0.0f);
        card->update(c.halfway);
        EXPECT_NEAR(card->getPositionProgress(), 0.5f, 1e-5f) << c.distance;
        EXPECT_NEAR(card->getPosition(true).x, c.distance * 0.5f, 1e-3f) << c.distance;
    }
    auto card = makeTestCard();
    card->moveTo(Vector2(100.0f, 0.0f), 1.0f, 0.0f);
    card->update(0.5f);
    // A target within 0.1 of the running move's end leaves the move alone.
    card->moveTo(Vector2(100.05f, 0.0f), 1.0f, 0.0f);
    EXPECT_NEAR(card->getPositionProgress(), 0.5f, 1e-5f);
}

TEST(KarteTest, WrappedRotationStaysWithinAHalfTurn) {
    struct Case {
        float asked, wrapped;
    };
    for (const Case c : {Case{180.0f, 0.0f}, Case{100.0f, -80.0f}, Case{-90.0f, 90.0f}, Case{270.0f, 90.0f},
                         Case{-135.0f, 45.0f}, Case{30.0f, 30.0f}}) {
        auto card = makeTestCard();
        card->setRotation(c.asked, 0.0f, 0.0f, true);
        EXPECT_FLOAT_EQ(card->getRotation(true), c.wrapped) << c.asked;
    }
    auto card = makeTestCard();
    card->setRotation(270.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(card->getRotation(true), 270.0f);
}

TEST(KarteTest, ScreenRect) {
    auto card = makeTestCard();
    card->moveTo(Vector2(100.0f, 200.0f), 0.0f, 0.0f);
    card->setFaceUp(true, 0.0f, 0.0f);
    Orvo::FRect rect;
    card->getScreenRect(rect, nullptr, true);
    EXPECT_EQ(rect, Orvo::FRect(60.0f, 140.0f, 140.0f, 260.0f));

    // Turning over, the card has no width halfway.
    card->setFaceUp(false, 2.0f, 0.0f);
    card->update(0.25f);
    card->getScreenRect(rect, nullptr, true);
    EXPECT_FLOAT_EQ(rect.getWidth(), 0.0f);
    EXPECT_FLOAT_EQ(rect.getHeight(), 120.0f);
    // The targets show the face-down card whole.
    card->getScreenRect(rect, nullptr, false);
    EXPECT_FLOAT_EQ(rect.getWidth(), 80.0f);

    // With a camera: scale times zoom, centre moved by the pan.
    Solitaire::SolitaireCamera camera(2.0f, 0.5f);
    camera.setView(Vector2(10.0f, -20.0f), 2.0f);
    card->setScale(0.5f, 0.0f, 0.0f);
    card->getScreenRect(rect, &camera, false);
    EXPECT_EQ(rect, Orvo::FRect(70.0f, 120.0f, 150.0f, 240.0f));

    // A delayed move counts as the target.
    card->moveTo(Vector2(0.0f, 0.0f), 1.0f, 2.0f);
    card->getScreenRect(rect, nullptr, false);
    EXPECT_FLOAT_EQ((rect.x_min + rect.x_max) * 0.5f, 0.0f);
    card->getScreenRect(rect, nullptr, true);
    EXPECT_FLOAT_EQ((rect.x_min + rect.x_max) * 0.5f, 100.0f);
}

// A small table of linked cards:
//
//     C   E      C lies on B; E lies on D
//     B   D      B lies on A; D lies on A too
//       A
//     X          A lies on X
class KarteLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (uint32_t i = 0; i < 6; ++i) cards.push_back(makeTestCard(int32_t(i), 0, i));
        x().addCoveringCard(&a());
        a().addCoveringCard(&b());
        d().addCoveredCard(&a());
        b().addCoveringCard(&c());
        d().addCoveringCard(&e());
    }
    Karte& x() { return *cards[0]; }
    Karte& a() { return *cards[1]; }
    Karte& b() { return *cards[2]; }
    Karte& c() { return *cards[3]; }
    Karte& d() { return *cards[4]; }
    Karte& e() { return *cards[5]; }

    std::vector<Karte::LinkedCard> collect(Karte& from, bool mode, int32_t covered, int32_t covering) {
        std::vector<Karte::LinkedCard> out;
        from.collectLinked(out, mode, covered, covering);
        std::stable_sort(out.begin(), out.end(), [](auto& l, auto& r) { return l.second < r.second; });
        return out;
    }
    std::vector<std::unique_ptr<Karte>> cards;
};

TEST_F(KarteLinksTest, LinksAreKeptOnBothCardsOnce) {
    a().addCoveringCard(&b());
    b().addCoveredCard(&a());
    EXPECT_EQ(a().getCoveringCards(), (std::vector<Karte*>{&b(), &d()}));
    EXPECT_EQ(b().getCoveredCards(), (std::vector<Karte*>{&a()}));
    EXPECT_EQ(d().getCoveredCards(), (std::vector<Karte*>{&a()}));

    b().detachLinks();
    EXPECT_TRUE(b().getCoveredCards().empty());
    EXPECT_EQ(a().getCoveringCards(), (std::vector<Karte*>{&d()}));

    // A card going away takes its links with it.
    cards[4].reset();
    EXPECT_TRUE(a().getCoveringCards().empty());
}

TEST_F(KarteLinksTest, CollectLinked) {
    using L = std::vector<Karte::LinkedCard>;
    // Mode true reaches the whole group, also E through A and D.
    EXPECT_EQ(collect(b(), true, -1, -1), (L{{&b(), 0}, {&a(), 1}, {&c(), 1}, {&x(), 2}, {&d(), 2}, {&e(), 3}}));
    // Mode false only straight below and straight above.
    EXPECT_EQ(collect(b(), false, -1, -1), (L{{&b(), 0}, {&c(), 1}, {&a(), 1}, {&x(), 2}}));
    // A budget of 0 turns its side off; a positive budget counts cards.
    EXPECT_EQ(collect(b(), true, 0, -1), (L{{&b(), 0}, {&c(), 1}}));
    EXPECT_EQ(collect(b(), false, 1, 0), (L{{&b(), 0}, {&a(), 1}}));
    EXPECT_EQ(collect(a(), false, 0, 2), (L{{&a(), 0}, {&b(), 1}, {&d(), 1}}));

    std::vector<Karte::LinkedCard> bases;
    e().getBaseCards(bases);
    EXPECT_EQ(bases, (L{{&x(), 3}}));
    x().getBaseCards(bases);
    EXPECT_EQ(bases, (L{{&x(), 0}}));
}

TEST_F(KarteLinksTest, RelayoutMovesTheGroupByItsOffsets) {
    // Offsets were taken when the links were made: all cards at the origin.
    x().moveTo(Vector2(500.0f, 500.0f), 0.0f, 0.0f);
    x().relayoutLinked(0.0f);
    for (auto& card : cards) EXPECT_EQ(card->getPosition(true), Vector2(500.0f, 500.0f)) << card->getId();

    // Only members of the given set follow.
    b().moveTo(Vector2(0.0f, 0.0f), 0.0f, 0.0f);
    EXPECT_EQ(a().getPosition(true), Vector2(500.0f, 500.0f));
    // Rebuilt offsets follow the targets as they are now.
    b().rebuildLinkOffsets();
    b().relayoutLinkedSet(0.0f, {{&b(), 0}, {&c(), 1}, {&a(), 1}});
    EXPECT_EQ(a().getPosition(true), Vector2(500.0f, 500.0f));
    b().moveTo(Vector2(10.0f, 0.0f), 0.0f, 0.0f);
    b().relayoutLinkedSet(0.0f, {{&b(), 0}, {&c(), 1}});
    EXPECT_EQ(c().getPosition(true), Vector2(510.0f, 500.0f));
    EXPECT_EQ(a().getPosition(true), Vector2(500.0f, 500.0f));
}

TEST_F(KarteLinksTest, DepthStacksRestingOnRestingAndLiftedOnLifted) {
    for (auto& card : cards) card->setStackIndex(10);
    // A card on no pile: its place number + 1, the chain above adds nothing.
    EXPECT_FLOAT_EQ(x().computeDepth(1), 11.0f);
    EXPECT_FLOAT_EQ(c().computeDepth(1), 11.0f);

    // Lifted cards stack on lifted ones, 1000 above.
    b().setSelectionLevel(1);
    c().setSelectionLevel(2);
    EXPECT_FLOAT_EQ(c().computeDepth(1), 11.0f) << "same stamp: the cached depth";
    EXPECT_FLOAT_EQ(c().computeDepth(2), 1011.0f);
    // A moving card is drawn above resting ones, up to 50.
    x().moveTo(Vector2(100.0f, 0.0f), 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(x().computeDepth(3), 61.0f);
    x().holdDepth(1.0f);
    x().update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(x().computeDepth(4), 61.0f) << "held";
}

TEST(KarteRenderTest, TransparentCardsStayOffTheList) {
    auto card = makeTestCard();
    Solitaire::RenderList list(1);
    Solitaire::RenderParams params(nullptr, nullptr);
    card->addToRenderList(params, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.getEntries()[0].depth, card->getDepth());
    card->setAlpha(0.0f, 0.0f, 0.0f);
    list.clear();
    card->addToRenderList(params, list);
    EXPECT_TRUE(list.empty());
}

}  // namespace

namespace {

// The mark's nudge swings from side to side while the state lasts and goes
// back to rest after it. A state whose motion has speed 0 (the built-in
// style gives every SELECT_ state that) must not restart itself without end.
TEST(KarteMarkTest, NudgeSwingsWhileMarkedAndRestsAfter) {
    Solitaire::Style style(L"DEFAULT");
    style.selectMotions[1] = {Vector2(5.0f, 0.0f), 2.0f, 4.0f};  // SELECT_MOVEABLE
    auto card = makeTestCard();
    card->onStyleChanged(&style);

    card->setMouseState(Solitaire::SELECT_ERROR, -10.0f);
    EXPECT_EQ(card->getOffset(true), Vector2());

    card->setMouseState(Solitaire::SELECT_MOVEABLE, 1.0f);
    card->update(0.25f);
    EXPECT_EQ(card->getOffset(true), Vector2(5.0f, 0.0f));
    EXPECT_EQ(card->getOffset(false), Vector2(-5.0f, 0.0f)) << "on to the other side";
    EXPECT_EQ(card->getRotationOffset(true), 2.0f);
    card->update(0.25f);
    EXPECT_EQ(card->getOffset(true), Vector2(-5.0f, 0.0f));
    // The state runs out after its second; the card comes back to rest.
    card->update(0.5f);
    EXPECT_EQ(card->getMouseState(), Solitaire::SELECT_NONE);
    for (int i = 0; i < 30; ++i) card->update(1.0f / 60.0f);
    EXPECT_EQ(card->getOffset(true), Vector2());
    EXPECT_EQ(card->getRotationOffset(true), 0.0f);
}

}  // namespace

namespace {

// Position, angle and scale along a straight line.
class StraightFlightPath : public Solitaire::FlightPath {
public:
    void evaluate(float t, Vector2& position, float& angle, float& scale) const override {
        position = Vector2(100.0f * t, 0.0f);
        angle = 90.0f * t;
        scale = 1.0f + t;
    }
};

TEST(KarteFlightTest, CardFollowsItsPathAfterTheWaitAndEndsTheFlight) {
    auto card = makeTestCard();
    auto flight = std::make_unique<Solitaire::CardFlight>();
    flight->path = std::make_shared<StraightFlightPath>();
    flight->waitTime = 0.2f;
    flight->speed = 2.0f;
    flight->flags = Solitaire::CardFlight::FOLLOW_POSITION | Solitaire::CardFlight::FOLLOW_ROTATION |
                    Solitaire::CardFlight::FOLLOW_SCALE | Solitaire::CardFlight::MULTIPLY_SCALE;
    card->setScale(0.5f, 0.0f, 0.0f);
    card->setFlight(std::move(flight));
    EXPECT_EQ(card->getFlight()->scaleFactor, 0.5f) << "recorded from the card";

    card->update(0.1f);
    EXPECT_EQ(card->getPosition(true), Vector2());
    card->update(0.1f);  // the wait is over: 0.2 of the way
    EXPECT_NEAR(card->getPosition(true).x, 20.0f, 1e-4f);
    EXPECT_NEAR(card->getRotation(true), 18.0f, 1e-4f);
    EXPECT_NEAR(card->getScale(true), 1.2f * 0.5f, 1e-5f);
    card->update(0.5f);
    EXPECT_NEAR(card->getPosition(true).x, 100.0f, 1e-4f);
    EXPECT_EQ(card->getFlight(), nullptr);
}

TEST(KarteStyleTest, CardTakesTheSizeOfANewCurrentCardSet) {
    orvo::testing::resetAllForTests();
    {
        auto card = makeTestCard();
        Orvo::XMLNode node(L"KARTENSET");
        node.addAttribute(L"NAME", L"SMALL");
        node.addAttribute(L"DEFAULT_SIZE", L"50 70");
        auto set = Orvo::Ref<Solitaire::Kartenset>::adopt(new Solitaire::Kartenset(node));
        Solitaire::StyleManager::getInstance().setKartenset(set.get());
        EXPECT_EQ(card->getSize(), Vector2(50.0f, 70.0f));
        EXPECT_EQ(card->getKartenset(), set.get());
        // A card made now takes the current one at once.
        EXPECT_EQ(makeTestCard()->getKartenset(), set.get());
    }
    orvo::testing::resetAllForTests();
}

}  // namespace
