/*
 * Answers button and axis queries from the raw device data; the button swap is applied per query,
 * so raw keeps the device's order.
 */
#include "engine/runtime/input/mouse_state.h"

#include "platform/input/input_system.h"

namespace Orvo {

bool MouseState::swapsButtons() const {
    if (swapSetting < 0) return platform::input::systemSwapsMouseButtons();
    return swapSetting != 0;
}

bool MouseState::isButtonDown(const OrvoMouseButton& button) const {
    int32_t index = button;
    if (index < 0 || index >= static_cast<int32_t>(raw.buttons.size())) return false;
    // Flipping the lowest bit turns 0 into 1 and 1 into 0.
    if (index < 2 && swapsButtons()) index ^= 1;
    return (raw.buttons[static_cast<size_t>(index)] & 0x80) != 0;
}

double MouseState::getAxisValue(const OrvoAchse& axis) const {
    int32_t value = 0;
    if (axis >= X_MINUS && axis <= X_MOVED)
        value = raw.x;
    else if (axis >= Y_MINUS && axis <= Y_MOVED)
        value = raw.y;
    else if (axis >= Z_MINUS && axis <= Z_MOVED)
        value = raw.z;
    else
        return 0.0;
    // A raw count of 250 enters axisPart as 0.25.
    return axisPart(axis, value / 1000.0);
}

}  // namespace Orvo
