#pragma once
// Turning a pixel of a linear depth image back into a world point, and
// whether a depth image can be reused for a camera.

#include <cstdint>
#include <cstring>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace Orvo {

// The world point seen at screen point (u, v) in [0, 1) (v down) whose
// linear depth is `value` in [0, 1] between near and far: along the ray
// through that point from the camera of the depth image (its world matrix,
// the inverse view, and its projection), at near + value * (far - near).
platform::math::Vector3 worldPointFromDepth(const platform::math::Matrix& cameraWorld,
                                            const platform::math::Matrix& projection, float u, float v, double value,
                                            double nearDistance, double farDistance);

// Whether two matrices are equal bit for bit (a depth image drawn for one
// camera serves another only when nothing at all moved).
inline bool sameBits(const platform::math::Matrix& a, const platform::math::Matrix& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

}  // namespace Orvo
