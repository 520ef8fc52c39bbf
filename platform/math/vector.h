/*
 * Provides the float vectors as plain values that own nothing and can be copied freely. The
 * compound operators hold the component arithmetic; the binary operators take their left operand
 * by copy, apply the compound form to it and return it, so a change to one reaches both. Operators
 * are constexpr and defined here, while the named functions are declared only and need the
 * matching source file at link time. Those functions take const references and hand results back
 * by value.
 */
#pragma once

// Plain 2-, 3- and 4-component float vectors in the engine's left-handed,
// row-vector convention, with the arithmetic the engine does on them.

#include <cstddef>

namespace platform::math {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    // Uses the member initialisers, so Vector2() and {} are zero rather than uninitialised.
    constexpr Vector2() = default;
    // Not explicit, so {3, 4} converts wherever a Vector2 is expected. Both values must be given;
    // {3} does not compile.
    constexpr Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}

    // Returning the object lets the free operator+ be written as a single expression.
    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // There is no test for zero: under IEEE rules a zero divisor gives infinities, or NaN for a
    // component that is itself 0. s is a copy, so v /= v.x still divides y by the old x.
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    // Compares the fields exactly, so a difference in the last bit makes two vectors unequal. -0
    // equals 0, and a vector holding NaN does not even equal itself. The compiler derives != from
    // this.
    constexpr bool operator==(const Vector2&) const = default;
};

// Serves for points, directions and scales alike; nothing in the type tells them apart, so the
// caller must pick the function that fits.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    // Each field reads only its counterpart in o, so v += v works and doubles the vector.
    constexpr Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
};

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    // w starts at 0 like the rest, so a default Vector4 is not the origin as a homogeneous point,
    // which would need w = 1.
    constexpr Vector4() = default;
    constexpr Vector4(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}
    // Extends a Vector3 by w. With row vectors, w = 1 lets the translation row of a 4x4 matrix
    // take part and w = 0 leaves it out.
    constexpr Vector4(const Vector3& v, float wValue) : x(v.x), y(v.y), z(v.z), w(wValue) {}

    constexpr Vector4& operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vector4& operator-=(const Vector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vector4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    // w is divided along with the rest, so v /= v.w is the homogeneous divide: (2, 4, 6, 2)
    // becomes (1, 2, 3, 1).
    constexpr Vector4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    constexpr bool operator==(const Vector4&) const = default;
};

constexpr Vector2 operator+(Vector2 a, const Vector2& b) { return a += b; }
constexpr Vector2 operator-(Vector2 a, const Vector2& b) { return a -= b; }
// Flips signs instead of subtracting from zero, so 0 becomes -0, which still compares equal to 0.
constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
constexpr Vector2 operator*(Vector2 a, float s) { return a *= s; }
// Lets the scalar stand on the left. Division has no such form.
constexpr Vector2 operator*(float s, Vector2 a) { return a *= s; }
constexpr Vector2 operator/(Vector2 a, float s) { return a /= s; }

constexpr Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
constexpr Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
constexpr Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(Vector3 a, float s) { return a *= s; }
constexpr Vector3 operator*(float s, Vector3 a) { return a *= s; }
constexpr Vector3 operator/(Vector3 a, float s) { return a /= s; }

constexpr Vector4 operator+(Vector4 a, const Vector4& b) { return a += b; }
constexpr Vector4 operator-(Vector4 a, const Vector4& b) { return a -= b; }
constexpr Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vector4 operator*(Vector4 a, float s) { return a *= s; }
constexpr Vector4 operator*(float s, Vector4 a) { return a *= s; }
constexpr Vector4 operator/(Vector4 a, float s) { return a /= s; }

float vec2Length(const Vector2& v);
float vec2LengthSq(const Vector2& v);
float vec2Dot(const Vector2& a, const Vector2& b);
// z component of the 3D cross product of (a, 0) and (b, 0).
float vec2Ccw(const Vector2& a, const Vector2& b);
Vector2 vec2Normalize(const Vector2& v);  // a zero vector stays zero
Vector2 vec2Minimize(const Vector2& a, const Vector2& b);
Vector2 vec2Maximize(const Vector2& a, const Vector2& b);
// s = 0 gives a, and values outside 0 to 1 extrapolate along the same line.
Vector2 vec2Lerp(const Vector2& a, const Vector2& b, float s);
// The arguments alternate point, tangent, point, tangent. All four have one type, so a swapped
// pair compiles without complaint.
Vector2 vec2Hermite(const Vector2& v1, const Vector2& t1, const Vector2& v2, const Vector2& t2, float s);
Vector2 vec2CatmullRom(const Vector2& p0, const Vector2& p1, const Vector2& p2, const Vector2& p3, float s);

float vec3Length(const Vector3& v);
float vec3LengthSq(const Vector3& v);
// For unit vectors this is the cosine of the angle between them: positive below 90 degrees,
// negative above.
float vec3Dot(const Vector3& a, const Vector3& b);
Vector3 vec3Cross(const Vector3& a, const Vector3& b);
Vector3 vec3Normalize(const Vector3& v);  // a zero vector stays zero
// Folding a list of points through this and vec3Maximize gives the two corners of its axis-aligned
// box.
Vector3 vec3Minimize(const Vector3& a, const Vector3& b);
Vector3 vec3Maximize(const Vector3& a, const Vector3& b);
Vector3 vec3Lerp(const Vector3& a, const Vector3& b, float s);
Vector3 vec3Hermite(const Vector3& v1, const Vector3& t1, const Vector3& v2, const Vector3& t2, float s);
// Uniform Catmull-Rom between p1 (s = 0) and p2 (s = 1).
Vector3 vec3CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float s);

float vec4Length(const Vector4& v);
float vec4LengthSq(const Vector4& v);
float vec4Dot(const Vector4& a, const Vector4& b);
Vector4 vec4Normalize(const Vector4& v);  // a zero vector stays zero
Vector4 vec4Minimize(const Vector4& a, const Vector4& b);
Vector4 vec4Maximize(const Vector4& a, const Vector4& b);
Vector4 vec4Lerp(const Vector4& a, const Vector4& b, float s);
Vector4 vec4Hermite(const Vector4& v1, const Vector4& t1, const Vector4& v2, const Vector4& t2, float s);
// w is interpolated like x, y and z, with no divide by w afterwards.
Vector4 vec4CatmullRom(const Vector4& p0, const Vector4& p1, const Vector4& p2, const Vector4& p3, float s);

}  // namespace platform::math
