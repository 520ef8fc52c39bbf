// The card table's mouse input on a small table: drags that a pile accepts or
// refuses, double clicks, right clicks, presses on face-down cards and empty
// piles, the god powers that wait for a click, and tutorial restrictions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "game/table/render/render_list.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/stats/statistik_manager.h"
#include "game/table/table_services.h"
#include "game/table/tests/table_input_support.h"
#include "game/table/tests/table_moves_support.h"
#include "testing/config_test_helpers.h"

namespace {

using namespace table_moves_test;
using table_input_test::TablePointer;
using table_input_test::Vector2;

// The card manager is a singleton, so each test drives the real manager through TablePointer and
// observes it from outside. The hooks and signals set in SetUp write into the recorder members,
// and the tests compare those with exact lists or counts. The has_slots base is what lets the
// signals connect to member functions.
class TableInputTest : public TableMovesFixture, public sigslot::has_slots<> {
protected:
    void SetUp() override {
        t1 = addPile(L"T1", CLASSIC_COLUMN + LR"( POSITION_REL="0 2")");
        t2 = addPile(L"T2", CLASSIC_COLUMN + LR"( POSITION_REL="3 2")");
        // Both foundations take an ace on their empty place, and the double-click tests expect it
        // on F1, so F1 is added ahead of F2.
        f1 = addPile(L"F1", CLASSIC_FOUNDATION + LR"( POSITION_REL="6 2")");
        f2 = addPile(L"F2", CLASSIC_FOUNDATION + LR"( POSITION_REL="9 2")");
        Kartenmanager& m = manager();
        m.status = GAME_RUNNING;
        // The settlements of these moves neither win nor lose.
        m.autoCheckEnd = false;
        // Only the test about a waiting settlement overrides this, with 1, because it needs the
        // game to be won.
        m.cardsNotInGoal = -1;
        TableReactionHooks& hooks = m.styleReactions.hooks;
        hooks.playCue = [this](const std::wstring& cue) { cues.push_back(cue); };
        // The += creates the entry on its first report, so an absent key means the counter was
        // never reported. Reading with counters[...] in a check also inserts a zero entry, so a
        // test that checks empty() or count() must not read a key that way first.
        hooks.addStatistic = [this](const std::wstring& name, uint32_t n) { counters[name] += n; };
        // A move spawns no particles by default. The particle test puts its own recorders into
        // these two hooks.
        hooks.spawnEmitterOnPath = {};
        hooks.spawnEmitterAttached = {};
        m.inputHooks.countAchievement = [this](const std::wstring& name, double n) { achievements[name] += n; };
        m.objectClicked.connect(this, &TableInputTest::onClicked);
        m.clickModeUsed.connect(this, &TableInputTest::onPowerUsed);
    }
    // The manager outlives the fixture, while the signals and the lambdas in the hooks hold this.
    // All of them have to go before the fixture is destroyed, or the next test's table would call
    // into a dead object.
    void TearDown() override {
        manager().objectClicked.disconnect(this);
        manager().clickModeUsed.disconnect(this);
        manager().styleReactions.hooks = TableReactionHooks{};
        manager().inputHooks = {};
    }

    void onClicked(KartenObjekt& object, const bool& changed) { clicks.emplace_back(&object, changed); }
    void onPowerUsed(const ClickMode& mode) { powers.push_back(mode); }

    // Every pile laid out at once, so positions are where the cards lie.
    void layOut() {
        // Call this after laying cards and before taking any point, since at() and grip() read the
        // positions that the layout gives. Cards laid later need another call.
        for (Kartenstapel* p : manager().getPiles()) p->relayout(nullptr, nullptr);
    }
    // The order is from the bottom card to the top one, so a run that was dropped on a pile shows
    // up at the end of the list.
    std::vector<Karte*> cardsOf(const Kartenstapel* p) const { return p->getCards(true, true); }
    static size_t undoSteps() { return manager().getStepCount(); }

