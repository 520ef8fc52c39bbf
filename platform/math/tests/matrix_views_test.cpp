#include <gtest/gtest.h>

#include "near.h"
#include "platform/math/matrix.h"

namespace platform::math {
namespace {

using testing::kHalfPi;
using testing::near;

TEST(MatrixViewTest, LookAtPutsEyeAtOriginLookingDownZ) {
    const Matrix front = matrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(near(vec3TransformCoord({0, 0, -5}, front), {0, 0, 0}));
    EXPECT_TRUE(near(vec3TransformCoord({0, 0, 0}, front), {0, 0, 5}));
    EXPECT_TRUE(near(vec3TransformCoord({1, 2, 0}, front), {1, 2, 5}));

    // Eye on +x looking at the origin: z axis (-1,0,0), x axis up x z = (0,0,1), y axis z x x = (0,1,0).
    const Matrix side = matrixLookAtLH({5, 0, 0}, {0, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(near(vec3TransformCoord({0, 0, 0}, side), {0, 0, 5}));
    EXPECT_TRUE(near(vec3TransformCoord({0, 0, 1}, side), {1, 0, 5}));
    EXPECT_TRUE(near(vec3TransformCoord({0, 3, 0}, side), {0, 3, 5}));
}

TEST(MatrixViewTest, PerspectiveMapsNearToZeroAndFarToOne) {
    // fov 90 degrees: y scale cot(45) = 1; aspect 2: x scale 0.5; depth factor 11 / 10 = 1.1.
    const Matrix p = matrixPerspectiveFovLH(kHalfPi, 2.0f, 1.0f, 11.0f);
    EXPECT_TRUE(near(p, Matrix(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0)));
    EXPECT_TRUE(near(vec3TransformCoord({0, 0, 1}, p), {0, 0, 0}));
    EXPECT_TRUE(near(vec3TransformCoord({0, 0, 11}, p), {0, 0, 1}));
    // Corner of the near plane: x = aspect * tan(45) * near = 2, y = 1.
    EXPECT_TRUE(near(vec3TransformCoord({2, 1, 1}, p), {1, 1, 0}));
    // Depth at z = 2: (2 * 1.1 - 1.1) / 2 = 0.55, and x, y shrink with distance.
    EXPECT_TRUE(near(vec3TransformCoord({2, 1, 2}, p), {0.5f, 0.5f, 0.55f}));
    EXPECT_TRUE(near(vec3Transform({0, 0, 4}, p), {0, 0, 3.3f, 4}));

    // The view volume of width 2 and height 1 at the near plane is the same frustum.
    EXPECT_TRUE(near(matrixPerspectiveLH(4.0f, 2.0f, 1.0f, 11.0f), p));
}

TEST(MatrixViewTest, OrthographicMapsBoxToClipCube) {
    const Matrix o = matrixOrthoLH(4, 2, 1, 3);
    EXPECT_TRUE(near(vec3TransformCoord({2, 1, 1}, o), {1, 1, 0}));
    EXPECT_TRUE(near(vec3TransformCoord({-2, -1, 3}, o), {-1, -1, 1}));
    EXPECT_TRUE(near(vec3TransformCoord({0, 0, 2}, o), {0, 0, 0.5f}));

    // Screen pixels with y down: top-left (0,0) -> (-1,1), bottom-right (800,600) -> (1,-1).
    const Matrix screen = matrixOrthoOffCenterLH(0, 800, 600, 0, 0, 1);
    EXPECT_TRUE(near(screen, Matrix(2.0f / 800, 0, 0, 0, 0, -2.0f / 600, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1)));
    EXPECT_TRUE(near(vec3TransformCoord({0, 0, 0}, screen), {-1, 1, 0}));
    EXPECT_TRUE(near(vec3TransformCoord({800, 600, 1}, screen), {1, -1, 1}));
    EXPECT_TRUE(near(vec3TransformCoord({400, 300, 0.5f}, screen), {0, 0, 0.5f}));
}

}  // namespace
}  // namespace platform::math
