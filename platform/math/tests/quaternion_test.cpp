/*
 * Checks the quaternion functions against values worked out by hand and against the matrix
 * functions, so that a sign or order mistake in one form shows up as a disagreement with the
 * other. Quaternions are written x, y, z, w with the scalar last. Results are compared exactly,
 * within a tolerance through near, or through sameRotation where a quaternion and its negative
 * must both be accepted. The tests share nothing but constants, so they can run in any order.
 */
#include "platform/math/quaternion.h"

#include <cmath>

#include <gtest/gtest.h>

#include "near.h"
#include "platform/math/matrix.h"

namespace platform::math {
namespace {

using testing::kHalfPi;
using testing::kPi;
using testing::near;
using testing::sameRotation;

// Sine and cosine of 45 degrees, the half angle of the quarter turns below; about 0.7071.
const float kRootHalf = std::sqrt(0.5f);

TEST(QuaternionTest, DefaultIsIdentity) {
    EXPECT_EQ(Quaternion(), Quaternion(0, 0, 0, 1));
    EXPECT_EQ(quaternionIdentity(), Quaternion(0, 0, 0, 1));
}

TEST(QuaternionTest, RotationAxisUsesHalfAngle) {
    // (sin(45) * axis, cos(45)) for 90 degrees; the axis is normalised first.
    EXPECT_TRUE(near(quaternionRotationAxis({0, 3, 0}, kHalfPi), {0, kRootHalf, 0, kRootHalf}));
    // Half of 180 degrees is 90, so the scalar part is cos 90 = 0 and the vector part is the axis
    // at unit length, although 2 was passed in.
    EXPECT_TRUE(near(quaternionRotationAxis({0, 0, 2}, kPi), {0, 0, 1, 0}));
    // A zero axis has no direction to normalise, so the identity is expected even with an angle of
    // 1 radian.
    EXPECT_TRUE(near(quaternionRotationAxis({0, 0, 0}, 1.0f), quaternionIdentity()));
}

// The first argument acts first, which makes quaternionMultiply(a, b) the Hamilton product b * a.
// Row-vector matrices read the same way: the left factor of a product acts first.
TEST(QuaternionTest, MultiplyAppliesFirstThenSecond) {
    const Quaternion aboutZ = quaternionRotationAxis({0, 0, 1}, kHalfPi);
    const Quaternion aboutX = quaternionRotationAxis({1, 0, 0}, kHalfPi);
    // Hamilton aboutX * aboutZ: w = c*c - 0 = 0.5; v = c*(0,0,s) + c*(s,0,0) + (s,0,0) x (0,0,s) = (0.5,-0.5,0.5).
    const Quaternion product = quaternionMultiply(aboutZ, aboutX);
    EXPECT_TRUE(near(product, {0.5f, -0.5f, 0.5f, 0.5f}));
    // x -about z-> y -about x-> z
    EXPECT_TRUE(near(vec3TransformCoord({1, 0, 0}, matrixRotationQuaternion(product)), {0, 0, 1}));
    EXPECT_TRUE(near(matrixRotationQuaternion(product), matrixRotationZ(kHalfPi) * matrixRotationX(kHalfPi)));
    EXPECT_TRUE(near(quaternionMultiply(quaternionIdentity(), aboutZ), aboutZ));
}

TEST(QuaternionTest, YawPitchRollMatchesMatrixForm) {
    const float cases[][3] = {
        {kHalfPi, 0, 0}, {0, kHalfPi, 0}, {0, 0, kHalfPi}, {0.3f, -0.4f, 1.1f}, {2.0f, 1.0f, -3.0f}};
    for (const auto& c : cases) {
        // Puts the yaw into failure messages; the second and third cases both print 0.
        SCOPED_TRACE(c[0]);
        EXPECT_TRUE(near(matrixRotationQuaternion(quaternionRotationYawPitchRoll(c[0], c[1], c[2])),
                         matrixRotationYawPitchRoll(c[0], c[1], c[2])));
    }
    // The loop would still pass if both forms mixed up the axes in the same way, so a literal
    // value ties yaw to the y axis.
    EXPECT_TRUE(near(quaternionRotationYawPitchRoll(kHalfPi, 0, 0), {0, kRootHalf, 0, kRootHalf}));
}

TEST(QuaternionTest, FromRotationMatrix) {
    // Rotation by t about y: (0, sin(t/2), 0, cos(t/2)).
    EXPECT_TRUE(sameRotation(quaternionRotationMatrix(matrixRotationY(1.0f)), {0, std::sin(0.5f), 0, std::cos(0.5f)}));
    // A half turn has w = 0 and a matrix trace of 1 - 1 - 1 = -1, so w cannot serve as the divisor
    // when x, y and z are recovered.
    EXPECT_TRUE(sameRotation(quaternionRotationMatrix(matrixRotationX(kPi)), {1, 0, 0, 0}));
    // Translation in row 3 is ignored.
    const Quaternion q = quaternionNormalize({0.1f, -0.7f, 0.3f, 0.5f});
    // q and -q make the same matrix, so the round trip can only be checked up to the sign.
    EXPECT_TRUE(sameRotation(quaternionRotationMatrix(matrixRotationQuaternion(q) * matrixTranslation(4, 5, 6)), q));
}

TEST(QuaternionTest, SlerpEndpointsAndMidpoint) {
    const Quaternion start = quaternionIdentity();
    const Quaternion end = quaternionRotationAxis({0, 1, 0}, kHalfPi);
    EXPECT_TRUE(near(quaternionSlerp(start, end, 0.0f), start));
    EXPECT_TRUE(near(quaternionSlerp(start, end, 1.0f), end));
    // Half way is 45 degrees about y: (0, sin 22.5, 0, cos 22.5).
    const Quaternion half(0, std::sin(kPi / 8), 0, std::cos(kPi / 8));
    EXPECT_TRUE(near(quaternionSlerp(start, end, 0.5f), half));
    // -end is the same rotation: the shorter arc still passes 45 degrees.
    EXPECT_TRUE(sameRotation(quaternionSlerp(start, {-end.x, -end.y, -end.z, -end.w}, 0.5f), half));
    // Nearly equal inputs do not blow up.
    const Quaternion tiny = quaternionRotationAxis({0, 1, 0}, 1e-6f);
    // The dot product of the two rounds to exactly 1.0f, where the textbook weights, divided by
    // the sine of the angle between them, would be 0 / 0.
    EXPECT_TRUE(near(quaternionSlerp(start, tiny, 0.5f), start));
}

TEST(QuaternionTest, NormalizeInverseAndConjugate) {
    EXPECT_TRUE(near(quaternionNormalize({0, 0, 3, 4}), {0, 0, 0.6f, 0.8f}));
    // Zero has no direction either; it stays zero instead of turning into NaN.
    EXPECT_EQ(quaternionNormalize({0, 0, 0, 0}), Quaternion(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(quaternionLength({1, 2, 2, 4}), 5.0f);
    EXPECT_FLOAT_EQ(quaternionDot({1, 2, 3, 4}, {1, 1, 1, 1}), 10.0f);
    EXPECT_EQ(quaternionConjugate({1, 2, 3, 4}), Quaternion(-1, -2, -3, 4));
    // Length squared 4: conjugate / 4.
    EXPECT_TRUE(near(quaternionInverse({0, 2, 0, 0}), {0, -0.5f, 0, 0}));
    const Quaternion q = quaternionRotationAxis({1, 1, 0}, 0.8f);
    EXPECT_TRUE(near(quaternionMultiply(q, quaternionInverse(q)), quaternionIdentity()));
    // The inverse divides by the squared length, which is 0 here, and zeros are expected rather
    // than infinities or NaN.
    EXPECT_EQ(quaternionInverse({0, 0, 0, 0}), Quaternion(0, 0, 0, 0));
}

TEST(QuaternionTest, ToAxisAngle) {
    Vector3 axis;
    float angle = 0;
    quaternionToAxisAngle(quaternionRotationAxis({0, 0, 5}, 1.5f), axis, angle);
    EXPECT_TRUE(near(axis, {0, 0, 1}));
    EXPECT_FLOAT_EQ(angle, 1.5f);
    // The identity has no axis of its own, so x with angle 0 is expected. Both variables still
    // hold the previous result, so the call has to write both of them.
    quaternionToAxisAngle(quaternionIdentity(), axis, angle);
    EXPECT_EQ(axis, Vector3(1, 0, 0));
    EXPECT_EQ(angle, 0.0f);
}

}  // namespace
}  // namespace platform::math
