#pragma once

// Axis-aligned boxes and spheres the 3D side culls, picks and measures with.
// Plain values: nothing keeps minimum <= maximum, and an empty box is all zeros
// (a real box at the origin as far as merge and extend are concerned).

#include "platform/math/vector.h"

namespace Orvo {

class AABB {
public:
    AABB() = default;
    AABB(const platform::math::Vector3& minimum, const platform::math::Vector3& maximum);

    // Both corners of other inside this box, bounds included.
    bool containsBox(const AABB& other) const;
    bool containsPoint(const platform::math::Vector3& point) const;
    // (min x, min y, min z), (min x, min y, max z), (min x, max y, min z), ...,
    // (max x, max y, max z): x varies slowest, z fastest.
    void getCorners(platform::math::Vector3 (&corners)[8]) const;
    // min + (max - min) * fraction per axis: (0.5, 0.5, 0.5) is the centre.
    platform::math::Vector3 getPoint(const platform::math::Vector3& fraction) const;
    // Grow to enclose other. A NaN in the argument leaves that axis alone.
    void merge(const AABB& other);
    // Grow to enclose point. A NaN in the argument leaves that axis alone.
    void extend(const platform::math::Vector3& point);

    platform::math::Vector3 min;
    platform::math::Vector3 max;
};

class BoundingSphere {
public:
    BoundingSphere() = default;
    BoundingSphere(const platform::math::Vector3& centre, float radius);

    void setRadius(float newRadius);
    // Grows around other while keeping this centre.
    void merge(const BoundingSphere& other);

    platform::math::Vector3 center;
    float radius = 0.0f;
    // Always radius * radius.
    float radiusSq = 0.0f;
};

}  // namespace Orvo
