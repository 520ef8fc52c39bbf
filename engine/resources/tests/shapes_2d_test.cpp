/*
 * Checks hit testing, area, perimeter and bounds of the 2D shapes against values worked out by
 * hand. A quad is two triangles sharing the diagonal p0-p2, and a point hits it when either half
 * contains it, so the triangle tests carry the quad tests. Two rules run through the cases:
 * borders count as inside, and a shape without area contains nothing, not even its own corners.
 * Most tests walk a table and stream the case name into the failure message. The last one repeats
 * a few queries through the common base class.
 */
#include "engine/resources/sprites/shapes_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Orvo::FRect;
using Orvo::My2DGeom;
using Orvo::My2DQuad;
using Orvo::My2DTriangle;
using platform::math::Vector2;

struct PointCase {
    const char* name;
    Vector2 point;
    bool inside;
};

TEST(My2DTriangle, HitTestCountsEdgesAndCornersAsInside) {
    const Vector2 a(0, 0), b(4, 0), c(0, 3);
    // The hypotenuse is x/4 + y/3 = 1. The point (2, 1.5) gives 0.5 + 0.5 = 1 and is on it, while
    // (2.1, 1.6) gives about 1.06 and is out. (5, 0) has zero distance from the line p0-p1 yet
    // lies past its end, so the other edges must reject it.
    const PointCase cases[] = {
        {"interior", {1, 1}, true},
        {"corner p0", a, true},
        {"corner p2", c, true},
        {"on edge p0-p1", {2, 0}, true},
        {"on hypotenuse", {2, 1.5f}, true},
        {"beyond hypotenuse", {2.1f, 1.6f}, false},
        {"left of p0-p2", {-0.01f, 1}, false},
        {"below p0-p1", {1, -0.01f}, false},
        {"on the line of p0-p1 but past p1", {5, 0}, false},
        {"far away", {100, 100}, false},
    };
    // The winding must not matter.
    const My2DTriangle counterClockwise(a, b, c);
    // Swapping the last two corners reverses the winding and flips the sign of each edge test,
    // while the covered area stays the same.
    const My2DTriangle clockwise(a, c, b);
    for (const PointCase& pc : cases) {
        EXPECT_EQ(counterClockwise.contains(pc.point), pc.inside) << pc.name;
        EXPECT_EQ(clockwise.contains(pc.point), pc.inside) << pc.name << " (clockwise)";
    }
}

TEST(My2DTriangle, DegenerateTrianglesContainNothing) {
    struct Case {
        const char* name;
        My2DTriangle triangle;
        bool degenerate;
    };
    const Case cases[] = {
        {"default", My2DTriangle(), true},
        {"p0 = p1", My2DTriangle({1, 1}, {1, 1}, {5, 3}), true},
        {"p1 = p2", My2DTriangle({1, 1}, {5, 3}, {5, 3}), true},
        {"p0 = p2", My2DTriangle({5, 3}, {1, 1}, {5, 3}), true},
        {"all equal", My2DTriangle({2, 2}, {2, 2}, {2, 2}), true},
        // Distinct points on one line: not flagged, but of zero area, so no
        // point can be on the inner side of every edge.
        {"collinear", My2DTriangle({0, 0}, {1, 1}, {2, 2}), false},
    };
    // Several probes are corners of the shapes or lie on their lines, such as (3, 2) halfway
    // between (1, 1) and (5, 3). There the edge tests give zero, which a border-inclusive check
    // would accept if zero area were not ruled out.
    const Vector2 probes[] = {{0, 0}, {1, 1}, {2, 2}, {5, 3}, {3, 2}, {0.5f, 0.5f}, {-7, 40}, {1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.triangle.isDegenerate(), c.degenerate) << c.name;
        for (const Vector2& p : probes) {
            EXPECT_FALSE(c.triangle.contains(p)) << c.name << " at " << p.x << ", " << p.y;
        }
    }
    // A proper triangle must not be flagged, otherwise a check that always says degenerate would
    // pass most of the table.
    EXPECT_FALSE(My2DTriangle({0, 0}, {4, 0}, {0, 3}).isDegenerate());
}

