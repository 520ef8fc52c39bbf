/*
 * Does the basic matrix algebra and applies matrices to vectors and planes. Products,
 * determinants, inverses and quaternion rotations go to glm through the bridge, while the other
 * builders write their elements directly in row-vector layout. The vector functions all come down
 * to vec4Transform and differ in the w they supply: 1 lets row 3 translate a point, 0 keeps
 * translation away from a direction.
 */
#include "platform/math/matrix.h"

#include <algorithm>
#include <cmath>

#include "platform/math/glm/glm_bridge.h"

namespace platform::math {

using detail::fromGlm;
using detail::toGlm;

bool matrixIsIdentity(const Matrix& m) { return m == matrixIdentity(); }

Matrix matrixMultiply(const Matrix& a, const Matrix& b) {
    // See glm_bridge.h: glm sees our matrices transposed, so the order flips.
    return fromGlm(toGlm(b) * toGlm(a));
}

Matrix operator*(const Matrix& a, const Matrix& b) { return matrixMultiply(a, b); }

Matrix matrixTranspose(const Matrix& m) { return fromGlm(glm::transpose(toGlm(m))); }

float matrixDeterminant(const Matrix& m) { return glm::determinant(toGlm(m)); }

// The result is built in a local and stored last, so out may be the same object as m.
bool matrixInverse(const Matrix& m, Matrix& out, float* determinant) {
    const glm::mat4 g = toGlm(m);
    const float det = glm::determinant(g);
    if (determinant) *determinant = det;
    // The test is exact, with no tolerance. A uniform scale of 1e-20 still fails, because its
    // determinant of 1e-60 underflows to 0 in float.
    if (det == 0.0f || !std::isfinite(det)) return false;
    const Matrix inverse = fromGlm(glm::inverse(g));
    // A tiny but nonzero determinant can still overflow single elements of the inverse, so each is
    // checked before out is touched.
    for (const auto& row : inverse.m) {
        for (float value : row) {
            if (!std::isfinite(value)) return false;
        }
    }
    out = inverse;
    return true;
}

Matrix matrixTranslation(float x, float y, float z) {
    Matrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

Matrix matrixScaling(float x, float y, float z) {
    Matrix m;
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    return m;
}

Matrix matrixRotationX(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // A positive angle turns y towards z: at 90 degrees row 1 becomes (0, 0, 1).
    return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}

Matrix matrixRotationY(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The sine signs are mirrored compared with the x and z versions because a positive angle
    // turns z towards x.
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

Matrix matrixRotationZ(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix matrixRotationAxis(const Vector3& axis, float angle) {
    const Vector3 n = vec3Normalize(axis);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    // Rodrigues' formula laid out for row vectors. For the axis (0, 0, 1) the first row becomes
    // (c, s, 0), the same as matrixRotationZ.
    return {t * n.x * n.x + c,
            t * n.x * n.y + s * n.z,
            t * n.x * n.z - s * n.y,
            0,
            t * n.x * n.y - s * n.z,
            t * n.y * n.y + c,
            t * n.y * n.z + s * n.x,
            0,
            t * n.x * n.z + s * n.y,
            t * n.y * n.z - s * n.x,
            t * n.z * n.z + c,
            0,
            0,
            0,
            0,
            1};
}

Matrix matrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
    // The leftmost factor acts first on a row vector, and the order matters. With pitch and yaw
    // both 90 degrees, (0, 0, 1) is pitched to (0, -1, 0) and yaw leaves it there; yaw first would
    // end at (1, 0, 0).
    return matrixRotationZ(roll) * matrixRotationX(pitch) * matrixRotationY(yaw);
}

// glm's column-vector rotation, copied verbatim, is already the row-vector form, so no transpose
// is needed.
Matrix matrixRotationQuaternion(const Quaternion& q) { return fromGlm(glm::mat4_cast(toGlm(q))); }

Matrix matrixReflect(const Plane& plane) {
    const Plane p = planeNormalize(plane);
    // Moves a point by minus twice its signed distance along the plane's normal, which is right
    // for a unit normal only. For the plane y = 2, stored as (0, 1, 0, -2), y = 5 becomes -5 + 4 =
    // -1.
    return {-2 * p.a * p.a + 1, -2 * p.b * p.a,     -2 * p.c * p.a,     0,
            -2 * p.a * p.b,     -2 * p.b * p.b + 1, -2 * p.c * p.b,     0,
            -2 * p.a * p.c,     -2 * p.b * p.c,     -2 * p.c * p.c + 1, 0,
            -2 * p.a * p.d,     -2 * p.b * p.d,     -2 * p.c * p.d,     1};
}

Vector2 vec2TransformCoord(const Vector2& v, const Matrix& m) {
    const Vector4 r = vec2Transform(v, m);
    return r.w != 0.0f ? Vector2(r.x / r.w, r.y / r.w) : Vector2(r.x, r.y);
}

Vector2 vec2TransformNormal(const Vector2& v, const Matrix& m) {
    const Vector4 r = vec4Transform({v.x, v.y, 0.0f, 0.0f}, m);
    return {r.x, r.y};
}

Vector4 vec2Transform(const Vector2& v, const Matrix& m) { return vec4Transform({v.x, v.y, 0.0f, 1.0f}, m); }

Vector3 vec3TransformCoord(const Vector3& v, const Matrix& m) {
    // A w of 0 (a point on the camera plane of a projection) has no finite
    // image; the undivided result keeps callers away from infinities.
    const Vector4 r = vec3Transform(v, m);
    return r.w != 0.0f ? Vector3(r.x / r.w, r.y / r.w, r.z / r.w) : Vector3(r.x, r.y, r.z);
}

Vector3 vec3TransformNormal(const Vector3& v, const Matrix& m) {
    const Vector4 r = vec4Transform(Vector4(v, 0.0f), m);
    return {r.x, r.y, r.z};
}

Vector4 vec3Transform(const Vector3& v, const Matrix& m) { return vec4Transform(Vector4(v, 1.0f), m); }

Vector4 vec4Transform(const Vector4& v, const Matrix& m) {
    // Row vector times matrix is glm's matrix (our transpose) times column vector.
    return fromGlm(toGlm(m) * toGlm(v));
}

Plane planeTransform(const Plane& plane, const Matrix& m) {
    const Vector4 r = vec4Transform({plane.a, plane.b, plane.c, plane.d}, m);
    return {r.x, r.y, r.z, r.w};
}

void vec3TransformCoordArray(std::span<const Vector3> in, std::span<Vector3> out, const Matrix& m) {
    const std::size_t count = std::min(in.size(), out.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Each result is complete before it is stored, which is what allows transforming in place.
        // Elements of out beyond the shorter length keep their values.
        out[i] = vec3TransformCoord(in[i], m);
    }
}

}  // namespace platform::math
