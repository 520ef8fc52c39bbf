#pragma once
// A card's flight along a flight path: the path gives position, angle and
// scale for a progress of 0 to 1, and the record says how far the card has
// flown and which of the three it follows.
#include <cstdint>
#include <memory>

#include "platform/math/vector.h"

namespace Solitaire {

class FlightPath {
public:
    virtual ~FlightPath() = default;
    virtual void evaluate(float progress, platform::math::Vector2& position, float& angle, float& scale) const = 0;
};

struct CardFlight {
    enum Flags : uint32_t {
        FOLLOW_POSITION = 0x1,
        FOLLOW_ROTATION = 0x2,
        FOLLOW_SCALE = 0x4,
        ADD_ROTATION_OFFSET = 0x100,
        MULTIPLY_SCALE = 0x200,
    };

    std::shared_ptr<const FlightPath> path;
    float waitTime = 0.0f;  // seconds before the card starts to fly
    float speed = 1.0f;     // progress per second
    float blend = 1.0f;     // share of the way to the path point per step
    uint32_t flags = FOLLOW_POSITION;
    // Recorded from the card when the flight starts.
    platform::math::Vector2 startPosition;
    float rotationOffset = 0.0f;
    float scaleFactor = 1.0f;
    float progress = 0.0f;
};

}  // namespace Solitaire
