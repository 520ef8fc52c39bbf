/*
 * Turns format names into device values and back, and converts one pixel between its stored bytes
 * and a four-float colour. The two name functions search the same table, in opposite directions.
 * decodePixel and encodePixel are mirrored switches over the stored layout: integer channels are
 * scaled to and from 0 … 1, while half floats pass through halfToFloat and floatToHalf.
 * pixelAccessBytes lists exactly the formats those two switches handle, so a format added to one
 * must be added to all three. Nothing here keeps state between calls.
 */
#include "engine/runtime/pixel_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/math_helpers.h"
#include "engine/core/xml_node.h"
#include "platform/gfx/types.h"

namespace Orvo {

namespace {

using namespace platform::gfx;

struct FormatName {
    const wchar_t* name;
    uint32_t value;
};

// Short names only; both lookups add the prefix themselves. The list differs from the set of
// formats with pixel access: DXT1 has a name but no access, R8G8B8 has access but no name.
constexpr FormatName FORMAT_NAMES[] = {
    {L"UNKNOWN", FMT_UNKNOWN},
    {L"R5G6B5", FMT_R5G6B5},
    {L"A4R4G4B4", FMT_A4R4G4B4},
    {L"A8R8G8B8", FMT_A8R8G8B8},
    {L"X8R8G8B8", FMT_X8R8G8B8},
    {L"A8", FMT_A8},
    {L"L8", FMT_L8},
    {L"A16B16G16R16", FMT_A16B16G16R16},
    {L"A8L8", FMT_A8L8},
    {L"DXT1", FMT_DXT1},
    {L"DXT2", FMT_DXT2},
    {L"DXT3", FMT_DXT3},
    {L"DXT4", FMT_DXT4},
    {L"DXT5", FMT_DXT5},
    {L"D16_LOCKABLE", FMT_D16_LOCKABLE},
    {L"D32", FMT_D32},
    {L"D24S8", FMT_D24S8},
    {L"D24X8", FMT_D24X8},
    {L"D16", FMT_D16},
    {L"D32F_LOCKABLE", FMT_D32F_LOCKABLE},
    {L"L16", FMT_L16},
    {L"R16F", FMT_R16F},
    {L"A16B16G16R16F", FMT_A16B16G16R16F},
    {L"R32F", FMT_R32F},
    {L"A32B32G32R32F", FMT_A32B32G32R32F},
    {L"INDEX16", FMT_INDEX16},
    {L"INDEX32", FMT_INDEX32},
    {L"A2R10G10B10", FMT_A2R10G10B10},
    {L"X1R5G5B5", FMT_X1R5G5B5},
    {L"A1R5G5B5", FMT_A1R5G5B5},
};

constexpr const wchar_t* LONG_PREFIX = L"D3DFMT_";

float clamp01(float v) {
    if (v > 1.0f) return 1.0f;
    if (v < 0.0f) return 0.0f;
    return v;
}

// Fractions are cut by truncateToInt, not rounded: 0.5 at scale 31 hands over 15.5. Clamping first
// keeps the result within the bits that the callers shift it into.
uint32_t unorm(float v, float scale) { return static_cast<uint32_t>(truncateToInt(clamp01(v) * scale)); }

// Copies bytes because a pixel address need not be aligned for T. The index counts elements of T,
// not bytes: load<uint16_t>(p, 3) reads bytes 6 and 7.
template <class T>
T load(const uint8_t* address, size_t index = 0) {
    T value;
    std::memcpy(&value, address + index * sizeof(T), sizeof(T));
    return value;
}

// T alone decides how many bytes are written, so the callers spell it out instead of leaving it to
// the argument's type.
template <class T>
void store(uint8_t* address, T value, size_t index = 0) {
    std::memcpy(address + index * sizeof(T), &value, sizeof(T));
}

// Rounds to the nearest step, unlike unorm: 0.5 gives 127.5 + 0.5 = 128. NaN needs its own test
// because it fails both comparisons, and converting it to an integer is undefined.
uint32_t argbChannel(float v) {
    if (v >= 1.0f) return 255;
    if (v <= 0.0f || std::isnan(v)) return 0;
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
}

}  // namespace

uint32_t d3dFormatFromName(const std::wstring& name) {
    for (const FormatName& entry : FORMAT_NAMES) {
        if (name == entry.name || name == std::wstring(LONG_PREFIX) + entry.name) return entry.value;
    }
    // Reached only when no listed name matched, so a format outside the table can still be given
    // by its number.
    return static_cast<uint32_t>(XMLProperty(name).getInt());
}

std::wstring d3dFormatToName(uint32_t format) {
    for (const FormatName& entry : FORMAT_NAMES) {
        // A listed value survives the trip to a name and back; an unlisted one loses its number
        // here.
        if (entry.value == format) return std::wstring(LONG_PREFIX) + entry.name;
    }
    return L"D3DFMT_UNKNOWN";
}

uint16_t floatToHalf(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    // Moves the sign from bit 31 to bit 15; the branches below work on the magnitude and put it
    // back.
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    // Bit patterns above that of infinity are NaNs. They must leave here, since every float
    // comparison below would be false for them.
    if (magnitude > 0x7F800000u) {
        const uint16_t mantissa = static_cast<uint16_t>((magnitude >> 13) & 0x3FFu);
        // A NaN whose kept bits are all zero would read as infinity.
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa == 0 ? 1u : mantissa));
    }
    const float absolute = std::fabs(value);
    // 65504 is the largest finite half (0x7BFF). Anything above it, infinity included, becomes
    // infinity with the same sign.
    if (absolute > 65504.0f) return static_cast<uint16_t>(sign | 0x7C00u);
    if (absolute < 6.103515625e-05f) {  // 2^-14: subnormal halves
        // Subnormal halves count in steps of 2^-24, so multiplying by 2^24 yields the mantissa
        // directly: 2^-15 gives 512, or 0x0200. Magnitudes below one step end as a signed zero.
        return static_cast<uint16_t>(sign | static_cast<uint16_t>(absolute * 16777216.0f));
    }
    // Changes the exponent bias from 127 to 15. The range checks above leave 1 … 30, so it cannot
    // spill into the sign. 1.5 has exponent 127 and top mantissa bits 0x200, giving 15 << 10 |
    // 0x200 = 0x3E00.
    const uint32_t exponent = (magnitude >> 23) - 127 + 15;
    return static_cast<uint16_t>(sign | (exponent << 10) | ((magnitude >> 13) & 0x3FFu));
}

