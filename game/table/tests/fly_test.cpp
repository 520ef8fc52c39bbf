// Flight paths: reading the paths, the spline a sub-path becomes, and the
// launch that hands every card its sub-path, wait and speed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "game/table/flight/fly_splines.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/game_style.h"
#include "pile_fixture.h"

namespace {

using platform::math::Vector2;
using Solitaire::FlySpline;
using Solitaire::Karte;
using Solitaire::Kartenmanager;
using Solitaire::Kartenstapel;

// Reads flight paths from text, then checks the splines they give and the flight state a launch
// hands to each card. The nodes become entries of the static FlySpline list; a launch takes the
// cards off the manager's piles and gives each a path, a wait and a speed. Piles must therefore be
// registered and filled before the launch. The list owns the paths, so a reference from flight()
// is good only until the list is cleared.
class FlyTest : public pile_test::PileFixture {
protected:
    void SetUp() override { setUpTable(); }

    // Reads one FLY_SPLINE node into the list and returns it.
    FlySpline& flight(const std::wstring& text) {
        // The text may hold several FLY_SPLINE nodes, and the last one read is returned. It needs
        // at least one, or back() would be called on an empty list.
        Orvo::XMLNode root;
        EXPECT_TRUE(Orvo::loadConfigText(root, L"<FLY_SPLINES>" + text + L"</FLY_SPLINES>"));
        FlySpline::loadList(root);
        return *FlySpline::getList().back();
    }
    // A pile of count face-up cards, registered with the card manager; the
    // cards in the order they were laid (the last on top).
    std::vector<Karte*> pileOf(int count) {
        Kartenstapel* p = readPile(L"<STAPEL NAME=\"P" + std::to_wstring(piles.size()) + L"\"><ANORDNUNG/></STAPEL>");
        // The launch walks the manager's piles, so an unregistered pile would keep its cards and
        // the flight checks would find none.
        registerPile(p);
        std::vector<Karte*> laid;
        for (int i = 0; i < count; ++i) {
            // The first argument runs from 0 to 12 and the second moves on every 13 cards, so 52
            // cards are all different; after that they repeat.
            Karte* c = card(i % 13, i / 13 % 4);
            EXPECT_TRUE(p->addCard(c, nullptr, true, false));
            laid.push_back(c);
        }
        return laid;
    }
    // For tests that look only at the cards and the duration; the start cues are dropped.
    float launch(const FlySpline& f) {
        std::vector<Kartenmanager::PendingSound> sounds;
        return launch(f, sounds);
    }
    float launch(const FlySpline& f, std::vector<Kartenmanager::PendingSound>& sounds) {
        // Returns the duration the launch reports. The camera is null, so these launches must work
        // without a view.
        return Kartenmanager::launchFlight(f, nullptr, Kartenmanager::getInstance()->getPiles(), sounds);
    }
};

// Two sub-paths: 1 s and 0.5 s of flight, the first spreading its cards over
// 2 s.
const wchar_t* const TWO_PATHS =
    LR"(
    <KARTEN_FLY_SPLINE WAIT_TIMER_MAX="2" ALONG_SPEED="1">
        <CONTROL_POINT X="0" Y="0"/> <CONTROL_POINT X="1" Y="1"/> </KARTEN_FLY_SPLINE>
    <KARTEN_FLY_SPLINE ALONG_SPEED="2">
        <CONTROL_POINT X="1" Y="0"/> <CONTROL_POINT X="0" Y="1"/> </KARTEN_FLY_SPLINE>)";

