#pragma once

// Rotation quaternions. Products keep the engine's order: quaternionMultiply(q1, q2)
// rotates by q1 first and then by q2 (the Hamilton product q2 * q1).

#include "platform/math/vector.h"

namespace platform::math {

struct Matrix;

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}
    constexpr bool operator==(const Quaternion&) const = default;
};

constexpr Quaternion quaternionIdentity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
float quaternionDot(const Quaternion& a, const Quaternion& b);
float quaternionLength(const Quaternion& q);
Quaternion quaternionNormalize(const Quaternion& q);  // a zero quaternion stays zero
Quaternion quaternionConjugate(const Quaternion& q);
// Conjugate divided by the squared length; a zero quaternion stays zero.
Quaternion quaternionInverse(const Quaternion& q);
Quaternion quaternionMultiply(const Quaternion& first, const Quaternion& second);
// The axis need not be normalised; a zero axis gives the identity.
Quaternion quaternionRotationAxis(const Vector3& axis, float angle);
// Roll about z, then pitch about x, then yaw about y.
Quaternion quaternionRotationYawPitchRoll(float yaw, float pitch, float roll);
// The rotation part of a matrix whose upper 3x3 is a pure rotation.
Quaternion quaternionRotationMatrix(const Matrix& m);
// Spherical interpolation along the shorter arc; s = 0 gives a, s = 1 gives b
// (or -b, the same rotation).
Quaternion quaternionSlerp(const Quaternion& a, const Quaternion& b, float s);
// Unit axis and angle in radians of a unit quaternion; the identity gives axis (1, 0, 0) and angle 0.
void quaternionToAxisAngle(const Quaternion& q, Vector3& axis, float& angle);

}  // namespace platform::math