    // As a member it is built before SetUp runs, so the fake clock already ticks when the piles
    // are made. The tick source captures the address of this object, so it must stay in place for
    // the whole test.
    TablePointer pointer;
    std::vector<std::wstring> cues;
    std::map<std::wstring, uint32_t> counters;
    std::map<std::wstring, double> achievements;  // score changes may be negative
    std::vector<std::pair<KartenObjekt*, bool>> clicks;
    std::vector<ClickMode> powers;
};

TEST_F(TableInputTest, DragOntoAPileThatAcceptsMovesTheRunAndCountsIt) {
    Karte* nine = lay(t1, 8, FARBE_HERZ);
    Karte* eight = lay(t1, 7, FARBE_PIK);
    Karte* seven = lay(t1, 6, FARBE_KARO);
    // Ranks count from 0: 0 is an ace, 7 an eight, 8 a nine. The card called ten is laid with 8 as
    // well, so it is a red nine, which takes the black eight.
    Karte* ten = lay(t2, 8, FARBE_KARO);
    // The flag is set beforehand only so that the drop has something to clear.
    eight->setIsWildcard(true);
    layOut();
    const size_t steps = undoSteps();

    // The eight is picked up with the seven on it and dropped on the ten.
    pointer.press(TablePointer::grip(eight));
    ASSERT_EQ(manager().dragCard, eight);
    // The level tells the place in the lifted run: 1 for the card under the pointer, 2 for the one
    // lying on it. The nine below is not part of the run, and after the drop both levels are back
    // at 0.
    EXPECT_EQ(eight->getSelectionLevel(), 1);
    EXPECT_EQ(seven->getSelectionLevel(), 2);
    pointer.moveTo(TablePointer::at(ten));
    pointer.release(TablePointer::at(ten));

    EXPECT_EQ(cardsOf(t1), (std::vector<Karte*>{nine}));
    EXPECT_EQ(cardsOf(t2), (std::vector<Karte*>{ten, eight, seven}));
    EXPECT_FALSE(eight->getIsWildcard()) << "a drop on any other pile than a wildcard pile clears the flag";
    EXPECT_EQ(eight->getSelectionLevel(), 0);
    EXPECT_EQ(seven->getSelectionLevel(), 0);
    EXPECT_EQ(manager().dragCard, nullptr);
    EXPECT_EQ(manager().dragSource, nullptr);
    EXPECT_EQ(undoSteps(), steps + 1) << "one undo step for the move";
    EXPECT_EQ(cues, (std::vector<std::wstring>{L"MOVE"}));
    // MOVED counts cards and KARTEN_MOVED counts moves: dragging the eight with the seven on it
    // gives 2 here and 1 there.
    EXPECT_EQ(counters[L"MOVED"], 2u);
    EXPECT_EQ(counters[L"CLICK"], 1u);
    EXPECT_EQ(achievements[L"KARTEN_MOVED"], 1.0);
    EXPECT_EQ(achievements[L"KARTEN_MOVE_ERROR"], 0.0);
}

TEST_F(TableInputTest, DragFollowsThePointerWithTheRunKeepingItsSpacing) {
    Karte* eight = lay(t1, 7, FARBE_PIK);
    Karte* seven = lay(t1, 6, FARBE_KARO);
    layOut();
    const Vector2 home = TablePointer::at(eight);
    // The grab point is deliberately off the card's centre. If the card were centred on the
    // pointer instead of moved by the pointer's distance, the checks against home + 300 and home +
    // 40 would fail.
    const Vector2 grab = TablePointer::grip(eight) + Vector2(5.0f, 5.0f);
    const Vector2 spacing = TablePointer::at(seven) - TablePointer::at(eight);

    // moveTo measures its delta from this field and press does not set it. Without this line the
    // delta would run from the pointer's earlier place, and the distance counter would not come to
    // 340.
    pointer.pointer = grab;
    pointer.press(grab);
    pointer.moveTo(grab + Vector2(300.0f, 40.0f));

    const Vector2 moved = TablePointer::at(eight);
    EXPECT_FLOAT_EQ(moved.x, home.x + 300.0f);
    EXPECT_FLOAT_EQ(moved.y, home.y + 40.0f);
    EXPECT_NEAR((TablePointer::at(seven) - moved).x, spacing.x, 1e-3f);
    EXPECT_NEAR((TablePointer::at(seven) - moved).y, spacing.y, 1e-3f);
    // moveTo sends one event for x and one for y, and the distances are summed rather than taken
    // as the diagonal: 300 + 40 = 340.
    EXPECT_EQ(counters[L"MOUSE_KM"], 340u) << "each axis adds its distance";
}

TEST_F(TableInputTest, RefusedDropsFlyBackAndOnlyAnotherPileCountsAsAnError) {
    struct Case {
        const char* name;
        bool ontoOtherPile;  // else over empty table
    };
    for (const Case& c : {Case{"onto a pile that refuses", true}, Case{"over empty table", false}}) {
        SCOPED_TRACE(c.name);
        Karte* eight = lay(t1, 7, FARBE_PIK);
        Karte* nine = lay(t2, 8, FARBE_PIK);  // same colour: refused
        layOut();
        const Vector2 home = TablePointer::at(eight);
        const size_t steps = undoSteps();
        cues.clear();
        achievements.clear();
        counters.clear();

        // The second target lies 2000 units straight below the card's own place, so the release
        // finds neither the other column nor any overlap with it.
        pointer.drag(home, c.ontoOtherPile ? TablePointer::at(nine) : Vector2(home.x, home.y + 2000.0f));

        EXPECT_EQ(eight->getPile(), t1);
        EXPECT_FLOAT_EQ(TablePointer::at(eight).x, home.x) << "the run flies back";
        EXPECT_FLOAT_EQ(TablePointer::at(eight).y, home.y);
        EXPECT_EQ(counters[L"MOVED"], 0u);
        EXPECT_EQ(undoSteps(), steps) << "nothing to undo";
        if (c.ontoOtherPile) {
            EXPECT_EQ(cues, (std::vector<std::wstring>{L"ERROR_MOVE"}));
            EXPECT_EQ(achievements[L"KARTEN_MOVE_ERROR"], 1.0);
            EXPECT_EQ(eight->getMouseState(), SELECT_ERROR);
        } else {
            // Its own source takes it back: no sound, no error.
            EXPECT_EQ(achievements[L"KARTEN_MOVE_ERROR"], 0.0);
            EXPECT_TRUE(std::find(cues.begin(), cues.end(), L"ERROR_MOVE") == cues.end());
        }
        // The cards leave their pile first and then the manager, so the next case starts with two
        // empty columns and no leftover cards that could accept or block a drop.
        ASSERT_TRUE(t1->removeCard(eight));
        ASSERT_TRUE(t2->removeCard(nine));
        manager().removeCard(eight);
        manager().removeCard(nine);
    }
}

TEST_F(TableInputTest, ReleasedOverEmptyTableTheRunLandsWhereItOverlapsMost) {
    Karte* eight = lay(t1, 7, FARBE_PIK);
    Karte* nine = lay(t2, 8, FARBE_KARO);
    layOut();
    Orvo::FRect nineRect;
    nine->getScreenRect(nineRect, nullptr, false);
    // Held by its top edge, the eight hangs over the nine while the pointer
    // is above every pile.
    const Vector2 above((nineRect.x_min + nineRect.x_max) * 0.5f, nineRect.y_min - 20.0f);
    Karte* none = nullptr;
    Kartenstapel* nowhere = nullptr;
    // This checks the precondition: a box of 1 by 1 at the pointer hits nothing. Should the layout
    // change so that it hits a pile, the test would no longer prove that the overlap decides.
    ASSERT_EQ(manager().pick(PickRecord{nullptr, Orvo::FRect(above.x, above.y, above.x + 1.0f, above.y + 1.0f), true},
                             none, nowhere, {}),
              0);

    pointer.drag(TablePointer::grip(eight), above);
    EXPECT_EQ(eight->getPile(), t2);
    EXPECT_EQ(counters[L"MOVED"], 1u);
}

TEST_F(TableInputTest, MouseDistanceCountsWholeUnitsAndIgnoresBrokenDeltas) {
    struct Case {
        float delta;
        bool counted;
        uint32_t amount;
    };
    // The distance is the absolute delta cut to whole units, so -7.9 counts as 7, while 0.5 gives
    // 0 and is not reported at all. Infinity, NaN and 1e20 do not fit a uint32_t, and converting
    // them would be undefined behaviour, so they must be dropped before the conversion.
    for (const Case& c : {Case{-7.9f, true, 7u}, Case{0.5f, false, 0u}, Case{INFINITY, false, 0u}, Case{NAN, false, 0u},
                          Case{1e20f, false, 0u}}) {
        SCOPED_TRACE(c.delta);
        counters.clear();
        // The delta is written by hand and onMouseMove called directly, because moveTo would
        // overwrite it with a difference of two points.
        pointer.mouse.lastDeltaX = c.delta;
        const Orvo::OrvoAchse x = Orvo::X_MOVED;
        manager().onMouseMove(pointer.mouse, x, Vector2());
        EXPECT_EQ(counters.count(L"MOUSE_KM") == 1, c.counted);
        if (c.counted) {
            EXPECT_EQ(counters[L"MOUSE_KM"], c.amount);
        }
    }
}

TEST_F(TableInputTest, ParticlesFollowTheDraggedCardMarkMovesAndShowPenalties) {
    std::vector<std::wstring> attached;
    std::vector<std::wstring> dragEvents;
    std::vector<Vector2> pathStarts;
    Kartenmanager& m = manager();
    // These lambdas capture locals of the test body by reference and stay installed until
    // TearDown. Nothing may drive the table between the end of the body and that point.
    m.styleReactions.hooks.spawnEmitterAttached = [&](const std::wstring& name, KartenObjekt&) {
        attached.push_back(name);
    };
    m.styleReactions.hooks.spawnEmitterOnPath = [&](const std::wstring& name, const Vector2& from, const Vector2&,
                                                    float, int32_t) {
        attached.push_back(name);
        pathStarts.push_back(from);
    };
    m.inputHooks.startDragEmitter = [&](const std::wstring& name, KartenObjekt&) { dragEvents.push_back(name); };
    m.inputHooks.endDragEmitter = [&] { dragEvents.push_back(L"end"); };
    m.styleReactions.scorePoint = Vector2(12.0f, 34.0f);
    // The five lies under the eight, so the first drag uncovers it and the double click below can
    // hit it at its centre.
    Karte* five = lay(t1, 4, FARBE_HERZ);  // no pile takes it
    Karte* eight = lay(t1, 7, FARBE_PIK);
    Karte* nine = lay(t2, 8, FARBE_KARO);
    layOut();

    pointer.drag(TablePointer::grip(eight), TablePointer::at(nine));
    EXPECT_EQ(dragEvents, (std::vector<std::wstring>{L"MOVE_EMITTER", L"end"}));
    EXPECT_EQ(attached, (std::vector<std::wstring>{L"MOVED_EMITTER"}));

    attached.clear();
    pointer.doubleClick(TablePointer::at(five));
    EXPECT_EQ(attached, (std::vector<std::wstring>{L"REMOVEPOINTS_EMITTER"}));
    // Unlike attached, this list is not cleared after the drag, so a size of 1 also shows that the
    // successful move started no emitter on a path. The one entry is the penalty, starting at
    // scorePoint.
    ASSERT_EQ(pathStarts.size(), 1u);
    EXPECT_FLOAT_EQ(pathStarts[0].x, 12.0f);
    EXPECT_FLOAT_EQ(pathStarts[0].y, 34.0f);
}

TEST_F(TableInputTest, DropOnAWildcardPileMarksTheCardsAsWildcards) {
    Kartenstapel* wild = addPile(L"G2", LR"(STAPELTYP="WILDCARD" POSITION_REL="0 6")");
    Karte* five = lay(t1, 4, FARBE_HERZ);
    layOut();
    pointer.drag(TablePointer::at(five), TablePointer::at(wild));
    ASSERT_EQ(five->getPile(), wild);
    EXPECT_TRUE(five->getIsWildcard());
}

// A bought joker dragged onto a column, whatever the column's rules, stays
// there until it has carried a card (it used to go straight back to its
// pile, lying free): a card laid on it stays too, and once that card leaves,
// the joker lies free again and goes back to its pile. Undo takes the card
// off and the joker, waiting again, stays.
TEST_F(TableInputTest, ALaidJokerWaitsForACardAndGoesBackOnceItLiesFreeAgain) {
    // The joker pile has to exist before createJokerCard, which puts the new card there.
    Kartenstapel* jokers = addPile(L"G2", LR"(STAPELTYP="JOKER" IS_ZIELSTAPEL="1" POSITION_REL="0 6")");
    Karte* five = lay(t1, 4, FARBE_PIK);
    Karte* four = lay(t1, 3, FARBE_KARO);
    Karte* nine = lay(t2, 8, FARBE_PIK);
    Karte* joker = manager().createJokerCard(FARBE_HERZ, 0);
    ASSERT_NE(joker, nullptr);
    ASSERT_EQ(joker->getPile(), jokers);
    layOut();

    pointer.drag(TablePointer::at(joker), TablePointer::at(nine));
    ASSERT_EQ(joker->getPile(), t2) << "a joker goes onto any card";
    // The settlement is run directly instead of waiting for its delay, so the check right after it
    // sees the joker's final place.
    manager().settleMove(true);
    EXPECT_EQ(joker->getPile(), t2) << "laid out, it waits for a card";
    EXPECT_TRUE(joker->getIsJoker());
    manager().finishMove();
    EXPECT_EQ(manager().settleDelay, -1.0f) << "nothing to collect: no pause";

    // The four and the joker are both red, so an ordinary column rule would refuse this drop. Only
    // the joker makes it possible.
    pointer.drag(TablePointer::grip(four), TablePointer::at(joker));
    ASSERT_EQ(four->getPile(), t2) << "any card goes onto the joker";
    manager().settleMove(true);
    EXPECT_EQ(joker->getPile(), t2);
    EXPECT_EQ(cardsOf(t2), (std::vector<Karte*>{nine, joker, four}));

    pointer.drag(TablePointer::at(four), TablePointer::at(five));
    ASSERT_EQ(four->getPile(), t1);
    manager().settleMove(true);
    EXPECT_EQ(joker->getPile(), jokers) << "free again after carrying a card, it goes back";
    EXPECT_TRUE(joker->getIsJoker()) << "as a joker the player may lay again";

    // Two steps back reach the table as it was after the joker was laid. One step is the four
    // leaving the joker together with the joker's return, the other is the four going onto it, so
    // the four is on T1 and the joker on T2.
    ASSERT_EQ(manager().undoStep(-2, false), -2);
    EXPECT_EQ(four->getPile(), t1);
    EXPECT_EQ(joker->getPile(), t2);
    manager().settleMove(true);
    EXPECT_EQ(joker->getPile(), t2) << "back to waiting for a card";
}

TEST_F(TableInputTest, DoubleClickMovesToTheFirstPileThatTakesTheRun) {
    Karte* ace = lay(t1, 0, FARBE_HERZ);
    layOut();
    const size_t steps = undoSteps();
    pointer.doubleClick(TablePointer::at(ace));

    EXPECT_EQ(ace->getPile(), f1);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(counters[L"DBL_CLICK"], 1u);
    EXPECT_EQ(counters[L"MOVED"], 1u);
    EXPECT_EQ(achievements[L"KARTEN_MOVED"], 1.0);
    ASSERT_FALSE(clicks.empty());
    // The flag tells whether the click changed something. Only the last report is checked, since
    // the first press of the double click may report as well.
    EXPECT_EQ(clicks.back(), (std::pair<KartenObjekt*, bool>{ace, true}));
    EXPECT_EQ(ace->getSelectionLevel(), 0);
    EXPECT_EQ(cues.back(), L"MOVE");
}

TEST_F(TableInputTest, TwoPressesWithin20MsAreADoubleClickWithoutTheInputLayer) {
    Karte* ace = lay(t1, 0, FARBE_HERZ);
    layOut();
    const Vector2 at = TablePointer::at(ace);
    pointer.press(at);
    pointer.release(at);
    // The second press comes through press() alone, without the onMouseButton call that
    // doubleClick() makes, so the manager has to recognise it by its own clock. The limit is
    // exclusive: 19 ms counts as a double click, 20 ms does not.
    pointer.wait(19);
    pointer.press(at);
    EXPECT_EQ(ace->getPile(), f1);

    // The ace is on F1 by now, so this two would be taken there. If it stays on T1, the timing is
    // the reason and not the rules.
    Karte* two = lay(t1, 1, FARBE_HERZ);
    layOut();
    // This separates the next press from the one that moved the ace, so the two cannot pair up as
    // a double click.
    pointer.wait(500);
    pointer.press(TablePointer::at(two));
    pointer.release(TablePointer::at(two));
    pointer.wait(20);
    pointer.press(TablePointer::at(two));
    EXPECT_EQ(two->getPile(), t1) << "20 ms apart is two single clicks";
}

TEST_F(TableInputTest, FailedDoubleClickCostsThePenaltyExceptOnSingleClickPiles) {
    struct Case {
        const char* name;
        bool singleClickPile;
        float scoreAfter;
        uint32_t failCount;
    };
    for (const Case& c :
         {Case{"ordinary pile", false, 1000.0f - 50.0f, 1u}, Case{"single-click pile", true, 1000.0f, 0u}}) {
        SCOPED_TRACE(c.name);
        t1->useSingleDblClick = c.singleClickPile;
        Karte* five = lay(t1, 4, FARBE_HERZ);  // no pile takes it
        layOut();
        manager().scorePlus = 1000.0f;
        const size_t steps = undoSteps();
        counters.clear();
        cues.clear();

        // On a single-click pile one press already tries the double-click move. Failing there
        // costs nothing, while on an ordinary pile the score drops by 50, from 1000 to 950.
        if (c.singleClickPile)
            pointer.press(TablePointer::at(five));
        else
            pointer.doubleClick(TablePointer::at(five));

        EXPECT_EQ(five->getPile(), t1);
        EXPECT_EQ(undoSteps(), steps);
        // A failed double click goes on as a single click: the lift clears
        // the mark again.
        if (c.singleClickPile) {
            EXPECT_EQ(five->getMouseState(), SELECT_ERROR);
        }
        EXPECT_EQ(cues.back(), L"ERROR_MOVE");
        EXPECT_FLOAT_EQ(manager().scorePlus, c.scoreAfter);
        EXPECT_EQ(counters[L"FAIL_DBL_CLICK"], c.failCount);
        if (c.singleClickPile) {
            EXPECT_EQ(manager().dragCard, nullptr) << "a single-click pile never drags";
        }
        pointer.release(TablePointer::at(five));
        ASSERT_TRUE(t1->removeCard(five));
        manager().removeCard(five);
        // The next case presses at the same place, and without the pause that press could count as
        // the second of a double click.
        pointer.wait(1000);
    }
}

TEST_F(TableInputTest, DoubleClickWithGoalOnlyNeverMovesToAnOrdinaryPile) {
    Karte* eight = lay(t1, 7, FARBE_PIK);
    // The red nine is the only pile that takes the eight, since an empty foundation starts with an
    // ace. The second half repeats the same click with the flag off, which proves that the flag
    // alone held the card back.
    lay(t2, 8, FARBE_HERZ);
    layOut();
    manager().dblClickGoalOnly = true;
    pointer.doubleClick(TablePointer::at(eight));
    EXPECT_EQ(eight->getPile(), t1);

    manager().dblClickGoalOnly = false;
    pointer.doubleClick(TablePointer::at(eight));
    EXPECT_EQ(eight->getPile(), t2);
}

// A right click finishes from the clicked pile, a scoring goal too (its
// card goes on to another goal that takes it), but never from the piles of
// bought wildcards and jokers.
TEST_F(TableInputTest, RightClickMovesThePileToTheGoalsButNotFromWildcardOrJokerPiles) {
    struct Case {
        const wchar_t* type;
        bool moves;
        const wchar_t* more = L"";
    };
    for (const Case& c : {Case{L"TABLEAU", true}, Case{L"BASIS", true, L" IS_ZIELSTAPEL=\"1\""},
                          Case{L"WILDCARD", false}, Case{L"JOKER", false}, Case{L"WILDCARD_JOKER", false}}) {
        SCOPED_TRACE(std::string(c.type, c.type + std::wcslen(c.type)));
        // The pile is created anew for each case under the same name. In the BASIS case the source
        // is itself a goal, so the ace has to end on one of the fixture's foundations to count as
        // moved.
        Kartenstapel* source =
            addPile(L"T3", std::wstring(L"STAPELTYP=\"") + c.type + L"\" POSITION_REL=\"0 8\"" + c.more);
        Karte* ace = lay(source, 0, FARBE_KARO);
        layOut();
        cues.clear();

        pointer.press(TablePointer::at(ace), Orvo::MOUSE_RIGHT);
        pointer.release(TablePointer::at(ace), Orvo::MOUSE_RIGHT);
        pointer.wait(1000);

        EXPECT_EQ(ace->getPile() != source, c.moves);
        EXPECT_EQ(cues, (std::vector<std::wstring>{c.moves ? L"MOVE" : L"ERROR_MOVE"}));
        // The ace may lie on the source or on a goal, so it is taken from wherever it is. The
        // source goes last, when it holds no card any more.
        if (Kartenstapel* p = ace->getPile()) p->removeCard(ace);
        manager().removeCard(ace);
        manager().removePile(source);
    }
}

TEST_F(TableInputTest, RightDoubleClickMovesEverythingItCanInPasses) {
    // The two is laid first and so lies under the ace of spades. It becomes free only when that
    // ace has gone, which is why one pass over the piles is not enough.
    Karte* twoHearts = lay(t1, 1, FARBE_HERZ);
    Karte* aceHearts = lay(t2, 0, FARBE_HERZ);
    Karte* aceSpades = lay(t1, 0, FARBE_PIK);
    layOut();
    manager().useRightMouse = true;
    const size_t steps = undoSteps();

    pointer.doubleClick(TablePointer::at(t1), Orvo::MOUSE_RIGHT);

    // The test does not say which foundation takes which ace, only that each ends on a goal and
    // that the two lands on the ace of its own suit.
    EXPECT_EQ(aceSpades->getPile()->isZielstapel, 1u);
    EXPECT_EQ(aceHearts->getPile()->isZielstapel, 1u);
    EXPECT_EQ(twoHearts->getPile(), aceHearts->getPile()) << "the two follows its ace in a later pass";
    EXPECT_EQ(counters[L"MOVED"], 3u);
    EXPECT_EQ(undoSteps(), steps + 3) << "one step per move";
    EXPECT_EQ(manager().autoMoveNumber, -1);
}

TEST_F(TableInputTest, AutomaticMoveDoesNotHandACardFromGoalToGoalForEver) {
    // Both goals take an ace on their empty place; taking cards off goals
    // would move it between them without end.
    Karte* ace = lay(f1, 0, FARBE_KREUZ);
    layOut();
    // With nullptr no single pile is named as the source. The result is false because nothing was
    // moved, and a caller repeating the call until it fails would stop here.
    EXPECT_FALSE(manager().autoMoveToGoal(nullptr));
    EXPECT_EQ(ace->getPile(), f1);
}

TEST_F(TableInputTest, RightClicksDoNothingWhenTheVariantSwitchesThemOff) {
    Karte* ace = lay(t1, 0, FARBE_HERZ);
    layOut();
    manager().setUseRightMouse(false);
    pointer.doubleClick(TablePointer::at(ace), Orvo::MOUSE_RIGHT);
    EXPECT_EQ(ace->getPile(), t1);
    // Not even ERROR_MOVE is heard, unlike a right click that is allowed but finds no move.
    EXPECT_TRUE(cues.empty());
}

TEST_F(TableInputTest, PressOnAFaceDownCardRunsThePilesFaceDownAction) {
    Karte* hidden = lay(t1, 4, FARBE_HERZ, false);
    layOut();
    const size_t steps = undoSteps();
    pointer.press(TablePointer::at(hidden));
    EXPECT_TRUE(hidden->isFaceUp());
    // One press gives two reports, first for the card and then for its pile. The press is used up
    // by turning the card, so nothing is lifted afterwards.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], (std::pair<KartenObjekt*, bool>{hidden, true}));
    EXPECT_EQ(clicks[1], (std::pair<KartenObjekt*, bool>{t1, true}));
    EXPECT_EQ(manager().dragCard, nullptr);
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(TableInputTest, PressOnAnEmptyPileReportsWhetherItsActionDidSomething) {
    pointer.press(TablePointer::at(t2));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], (std::pair<KartenObjekt*, bool>{t2, false}));
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(TableInputTest, TutorialRestrictionsStopPressesOnCardsNotAllowed) {
    Karte* ace = lay(t1, 0, FARBE_HERZ);
    layOut();
    // An entry in this list restricts presses to the cards named in it. The second half adds the
    // ace's name beside the first entry, and one match is enough.
    manager().getAllowedCardNames().push_back(L"SOME_OTHER_CARD");
    pointer.doubleClick(TablePointer::at(ace));
    EXPECT_EQ(ace->getPile(), t1);
    EXPECT_EQ(manager().dragCard, nullptr);

    ace->setUserName(L"THE_ACE");
    manager().getAllowedCardNames().push_back(L"THE_ACE");
    pointer.doubleClick(TablePointer::at(ace));
    EXPECT_EQ(ace->getPile(), f1);
}

TEST_F(TableInputTest, NothingHappensOnTheTableOnceTheGameIsOver) {
    Karte* ace = lay(t1, 0, FARBE_HERZ);
    layOut();
    manager().status = GAME_WON;
    pointer.doubleClick(TablePointer::at(ace));
    pointer.doubleClick(TablePointer::at(ace), Orvo::MOUSE_RIGHT);
    EXPECT_EQ(ace->getPile(), t1);
    EXPECT_TRUE(cues.empty());
    // Presses are not even counted as clicks once the game has ended.
    EXPECT_TRUE(counters.empty());
}

TEST_F(TableInputTest, APressFirstSettlesAMoveThatWaitsForItsDelay) {
    // The last card went home a moment ago; its settle waits. The press
    // settles it, the game is won, and the press moves nothing.
    Karte* ace = lay(f1, 0, FARBE_HERZ);
    Karte* two = lay(t1, 1, FARBE_HERZ);
    layOut();
    manager().cardsNotInGoal = 1;
    manager().settlePending = true;
    manager().settleDelay = 1.5f;
    // The ace on F1 would take this two if the game were still running, so its staying on T1 shows
    // that the settlement came before the move.
    pointer.doubleClick(TablePointer::at(two));
    EXPECT_EQ(manager().getStatus(), GAME_WON);
    EXPECT_EQ(two->getPile(), t1);
    EXPECT_EQ(ace->getPile(), f1);
}

// Replaces the manager's own powers with a recorder, so the tests see which pile and card a click
// hands over without any power taking effect.
class TableGodClickTest : public TableInputTest {
protected:
    void SetUp() override {
        TableInputTest::SetUp();
        manager().inputHooks.applyGodClick = [this](Kartenstapel* pile, Karte* card) {
            handed.emplace_back(pile, card);
            // acts stays false in these tests, meaning the power did nothing. The mode therefore
            // goes on waiting, and the later press on T2 reaches the hook too.
            return acts;
        };
    }
    std::vector<std::pair<Kartenstapel*, Karte*>> handed;
    bool acts = false;
};

TEST_F(TableGodClickTest, AWaitingPowerTakesTheClickInsteadOfTheTable) {
    for (ClickMode mode : {CLICK_MODE_REVEAL, CLICK_MODE_REMOVE}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Karte* ace = lay(t1, 0, FARBE_HERZ);
        layOut();
        manager().clickMode = mode;
        handed.clear();

        pointer.doubleClick(TablePointer::at(ace));
        pointer.press(TablePointer::at(t2));
        pointer.release(TablePointer::at(t2));

        // The card and the empty pile went to the power, once per press; the
        // input layer's double click adds none.
        EXPECT_EQ(handed, (std::vector<std::pair<Kartenstapel*, Karte*>>{{t1, ace}, {t2, nullptr}}));
        EXPECT_EQ(ace->getPile(), t1) << "no double-click move";
        EXPECT_EQ(manager().dragCard, nullptr) << "nothing lifted";
        EXPECT_TRUE(clicks.empty());
        EXPECT_TRUE(counters.empty());
        ASSERT_TRUE(t1->removeCard(ace));
        manager().removeCard(ace);
        pointer.wait(1000);
    }
}

TEST_F(TableGodClickTest, TutorialRestrictionsKeepThePowerFromCardsAndPilesNotAllowed) {
    Karte* ace = lay(t1, 0, FARBE_HERZ);
    layOut();
    manager().clickMode = CLICK_MODE_REVEAL;
    manager().getAllowedCardNames().push_back(L"OTHER_CARD");
    manager().getAllowedPileNames().push_back(L"OTHER_PILE");
    pointer.press(TablePointer::at(ace));
    EXPECT_TRUE(handed.empty());

    // Only the pile matches now, the ace is still not listed. handed was not cleared, so the size
    // of 1 covers the refused press as well.
    t1->setUserName(L"OTHER_PILE");
    pointer.press(TablePointer::at(ace));
    EXPECT_EQ(handed.size(), 1u) << "an allowed pile is enough";
}

}  // namespace

