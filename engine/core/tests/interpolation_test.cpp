/*
 * Checks how an Interpolation turns a progress between 0 and 1 into a value between its start and
 * end, and which signals it emits on the way. The progress is moved relatively with step and
 * update, or set with setProgress, setRange and setValues, which differ in clamping, evaluation
 * and the rule for signals. Most tests take a 0 to 10 range from make, attach a SignalLog and
 * compare the result, the fields and the order of events. The last ones cover copying,
 * construction, double precision and values with several components.
 */
#include "engine/core/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace {

using Orvo::Interpolation;
using FloatInterpolation = Interpolation<float, float>;

// Records the order of the signals an interpolation emits.
template <class I>
struct SignalLog : sigslot::has_slots<sigslot::single_threaded> {
    std::vector<std::string> events;
    // The connections hold the address of this log, so it has to stay in place while the
    // interpolation can still emit.
    void watch(I& i) {
        i.reachedEnd.connect(this, &SignalLog::onEnd);
        i.reachedStart.connect(this, &SignalLog::onStart);
        i.changed.connect(this, &SignalLog::onChanged);
    }
    void onEnd(I&) { events.push_back("end"); }
    void onStart(I&) { events.push_back("start"); }
    void onChanged(I&) { events.push_back("changed"); }
};

using Events = std::vector<std::string>;

// Writes the fields directly, so nothing is evaluated or signalled yet. With the range 0 to 10, an
// evaluated value is ten times the eased progress.
FloatInterpolation make(float progress, float exponent = 1.0f) {
    FloatInterpolation i;
    i.startValue = 0.0f;
    i.endValue = 10.0f;
    i.value = -1.0f;  // sentinel: shows whether the value was re-evaluated
    i.progress = progress;
    i.exponent = exponent;
    return i;
}

// The result is 0 when the progress stayed put, 1 when it moved and 3 when it moved onto a limit.
// An expected value of -1 is the sentinel from make and means that step did not evaluate.
struct StepCase {
    const char* name;
    float progress;
    float dt;
    int result;
    float newProgress;
    float value;
    Events events;
};

