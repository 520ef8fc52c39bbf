// Conversion of pixels between uncompressed formats through four floats.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/gfx/format.h"
#include "platform/gfx/image.h"

namespace platform::gfx {
namespace {

// The common form between decode and encode: integer formats fill it with 0 to 1, float formats
// with their values unclamped.
struct Rgba {
    float r, g, b, a;
};

// Widens a 16-bit float (1 sign, 5 exponent, 10 mantissa bits) to 32 bits. Each half value fits
// exactly, so nothing is rounded.
float toHalfIn(uint16_t h) {
    uint32_t sign = uint32_t(h & 0x8000) << 16, exponent = (h >> 10) & 31, mantissa = h & 0x3FF;
    if (exponent == 0) {
        // Exponent 0 means zero or a subnormal, which has no implied leading 1: the value is
        // mantissa * 2^-24. The sign is applied by negation, which also keeps -0.
        float v = std::ldexp(float(mantissa), -24);
        return sign ? -v : v;
    }
    // Infinity when the mantissa is 0, otherwise a NaN whose payload bits move up with the
    // mantissa.
    if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000u | mantissa << 13);
    // The exponent bias goes from 15 to 127, hence 112. For 0x3C00 the exponent is 15, 15 + 112 =
    // 127, and the result is 1.0.
    return std::bit_cast<float>(sign | (exponent + 112) << 23 | mantissa << 13);
}

// Narrows to a 16-bit float, rounding to the nearest value with ties away from zero. NaN keeps its
// sign but not its payload.
uint16_t toHalf(float f) {
    uint32_t x = std::bit_cast<uint32_t>(f);
    uint16_t sign = uint16_t((x >> 16) & 0x8000);
    float m = std::fabs(f);
    if (std::isnan(f)) return uint16_t(sign | 0x7E00);
    // 65504 is the largest finite half and 65520 lies midway to the next step, 65536, so from here
    // on values round to infinity.
    if (m >= 65520.0f) return uint16_t(sign | 0x7C00);
    // Below 2^-14 the result is subnormal and counts units of 2^-24. Rounding up to 1024 is fine:
    // those bits are 0x0400, the smallest normal half.
    if (m < std::ldexp(1.0f, -14)) return uint16_t(sign | uint16_t(std::lround(m * 16777216.0f)));
    int e;
    float fr = std::frexp(m, &e);  // m = fr * 2^e, fr in [0.5, 1)
    // Rescales fr to [1, 2), drops the implied 1 and keeps ten bits. For 1.0, frexp gives 0.5 and
    // e = 1, so mant is 0, the exponent is 15 and the result is 0x3C00.
    uint32_t mant = uint32_t(std::lround((fr * 2.0f - 1.0f) * 1024.0f));
    uint32_t exponent = uint32_t(e - 1 + 15);
    // Rounding can fill the mantissa: 1.9999 gives 1024, which must carry into the exponent to
    // become 2.0 and not spill into its bits.
    if (mant == 1024) {
        mant = 0;
        ++exponent;
    }
    if (exponent >= 31) return uint16_t(sign | 0x7C00);
    return uint16_t(sign | exponent << 10 | mant);
}

// Clamps to 0..1 and rounds to the nearest of max + 1 levels. The clamp keeps a field from running
// into its neighbour when packed; 0.5 with max 255 gives 127.5 + 0.5 = 128.
uint32_t unorm(float v, uint32_t max) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * float(max) + 0.5f); }

