#pragma once
// The C run-time library's rand/srand exactly as the Microsoft run time
// computes them, so a game number deals the same cards everywhere.
// The state is process-wide (single-threaded engine); srand(1) is the start.
#include <cstdint>

namespace platform::os {

void crtSrand(uint32_t seed);
// 0..32767: x = x * 214013 + 2531011; return (x >> 16) & 0x7FFF.
int crtRand();
constexpr int kCrtRandMax = 0x7FFF;

}  // namespace platform::os
