/*
 * Implements the rotation quaternions partly by hand and partly through glm, with toGlm and
 * fromGlm converting at the border. Rotations about an axis are the building block: the yaw, pitch
 * and roll form makes three of them and chains them with quaternionMultiply. Divisions by a length
 * are guarded, so degenerate input gives a fixed result instead of NaN.
 */
#include "platform/math/quaternion.h"

#include <cmath>

#include "platform/math/glm/glm_bridge.h"
#include "platform/math/matrix.h"

namespace platform::math {

using detail::fromGlm;
using detail::toGlm;

float quaternionDot(const Quaternion& a, const Quaternion& b) { return glm::dot(toGlm(a), toGlm(b)); }

float quaternionLength(const Quaternion& q) { return glm::length(toGlm(q)); }

Quaternion quaternionNormalize(const Quaternion& q) {
    // glm would turn a zero quaternion into the identity; keep it zero like the vectors.
    const float length = quaternionLength(q);
    if (!(length > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion quaternionConjugate(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

Quaternion quaternionInverse(const Quaternion& q) {
    const float lengthSq = quaternionDot(q, q);
    if (!(lengthSq > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    // Dividing by the squared length makes q times its inverse the identity for non-unit q too:
    // (0,0,0,2) has lengthSq 4 and gives w = 2 / 4 = 0.5.
    return {-q.x / lengthSq, -q.y / lengthSq, -q.z / lengthSq, q.w / lengthSq};
}

Quaternion quaternionMultiply(const Quaternion& first, const Quaternion& second) {
    // The operands are swapped because a Hamilton product applies its right factor first.
    return fromGlm(toGlm(second) * toGlm(first));
}

Quaternion quaternionRotationAxis(const Vector3& axis, float angle) {
    const float length = vec3Length(axis);
    if (!(length > 0.0f)) return quaternionIdentity();
    return fromGlm(glm::angleAxis(angle, toGlm(axis) / length));
}

Quaternion quaternionRotationYawPitchRoll(float yaw, float pitch, float roll) {
    const Quaternion rollQ = quaternionRotationAxis({0.0f, 0.0f, 1.0f}, roll);
    const Quaternion pitchQ = quaternionRotationAxis({1.0f, 0.0f, 0.0f}, pitch);
    const Quaternion yawQ = quaternionRotationAxis({0.0f, 1.0f, 0.0f}, yaw);
    return quaternionMultiply(quaternionMultiply(rollQ, pitchQ), yawQ);
}

Quaternion quaternionRotationMatrix(const Matrix& m) { return fromGlm(glm::quat_cast(glm::mat3(toGlm(m)))); }

Quaternion quaternionSlerp(const Quaternion& a, const Quaternion& b, float s) {
    // glm::slerp takes the shorter arc and falls back to a linear blend for
    // nearly equal inputs, where the sine would lose all precision.
    return fromGlm(glm::slerp(toGlm(a), toGlm(b), s));
}

void quaternionToAxisAngle(const Quaternion& q, Vector3& axis, float& angle) {
    const Vector3 imaginary(q.x, q.y, q.z);
    const float length = vec3Length(imaginary);
    if (!(length > 0.0f)) {
        axis = {1.0f, 0.0f, 0.0f};
        angle = 0.0f;
        return;
    }
    axis = imaginary / length;
    // length and w are the sine and cosine of half the angle, times the same factor if q is not
    // unit, which atan2 cancels. For (0, 0, 0.7071, 0.7071) it gives pi/4, so angle = pi/2.
    angle = 2.0f * std::atan2(length, q.w);
}

}  // namespace platform::math
