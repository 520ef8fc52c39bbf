#pragma once

// The state, stepping and end signals that Interpolation and
// InterpolationUser share. Derived supplies how the value follows the
// progress: valueForStep() after a step, valueForRange() after setRange;
// both run before any end signal fires. The signals carry Derived.

#include "engine/core/interpolation_math.h"
#include "engine/core/sigslot.h"

namespace Orvo::interpolation_detail {

template <class Derived, class T, class TIME>
class InterpolationCore {
public:
    using Signal = sigslot::signal1<Derived&>;

    Signal reachedEnd;
    Signal reachedStart;
    Signal changed;

    T startValue{};
    T endValue{};
    T value{};
    TIME progress = 0;
    TIME exponent = 1;
    bool active = false;
    TIME speed = 1;

    InterpolationCore() = default;

    explicit InterpolationCore(const T& initial) : startValue(initial), endValue(initial), value(initial) {}

    // The signals are copied with their connections.
    InterpolationCore(const InterpolationCore&) = default;

    // Values only: assigning a signal leaves its connections alone.
    InterpolationCore& operator=(const InterpolationCore&) = default;

    virtual ~InterpolationCore() = default;

    virtual int update(const TIME& dt) {
        if (!active) return 0;
        return step(speed * dt);
    }

    // Returns 0 when nothing moved, 1 inside the range, 3 on arriving at an end.
    int step(const TIME& dt) {
        if (dt == TIME(0)) return 0;
        const TIME old = progress;
        progress = clampUnit(static_cast<TIME>(old + dt));
        if (progress == old) return 0;
        self().valueForStep();
        int result = 0;
        if (progress <= TIME(0) && old > TIME(0)) {
            reachedStart.emit(self());
            result = 2;
        }
        // A slot of reachedStart may have moved the progress.
        if (progress >= TIME(1) && old < TIME(1)) {
            reachedEnd.emit(self());
            result |= 3;
        }
        changed.emit(self());
        return result | 1;
    }

    // Loads a segment; the end signals follow t, not the previous state.
    void setRange(const T& from, const T& to, const TIME& t) {
        const TIME target = t;
        startValue = from;
        endValue = to;
        progress = clampUnit(target);
        self().valueForRange();
        if (target >= TIME(1)) reachedEnd.emit(self());
        if (target <= TIME(0)) reachedStart.emit(self());
        changed.emit(self());
    }

protected:
    Derived& self() { return static_cast<Derived&>(*this); }
};

}  // namespace Orvo::interpolation_detail
