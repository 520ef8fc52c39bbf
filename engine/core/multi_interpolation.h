#pragma once

// Keys strung together, each with the time to the next one; the current
// segment is evaluated by an inner Interpolation whose value is the result.

#include "engine/core/interpolation.h"
#include "engine/core/interpolation_keys.h"

namespace Orvo {

template <class T, class TIME>
class MultiInterpolation : public interpolation_detail::KeyedInterpolationCore<MultiInterpolation<T, TIME>, T, TIME,
                                                                               Interpolation<T, TIME>> {
    using Core = interpolation_detail::KeyedInterpolationCore<MultiInterpolation, T, TIME, Interpolation<T, TIME>>;

public:
    using Key = typename Core::Key;

    MultiInterpolation() { this->setTime(TIME(0)); }

    MultiInterpolation(const T& start, const T& end, const TIME& duration)
        : Core({Key{start, duration}, Key{end, TIME(0)}}, start) {
        this->setTime(TIME(0));
        this->totalTime = duration;
    }
};

}  // namespace Orvo