float halfToFloat(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    // Zero and subnormals have no implied leading one, so the value is simply mantissa / 2^24.
    // Negating the float keeps negative zero.
    if (exponent == 0) {
        const float value = static_cast<float>(mantissa) / 16777216.0f;
        return sign ? -value : value;
    }
    // Exponent 31 means infinity with a zero mantissa and NaN otherwise; the shifted mantissa
    // keeps the two apart.
    if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
    // Restores the float bias: 0x3C00 has exponent 15, which becomes 127, so the result is 1.0.
    return std::bit_cast<float>(sign | ((exponent - 15 + 127) << 23) | (mantissa << 13));
}

uint32_t pixelAccessBytes(uint32_t format) {
    switch (format) {
    case FMT_R8G8B8: return 3;
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_G16R16:
    case FMT_V16U16:
    case FMT_G16R16F:
    case FMT_R32F: return 4;
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_A4R4G4B4:
    case FMT_X4R4G4B4:
    case FMT_A8L8:
    case FMT_L16:
    case FMT_R16F: return 2;
    case FMT_A16B16G16R16:
    case FMT_A16B16G16R16F: return 8;
    case FMT_A32B32G32R32F: return 16;
    default: return 0;
    }
}

// Leaves `out` untouched when it returns false. Otherwise it reads pixelAccessBytes(format) bytes
// with no check of the address. Two-channel colour formats get blue 0 and alpha 1.
bool decodePixel(uint32_t format, const uint8_t* p, platform::math::Color& out) {
    constexpr float BYTE = 1.0f / 255.0f;
    switch (format) {
    // Bytes lie in memory as blue, green, red, the reverse of the format's name.
    case FMT_R8G8B8: out = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, 1.0f}; return true;
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8: {
        const uint32_t d = load<uint32_t>(p);
        // For example 0x80FF0000 decodes to red 1, green 0, blue 0 and alpha 128/255, about 0.502.
        out = {static_cast<float>((d >> 16) & 255) * BYTE, static_cast<float>((d >> 8) & 255) * BYTE,
               static_cast<float>(d & 255) * BYTE, static_cast<float>(d >> 24) * BYTE};
        // The top byte of this format carries no alpha, so whatever was loaded from it is replaced
        // by opaque.
        if (format == FMT_X8R8G8B8) out.a = 1.0f;
        return true;
    }
    case FMT_R5G6B5: {
        const uint16_t w = load<uint16_t>(p);
        out = {(w >> 11) / 31.0f, ((w >> 5) & 63) / 63.0f, (w & 31) / 31.0f, 1.0f};
        return true;
    }
    case FMT_X1R5G5B5: {
        const uint16_t w = load<uint16_t>(p);
        // Bit 15 is unused, so red needs a mask here; in R5G6B5 the shift alone isolates it.
        out = {((w >> 10) & 31) / 31.0f, ((w >> 5) & 31) / 31.0f, (w & 31) / 31.0f, 1.0f};
        return true;
    }
    case FMT_A4R4G4B4:
    case FMT_X4R4G4B4:
        // Each byte holds two channels: green over blue in the first, alpha over red in the
        // second. Bytes 0x0F 0xF8 give red 8/15, green 0, blue 1, alpha 1.
        out = {(p[1] & 15) / 15.0f, (p[0] >> 4) / 15.0f, (p[0] & 15) / 15.0f, (p[1] >> 4) / 15.0f};
        if (format == FMT_X4R4G4B4) out.a = 1.0f;
        return true;
    case FMT_G16R16: out = {load<uint16_t>(p, 0) / 65535.0f, load<uint16_t>(p, 1) / 65535.0f, 0.0f, 1.0f}; return true;
    case FMT_A16B16G16R16:
        out = {load<uint16_t>(p, 0) / 65535.0f, load<uint16_t>(p, 1) / 65535.0f, load<uint16_t>(p, 2) / 65535.0f,
               load<uint16_t>(p, 3) / 65535.0f};
        return true;
    case FMT_A8L8: out = {p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f, p[1] / 255.0f}; return true;
    case FMT_V16U16:
        // Signed channels are moved to about 0 … 1: stored 0 reads as 0.5, 32767 as just under 1,
        // and -32768 as very slightly below 0.
        out = {load<int16_t>(p, 0) / 65535.0f + 0.5f, load<int16_t>(p, 1) / 65535.0f + 0.5f, 0.0f, 1.0f};
        return true;
    case FMT_L16: {
        const float l = load<uint16_t>(p) / 65535.0f;
        // A single channel is spread over all four, alpha included; encodePixel takes it back from
        // red alone.
        out = {l, l, l, l};
        return true;
    }
    case FMT_R16F: {
        const float h = halfToFloat(load<uint16_t>(p));
        out = {h, h, h, h};
        return true;
    }
    case FMT_G16R16F:
        out = {halfToFloat(load<uint16_t>(p, 0)), halfToFloat(load<uint16_t>(p, 1)), 0.0f, 1.0f};
        return true;
    case FMT_A16B16G16R16F:
        out = {halfToFloat(load<uint16_t>(p, 0)), halfToFloat(load<uint16_t>(p, 1)), halfToFloat(load<uint16_t>(p, 2)),
               halfToFloat(load<uint16_t>(p, 3))};
        return true;
    case FMT_R32F: {
        const float f = load<float>(p);
        out = {f, f, f, f};
        return true;
    }
    case FMT_A32B32G32R32F:
        out = {load<float>(p, 0), load<float>(p, 1), load<float>(p, 2), load<float>(p, 3)};
        return true;
    default: return false;
    }
}

