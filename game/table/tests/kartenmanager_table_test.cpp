// The card manager's render list, lock report and per-frame update on a
// small table of real piles and cards.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/table/cards/card_flight.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/game_style.h"
#include "game/table/style/style.h"
#include "pile_fixture.h"

namespace {

using platform::math::Vector2;
using platform::math::Vector4;
using Solitaire::Kartenmanager;

class TableRecorder : public sigslot::has_slots<> {
public:
    void onLocks(const Vector4& locks) { shown.push_back(locks); }
    void onTooltip(const std::wstring& text, const bool& show) { tooltips.emplace_back(text, show); }
    std::vector<Vector4> shown;
    std::vector<std::pair<std::wstring, bool>> tooltips;
};

class KartenmanagerTableTest : public pile_test::PileFixture {
protected:
    void SetUp() override {
        setUpTable();
        manager = Kartenmanager::getInstance();
        manager->camera = &camera;
    }
    void TearDown() override {
        manager->camera = nullptr;
        manager->removeAllCards();
    }
    // Piles and cards the manager lists (it shares the fixture's).
    Solitaire::Kartenstapel* pile(const std::wstring& text) {
        Solitaire::Kartenstapel* p = readPile(text);
        registerPile(p);
        return p;
    }
    Solitaire::Karte* managedCard(int32_t rank) {
        Solitaire::Karte* c = card(rank, 0);
        manager->addCard(Orvo::Ref<Solitaire::Karte>(c));
        return c;
    }
    std::vector<std::wstring> names(const Solitaire::RenderList& list) {
        std::vector<std::wstring> out;
        for (const auto& entry : list.getEntries()) out.push_back(entry.object->getName());
        return out;
    }

    Kartenmanager* manager = nullptr;
    Solitaire::SolitaireCamera camera{2.0f, 0.5f};
};

TEST_F(KartenmanagerTableTest, RenderListFollowsTheFlagsAndTheViewFixedRules) {
    pile(LR"(<STAPEL NAME="PLAIN"> <ANORDNUNG/> </STAPEL>)");
    pile(LR"(<STAPEL NAME="HIDDEN" DRAW_STAPEL="0"> <ANORDNUNG/> </STAPEL>)");
    Solitaire::Kartenstapel* fixed = pile(LR"(<STAPEL NAME="FIXED"> <ANORDNUNG/> </STAPEL>)");
    pile(LR"(<STAPEL NAME="FIXED_CLICK" CLICK_ON_LEER="STAPEL_MISCHEN"> <ANORDNUNG/> </STAPEL>)");
    manager->dynamicPiles = {{L"FIXED", {}, 0.5f, 1.0f, false, false}, {L"FIXED_CLICK", {}, 0.5f, 1.0f, false, false}};
    Solitaire::Karte* shown = managedCard(0);
    Solitaire::Karte* faded = managedCard(1);
    faded->setAlpha(0.0f, 0.0f, 0.0f);

    Solitaire::RenderParams params(nullptr, &camera);
    Solitaire::RenderList list;
    manager->buildRenderList(params, list);
    // An empty view-fixed pile that may not be drawn empty and has nothing
    // to do on a click stays off; a pile without DRAW_STAPEL never enters.
    EXPECT_EQ(names(list), (std::vector<std::wstring>{L"PLAIN", L"FIXED_CLICK", shown->getName()}));

    fixed->addCard(managedCard(2), nullptr, true, false);
    params.flags = Solitaire::RENDER_PILES;
    list.clear();
    manager->buildRenderList(params, list);
    EXPECT_EQ(names(list), (std::vector<std::wstring>{L"PLAIN", L"FIXED", L"FIXED_CLICK"}));
}

// Two builds in the same millisecond must not share the depths: a card lifted
// between them is drawn above the rest at once.
TEST_F(KartenmanagerTableTest, EveryBuildComputesDepthsAfresh) {
    Solitaire::Karte* c = managedCard(0);
    c->moveTo(Vector2(10.0f, 10.0f), 0.0f, 0.0f);
    Solitaire::RenderParams params(nullptr, &camera);
    params.flags = Solitaire::RENDER_CARDS;
    Solitaire::RenderList first, second;
    manager->buildRenderList(params, first);
    c->setSelectionLevel(1);
    manager->buildRenderList(params, second);
    EXPECT_NE(first.getStamp(), second.getStamp());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FLOAT_EQ(second.getEntries()[0].depth, first.getEntries()[0].depth + 1000.0f);
}

TEST_F(KartenmanagerTableTest, LockReportTakesTheLargestOfEachLock) {
    TableRecorder recorder;
    manager->locksShown.connect(&recorder, &TableRecorder::onLocks);
    managedCard(0);
    manager->reportLockedCards();
    EXPECT_TRUE(recorder.shown.empty()) << "no card locked, no report";

    managedCard(1)->setLocks(Vector4(0.5f, 0.0f, 1.0f, 0.0f), 0.0f, 0.0f);
    // A lock change that waits for its delay counts with its target.
    managedCard(2)->setLocks(Vector4(1.0f, 0.25f, 0.0f, 0.0f), 1.0f, 3.0f);
    manager->reportLockedCards();
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0], Vector4(1.0f, 0.25f, 1.0f, 0.0f));
}