// Pixel addresses need not be aligned for T, so load and store go through memcpy instead of a
// pointer cast. Values are in the machine's byte order.
template <typename T>
T load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
void store(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Reads one pixel into c and returns false, with c unchanged, for a format it does not know. Each
// field is divided by its largest value, so full bits give exactly 1. Absent alpha reads as 1.
bool decode(Format f, const uint8_t* p, Rgba& c) {
    switch (f) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8: {
        uint32_t d = load<uint32_t>(p);
        c = {float((d >> 16) & 255) / 255, float((d >> 8) & 255) / 255, float(d & 255) / 255,
             f == FMT_X8R8G8B8 ? 1.0f : float(d >> 24) / 255};
        return true;
    }
    // Bytes lie in memory as blue, green, red; three bytes cannot be loaded as one word.
    case FMT_R8G8B8: c = {float(p[2]) / 255, float(p[1]) / 255, float(p[0]) / 255, 1}; return true;
    case FMT_R5G6B5: {
        uint16_t w = load<uint16_t>(p);
        c = {float(w >> 11) / 31, float((w >> 5) & 63) / 63, float(w & 31) / 31, 1};
        return true;
    }
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5: {
        uint16_t w = load<uint16_t>(p);
        c = {float((w >> 10) & 31) / 31, float((w >> 5) & 31) / 31, float(w & 31) / 31,
             f == FMT_X1R5G5B5 ? 1.0f : float(w >> 15)};
        return true;
    }
    case FMT_A4R4G4B4:
    case FMT_X4R4G4B4: {
        uint16_t w = load<uint16_t>(p);
        c = {float((w >> 8) & 15) / 15, float((w >> 4) & 15) / 15, float(w & 15) / 15,
             f == FMT_X4R4G4B4 ? 1.0f : float(w >> 12) / 15};
        return true;
    }
    // Alpha alone: the colour reads as black, not white.
    case FMT_A8: c = {0, 0, 0, float(p[0]) / 255}; return true;
    case FMT_L8: c = {float(p[0]) / 255, float(p[0]) / 255, float(p[0]) / 255, 1}; return true;
    case FMT_A8L8: c = {float(p[0]) / 255, float(p[0]) / 255, float(p[0]) / 255, float(p[1]) / 255}; return true;
    case FMT_L16: {
        float l = float(load<uint16_t>(p)) / 65535;
        c = {l, l, l, 1};
        return true;
    }
    case FMT_A2R10G10B10: {
        uint32_t d = load<uint32_t>(p);
        c = {float((d >> 20) & 1023) / 1023, float((d >> 10) & 1023) / 1023, float(d & 1023) / 1023,
             float(d >> 30) / 3};
        return true;
    }
    // Colour channels the format lacks read as 1, here and in the one- and two-channel float
    // formats.
    case FMT_G16R16: c = {float(load<uint16_t>(p)) / 65535, float(load<uint16_t>(p + 2)) / 65535, 1, 1}; return true;
    case FMT_A16B16G16R16:
        c = {float(load<uint16_t>(p)) / 65535, float(load<uint16_t>(p + 2)) / 65535,
             float(load<uint16_t>(p + 4)) / 65535, float(load<uint16_t>(p + 6)) / 65535};
        return true;
    case FMT_R16F: c = {toHalfIn(load<uint16_t>(p)), 1, 1, 1}; return true;
    case FMT_G16R16F: c = {toHalfIn(load<uint16_t>(p)), toHalfIn(load<uint16_t>(p + 2)), 1, 1}; return true;
    case FMT_A16B16G16R16F:
        c = {toHalfIn(load<uint16_t>(p)), toHalfIn(load<uint16_t>(p + 2)), toHalfIn(load<uint16_t>(p + 4)),
             toHalfIn(load<uint16_t>(p + 6))};
        return true;
    case FMT_R32F: c = {load<float>(p), 1, 1, 1}; return true;
    case FMT_G32R32F: c = {load<float>(p), load<float>(p + 4), 1, 1}; return true;
    case FMT_A32B32G32R32F:
        c = {load<float>(p), load<float>(p + 4), load<float>(p + 8), load<float>(p + 12)};
        return true;
    default: return false;
    }
}

