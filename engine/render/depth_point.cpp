/*
 * Rebuilds a world point from a depth pixel by casting a ray from the camera through the pixel and
 * walking along it by the decoded distance.
 */
#include "engine/render/depth_point.h"

#include <cmath>

namespace Orvo {

platform::math::Vector3 worldPointFromDepth(const platform::math::Matrix& cameraWorld,
                                            const platform::math::Matrix& projection, float u, float v, double value,
                                            double nearDistance, double farDistance) {
    using platform::math::Vector3;
    // Undoes the projection at view depth 1: u = 0.5 gives 0, and y is negated because v runs down
    // the screen.
    const float x = (2.0f * u - 1.0f) / projection.m[0][0];
    const float y = -(2.0f * v - 1.0f) / projection.m[1][1];
    const Vector3 right{cameraWorld.m[0][0], cameraWorld.m[0][1], cameraWorld.m[0][2]};
    const Vector3 up{cameraWorld.m[1][0], cameraWorld.m[1][1], cameraWorld.m[1][2]};
    const Vector3 forward{cameraWorld.m[2][0], cameraWorld.m[2][1], cameraWorld.m[2][2]};
    Vector3 direction = right * x + up * y + forward;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0f) direction = direction / length;
    // Distance along the unit ray, not along the view axis: near 1, far 101 and value 0.5 give 51.
    const double d = nearDistance + value * (farDistance - nearDistance);
    const Vector3 eye{cameraWorld.m[3][0], cameraWorld.m[3][1], cameraWorld.m[3][2]};
    return eye + direction * float(d);
}

}  // namespace Orvo
