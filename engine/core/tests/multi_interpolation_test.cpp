/*
 * Checks a keyed interpolation: a list of values, each with the duration to the next one, that
 * setTime jumps through and step advances through. The signal tests connect a MultiLog to a small
 * instance, act on it and compare the recorded strings, which pins the order of the signals as
 * well as the value readable inside each slot. Much depends on the dirty flag: setTime evaluates
 * at once but leaves the flag set, and the next step clears it. Other tests cover the segment
 * search, adding keys, copying, and blending of colours and vectors.
 */
#include "engine/core/multi_interpolation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector.h"

// Every instance the program uses compiles in full.
template class Orvo::Interpolation<float, float>;
// An explicit instantiation generates the non-template members of the class even if no test calls
// them, so a member that does not compile for one of these value types breaks the build here.
template class Orvo::Interpolation<float, double>;
template class Orvo::Interpolation<platform::math::Color, float>;
template class Orvo::Interpolation<platform::math::Vector2, float>;
template class Orvo::Interpolation<platform::math::Vector4, float>;
template class Orvo::MultiInterpolation<float, float>;
template class Orvo::MultiInterpolation<platform::math::Color, float>;
template class Orvo::MultiInterpolation<platform::math::Vector2, float>;
template class Orvo::MultiInterpolation<platform::math::Vector4, float>;

namespace {

using Multi = Orvo::MultiInterpolation<float, float>;
using Events = std::vector<std::string>;

// Records the signals of a multi-interpolation, with the value each slot sees.
struct MultiLog : sigslot::has_slots<sigslot::single_threaded> {
    // Kept in emission order. Tests clear it between actions so that a comparison covers one
    // action only.
    Events events;
    // Signals sent before this call are not recorded, so some tests call setTime first and watch
    // afterwards.
    void watch(Multi& m) {
        m.reachedEnd.connect(this, &MultiLog::onEnd);
        m.reachedStart.connect(this, &MultiLog::onStart);
        m.passedEnd.connect(this, &MultiLog::onPassedEnd);
        m.passedStart.connect(this, &MultiLog::onPassedStart);
        m.changed.connect(this, &MultiLog::onChanged);
    }
    static std::string show(float x) {
        char text[32];
        // %g drops trailing zeros and rounds to six significant digits, so 5.0f becomes "5" and
        // the expected strings stay short.
        std::snprintf(text, sizeof text, "%g", x);
        return text;
    }
    void onEnd(Multi& m) { events.push_back("end@" + show(m.getValue())); }
    void onStart(Multi& m) { events.push_back("start@" + show(m.getValue())); }
    // The leftover is the bound minus the time before clamping. With a total of 1 and a time of
    // 1.2 it is about -0.2; below the start, at time -1.5, it is 0 - (-1.5) = 1.5.
    void onPassedEnd(Multi&, const float& left) { events.push_back("passedEnd " + show(left)); }
    void onPassedStart(Multi&, const float& left) { events.push_back("passedStart " + show(left)); }
    void onChanged(Multi& m) { events.push_back("changed@" + show(m.getValue())); }
};

// Between the two keys the value is ten times the time, which makes the expected numbers easy to
// check by hand.
Multi zeroToTen() { return Multi(0.0f, 10.0f, 1.0f); }

TEST(MultiInterpolation, SetTimeEvaluatesThenStepOvershootsTheEnd) {
    Multi m = zeroToTen();
    MultiLog log;
    log.watch(m);

    m.setTime(0.5f);
    EXPECT_FLOAT_EQ(m.getValue(), 5.0f);
    EXPECT_EQ(log.events, (Events{"changed@5"}));

    log.events.clear();
    // 0.5 + 0.7 goes past the total of 1, so the time is clamped to 1. In these tests step returns
    // 0 when it does nothing, 1 when it lands between the bounds and 3 when it lands on one.
    EXPECT_EQ(m.step(0.7f), 3);
    EXPECT_FLOAT_EQ(m.time, 1.0f);
    EXPECT_FLOAT_EQ(m.getValue(), 10.0f);
    // The end slots still see the previous value.
    ASSERT_EQ(log.events.size(), 3u);
    // rfind with position 0 is a starts-with test, so only the beginning of the leftover's text
    // has to match.
    EXPECT_EQ(log.events[0].rfind("passedEnd -0.2", 0), 0u) << log.events[0];
    EXPECT_EQ(log.events[1], "end@5");
    EXPECT_EQ(log.events[2], "changed@10");
}

TEST(MultiInterpolation, RestsAtAnEndUntilSetTimeMarksItDirty) {
    Multi m = zeroToTen();
    m.setTime(1.0f);
    m.step(0.0f);  // the dirty step after setTime
    MultiLog log;
    log.watch(m);

    // The instance is clean and already at its end, so stepping further outwards neither evaluates
    // nor signals.
    EXPECT_EQ(m.step(0.5f), 0);
    EXPECT_TRUE(log.events.empty());

    m.setTime(1.0f);  // same time: no changed, but dirty
    EXPECT_TRUE(log.events.empty());
    // The flag alone makes the step report the end again. The leftover is 1 - 1 = 0, and the end
    // slot sees 10 because that value was evaluated earlier.
    EXPECT_EQ(m.step(0.0f), 3);
    EXPECT_EQ(log.events, (Events{"passedEnd 0", "end@10", "changed@10"}));

    log.events.clear();
    // Moving back inside needs no dirty flag: 1 - 0.25 = 0.75, which gives 7.5.
    EXPECT_EQ(m.step(-0.25f), 1);
    EXPECT_FLOAT_EQ(m.getValue(), 7.5f);
    EXPECT_EQ(log.events, (Events{"changed@7.5"}));
}

TEST(MultiInterpolation, StepBelowTheStartReportsThePositiveLeftover) {
    Multi m = zeroToTen();
    m.setTime(0.5f);
    MultiLog log;
    log.watch(m);
    // The time would become -1.5 and is clamped to 0. The start slot still reads 5 because
    // evaluation follows the start signals, just as it does at the end.
    EXPECT_EQ(m.step(-2.0f), 3);
    EXPECT_FLOAT_EQ(m.time, 0.0f);
    EXPECT_EQ(log.events, (Events{"passedStart 1.5", "start@5", "changed@0"}));
}

TEST(MultiInterpolation, FirstStepAfterConstructionReportsTheStart) {
    Multi m = zeroToTen();
    MultiLog log;
    log.watch(m);
    // A new instance starts out dirty at time 0, so even a step of 0 reports the start once. The
    // second step of 0 below finds it clean and stays silent.
    EXPECT_EQ(m.step(0.0f), 3);
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[1], "start@0");
    EXPECT_EQ(log.events[2], "changed@0");
    log.events.clear();
    EXPECT_EQ(m.step(0.0f), 0);
    EXPECT_TRUE(log.events.empty());
}

