/*
 * Answers button and axis queries from the stored controller data, giving false or 0 while the
 * controller is not valid.
 */
#include "engine/runtime/input/joystick_state.h"

namespace Orvo {

bool JoystickState::isButtonDown(const int& button) const {
    if (!valid || button < 0 || button >= static_cast<int>(state.buttons.size())) return false;
    return (state.buttons[static_cast<size_t>(button)] & 0x80) != 0;
}

double JoystickState::getAxisValue(const OrvoAchse& axis) const {
    if (!valid || axis < X_MINUS || axis > RZ_MOVED) return 0.0;
    // Three codes share one entry: code 7 / 3 = 2 picks z.
    const int32_t values[] = {state.x, state.y, state.z, state.rx, state.ry, state.rz};
    return axisPart(axis, values[axis / 3] / 1000.0);
}

}  // namespace Orvo
