/*
 * Measures the seconds between successive readings of whichever clock the flag selects; advance
 * replaces the stored reading with the one it subtracted from, so consecutive intervals join
 * without gaps.
 */
#include "engine/core/clock_reading.h"

#include "platform/os/clock.h"

namespace Orvo {

namespace {
constexpr double kSecondsPerTick = 0.001;
}

ClockReading::ClockReading(bool highResolution) : highResolution_(highResolution) { read(); }

void ClockReading::read() {
    if (highResolution_)
        lastPrecise_ = platform::os::preciseSeconds();
    else
        lastTick_ = platform::os::tickCount();
}

double ClockReading::advance() {
    if (highResolution_) {
        const double now = platform::os::preciseSeconds();
        const double elapsed = now - lastPrecise_;
        lastPrecise_ = now;
        return elapsed;
    }
    // Unsigned 32-bit difference: stays right when the tick count wraps
    // after about 49.7 days.
    const uint32_t now = platform::os::tickCount();
    // From 0xFFFFFFF0 to 0x10 this gives 32 ticks, or 0.032 s.
    const uint32_t elapsed = now - lastTick_;
    lastTick_ = now;
    return elapsed * kSecondsPerTick;
}

void ClockReading::setHighResolution(bool highResolution) {
    highResolution_ = highResolution;
    // Otherwise the next advance would subtract an old or zero reading.
    read();
}

}  // namespace Orvo
