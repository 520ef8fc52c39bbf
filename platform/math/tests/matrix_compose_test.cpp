/*
 * Checks the functions that build one matrix out of scaling, rotation and translation, and
 * matrixDecompose, which takes such a matrix apart again. Expected points are worked out by hand
 * for the 3D form; the 2D form is then held against the 3D one, and the smaller Affine2D against
 * the 2D matrix. A change to the order of the steps in one of them therefore shows up as a
 * disagreement with its neighbour.
 */
#include <gtest/gtest.h>

#include "near.h"
#include "platform/math/matrix.h"

namespace platform::math {
namespace {

using testing::kHalfPi;
using testing::near;
using testing::sameRotation;

TEST(MatrixTransformationTest, NullArgumentsGiveIdentity) {
    // A null pointer stands for a step left out, so with every step left out nothing but the
    // identity may remain.
    EXPECT_TRUE(near(matrixTransformation(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), Matrix()));
    EXPECT_TRUE(near(matrixTransformation2D(nullptr, 1.0f, nullptr, nullptr, 0.0f, nullptr), Matrix()));
}

TEST(MatrixTransformationTest, ScalesAboutCentreInRotatedFrame) {
    const Vector3 centre(1, 0, 0);
    const Vector3 scaling(2, 1, 1);
    // 1 + 2 * (2 - 1) = 3
    EXPECT_TRUE(
        near(vec3TransformCoord({2, 0, 0}, matrixTransformation(&centre, nullptr, &scaling, nullptr, nullptr, nullptr)),
             {3, 0, 0}));
    // Scaling x by 2 in a frame turned 90 degrees about z doubles world y:
    // (0,1,0) -> turned back (1,0,0) -> scaled (2,0,0) -> turned (0,2,0); (1,0,0) stays.
    const Quaternion frame = quaternionRotationAxis({0, 0, 1}, kHalfPi);
    // The frame only sets the axes along which the scaling acts. It is undone afterwards, which is
    // why (1,0,0) below comes back unturned.
    const Matrix m = matrixTransformation(nullptr, &frame, &scaling, nullptr, nullptr, nullptr);
    EXPECT_TRUE(near(vec3TransformCoord({0, 1, 0}, m), {0, 2, 0}));
    EXPECT_TRUE(near(vec3TransformCoord({1, 0, 0}, m), {1, 0, 0}));
}

TEST(MatrixTransformationTest, ScalesThenRotatesAboutCentreThenTranslates) {
    const Vector3 scaling(2, 2, 2);
    const Vector3 rotationCentre(1, 1, 0);
    const Quaternion rotation = quaternionRotationAxis({0, 0, 1}, kHalfPi);
    const Vector3 translation(10, 0, 0);
    const Matrix m = matrixTransformation(nullptr, nullptr, &scaling, &rotationCentre, &rotation, &translation);
    // (1,0.5,0) -scale-> (2,1,0) -relative to centre-> (1,0,0) -turn-> (0,1,0) -back-> (1,2,0) -move-> (11,2,0)
    EXPECT_TRUE(near(vec3TransformCoord({1, 0.5f, 0}, m), {11, 2, 0}));
}

TEST(MatrixTransformationTest, TwoDimensionalFormMatchesThreeDimensionalOne) {
    const Vector2 scalingCentre(1, 0), scaling(2, 1), rotationCentre(1, 1), translation(10, 0);
    const Matrix m = matrixTransformation2D(&scalingCentre, 0.0f, &scaling, &rotationCentre, kHalfPi, &translation);
    // (2,0.5) -scale about (1,0)-> (3,0.5) -relative (2,-0.5) -turn-> (0.5,2) -back-> (1.5,3) -move-> (11.5,3)
    EXPECT_TRUE(near(vec2TransformCoord({2, 0.5f}, m), {11.5f, 3}));
    // The 2D form must pass z through: raising the input by 5 raises the result by exactly 5, with
    // no scaling and no shift.
    EXPECT_TRUE(near(vec3TransformCoord({0, 0, 5}, m), vec3TransformCoord({0, 0, 0}, m) + Vector3(0, 0, 5)));

    // The same inputs again in 3D terms: centres and translation get z = 0, the scaling gets z =
    // 1, and both angles become rotations about z. The scaling frame is now 0.3 instead of 0, so
    // that argument is covered as well.
    const Vector3 scaling3(2, 1, 1), scalingCentre3(1, 0, 0), rotationCentre3(1, 1, 0), translation3(10, 0, 0);
    const Quaternion frame = quaternionRotationAxis({0, 0, 1}, 0.3f);
    const Quaternion rotation = quaternionRotationAxis({0, 0, 1}, kHalfPi);
    EXPECT_TRUE(
        near(matrixTransformation2D(&scalingCentre, 0.3f, &scaling, &rotationCentre, kHalfPi, &translation),
             matrixTransformation(&scalingCentre3, &frame, &scaling3, &rotationCentre3, &rotation, &translation3)));
}

TEST(MatrixDecomposeTest, RoundTripsScaleRotationTranslation) {
    const Quaternion rotation = quaternionNormalize(quaternionRotationAxis({1, 2, -1}, 1.2f));
    // The left factor applies first, so this scales, then rotates, then translates. Scales that
    // differ per axis make a mix-up of axes visible.
    const Matrix m = matrixScaling(2, 3, 4) * matrixRotationQuaternion(rotation) * matrixTranslation(5, 6, 7);
    Vector3 scale, translation;
    Quaternion found;
    ASSERT_TRUE(matrixDecompose(m, scale, found, translation));
    EXPECT_TRUE(near(scale, {2, 3, 4}));
    // A quaternion and its negative describe the same turn, and either is accepted as the answer.
    EXPECT_TRUE(sameRotation(found, rotation));
    EXPECT_TRUE(near(translation, {5, 6, 7}));
    // Putting the parts together again must give m. The tolerance is wider because rounding from
    // the decomposition and from two products adds up in entries as large as 7.
    EXPECT_TRUE(near(matrixScaling(scale.x, scale.y, scale.z) * matrixRotationQuaternion(found) *
                         matrixTranslation(translation.x, translation.y, translation.z),
                     m, 1e-4f));
}

TEST(MatrixDecomposeTest, MirrorShowsAsNegativeScale) {
    Vector3 scale, translation;
    Quaternion rotation;
    ASSERT_TRUE(matrixDecompose(matrixScaling(-1, 1, 1), scale, rotation, translation));
    // A mirror has determinant -1, which no rotation can have, so the sign has to end up in the
    // scale. The expected place for it here is x, with an identity rotation.
    EXPECT_TRUE(near(scale, {-1, 1, 1}));
    EXPECT_TRUE(sameRotation(rotation, quaternionIdentity()));
}

TEST(MatrixDecomposeTest, ZeroScaleFails) {
    Vector3 scale, translation;
    Quaternion rotation;
    // With y scaled to 0 that row is all zeros and holds no direction from which a rotation could
    // be recovered.
    EXPECT_FALSE(matrixDecompose(matrixScaling(1, 0, 1), scale, rotation, translation));
}

}  // namespace
}  // namespace platform::math

