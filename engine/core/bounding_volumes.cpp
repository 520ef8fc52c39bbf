/*
 * Answers containment questions and grows boxes and spheres with plain per-axis arithmetic. Box
 * growth goes through smaller and larger, and containment through between, so those helpers decide
 * how bounds and NaN behave.
 */
#include "engine/core/bounding_volumes.h"

#include <cmath>

namespace Orvo {

using platform::math::Vector3;

namespace {

// Written as "take the candidate only when it is smaller" so that a NaN
// candidate keeps the current value.
float smaller(float current, float candidate) { return candidate < current ? candidate : current; }
float larger(float current, float candidate) { return candidate > current ? candidate : current; }

// A NaN value fails both comparisons and so counts as outside; with low above high nothing is
// inside.
bool between(float low, float value, float high) { return low <= value && value <= high; }

}  // namespace

AABB::AABB(const Vector3& minimum, const Vector3& maximum) : min(minimum), max(maximum) {}

bool AABB::containsBox(const AABB& other) const { return containsPoint(other.min) && containsPoint(other.max); }

bool AABB::containsPoint(const Vector3& point) const {
    return between(min.x, point.x, max.x) && between(min.y, point.y, max.y) && between(min.z, point.z, max.z);
}

void AABB::getCorners(Vector3 (&corners)[8]) const {
    for (int i = 0; i < 8; ++i) {
        // Bits 2, 1 and 0 of i pick x, y and z: i = 5 gives (max.x, min.y, max.z).
        corners[i] = {(i & 4) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 1) ? max.z : min.z};
    }
}

// The fraction is not clamped: with min.x 1 and max.x 3, a fraction of 2 gives 5, beyond the box.
Vector3 AABB::getPoint(const Vector3& fraction) const {
    return {min.x + (max.x - min.x) * fraction.x, min.y + (max.y - min.y) * fraction.y,
            min.z + (max.z - min.z) * fraction.z};
}

void AABB::merge(const AABB& other) {
    min = {smaller(min.x, other.min.x), smaller(min.y, other.min.y), smaller(min.z, other.min.z)};
    max = {larger(max.x, other.max.x), larger(max.y, other.max.y), larger(max.z, other.max.z)};
}

void AABB::extend(const Vector3& point) {
    min = {smaller(min.x, point.x), smaller(min.y, point.y), smaller(min.z, point.z)};
    max = {larger(max.x, point.x), larger(max.y, point.y), larger(max.z, point.z)};
}

BoundingSphere::BoundingSphere(const Vector3& centre, float r) : center(centre) { setRadius(r); }

void BoundingSphere::setRadius(float newRadius) {
    radius = newRadius;
    radiusSq = newRadius * newRadius;
}

void BoundingSphere::merge(const BoundingSphere& other) {
    const Vector3 d = other.center - center;
    const float distanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
    // Distance from this centre to the far side of other: centres 3 apart and other.radius 2 give
    // 5, so a radius of 4 grows to 5 while 6 stays.
    const float reach = static_cast<float>(std::sqrt(static_cast<double>(distanceSq)) + other.radius);
    setRadius(larger(radius, reach));
}

}  // namespace Orvo
