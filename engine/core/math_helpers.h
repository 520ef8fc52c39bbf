#pragma once
// The engine's one pseudo-random generator and a few small numeric helpers.
// The generator is Marsaglia's KISS with its published seeds; it is never
// seeded from the clock, so every run sees the same sequence. Card deals use
// the C run time's generator (platform/os/crt_random.h) instead.
#include <cstdint>

#include "platform/os/numbers.h"

namespace Orvo {

// Divisor that maps a generator output to [0, 1]; also the largest output.
inline constexpr uint32_t randomMax = 4294967295u;

// One generator step; returns the raw 32-bit output.
uint32_t randomStep();

// min + (max - min) * r in single precision, r in [0, 1]; one step.
float randomFloat(const float& min, const float& max);
// The same in double precision; one step.
double randomDouble(const double& min, const double& max);
// min when min == max (no step); otherwise min .. max - 1, with the two ends
// half as likely as the values between them. Bounds are read as unsigned
// 32-bit numbers; callers pass bounds that are not negative.
int randomInt(const int& min, const int& max);
unsigned randomUInt(const unsigned& min, const int& max);

// Puts the generator back to its start state, so tests begin alike.
void resetRandomGenerator();

// x to the power n by repeated squaring; n < 0 gives 1 / x^-n.
double powInt(double x, int n);
// x rounded to n decimals (n is meant for 0 to 9 and clamped to that range),
// halves away from zero.
double roundTo(const double& x, const int& n);

// Saturating float-to-int conversions (platform/os/numbers.h).
using platform::os::truncateToInt;
using platform::os::truncateToUInt;

}  // namespace Orvo
