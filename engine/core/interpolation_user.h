#pragma once

// The counterpart of Interpolation for values that arithmetic cannot blend:
// the timing, easing and signals stay, the receiver of `interpolate` writes
// the current value for the factor it is given.

#include "engine/core/interpolation_math.h"
#include "engine/core/sigslot.h"

namespace Orvo {

template <class T, class TIME>
class InterpolationUser {
public:
    using Signal = sigslot::signal1<InterpolationUser&>;
    using InterpolateSignal =
        sigslot::signal5<InterpolationUser&, const T&, const T&, const TIME&, T&>;

    Signal reachedEnd;
    Signal reachedStart;
    Signal changed;
    InterpolateSignal interpolate; // start, end, factor, out current value

    T startValue{};
    T endValue{};
    T value{};
    TIME progress = 0;
    TIME exponent = 1;
    bool active = false;
    TIME speed = 1;

    InterpolationUser() = default;

    // The signals are copied with their connections.
    InterpolationUser(const InterpolationUser&) = default;

    // Values only: the signals keep their own connections.
    InterpolationUser& operator=(const InterpolationUser& other)
    {
        if (this != &other) {
            startValue = other.startValue;
            endValue = other.endValue;
            value = other.value;
            progress = other.progress;
            exponent = other.exponent;
            active = other.active;
            speed = other.speed;
        }
        return *this;
    }

    virtual ~InterpolationUser() = default;

    virtual int update(const TIME& dt)
    {
        if (!active)
            return 0;
        return step(speed * dt);
    }

    // Unlike Interpolation the value is asked for before the end signals fire.
    int step(const TIME& dt)
    {
        if (dt == TIME(0))
            return 0;
        const TIME old = progress;
        progress = interpolation_detail::clampUnit(static_cast<TIME>(old + dt));
        if (progress == old)
            return 0;
        requestValue();
        int result = 0;
        if (progress <= TIME(0) && old > TIME(0)) {
            reachedStart.emit(*this);
            result = 2;
        }
        if (progress >= TIME(1) && old < TIME(1)) {
            reachedEnd.emit(*this);
            result |= 3;
        }
        changed.emit(*this);
        return result | 1;
    }

    void setRange(const T& from, const T& to, const TIME& t)
    {
        const TIME target = t;
        startValue = from;
        endValue = to;
        progress = interpolation_detail::clampUnit(target);
        requestValue();
        if (target >= TIME(1))
            reachedEnd.emit(*this);
        if (target <= TIME(0))
            reachedStart.emit(*this);
        changed.emit(*this);
    }

private:
    // The factor is deliberately not clamped: the receiver decides.
    void requestValue()
    {
        const TIME factor = interpolation_detail::power(progress, exponent);
        interpolate.emit(*this, startValue, endValue, factor, value);
    }
};

} // namespace Orvo
