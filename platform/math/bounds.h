#pragma once

// Bounds of point lists that sit inside larger vertex records: the first
// position and the distance in bytes from one position to the next.

#include <cstdint>

#include "platform/math/vector.h"

namespace platform::math {

// Component-wise minimum and maximum of `count` positions. False (outputs
// untouched) for no points, a null pointer or a stride below 12 bytes.
bool computeBoundingBox(const void* firstPosition, uint32_t count, uint32_t stride, Vector3& minimum, Vector3& maximum);
// The centre is the mean of the positions, the radius the largest distance
// from it. False (outputs untouched) on the same inputs as the box.
bool computeBoundingSphere(const void* firstPosition, uint32_t count, uint32_t stride, Vector3& centre, float& radius);

}  // namespace platform::math
