/*
 * Forwards to the clock reading and remembers each interval it returns.
 */
#include "engine/core/measure_time.h"

namespace Orvo {

MeasureTime::MeasureTime(const std::wstring& name) : NamedObject(name) {}

double MeasureTime::getElapsed() {
    lastElapsed_ = clock_.advance();
    return lastElapsed_;
}

}  // namespace Orvo