TEST(MultiInterpolation, ZeroTotalTimeFiresOnlyTheStartSignals) {
    Multi m(1.0f, 2.0f, 0.0f);
    MultiLog log;
    log.watch(m);
    // Time 1 lies beyond a total of 0, yet the start signals win over the end signals. The
    // leftover is 0 - 1 = -1, so at this length its sign does not mean the same as in an ordinary
    // step below the start.
    EXPECT_EQ(m.step(1.0f), 3);
    // A zero-length segment is never chosen, so construction already showed the end value.
    EXPECT_EQ(log.events, (Events{"passedStart -1", "start@2", "changed@2"}));
}

TEST(MultiInterpolation, FewerThanTwoKeysNeverEvaluate) {
    Multi m;
    MultiLog log;
    log.watch(m);
    // A duration belongs to the stretch between two keys. With no earlier key to take it, the 1.0
    // is dropped and totalTime stays 0.
    m.addKey(4.0f, 1.0f, true);
    // A marker written straight into the segment: had setTime or step evaluated anything, the 9
    // would have been overwritten.
    m.segment.value = 9.0f;
    m.setTime(0.5f);
    EXPECT_EQ(m.step(1.0f), 0);
    EXPECT_EQ(m.step(-1.0f), 0);
    EXPECT_FLOAT_EQ(m.getValue(), 9.0f);
    EXPECT_FLOAT_EQ(m.totalTime, 0.0f);
    EXPECT_TRUE(log.events.empty());
}

TEST(MultiInterpolation, EndSlotThatClearsTheKeysIsSafe) {
    struct Clearer : sigslot::has_slots<sigslot::single_threaded> {
        void onEnd(Multi& m) { m.keys.clear(); }
    } clearer;
    Multi m = zeroToTen();
    m.setTime(0.5f);
    m.reachedEnd.connect(&clearer, &Clearer::onEnd);
    // The step passes the end, and the slot empties the keys before the evaluation. With fewer
    // than two keys left nothing is evaluated, so the value stays at 5 instead of reaching 10,
    // while the result is still 3.
    EXPECT_EQ(m.step(1.0f), 3);
    EXPECT_FLOAT_EQ(m.getValue(), 5.0f);
}

