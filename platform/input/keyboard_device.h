#pragma once
// The keyboard: 256 key bytes by key code (bit 7 = held) and buffered
// key events (offset = key code, data 0x80 pressed or 0 released).
#include <array>
#include <cstdint>

#include "platform/input/device.h"

namespace platform::input {

using KeyBytes = std::array<uint8_t, 256>;

class KeyboardDevice : public Device {
public:
    explicit KeyboardDevice(InputSystem& system) : Device(system) { keys.fill(0); }

    // The keys held now; fails unless acquired.
    int32_t getState(KeyBytes& out) const;

private:
    friend class InputSystem;
    void keyEvent(uint8_t key, bool down);
    // Focus loss: the keyboard no longer reaches us, so nothing counts as held.
    void releaseAll();

    KeyBytes keys;
};

}  // namespace platform::input
