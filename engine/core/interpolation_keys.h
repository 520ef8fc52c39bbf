#pragma once

// Key-list operations, and the state and stepping shared by the two
// multi-interpolation templates.

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/interpolation.h"
#include "engine/core/sigslot.h"

namespace Orvo::interpolation_detail {

template <class T, class TIME>
using KeyList = std::vector<InterpolationKey<T, TIME>>;

// Sum of the durations of all keys but the last.
template <class T, class TIME>
TIME totalDuration(const KeyList<T, TIME>& keys) {
    TIME sum = 0;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) sum += keys[i].duration;
    return sum;
}

// Segment index for a time and the position inside it. A key boundary belongs
// to the later segment, and zero-length segments are never chosen.
template <class T, class TIME>
int findKeySegment(const KeyList<T, TIME>& keys, TIME& local, const TIME& time) {
    const TIME at = time;
    const int count = static_cast<int>(keys.size());
    if (count < 2) {
        local = 0;
        return 0;
    }
    TIME sum = 0;
    for (int i = 0; i <= count - 2; ++i) {
        const TIME duration = keys[i].duration;
        if (sum <= at && sum + duration > at) {
            local = (at - sum) / duration;
            return i;
        }
        sum += duration;
    }
    local = 1;
    return count - 2;
}

// Appending gives the previous last key the duration to the new one;
// prepending gives the new first key the duration to the old first one.
template <class T, class TIME>
void addKeyTo(KeyList<T, TIME>& keys, const T& value, const TIME& duration, bool append) {
    if (append) {
        keys.push_back(InterpolationKey<T, TIME>{value, TIME(0)});
        if (keys.size() >= 2) keys[keys.size() - 2].duration = duration;
    } else {
        keys.insert(keys.begin(), InterpolationKey<T, TIME>{value, duration});
    }
}

// The time of a point inside segment index at the given (unclamped) fraction.
template <class T, class TIME>
TIME timeInSegment(const KeyList<T, TIME>& keys, int index, TIME fraction, TIME total) {
    const int count = static_cast<int>(keys.size());
    if (count < 2 || index < 0) return 0;
    if (index >= count - 1) return total;
    TIME sum = 0;
    for (int i = 0; i < index; ++i) sum += keys[i].duration;
    return sum + keys[index].duration * fraction;
}

// setTime of both multi-interpolation kinds: evaluates without end signals
// and marks the object dirty so that the next step re-evaluates.
template <class Multi, class TIME>
void setKeyedTime(Multi& self, const TIME& t) {
    const TIME old = self.time;
    self.time = clampRange(static_cast<TIME>(t), self.totalTime);
    TIME local = 0;
    const int index = findKeySegment(self.keys, local, self.time);
    if (self.keys.size() >= 2) {
        self.segment.setRange(self.keys[index].value, self.keys[index + 1].value, local);
        if (self.time != old) self.changed.emit(self);
    }
    self.dirty = true;
}

// step of both multi-interpolation kinds. The end signals carry the part of
// the step that did not fit and run before the value is re-evaluated.
template <class Multi, class TIME>
int stepKeyed(Multi& self, const TIME& dt) {
    const TIME old = self.time;
    const TIME sum = static_cast<TIME>(old + dt);
    self.time = clampRange(sum, self.totalTime);
    if (self.time == old && !self.dirty) return 0;
    self.dirty = false;
    TIME local = 0;
    const int index = findKeySegment(self.keys, local, self.time);
    if (index >= static_cast<int>(self.keys.size()) - 1) return 0;
    int result = 0;
    if (self.time <= TIME(0)) {
        self.time = 0;
        self.passedStart.emit(self, static_cast<TIME>(-sum));
        self.reachedStart.emit(self);
        result = 2;
    } else if (self.time >= self.totalTime) {
        self.time = self.totalTime;
        self.passedEnd.emit(self, static_cast<TIME>(self.totalTime - sum));
        self.reachedEnd.emit(self);
        result = 3;
    }
    // An end slot may have replaced the keys; never read past them.
    if (static_cast<std::size_t>(index) + 1 < self.keys.size())
        self.segment.setRange(self.keys[index].value, self.keys[index + 1].value, local);
    self.changed.emit(self);
    return result | 1;
}

// The keys, timing and signals of MultiInterpolation and
// MultiInterpolationUser. Segment is the inner single interpolation whose
// value is the result; the signals carry Derived.
template <class Derived, class T, class TIME, class Segment>
class KeyedInterpolationCore {
public:
    using Signal = sigslot::signal1<Derived&>;
    using LeftoverSignal = sigslot::signal2<Derived&, const TIME&>;
    using Key = InterpolationKey<T, TIME>;

    Signal reachedEnd;
    Signal reachedStart;
    LeftoverSignal passedEnd;    // leftover of the step, negative: beyond the end
    LeftoverSignal passedStart;  // leftover of the step, positive: below the start
    Signal changed;

    TIME totalTime = 0;
    TIME time = 0;
    std::vector<Key> keys;
    Segment segment;  // declared after the signals, so destroyed before them
    bool active = false;
    TIME speed = 1;
    bool dirty = true;

    virtual ~KeyedInterpolationCore() = default;

    // The current value of the whole multi-interpolation.
    const T& getValue() const { return segment.value; }

    // Leaves time, segment and dirty alone; call setTime to evaluate.
    void addKey(const T& value, const TIME& duration, const bool& append) {
        addKeyTo(keys, value, duration, append);
        calcTotalTime();
    }

    void calcTotalTime() { totalTime = totalDuration(keys); }

    int findSegment(TIME& local, const TIME& at) const { return findKeySegment(keys, local, at); }

    void setTime(const TIME& t) { setKeyedTime(self(), t); }

    // Jumps without evaluating; the next non-zero step evaluates from there.
    void setTimeInSegment(const int& index, const TIME& fraction) {
        time = timeInSegment(keys, index, static_cast<TIME>(fraction), totalTime);
    }

    // Returns 0 when nothing was evaluated, 1 inside the range, 3 at an end.
    int step(const TIME& dt) { return stepKeyed(self(), dt); }

protected:
    KeyedInterpolationCore() = default;

    KeyedInterpolationCore(std::vector<Key> initialKeys, const T& segmentValue)
        : keys(std::move(initialKeys)), segment(segmentValue) {}

    // The copy's own signals start empty; the segment keeps its connections.
    KeyedInterpolationCore(const KeyedInterpolationCore& other)
        : totalTime(other.totalTime),
          time(other.time),
          keys(other.keys),
          segment(other.segment),
          active(other.active),
          speed(other.speed),
          dirty(other.dirty) {}

    // Values only: assigning a signal leaves its connections alone.
    KeyedInterpolationCore& operator=(const KeyedInterpolationCore&) = default;

    Derived& self() { return static_cast<Derived&>(*this); }
};

}  // namespace Orvo::interpolation_detail