TEST(My2DTriangle, NaNPointIsOutside) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Ordered comparisons with NaN are false, so code that only looks for a reason to reject would
    // let this point in.
    EXPECT_FALSE(My2DTriangle({0, 0}, {4, 0}, {0, 3}).contains({nan, 1}));
}

TEST(My2DTriangle, AreaAndPerimeter) {
    struct Case {
        const char* name;
        My2DTriangle triangle;
        float area, perimeter;
    };
    // Area is half the cross product without its sign: 4 * 3 / 2 = 6 for either winding and any
    // position. The collinear case has no area but still a perimeter, 1 + 2 + 3 = 6.
    const Case cases[] = {
        {"3-4-5", My2DTriangle({0, 0}, {4, 0}, {0, 3}), 6, 12},
        {"3-4-5 clockwise", My2DTriangle({0, 0}, {0, 3}, {4, 0}), 6, 12},
        {"3-4-5 moved", My2DTriangle({10, -20}, {14, -20}, {10, -17}), 6, 12},
        {"collinear", My2DTriangle({0, 0}, {1, 0}, {3, 0}), 0, 6},
        {"default", My2DTriangle(), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.triangle.area(), c.area) << c.name;
        EXPECT_FLOAT_EQ(c.triangle.perimeter(), c.perimeter) << c.name;
    }
}

TEST(My2DQuad, HitTestOfAnAxisAlignedQuad) {
    const My2DQuad quad({Vector2(0, 0), Vector2(4, 0), Vector2(4, 3), Vector2(0, 3)});
    // The diagonal is y = 0.75x. At (3, 1) it is at 2.25, which puts the point in the half with
    // p1; at (1, 2) it is at 0.75, which puts the point in the half with p3. A point on the
    // diagonal must not fall between the halves.
    const PointCase cases[] = {
        {"interior of first triangle", {3, 1}, true},
        {"interior of second triangle", {1, 2}, true},
        {"on the shared diagonal p0-p2", {2, 1.5f}, true},
        {"on outer edge p0-p1", {2, 0}, true},
        {"on outer edge p2-p3", {2, 3}, true},
        {"on outer edge p3-p0", {0, 1}, true},
        {"corner p3", {0, 3}, true},
        {"just outside right", {4.01f, 1}, false},
        {"just outside top", {2, -0.01f}, false},
        {"far away", {-10, 50}, false},
    };
    for (const PointCase& pc : cases) {
        EXPECT_EQ(quad.contains(pc.point), pc.inside) << pc.name;
    }
}

TEST(My2DQuad, HitTestOfARotatedQuad) {
    // A square of side sqrt(2) turned by 45 degrees around (2, 2).
    const My2DQuad diamond({Vector2(2, 1), Vector2(3, 2), Vector2(2, 3), Vector2(1, 2)});
    // Inside means |x - 2| + |y - 2| is at most 1. The point (2.9, 2) gives 0.9, (2.5, 1.5) gives
    // exactly 1, and (1.1, 1.1) gives 1.8 although the bounding rectangle covers it.
    const PointCase cases[] = {
        {"centre", {2, 2}, true},
        {"near a corner", {2.9f, 2}, true},
        {"inside the bounding rectangle but outside the diamond", {1.1f, 1.1f}, false},
        {"on an edge", {2.5f, 1.5f}, true},
    };
    for (const PointCase& pc : cases) {
        EXPECT_EQ(diamond.contains(pc.point), pc.inside) << pc.name;
    }
    EXPECT_EQ(diamond.getBoundingRect(), FRect(1, 1, 3, 3));
    EXPECT_FLOAT_EQ(diamond.area(), 2);
}

TEST(My2DQuad, CollapsedQuadsContainNothing) {
    struct Case {
        const char* name;
        My2DQuad quad;
    };
    // With zero width each half has two equal corners. In the last case the corners are distinct,
    // so only the missing area can make the halves reject a point.
    const Case cases[] = {
        {"default", My2DQuad()},
        {"all corners coincide", My2DQuad({Vector2(5, 5), Vector2(5, 5), Vector2(5, 5), Vector2(5, 5)})},
        // A sprite scaled to zero width.
        {"zero width", My2DQuad({Vector2(5, 0), Vector2(5, 0), Vector2(5, 10), Vector2(5, 10)})},
        {"zero height, distinct corners", My2DQuad({Vector2(0, 5), Vector2(4, 5), Vector2(8, 5), Vector2(12, 5)})},
    };
    const Vector2 probes[] = {{5, 5}, {5, 0}, {0, 0}, {6, 5}, {4, 5}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.quad.area(), 0) << c.name;
        for (const Vector2& p : probes) {
            EXPECT_FALSE(c.quad.contains(p)) << c.name << " at " << p.x << ", " << p.y;
        }
    }
}

