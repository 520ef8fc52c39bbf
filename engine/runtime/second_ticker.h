#pragma once
// What the game's update handler does with each update's real elapsed time:
// the texture clock moves on by the whole milliseconds, and once more than a
// second has been summed the second tick fires (textures check their
// automatic suspension on it).
#include "engine/core/sigslot.h"

namespace Orvo {

class SecondTicker {
public:
    // The signal to emit, normally the engine's onSecondTick.
    explicit SecondTicker(sigslot::signal0<>& tick) : tick_(tick) {}

    // realSeconds: the update's real elapsed time (PerfTimer::getDeltaUpTime).
    void advance(double realSeconds);
    double getAccumulated() const { return accumulated_; }

private:
    sigslot::signal0<>& tick_;
    double accumulated_ = 0.0;
};

}  // namespace Orvo
