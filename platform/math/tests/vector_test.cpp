/*
 * Pins down the vector arithmetic with small inputs whose results can be worked out by hand. Exact
 * comparison is kept for results made of small whole numbers, which floats hold without rounding;
 * the rest allow a tolerance. The curve and blend tests check the end points as well as values in
 * between or beyond, since a wrong weight often shows at only one of them.
 */
#include "platform/math/vector.h"

#include <gtest/gtest.h>

#include "near.h"

namespace platform::math {
namespace {

using testing::near;

TEST(VectorTest, OperatorsWorkComponentWise) {
    EXPECT_EQ(Vector3(1, 2, 3) + Vector3(10, 20, 30), Vector3(11, 22, 33));
    EXPECT_EQ(Vector3(1, 2, 3) - Vector3(10, 20, 30), Vector3(-9, -18, -27));
    EXPECT_EQ(Vector3(1, 2, 3) * 2.0f, Vector3(2, 4, 6));
    // The scalar on the left goes through a different overload from the scalar on the right.
    EXPECT_EQ(0.5f * Vector2(4, 8), Vector2(2, 4));
    EXPECT_EQ(Vector4(2, 4, 6, 8) / 2.0f, Vector4(1, 2, 3, 4));
    EXPECT_EQ(-Vector4(1, -2, 3, -4), Vector4(-1, 2, -3, 4));
    // Later tests pass {} as the zero vector and depend on this.
    EXPECT_EQ(Vector3(), Vector3(0, 0, 0));
}

TEST(VectorTest, LengthDotAndCross) {
    EXPECT_FLOAT_EQ(vec2Length({3, 4}), 5.0f);
    EXPECT_FLOAT_EQ(vec3Length({2, 3, 6}), 7.0f);  // 4 + 9 + 36 = 49
    EXPECT_FLOAT_EQ(vec4Length({1, 1, 1, 1}), 2.0f);
    EXPECT_FLOAT_EQ(vec3LengthSq({2, 3, 6}), 49.0f);
    EXPECT_FLOAT_EQ(vec3Dot({1, 2, 3}, {4, -5, 6}), 12.0f);  // 4 - 10 + 18
    EXPECT_FLOAT_EQ(vec2Dot({1, 2}, {3, 4}), 11.0f);
    // 1 + 2 + 3 - 4; without w the sum would be 6.
    EXPECT_FLOAT_EQ(vec4Dot({1, 2, 3, 4}, {1, 1, 1, -1}), 2.0f);
    // x cross y is z in either handedness: the rule is the formula, not the picture.
    EXPECT_EQ(vec3Cross({1, 0, 0}, {0, 1, 0}), Vector3(0, 0, 1));
    // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4)
    EXPECT_EQ(vec3Cross({1, 2, 3}, {4, 5, 6}), Vector3(-3, 6, -3));
    // 1*1 - 0*0: positive when the second vector lies counter-clockwise from the first, with y
    // drawn upwards.
    EXPECT_FLOAT_EQ(vec2Ccw({1, 0}, {0, 1}), 1.0f);
}

TEST(VectorTest, NormalizeKeepsZeroVectorsZero) {
    EXPECT_TRUE(near(vec3Normalize({0, 3, 4}), {0, 0.6f, 0.8f}));
    EXPECT_TRUE(near(vec2Normalize({-5, 0}), {-1, 0}));
    EXPECT_TRUE(near(vec4Normalize({2, 0, 0, 2}), {0.70710678f, 0, 0, 0.70710678f}));
    // Exact equality also fails on NaN, which a plain 0 / 0 would leave behind.
    EXPECT_EQ(vec2Normalize({}), Vector2());
    EXPECT_EQ(vec3Normalize({}), Vector3());
    EXPECT_EQ(vec4Normalize({}), Vector4());
}

// The result can be a point that is neither input, as the first case shows by taking x and z from
// one vector and y from the other.
TEST(VectorTest, MinimizeAndMaximizePerComponent) {
    EXPECT_EQ(vec3Minimize({1, 5, -2}, {3, -1, 0}), Vector3(1, -1, -2));
    EXPECT_EQ(vec3Maximize({1, 5, -2}, {3, -1, 0}), Vector3(3, 5, 0));
    EXPECT_EQ(vec2Minimize({1, 5}, {3, -1}), Vector2(1, -1));
    EXPECT_EQ(vec4Maximize({1, 5, -2, 7}, {3, -1, 0, 8}), Vector4(3, 5, 0, 8));
}

TEST(VectorTest, LerpBlendsAndExtrapolates) {
    EXPECT_TRUE(near(vec3Lerp({0, 0, 0}, {10, 20, -4}, 0.25f), {2.5f, 5, -1}));
    // s is not clamped: 1 + 1*2 = 3 and 1 + 2*2 = 5 lie past the second point. The next case steps
    // back before the first.
    EXPECT_TRUE(near(vec2Lerp({1, 1}, {2, 3}, 2.0f), {3, 5}));
    EXPECT_TRUE(near(vec4Lerp({0, 0, 0, 0}, {4, 4, 4, 4}, -0.5f), {-2, -2, -2, -2}));
}

TEST(VectorTest, CatmullRomRunsFromSecondToThirdPoint) {
    const Vector3 p0(0, 0, 0), p1(1, 2, 0), p2(1, 4, 1), p3(0, 6, 0);
    EXPECT_TRUE(near(vec3CatmullRom(p0, p1, p2, p3, 0.0f), p1));
    EXPECT_TRUE(near(vec3CatmullRom(p0, p1, p2, p3, 1.0f), p2));
    // x: 0.5*(2*1 + (1-0)*0.5 + (0 - 5 + 4 - 0)*0.25 + (3 - 0 - 3 + 0)*0.125) = 1.125
    // y: equally spaced points on a line stay on it: 3
    // z: 0.5*(0 + 1*0.5 + 4*0.25 + (-3)*0.125) = 0.5625
    EXPECT_TRUE(near(vec3CatmullRom(p0, p1, p2, p3, 0.5f), {1.125f, 3, 0.5625f}));
    EXPECT_TRUE(near(vec2CatmullRom({0, 0}, {1, 2}, {1, 4}, {0, 6}, 0.5f), {1.125f, 3}));
    // The last component is 1 in all four points and must stay 1, because the four weights add up
    // to 1.
    EXPECT_TRUE(
        near(vec4CatmullRom({0, 0, 0, 1}, {1, 2, 0, 1}, {1, 4, 1, 1}, {0, 6, 0, 1}, 0.5f), {1.125f, 3, 0.5625f, 1}));
}

TEST(VectorTest, HermiteWeighsPointsAndTangents) {
    const Vector3 v1(1, 0, 0), v2(3, 0, 0);
    // The large tangents would show up here if their weights were not 0 at both ends.
    EXPECT_TRUE(near(vec3Hermite(v1, {5, 5, 5}, v2, {7, 7, 7}, 0.0f), v1));
    EXPECT_TRUE(near(vec3Hermite(v1, {5, 5, 5}, v2, {7, 7, 7}, 1.0f), v2));
    // At s = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125 (s^3 - 2s^2 + s and s^3 - s^2).
    EXPECT_TRUE(near(vec3Hermite({}, {1, 0, 0}, {}, {0, 1, 0}, 0.5f), {0.125f, -0.125f, 0}));
    // Without tangents both points weigh 0.5 half way: (2 + 4) / 2 = 3.
    EXPECT_TRUE(near(vec2Hermite({2, 0}, {}, {4, 0}, {}, 0.5f), {3, 0}));
    EXPECT_TRUE(near(vec4Hermite({}, {0, 0, 0, 8}, {}, {}, 0.5f), {0, 0, 0, 1}));
}

}  // namespace
}  // namespace platform::math
