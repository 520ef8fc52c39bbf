#pragma once
// The mouse: relative counts since the previous state read, wheel counts,
// eight buttons (bit 7 = held) and buffered events by field offset.
#include <array>
#include <cstdint>

#include "platform/input/device.h"

namespace platform::input {

struct MouseData {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    std::array<uint8_t, 8> buttons{};
};

// Offsets of the buffered events, by field of MouseData.
inline constexpr uint32_t MOUSE_OFFSET_X = 0;
inline constexpr uint32_t MOUSE_OFFSET_Y = 4;
inline constexpr uint32_t MOUSE_OFFSET_Z = 8;
inline constexpr uint32_t MOUSE_OFFSET_BUTTON0 = 12;
inline constexpr uint32_t MOUSE_OFFSET_BUTTON7 = 19;

class MouseDevice : public Device {
public:
    explicit MouseDevice(InputSystem& system) : Device(system) {}

    // The counts moved since the previous read (then cleared) and the
    // buttons held now; fails unless acquired.
    int32_t getState(MouseData& out);

private:
    friend class InputSystem;
    void onAcquired() override;
    void motion(int32_t dx, int32_t dy);
    void wheel(int32_t dz);
    void button(int32_t index, bool down);
    void releaseAll();

    MouseData state;
};

}  // namespace platform::input
