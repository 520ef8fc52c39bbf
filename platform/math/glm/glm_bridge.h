#pragma once

// Private to platform/math: conversions between our value types and glm's.
//
// glm stores column-major and multiplies column vectors. Copying our row-major
// floats verbatim into a glm::mat4 therefore yields exactly the transposed
// matrix glm expects for the same transform, so no element is moved here.
// The price: our a * b is glm's b * a.

#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace platform::math::detail {

inline glm::vec2 toGlm(const Vector2& v) { return {v.x, v.y}; }
inline glm::vec3 toGlm(const Vector3& v) { return {v.x, v.y, v.z}; }
inline glm::vec4 toGlm(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
inline Vector2 fromGlm(const glm::vec2& v) { return {v.x, v.y}; }
inline Vector3 fromGlm(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline Vector4 fromGlm(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }

inline glm::quat toGlm(const Quaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }
inline Quaternion fromGlm(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

inline glm::mat4 toGlm(const Matrix& m) {
    glm::mat4 g;
    static_assert(sizeof(g) == sizeof(m.m));
    std::memcpy(&g[0][0], &m.m[0][0], sizeof(m.m));
    return g;
}

inline Matrix fromGlm(const glm::mat4& g) {
    Matrix m;
    std::memcpy(&m.m[0][0], &g[0][0], sizeof(m.m));
    return m;
}

}  // namespace platform::math::detail
