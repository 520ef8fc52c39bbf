/*
 * Pins down the float rectangle's field order, its constructors and its operations: unite,
 * inflate, keepInside and intersects. Expected rectangles are built in stored order, while the
 * constructors under test take left, top, right, bottom, so a swapped pair of edges shows up as a
 * mismatch. Inverted and empty rectangles run through most tables because construction leaves them
 * as they are, and each operation then has its own way of treating them.
 */
#include "engine/resources/sprites/frect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>

namespace Orvo {
// Failure messages name the fields in their stored order.
void PrintTo(const FRect& r, std::ostream* os) {
    *os << "{x " << r.x_min << ".." << r.x_max << ", y " << r.y_min << ".." << r.y_max << "}";
}
}  // namespace Orvo

namespace {

using Orvo::FRect;
using platform::math::Vector2;

// Built field by field so the expectations cannot share a mistake with the
// left, top, right, bottom constructor.
FRect fields(float xMin, float xMax, float yMin, float yMax) {
    // Arguments follow storage order, not constructor order: fields(10, 110, 20, 70) equals
    // FRect(10, 20, 110, 70).
    FRect r;
    r.x_min = xMin;
    r.x_max = xMax;
    r.y_min = yMin;
    r.y_max = yMax;
    return r;
}

TEST(FRectConstruction, DefaultIsAllZero) { EXPECT_EQ(FRect(), fields(0, 0, 0, 0)); }

TEST(FRectConstruction, FourFloatsAreLeftTopRightBottom) { EXPECT_EQ(FRect(10, 20, 110, 70), fields(10, 110, 20, 70)); }

TEST(FRectConstruction, FromWin32RectSwapsTopAndRightIntoFieldOrder) {
    // The integer rectangle lists left, top, right, bottom, so the top of 20 has to move to the
    // third field and the right edge of 110 to the second.
    const platform::gfx::Rect rect{10, 20, 110, 70};
    EXPECT_EQ(FRect(rect), fields(10, 110, 20, 70));
    // An inverted integer rectangle is taken over as it stands.
    EXPECT_EQ(FRect(platform::gfx::Rect{5, 6, -5, -6}), fields(5, -5, 6, -6));
}

TEST(FRectConstruction, FromFloatArrayIsLeftTopRightBottom) {
    // Four different values, all exact in binary, so a swapped pair cannot go unnoticed and plain
    // equality is enough.
    const float ltrb[4] = {1.5f, 2.5f, 3.5f, 4.5f};
    EXPECT_EQ(FRect(ltrb), fields(1.5f, 3.5f, 2.5f, 4.5f));
    EXPECT_EQ(FRect(std::array<float, 4>{1.5f, 2.5f, 3.5f, 4.5f}), fields(1.5f, 3.5f, 2.5f, 4.5f));
}

TEST(FRectConstruction, FromPositionAndSize) {
    // The maximum edges are position plus size: 10 + 100 = 110 and 20 + 50 = 70.
    EXPECT_EQ(FRect(Vector2(10, 20), Vector2(100, 50)), fields(10, 110, 20, 70));
    // A negative size gives an inverted rectangle; nothing reorders it.
    const FRect inverted(Vector2(10, 20), Vector2(-4, -6));
    // 10 - 4 = 6 and 20 - 6 = 14. Width and height are maximum minus minimum and so keep their
    // negative sign.
    EXPECT_EQ(inverted, fields(10, 6, 20, 14));
    EXPECT_FLOAT_EQ(inverted.getWidth(), -4);
    EXPECT_FLOAT_EQ(inverted.getHeight(), -6);
}

TEST(FRectLayout, FieldsAreStoredXMinXMaxYMinYMax) {
    const FRect r(1, 2, 3, 4);
    float stored[4];
    // Copies raw bytes because comparing named fields would not notice a reordering. Code that
    // reads the rectangle as four consecutive floats depends on this layout.
    std::memcpy(stored, &r, sizeof stored);
    EXPECT_EQ(stored[0], 1);  // x_min = left
    EXPECT_EQ(stored[1], 3);  // x_max = right
    EXPECT_EQ(stored[2], 2);  // y_min = top
    EXPECT_EQ(stored[3], 4);  // y_max = bottom
}

TEST(FRectUnite, TakesFieldWiseMinimumAndMaximum) {
    struct Case {
        const char* name;
        FRect a, b, expected;
    };
    // An empty rectangle is not treated as "nothing yet": uniting a default one with 5..6, 7..8
    // stretches the result back to the origin. Code that gathers bounds must therefore start from
    // a real rectangle.
    const Case cases[] = {
        {"overlapping", fields(0, 10, 0, 10), fields(5, 20, -5, 5), fields(0, 20, -5, 10)},
        {"disjoint", fields(0, 1, 0, 1), fields(5, 6, 7, 8), fields(0, 6, 0, 8)},
        {"contained", fields(0, 10, 0, 10), fields(2, 3, 4, 5), fields(0, 10, 0, 10)},
        {"empty at origin still counts", fields(0, 0, 0, 0), fields(5, 6, 7, 8), fields(0, 6, 0, 8)},
        // Field-wise, not corner-wise: an inverted rectangle's x_min of 9 loses
        // to 0, and its x_max of 1 loses to 10.
        {"inverted", fields(0, 10, 0, 10), fields(9, 1, 12, -3), fields(0, 10, 0, 10)},
    };
    for (const Case& c : cases) {
        // unite() changes its object in place, so each direction works on a fresh copy. Both must
        // agree, as minimum and maximum do not depend on order.
        FRect ab = c.a;
        ab.unite(c.b);
        EXPECT_EQ(ab, c.expected) << c.name;
        FRect ba = c.b;
        ba.unite(c.a);
        EXPECT_EQ(ba, c.expected) << c.name << " (reversed)";
    }
}

TEST(FRectInflate, FirstValueMovesMinimumEdgesSecondMovesMaximumEdges) {
    struct Case {
        float before, after;
        FRect expected;
    };
    // The minimum edges lose the first value and the maximum edges gain the second, on both axes
    // alike: 2 and 5 turn 0..100 into -2..105. Negative values shrink: -10 and -20 give 0 + 10 =
    // 10 and 100 - 20 = 80.
    const Case cases[] = {
        {10, 10, fields(-10, 110, -10, 60)},
        {2, 5, fields(-2, 105, -2, 55)},
        {0, 0, fields(0, 100, 0, 50)},
        {-10, -20, fields(10, 80, 10, 30)},
    };
    for (const Case& c : cases) {
        FRect r = fields(0, 100, 0, 50);
        r.inflate(c.before, c.after);
        EXPECT_EQ(r, c.expected) << c.before << ", " << c.after;
    }
}

TEST(FRectKeepInside, MovesWithoutResizing) {
    struct Case {
        const char* name;
        FRect rect, bounds, expected;
    };
    const FRect bounds = fields(0, 100, 0, 100);
    // The minimum edge is corrected first and the maximum edge after it, so the maximum wins when
    // the rectangle does not fit. -50..150 moves by 50 to 0..200, then by -100 to -100..100.
    // Swapping the two steps would leave it flush left instead. The axes are independent, which is
    // why a corner case moves on both.
    const Case cases[] = {
        {"already inside", fields(10, 20, 30, 40), bounds, fields(10, 20, 30, 40)},
        {"flush with every edge", fields(0, 100, 0, 100), bounds, fields(0, 100, 0, 100)},
        {"past the right edge", fields(90, 130, 10, 20), bounds, fields(60, 100, 10, 20)},
        {"past the left edge", fields(-20, 30, 10, 20), bounds, fields(0, 50, 10, 20)},
        {"wider than bounds ends flush right", fields(-50, 150, 10, 20), bounds, fields(-100, 100, 10, 20)},
        {"past the bottom edge", fields(10, 20, 90, 130), bounds, fields(10, 20, 60, 100)},
        {"past the top edge", fields(10, 20, -20, 30), bounds, fields(10, 20, 0, 50)},
        {"taller than bounds ends flush bottom", fields(10, 20, -50, 150), bounds, fields(10, 20, -100, 100)},
        {"past a corner", fields(-5, 5, 95, 105), bounds, fields(0, 10, 90, 100)},
        {"offset bounds", fields(0, 10, 0, 10), fields(50, 80, -40, -20), fields(50, 60, -30, -20)},
        // Nothing reorders an inverted rectangle: the stored x_min is brought
        // in, and the smaller x_max never trips the maximum edge.
        {"inverted rect", fields(-10, -15, 0, 0), fields(0, 20, 0, 0), fields(0, -5, 0, 0)},
        {"inverted rect reaching past both edges", fields(30, -10, 0, 0), fields(0, 20, 0, 0), fields(30, -10, 0, 0)},
    };
    for (const Case& c : cases) {
        FRect r = c.rect;
        r.keepInside(c.bounds);
        EXPECT_EQ(r, c.expected) << c.name;
        // The size is compared with the source rectangle, so even an inverted one must keep its
        // negative width.
        EXPECT_FLOAT_EQ(r.getWidth(), c.rect.getWidth()) << c.name;
        EXPECT_FLOAT_EQ(r.getHeight(), c.rect.getHeight()) << c.name;
    }
}

TEST(FRectIntersects, OverlapOnBothAxesWithTouchingEdges) {
    struct Case {
        const char* name;
        FRect a, b;
        bool expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FRect box = fields(0, 10, 0, 10);
    // Edges are inclusive, so touching at 10 counts while 10.001 does not, and an empty rectangle
    // intersects when its point lies in or on the other. Inverted rectangles are judged by the
    // span they cover: 15..5 meets 0..10 as 5..15 would, though comparing the stored 15 with 10
    // directly would say no. A NaN edge must give false; a check phrased as "not apart" would give
    // true, because every ordered comparison with NaN is false.
    const Case cases[] = {
        {"overlapping", box, fields(5, 15, 5, 15), true},
        {"identical", box, box, true},
        {"contained", box, fields(2, 3, 2, 3), true},
        {"apart in x", box, fields(11, 20, 0, 10), false},
        {"apart in y", box, fields(0, 10, -5, -0.5f), false},
        {"overlap in x only", box, fields(2, 8, 20, 30), false},
        {"overlap in y only", box, fields(20, 30, 2, 8), false},
        {"touching right edge", box, fields(10, 20, 0, 10), true},
        {"touching bottom edge", box, fields(0, 10, 10, 20), true},
        {"touching corners", box, fields(10, 20, 10, 20), true},
        {"just past the corner", box, fields(10.001f, 20, 10, 20), false},
        {"empty rectangle inside", box, fields(5, 5, 5, 5), true},
        {"empty rectangle on an edge", box, fields(10, 10, 3, 3), true},
        {"empty rectangle outside", box, fields(11, 11, 5, 5), false},
        {"two equal empty rectangles", fields(3, 3, 4, 4), fields(3, 3, 4, 4), true},
        {"inverted in x overlapping", box, fields(15, 5, 0, 10), true},
        {"inverted in y overlapping", box, fields(0, 10, 12, 8), true},
        {"both inverted overlapping", fields(10, 0, 10, 0), fields(15, 5, 15, 5), true},
        {"inverted apart", box, fields(30, 20, 10, 0), false},
        {"render target culling: partly on screen", fields(0, 800, 0, 600), fields(-50, 10, -50, 10), true},
        {"render target culling: off screen", fields(0, 800, 0, 600), fields(-50, -1, 100, 200), false},
        {"NaN as maximum", box, fields(5, nan, 5, 6), false},
        {"NaN as minimum", box, fields(nan, 6, 5, 6), false},
    };
    // Intersection has to be symmetric, so each pair is asked both ways; this also puts the
    // inverted and NaN rectangles on the calling side.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersects(c.b), c.expected) << c.name;
        EXPECT_EQ(c.b.intersects(c.a), c.expected) << c.name << " (reversed)";
    }
}

}  // namespace