TEST_F(FlyTest, ReadsPathsAndSubPaths) {
    FlySpline& f = flight(
        LR"(<FLY_SPLINE NAME="WIN" USE_MODULO="1" START_AT_PARAM_LAST="0.5">
        <KARTEN_FLY_SPLINE WAIT_TIMER_MAX="3" CONSTANT_END_TIME="2" TO_SPEED="0.25" ALONG_SPEED="4"
                           PARAMS="USE_ROT MULT_SCALE NONSENSE">
            <CONTROL_POINT X="0.5" Y="0.25" ROT="90" SCALE="2"/> <CONTROL_POINT/> </KARTEN_FLY_SPLINE>
        <KARTEN_FLY_SPLINE ALONG_SPEED="0"/> </FLY_SPLINE>
        <FLY_SPLINE NAME="PLAIN"/>)");
    // One call read both nodes, so f is PLAIN, the last, and WIN has to be found by name.
    ASSERT_EQ(FlySpline::getList().size(), 2u);
    EXPECT_EQ(FlySpline::find(L"WIN"), FlySpline::getList()[0].get());
    EXPECT_EQ(&f, FlySpline::find(L"PLAIN"));
    EXPECT_EQ(FlySpline::find(L"NONE"), nullptr);

    const FlySpline& win = *FlySpline::find(L"WIN");
    EXPECT_TRUE(win.useModulo);
    EXPECT_FLOAT_EQ(win.startAtParamLast, 0.5f);
    ASSERT_EQ(win.paths.size(), 2u);
    const Solitaire::FlyPath& p = win.paths[0];
    EXPECT_FLOAT_EQ(p.waitTimeMax, 3.0f);
    EXPECT_TRUE(p.constantEndTime);
    EXPECT_FLOAT_EQ(p.toSpeed, 0.25f);
    EXPECT_FLOAT_EQ(p.alongSpeed, 4.0f);
    // Giving PARAMS replaces the default USE_POS instead of adding to it, and the unknown word is
    // skipped.
    EXPECT_EQ(p.flags, Solitaire::FLY_USE_ROT | Solitaire::FLY_MULT_SCALE);
    ASSERT_EQ(p.controlPoints.size(), 2u);
    EXPECT_EQ(p.controlPoints[0], (std::array<float, 4>{0.5f, 0.25f, 90.0f, 2.0f}));
    // Missing attributes read as 0, the scale included; a control point does not default to scale
    // 1.
    EXPECT_EQ(p.controlPoints[1], (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
    // Defaults, and a speed of 0 that would never arrive read as 1.
    const Solitaire::FlyPath& q = win.paths[1];
    EXPECT_FLOAT_EQ(q.alongSpeed, 1.0f);
    EXPECT_EQ(q.flags, Solitaire::FLY_USE_POS);
    EXPECT_FALSE(q.constantEndTime);

    EXPECT_FALSE(f.useModulo);
    EXPECT_FLOAT_EQ(f.startAtParamLast, 1.0f);
    EXPECT_TRUE(f.paths.empty());
}

TEST_F(FlyTest, SplineRunsThroughTheViewInTableCoordinates) {
    FlySpline& f = flight(
        LR"(<FLY_SPLINE NAME="F"> <KARTEN_FLY_SPLINE>
        <CONTROL_POINT X="0" Y="0" ROT="0" SCALE="1"/> <CONTROL_POINT X="1" Y="0.5" ROT="90" SCALE="3"/>
        </KARTEN_FLY_SPLINE> </FLY_SPLINE>)");
    Solitaire::SolitaireCamera camera(1.0f, 1.0f);
    camera.setView(Vector2(10.0f, 20.0f), 0.5f);
    Solitaire::SplineFlightPath path(f.paths[0].createSpline(&camera));
    Vector2 at;
    float angle = 0.0f, scale = 0.0f;
    path.evaluate(0.0f, at, angle, scale);
    EXPECT_NEAR(at.x, 10.0f, 1e-3f);
    EXPECT_NEAR(at.y, 20.0f, 1e-3f);
    EXPECT_NEAR(angle, 0.0f, 1e-3f);
    EXPECT_NEAR(scale, 1.0f, 1e-3f);
    path.evaluate(1.0f, at, angle, scale);
    // Control points are fractions of the view, which spans 512 by 384 table units here and starts
    // at (10, 20). X = 1 adds 512 and Y = 0.5 adds 192, while rotation and scale pass through
    // unchanged.
    EXPECT_NEAR(at.x, 10.0f + 512.0f, 1e-2f);
    EXPECT_NEAR(at.y, 20.0f + 192.0f, 1e-2f);
    EXPECT_NEAR(angle, 90.0f, 1e-2f);
    EXPECT_NEAR(scale, 3.0f, 1e-3f);
}

TEST_F(FlyTest, BlocksFlyOneAfterAnother) {
    FlySpline& f = flight(L"<FLY_SPLINE NAME=\"F\">" + std::wstring(TWO_PATHS) + L"</FLY_SPLINE>");
    std::vector<Karte*> laid = pileOf(52);
    // A block lasts its wait spread plus one flight, 1 / ALONG_SPEED: 2 + 1 = 3 s, then 0 + 0.5 s.
    // The launch returns the sum, 3.5 s.
    const float d0 = 2.0f + 1.0f, d1 = 0.5f;
    EXPECT_FLOAT_EQ(launch(f), d0 + d1);
    // The top card flies first: launch index i is 51 - laid index.
    const Solitaire::FlightPath* first = laid[51]->getFlight()->path.get();
    for (int i = 0; i < 52; ++i) {
        const Karte* c = laid[static_cast<size_t>(51 - i)];
        ASSERT_NE(c->getFlight(), nullptr);
        EXPECT_EQ(c->getPile(), nullptr);
        const Solitaire::CardFlight& state = *c->getFlight();
        // 52 cards on two paths make blocks of 26. Waits divide by 26.5, the share plus a half, so
        // the last card of the first block waits 25 / 26.5 * 2 = 1.89 s and stays below the
        // maximum of 2.
        if (i < 26) {
            // Cards of one block share a single path object; only wait and speed are their own.
            EXPECT_EQ(state.path.get(), first) << i;
            EXPECT_FLOAT_EQ(state.waitTime, static_cast<float>(i) / 26.5f * 2.0f) << i;
            EXPECT_FLOAT_EQ(state.speed, 1.0f);
        } else {
            EXPECT_NE(state.path.get(), first) << i;
            // The second path has no spread of its own, so its cards all wait out the whole first
            // block and leave together.
            EXPECT_FLOAT_EQ(state.waitTime, d0) << i;
            EXPECT_FLOAT_EQ(state.speed, 2.0f);
        }
    }
    EXPECT_TRUE(piles[0]->getCards(true, true).empty());
}

TEST_F(FlyTest, ModuloDealsInTurnAndFliesAtOnce) {
    FlySpline& f = flight(L"<FLY_SPLINE NAME=\"F\" USE_MODULO=\"1\">" + std::wstring(TWO_PATHS) + L"</FLY_SPLINE>");
    // Two piles: they take turns, each giving its top card.
    std::vector<Karte*> a = pileOf(26);
    std::vector<Karte*> b = pileOf(26);
    EXPECT_FLOAT_EQ(launch(f), 3.0f / 2.0f);
    // The launch order is a[25], b[25], a[24], b[24] and so on. With two paths dealt in turn, all
    // of pile a lands on the first path and all of pile b on the second.
    const Solitaire::FlightPath* first = a[25]->getFlight()->path.get();
    for (size_t j = 0; j < 26; ++j) {
        EXPECT_EQ(a[25 - j]->getFlight()->path.get(), first) << j;
        EXPECT_NE(b[25 - j]->getFlight()->path.get(), first) << j;
        EXPECT_FLOAT_EQ(a[25 - j]->getFlight()->waitTime, static_cast<float>(j) / 26.5f * 2.0f);
        // No earlier block is added to the wait, and the second path has no spread, so its cards
        // leave at once.
        EXPECT_FLOAT_EQ(b[25 - j]->getFlight()->waitTime, 0.0f);
    }
}

TEST_F(FlyTest, ConstantEndTimeSpeedsLaterCardsUpButStaysFinite) {
    FlySpline& f = flight(
        LR"(<FLY_SPLINE NAME="F"> <KARTEN_FLY_SPLINE WAIT_TIMER_MAX="4" ALONG_SPEED="0.5"
        CONSTANT_END_TIME="1"> <CONTROL_POINT/> <CONTROL_POINT X="1"/> </KARTEN_FLY_SPLINE> </FLY_SPLINE>)");
    std::vector<Karte*> laid = pileOf(4);  // 4.5 cards a path: waits 0, 0.89, 1.78, 2.67
    // Waits stop counting in the duration, which is the flight alone.
    EXPECT_FLOAT_EQ(launch(f), 2.0f);
    for (size_t i = 0; i < 4; ++i) {
        const Solitaire::CardFlight& state = *laid[3 - i]->getFlight();
        const float wait = static_cast<float>(i) / 4.5f * 4.0f;
        EXPECT_FLOAT_EQ(state.waitTime, wait);
        // A waiting card gets the time left to fly in: after 0.89 s it has 1.11 s and flies at
        // 0.9, after 1.78 s it has 0.22 s and flies at 4.5. The last waits 2.67 s, where the same
        // sum would give a negative speed.
        if (wait < 2.0f) {
            EXPECT_NEAR(state.waitTime + 1.0f / state.speed, 2.0f, 1e-4f) << "arrives with the first";
        } else {
            // Waited past the arrival: a short flight, never an infinite or
            // negative speed.
            EXPECT_TRUE(std::isfinite(state.speed));
            EXPECT_GT(state.speed, 0.0f);
        }
    }
}

TEST_F(FlyTest, StartCuesOnePerFourteenCards) {
    auto* style = new Solitaire::GameStyle(std::wstring(L"FLY_GAME_STYLE"));
    style->soundCues[Solitaire::SOUND_KARTEN_FLY_START] = L"FLY";
    Kartenmanager::getInstance()->useGameStyle(style);
    // The test gives up its own reference while the launches below still read the cue, so the
    // manager's reference keeps the style alive until useGameStyle(nullptr).
    style->release();
    // Whole fourteens count, rounded down: 27 cards still give one cue, 28 give two.
    for (const auto& [count, expected] : std::vector<std::pair<int, size_t>>{{13, 0}, {14, 1}, {27, 1}, {28, 2}}) {
        // Frees the path of the previous round, so each round has to take its own reference from
        // flight().
        FlySpline::getList().clear();
        FlySpline& f = flight(L"<FLY_SPLINE NAME=\"F\">" + std::wstring(TWO_PATHS) + L"</FLY_SPLINE>");
        pileOf(count);
        std::vector<Kartenmanager::PendingSound> sounds;
        const float total = launch(f, sounds);
        ASSERT_EQ(sounds.size(), expected) << count;
        for (size_t j = 0; j < sounds.size(); ++j) {
            EXPECT_EQ(sounds[j].cue, L"FLY");
            // Cues are spread evenly from the start and none falls on the end: two cues over 3.5 s
            // sound at 0 and 1.75 s.
            EXPECT_FLOAT_EQ(sounds[j].delay, static_cast<float>(j) / static_cast<float>(expected) * total);
        }
        // Takes the piles off the manager so that the next launch counts only its own cards.
        for (Kartenstapel* p : piles) Kartenmanager::getInstance()->removePile(p);
    }
    Kartenmanager::getInstance()->useGameStyle(nullptr);
}

TEST_F(FlyTest, NothingToFlyIsHarmless) {
    std::vector<Karte*> laid = pileOf(3);
    EXPECT_FLOAT_EQ(Kartenmanager::getInstance()->flyCards(L"NO_SUCH_PATH"), 0.0f);
    // No sub-path: nothing to divide by, no card moves.
    flight(L"<FLY_SPLINE NAME=\"EMPTY\"/>");
    EXPECT_FLOAT_EQ(Kartenmanager::getInstance()->flyCards(L"EMPTY"), 0.0f);
    for (Karte* c : laid) {
        EXPECT_EQ(c->getFlight(), nullptr);
        EXPECT_EQ(c->getPile(), piles[0]);
    }
    // A table without cards: the paths' time, no cue.
    for (Karte* c : laid) piles[0]->removeCard(c);
    flight(L"<FLY_SPLINE NAME=\"F\">" + std::wstring(TWO_PATHS) + L"</FLY_SPLINE>");
    // The time comes from the paths alone, (2 + 1) + 0.5 s, so it does not depend on any card
    // flying.
    EXPECT_FLOAT_EQ(Kartenmanager::getInstance()->flyCards(L"F"), 3.5f);
}

TEST_F(FlyTest, RotationOnlyPathTurnsTheCardInPlace) {
    FlySpline& f = flight(
        LR"(<FLY_SPLINE NAME="F"> <KARTEN_FLY_SPLINE PARAMS="USE_ROT">
        <CONTROL_POINT X="0" Y="0" ROT="0"/> <CONTROL_POINT X="1" Y="1" ROT="180"/> </KARTEN_FLY_SPLINE> </FLY_SPLINE>)");
    std::vector<Karte*> laid = pileOf(1);
    const Vector2 before = laid[0]->getPosition(true);
    // A single card has launch index 0 and thus no wait, and the speed defaults to 1. The update
    // of 0.5 s below therefore takes it halfway along the path.
    launch(f);
    ASSERT_NE(laid[0]->getFlight(), nullptr);
    Vector2 at;
    float angle = 0.0f, size = 0.0f;
    laid[0]->getFlight()->path->evaluate(0.5f, at, angle, size);
    EXPECT_GT(angle, 10.0f);
    laid[0]->update(0.5f);
    // The control points do move from corner to corner, but without USE_POS the card takes only
    // the angle from the path.
    EXPECT_EQ(laid[0]->getPosition(true), before);
    EXPECT_GT(laid[0]->getRotation(true), 10.0f);
}

}  // namespace