TEST_F(KartenmanagerTableTest, UpdateRunsClocksCuesAndTheSettleWait) {
    Solitaire::Karte* c = managedCard(0);
    c->moveTo(Vector2(100.0f, 0.0f), 1.0f, 0.0f);
    manager->pendingSounds = {{0.5f, L"A"}, {0.25f, L"B"}};
    manager->money = 1.0f;
    manager->scoreMinus = 0.0f;
    manager->settlePending = true;
    manager->settleDelay = 0.5f;
    // The settlement must not end the game, or the clocks stop: one card is
    // allowed off the goals, and no move left is no loss.
    manager->cardsNotInGoal = 1;
    manager->autoCheckEnd = false;
    const float decay = manager->getGameStyle() ? manager->getGameStyle()->scoreDownMultiplier : 1.0f;

    // A tutorial menu: the game step is 0, the clocks and the settle wait
    // stand still while the card moves and the cues count down.
    manager->update(0.0, 0.25, Vector2());
    EXPECT_EQ(manager->getTime(), 0.0f);
    EXPECT_EQ(manager->getScoreMinus(), 0.0f);
    EXPECT_EQ(manager->settleDelay, 0.5f);
    EXPECT_GT(c->getPosition(true).x, 0.0f);
    // A cue whose delay is exactly 0 waits for the next step.
    ASSERT_EQ(manager->pendingSounds.size(), 2u);
    EXPECT_EQ(manager->pendingSounds[1].delay, 0.0f);

    manager->update(0.25, 0.25, Vector2());
    ASSERT_EQ(manager->pendingSounds.size(), 1u);
    EXPECT_EQ(manager->pendingSounds[0].cue, L"A");
    EXPECT_FLOAT_EQ(manager->getTime(), 0.25f);
    EXPECT_FLOAT_EQ(manager->getScoreMinus(), -0.25f * decay);
    EXPECT_TRUE(manager->settlePending);

    // Money stops at 0; the time part of the score keeps falling.
    for (int i = 0; i < 40; ++i) manager->update(0.25, 0.25, Vector2());
    EXPECT_EQ(manager->getMoney(), 0.0f);
    EXPECT_FLOAT_EQ(manager->getScoreMinus(), -10.25f * decay);
    EXPECT_FALSE(manager->settlePending);
    EXPECT_EQ(manager->settleDelay, -1.0f);
    EXPECT_NEAR(manager->getShownMoney(), 0.0f, 1e-3f);
}