namespace {

TEST_F(TableInputTest, WithoutAHookAClickInAPowerModeAppliesTheCardManagersPower) {
    Karte* down = lay(t1, 5, FARBE_KARO, false);
    t1->deckeTopkarteAuf = false;
    layOut();
    ASSERT_TRUE(manager().setClickMode(CLICK_MODE_REVEAL));
    pointer.press(TablePointer::at(down));
    pointer.release(TablePointer::at(down));
    EXPECT_TRUE(down->isFaceUp());
    // A power that took effect ends its mode and is reported once through clickModeUsed.
    EXPECT_EQ(manager().getClickMode(), CLICK_MODE_NONE);
    EXPECT_EQ(powers, (std::vector<ClickMode>{CLICK_MODE_REVEAL}));
    EXPECT_EQ(manager().dragCard, nullptr) << "the power took the press";
}

}  // namespace

namespace {

TEST_F(TableInputTest, ConnectedServicesCountAMoveInTheStatisticsAndTheAchievements) {
    // The achievement's value is the KARTEN_MOVED counter, so one drag brings it to 1, its first
    // goal. This local hides the fixture's recorder of the same name, and the results are read
    // from the two service managers instead.
    Orvo::XMLNode achievements = orvotest::parse(
        L"<ACHIVEMENTS><ACHIVEMENT NAME=\"MOVES\" GOALS=\"1 10 100\" UNLOCKED=\"1\">"
        L"<NAMEN>\"|KARTEN_MOVED|\"</NAMEN></ACHIVEMENT></ACHIVEMENTS>");
    Solitaire::AchivementManager::getInstance().load(achievements);
    Solitaire::connectTableServices(manager());

    Karte* nine = lay(t1, 8, FARBE_HERZ);
    Karte* eight = lay(t1, 7, FARBE_PIK);
    Karte* ten = lay(t2, 8, FARBE_KARO);
    layOut();
    pointer.press(TablePointer::grip(eight));
    ASSERT_EQ(manager().dragCard, eight);
    pointer.moveTo(TablePointer::at(ten));
    pointer.release(TablePointer::at(ten));
    ASSERT_EQ(cardsOf(t2), (std::vector<Karte*>{ten, eight}));
    EXPECT_EQ(cardsOf(t1), (std::vector<Karte*>{nine}));

    EXPECT_EQ(Solitaire::StatistikManager::getInstance().getDefault()->getMoved(), 1u);
    EXPECT_EQ(Solitaire::AchivementManager::getInstance().find(L"MOVES")->getValue(), 1.0);
    // The manager is shared by all tests, so the services are taken off again before the next one
    // uses it.
    Solitaire::disconnectTableServices(manager());
}

}  // namespace
