#pragma once

// Keys strung together, each with the time to the next one; the current
// segment is evaluated by an inner Interpolation whose value is the result.

#include <vector>

#include "engine/core/interpolation.h"
#include "engine/core/interpolation_keys.h"
#include "engine/core/sigslot.h"

namespace Orvo {

template <class T, class TIME>
class MultiInterpolation {
public:
    using Signal = sigslot::signal1<MultiInterpolation&>;
    using LeftoverSignal = sigslot::signal2<MultiInterpolation&, const TIME&>;
    using Key = InterpolationKey<T, TIME>;

    Signal reachedEnd;
    Signal reachedStart;
    LeftoverSignal passedEnd;   // leftover of the step, negative: beyond the end
    LeftoverSignal passedStart; // leftover of the step, positive: below the start
    Signal changed;

    TIME totalTime = 0;
    TIME time = 0;
    std::vector<Key> keys;
    Interpolation<T, TIME> segment;
    bool active = false;
    TIME speed = 1;
    bool dirty = true;

    MultiInterpolation() { setTime(TIME(0)); }

    MultiInterpolation(const T& start, const T& end, const TIME& duration)
        : keys{Key{start, duration}, Key{end, TIME(0)}}, segment(start)
    {
        setTime(TIME(0));
        totalTime = duration;
    }

    // The copy's own signals start empty; the segment keeps its connections.
    MultiInterpolation(const MultiInterpolation& other)
        : totalTime(other.totalTime), time(other.time), keys(other.keys), segment(other.segment),
          active(other.active), speed(other.speed), dirty(other.dirty)
    {
    }

    MultiInterpolation& operator=(const MultiInterpolation& other)
    {
        if (this != &other) {
            segment = other.segment;
            time = other.time;
            active = other.active;
            speed = other.speed;
            keys = other.keys;
            totalTime = other.totalTime;
            dirty = other.dirty;
        }
        return *this;
    }

    virtual ~MultiInterpolation() = default;

    // The current value of the whole multi-interpolation.
    const T& getValue() const { return segment.value; }

    // Leaves time, segment and dirty alone; call setTime to evaluate.
    void addKey(const T& value, const TIME& duration, const bool& append)
    {
        interpolation_detail::addKeyTo(keys, value, duration, append);
        calcTotalTime();
    }

    void calcTotalTime() { totalTime = interpolation_detail::totalDuration(keys); }

    int findSegment(TIME& local, const TIME& at) const
    {
        return interpolation_detail::findKeySegment(keys, local, at);
    }

    void setTime(const TIME& t) { interpolation_detail::setKeyedTime(*this, t); }

    // Jumps without evaluating; the next non-zero step evaluates from there.
    void setTimeInSegment(const int& index, const TIME& fraction)
    {
        time = interpolation_detail::timeInSegment(keys, index, static_cast<TIME>(fraction), totalTime);
    }

    // Returns 0 when nothing was evaluated, 1 inside the range, 3 at an end.
    int step(const TIME& dt) { return interpolation_detail::stepKeyed(*this, dt); }
};

} // namespace Orvo
