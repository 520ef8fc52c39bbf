#pragma once

// The counterpart of MultiInterpolation for values blended by a receiver: the
// segment's `interpolate` request is relayed with this object as sender.

#include <vector>

#include "engine/core/interpolation.h"
#include "engine/core/interpolation_keys.h"
#include "engine/core/interpolation_user.h"
#include "engine/core/sigslot.h"

namespace Orvo {

template <class T, class TIME>
class MultiInterpolationUser : public sigslot::has_slots<sigslot::single_threaded> {
public:
    using Signal = sigslot::signal1<MultiInterpolationUser&>;
    using LeftoverSignal = sigslot::signal2<MultiInterpolationUser&, const TIME&>;
    using InterpolateSignal =
        sigslot::signal5<MultiInterpolationUser&, const T&, const T&, const TIME&, T&>;
    using Key = InterpolationKey<T, TIME>;
    using Segment = InterpolationUser<T, TIME>;

    Signal reachedEnd;
    Signal reachedStart;
    LeftoverSignal passedEnd;
    LeftoverSignal passedStart;
    Signal changed;
    InterpolateSignal interpolate; // start, end, factor, out current value

    TIME totalTime = 0;
    TIME time = 0;
    std::vector<Key> keys;
    Segment segment; // declared after the signals, so destroyed before them
    bool active = false;
    TIME speed = 1;
    bool dirty = true;

    MultiInterpolationUser()
    {
        segment.interpolate.connect(this, &MultiInterpolationUser::onInterpolate);
        setTime(TIME(0));
        calcTotalTime();
    }

    // Nothing of the source's connections is taken over except the segment's
    // own end and change signals; the segment relays to this copy only.
    MultiInterpolationUser(const MultiInterpolationUser& other)
        : sigslot::has_slots<sigslot::single_threaded>(), totalTime(other.totalTime),
          time(other.time), keys(other.keys), segment(other.segment), active(other.active),
          speed(other.speed), dirty(other.dirty)
    {
        segment.interpolate.disconnect_all();
        segment.interpolate.connect(this, &MultiInterpolationUser::onInterpolate);
    }

    // Values only, as MultiInterpolation's assignment; no connection changes.
    MultiInterpolationUser& operator=(const MultiInterpolationUser& other)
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

    ~MultiInterpolationUser() override = default;

    const T& getValue() const { return segment.value; }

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

    std::vector<Key> getKeys() const { return keys; }

    void setTime(const TIME& t) { interpolation_detail::setKeyedTime(*this, t); }

    void setTimeInSegment(const int& index, const TIME& fraction)
    {
        time = interpolation_detail::timeInSegment(keys, index, static_cast<TIME>(fraction), totalTime);
    }

    int step(const TIME& dt) { return interpolation_detail::stepKeyed(*this, dt); }

    // current stays a reference to the segment's value.
    void onInterpolate(Segment&, const T& start, const T& end, const TIME& factor, T& current)
    {
        interpolate.emit(*this, start, end, factor, current);
    }
};

} // namespace Orvo
