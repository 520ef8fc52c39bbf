#pragma once
// One reading of the engine clock, shared by the timer and the stopwatch.
#include <cstdint>

namespace Orvo {

class ClockReading {
public:
    // Takes the first reading right away.
    explicit ClockReading(bool highResolution = false);

    // Seconds since the previous reading (or construction); takes a new one.
    double advance();

    // The precise counter is used instead of the millisecond tick count.
    // Changing the source takes a fresh reading from it.
    void setHighResolution(bool highResolution);
    bool isHighResolution() const { return highResolution_; }

private:
    void read();

    bool highResolution_;
    uint32_t lastTick_ = 0;
    double lastPrecise_ = 0.0;
};

}  // namespace Orvo
