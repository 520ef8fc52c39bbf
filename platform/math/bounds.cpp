/*
 * Finds an axis-aligned box or a sphere around positions read at a fixed byte stride. Both
 * functions refuse the same bad input before reading anything and write their outputs at the end.
 * The box needs one pass over the points; the sphere needs two, one for the mean and one for the
 * farthest distance from it.
 */
#include "platform/math/bounds.h"

#include <cmath>
#include <cstring>

namespace platform::math {

namespace {

Vector3 positionAt(const void* first, uint32_t index, uint32_t stride) {
    Vector3 p;
    // Copying the bytes avoids any alignment demand on the vertex record. The index is widened
    // first so the offset is computed in size_t.
    std::memcpy(&p, static_cast<const uint8_t*>(first) + std::size_t(index) * stride, sizeof p);
    return p;
}

bool usable(const void* first, uint32_t count, uint32_t stride) {
    return first && count > 0 && stride >= sizeof(Vector3);
}

}  // namespace

bool computeBoundingBox(const void* firstPosition, uint32_t count, uint32_t stride, Vector3& minimum,
                        Vector3& maximum) {
    if (!usable(firstPosition, count, stride)) return false;
    // Starting from a real point, not from zero, keeps the origin out of a box that lies away from
    // it.
    Vector3 low = positionAt(firstPosition, 0, stride);
    Vector3 high = low;
    for (uint32_t i = 1; i < count; ++i) {
        const Vector3 p = positionAt(firstPosition, i, stride);
        low = vec3Minimize(low, p);
        high = vec3Maximize(high, p);
    }
    minimum = low;
    maximum = high;
    return true;
}

bool computeBoundingSphere(const void* firstPosition, uint32_t count, uint32_t stride, Vector3& centre, float& radius) {
    if (!usable(firstPosition, count, stride)) return false;
    // The sum in double: a large mesh far from the origin keeps its centre.
    double sum[3] = {0, 0, 0};
    for (uint32_t i = 0; i < count; ++i) {
        const Vector3 p = positionAt(firstPosition, i, stride);
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    const Vector3 mean(float(sum[0] / count), float(sum[1] / count), float(sum[2] / count));
    float largestSq = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        // Squared distances order the same way as distances, so one square root at the end is
        // enough.
        const float d = vec3LengthSq(positionAt(firstPosition, i, stride) - mean);
        if (d > largestSq) largestSq = d;
    }
    centre = mean;
    radius = std::sqrt(largestSq);
    return true;
}

}  // namespace platform::math
