/*
 * Checks the time measures with a clock that the tests move by hand, so durations are exact and
 * nothing waits. A start and stop pair adds one step to the open frame; update may close that
 * frame, which turns the current values into the last ones, compares the new total with the
 * previous frame's to find spikes and dips, and passes the update on to the sub-measures. The
 * manager is the root of a tree of measures addressed by dotted paths. Its tree and the switches
 * for measuring, history and hold time are shared by the process, so tests that need a switch set
 * it first and the fixture resets everything around them.
 */
#include "engine/core/measures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_tick_clock.h"

namespace {

using Orvo::Measures;

class MeasuresTest : public ::testing::Test {
protected:
    // Members are built before this body runs and destroyed after the destructor's body, so the
    // fake clock exists during both resets.
    MeasuresTest() { Orvo::resetMeasureManager(); }
    ~MeasuresTest() override { Orvo::resetMeasureManager(); }

    // One start/stop pair of the given length.
    void step(Measures& measure, uint32_t ms) {
        measure.start();
        clock.advanceMs(ms);
        measure.stop();
    }

    FakeTickClock clock{5000};
};

// getElapsed starts a new interval with each call, so the second result is 0.015 and not 0.055.
// getLastElapsed repeats that result without starting another interval.
TEST_F(MeasuresTest, StopwatchGivesSecondsSinceThePreviousCall) {
    Orvo::MeasureTime watch(L"watch");
    clock.advanceMs(40);
    EXPECT_DOUBLE_EQ(watch.getElapsed(), 0.04);
    clock.advanceMs(15);
    EXPECT_DOUBLE_EQ(watch.getElapsed(), 0.015);
    EXPECT_DOUBLE_EQ(watch.getLastElapsed(), 0.015);
    EXPECT_EQ(watch.getName(), L"watch");
}

// While measuring is off, every path leads to the manager itself, even without the create flag.
// Callers can therefore start and stop what they get without testing for null, and no tree is
// built.
TEST_F(MeasuresTest, SwitchedOffManagerAnswersWithItself) {
    Orvo::MeasureManager& manager = Orvo::getMeasureManager();
    EXPECT_EQ(manager.getName(), L"MeasureManager");
    EXPECT_EQ(manager.getDepth(), 0);
    EXPECT_EQ(manager.getLabel(), L".MeasureManager");

    EXPECT_EQ(manager.getMeasure(L"Render", true), &manager);
    EXPECT_EQ(manager.getMeasure(L"Render.GUI", false), &manager);
    EXPECT_EQ(manager.rollOverMeasure(L"Update"), &manager);
    EXPECT_EQ(manager.getSubMeasureCount(), 0u);

    // start and stop then act on the manager; update does not close its frame.
    Measures* measure = manager.getMeasure(L"Render", true);
    // The 30 ms land in the manager's own open frame and stay there after the update.
    step(*measure, 30);
    manager.update(2);
    EXPECT_EQ(manager.getCurrentCount(), 1);
    EXPECT_DOUBLE_EQ(manager.getCurrentTotal(), 0.03);
    EXPECT_EQ(manager.getLastCount(), 0);
}

// The nesting count goes 1, 2, 1, 0, and the outermost pair alone counts as a step: 10 + 5 + 5 =
// 20 ms, with the inner pair adding nothing of its own.
TEST_F(MeasuresTest, NestedStartsCountOneStep) {
    Measures measure(L"m", L"", 1);
    measure.start();
    clock.advanceMs(10);
    measure.start();
    clock.advanceMs(5);
    measure.stop();
    EXPECT_EQ(measure.getCurrentCount(), 0);
    clock.advanceMs(5);
    measure.stop();
    EXPECT_EQ(measure.getCurrentCount(), 1);
    EXPECT_DOUBLE_EQ(measure.getCurrentTotal(), 0.02);
    EXPECT_EQ(measure.getNesting(), 0);
}

// The stray stop leaves the nesting at -1, so the next start brings it to 0 instead of 1 and does
// not count as an outermost start. That pair is lost, and so would be the following ones until a
// frame is closed.
TEST_F(MeasuresTest, StopWithoutStartKeepsTheNextStartFromRestarting) {
    Measures measure(L"m", L"", 1);
    measure.stop();
    EXPECT_EQ(measure.getNesting(), -1);
    measure.start();
    clock.advanceMs(10);
    measure.stop();
    EXPECT_EQ(measure.getNesting(), -1);
    EXPECT_EQ(measure.getCurrentCount(), 0);
    // Closing the frame sets the nesting back to 0.
    measure.update(1);
    step(measure, 10);
    EXPECT_EQ(measure.getCurrentCount(), 1);
}

// Without the own-step flag, kind 0 leaves the frame open and the other kinds in the table close
// it. With the flag, kind 2 is the one that leaves it open.
TEST_F(MeasuresTest, StepKindClosesTheFrameByOwnStepFlag) {
    struct Case {
        bool ownStep;
        int32_t kind;
        bool closes;
    };
    const std::vector<Case> cases = {
        {false, 0, false}, {false, 1, true}, {false, 2, true}, {false, 5, true},
        {true, 0, true},   {true, 1, true},  {true, 2, false}, {true, -1, true},
    };
    for (const Case& c : cases) {
        Measures measure(L"m", L"", 1);
        measure.setOwnStep(c.ownStep);
        step(measure, 8);
        measure.update(c.kind);
        EXPECT_EQ(measure.getLastCount(), c.closes ? 1 : 0) << "own " << c.ownStep << " kind " << c.kind;
        EXPECT_EQ(measure.getCurrentCount(), c.closes ? 0 : 1) << "own " << c.ownStep << " kind " << c.kind;
    }
}

// One call reaches the grandchild through its parent, because a measure that closes its frame
// updates its children with kind 2. A measure with its own step ignores that kind and keeps its
// frame.
TEST_F(MeasuresTest, ClosedFrameUpdatesSubMeasuresWithKindTwo) {
    Orvo::setMeasuringEnabled(true);
    Orvo::MeasureManager& manager = Orvo::getMeasureManager();
    Measures* follower = manager.getMeasure(L"Follower", true);
    Measures* selfStepping = manager.getMeasure(L"Self", true);
    Measures* grandChild = manager.getMeasure(L"Follower.Deep", true);
    selfStepping->setOwnStep(true);
    for (Measures* m : {follower, selfStepping, grandChild}) step(*m, 4);

    manager.update(2);
    EXPECT_EQ(follower->getLastCount(), 1);
    EXPECT_EQ(grandChild->getLastCount(), 1);
    EXPECT_EQ(selfStepping->getCurrentCount(), 1);  // waits for its own kind-0 step

    // A measure whose frame stays open does not pass the update on.
    Measures* belowSelf = manager.getMeasure(L"Self.Below", true);
    step(*belowSelf, 4);
    manager.update(2);
    EXPECT_EQ(belowSelf->getCurrentCount(), 1);
}

TEST_F(MeasuresTest, HistoryKeepsSingleStepsOnlyWhenSwitchedOn) {
    Measures measure(L"m", L"", 1);
    step(measure, 3);
    EXPECT_TRUE(measure.getCurrentHistory().empty());

    Orvo::setMeasureHistoryEnabled(true);
    step(measure, 5);
    step(measure, 7);
    measure.update(1);
    // The 3 ms step was made with the history off, so it counts in the total of 15 ms and in the 3
    // steps but is missing from the list.
    EXPECT_EQ(measure.getLastHistory(), (std::vector<double>{0.005, 0.007}));
    EXPECT_DOUBLE_EQ(measure.getLastTotal(), 0.015);
    EXPECT_EQ(measure.getLastCount(), 3);
    EXPECT_TRUE(measure.getCurrentHistory().empty());

    // Two closings later the slot is reused and its history emptied.
    measure.update(1);
    measure.update(1);
    EXPECT_TRUE(measure.getCurrentHistory().empty());
    EXPECT_TRUE(measure.getLastHistory().empty());
}

// With a hold time of 0 the spike has run out by the time the same update checks it. The base is
// what remains to show that 25 ms was recognised as more than twice 10 ms.
TEST_F(MeasuresTest, SpikeWithoutHoldTimeEndsInTheSameUpdate) {
    Measures measure(L"m", L"", 1);
    step(measure, 10);
    measure.update(1);
    step(measure, 25);
    measure.update(1);
    EXPECT_FALSE(measure.getSpike().active);
    // It was detected: the base holds the earlier frame's total.
    EXPECT_DOUBLE_EQ(measure.getSpike().base, 0.01);
    EXPECT_FALSE(measure.getDip().active);
}

TEST_F(MeasuresTest, HeldSpikeEndsWhenTheTimeFallsBackOrTheHoldRunsOut) {
    Orvo::setMeasureHoldTime(1000);
    Measures measure(L"m", L"", 1);
    step(measure, 10);
    measure.update(1);
    step(measure, 25);  // more than twice 10 ms
    measure.update(1);
    // The tick marks when the spike was found. It has to stay the same while the spike lasts, or
    // the hold time would start over with every slow frame.
    const uint32_t detected = measure.getSpike().tick;
    ASSERT_TRUE(measure.getSpike().active);
    EXPECT_DOUBLE_EQ(measure.getSpike().base, 0.01);

    step(measure, 30);  // still above twice the base
    measure.update(1);
    EXPECT_TRUE(measure.getSpike().active);
    EXPECT_EQ(measure.getSpike().tick, detected);

    // 18 ms is below 20 ms, twice the base, so the spike ends although the hold time is far from
    // over.
    step(measure, 18);  // back below twice the base
    measure.update(1);
    EXPECT_FALSE(measure.getSpike().active);

    // 50 ms is more than twice the 18 ms of the frame before. The next frame takes 50 ms again, so
    // its time has not fallen back and the hold time is what ends the spike.
    step(measure, 50);  // new spike, then the hold time passes
    measure.update(1);
    ASSERT_TRUE(measure.getSpike().active);
    clock.advanceMs(1000);
    step(measure, 50);
    measure.update(1);
    EXPECT_FALSE(measure.getSpike().active);
}

TEST_F(MeasuresTest, DipAndSpikeEndEachOther) {
    // The test advances the clock by less than 100 ms in all, so with this hold time nothing here
    // can end by running out.
    Orvo::setMeasureHoldTime(100000);
    Measures measure(L"m", L"", 1);
    step(measure, 40);
    measure.update(1);
    step(measure, 10);  // less than half of 40 ms
    measure.update(1);
    ASSERT_TRUE(measure.getDip().active);
    EXPECT_DOUBLE_EQ(measure.getDip().base, 0.04);

    step(measure, 30);  // more than twice 10 ms: spike, the dip ends
    measure.update(1);
    EXPECT_TRUE(measure.getSpike().active);
    EXPECT_FALSE(measure.getDip().active);

    step(measure, 5);  // less than half of 30 ms: dip, the spike ends
    measure.update(1);
    EXPECT_TRUE(measure.getDip().active);
    EXPECT_FALSE(measure.getSpike().active);
}

// An empty frame has a total of 0, and any step would be more than twice that. It is therefore not
// used for comparison; the long hold time would keep a wrongly detected spike active for the
// check.
TEST_F(MeasuresTest, FrameWithoutStepsDetectsNothing) {
    Orvo::setMeasureHoldTime(100000);
    Measures measure(L"m", L"", 1);
    measure.update(1);  // empty frame
    step(measure, 50);
    measure.update(1);
    EXPECT_FALSE(measure.getSpike().active);
    EXPECT_DOUBLE_EQ(measure.getSpike().base, 0.0);
}

// Asking for "A.B.C" with the create flag also creates the missing parents A and A.B. The
// manager's name appears in the labels of its direct children but not in those further down.
TEST_F(MeasuresTest, DottedPathsBuildLabelsFromTheParents) {
    Orvo::setMeasuringEnabled(true);
    Orvo::MeasureManager& manager = Orvo::getMeasureManager();
    Measures* c = manager.getMeasure(L"A.B.C", true);
    ASSERT_NE(c, nullptr);
    Measures* a = manager.getMeasure(L"A", false);
    Measures* b = manager.getMeasure(L"A.B", false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    struct Expect {
        Measures* measure;
        std::wstring label;
        int32_t depth;
    };
    for (const Expect& e : {Expect{a, L"MeasureManager.A", 1}, Expect{b, L"A.B", 2}, Expect{c, L"A.B.C", 3}}) {
        EXPECT_EQ(e.measure->getLabel(), e.label);
        EXPECT_EQ(e.measure->getDepth(), e.depth);
    }
    // Paths are relative to the measure that is asked, so "B.C" from A finds the same object as
    // "A.B.C" from the manager.
    EXPECT_EQ(a->getMeasure(L"B.C", false), c);
    // Without the create flag a missing part gives null and leaves nothing behind; the count of 1
    // below shows that Q was not added.
    EXPECT_EQ(manager.getMeasure(L"A.X", false), nullptr);
    EXPECT_EQ(manager.getMeasure(L"Q.R", false), nullptr);
    EXPECT_EQ(manager.getSubMeasureCount(), 1u);
}

// Closes the open frame of the named measure in one call, creating the measure first if needed.
// What it creates belongs to the tree and is found again by a plain lookup.
TEST_F(MeasuresTest, RollOverMeasureCreatesAndClosesTheFrame) {
    Orvo::setMeasuringEnabled(true);
    Orvo::MeasureManager& manager = Orvo::getMeasureManager();
    Measures* frame = manager.getMeasure(L"Frame", true);
    step(*frame, 12);
    EXPECT_EQ(manager.rollOverMeasure(L"Frame"), frame);
    EXPECT_EQ(frame->getLastCount(), 1);
    EXPECT_DOUBLE_EQ(frame->getLastTotal(), 0.012);

    Measures* fresh = manager.rollOverMeasure(L"Fresh");
    EXPECT_EQ(manager.getMeasure(L"Fresh", false), fresh);
}

TEST_F(MeasuresTest, CollectMeasuresWalksDownToTheDepth) {
    Orvo::setMeasuringEnabled(true);
    Orvo::MeasureManager& manager = Orvo::getMeasureManager();
    // Three paths make six measures, since Zeta, Alpha and Alpha.Inner are created on the way.
    for (const wchar_t* path : {L"Zeta.Inner", L"Alpha.Inner.Core", L"Mid"}) manager.getMeasure(path, true);

    auto labels = [&](int32_t depth, bool sort) {
        std::vector<Measures*> list;
        manager.collectMeasures(list, depth, sort);
        std::vector<std::wstring> result;
        for (const Measures* m : list) result.push_back(m->getLabel());
        return result;
    };
    EXPECT_TRUE(labels(0, true).empty());
    // Unsorted: the children in map order, then each child's own list.
    EXPECT_EQ(labels(2, false), (std::vector<std::wstring>{L"MeasureManager.Alpha", L"MeasureManager.Mid",
                                                           L"MeasureManager.Zeta", L"Alpha.Inner", L"Zeta.Inner"}));
    // Sorting goes by label and not by position in the tree, so Alpha.Inner comes before its own
    // parent, whose label starts with the manager's name.
    EXPECT_EQ(labels(2, true),
              (std::vector<std::wstring>{L"Alpha.Inner", L"MeasureManager.Alpha", L"MeasureManager.Mid",
                                         L"MeasureManager.Zeta", L"Zeta.Inner"}));
    // A negative depth never reaches 0: the whole tree.
    EXPECT_EQ(labels(-1, true).size(), 6u);
    EXPECT_EQ(labels(-1, true).front(), L"Alpha.Inner");
}

class DestroyWatch : public sigslot::has_slots<> {
public:
    // Copies the name while the signal is running, because the object is gone afterwards and its
    // pointer must not be kept.
    void destroyed(Orvo::NamedObject* object) { names.push_back(object->getName()); }
    std::vector<std::wstring> names;
};

// The signal is connected to the deepest measure, so its arrival shows that the reset releases the
// whole branch. It carries the measure's own name, "B", and not its path.
TEST_F(MeasuresTest, ResetReleasesTheTreeAndTheSwitches) {
    Orvo::setMeasuringEnabled(true);
    Orvo::setMeasureHistoryEnabled(true);
    Orvo::setMeasureHoldTime(50);
    DestroyWatch watch;
    Orvo::getMeasureManager().getMeasure(L"A.B", true)->destroyed.connect(&watch, &DestroyWatch::destroyed);
    Measures* kept = Orvo::getMeasureManager().getMeasure(L"Kept", true);
    // Takes a reference besides the one held by the tree, so the reset lowers the count to 1 and
    // does not destroy the measure.
    kept->addRef();

    Orvo::resetMeasureManager();
    EXPECT_EQ(watch.names, (std::vector<std::wstring>{L"B"}));
    EXPECT_FALSE(Orvo::isMeasuringEnabled());
    EXPECT_FALSE(Orvo::isMeasureHistoryEnabled());
    EXPECT_EQ(Orvo::getMeasureHoldTime(), 0u);
    EXPECT_EQ(Orvo::getMeasureManager().getSubMeasureCount(), 0u);

    // A measure someone else still holds survives until its last release.
    EXPECT_EQ(kept->getRefCount(), 1);
    // Gives up the last reference, which destroys the measure; the pointer must not be used after
    // this.
    kept->release();
}

}  // namespace
