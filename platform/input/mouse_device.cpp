#include "platform/input/mouse_device.h"

#include <cstddef>

#include "platform/input/input_event.h"

namespace platform::input {

int32_t MouseDevice::getState(MouseData& out) {
    const int32_t status = readStatus();
    if (status < 0) return status;
    out = state;
    state.x = state.y = state.z = 0;
    return INPUT_OK;
}

void MouseDevice::onAcquired() {
    // Counts are relative to the previous read; movement before the device
    // was ours does not count.
    state.x = state.y = state.z = 0;
}

void MouseDevice::motion(int32_t dx, int32_t dy) {
    if (!isAcquired()) return;
    if (dx != 0) {
        state.x += dx;
        push(MOUSE_OFFSET_X, static_cast<uint32_t>(dx));
    }
    if (dy != 0) {
        state.y += dy;
        push(MOUSE_OFFSET_Y, static_cast<uint32_t>(dy));
    }
}

void MouseDevice::wheel(int32_t dz) {
    // A zero count is passed on as the source reported it.
    if (!isAcquired()) return;
    state.z += dz;
    push(MOUSE_OFFSET_Z, static_cast<uint32_t>(dz));
}

void MouseDevice::button(int32_t index, bool down) {
    if (index < 0 || index >= MOUSE_BUTTON_COUNT) return;
    const uint8_t value = down ? 0x80 : 0;
    auto& byte = state.buttons[static_cast<size_t>(index)];
    if (byte == value) return;
    byte = value;
    push(MOUSE_OFFSET_BUTTON0 + static_cast<uint32_t>(index), value);
}

void MouseDevice::releaseAll() { state = MouseData{}; }

}  // namespace platform::input
