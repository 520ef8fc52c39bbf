#pragma once

// 4x4 matrices for row vectors: storage is row-major, a point transforms as
// p' = p * M, translation sits in row 3, coordinates are left-handed and
// projections map depth to 0..1.

#include <cstddef>
#include <span>

#include "platform/math/plane.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace platform::math {

struct Matrix {
    // m[row][column]
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    constexpr Matrix() = default;
    constexpr Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                     float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}

    constexpr float& operator()(int row, int column) { return m[row][column]; }
    constexpr float operator()(int row, int column) const { return m[row][column]; }
    constexpr bool operator==(const Matrix&) const = default;
};

constexpr Matrix matrixIdentity() { return Matrix(); }
bool matrixIsIdentity(const Matrix& m);
// a then b: p * (a * b).
Matrix matrixMultiply(const Matrix& a, const Matrix& b);
Matrix operator*(const Matrix& a, const Matrix& b);
Matrix matrixTranspose(const Matrix& m);
float matrixDeterminant(const Matrix& m);
// False (and `out` untouched) when m is singular. `determinant`, when given,
// receives m's determinant either way.
bool matrixInverse(const Matrix& m, Matrix& out, float* determinant = nullptr);

Matrix matrixTranslation(float x, float y, float z);
Matrix matrixScaling(float x, float y, float z);
Matrix matrixRotationX(float angle);
Matrix matrixRotationY(float angle);
Matrix matrixRotationZ(float angle);
// The axis need not be normalised.
Matrix matrixRotationAxis(const Vector3& axis, float angle);
// Roll about z, then pitch about x, then yaw about y.
Matrix matrixRotationYawPitchRoll(float yaw, float pitch, float roll);
Matrix matrixRotationQuaternion(const Quaternion& q);
// Reflection through a plane (normalised first).
Matrix matrixReflect(const Plane& plane);

// Scaling about scalingCenter in the frame turned by scalingRotation, then rotation
// about rotationCenter, then translation. Every null argument is left out.
Matrix matrixTransformation(const Vector3* scalingCenter, const Quaternion* scalingRotation, const Vector3* scaling,
                            const Vector3* rotationCenter, const Quaternion* rotation, const Vector3* translation);
// The same in the xy plane; angles in radians about z, null vectors left out.
Matrix matrixTransformation2D(const Vector2* scalingCenter, float scalingRotation, const Vector2* scaling,
                              const Vector2* rotationCenter, float rotation, const Vector2* translation);
// What matrixTransformation2D builds without a scaling centre or scaling
// rotation, as the six numbers a 2D point needs: x' = x a + y c + tx,
// y' = x b + y d + ty. Sprites are placed with it, many per frame, where the
// full 4 x 4 product and a transformed point with a divide cost far more.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 apply(float x, float y) const { return {x * a + y * c + tx, x * b + y * d + ty}; }
};
Affine2D affineTransformation2D(const Vector2* scaling, const Vector2* rotationCenter, float rotation,
                                const Vector2* translation);
// Splits a scale * rotation * translation matrix. False when a scale is zero.
// A mirroring matrix reports a negative x scale so the rotation stays proper.
bool matrixDecompose(const Matrix& m, Vector3& scale, Quaternion& rotation, Vector3& translation);

Matrix matrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);
// fovY in radians; aspect is width / height; depth zNear..zFar maps to 0..1.
Matrix matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix matrixPerspectiveLH(float width, float height, float zNear, float zFar);
Matrix matrixOrthoLH(float width, float height, float zNear, float zFar);
Matrix matrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);

// (x, y, 0, 1) * M divided by w (no division when w is 0).
Vector2 vec2TransformCoord(const Vector2& v, const Matrix& m);
// (x, y, 0, 0) * M.
Vector2 vec2TransformNormal(const Vector2& v, const Matrix& m);
// (x, y, 0, 1) * M.
Vector4 vec2Transform(const Vector2& v, const Matrix& m);
// (x, y, z, 1) * M divided by w (no division when w is 0).
Vector3 vec3TransformCoord(const Vector3& v, const Matrix& m);
// (x, y, z, 0) * M: directions ignore translation.
Vector3 vec3TransformNormal(const Vector3& v, const Matrix& m);
// (x, y, z, 1) * M.
Vector4 vec3Transform(const Vector3& v, const Matrix& m);
Vector4 vec4Transform(const Vector4& v, const Matrix& m);
// The plane (a, b, c, d) as a row vector times m. To move a plane by a
// transform, pass the transpose of the transform's inverse.
Plane planeTransform(const Plane& plane, const Matrix& m);
// Transforms min(in.size(), out.size()) points; in and out may be the same span.
void vec3TransformCoordArray(std::span<const Vector3> in, std::span<Vector3> out, const Matrix& m);

}  // namespace platform::math
