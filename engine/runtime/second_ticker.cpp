#include "engine/runtime/second_ticker.h"

#include <algorithm>
#include <cstdint>

#include "engine/runtime/texture_params.h"

namespace Orvo {

void SecondTicker::advance(double realSeconds) {
    // The fraction of a millisecond is dropped every time, as the clock has
    // always done; the clock wraps like any tick count.
    const double milliseconds = std::clamp(realSeconds * 1000.0, 0.0, 4294967295.0);
    textureClock += static_cast<uint32_t>(milliseconds);

    accumulated_ += realSeconds;
    if (accumulated_ > 1.0) {
        // The excess is dropped, not carried into the next second.
        accumulated_ = 0.0;
        tick_();
    }
}

}  // namespace Orvo