// Cards whose last step left nothing to carry on are not stepped, and the
// table leaves out its cards' walk while all of them rest: every way a
// resting card starts to change must still be stepped at the next update.
// Each case starts one change on a card that has come to rest beside
// another resting card, then takes one update of the table, driven as the
// game drives it.
TEST_F(KartenmanagerTableTest, UpdateStepsEveryChangeStartedOnARestingCard) {
    using Solitaire::Karte;
    struct Case {
        const char* name;
        std::function<void(Karte&, Karte&)> start;  // the card, the other card
        std::function<bool(Karte&)> stepped;        // what one update of 0.25 s shows
    };
    const Vector4 some(1.0f, 0.5f, 0.25f, 0.0f);
    // A style whose mark nudges and turns the card (kept for the cards'
    // whole life).
    static Solitaire::Style nudging(L"DEFAULT");
    nudging.selectMotions[1] = {Vector2(5.0f, 0.0f), 2.0f, 4.0f};  // SELECT_MOVEABLE
    const Case cases[] = {
        {"move", [](Karte& c, Karte&) { c.moveTo(Vector2(100.0f, 0.0f), 1.0f, 0.0f); },
         [](Karte& c) { return c.getPosition(true).x > 0.0f; }},
        {"fade", [](Karte& c, Karte&) { c.setAlpha(0.0f, 1.0f, 0.0f); },
         [](Karte& c) { return c.getAlpha(true) < 1.0f; }},
        {"turn", [](Karte& c, Karte&) { c.setRotation(45.0f, 1.0f, 0.0f, false); },
         [](Karte& c) { return c.getRotation(true) > 0.0f; }},
        {"scale", [](Karte& c, Karte&) { c.setScale(2.0f, 1.0f, 0.0f); },
         [](Karte& c) { return c.getScale(true) > 1.0f; }},
        {"flip", [](Karte& c, Karte&) { c.setFaceUp(false, 1.0f, 0.0f); },
         [](Karte& c) { return c.getFaceUpAmount(true) < 1.0f; }},
        {"locks", [&](Karte& c, Karte&) { c.setLocks(some, 1.0f, 0.0f); },
         [](Karte& c) { return c.getLocks(true).x > 0.0f; }},
        {"keys", [&](Karte& c, Karte&) { c.setKeys(some, 1.0f, 0.0f); },
         [](Karte& c) { return c.getKeys(true).x > 0.0f; }},
        {"delayed move", [](Karte& c, Karte&) { c.moveTo(Vector2(100.0f, 0.0f), 0.0f, 0.1f); },
         [](Karte& c) { return c.getPosition(true).x == 100.0f && c.getAnimationDelay() <= 0.0f; }},
        {"delay set alone", [](Karte& c, Karte&) { c.setAnimationDelay(0.1f, 0); },
         [](Karte& c) { return c.getAnimationDelay() <= 0.0f; }},
        {"delayed hide", [](Karte& c, Karte&) { c.setVisible(false, 0.1f); }, [](Karte& c) { return !c.isVisible(); }},
        {"timed mark", [](Karte& c, Karte&) { c.setMouseState(Solitaire::SELECT_MOVEABLE, 0.1f); },
         [](Karte& c) { return c.getMouseState() == Solitaire::SELECT_NONE; }},
        {"mark nudge",
         [&](Karte& c, Karte&) {
             c.onStyleChanged(&nudging);
             c.setMouseState(Solitaire::SELECT_MOVEABLE, Solitaire::MOUSE_STATE_FOREVER);
         },
         [](Karte& c) { return c.getOffset(true) != Vector2() && c.getRotationOffset(true) != 0.0f; }},
        {"flight",
         [](Karte& c, Karte&) {
             auto flight = std::make_unique<Solitaire::CardFlight>();
             flight->speed = 10.0f;
             c.setFlight(std::move(flight));
         },
         [](Karte& c) { return c.getFlight() == nullptr; }},
        {"depth hold",
         [](Karte& c, Karte&) {
             c.computeDepth(1);
             c.holdDepth(0.1f);
             c.setSelectionLevel(1);
         },
         [](Karte& c) { return c.computeDepth(2) >= 1000.0f; }},
        {"a running scale swapped in",
         [](Karte& c, Karte& other) {
             other.setScale(2.0f, 1.0f, 0.0f);
             c.swapPlaceState(other);
         },
         [](Karte& c) { return c.getScale(true) > 1.0f; }},
        {"a running scale swapped in by the other card",
         [](Karte& c, Karte& other) {
             other.setScale(2.0f, 1.0f, 0.0f);
             other.swapPlaceState(c);
         },
         [](Karte& c) { return c.getScale(true) > 1.0f; }},
    };
    const Vector2 away(-1.0e6f, -1.0e6f);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        manager->removeAllCards();
        Karte* c = managedCard(0);
        Karte* other = managedCard(1);
        // A new card runs its values' first ranges for a second.
        for (int i = 0; i < 5; ++i) manager->update(0.0, 0.25, away);
        ASSERT_FALSE(c->isStepping());
        ASSERT_FALSE(other->isStepping());
        test.start(*c, *other);
        EXPECT_FALSE(test.stepped(*c)) << "shows the change before any update";
        manager->update(0.0, 0.25, away);
        EXPECT_TRUE(test.stepped(*c)) << "the update left the card as it was";
    }

    // A change runs on to its end, not for one step only.
    manager->removeAllCards();
    Karte* mover = managedCard(0);
    for (int i = 0; i < 5; ++i) manager->update(0.0, 0.25, away);
    mover->moveTo(Vector2(100.0f, 0.0f), 1.0f, 0.0f);
    for (int i = 0; i < 1000 && mover->getPositionProgress() < 1.0f; ++i) manager->update(0.0, 0.25, away);
    EXPECT_EQ(mover->getPosition(true).x, 100.0f);
    EXPECT_FALSE(mover->isStepping());

    // A card set moving before the table's last walk and given to the table
    // after it is stepped as well.
    manager->removeAllCards();
    managedCard(0);
    Karte* late = card(1, 0);
    late->moveTo(Vector2(100.0f, 0.0f), 1.0f, 0.0f);
    for (int i = 0; i < 5; ++i) manager->update(0.0, 0.25, away);
    manager->addCard(Orvo::Ref<Karte>(late));
    manager->update(0.0, 0.25, away);
    EXPECT_GT(late->getPosition(true).x, 0.0f);
}

