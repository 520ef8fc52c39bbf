/*
 * Gives the math tests one near() per value type, each of which flattens its operands into lists
 * of floats for allNear to compare. The result is a gtest AssertionResult, so EXPECT_TRUE prints
 * both full values on failure. sameRotation adds a sign-independent comparison for quaternions.
 */
#pragma once

// Tolerant comparisons for the math tests; the failure text shows both values.

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/math/color.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace platform::math::testing {

// An absolute tolerance, not scaled by the values; tests with large numbers pass a wider one.
constexpr float kTolerance = 1e-5f;
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2;

inline std::ostream& print(std::ostream& os, std::initializer_list<float> values) {
    os << "(";
    // Empty before the first value only, so the list gets no leading comma.
    const char* separator = "";
    for (float v : values) {
        os << separator << v;
        separator = ", ";
    }
    return os << ")";
}

// The loop is bounded by expected alone, so actual must hold at least as many values; the
// overloads below pass equal counts.
inline ::testing::AssertionResult allNear(std::initializer_list<float> actual, std::initializer_list<float> expected,
                                          float tolerance) {
    auto a = actual.begin();
    for (auto e = expected.begin(); e != expected.end(); ++e, ++a) {
        // The negated form makes NaN fail, as every comparison with it is false. Equal infinities
        // fail too, because their difference is NaN.
        if (!(std::fabs(*a - *e) <= tolerance)) {
            std::ostringstream message;
            print(message << "got ", actual);
            print(message << ", expected ", expected);
            return ::testing::AssertionFailure() << message.str();
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult near(const Vector2& a, const Vector2& e, float t = kTolerance) {
    return allNear({a.x, a.y}, {e.x, e.y}, t);
}
inline ::testing::AssertionResult near(const Vector3& a, const Vector3& e, float t = kTolerance) {
    return allNear({a.x, a.y, a.z}, {e.x, e.y, e.z}, t);
}
inline ::testing::AssertionResult near(const Vector4& a, const Vector4& e, float t = kTolerance) {
    return allNear({a.x, a.y, a.z, a.w}, {e.x, e.y, e.z, e.w}, t);
}
inline ::testing::AssertionResult near(const Quaternion& a, const Quaternion& e, float t = kTolerance) {
    return allNear({a.x, a.y, a.z, a.w}, {e.x, e.y, e.z, e.w}, t);
}
// q and -q are the same rotation.
inline ::testing::AssertionResult sameRotation(const Quaternion& a, const Quaternion& e, float t = kTolerance) {
    // A negative dot product means the two lie in opposite halves, so a is negated first:
    // (0,0,0,-1) against the identity gives -1 and is compared as (0,0,0,1).
    if (quaternionDot(a, e) < 0) return near(Quaternion(-a.x, -a.y, -a.z, -a.w), e, t);
    return near(a, e, t);
}
// Compares coefficients, not the points covered: (0,2,0,-2) and (0,1,0,-1) are both y = 1 but do
// not match.
inline ::testing::AssertionResult near(const Plane& a, const Plane& e, float t = kTolerance) {
    return allNear({a.a, a.b, a.c, a.d}, {e.a, e.b, e.c, e.d}, t);
}
inline ::testing::AssertionResult near(const Color& a, const Color& e, float t = kTolerance) {
    return allNear({a.r, a.g, a.b, a.a}, {e.r, e.g, e.b, e.a}, t);
}
inline ::testing::AssertionResult near(const Matrix& a, const Matrix& e, float t = kTolerance) {
    const auto& m = a.m;
    const auto& n = e.m;
    // Listed row by row, so the value at position n in the failure text is row n / 4, column n %
    // 4, counting from 0.
    return allNear({m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2],
                    m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]},
                   {n[0][0], n[0][1], n[0][2], n[0][3], n[1][0], n[1][1], n[1][2], n[1][3], n[2][0], n[2][1], n[2][2],
                    n[2][3], n[3][0], n[3][1], n[3][2], n[3][3]},
                   t);
}

}  // namespace platform::math::testing
