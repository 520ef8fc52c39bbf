#pragma once
// Replaces the engine clock for one test and restores the real one after.
#include <cstdint>

#include "platform/os/clock.h"

class FakeTickClock {
public:
    explicit FakeTickClock(uint32_t startMs = 1000, double startSeconds = 100.0)
        : ticks_(startMs), seconds_(startSeconds) {
        platform::os::setTickSource([this] { return ticks_; });
        platform::os::setPreciseSource([this] { return seconds_; });
    }
    ~FakeTickClock() {
        platform::os::setTickSource({});
        platform::os::setPreciseSource({});
    }
    FakeTickClock(const FakeTickClock&) = delete;
    FakeTickClock& operator=(const FakeTickClock&) = delete;

    // The tick count wraps at 2^32 like the real one.
    void advanceMs(uint32_t ms) { ticks_ += ms; }
    void advancePrecise(double seconds) { seconds_ += seconds; }
    void setMs(uint32_t ms) { ticks_ = ms; }

private:
    uint32_t ticks_;
    double seconds_;
};
