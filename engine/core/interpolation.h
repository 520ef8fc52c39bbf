#pragma once

// A value blended from a start to an end value while its progress runs from
// 0 to 1, eased by a power curve. It has no clock: the owner advances it.

#include "engine/core/interpolation_math.h"
#include "engine/core/sigslot.h"

namespace Orvo {

template <class T, class TIME>
class Interpolation {
public:
    using Signal = sigslot::signal1<Interpolation&>;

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

    Interpolation() = default;

    explicit Interpolation(const T& initial)
        : startValue(initial), endValue(initial), value(initial)
    {
    }

    // The signals are copied with their connections.
    Interpolation(const Interpolation&) = default;

    // Values only: the signals keep their own connections.
    Interpolation& operator=(const Interpolation& other)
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

    virtual ~Interpolation() = default;

    virtual int update(const TIME& dt)
    {
        if (!active)
            return 0;
        return step(speed * dt);
    }

    // Returns 0 when nothing moved, 1 inside the range, 3 on arriving at an end.
    int step(const TIME& dt)
    {
        if (dt == TIME(0))
            return 0;
        const TIME old = progress;
        progress = interpolation_detail::clampUnit(static_cast<TIME>(old + dt));
        if (progress == old)
            return 0;
        evaluate(progress);
        int result = 0;
        if (progress <= TIME(0) && old > TIME(0)) {
            reachedStart.emit(*this);
            result = 2;
        }
        // A slot of reachedStart may have moved the progress.
        if (progress >= TIME(1) && old < TIME(1)) {
            reachedEnd.emit(*this);
            result |= 3;
        }
        changed.emit(*this);
        return result | 1;
    }

    // Setting the progress it already has only re-evaluates the value.
    void setProgress(const TIME& t)
    {
        const TIME target = t;
        const TIME old = progress;
        progress = target;
        evaluate(target);
        if (target == old)
            return;
        progress = interpolation_detail::clampUnit(target);
        if (progress <= TIME(0) && old > TIME(0))
            reachedStart.emit(*this);
        if (progress >= TIME(1) && old < TIME(1))
            reachedEnd.emit(*this);
        changed.emit(*this);
    }

    // Loads a segment; the end signals follow t, not the previous state.
    void setRange(const T& from, const T& to, const TIME& t)
    {
        const TIME target = t;
        startValue = from;
        endValue = to;
        progress = interpolation_detail::clampUnit(target);
        value = interpolation_detail::blend(startValue, endValue,
                                            interpolation_detail::power(progress, exponent));
        if (target >= TIME(1))
            reachedEnd.emit(*this);
        if (target <= TIME(0))
            reachedStart.emit(*this);
        changed.emit(*this);
    }

    // Stores the four as given, without clamping or evaluation.
    void setValues(const T& start, const T& end, const T& current, const TIME& newProgress,
                   const bool& emitSignals)
    {
        startValue = start;
        endValue = end;
        value = current;
        progress = newProgress;
        if (!emitSignals)
            return;
        if (progress >= TIME(1))
            reachedEnd.emit(*this);
        if (progress <= TIME(0))
            reachedStart.emit(*this);
        changed.emit(*this);
    }

    void setStartValue(const T& start) { startValue = start; }
    void setEndValue(const T& end) { endValue = end; }
    void setSpeed(const TIME& newSpeed) { speed = newSpeed; }
    void setActive(const bool& on) { active = on; }

private:
    void evaluate(TIME at)
    {
        value = interpolation_detail::blend(startValue, endValue,
                                            interpolation_detail::easedFactor(at, exponent));
    }
};

template <class T, class TIME>
struct InterpolationKey {
    T value{};
    TIME duration = 0; // time to the next key; unused on the last key
};

} // namespace Orvo