struct AddKeyCase {
    bool append;
    std::vector<float> values;
    // Each duration leads from its key to the following one, so the last entry is 0.
    std::vector<float> durations;
};

TEST(MultiInterpolation, AddKeyAppendsOrPrepends) {
    const float a = 1.0f, b = 2.0f, c = 3.0f;
    // An appended key hands its duration to the former last key, turning 1, 0 into 1, 2, 0. A
    // prepended key keeps its own duration, because it now leads to the old first key: 2, 1, 0.
    const std::vector<AddKeyCase> cases = {
        {true, {a, b, c}, {1.0f, 2.0f, 0.0f}},
        {false, {c, a, b}, {2.0f, 1.0f, 0.0f}},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.append ? "append" : "prepend");
        Multi m(a, b, 1.0f);
        m.setTime(0.5f);
        // Clears the dirty flag left by setTime, so the check at the end of the loop shows that
        // addKey does not set it.
        m.step(0.0f);
        m.addKey(c, 2.0f, expected.append);
        ASSERT_EQ(m.keys.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(m.keys[k].value, expected.values[k]);
            EXPECT_FLOAT_EQ(m.keys[k].duration, expected.durations[k]);
        }
        EXPECT_FLOAT_EQ(m.totalTime, 3.0f);
        // Nothing is re-evaluated until the owner asks.
        EXPECT_FLOAT_EQ(m.time, 0.5f);
        // Still the midpoint of 1 and 2. In the prepend case an evaluation at time 0.5 would give
        // 2.5, a quarter of the way from 3 to 1.
        EXPECT_FLOAT_EQ(m.getValue(), 1.5f);
        EXPECT_FALSE(m.dirty);
    }
}

// The segments run 0 to 10 in 1, 10 to 20 in 0 and 20 to 40 in 2. The middle one takes no time, so
// the value jumps from 10 to 20 at time 1.
Multi fourKeys() {
    Multi m;
    m.addKey(0.0f, 0.0f, true);
    m.addKey(10.0f, 1.0f, true);
    m.addKey(20.0f, 0.0f, true);
    m.addKey(40.0f, 2.0f, true);  // durations 1, 0, 2, 0
    return m;
}

struct SegmentCase {
    float time;
    int index;
    // Position within the segment as a fraction from 0 to 1, not as a time.
    float local;
};

TEST(MultiInterpolation, FindSegmentSkipsZeroLengthSegments) {
    const Multi m = fourKeys();
    EXPECT_FLOAT_EQ(m.totalTime, 3.0f);
    // For time 2 the search uses up durations 1 and 0, leaving 1 of the 2 in segment 2, a fraction
    // of 0.5. When no segment matches, the answer is the end of the last segment, even for a
    // negative time.
    const std::vector<SegmentCase> cases = {
        {0.0f, 0, 0.0f}, {0.5f, 0, 0.5f}, {1.0f, 2, 0.0f},                    // a boundary belongs to the later segment
        {2.0f, 2, 0.5f}, {3.0f, 2, 1.0f}, {7.0f, 2, 1.0f}, {-1.0f, 2, 1.0f},  // no segment matches
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.time);
        // A value no case expects, so a search that failed to write its output would be noticed.
        float local = -9.0f;
        EXPECT_EQ(m.findSegment(local, c.time), c.index);
        EXPECT_FLOAT_EQ(local, c.local);
    }
    float local = -9.0f;
    EXPECT_EQ(Multi().findSegment(local, 1.0f), 0);
    EXPECT_FLOAT_EQ(local, 0.0f);
}

TEST(MultiInterpolation, SetTimeClampsAndEvaluatesAcrossKeys) {
    Multi m = fourKeys();
    // Time -2 gives 0, the start value, although the bare search would answer with the end, so the
    // clamp has to come before the search. Comparisons with NaN are false, so no segment matches
    // and the value is the last key's 40.
    const std::vector<std::pair<float, float>> timeToValue = {
        {0.5f, 5.0f},  {1.0f, 20.0f}, {2.0f, 30.0f},
        {9.0f, 40.0f}, {-2.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 40.0f},
    };
    for (const auto& [time, value] : timeToValue) {
        SCOPED_TRACE(testing::Message() << "time " << time);
        m.setTime(time);
        EXPECT_FLOAT_EQ(m.getValue(), value);
        EXPECT_TRUE(m.dirty);
    }
}

struct InSegmentCase {
    int index;
    float fraction;
    float time;
};

