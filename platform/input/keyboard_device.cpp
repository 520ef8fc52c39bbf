#include "platform/input/keyboard_device.h"

namespace platform::input {

int32_t KeyboardDevice::getState(KeyBytes& out) const {
    const int32_t status = readStatus();
    if (status < 0) return status;
    out = keys;
    return INPUT_OK;
}

void KeyboardDevice::keyEvent(uint8_t key, bool down) {
    const uint8_t value = down ? 0x80 : 0;
    // Code 0 is no key; auto-repeat from the source is not a change.
    if (key == 0 || keys[key] == value) return;
    keys[key] = value;
    push(key, value);
}

void KeyboardDevice::releaseAll() { keys.fill(0); }

}  // namespace platform::input