TEST(InterpolationStep, MovesClampsAndSignalsInOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A step is clamped first and then compared with the old progress: from 0.2, a step of 5.0
    // gives 5.2, hence 1, value 10 and result 3. Pushing on from a limit leaves the progress
    // unchanged and so stays silent. In the last case the sum is NaN, which no ordering comparison
    // accepts, and it has to end up at 1.
    const std::vector<StepCase> cases = {
        {"zero step between the ends", 0.5f, 0.0f, 0, 0.5f, -1.0f, {}},
        {"at the end pushed further", 1.0f, 0.5f, 0, 1.0f, -1.0f, {}},
        {"at the start pushed back", 0.0f, -0.5f, 0, 0.0f, -1.0f, {}},
        {"at the end stepped back", 1.0f, -0.25f, 1, 0.75f, 7.5f, {"changed"}},
        {"inside the range", 0.25f, 0.25f, 1, 0.5f, 5.0f, {"changed"}},
        {"overshoot past the end", 0.2f, 5.0f, 3, 1.0f, 10.0f, {"end", "changed"}},
        {"overshoot below the start", 0.2f, -5.0f, 3, 0.0f, 0.0f, {"start", "changed"}},
        {"not a number counts as the end", 0.5f, nan, 3, 1.0f, 10.0f, {"end", "changed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FloatInterpolation i = make(c.progress);
        SignalLog<FloatInterpolation> log;
        log.watch(i);
        EXPECT_EQ(i.step(c.dt), c.result);
        EXPECT_FLOAT_EQ(i.progress, c.newProgress);
        EXPECT_FLOAT_EQ(i.value, c.value);
        EXPECT_EQ(log.events, c.events);
    }
}

TEST(InterpolationStep, EndTestReadsTheProgressAfterReachedStart) {
    // A reachedStart slot that moves the progress to 1 makes the same step
    // report the end as well.
    struct Bouncer : sigslot::has_slots<sigslot::single_threaded> {
        std::vector<std::string> events;
        void onStart(FloatInterpolation& i) {
            events.push_back("start");
            // The slot receives the interpolation itself, not a copy, so this write is visible to
            // the step that is still running.
            i.progress = 1.0f;
        }
        void onEnd(FloatInterpolation&) { events.push_back("end"); }
    } bouncer;
    FloatInterpolation i = make(0.5f);
    i.reachedStart.connect(&bouncer, &Bouncer::onStart);
    i.reachedEnd.connect(&bouncer, &Bouncer::onEnd);
    // 0.5 - 1.0 is clamped to 0, which emits reachedStart. The slot then sets 1, and the end test
    // that follows sees that new progress.
    EXPECT_EQ(i.step(-1.0f), 3);
    EXPECT_EQ(bouncer.events, (Events{"start", "end"}));
}

TEST(InterpolationUpdate, StepsWithSpeedOnlyWhileActive) {
    FloatInterpolation i = make(0.0f);
    EXPECT_EQ(i.update(0.25f), 0);
    EXPECT_FLOAT_EQ(i.progress, 0.0f);
    i.setActive(true);
    i.setSpeed(2.0f);
    // The time is scaled by the speed: 0.25 * 2 = 0.5 of progress, which is the value 5.
    EXPECT_EQ(i.update(0.25f), 1);
    EXPECT_FLOAT_EQ(i.progress, 0.5f);
    EXPECT_FLOAT_EQ(i.value, 5.0f);
}

struct EaseCase {
    float exponent;
    float progress;
    float value;
};

TEST(InterpolationEasing, PowerCurveWithClampedFactor) {
    // The value is 10 times progress to the power of the exponent, with the power clamped to 1:
    // 0.5 squared is 0.25 and gives 2.5. At progress 0, exponent 0 gives a power of 1 and exponent
    // -1 an infinite one, so both show the end value.
    const std::vector<EaseCase> cases = {
        {1.0f, 0.25f, 2.5f},                         // linear
        {2.0f, 0.5f, 2.5f},                          // slow start
        {3.0f, 0.5f, 1.25f},  {0.5f, 0.25f, 5.0f},   // fast start
        {0.0f, 0.0f, 10.0f},                         // exponent 0: factor 1 everywhere, 0 included
        {0.0f, 0.7f, 10.0f},  {-1.0f, 0.0f, 10.0f},  // an infinite power is clamped to 1
        {-1.0f, 0.5f, 10.0f},                        // 2 is clamped to 1
        {2.0f, 1.0f, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "exponent " << c.exponent << " progress " << c.progress);
        FloatInterpolation i = make(c.progress, c.exponent);
        // The progress already has this value, but setProgress evaluates even without a change,
        // which replaces the sentinel.
        i.setProgress(c.progress);
        EXPECT_FLOAT_EQ(i.value, c.value);
    }
}

struct SetProgressCase {
    const char* name;
    float from;
    float to;
    float progress;
    float value;
    Events events;
};

TEST(InterpolationSetProgress, EvaluatesAndSignalsOnlyOnChange) {
    // The value is evaluated in each case, even when nothing is signalled. In the last case the
    // argument 2 differs from the stored 1, so "changed" is emitted although the clamped progress
    // is the same, but "end" is not, as the end had been reached before.
    const std::vector<SetProgressCase> cases = {
        {"to the end", 0.3f, 1.0f, 1.0f, 10.0f, {"end", "changed"}},
        {"to the start", 0.3f, 0.0f, 0.0f, 0.0f, {"start", "changed"}},
        {"unchanged only re-evaluates", 0.0f, 0.0f, 0.0f, 0.0f, {}},
        {"inside", 0.3f, 0.6f, 0.6f, 6.0f, {"changed"}},
        {"beyond the end is clamped", 0.3f, 2.0f, 1.0f, 10.0f, {"end", "changed"}},
        {"at the end to beyond it", 1.0f, 2.0f, 1.0f, 10.0f, {"changed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FloatInterpolation i = make(c.from);
        SignalLog<FloatInterpolation> log;
        log.watch(i);
        i.setProgress(c.to);
        EXPECT_FLOAT_EQ(i.progress, c.progress);
        EXPECT_FLOAT_EQ(i.value, c.value);
        EXPECT_EQ(log.events, c.events);
    }
}

TEST(InterpolationSetProgress, AcceptsItsOwnProgressAsArgument) {
    FloatInterpolation i = make(0.5f);
    SignalLog<FloatInterpolation> log;
    log.watch(i);
    // Should the parameter be a reference, it refers to the very field being written. The outcome
    // must still be that of an unchanged progress: evaluated, but silent.
    i.setProgress(i.progress);
    EXPECT_FLOAT_EQ(i.value, 5.0f);
    EXPECT_TRUE(log.events.empty());
}

TEST(InterpolationSetRange, SignalsFollowTheArgumentNotThePreviousState) {
    FloatInterpolation i = make(1.0f);
    SignalLog<FloatInterpolation> log;
    log.watch(i);
    i.setRange(2.0f, 4.0f, 1.0f);
    // The same call again emits both signals again, although neither range nor progress changes.
    // Code that reacts to reachedEnd must expect such repeats.
    i.setRange(2.0f, 4.0f, 1.0f);
    EXPECT_EQ(log.events, (Events{"end", "changed", "end", "changed"}));
    EXPECT_FLOAT_EQ(i.value, 4.0f);

    log.events.clear();
    i.setRange(2.0f, 4.0f, -3.0f);
    EXPECT_EQ(log.events, (Events{"start", "changed"}));
    EXPECT_FLOAT_EQ(i.progress, 0.0f);
    EXPECT_FLOAT_EQ(i.value, 2.0f);

    log.events.clear();
    i.exponent = 2.0f;
    // The exponent set before the call still applies: 0.5 squared is 0.25, a quarter of the way
    // from 0 to 10.
    i.setRange(0.0f, 10.0f, 0.5f);
    EXPECT_EQ(log.events, (Events{"changed"}));
    EXPECT_FLOAT_EQ(i.value, 2.5f);
}

TEST(InterpolationSetValues, StoresUnclampedAndSignalsOnRequest) {
    FloatInterpolation i = make(0.5f);
    SignalLog<FloatInterpolation> log;
    log.watch(i);
    // The third argument becomes the value as it is, without evaluation, so 7 may lie outside the
    // range 1 to 2. The progress 3 is not clamped either.
    i.setValues(1.0f, 2.0f, 7.0f, 3.0f, false);
    EXPECT_TRUE(log.events.empty());
    EXPECT_FLOAT_EQ(i.progress, 3.0f);
    EXPECT_FLOAT_EQ(i.value, 7.0f);

    i.setValues(1.0f, 2.0f, 7.0f, 1.0f, true);
    i.setValues(1.0f, 2.0f, 7.0f, 0.0f, true);
    i.setValues(1.0f, 2.0f, 7.0f, 0.5f, true);
    EXPECT_EQ(log.events, (Events{"end", "changed", "start", "changed", "changed"}));
}

TEST(InterpolationCopy, CopyKeepsConnectionsAssignmentDoesNot) {
    FloatInterpolation source = make(0.0f);
    SignalLog<FloatInterpolation> sourceLog;
    sourceLog.watch(source);

    FloatInterpolation copy(source);
    // The copy took over the connections, so its step reports to the log that watches the source.
    copy.step(0.5f);
    EXPECT_EQ(sourceLog.events, (Events{"changed"}));
    EXPECT_FLOAT_EQ(copy.value, 5.0f);

    FloatInterpolation assigned = make(0.0f);
    SignalLog<FloatInterpolation> assignedLog;
    assignedLog.watch(assigned);
    assigned = copy;
    EXPECT_FLOAT_EQ(assigned.progress, 0.5f);
    // Removes the copy's "changed" from above, so that an event from the assigned object would
    // show.
    sourceLog.events.clear();
    // Assignment brought over the progress 0.5 but left the target's own connections in place, so
    // this step to 1 reaches assignedLog alone.
    assigned.step(0.5f);
    EXPECT_TRUE(sourceLog.events.empty());
    EXPECT_EQ(assignedLog.events, (Events{"end", "changed"}));
}

TEST(InterpolationConstruction, InitialValueFillsAllThree) {
    // With start and end equal, moving the progress has no visible effect until a caller sets
    // another end value.
    const Interpolation<float, float> i(3.0f);
    EXPECT_FLOAT_EQ(i.startValue, 3.0f);
    EXPECT_FLOAT_EQ(i.endValue, 3.0f);
    EXPECT_FLOAT_EQ(i.value, 3.0f);
    EXPECT_FLOAT_EQ(i.progress, 0.0f);
    EXPECT_FLOAT_EQ(i.exponent, 1.0f);
    EXPECT_FALSE(i.active);
    EXPECT_FLOAT_EQ(i.speed, 1.0f);
}

TEST(InterpolationDoubleTime, ProgressAdvancesInDoublePrecision) {
    Interpolation<float, double> precise(0.0f);
    precise.endValue = 10.0f;
    precise.progress = 0.5;
    // Too small a step to move a float progress away from 0.5.
    EXPECT_EQ(precise.step(1e-12), 1);
    EXPECT_DOUBLE_EQ(precise.progress, 0.5 + 1e-12);
    EXPECT_FLOAT_EQ(precise.value, 5.0f);

    Interpolation<float, float> coarse(0.0f);
    coarse.endValue = 10.0f;
    coarse.progress = 0.5f;
    // Floats just above 0.5 are about 6e-8 apart, so adding 1e-12 gives 0.5 again and the step
    // counts as no movement.
    EXPECT_EQ(coarse.step(1e-12f), 0);

    precise.exponent = 2.0;
    SignalLog<Interpolation<float, double>> log;
    log.watch(precise);
    // The progress is slightly above 0.5 after the first step, so adding 0.5 passes 1 and is
    // clamped to it.
    EXPECT_EQ(precise.step(0.5), 3);
    EXPECT_EQ(log.events, (Events{"end", "changed"}));
    EXPECT_FLOAT_EQ(precise.value, 10.0f);
    precise.setProgress(0.5);
    EXPECT_FLOAT_EQ(precise.value, 2.5f);
}

TEST(InterpolationValueTypes, BlendPerComponent) {
    using platform::math::Color;
    using platform::math::Vector2;
    using platform::math::Vector4;

    Interpolation<Color, float> colour(Color(0.0f, 0.0f, 0.0f, 1.0f));
    colour.endValue = Color(1.0f, 0.5f, 0.25f, 0.0f);
    colour.setProgress(0.5f);
    // Alpha is blended like the other components, from 1 to 0. The chosen fractions are exact in
    // binary, which allows comparison without a tolerance.
    EXPECT_EQ(colour.value, Color(0.5f, 0.25f, 0.125f, 0.5f));

    Interpolation<Vector2, float> flat(Vector2(0.0f, 10.0f));
    flat.endValue = Vector2(4.0f, -10.0f);
    flat.exponent = 2.0f;
    flat.setProgress(0.5f);
    // One eased factor, 0.5 squared = 0.25, serves both components: 0 + 0.25 * 4 = 1 and 10 - 0.25
    // * 20 = 5.
    EXPECT_EQ(flat.value, Vector2(1.0f, 5.0f));

    Interpolation<Vector4, float> wide(Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    wide.endValue = Vector4(5.0f, 6.0f, 7.0f, 8.0f);
    SignalLog<Interpolation<Vector4, float>> log;
    log.watch(wide);
    EXPECT_EQ(wide.step(0.25f), 1);
    EXPECT_EQ(wide.value, Vector4(2.0f, 3.0f, 4.0f, 5.0f));
    EXPECT_EQ(wide.step(1.0f), 3);
    // At progress 1 the value must equal the end value exactly, with no rounding left over from
    // the blend.
    EXPECT_EQ(wide.value, wide.endValue);
    EXPECT_EQ(log.events, (Events{"changed", "end", "changed"}));
}

}  // namespace
