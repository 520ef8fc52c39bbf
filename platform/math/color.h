#pragma once

// Float colour (red, green, blue, alpha; 1.0 is full) and its conversion to
// and from the packed 0xAARRGGBB word the engine stores and draws with.

#include <cstdint>

namespace platform::math {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    // Each byte of 0xAARRGGBB becomes byte / 255.
    explicit Color(uint32_t argb);

    // Each component clamped to 0..1 and rounded to the nearest byte.
    uint32_t toArgb() const;

    constexpr Color& operator+=(const Color& o) {
        r += o.r;
        g += o.g;
        b += o.b;
        a += o.a;
        return *this;
    }
    constexpr Color& operator-=(const Color& o) {
        r -= o.r;
        g -= o.g;
        b -= o.b;
        a -= o.a;
        return *this;
    }
    constexpr Color& operator*=(float s) {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }
    constexpr Color& operator/=(float s) {
        r /= s;
        g /= s;
        b /= s;
        a /= s;
        return *this;
    }
    constexpr bool operator==(const Color&) const = default;
};

constexpr Color operator+(Color c, const Color& o) { return c += o; }
constexpr Color operator-(Color c, const Color& o) { return c -= o; }
constexpr Color operator*(Color c, float s) { return c *= s; }
constexpr Color operator*(float s, Color c) { return c *= s; }
constexpr Color operator/(Color c, float s) { return c /= s; }

Color colorLerp(const Color& a, const Color& b, float s);
// Component-wise product, as when a texture colour is tinted.
Color colorModulate(const Color& a, const Color& b);
// 1 - r, 1 - g, 1 - b; alpha kept.
Color colorNegative(const Color& c);

}  // namespace platform::math
