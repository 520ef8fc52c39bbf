/*
 * Combines, moves and compares float rectangles edge by edge, x and y handled alike but
 * separately. Only the overlap test sorts a rectangle's edges first; the changing methods use the
 * fields as they stand.
 */
#include "engine/resources/sprites/frect.h"

#include <algorithm>
#include <cmath>

namespace Orvo {

// A default rectangle is not empty here: uniting it with one from 10 to 20 gives 0 to 20, so start
// from a real rectangle.
void FRect::unite(const FRect& other) {
    x_min = std::min(x_min, other.x_min);
    y_min = std::min(y_min, other.y_min);
    x_max = std::max(x_max, other.x_max);
    y_max = std::max(y_max, other.y_max);
}

void FRect::inflate(float before, float after) {
    x_min -= before;
    y_min -= before;
    x_max += after;
    y_max += after;
}

void FRect::keepInside(const FRect& bounds) {
    if (bounds.x_min > x_min) {
        const float shift = bounds.x_min - x_min;
        x_min += shift;
        x_max += shift;
    }
    // This runs on the already shifted edges: -10 to 130 in bounds 0 to 100 first becomes 0 to
    // 140, then -40 to 100.
    if (x_max > bounds.x_max) {
        const float shift = x_max - bounds.x_max;
        x_min -= shift;
        x_max -= shift;
    }
    if (bounds.y_min > y_min) {
        const float shift = bounds.y_min - y_min;
        y_min += shift;
        y_max += shift;
    }
    if (y_max > bounds.y_max) {
        const float shift = y_max - bounds.y_max;
        y_min -= shift;
        y_max -= shift;
    }
}

namespace {

// Closed intervals [a0, a1] and [b0, b1], each in either order.
bool intervalsOverlap(float a0, float a1, float b0, float b1) {
    // std::min/max would silently drop a NaN in the second position.
    if (std::isnan(a0) || std::isnan(a1) || std::isnan(b0) || std::isnan(b1)) {
        return false;
    }
    const float aLow = std::min(a0, a1);
    const float aHigh = std::max(a0, a1);
    const float bLow = std::min(b0, b1);
    const float bHigh = std::max(b0, b1);
    // Reversed edges 5, 2 against 4, 9 give 2 <= 9 and 4 <= 5, so they overlap.
    return aLow <= bHigh && bLow <= aHigh;
}

}  // namespace

bool FRect::intersects(const FRect& other) const {
    return intervalsOverlap(x_min, x_max, other.x_min, other.x_max) &&
           intervalsOverlap(y_min, y_max, other.y_min, other.y_max);
}

}  // namespace Orvo
