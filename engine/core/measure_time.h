#pragma once
// A stopwatch: the time between two readings.
#include <string>

#include "engine/core/clock_reading.h"
#include "engine/core/named_object.h"

namespace Orvo {

class MeasureTime : public NamedObject {
public:
    explicit MeasureTime(const std::wstring& name = L"");

    // Seconds since the previous call (or since construction).
    double getElapsed();
    double getLastElapsed() const { return lastElapsed_; }

    void setHighResolution(bool highResolution) { clock_.setHighResolution(highResolution); }

private:
    ClockReading clock_;
    double lastElapsed_ = 0.0;
};

}  // namespace Orvo
