#pragma once

// A value blended from a start to an end value while its progress runs from
// 0 to 1, eased by a power curve. It has no clock: the owner advances it.

#include "engine/core/interpolation_core.h"
#include "engine/core/interpolation_math.h"

namespace Orvo {

template <class T, class TIME>
class Interpolation : public interpolation_detail::InterpolationCore<Interpolation<T, TIME>, T, TIME> {
    using Core = interpolation_detail::InterpolationCore<Interpolation, T, TIME>;
    friend Core;

public:
    using Core::Core;

    // Setting the progress it already has only re-evaluates the value.
    void setProgress(const TIME& t) {
        const TIME target = t;
        const TIME old = this->progress;
        this->progress = target;
        evaluate(target);
        if (target == old) return;
        this->progress = interpolation_detail::clampUnit(target);
        if (this->progress <= TIME(0) && old > TIME(0)) this->reachedStart.emit(*this);
        if (this->progress >= TIME(1) && old < TIME(1)) this->reachedEnd.emit(*this);
        this->changed.emit(*this);
    }

    // Stores the four as given, without clamping or evaluation.
    void setValues(const T& start, const T& end, const T& current, const TIME& newProgress, const bool& emitSignals) {
        this->startValue = start;
        this->endValue = end;
        this->value = current;
        this->progress = newProgress;
        if (!emitSignals) return;
        if (this->progress >= TIME(1)) this->reachedEnd.emit(*this);
        if (this->progress <= TIME(0)) this->reachedStart.emit(*this);
        this->changed.emit(*this);
    }

    void setStartValue(const T& start) { this->startValue = start; }
    void setEndValue(const T& end) { this->endValue = end; }
    void setSpeed(const TIME& newSpeed) { this->speed = newSpeed; }
    void setActive(const bool& on) { this->active = on; }

private:
    void evaluate(TIME at) {
        this->value = interpolation_detail::blend(this->startValue, this->endValue,
                                                  interpolation_detail::easedFactor(at, this->exponent));
    }

    void valueForStep() { evaluate(this->progress); }

    // setRange blends with the unclamped power, unlike a step.
    void valueForRange() {
        this->value = interpolation_detail::blend(this->startValue, this->endValue,
                                                  interpolation_detail::power(this->progress, this->exponent));
    }
};

template <class T, class TIME>
struct InterpolationKey {
    T value{};
    TIME duration = 0;  // time to the next key; unused on the last key
};

}  // namespace Orvo
