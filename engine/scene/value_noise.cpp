/*
 * Computes octave noise in three stages: noiseLatticeValue hashes an integer to 0 or 1,
 * interpolatedValue blends four smoothed lattice points around a position, and perlinNoise2D sums
 * those blends at doubling frequency. No stage keeps state between calls.
 */
#include "engine/scene/value_noise.h"

#include <cmath>
#include <numbers>

namespace Orvo {

namespace {

// Additions and products wrap around in 32 bits.
uint32_t wrap32(int64_t value) { return static_cast<uint32_t>(value); }

// Rows lie 57 apart in the hashed index, so offsets 1 and 57 step along x and y, and 56 and 58
// reach the diagonals. The weights sum to 4/16 + 4/8 + 1/4 = 1, which keeps the average between 0
// and 1.
double smoothedValue(int32_t x, int32_t y, int32_t seed) {
    const uint32_t n = wrap32(int64_t(x) + int64_t(57) * y + seed);
    auto at = [n](int32_t offset) {
        return noiseLatticeValue(static_cast<int32_t>(n + static_cast<uint32_t>(offset)));
    };
    const double corners = (at(-58) + at(-56) + at(56) + at(58)) / 16.0;
    const double sides = (at(-57) + at(-1) + at(1) + at(57)) / 8.0;
    return corners + sides + at(0) / 4.0;
}

double cosineBlend(double a, double b, double weight) { return a * (1.0 - weight) + b * weight; }

bool interpolatedValue(double x, double y, int32_t seed, double& out) {
    // Beyond the 32-bit lattice there is nothing to blend.
    constexpr double limit = 2147483000.0;
    // Checked before the casts, because converting a double outside int32_t is undefined; the
    // limit also leaves room for ix + 1 and iy + 1.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > limit || std::fabs(y) > limit) return false;
    const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    const double fx = (1.0 - std::cos(std::numbers::pi * (x - ix))) * 0.5;
    const double fy = (1.0 - std::cos(std::numbers::pi * (y - iy))) * 0.5;
    const double low = cosineBlend(smoothedValue(ix, iy, seed), smoothedValue(ix + 1, iy, seed), fx);
    const double high = cosineBlend(smoothedValue(ix, iy + 1, seed), smoothedValue(ix + 1, iy + 1, seed), fx);
    out = cosineBlend(low, high, fy);
    return true;
}

}  // namespace

double noiseLatticeValue(int32_t n) {
    const uint32_t m = static_cast<uint32_t>(n) ^ (static_cast<uint32_t>(n) << 13);
    const uint32_t k = m * (m * m * 15731u + 789221u) - 771171059u;
    return 1.0 - double((k >> 30) & 1u);
}

double perlinNoise2D(double x, double y, double persistence, int32_t octaves, int32_t seed) {
    // No octave has no weight to divide by.
    if (octaves < 1) return 0.0;
    double total = 0.0, amplitudeSum = 0.0, frequency = 1.0, amplitude = 1.0;
    for (int32_t i = 0; i < octaves; ++i) {
        double value = 0.0;
        // One octave off the lattice drops the whole sum: x = 1.5e9 passes the first octave, but
        // 3e9 in the second returns 0.
        if (!interpolatedValue(x * frequency, y * frequency, seed, value)) return 0.0;
        total += value * amplitude;
        amplitudeSum += amplitude;
        frequency *= 2.0;
        amplitude *= persistence;
    }
    // The weights can cancel: persistence -1 over two octaves sums to 1 - 1 = 0.
    return amplitudeSum != 0.0 ? total / amplitudeSum : 0.0;
}

}  // namespace Orvo