// A pile that turns up its free cards lying down (DECKE_TOPKARTE_AUF with
// CLICK_ON_VERDECKT="AUFDECKEN") keeps a look that found none while the
// table rests: every change that leaves a free card lying down must still
// turn it up at the next update. Each case lays a card down under a face-up
// card, lets the table rest, makes one change and takes one update; the
// change hands back the card that must now lie face up.
TEST_F(KartenmanagerTableTest, APileTurnsUpAFreeCardLyingDownAfterTheTableRested) {
    using Solitaire::Karte;
    using Solitaire::Kartenstapel;
    struct Case {
        const char* name;
        std::function<Karte*(Kartenstapel&, Karte& down, Karte& top, Karte& spare)> change;
        int updates = 1;
    };
    const Case cases[] = {
        {"the card above unlinked",
         [](Kartenstapel&, Karte& down, Karte& top, Karte&) {
             top.detachLinks();
             return &down;
         }},
        {"the card above taken off the pile",
         [](Kartenstapel& pile, Karte& down, Karte& top, Karte&) {
             pile.removeCard(&top);
             return &down;
         }},
        {"a card put into the arrangement lying down",
         [](Kartenstapel& pile, Karte&, Karte&, Karte& spare) {
             pile.getRootAnordnung()->insertCard(&spare);
             return &spare;
         }},
        {"a card put into the arrangement's list in place",
         [](Kartenstapel& pile, Karte&, Karte&, Karte& spare) {
             pile.getRootAnordnung()->cards().push_back(&spare);
             return &spare;
         }},
        {"the free card turned face down",
         [](Kartenstapel&, Karte&, Karte& top, Karte&) {
             top.setFaceUp(false, 0.0f, 0.0f);
             return &top;
         }},
        // Turned up only once it has arrived, which changes no count.
        {"a card lying down that arrives",
         [](Kartenstapel& pile, Karte&, Karte&, Karte& spare) {
             pile.getRootAnordnung()->insertCard(&spare);
             spare.moveTo(Vector2(50.0f, 0.0f), 1.0f, 0.0f);
             return &spare;
         },
         400},
        // A long move whose last blend, start + (end - start), lands a
        // rounding step beside its target: the card has arrived all the
        // same.
        {"a card lying down whose move lands beside its target",
         [](Kartenstapel& pile, Karte&, Karte&, Karte& spare) {
             spare.moveTo(Vector2(324.084381f, -1255.22949f), 0.0f, 0.0f);
             pile.getRootAnordnung()->insertCard(&spare);
             spare.moveTo(Vector2(181.651047f, 373.302032f), 1.0f, 0.0f);
             return &spare;
         },
         400},
    };
    const Vector2 away(-1.0e6f, -1.0e6f);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        manager->removeAllCards();
        Kartenstapel* column =
            pile(LR"(<STAPEL NAME="COL" DECKE_TOPKARTE_AUF="1" CLICK_ON_VERDECKT="AUFDECKEN"> <ANORDNUNG/> </STAPEL>)");
        Karte* down = card(0, 0, false);
        Karte* top = card(1, 0, true);
        Karte* spare = card(2, 0, false);
        for (Karte* c : {down, top, spare}) manager->addCard(Orvo::Ref<Karte>(c));
        column->getRootAnordnung()->insertCard(down);
        column->getRootAnordnung()->insertCard(top);
        down->addCoveringCard(top);
        for (int i = 0; i < 8; ++i) manager->update(0.25, 0.25, away);
        ASSERT_FALSE(down->isFaceUp());
        ASSERT_TRUE(top->isFaceUp());
        Karte* freed = test.change(*column, *down, *top, *spare);
        ASSERT_FALSE(freed->isFaceUp());
        for (int i = 0; i < test.updates && !freed->isFaceUp(); ++i) manager->update(0.25, 0.25, away);
        EXPECT_TRUE(freed->isFaceUp()) << "still lying down after the updates";
    }
}

