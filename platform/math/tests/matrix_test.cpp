/*
 * Pins down the matrix conventions that the rest of the math relies on: row vectors multiplied
 * from the left, translation in the last row, left-handed rotations, and products whose left
 * factor applies first. Most checks push a point through a matrix and compare it with a result
 * worked out by hand; others compare two ways of building the same matrix. Failure behaviour is
 * covered too, for singular and NaN matrices, a zero w and a short output array.
 */
#include "platform/math/matrix.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "near.h"

namespace platform::math {
namespace {

using testing::kHalfPi;
using testing::kPi;
using testing::near;

// Entry [row][column] is 4 * row + column + 1, so all sixteen differ and an element that lands in
// the wrong place cannot go unnoticed.
const Matrix kCounting(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);

TEST(MatrixTest, DefaultIsIdentity) {
    EXPECT_TRUE(matrixIsIdentity(Matrix()));
    EXPECT_FALSE(matrixIsIdentity(matrixTranslation(0, 0, 1)));
    EXPECT_EQ(kCounting(1, 2), 7.0f);  // row 1, column 2
}

TEST(MatrixTest, MultiplyIsRowTimesColumn) {
    Matrix shear;
    shear.m[0][1] = 1;  // column 1 becomes column 0 + column 1
    // Row 0 of kCounting (1, 2, 3, 4) -> (1, 1 + 2, 3, 4).
    EXPECT_EQ(matrixMultiply(kCounting, shear), Matrix(1, 3, 3, 4, 5, 11, 7, 8, 9, 19, 11, 12, 13, 27, 15, 16));
    // Row 0 of the shear picks row 0 + row 1 of kCounting.
    EXPECT_EQ(shear * kCounting, Matrix(6, 8, 10, 12, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
}

TEST(MatrixTest, ProductAppliesLeftMatrixFirst) {
    const Matrix translate = matrixTranslation(1, 0, 0);
    const Matrix scale = matrixScaling(2, 2, 2);
    // (1 + 1) * 2 = 4 versus 1 * 2 + 1 = 3
    EXPECT_TRUE(near(vec3TransformCoord({1, 0, 0}, translate * scale), {4, 0, 0}));
    // The same factors swapped; the two results together fix the order, as either alone could fit
    // a wrong translation or scale.
    EXPECT_TRUE(near(vec3TransformCoord({1, 0, 0}, scale * translate), {3, 0, 0}));
}

TEST(MatrixTest, TransposeSwapsRowsAndColumns) {
    EXPECT_EQ(matrixTranspose(kCounting), Matrix(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
}

TEST(MatrixTest, TranslationSitsInRowThreeAndMovesOnlyPoints) {
    const Matrix t = matrixTranslation(1, 2, 3);
    EXPECT_EQ(t.m[3][0], 1.0f);
    EXPECT_EQ(t.m[3][1], 2.0f);
    EXPECT_EQ(t.m[3][2], 3.0f);
    EXPECT_TRUE(near(vec3TransformCoord({1, 1, 1}, t), {2, 3, 4}));
    // Normals are transformed with w = 0, so the translation row contributes nothing.
    EXPECT_TRUE(near(vec3TransformNormal({1, 1, 1}, t), {1, 1, 1}));
    EXPECT_TRUE(near(vec3Transform({1, 1, 1}, t), {2, 3, 4, 1}));
    EXPECT_TRUE(near(vec2TransformCoord({1, 1}, t), {2, 3}));
    EXPECT_TRUE(near(vec2TransformNormal({1, 1}, t), {1, 1}));
    // A 2D point goes in as (x, y, 0, 1), so its z comes out as the translation's 3.
    EXPECT_TRUE(near(vec2Transform({1, 1}, t), {2, 3, 3, 1}));
    // With an explicit w of 0 the vector is a direction and stays where it is, unlike the point
    // above.
    EXPECT_TRUE(near(vec4Transform({1, 1, 1, 0}, t), {1, 1, 1, 0}));
    EXPECT_TRUE(near(vec3TransformCoord({1, 2, 3}, matrixScaling(2, -1, 0.5f)), {2, -2, 1.5f}));
}

// One rotation check: the point in, turned by rotation, must land on out.
struct RotationCase {
    const char* name;
    Matrix rotation;
    Vector3 in;
    Vector3 out;
};

// Left-handed rotations by +90 degrees, as rows:
// about x (1,0,0),(0,c,s),(0,-s,c); about y (c,0,-s),(0,1,0),(s,0,c); about z (c,s,0),(-s,c,0),(0,0,1).
TEST(MatrixTest, RotationsTurnTheLeftHandedWay) {
    const RotationCase cases[] = {
        {"y takes x to -z", matrixRotationY(kHalfPi), {1, 0, 0}, {0, 0, -1}},
        {"y takes z to x", matrixRotationY(kHalfPi), {0, 0, 1}, {1, 0, 0}},
        {"x takes y to z", matrixRotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
        {"x takes z to -y", matrixRotationX(kHalfPi), {0, 0, 1}, {0, -1, 0}},
        {"z takes x to y", matrixRotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {"z takes y to -x", matrixRotationZ(kHalfPi), {0, 1, 0}, {-1, 0, 0}},
        {"axis y (unnormalised)", matrixRotationAxis({0, 2, 0}, kHalfPi), {1, 0, 0}, {0, 0, -1}},
        {"axis x", matrixRotationAxis({3, 0, 0}, kHalfPi), {0, 1, 0}, {0, 0, 1}},
        {"axis z", matrixRotationAxis({0, 0, 1}, kHalfPi), {1, 0, 0}, {0, 1, 0}},
        // Third of a turn about the diagonal cycles the axes x -> y -> z.
        {"axis diagonal", matrixRotationAxis({1, 1, 1}, 2 * kPi / 3), {1, 0, 0}, {0, 1, 0}},
        // Roll (z), then pitch (x), then yaw (y):
        // y -roll-> -x -pitch-> -x -yaw-> z;  z -roll-> z -pitch-> -y -yaw-> -y
        {"yaw pitch roll y", matrixRotationYawPitchRoll(kHalfPi, kHalfPi, kHalfPi), {0, 1, 0}, {0, 0, 1}},
        {"yaw pitch roll z", matrixRotationYawPitchRoll(kHalfPi, kHalfPi, kHalfPi), {0, 0, 1}, {0, -1, 0}},
        {"yaw alone", matrixRotationYawPitchRoll(kHalfPi, 0, 0), {1, 0, 0}, {0, 0, -1}},
        {"pitch alone", matrixRotationYawPitchRoll(0, kHalfPi, 0), {0, 1, 0}, {0, 0, 1}},
        {"roll alone", matrixRotationYawPitchRoll(0, 0, kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {"quaternion about y",
         matrixRotationQuaternion(quaternionRotationAxis({0, 1, 0}, kHalfPi)),
         {1, 0, 0},
         {0, 0, -1}},
    };
    for (const auto& c : cases) {
        // Names the case in the failure text, since all the cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(vec3TransformCoord(c.in, c.rotation), c.out));
    }
}

TEST(MatrixTest, RotationAxisAndQuaternionAgreeWithTheAxisRotations) {
    const float angle = 0.7f;
    EXPECT_TRUE(near(matrixRotationAxis({1, 0, 0}, angle), matrixRotationX(angle)));
    EXPECT_TRUE(near(matrixRotationAxis({0, 1, 0}, angle), matrixRotationY(angle)));
    EXPECT_TRUE(near(matrixRotationAxis({0, 0, 1}, angle), matrixRotationZ(angle)));
    EXPECT_TRUE(near(matrixRotationQuaternion(quaternionRotationAxis({0, 1, 0}, angle)), matrixRotationY(angle)));
    // An oblique axis of length sqrt(14) fills all nine rotation entries and makes both routes
    // normalise it.
    EXPECT_TRUE(near(matrixRotationQuaternion(quaternionRotationAxis({1, -2, 3}, angle)),
                     matrixRotationAxis({1, -2, 3}, angle)));
    // Three different angles, one of them negative, so that exchanged arguments or factors would
    // change the result.
    EXPECT_TRUE(near(matrixRotationYawPitchRoll(0.3f, -0.4f, 1.1f),
                     matrixRotationZ(1.1f) * matrixRotationX(-0.4f) * matrixRotationY(0.3f)));
}

TEST(MatrixTest, DeterminantAndInverse) {
    float det = 0;
    Matrix inverse;
    // The inverse of a translation moves back by the same amounts, and the determinant stays 1
    // because volume does not change.
    ASSERT_TRUE(matrixInverse(matrixTranslation(1, 2, 3), inverse, &det));
    EXPECT_TRUE(near(inverse, matrixTranslation(-1, -2, -3)));
    EXPECT_FLOAT_EQ(det, 1.0f);

    ASSERT_TRUE(matrixInverse(matrixScaling(2, 4, 8), inverse, &det));
    EXPECT_TRUE(near(inverse, matrixScaling(0.5f, 0.25f, 0.125f)));
    // The determinant reported is that of the input, 2 * 4 * 8 = 64, not the inverse's 1/64.
    EXPECT_FLOAT_EQ(det, 64.0f);
    EXPECT_FLOAT_EQ(matrixDeterminant(matrixScaling(2, 3, 4)), 24.0f);

    const Matrix general = matrixScaling(1, 2, 3) * matrixRotationAxis({1, 1, 0}, 0.5f) * matrixTranslation(4, -5, 6);
    // The determinant pointer is left out here, so it has to stay optional.
    ASSERT_TRUE(matrixInverse(general, inverse));
    // Multiplying in both orders checks the inverse from the left and from the right.
    EXPECT_TRUE(near(general * inverse, Matrix()));
    EXPECT_TRUE(near(inverse * general, Matrix()));
    // Only the scaling changes volume, by 1 * 2 * 3 = 6.
    EXPECT_NEAR(matrixDeterminant(general), 6.0f, 1e-5f);  // rotations and translations keep volume
}

TEST(MatrixTest, InverseOfSingularMatrixFailsAndLeavesOutputAlone) {
    const Matrix untouched = matrixTranslation(7, 7, 7);
    // Singular in three ways: a row scaled to zero, rows that depend on each other (in kCounting
    // row 0 + row 2 = 2 * row 1, as in 1 + 9 = 2 * 5), and all zeros.
    const Matrix singular[] = {matrixScaling(1, 0, 1), kCounting,
                               Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)};
    for (const Matrix& m : singular) {
        Matrix out = untouched;
        // Starts at a value no case can produce, so the check for 0 proves that the determinant is
        // written even on failure.
        float det = 99;
        EXPECT_FALSE(matrixInverse(m, out, &det));
        EXPECT_EQ(det, 0.0f);
        EXPECT_EQ(out, untouched);
    }
    Matrix out;
    // A NaN determinant does not compare equal to zero, so a test for zero alone would let this
    // matrix through.
    const float nan = std::nanf("");
    EXPECT_FALSE(matrixInverse(matrixScaling(nan, 1, 1), out));
}

TEST(MatrixTest, ReflectMirrorsThroughThePlane) {
    // The plane is y = 0, so only the sign of y changes.
    EXPECT_TRUE(near(vec3TransformCoord({1, 2, 3}, matrixReflect({0, 1, 0, 0})), {1, -2, 3}));
    // Plane y = 1, given unnormalised: 3 is 2 above it, so it lands 2 below.
    EXPECT_TRUE(near(vec3TransformCoord({0, 3, 0}, matrixReflect({0, 2, 0, -2})), {0, -1, 0}));
}

TEST(MatrixTest, TransformCoordDividesByW) {
    const Matrix halve(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2);  // w = 2 for every point
    EXPECT_TRUE(near(vec3TransformCoord({2, 4, 6}, halve), {1, 2, 3}));
    EXPECT_TRUE(near(vec2TransformCoord({2, 4}, halve), {1, 2}));
    // w = z; a point with z = 0 has no image, it comes back undivided instead of infinite.
    const Matrix wIsZ(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);
    EXPECT_TRUE(near(vec3TransformCoord({2, 4, 0}, wIsZ), {2, 4, 0}));
    // Here w = z = 2, so the division applies: (2,4,2) / 2 = (1,2,1).
    EXPECT_TRUE(near(vec3TransformCoord({2, 4, 2}, wIsZ), {1, 2, 1}));
}

TEST(MatrixTest, TransformCoordArrayWorksInPlace) {
    std::vector<Vector3> points = {{0, 0, 0}, {1, 2, 3}, {-1, 0, 5}};
    // Source and destination are the same array, so each point must be read completely before its
    // result is stored.
    vec3TransformCoordArray(points, points, matrixTranslation(1, 1, 1));
    EXPECT_EQ(points, (std::vector<Vector3>{{1, 1, 1}, {2, 3, 4}, {0, 1, 6}}));

    // The destination is shorter than the source: only as many points as fit are written, and the
    // third, (0,1,6), is dropped.
    std::vector<Vector3> shorter(2);
    vec3TransformCoordArray(points, shorter, matrixScaling(2, 2, 2));
    EXPECT_EQ(shorter, (std::vector<Vector3>{{2, 2, 2}, {4, 6, 8}}));
}

}  // namespace
}  // namespace platform::math
