/*
 * Turns a value into a gain by linear interpolation between neighbouring points, which must be
 * sorted by rising value.
 */
#include "platform/audio/audio_types.h"

namespace platform::audio {

float VolumeCurve::gainAt(float value) const {
    if (points.empty()) return 1.0f;
    if (value <= points.front().value) return points.front().gain;
    if (value >= points.back().value) return points.back().gain;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point& a = points[i - 1];
        const Point& b = points[i];
        // The first match wins, so a value exactly on a step gets the gain of its left point.
        if (value <= b.value) {
            const float span = b.value - a.value;
            if (span <= 0.0f) return b.gain;
            return a.gain + (b.gain - a.gain) * (value - a.value) / span;
        }
    }
    return points.back().gain;
}

}  // namespace platform::audio