// Such a pile turns a free card lying down only once the card stays where
// it is: not while it moves, waits to move or flies.
TEST_F(KartenmanagerTableTest, APileTurnsUpAFreeCardLyingDownOnlyOnceItStopsMoving) {
    using Solitaire::Karte;
    struct Case {
        const char* name;
        std::function<void(Karte&)> start;
    };
    const Case cases[] = {
        {"a move", [](Karte& c) { c.moveTo(Vector2(50.0f, 0.0f), 1.0f, 0.0f); }},
        {"a move waiting for its delay", [](Karte& c) { c.moveTo(Vector2(50.0f, 0.0f), 1.0f, 0.5f); }},
        {"a flight",
         [](Karte& c) {
             auto flight = std::make_unique<Solitaire::CardFlight>();
             flight->waitTime = 0.5f;
             c.setFlight(std::move(flight));
         }},
    };
    const Vector2 away(-1.0e6f, -1.0e6f);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        manager->removeAllCards();
        Solitaire::Kartenstapel* column =
            pile(LR"(<STAPEL NAME="COL" DECKE_TOPKARTE_AUF="1" CLICK_ON_VERDECKT="AUFDECKEN"> <ANORDNUNG/> </STAPEL>)");
        Karte* down = card(0, 0, false);
        manager->addCard(Orvo::Ref<Karte>(down));
        test.start(*down);
        column->getRootAnordnung()->insertCard(down);
        manager->update(0.1, 0.1, away);
        EXPECT_FALSE(down->isFaceUp()) << "turned while still on its way";
        for (int i = 0; i < 400 && !down->isFaceUp(); ++i) manager->update(0.1, 0.1, away);
        EXPECT_TRUE(down->isFaceUp()) << "still lying down after it stopped";
    }
}

TEST_F(KartenmanagerTableTest, UpdateWaitsForACameraAndHidesTheTooltipAfterTheGame) {
    TableRecorder recorder;
    manager->tooltipChanged.connect(&recorder, &TableRecorder::onTooltip);
    manager->camera = nullptr;
    manager->update(1.0, 1.0, Vector2());
    EXPECT_EQ(manager->getTime(), 0.0f);

    manager->camera = &camera;
    manager->tooltipText = L"shown";
    manager->status = Solitaire::GAME_WON;
    manager->update(1.0, 1.0, Vector2());
    EXPECT_EQ(manager->getTime(), 0.0f);
    ASSERT_EQ(recorder.tooltips.size(), 1u);
    EXPECT_EQ(recorder.tooltips[0], std::make_pair(std::wstring(), false));
}

}  // namespace

namespace {

TEST_F(KartenmanagerTableTest, HintMarkTellsWhetherAnObjectHasAMoveAndOneToAGoal) {
    Solitaire::Karte* a = managedCard(0);
    Solitaire::Karte* b = managedCard(1);
    Solitaire::Karte* c = managedCard(2);
    manager->legalMoves.resize(3);
    manager->legalMoves[0].object = b;
    manager->legalMoves[1].object = c;
    manager->legalMoves[2].object = c;
    manager->legalMoves[2].goalCount = 1;
    EXPECT_EQ(manager->getHintMark(a), Solitaire::SELECT_MOVEABLE);
    EXPECT_EQ(manager->getHintMark(b), Solitaire::SELECT_HASLEGALMOVE);
    EXPECT_EQ(manager->getHintMark(c), Solitaire::SELECT_HASGOALMOVE);
}

}  // namespace
