#pragma once
// The engine's one clock: 32-bit milliseconds that wrap, like GetTickCount.
#include <cstdint>
#include <functional>

namespace platform::os {

// Milliseconds since an arbitrary start; wraps at 2^32.
uint32_t tickCount();

// Tests install a fake clock; an empty function restores the real one.
void setTickSource(std::function<uint32_t()> source);

// Sleeps for at least the given milliseconds (0 yields).
void sleepMs(uint32_t milliseconds);

// A high-resolution monotonic counter in seconds, for measurements.
double preciseSeconds();
// Tests can replace it as well; an empty function restores the real one.
void setPreciseSource(std::function<double()> source);

}  // namespace platform::os
