/*
 * Fits projections to what has to be seen: a far distance for a box, and a light camera's view and
 * projection around another camera's frustum. In focusOnCamera, calcFrustumCorners first yields
 * the viewer's eight corners, then calcLightMatrices projects them into the light's view and
 * narrows its cone and depth range to them. Matrices follow the row-vector convention, with
 * translation in the last row.
 */
#include "engine/scene/light_fitting.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/camera.h"
#include "engine/scene/scene_units.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Vector3;
using platform::math::Vector4;

float calcBoxFarDistance(const Camera& camera, const AABB& box) {
    const Matrix view = platform::math::matrixLookAtLH(camera.getEyePosition(), camera.getLookAt(), camera.getUp());
    float deepest = 0.0f;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i run through the eight corners: i = 5 gives (1, 0, 1).
        const Vector3 p = box.getPoint({float(i >> 2 & 1), float(i >> 1 & 1), float(i & 1)});
        const float depth = p.x * view.m[0][2] + p.y * view.m[1][2] + p.z * view.m[2][2] + view.m[3][2];
        // Because the search starts at 0, a box wholly behind the camera yields just the near
        // distance.
        deepest = std::max(deepest, depth);
    }
    double nearDistance = 0, farDistance = 0;
    camera.getNearFar(nearDistance, farDistance);
    return float(nearDistance) + deepest;
}

// Corners 0 to 3 lie on the near plane and 4 to 7 on the far plane, each in the order lower left,
// upper left, upper right, lower right. The up vector must not be parallel to the view direction,
// or the cross product for r vanishes.
void calcFrustumCorners(Vector3 (&corners)[8], const Vector3& eye, const Vector3& lookAt, const Vector3& up,
                        float nearDistance, float farDistance, float fovDegrees, float aspect, float scale) {
    const Vector3 d = platform::math::vec3Normalize(lookAt - eye);
    const Vector3 r = platform::math::vec3Normalize(platform::math::vec3Cross(up, d));
    const Vector3 u = platform::math::vec3Cross(d, r);
    const float t = std::tan(fovDegrees * kDegreesToRadians * 0.5f);
    // Widths and heights are half extents: 90 degrees, near 1 and aspect 2 give t = 1, a height of
    // 1 and a width of 2.
    const float nearHeight = nearDistance * t, nearWidth = nearHeight * aspect;
    const float farHeight = farDistance * t, farWidth = farHeight * aspect;
    const Vector3 nearCentre = eye + d * nearDistance, farCentre = eye + d * farDistance;
    const Vector3 planes[2][2] = {{nearCentre, {nearWidth, nearHeight, 0}}, {farCentre, {farWidth, farHeight, 0}}};
    for (int plane = 0; plane < 2; ++plane) {
        const Vector3& c = planes[plane][0];
        const float w = planes[plane][1].x, h = planes[plane][1].y;
        corners[plane * 4 + 0] = c - r * w - u * h;
        corners[plane * 4 + 1] = c - r * w + u * h;
        corners[plane * 4 + 2] = c + r * w + u * h;
        corners[plane * 4 + 3] = c + r * w - u * h;
    }
    Vector3 centroid;
    for (const Vector3& p : corners) centroid += p;
    centroid *= 0.125f;
    // Grows the frustum about its centroid; a scale of 1.1 moves a corner 10 units away out to 11.
    for (Vector3& p : corners) p = p + (p - centroid) * (scale - 1.0f);
}

Vector3 lightCameraUp(const Vector3& direction) {
    const Vector3 d = platform::math::vec3Normalize(direction);
    // Within about 2.6 degrees of vertical the y axis is nearly parallel to the light, which would
    // leave the look-at matrix without a stable sideways axis, so z takes over.
    return std::fabs(d.y) > 0.999f ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 1.0f, 0.0f);
}

void calcLightMatrices(Matrix& view, Matrix& projection, float& farOut, const Vector3& eye, const Vector3& lookAt,
                       float fovDegrees, float nearDistance, float farDistance, const Vector3 (&corners)[8]) {
    const float fov = fovDegrees * kDegreesToRadians;
    view = platform::math::matrixLookAtLH(eye, lookAt, lightCameraUp(lookAt - eye));
    // This first projection only measures; the final one is built once the corners' extent is
    // known.
    projection = platform::math::matrixPerspectiveFovLH(fov, 1.0f, nearDistance, farDistance);
    const Matrix m = view * projection;
    float maxX = -3.4028235e38f, maxY = -3.4028235e38f, minX = 3.4028235e38f, minY = 3.4028235e38f, maxZ = 0.0f;
    for (const Vector3& corner : corners) {
        const Vector4 p = platform::math::vec3Transform(corner, m);
        const float x = p.x / p.w, y = p.y / p.w;
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxZ = std::max(maxZ, p.z);
    }
    // The crop may narrow the light's cone but not widen it, even where corners lie outside.
    maxX = std::clamp(maxX, -1.0f, 1.0f);
    maxY = std::clamp(maxY, -1.0f, 1.0f);
    minX = std::clamp(minX, -1.0f, 1.0f);
    minY = std::clamp(minY, -1.0f, 1.0f);
    // maxZ is clip depth before the divide. With near 1 and far 101, a corner 51 deep gives 1.01 *
    // 50 = 50.5, so the new far is 53, just beyond it.
    const float newFar = maxZ + nearDistance + 1.5f;
    farOut = newFar;
    projection = platform::math::matrixPerspectiveFovLH(fov, 1.0f, nearDistance, newFar);
    // Corners collapsed onto a line would make the crop divide by zero.
    if (maxX - minX > 1e-6f && maxY - minY > 1e-6f) {
        const float sx = 2.0f / (maxX - minX), sy = 2.0f / (maxY - minY);
        // Maps the covered range to -1 to 1: for x from -0.5 to 0, sx = 4 and ox = 1, so -0.5 goes
        // to -1 and 0 to 1.
        const float ox = -0.5f * (maxX + minX) * sx, oy = -0.5f * (maxY + minY) * sy;
        const Matrix crop(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, ox, oy, 0, 1);
        projection = projection * crop;
    }
    // Scales depth so that, before the divide by w, it runs linearly from 0 at the near plane to 1
    // at newFar.
    projection.m[2][2] /= newFar;
    projection.m[3][2] /= newFar;
}

void Camera::focusOnCamera(const Camera& viewer) {
    Vector3 corners[8];
    calcFrustumCorners(corners, viewer.getEyePosition(), viewer.getLookAt(), viewer.getUp(), float(viewer.nearDistance),
                       float(viewer.farDistance), float(viewer.getEffectiveFov()), viewer.aspect, 1.1f);
    float unusedFar = 0.0f;
    // The fitted far distance is dropped, so this call does not overwrite the camera's own
    // farDistance with it.
    calcLightMatrices(baseView, projection, unusedFar, lightEyePoint(), lightLookPoint(), float(getEffectiveFov()),
                      float(nearDistance), float(farDistance), corners);
    projectionDirty = true;
    viewDirty = true;
    refreshMatrices();
}

}  // namespace Orvo
