#pragma once
// One game controller as the program sees it: its state (axes -1000 ...
// 1000), whether it is usable, its name and its signals. Filled and
// emitted by DirectInputInterface.
#include <string>

#include "engine/core/sigslot.h"
#include "engine/runtime/input/input_codes.h"
#include "platform/input/joystick_device.h"

namespace Orvo {

class JoystickState {
public:
    sigslot::signal2<JoystickState&, const OrvoAchse&> onAxis;
    sigslot::signal2<JoystickState&, const int&> onButtonHeld;
    sigslot::signal2<JoystickState&, const int&> onButtonUp;
    sigslot::signal2<JoystickState&, const int&> onButtonDown;

    // Valid and bit 7 of the button (0 ... 127).
    bool isButtonDown(const int& button) const;
    // Codes 0 ... 17 over X, Y, Z, RX, RY, RZ (value / 1000); 0 when not
    // valid or for any other code.
    double getAxisValue(const OrvoAchse& axis) const;

    platform::input::JoystickData state;
    // Attached and usable; when false nothing is emitted and queries give 0.
    bool valid = false;
    std::wstring name;
};

}  // namespace Orvo