// The reverse of decode, for the same set of formats; a format added to one switch needs a case in
// the other. Channels the target has no room for are dropped. Returns false without writing when
// the format is unknown.
bool encode(Format f, const Rgba& c, uint8_t* p) {
    // Luminance from colour uses the usual video weights.
    float l = 0.2125f * c.r + 0.7154f * c.g + 0.0721f * c.b;
    switch (f) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8: {
        // The unused X bits are written as ones, so the pixel reads as opaque if taken for the
        // alpha format.
        uint32_t a = f == FMT_X8R8G8B8 ? 255 : unorm(c.a, 255);
        store<uint32_t>(p, a << 24 | unorm(c.r, 255) << 16 | unorm(c.g, 255) << 8 | unorm(c.b, 255));
        return true;
    }
    case FMT_R8G8B8:
        p[0] = uint8_t(unorm(c.b, 255));
        p[1] = uint8_t(unorm(c.g, 255));
        p[2] = uint8_t(unorm(c.r, 255));
        return true;
    case FMT_R5G6B5:
        store<uint16_t>(p, uint16_t(unorm(c.r, 31) << 11 | unorm(c.g, 63) << 5 | unorm(c.b, 31)));
        return true;
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5: {
        // One alpha bit is a threshold at one half: from 8-bit alpha, 127 becomes 0 and 128
        // becomes 1.
        uint32_t a = f == FMT_X1R5G5B5 ? 1 : (c.a >= 0.5f ? 1 : 0);
        store<uint16_t>(p, uint16_t(a << 15 | unorm(c.r, 31) << 10 | unorm(c.g, 31) << 5 | unorm(c.b, 31)));
        return true;
    }
    case FMT_A4R4G4B4:
    case FMT_X4R4G4B4: {
        uint32_t a = f == FMT_X4R4G4B4 ? 15 : unorm(c.a, 15);
        store<uint16_t>(p, uint16_t(a << 12 | unorm(c.r, 15) << 8 | unorm(c.g, 15) << 4 | unorm(c.b, 15)));
        return true;
    }
    case FMT_A8: p[0] = uint8_t(unorm(c.a, 255)); return true;
    // The weights add up to 1, so a grey pixel keeps its level.
    case FMT_L8: p[0] = uint8_t(unorm(l, 255)); return true;
    case FMT_A8L8:
        p[0] = uint8_t(unorm(l, 255));
        p[1] = uint8_t(unorm(c.a, 255));
        return true;
    case FMT_L16: store<uint16_t>(p, uint16_t(unorm(l, 65535))); return true;
    case FMT_A2R10G10B10:
        store<uint32_t>(p, unorm(c.a, 3) << 30 | unorm(c.r, 1023) << 20 | unorm(c.g, 1023) << 10 | unorm(c.b, 1023));
        return true;
    case FMT_G16R16:
        store<uint16_t>(p, uint16_t(unorm(c.r, 65535)));
        store<uint16_t>(p + 2, uint16_t(unorm(c.g, 65535)));
        return true;
    case FMT_A16B16G16R16:
        store<uint16_t>(p, uint16_t(unorm(c.r, 65535)));
        store<uint16_t>(p + 2, uint16_t(unorm(c.g, 65535)));
        store<uint16_t>(p + 4, uint16_t(unorm(c.b, 65535)));
        store<uint16_t>(p + 6, uint16_t(unorm(c.a, 65535)));
        return true;
    // Float targets skip unorm, so negative values and values above 1 survive.
    case FMT_R16F: store<uint16_t>(p, toHalf(c.r)); return true;
    case FMT_G16R16F:
        store<uint16_t>(p, toHalf(c.r));
        store<uint16_t>(p + 2, toHalf(c.g));
        return true;
    case FMT_A16B16G16R16F:
        store<uint16_t>(p, toHalf(c.r));
        store<uint16_t>(p + 2, toHalf(c.g));
        store<uint16_t>(p + 4, toHalf(c.b));
        store<uint16_t>(p + 6, toHalf(c.a));
        return true;
    case FMT_R32F: store<float>(p, c.r); return true;
    case FMT_G32R32F:
        store<float>(p, c.r);
        store<float>(p + 4, c.g);
        return true;
    case FMT_A32B32G32R32F:
        store<float>(p, c.r);
        store<float>(p + 4, c.g);
        store<float>(p + 8, c.b);
        store<float>(p + 12, c.a);
        return true;
    default: return false;
    }
}

}  // namespace

// Converts a run of tightly packed pixels; there is no row pitch, so images with padded rows need
// a call per row. The buffers must not overlap. False means nothing was written.
bool convertPixels(const void* source, Format sourceFormat, void* destination, Format destFormat, uint32_t pixelCount) {
    const FormatInfo* si = formatInfo(sourceFormat);
    const FormatInfo* di = formatInfo(destFormat);
    if (!si || !di || si->compressed || di->compressed || si->depth || di->depth) return false;
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    // A plain copy keeps the exact bits, and also serves uncompressed colour formats that decode
    // does not know.
    if (sourceFormat == destFormat) {
        std::memcpy(d, s, size_t(pixelCount) * si->bytes);
        return true;
    }
    // Both formats must be convertible before anything is written.
    Rgba probe{};
    // Sixteen bytes hold the widest pixel handled here, four 32-bit floats. A wider format would
    // need both arrays enlarged.
    uint8_t zeros[16] = {}, scratch[16];
    // This trial pixel is why the results in the loop can be ignored. It runs for a pixelCount of
    // 0 too, so an unsupported pair still fails.
    if (!decode(sourceFormat, zeros, probe) || !encode(destFormat, probe, scratch)) return false;
    for (uint32_t i = 0; i < pixelCount; ++i) {
        Rgba c{};
        decode(sourceFormat, s + size_t(i) * si->bytes, c);
        encode(destFormat, c, d + size_t(i) * di->bytes);
    }
    return true;
}

}  // namespace platform::gfx
