/*
 * Implements the named vector functions for two, three and four components. Normalising and the
 * two curve forms are written once as templates over glm vectors, and the public functions only
 * convert with toGlm on the way in and fromGlm on the way out. Squared lengths, dot products and
 * lerps work on the fields directly. No state is kept between calls, so a result depends on the
 * arguments alone.
 */
#include "platform/math/vector.h"

#include "platform/math/glm/glm_bridge.h"

namespace platform::math {

namespace {

// Shared by every dimension so the 2-, 3- and 4-component forms agree exactly.
template <typename V>
V normalized(const V& v) {
    const float length = glm::length(v);
    // The test is on the computed length, not on the components: (1e-30, 0, 0) squares to less
    // than a float can hold, so its length is 0 and the result is zero. A NaN length also fails
    // the comparison and gives zero.
    return length > 0.0f ? v / length : V(0.0f);
}

template <typename V>
V hermite(const V& v1, const V& t1, const V& v2, const V& t2, float s) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    return v1 * (2.0f * s3 - 3.0f * s2 + 1.0f) + t1 * (s3 - 2.0f * s2 + s) + v2 * (-2.0f * s3 + 3.0f * s2) +
           t2 * (s3 - s2);
}

// The same curve as hermite from p1 to p2 with the tangents (p2 - p0) / 2 and (p3 - p1) / 2,
// multiplied out by powers of s. Neighbouring segments share the tangent at their common point, so
// they join without a kink. At s = 1 the brackets add up to 2 * p2, and the factor 0.5 leaves p2.
template <typename V>
V catmullRom(const V& p0, const V& p1, const V& p2, const V& p3, float s) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    return 0.5f * (2.0f * p1 + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * s3);
}

}  // namespace

using detail::fromGlm;
using detail::toGlm;

float vec2Length(const Vector2& v) { return glm::length(toGlm(v)); }
// Skips the square root, which is enough for comparing distances. Components around 1e20 already
// overflow to infinity when squared.
float vec2LengthSq(const Vector2& v) { return v.x * v.x + v.y * v.y; }
float vec2Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
// Twice the signed area of the triangle (0, a, b); swapping a and b flips the sign.
float vec2Ccw(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
Vector2 vec2Normalize(const Vector2& v) { return fromGlm(normalized(toGlm(v))); }
Vector2 vec2Minimize(const Vector2& a, const Vector2& b) { return fromGlm(glm::min(toGlm(a), toGlm(b))); }
Vector2 vec2Maximize(const Vector2& a, const Vector2& b) { return fromGlm(glm::max(toGlm(a), toGlm(b))); }
// At s = 1 rounding can miss b when the sizes differ widely: from 1e8 to 1, b - a rounds to -1e8
// and the result is 0.
Vector2 vec2Lerp(const Vector2& a, const Vector2& b, float s) { return a + (b - a) * s; }
Vector2 vec2Hermite(const Vector2& v1, const Vector2& t1, const Vector2& v2, const Vector2& t2, float s) {
    return fromGlm(hermite(toGlm(v1), toGlm(t1), toGlm(v2), toGlm(t2), s));
}
Vector2 vec2CatmullRom(const Vector2& p0, const Vector2& p1, const Vector2& p2, const Vector2& p3, float s) {
    return fromGlm(catmullRom(toGlm(p0), toGlm(p1), toGlm(p2), toGlm(p3), s));
}

float vec3Length(const Vector3& v) { return glm::length(toGlm(v)); }
float vec3LengthSq(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
float vec3Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Swapping a and b negates the result. Its length is |a| |b| sin(angle), so it is not a unit
// vector in general, even for unit inputs.
Vector3 vec3Cross(const Vector3& a, const Vector3& b) { return fromGlm(glm::cross(toGlm(a), toGlm(b))); }
Vector3 vec3Normalize(const Vector3& v) { return fromGlm(normalized(toGlm(v))); }
Vector3 vec3Minimize(const Vector3& a, const Vector3& b) { return fromGlm(glm::min(toGlm(a), toGlm(b))); }
Vector3 vec3Maximize(const Vector3& a, const Vector3& b) { return fromGlm(glm::max(toGlm(a), toGlm(b))); }
Vector3 vec3Lerp(const Vector3& a, const Vector3& b, float s) { return a + (b - a) * s; }
Vector3 vec3Hermite(const Vector3& v1, const Vector3& t1, const Vector3& v2, const Vector3& t2, float s) {
    return fromGlm(hermite(toGlm(v1), toGlm(t1), toGlm(v2), toGlm(t2), s));
}
Vector3 vec3CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float s) {
    return fromGlm(catmullRom(toGlm(p0), toGlm(p1), toGlm(p2), toGlm(p3), s));
}

// w counts like the other components: (2, 3, 6, 1) measures sqrt(50), not 7.
float vec4Length(const Vector4& v) { return glm::length(toGlm(v)); }
float vec4LengthSq(const Vector4& v) { return v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w; }
float vec4Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Scales all four components by the 4D length; this is not the homogeneous divide by w.
Vector4 vec4Normalize(const Vector4& v) { return fromGlm(normalized(toGlm(v))); }
Vector4 vec4Minimize(const Vector4& a, const Vector4& b) { return fromGlm(glm::min(toGlm(a), toGlm(b))); }
Vector4 vec4Maximize(const Vector4& a, const Vector4& b) { return fromGlm(glm::max(toGlm(a), toGlm(b))); }
Vector4 vec4Lerp(const Vector4& a, const Vector4& b, float s) { return a + (b - a) * s; }
Vector4 vec4Hermite(const Vector4& v1, const Vector4& t1, const Vector4& v2, const Vector4& t2, float s) {
    return fromGlm(hermite(toGlm(v1), toGlm(t1), toGlm(v2), toGlm(t2), s));
}
Vector4 vec4CatmullRom(const Vector4& p0, const Vector4& p1, const Vector4& p2, const Vector4& p3, float s) {
    return fromGlm(catmullRom(toGlm(p0), toGlm(p1), toGlm(p2), toGlm(p3), s));
}

}  // namespace platform::math
