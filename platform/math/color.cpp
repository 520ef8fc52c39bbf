/*
 * Unpacks 0xAARRGGBB words to floats, packs them again and blends colours per component. The
 * blends do not clamp, so values outside 0..1 survive until toArgb limits them.
 */
#include "platform/math/color.h"

namespace platform::math {

namespace {

constexpr float byteToUnit(uint32_t word, int shift) {
    return static_cast<float>((word >> shift) & 0xFFu) * (1.0f / 255.0f);
}

uint32_t unitToByte(float value) {
    // Written so that NaN lands on 0 rather than in an undefined conversion.
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 0xFF;
    // The cast truncates, so adding 0.5 rounds: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

}  // namespace

Color::Color(uint32_t argb)
    : r(byteToUnit(argb, 16)), g(byteToUnit(argb, 8)), b(byteToUnit(argb, 0)), a(byteToUnit(argb, 24)) {}

uint32_t Color::toArgb() const {
    return (unitToByte(a) << 24) | (unitToByte(r) << 16) | (unitToByte(g) << 8) | unitToByte(b);
}

// s is not limited: 0 gives a, 1 gives b, and values beyond extrapolate.
Color colorLerp(const Color& a, const Color& b, float s) { return a + (b - a) * s; }

Color colorModulate(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color colorNegative(const Color& c) { return {1.0f - c.r, 1.0f - c.g, 1.0f - c.b, c.a}; }

}  // namespace platform::math
