// Fitting light cameras: the box far distance, frustum corners at scale 1
// and 1.1, the cropped light projection and focusOnCamera.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/scene/camera.h"
#include "engine/scene/light_fitting.h"

namespace {

using platform::math::Matrix;
using platform::math::Vector3;
using platform::math::Vector4;

bool close(const Vector3& a, const Vector3& b, float t = 1e-5f) {
    return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t && std::fabs(a.z - b.z) <= t;
}

struct ReleaseCamera {
    void operator()(Orvo::Camera* camera) const { camera->release(); }
};
using CameraPtr = std::unique_ptr<Orvo::Camera, ReleaseCamera>;

TEST(LightFitting, BoxFarDistanceCountsOnlyDepthInFront) {
    // The default look-at camera: eye (0, 0, -1), looking along +z, near 0.1.
    CameraPtr camera(new Orvo::LookAtCamera(L"viewer"));
    EXPECT_EQ(Orvo::calcBoxFarDistance(*camera, Orvo::AABB({-1, -1, -9}, {1, 1, -3})), 0.1f);
    EXPECT_NEAR(Orvo::calcBoxFarDistance(*camera, Orvo::AABB({-1, -1, 4}, {1, 1, 5})), 6.1f, 1e-5f);
    EXPECT_NEAR(Orvo::calcBoxFarDistance(*camera, Orvo::AABB({-1, -1, -3}, {1, 1, 2})), 3.1f, 1e-5f);
}

TEST(LightFitting, FrustumCornersExactAndScaledAboutTheirCentroid) {
    // 90 degrees, aspect 2, near 1, far 2 from the origin along +z: half
    // sizes 2 x 1 near and 4 x 2 far.
    Vector3 corners[8];
    Orvo::calcFrustumCorners(corners, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1, 2, 90, 2, 1.0f);
    const Vector3 expected[8] = {{-2, -1, 1}, {-2, 1, 1}, {2, 1, 1}, {2, -1, 1},
                                 {-4, -2, 2}, {-4, 2, 2}, {4, 2, 2}, {4, -2, 2}};
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(close(corners[i], expected[i], 1e-5f)) << i;
    // At 1.1 each lies 10 % farther from the centroid (0, 0, 1.5).
    Orvo::calcFrustumCorners(corners, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1, 2, 90, 2, 1.1f);
    EXPECT_TRUE(close(corners[0], {-2.2f, -1.1f, 0.95f}, 1e-5f));
    EXPECT_TRUE(close(corners[6], {4.4f, 2.2f, 2.05f}, 1e-5f));
}

TEST(LightFitting, LightProjectionZoomsOntoCornersInsideItsSquare) {
    // A cube of half size 1 around the origin seen by a light at (0, 0, -10)
    // with 90 degrees, near 1, far 100: the corners reach x/w and y/w of
    // +-1/9 and an undivided depth of 100/99 x (11 - 1).
    Vector3 cube[8];
    for (int i = 0; i < 8; ++i) cube[i] = {i & 4 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 1 ? 1.0f : -1.0f};
    Matrix view, projection;
    float far = 0;
    Orvo::calcLightMatrices(view, projection, far, {0, 0, -10}, {0, 0, 0}, 90, 1, 100, cube);
    EXPECT_NEAR(far, 100.0f / 99.0f * 10.0f + 2.5f, 1e-4f);
    EXPECT_NEAR(view.m[3][2], 10.0f, 1e-6f);
    // The crop scales by 2 / (2/9) = 9; depth entries divided by the new far.
    EXPECT_NEAR(projection.m[0][0], 9.0f, 1e-4f);
    EXPECT_NEAR(projection.m[1][1], 9.0f, 1e-4f);
    EXPECT_NEAR(projection.m[2][2], 1.0f / (far - 1.0f), 1e-6f);
    EXPECT_NEAR(projection.m[3][2], -1.0f / (far - 1.0f), 1e-6f);
    EXPECT_NEAR(projection.m[2][3], 1.0f, 1e-6f);
}

TEST(LightFitting, CornersBeyondTheSquareNeverWidenTheLight) {
    // Corners far wider than the light's 30 degrees: clamped to +-1, the crop
    // is the identity.
    Vector3 wide[8];
    for (int i = 0; i < 8; ++i) wide[i] = {i & 4 ? 50.0f : -50.0f, i & 2 ? 50.0f : -50.0f, i & 1 ? 5.0f : 1.0f};
    Matrix view, projection;
    float far = 0;
    Orvo::calcLightMatrices(view, projection, far, {0, 0, -10}, {0, 0, 0}, 30, 1, 100, wide);
    const Matrix plain = platform::math::matrixPerspectiveFovLH(30 * 0.0174532924f, 1.0f, 1.0f, far);
    EXPECT_NEAR(projection.m[0][0], plain.m[0][0], 1e-5f);
    EXPECT_NEAR(projection.m[1][1], plain.m[1][1], 1e-5f);
    EXPECT_NEAR(projection.m[3][0], 0.0f, 1e-6f);
    // Corners on a line (no extent in y) leave the crop out instead of dividing by zero.
    Vector3 flat[8];
    for (int i = 0; i < 8; ++i) flat[i] = {float(i) - 3.5f, 0, 1};
    Orvo::calcLightMatrices(view, projection, far, {0, 0, -10}, {0, 0, 0}, 30, 1, 100, flat);
    for (const auto& row : projection.m)
        for (float v : row) EXPECT_TRUE(std::isfinite(v));
}

TEST(LightFitting, FocusOnCameraEnclosesTheViewersFrustum) {
    CameraPtr viewer(new Orvo::LookAtCamera(L"viewer"));
    viewer->setAspect(1.5f);
    viewer->setNearFar(1, 20);
    viewer->setEyePosition({0, 2, -10});
    auto* light = new Orvo::LookAtCamera(L"light");
    CameraPtr lightOwner(light);
    light->setEyePosition({30, 40, -30});
    light->setNearFar(1, 500);
    light->focusOnCamera(*viewer);
    // Every corner of the viewer's frustum lands inside the light's picture,
    // and the fit is tight: some corner reaches each edge of it.
    Vector3 corners[8];
    Orvo::calcFrustumCorners(corners, viewer->getEyePosition(), viewer->getLookAt(), viewer->getUp(), 1, 20, 90, 1.5f,
                             1.1f);
    float minX = 10, maxX = -10, minY = 10, maxY = -10;
    for (const Vector3& c : corners) {
        const Vector4 p = platform::math::vec3Transform(c, light->getViewProjection());
        minX = std::min(minX, p.x / p.w);
        maxX = std::max(maxX, p.x / p.w);
        minY = std::min(minY, p.y / p.w);
        maxY = std::max(maxY, p.y / p.w);
    }
    EXPECT_NEAR(minX, -1.0f, 1e-4f);
    EXPECT_NEAR(maxX, 1.0f, 1e-4f);
    EXPECT_NEAR(minY, -1.0f, 1e-4f);
    EXPECT_NEAR(maxY, 1.0f, 1e-4f);
    // The next view update goes back to the camera's own matrices.
    light->updateView();
    light->updateProjection();
    EXPECT_NEAR(light->getProjection().m[1][1], 1.0f, 1e-6f);
}

TEST(LightFitting, ALightStraightDownOrUpStillHasASidewaysAxis) {
    // The sun at noon: the usual up (0, 1, 0) runs along the light's view.
    CameraPtr viewer(new Orvo::LookAtCamera(L"viewer"));
    viewer->setNearFar(1, 20);
    viewer->setEyePosition({0, 2, -10});
    viewer->refreshMatrices();
    for (const float height : {100.0f, -100.0f}) {
        SCOPED_TRACE(height);
        auto* light = new Orvo::LookAtCamera(L"light");
        CameraPtr lightOwner(light);
        light->setEyePosition({0, height, -10});
        light->setLookAt({0, 2, -10});
        light->setNearFar(1, 500);
        light->focusOnCamera(*viewer);
        for (const Matrix* m : {&light->getViewMatrix(), &light->getProjection()})
            for (const auto& row : m->m)
                for (float v : row) EXPECT_TRUE(std::isfinite(v));
        // A rotation and a shift: no axis of the view collapsed, so the
        // viewer's frustum spreads over the map.
        Matrix inverse;
        float determinant = 0.0f;
        platform::math::matrixInverse(light->getViewMatrix(), inverse, &determinant);
        EXPECT_NEAR(determinant, 1.0f, 1e-4f);
        const Vector4 left = platform::math::vec3Transform({-3, 2, 0}, light->getViewProjection());
        const Vector4 right = platform::math::vec3Transform({3, 2, 0}, light->getViewProjection());
        EXPECT_GT(std::fabs(left.x / left.w - right.x / right.w) + std::fabs(left.y / left.w - right.y / right.w),
                  0.1f);
    }
    EXPECT_EQ(Orvo::lightCameraUp({0, -1, 0}), Vector3(0, 0, 1));
    EXPECT_EQ(Orvo::lightCameraUp({0.01f, 3, 0}), Vector3(0, 0, 1));
    EXPECT_EQ(Orvo::lightCameraUp({1, -1, 0}), Vector3(0, 1, 0));
}

}  // namespace