TEST(MultiInterpolation, SetTimeInSegmentJumpsWithoutEvaluating) {
    Multi m = fourKeys();
    MultiLog log;
    log.watch(m);
    // The time is the sum of the durations before the index plus the fraction of its own duration:
    // index 2 at 0.25 gives 1 + 0 + 0.25 * 2 = 1.5. Index 3 is the last key with duration 0, so
    // its fraction adds nothing. An index past the keys gives the total, a negative one gives 0.
    const std::vector<InSegmentCase> cases = {
        {0, 0.5f, 0.5f}, {2, 0.25f, 1.5f}, {2, 2.0f, 5.0f},  // the fraction is not clamped
        {3, 0.5f, 3.0f}, {7, 0.0f, 3.0f},  {-1, 0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        m.setTimeInSegment(c.index, c.fraction);
        EXPECT_FLOAT_EQ(m.time, c.time);
    }
    EXPECT_TRUE(log.events.empty());

    Multi single;
    single.addKey(1.0f, 1.0f, true);
    single.time = 0.5f;
    // With a single key there is no segment to enter, and the time set above is put back to 0.
    single.setTimeInSegment(0, 0.5f);
    EXPECT_FLOAT_EQ(single.time, 0.0f);
}

TEST(MultiInterpolation, CopyStartsUnconnectedButKeepsTheSegmentsConnections) {
    Multi source = zeroToTen();
    MultiLog sourceLog;
    sourceLog.watch(source);
    struct SegmentWatch : sigslot::has_slots<sigslot::single_threaded> {
        int calls = 0;
        void onChanged(Orvo::Interpolation<float, float>&) { ++calls; }
    } segmentWatch;
    source.segment.changed.connect(&segmentWatch, &SegmentWatch::onChanged);
    // Leaves the source dirty so that the copy can be seen to take the flag over. The records are
    // then reset, so later entries can only come from the copies.
    source.setTime(0.25f);
    sourceLog.events.clear();
    segmentWatch.calls = 0;

    Multi copy(source);
    EXPECT_FLOAT_EQ(copy.time, 0.25f);
    EXPECT_TRUE(copy.dirty);
    // 0.25 + 0.25 = 0.5 gives 5. The copy's own signals reach nobody, but its segment brought the
    // connection along, which is the one call counted below.
    EXPECT_EQ(copy.step(0.25f), 1);
    EXPECT_FLOAT_EQ(copy.getValue(), 5.0f);
    EXPECT_TRUE(sourceLog.events.empty());
    EXPECT_EQ(segmentWatch.calls, 1);

    Multi assigned;
    MultiLog assignedLog;
    assignedLog.watch(assigned);
    // Assignment takes over keys, time and value but leaves the target's connections alone, so
    // assignedLog still hears the three signals of the next step.
    assigned = copy;
    EXPECT_EQ(assigned.keys.size(), 2u);
    EXPECT_FLOAT_EQ(assigned.getValue(), 5.0f);
    EXPECT_EQ(assigned.step(1.0f), 3);
    EXPECT_TRUE(sourceLog.events.empty());
    EXPECT_EQ(assignedLog.events.size(), 3u);
    EXPECT_EQ(segmentWatch.calls, 1);  // the assigned segment kept its own (no) connections
}

TEST(MultiInterpolationValueTypes, ColourAndVectorsBlendAlongKeys) {
    using platform::math::Color;
    using platform::math::Vector2;
    using platform::math::Vector4;

    Orvo::MultiInterpolation<Color, float> fade(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 2.0f);
    fade.addKey(Color(1, 0, 0, 1), 2.0f, true);
    // One time unit into the second stretch of 2 is halfway from white to red, so only green and
    // blue drop to 0.5.
    fade.setTime(3.0f);
    EXPECT_EQ(fade.getValue(), Color(1.0f, 0.5f, 0.5f, 1.0f));

    Orvo::MultiInterpolation<Vector2, float> path(Vector2(0, 0), Vector2(8, 4), 4.0f);
    // Must be set before setTime, which evaluates at once. Halfway becomes 0.5 squared = 0.25, and
    // a quarter of (8, 4) is (2, 1).
    path.segment.exponent = 2.0f;
    path.setTime(2.0f);
    EXPECT_EQ(path.getValue(), Vector2(2.0f, 1.0f));

    Orvo::MultiInterpolation<Vector4, float> rect(Vector4(0, 0, 10, 10), Vector4(10, 10, 30, 30), 1.0f);
    EXPECT_EQ(rect.step(0.5f), 1);
    EXPECT_EQ(rect.getValue(), Vector4(5, 5, 20, 20));
}

}  // namespace
