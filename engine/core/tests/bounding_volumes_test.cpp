/*
 * Pins the arithmetic of axis-aligned boxes and bounding spheres with small hand-computed cases.
 * The box tests cover corner order, containment, interpolation and growth; the sphere tests check
 * that the radius and its stored square change together. Most comparisons are exact, which works
 * because the chosen inputs give results that a float holds without rounding.
 */
#include "engine/core/bounding_volumes.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace Orvo {
namespace {

using platform::math::Vector3;

// Comparisons with NaN are false, so these inputs reveal which way a min/max or range test falls
// when a coordinate is not a number.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(AABBTest, DefaultBoxIsAllZeros) {
    const AABB box;
    EXPECT_EQ(box.min, Vector3(0, 0, 0));
    EXPECT_EQ(box.max, Vector3(0, 0, 0));
}

// Read the index as three bits, x highest and z lowest, where a set bit picks the maximum. Corner
// 5 is 101, giving {4, 2, 6}.
TEST(AABBTest, CornersComeInXYZBinaryOrder) {
    const AABB box({1, 2, 3}, {4, 5, 6});
    Vector3 corners[8];
    box.getCorners(corners);
    const Vector3 expected[8] = {{1, 2, 3}, {1, 2, 6}, {1, 5, 3}, {1, 5, 6},
                                 {4, 2, 3}, {4, 2, 6}, {4, 5, 3}, {4, 5, 6}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(corners[i], expected[i]) << "corner " << i;
        EXPECT_TRUE(box.containsPoint(corners[i])) << "corner " << i;
    }
}

TEST(AABBTest, ContainsPointIncludesBounds) {
    const AABB box({-1, 0, 0}, {1, 2, 3});
    struct Case {
        Vector3 point;
        bool inside;
    };
    // Both bounds count as inside. The NaN case must be rejected, which a check written as "not
    // below min and not above max" would get wrong.
    const Case cases[] = {
        {{0, 1, 1}, true},        {{-1, 0, 0}, true},    {{1, 2, 3}, true},     {{1.001f, 1, 1}, false},
        {{0, -0.001f, 1}, false}, {{0, 1, 3.5f}, false}, {{kNaN, 1, 1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(box.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y << "," << c.point.z;
    }
}

TEST(AABBTest, ContainsBox) {
    const AABB box({0, 0, 0}, {10, 10, 10});
    EXPECT_TRUE(box.containsBox(box));
    EXPECT_TRUE(box.containsBox(AABB({1, 1, 1}, {2, 2, 2})));
    EXPECT_TRUE(box.containsBox(AABB({0, 0, 0}, {10, 10, 10})));
    EXPECT_FALSE(box.containsBox(AABB({1, 1, 1}, {2, 11, 2})));
    EXPECT_FALSE(box.containsBox(AABB({-1, 1, 1}, {2, 2, 2})));
    EXPECT_FALSE(AABB({1, 1, 1}, {2, 2, 2}).containsBox(box));
}

TEST(AABBTest, GetPointBlendsPerAxis) {
    const AABB box({0, -2, 10}, {4, 2, 20});
    EXPECT_EQ(box.getPoint({0, 0, 0}), box.min);
    EXPECT_EQ(box.getPoint({1, 1, 1}), box.max);
    EXPECT_EQ(box.getPoint({0.5f, 0.5f, 0.5f}), Vector3(2, 0, 15));
    EXPECT_EQ(box.getPoint({0.25f, 1, 0}), Vector3(1, 2, 10));
    // Factors are not clamped to 0..1: x is 0 + 2 * 4 = 8 and y is -2 - 1 * 4 = -6.
    EXPECT_EQ(box.getPoint({2, -1, 0}), Vector3(8, -6, 10));
}

TEST(AABBTest, MergeTakesOuterBoundsPerAxis) {
    AABB box({0, 0, 0}, {1, 1, 1});
    box.merge(AABB({-1, 0.5f, 0}, {0.5f, 3, 1}));
    EXPECT_EQ(box.min, Vector3(-1, 0, 0));
    EXPECT_EQ(box.max, Vector3(1, 3, 1));

    // A NaN bound leaves the old one in place, and only on its own axis: z still grows to -5..5.
    box.merge(AABB({kNaN, kNaN, -5}, {kNaN, kNaN, 5}));
    EXPECT_EQ(box.min, Vector3(-1, 0, -5));
    EXPECT_EQ(box.max, Vector3(1, 3, 5));
}

TEST(AABBTest, ExtendTreatsZeroBoxAsBoxAtOrigin) {
    // A default box is a point at the origin, not an empty box, so the origin stays enclosed after
    // the first extend.
    AABB box;
    box.extend({1, -1, 2});
    EXPECT_EQ(box.min, Vector3(0, -1, 0));
    EXPECT_EQ(box.max, Vector3(1, 0, 2));

    box.extend({kNaN, 5, kNaN});
    EXPECT_EQ(box.min, Vector3(0, -1, 0));
    EXPECT_EQ(box.max, Vector3(1, 5, 2));
}

TEST(BoundingSphereTest, ConstructorAndSetRadiusKeepSquare) {
    BoundingSphere sphere({1, 2, 3}, 3);
    EXPECT_EQ(sphere.center, Vector3(1, 2, 3));
    EXPECT_EQ(sphere.radius, 3.0f);
    EXPECT_EQ(sphere.radiusSq, 9.0f);
    sphere.setRadius(0.5f);
    EXPECT_EQ(sphere.radiusSq, 0.25f);
}

TEST(BoundingSphereTest, MergeGrowsAroundOwnCentre) {
    BoundingSphere sphere({0, 0, 0}, 1);
    // The new radius is centre distance plus the other radius, 3 + 1 = 4. The centre stays put, so
    // the result is larger than the tightest enclosing sphere, whose radius would be 2.5.
    sphere.merge(BoundingSphere({3, 0, 0}, 1));
    EXPECT_EQ(sphere.center, Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(sphere.radius, 4.0f);
    EXPECT_FLOAT_EQ(sphere.radiusSq, 16.0f);

    // Already inside: distance 5 (3-4-5 triangle) + 1 = 6 < 10.
    BoundingSphere big({0, 0, 0}, 10);
    big.merge(BoundingSphere({3, 4, 0}, 1));
    EXPECT_EQ(big.radius, 10.0f);
    EXPECT_EQ(big.radiusSq, 100.0f);

    // A larger sphere at the same centre takes over its radius.
    BoundingSphere small({1, 1, 1}, 1);
    small.merge(BoundingSphere({1, 1, 1}, 2.5f));
    EXPECT_EQ(small.radius, 2.5f);
    EXPECT_EQ(small.radiusSq, 6.25f);
}

}  // namespace
}  // namespace Orvo
