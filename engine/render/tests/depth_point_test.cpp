// World points from a linear depth image and the reuse test of a depth image.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/depth_point.h"

namespace {

using platform::math::Matrix;
using platform::math::Vector3;

void expectPoint(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(DepthPoint, CentreLiesOnTheForwardAxisAtTheSampledDistance) {
    // A camera at (1, 2, 3) turned a quarter to the right: forward is +x.
    Matrix world = platform::math::matrixRotationY(float(M_PI / 2)) * platform::math::matrixTranslation(1, 2, 3);
    Matrix projection;
    projection.m[0][0] = 0.75f;
    projection.m[1][1] = 1.0f;
    // Depth 0.25 between 1 and 41: 11 units ahead.
    expectPoint(Orvo::worldPointFromDepth(world, projection, 0.5f, 0.5f, 0.25, 1.0, 41.0), {12, 2, 3});
    expectPoint(Orvo::worldPointFromDepth(world, projection, 0.5f, 0.5f, 0.0, 1.0, 41.0), {2, 2, 3});

    // Off centre on an unturned camera: the ray through the pixel, not the
    // depth along the axis. The top edge with P22 = 1 is 45 degrees up.
    Matrix still;
    const Vector3 top = Orvo::worldPointFromDepth(still, projection, 0.5f, 0.0f, 1.0, 0.0, 10.0);
    const float h = 10.0f / std::sqrt(2.0f);
    expectPoint(top, {0, h, h});
    const Vector3 right = Orvo::worldPointFromDepth(still, projection, 1.0f, 0.5f, 1.0, 0.0, 10.0);
    EXPECT_GT(right.x, 0.0f);
    EXPECT_NEAR(right.x / right.z, 1.0f / 0.75f, 1e-5f);
}

TEST(DepthPoint, ReuseNeedsEveryBitEqual) {
    Matrix a = platform::math::matrixTranslation(1, 2, 3);
    Matrix b = a;
    EXPECT_TRUE(Orvo::sameBits(a, b));
    b.m[3][2] = std::nextafter(b.m[3][2], 10.0f);
    EXPECT_FALSE(Orvo::sameBits(a, b));
}

}  // namespace
