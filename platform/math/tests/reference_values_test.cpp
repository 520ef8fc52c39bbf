// The scene's math against values worked out by hand from the documented
// formulas: quaternions from yaw, pitch and roll, composed and decomposed
// transforms, the camera matrices, plane transforms and point-list bounds.

#include <cmath>
#include <cstdint>
#include <vector>

#include "near.h"
#include "platform/math/bounds.h"

namespace platform::math {
namespace {

using namespace testing;

constexpr float kDegree = 0.0174532924f;
constexpr float kRootHalfValue = 0.70710678f;

TEST(ReferenceValues, QuaternionFromYawPitchRoll) {
    // x = cy sp cr + sy cp sr, y = sy cp cr - cy sp sr, z = cy cp sr - sy sp cr,
    // w = cy cp cr + sy sp sr with half angles.
    struct Case {
        float yaw, pitch, roll;
        Quaternion expected;
    };
    const Case cases[] = {
        {90, 0, 0, {0, kRootHalfValue, 0, kRootHalfValue}},
        {0, 90, 0, {kRootHalfValue, 0, 0, kRootHalfValue}},
        {0, 0, 90, {0, 0, kRootHalfValue, kRootHalfValue}},
        {90, 90, 0, {0.5f, 0.5f, -0.5f, 0.5f}},
        {0, 90, 90, {0.5f, -0.5f, 0.5f, 0.5f}},
        {180, 0, 0, {0, 1, 0, 0}},
        {-90, 0, 0, {0, -kRootHalfValue, 0, kRootHalfValue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.yaw << " " << c.pitch << " " << c.roll);
        const Quaternion q = quaternionRotationYawPitchRoll(c.yaw * kDegree, c.pitch * kDegree, c.roll * kDegree);
        EXPECT_TRUE(near(q, c.expected));
        // And back from the matrix the quaternion makes (up to the sign).
        EXPECT_TRUE(sameRotation(quaternionRotationMatrix(matrixRotationQuaternion(q)), c.expected));
    }
}

TEST(ReferenceValues, TransformationScalesThenRotatesThenTranslates) {
    // Scale (2, 1, 1), yaw 90 degrees (x turns to -z), then move by (1, 2, 3).
    const Vector3 scale(2, 1, 1), translation(1, 2, 3);
    const Quaternion yaw = quaternionRotationYawPitchRoll(90 * kDegree, 0, 0);
    const Matrix m = matrixTransformation(nullptr, nullptr, &scale, nullptr, &yaw, &translation);
    EXPECT_TRUE(near(vec3TransformCoord({1, 0, 0}, m), {1, 2, 1}));
    EXPECT_TRUE(near(vec3TransformCoord({0, 1, 0}, m), {1, 3, 3}));
    EXPECT_TRUE(near(vec3TransformCoord({0, 0, 1}, m), {2, 2, 3}));
}

TEST(ReferenceValues, DecomposeUndoesTransformation) {
    struct Case {
        Vector3 scale;
        Vector3 yawPitchRoll;  // degrees
        Vector3 translation;
    };
    const Case cases[] = {
        {{1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
        {{2, 0.5f, 3}, {30, 0, 0}, {-4, 5, 6}},
        {{0.25f, 1, 8}, {0, -75, 20}, {0, 0, 100}},
        {{1, 1, 1}, {179, 89, -179}, {1e3f, -2e3f, 0.5f}},
        {{5, 5, 5}, {-120, 45, 60}, {0.1f, 0.2f, 0.3f}},
    };
    for (const Case& c : cases) {
        const Quaternion rotation = quaternionRotationYawPitchRoll(
            c.yawPitchRoll.x * kDegree, c.yawPitchRoll.y * kDegree, c.yawPitchRoll.z * kDegree);
        const Matrix m = matrixTransformation(nullptr, nullptr, &c.scale, nullptr, &rotation, &c.translation);
        Vector3 scale, translation;
        Quaternion found;
        ASSERT_TRUE(matrixDecompose(m, scale, found, translation));
        EXPECT_TRUE(near(scale, c.scale, 1e-4f));
        EXPECT_TRUE(sameRotation(found, rotation, 1e-4f));
        EXPECT_TRUE(near(translation, c.translation));
    }
}

TEST(ReferenceValues, CameraMatricesOfTheDefaultCameras) {
    // A look-at camera at (0, 0, -1) looking at the origin: the view only
    // moves the world by +1 along z.
    EXPECT_TRUE(near(matrixLookAtLH({0, 0, -1}, {0, 0, 0}, {0, 1, 0}), matrixTranslation(0, 0, 1)));
    // Looking down from above with z as up: world z becomes view y, world y view -z.
    EXPECT_TRUE(
        near(matrixLookAtLH({0, 10, 0}, {0, 0, 0}, {0, 0, 1}), {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 10, 1}));
    // 90 degrees on a 1024 x 768 display, near 0.1, far 100.
    const Matrix p = matrixPerspectiveFovLH(90 * kDegree, 1024.0f / 768.0f, 0.1f, 100.0f);
    EXPECT_TRUE(near(p, {0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.001001f, 1, 0, 0, -0.1001001f, 0}));
    // The directional camera's defaults: 0.1 x 100 x 2 = 20 wide and high, depth 100.
    const Matrix o = matrixOrthoLH(20, 20, 0.1f, 100);
    EXPECT_TRUE(near(o, {0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0.01001001f, 0, 0, 0, -0.001001001f, 1}));
    // Near and far land on depth 0 and 1.
    EXPECT_NEAR(vec3TransformCoord({0, 0, 0.1f}, p).z, 0.0f, 1e-6f);
    EXPECT_NEAR(vec3TransformCoord({0, 0, 100}, p).z, 1.0f, 1e-6f);
    EXPECT_NEAR(vec3TransformCoord({0, 0, 0.1f}, o).z, 0.0f, 1e-6f);
    EXPECT_NEAR(vec3TransformCoord({0, 0, 100}, o).z, 1.0f, 1e-6f);
}

TEST(ReferenceValues, PlaneTransformMovesPlanesByTheInverseTranspose) {
    const Matrix move = matrixTranslation(0, 5, 0) * matrixRotationZ(kHalfPi);
    Matrix inverse;
    ASSERT_TRUE(matrixInverse(move, inverse));
    // The ground plane y = 0, lifted to y = 5 and then turned a quarter about z: x = -5.
    const Plane moved = planeTransform({0, 1, 0, 0}, matrixTranspose(inverse));
    EXPECT_TRUE(near(moved, {-1, 0, 0, -5}));
    EXPECT_NEAR(planeDotCoord(moved, vec3TransformCoord({3, 0, 7}, move)), 0.0f, 1e-5f);
}

TEST(ReferenceValues, BoundsOfStridedPositions) {
    // Positions inside 20-byte records, as in a vertex with texture coordinates.
    struct Vertex {
        float x, y, z, u, v;
    };
    const std::vector<Vertex> vertices = {
        {1, -2, 3, 99, 99}, {-4, 5, 0, -99, -99}, {2, 2, -6, 99, 99}, {1, 1, 1, -99, 99}};
    Vector3 low, high;
    ASSERT_TRUE(computeBoundingBox(vertices.data(), 4, sizeof(Vertex), low, high));
    EXPECT_TRUE(near(low, {-4, -2, -6}));
    EXPECT_TRUE(near(high, {2, 5, 3}));

    // Mean (0, 1.5, -0.5); the farthest point (2, 2, -6) lies sqrt(4 + 0.25 + 30.25) away.
    Vector3 centre;
    float radius = 0;
    ASSERT_TRUE(computeBoundingSphere(vertices.data(), 4, sizeof(Vertex), centre, radius));
    EXPECT_TRUE(near(centre, {0, 1.5f, -0.5f}));
    EXPECT_NEAR(radius, std::sqrt(34.5f), 1e-5f);

    // Nothing to measure: the outputs stay as they were.
    Vector3 untouched(7, 7, 7);
    float untouchedRadius = 7;
    EXPECT_FALSE(computeBoundingBox(vertices.data(), 0, sizeof(Vertex), untouched, untouched));
    EXPECT_FALSE(computeBoundingBox(nullptr, 4, sizeof(Vertex), untouched, untouched));
    EXPECT_FALSE(computeBoundingSphere(vertices.data(), 4, 8, untouched, untouchedRadius));
    EXPECT_TRUE(near(untouched, {7, 7, 7}));
    EXPECT_EQ(untouchedRadius, 7);
}

}  // namespace
}  // namespace platform::math
