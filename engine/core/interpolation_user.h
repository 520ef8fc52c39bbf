#pragma once

// The counterpart of Interpolation for values that arithmetic cannot blend:
// the timing, easing and signals stay, the receiver of `interpolate` writes
// the current value for the factor it is given.

#include "engine/core/interpolation_core.h"
#include "engine/core/interpolation_math.h"
#include "engine/core/sigslot.h"

namespace Orvo {

template <class T, class TIME>
class InterpolationUser : public interpolation_detail::InterpolationCore<InterpolationUser<T, TIME>, T, TIME> {
    using Core = interpolation_detail::InterpolationCore<InterpolationUser, T, TIME>;
    friend Core;

public:
    using InterpolateSignal = sigslot::signal5<InterpolationUser&, const T&, const T&, const TIME&, T&>;

    InterpolateSignal interpolate;  // start, end, factor, out current value

private:
    // Asked for before the end signals fire. The factor is deliberately not
    // clamped: the receiver decides.
    void requestValue() {
        const TIME factor = interpolation_detail::power(this->progress, this->exponent);
        interpolate.emit(*this, this->startValue, this->endValue, factor, this->value);
    }

    void valueForStep() { requestValue(); }
    void valueForRange() { requestValue(); }
};

}  // namespace Orvo
