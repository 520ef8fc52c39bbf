/*
 * Builds planes as four coefficients, evaluates them at points and directions, and intersects them
 * with lines and triangles with rays. Construction from three points ends in planeFromPointNormal,
 * and the line test is made of planeDotNormal and planeDotCoord, so all of them share one sign
 * convention for d.
 */
#include "platform/math/plane.h"

#include <cmath>

namespace platform::math {

namespace {

Vector3 normalOf(const Plane& p) { return {p.a, p.b, p.c}; }

}  // namespace

Plane planeFromPoints(const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    return planeFromPointNormal(p1, vec3Normalize(vec3Cross(p2 - p1, p3 - p1)));
}

Plane planeFromPointNormal(const Vector3& point, const Vector3& normal) {
    return {normal.x, normal.y, normal.z, -vec3Dot(point, normal)};
}

Plane planeNormalize(const Plane& p) {
    const float length = vec3Length(normalOf(p));
    // Written as a negated comparison so that a NaN length also ends here instead of reaching the
    // divisions.
    if (!(length > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {p.a / length, p.b / length, p.c / length, p.d / length};
}

float planeDotCoord(const Plane& p, const Vector3& v) { return vec3Dot(normalOf(p), v) + p.d; }

float planeDotNormal(const Plane& p, const Vector3& v) { return vec3Dot(normalOf(p), v); }

float planeDot(const Plane& p, const Vector4& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d * v.w; }

bool planeIntersectLine(const Plane& p, const Vector3& start, const Vector3& end, Vector3& out) {
    const Vector3 direction = end - start;
    const float denominator = planeDotNormal(p, direction);
    if (denominator == 0.0f) return false;
    // t is not clamped, so a meeting point outside start..end counts too. Plane (0,1,0,-1) with
    // (2,0,0) to (2,4,0): t = -(-1) / 4 = 0.25, out = (2,1,0).
    const float t = -planeDotCoord(p, start) / denominator;
    out = start + direction * t;
    return true;
}

RayTriangleHit intersectRayTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& origin,
                                    const Vector3& direction) {
    // Moeller-Trumbore: solve origin + t*direction = p0 + u*e1 + v*e2 by Cramer's rule.
    const Vector3 e1 = p1 - p0;
    const Vector3 e2 = p2 - p0;
    const Vector3 pv = vec3Cross(direction, e2);
    const float det = vec3Dot(e1, pv);
    // det is zero for a parallel ray, a zero direction or a triangle without area. Its sign tells
    // the face, and only zero is rejected, so both faces can hit.
    if (det == 0.0f || !std::isfinite(det)) return {};
    const float invDet = 1.0f / det;
    const Vector3 tv = origin - p0;
    const float u = vec3Dot(tv, pv) * invDet;
    if (u < 0.0f || u > 1.0f) return {};
    const Vector3 qv = vec3Cross(tv, e1);
    const float v = vec3Dot(direction, qv) * invDet;
    if (v < 0.0f || u + v > 1.0f) return {};
    const float t = vec3Dot(e2, qv) * invDet;
    if (t < 0.0f) return {};
    return {true, u, v, t};
}

}  // namespace platform::math
