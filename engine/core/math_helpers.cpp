#include "engine/core/math_helpers.h"

#include <algorithm>
#include <cmath>
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

struct KissState {
    uint32_t x = 123456789;  // congruential part
    uint32_t y = 362436000;  // xorshift part
    uint32_t z = 521288629;  // multiply-with-carry value
    uint32_t c = 7654321;    // multiply-with-carry carry
};

KissState kiss;

// The common part of randomInt and randomUInt; the result is the low 32 bits
// of the truncated value, so bounds outside the intended range cannot make
// the conversion undefined.
uint32_t randomBetween(uint32_t min, uint32_t max) {
    const auto minF = static_cast<float>(static_cast<double>(min));
    const auto maxF = static_cast<float>(static_cast<double>(max));
    const float span = (maxF - 1.0f) - minF;
    const double r = static_cast<double>(randomStep()) / static_cast<double>(randomMax);
    const double value = static_cast<double>(minF) + 0.5 + static_cast<double>(span) * r;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

}  // namespace

uint32_t randomStep() {
    kiss.x = 69069u * kiss.x + 12345u;
    kiss.y ^= kiss.y << 13;
    kiss.y ^= kiss.y >> 17;
    kiss.y ^= kiss.y << 5;
    const uint64_t t = 698769069ull * kiss.z + kiss.c;
    kiss.z = static_cast<uint32_t>(t);
    kiss.c = static_cast<uint32_t>(t >> 32);
    return kiss.x + kiss.y + kiss.z;
}

float randomFloat(const float& min, const float& max) {
    // Both operands round to float first, so outputs near 2^32 give exactly 1.
    const float r = static_cast<float>(randomStep()) / static_cast<float>(randomMax);
    return (max - min) * r + min;
}

double randomDouble(const double& min, const double& max) {
    const double r = static_cast<double>(randomStep()) / static_cast<double>(randomMax);
    return (max - min) * r + min;
}

int randomInt(const int& min, const int& max) {
    if (min == max) return min;
    return static_cast<int>(randomBetween(static_cast<uint32_t>(min), static_cast<uint32_t>(max)));
}

unsigned randomUInt(const unsigned& min, const int& max) {
    if (min == static_cast<unsigned>(max)) return min;
    return randomBetween(min, static_cast<uint32_t>(max));
}

void resetRandomGenerator() { kiss = KissState{}; }

double powInt(double x, int n) {
    // The magnitude as unsigned keeps n = INT_MIN well defined.
    unsigned e = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    double result = 1.0;
    while (e != 0) {
        if (e & 1u) result *= x;
        x *= x;
        e >>= 1;
    }
    return n < 0 ? 1.0 / result : result;
}

double roundTo(const double& x, const int& n) {
    // Outside 0-9 the factor would be zero or beyond 32 bits.
    const auto f = static_cast<int32_t>(powInt(10.0, std::clamp(n, 0, 9)));
    if (x >= 0) return std::floor(x * f + 0.5) / f;
    return std::ceil(x * f - 0.5) / f;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, Orvo::resetRandomGenerator)
