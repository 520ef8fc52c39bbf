/*
 * Builds left-handed view and projection matrices for row vectors. The view matrix moves the world
 * into camera space, where z points forward; a projection then maps that space to clip space with
 * depth 0 at zNear and 1 at zFar. Arguments are not checked, so equal near and far planes or a
 * zero extent divide by zero.
 */
#include <cmath>

#include "platform/math/matrix.h"

namespace platform::math {

Matrix matrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up) {
    const Vector3 zAxis = vec3Normalize(at - eye);
    // up must not be parallel to the view direction, or this cross product is zero and gives no
    // axis.
    const Vector3 xAxis = vec3Normalize(vec3Cross(up, zAxis));
    const Vector3 yAxis = vec3Cross(zAxis, xAxis);
    return {xAxis.x,
            yAxis.x,
            zAxis.x,
            0,
            xAxis.y,
            yAxis.y,
            zAxis.y,
            0,
            xAxis.z,
            yAxis.z,
            zAxis.z,
            0,
            -vec3Dot(xAxis, eye),
            -vec3Dot(yAxis, eye),
            -vec3Dot(zAxis, eye),
            1};
}

Matrix matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    const float depth = zFar / (zFar - zNear);
    // The 1 in row 2 copies view z into w for the later divide. With planes 1 and 101, depth is
    // 1.01: z = 1 gives 0 / 1 and z = 101 gives 101 / 101.
    return {xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -zNear * depth, 0};
}

Matrix matrixPerspectiveLH(float width, float height, float zNear, float zFar) {
    const float depth = zFar / (zFar - zNear);
    // width and height are measured at the near plane: x = width / 2 at z = zNear gives zNear /
    // zNear = 1.
    return {2 * zNear / width, 0, 0, 0, 0, 2 * zNear / height, 0, 0, 0, 0, depth, 1, 0, 0, -zNear * depth, 0};
}

Matrix matrixOrthoLH(float width, float height, float zNear, float zFar) {
    return matrixOrthoOffCenterLH(-width / 2, width / 2, -height / 2, height / 2, zNear, zFar);
}

Matrix matrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar) {
    // With left 0 and right 800, x = 0 maps to -1 and x = 800 to 1. Passing a bottom larger than
    // top makes y run downwards.
    return {2 / (right - left),
            0,
            0,
            0,
            0,
            2 / (top - bottom),
            0,
            0,
            0,
            0,
            1 / (zFar - zNear),
            0,
            (left + right) / (left - right),
            (top + bottom) / (bottom - top),
            zNear / (zNear - zFar),
            1};
}

}  // namespace platform::math