// Leaves the bytes untouched when it returns false. Channels the format lacks are dropped. The two
// 8-bit ARGB formats round through argbChannel, while the other unsigned integer formats go
// through unorm.
bool encodePixel(uint32_t format, uint8_t* p, const platform::math::Color& c) {
    switch (format) {
    case FMT_R8G8B8:
        p[2] = static_cast<uint8_t>(unorm(c.r, 255.0f));
        p[1] = static_cast<uint8_t>(unorm(c.g, 255.0f));
        p[0] = static_cast<uint8_t>(unorm(c.b, 255.0f));
        return true;
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
        // X8R8G8B8 also stores the alpha it was given; decodePixel ignores that byte.
        store<uint32_t>(p, argbChannel(c.a) << 24 | argbChannel(c.r) << 16 | argbChannel(c.g) << 8 | argbChannel(c.b));
        return true;
    case FMT_R5G6B5:
        // Red is shifted twice, by 6 and then 5, and ends at bit 11. All channels full gives (31
        // << 6 | 63) = 2047, then 2047 << 5 | 31 = 65535.
        store<uint16_t>(p,
                        static_cast<uint16_t>(((unorm(c.r, 31.0f) << 6 | unorm(c.g, 63.0f)) << 5) | unorm(c.b, 31.0f)));
        return true;
    case FMT_X1R5G5B5:
        store<uint16_t>(p,
                        static_cast<uint16_t>(((unorm(c.r, 31.0f) << 5 | unorm(c.g, 31.0f)) << 5) | unorm(c.b, 31.0f)));
        return true;
    case FMT_A4R4G4B4:
    case FMT_X4R4G4B4:
        p[0] = static_cast<uint8_t>(unorm(c.g, 15.0f) << 4 | unorm(c.b, 15.0f));
        p[1] = static_cast<uint8_t>(unorm(c.a, 15.0f) << 4 | unorm(c.r, 15.0f));
        return true;
    case FMT_G16R16:
        store<uint16_t>(p, static_cast<uint16_t>(unorm(c.r, 65535.0f)), 0);
        store<uint16_t>(p, static_cast<uint16_t>(unorm(c.g, 65535.0f)), 1);
        return true;
    case FMT_A16B16G16R16:
        store<uint16_t>(p, static_cast<uint16_t>(unorm(c.r, 65535.0f)), 0);
        store<uint16_t>(p, static_cast<uint16_t>(unorm(c.g, 65535.0f)), 1);
        store<uint16_t>(p, static_cast<uint16_t>(unorm(c.b, 65535.0f)), 2);
        store<uint16_t>(p, static_cast<uint16_t>(unorm(c.a, 65535.0f)), 3);
        return true;
    case FMT_A8L8:
        // Luminance is taken from red only, not mixed from the three colours.
        p[0] = static_cast<uint8_t>(unorm(c.r, 255.0f));
        p[1] = static_cast<uint8_t>(unorm(c.a, 255.0f));
        return true;
    // Subtracts the 0.5 that decodePixel adds, so a channel of 0.5 is stored as 0.
    case FMT_V16U16:
        // Signed and not clamped: out-of-range values wrap in 16 bits.
        store<int16_t>(p, static_cast<int16_t>(truncateToInt((c.r - 0.5f) * 65535.0f)), 0);
        store<int16_t>(p, static_cast<int16_t>(truncateToInt((c.g - 0.5f) * 65535.0f)), 1);
        return true;
    case FMT_L16: store<uint16_t>(p, static_cast<uint16_t>(unorm(c.r, 65535.0f))); return true;
    // The float formats skip the clamp, so negative values and values above 1 are kept; halves
    // beyond 65504 turn into infinity.
    case FMT_R16F: store<uint16_t>(p, floatToHalf(c.r)); return true;
    case FMT_G16R16F:
        store<uint16_t>(p, floatToHalf(c.r), 0);
        store<uint16_t>(p, floatToHalf(c.g), 1);
        return true;
    case FMT_A16B16G16R16F:
        store<uint16_t>(p, floatToHalf(c.r), 0);
        store<uint16_t>(p, floatToHalf(c.g), 1);
        store<uint16_t>(p, floatToHalf(c.b), 2);
        store<uint16_t>(p, floatToHalf(c.a), 3);
        return true;
    case FMT_R32F: store<float>(p, c.r); return true;
    case FMT_A32B32G32R32F:
        store<float>(p, c.r, 0);
        store<float>(p, c.g, 1);
        store<float>(p, c.b, 2);
        store<float>(p, c.a, 3);
        return true;
    default: return false;
    }
}

}  // namespace Orvo