TEST(My2DQuad, ATriangularQuadStillHitsThroughItsOtherHalf) {
    // p0, p2, p3 lie on one line: the second half has no area.
    const My2DQuad quad({Vector2(0, 0), Vector2(4, 0), Vector2(0, 4), Vector2(0, 2)});
    EXPECT_TRUE(quad.contains({1, 1}));
    EXPECT_FALSE(quad.contains({-1, 1}));
    EXPECT_FALSE(quad.contains({3, 3}));
    EXPECT_FLOAT_EQ(quad.area(), 8);
}

TEST(My2DQuad, AreaPerimeterAndBoundingRect) {
    const My2DQuad quad({Vector2(10, 20), Vector2(14, 20), Vector2(14, 23), Vector2(10, 23)});
    EXPECT_FLOAT_EQ(quad.area(), 12);
    EXPECT_FLOAT_EQ(quad.perimeter(), 14);
    EXPECT_EQ(quad.getBoundingRect(), FRect(10, 20, 14, 23));

    // Perimeter runs p0-p1-p2-p3, not along the diagonal.
    const My2DQuad kite({Vector2(0, 0), Vector2(3, 4), Vector2(0, 10), Vector2(-3, 4)});
    // The outer edges are 5, sqrt(45), sqrt(45) and 5. Adding up the perimeters of both halves
    // would count the diagonal of length 10 twice.
    EXPECT_FLOAT_EQ(kite.perimeter(), 5 + 5 + std::sqrt(9.0f + 36.0f) * 2);
    EXPECT_EQ(kite.getBoundingRect(), FRect(-3, 0, 3, 10));
}

TEST(My2DQuad, KeepsCornersAndSplitsAlongTheFirstDiagonal) {
    // All four corners differ, so a swapped or repeated corner shows up in the comparisons. The
    // first three lie on one line, which must not stop them from being stored as given.
    const std::array<Vector2, 4> corners = {Vector2(1, 2), Vector2(3, 4), Vector2(5, 6), Vector2(7, 9)};
    const My2DQuad quad(corners);
    EXPECT_EQ(quad.getCorners(), corners);
    EXPECT_EQ(quad.getFirst().getP0(), corners[0]);
    EXPECT_EQ(quad.getFirst().getP1(), corners[1]);
    EXPECT_EQ(quad.getFirst().getP2(), corners[2]);
    EXPECT_EQ(quad.getSecond().getP0(), corners[0]);
    EXPECT_EQ(quad.getSecond().getP1(), corners[2]);
    EXPECT_EQ(quad.getSecond().getP2(), corners[3]);
}

TEST(My2DGeom, ShapesAnswerThroughTheBase) {
    // The shapes are deleted through base pointers, which requires My2DGeom to have a virtual
    // destructor.
    std::unique_ptr<My2DGeom> shapes[] = {
        std::make_unique<My2DTriangle>(Vector2(0, 0), Vector2(4, 0), Vector2(0, 3)),
        std::make_unique<My2DQuad>(std::array<Vector2, 4>{Vector2(0, 0), Vector2(4, 0), Vector2(4, 3), Vector2(0, 3)}),
    };
    EXPECT_TRUE(shapes[0]->contains({1, 1}));
    // For the triangle 3.9/4 + 2.9/3 is about 1.94, well outside, while the 4 by 3 quad contains
    // the same point. The differing answers prove that the call reaches the derived class.
    EXPECT_FALSE(shapes[0]->contains({3.9f, 2.9f}));
    EXPECT_TRUE(shapes[1]->contains({3.9f, 2.9f}));
    EXPECT_FLOAT_EQ(shapes[0]->area(), 6);
    EXPECT_FLOAT_EQ(shapes[1]->perimeter(), 14);
}

}  // namespace
