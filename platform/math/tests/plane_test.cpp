/*
 * Checks how planes are built, normalised and evaluated, then their intersection with lines, and
 * last a table of rays against one fixed triangle. The expected numbers are small enough to follow
 * by hand.
 */
#include "platform/math/plane.h"

#include <gtest/gtest.h>

#include "near.h"

namespace platform::math {
namespace {

using testing::near;

TEST(PlaneTest, FromPointsUsesNormalisedCrossProduct) {
    // (1,0,0) x (0,0,1) = (0,-1,0)
    EXPECT_TRUE(near(planeFromPoints({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), {0, -1, 0, 0}));
    // Same orientation lifted to y = 1: d = -dot((0,1,0), (0,-1,0)) = 1, i.e. -y + 1 = 0.
    const Plane lifted = planeFromPoints({0, 1, 0}, {2, 1, 0}, {0, 1, 3});
    // The edges (2,0,0) and (0,0,3) have the cross product (0,-6,0), so this also shows that the
    // length is divided out.
    EXPECT_TRUE(near(lifted, {0, -1, 0, 1}));
    // The three products differ only in the weight of d: -5 + 1 = -4 for a point, -5 for a
    // direction, and -5 + 2 * 1 = -3 for w = 2.
    EXPECT_FLOAT_EQ(planeDotCoord(lifted, {7, 5, 7}), -4.0f);
    EXPECT_FLOAT_EQ(planeDotNormal(lifted, {7, 5, 7}), -5.0f);
    EXPECT_FLOAT_EQ(planeDot(lifted, {7, 5, 7, 2}), -3.0f);
}

TEST(PlaneTest, FromPointNormalKeepsNormalAsGiven) {
    // d = -dot((1,2,3), (0,0,2)) = -6
    EXPECT_TRUE(near(planeFromPointNormal({1, 2, 3}, {0, 0, 2}), {0, 0, 2, -6}));
    // All four coefficients are divided by the normal's length 2, d included; scaling the normal
    // alone would move the plane.
    EXPECT_TRUE(near(planeNormalize({0, 0, 2, -6}), {0, 0, 1, -3}));
    // Without a normal there is no plane, so d is cleared along with the rest.
    EXPECT_EQ(planeNormalize({0, 0, 0, 5}), Plane(0, 0, 0, 0));
}

TEST(PlaneTest, IntersectLine) {
    Vector3 point(9, 9, 9);
    ASSERT_TRUE(planeIntersectLine({0, 1, 0, -1}, {2, 0, 0}, {2, 4, 0}, point));
    EXPECT_TRUE(near(point, {2, 1, 0}));
    // This line runs within y = 0 and never reaches the plane y = 1.
    EXPECT_FALSE(planeIntersectLine({0, 1, 0, -1}, {0, 0, 0}, {1, 0, 0}, point));
}

// One ray and its result; an empty expected value stands for a miss.
struct RayCase {
    const char* name;
    Vector3 origin;
    Vector3 direction;
    RayTriangleHit expected;
};

TEST(PlaneTest, RayTriangleIntersection) {
    // Triangle p0 (0,0,0), p1 (1,0,0), p2 (0,1,0) in the plane z = 0: u is x, v is y.
    const RayCase cases[] = {
        {"hit from the front", {0.25f, 0.5f, -2}, {0, 0, 1}, {true, 0.25f, 0.5f, 2}},
        {"distance in units of the direction", {0.25f, 0.5f, -2}, {0, 0, 2}, {true, 0.25f, 0.5f, 1}},
        {"hit from the back", {0.25f, 0.25f, 2}, {0, 0, -1}, {true, 0.25f, 0.25f, 2}},
        {"hit on a corner", {0, 0, -1}, {0, 0, 1}, {true, 0, 0, 1}},
        {"slanted ray", {0, 0, -1}, {0.5f, 0.25f, 1}, {true, 0.5f, 0.25f, 1}},
        {"miss beyond the hypotenuse", {0.75f, 0.75f, -2}, {0, 0, 1}, {}},
        {"miss left of the triangle", {-0.1f, 0.5f, -2}, {0, 0, 1}, {}},
        {"triangle behind the origin", {0.25f, 0.25f, 2}, {0, 0, 1}, {}},
        {"parallel ray", {0.25f, 0.25f, 0}, {1, 0, 0}, {}},
        {"zero direction", {0.25f, 0.25f, -1}, {0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RayTriangleHit hit = intersectRayTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, c.origin, c.direction);
        // Stops the test at the first wrong verdict, before comparing numbers that would mean
        // nothing.
        ASSERT_EQ(hit.hit, c.expected.hit);
        // A miss carries no position, so u, v and distance are compared only for hits.
        if (hit.hit) {
            EXPECT_NEAR(hit.u, c.expected.u, 1e-6f);
            EXPECT_NEAR(hit.v, c.expected.v, 1e-6f);
            EXPECT_NEAR(hit.distance, c.expected.distance, 1e-6f);
        }
    }
}

}  // namespace
}  // namespace platform::math
