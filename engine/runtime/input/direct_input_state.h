#pragma once
// The input state block: the keyboard, the mouse, one record per game
// controller, the settings signals and the current settings.
#include <cstdint>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/runtime/input/joystick_state.h"
#include "engine/runtime/input/key_state.h"
#include "engine/runtime/input/mouse_state.h"

namespace Orvo {

struct DirectInputState {
    KeyState keyState;
    MouseState mouseState;
    std::vector<JoystickState> joystickStates;

    sigslot::signal1<const float&> onSensitivityChanged;
    sigslot::signal1<const bool&> onSwapMouseChanged;
    sigslot::signal1<const unsigned long&> onMousePollRateChanged;
    sigslot::signal1<const unsigned long&> onKeyboardPollRateChanged;
    sigslot::signal2<const unsigned long&, const unsigned long&> onKeyRepeatChanged;

    // -1 follow the system, 0 off, 1 on.
    int32_t swapMouse = 0;
    float effectiveSensitivity = 1.0f;
    float sensitivity = 1.0f;
    // Nothing changes it; the effective sensitivity is sensitivity x scale.
    float sensitivityScale = 1.0f;
    uint32_t mousePollInterval = 10;
    uint32_t keyboardPollInterval = 10;
    uint32_t keyRepeatDelay = 500;
    uint32_t keyRepeatInterval = 100;
};

}  // namespace Orvo
