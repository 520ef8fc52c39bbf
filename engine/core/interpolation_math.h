#pragma once

// Arithmetic shared by the interpolation templates: clamping, easing and
// the per-component blend of two values.

#include <cmath>
#include <type_traits>

namespace Orvo::interpolation_detail {

// Smaller of x and 1 (NaN counts as 1), then larger of that and 0.
template <class TIME>
TIME clampUnit(TIME x) {
    x = (x < TIME(1)) ? x : TIME(1);
    return (x > TIME(0)) ? x : TIME(0);
}

// Smaller of x and upper (NaN gives upper), then larger of that and 0.
template <class TIME>
TIME clampRange(TIME x, TIME upper) {
    x = (x < upper) ? x : upper;
    return (x > TIME(0)) ? x : TIME(0);
}

// progress ^ exponent in double precision, converted back to TIME, unclamped.
template <class TIME>
TIME power(TIME progress, TIME exponent) {
    return static_cast<TIME>(std::pow(static_cast<double>(progress), static_cast<double>(exponent)));
}

// The eased blend factor: the power clamped to [0, 1].
template <class TIME>
TIME easedFactor(TIME progress, TIME exponent) {
    return clampUnit(power(progress, exponent));
}

// start + (end - start) * factor. Plain numbers form the difference in their
// own type and the rest in TIME (so a float value with double time blends in
// double); compound values (colours, vectors) blend in single precision.
template <class T, class TIME>
T blend(const T& start, const T& end, TIME factor) {
    if constexpr (std::is_arithmetic_v<T>) {
        const T difference = end - start;
        return static_cast<T>(static_cast<TIME>(start) + static_cast<TIME>(difference) * factor);
    } else {
        return start + (end - start) * static_cast<float>(factor);
    }
}

}  // namespace Orvo::interpolation_detail