namespace platform::math {
namespace {

TEST(AffineTransformation2DTest, PlacesPointsAsTheMatrixDoes) {
    const Vector2 scaling(2.0f, -0.5f), centre(3.0f, 4.0f), translation(100.5f, -7.25f);
    // Each case lists the arguments handed alike to both functions; a null pointer leaves that
    // step out.
    const struct {
        const char* name;
        const Vector2* scaling;
        const Vector2* centre;
        float rotation;
        const Vector2* translation;
    } cases[] = {
        {"nothing", nullptr, nullptr, 0.0f, nullptr},
        {"translation", nullptr, nullptr, 0.0f, &translation},
        {"scaling (a mirror in y)", &scaling, nullptr, 0.0f, nullptr},
        {"rotation about the origin", nullptr, nullptr, 0.7f, nullptr},
        {"rotation about a centre", nullptr, &centre, -2.1f, nullptr},
        {"a centre without rotation", nullptr, &centre, 0.0f, &translation},
        {"everything", &scaling, &centre, 1.3f, &translation},
    };
    const Vector2 points[] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}, {-3.5f, 9.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scaling centre and scaling rotation stay at null and 0, since affineTransformation2D
        // has no arguments for them.
        const Matrix m = matrixTransformation2D(nullptr, 0.0f, c.scaling, c.centre, c.rotation, c.translation);
        const Affine2D a = affineTransformation2D(c.scaling, c.centre, c.rotation, c.translation);
        for (const Vector2& p : points) {
            const Vector2 expected = vec2TransformCoord(p, m), got = a.apply(p.x, p.y);
            // The translation puts coordinates above 100, where neighbouring floats are nearly
            // 1e-5 apart, so the tolerance is 1e-4.
            EXPECT_NEAR(got.x, expected.x, 1e-4f) << p.x << ", " << p.y;
            EXPECT_NEAR(got.y, expected.y, 1e-4f) << p.x << ", " << p.y;
        }
    }
    // Without a rotation, whole pixel positions stay exact (1:1 blits rely on it).
    const Affine2D exact = affineTransformation2D(nullptr, &centre, 0.0f, &translation);
    // 16 + 100.5 = 116.5 and 16 - 7.25 = 8.75 are exact in binary, so plain equality is right
    // here. The centre is passed on purpose: without a rotation it must cancel without leaving a
    // rounding error.
    EXPECT_EQ(exact.apply(16, 16).x, 116.5f);
    EXPECT_EQ(exact.apply(16, 16).y, 8.75f);
}

}  // namespace
}  // namespace platform::math
