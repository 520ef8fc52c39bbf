/*
 * Turns raw controller events into a readable state and buffered events. Each handler checks the
 * index, updates the state and then pushes an event with the field's offset and new value. The
 * state follows events even while the device is unacquired; only the push is then dropped. Raw
 * axis values are kept beside the scaled ones so that a new range can be applied at any time.
 */
#include "platform/input/joystick_device.h"

namespace platform::input {

namespace {

uint32_t hatAngle(int32_t bits) {
    // Opposite directions together, such as up and down (1 + 4 = 5), match no case and count as
    // centred.
    switch (bits & (HAT_UP | HAT_RIGHT | HAT_DOWN | HAT_LEFT)) {
    case HAT_UP: return 0;
    case HAT_UP | HAT_RIGHT: return 4500;
    case HAT_RIGHT: return 9000;
    case HAT_DOWN | HAT_RIGHT: return 13500;
    case HAT_DOWN: return 18000;
    case HAT_DOWN | HAT_LEFT: return 22500;
    case HAT_LEFT: return 27000;
    case HAT_UP | HAT_LEFT: return 31500;
    default: return HAT_CENTRED;
    }
}

int32_t* axisField(JoystickData& data, int32_t index) {
    switch (index) {
    case 0: return &data.x;
    case 1: return &data.y;
    case 2: return &data.z;
    case 3: return &data.rx;
    case 4: return &data.ry;
    case 5: return &data.rz;
    case 6: return &data.sliders[0];
    case 7: return &data.sliders[1];
    default: return nullptr;
    }
}

}  // namespace

JoystickDevice::JoystickDevice(InputSystem& system, const JoystickInfo& info) : Device(system), info(info) {
    // The default range is already in place here, so each axis starts at its middle, 32768, and
    // not at 0.
    for (int32_t i = 0; i < JOYSTICK_AXIS_COUNT; ++i) *axisField(state, i) = scale(0);
}

int32_t JoystickDevice::setAxisRange(int32_t min, int32_t max) {
    // Refusing an empty or reversed range keeps the span in scale() positive.
    if (min >= max) return INPUT_ERR_INVALID_PARAM;
    rangeMin = min;
    rangeMax = max;
    // Recomputed from the raw values, so repeated range changes add up no rounding errors. No
    // events are pushed for the new values.
    for (int32_t i = 0; i < JOYSTICK_AXIS_COUNT; ++i) *axisField(state, i) = scale(rawAxes[static_cast<size_t>(i)]);
    return INPUT_OK;
}

int32_t JoystickDevice::getState(JoystickData& out) const {
    const int32_t status = readStatus();
    if (status < 0) return status;
    out = state;
    return INPUT_OK;
}

int32_t JoystickDevice::scale(int32_t raw) const {
    // -32768 ... 32767 onto min ... max, rounded so that the rest position
    // lands on the middle of the range.
    const int64_t span = static_cast<int64_t>(rangeMax) - rangeMin;
    const int64_t shifted = static_cast<int64_t>(raw) + 32768;
    // For -1000 ... 1000 the span is 2000: raw 0 gives (32768 * 2000 + 32767) / 65535 = 1000,
    // hence 0, while the raw ends give exactly -1000 and 1000. The product needs 64 bits.
    return static_cast<int32_t>(rangeMin + (shifted * span + 32767) / 65535);
}

void JoystickDevice::axis(int32_t index, int32_t value) {
    int32_t* field = axisField(state, index);
    if (!field) return;
    rawAxes[static_cast<size_t>(index)] = value;
    *field = scale(value);
    // Negative positions travel as their 32-bit pattern, so a reader casts the data back to
    // int32_t. Axis 7 gets offset 28.
    push(JOYSTICK_OFFSET_AXIS0 + 4u * static_cast<uint32_t>(index), static_cast<uint32_t>(*field));
}

void JoystickDevice::button(int32_t index, bool down) {
    if (index < 0 || index >= JOYSTICK_BUTTON_COUNT) return;
    const uint8_t value = down ? 0x80 : 0;
    auto& byte = state.buttons[static_cast<size_t>(index)];
    // Repeated reports of the same button state push nothing, unlike axes and hats, which push
    // each time.
    if (byte == value) return;
    byte = value;
    push(JOYSTICK_OFFSET_BUTTON0 + static_cast<uint32_t>(index), value);
}

void JoystickDevice::hat(int32_t index, int32_t bits) {
    if (index < 0 || index >= JOYSTICK_HAT_COUNT) return;
    state.hats[static_cast<size_t>(index)] = hatAngle(bits);
    push(JOYSTICK_OFFSET_HAT0 + 4u * static_cast<uint32_t>(index), state.hats[static_cast<size_t>(index)]);
}

void JoystickDevice::detach() {
    // From here acquire() fails as unplugged; reads report input lost only if the device was
    // acquired at removal or had already lost its input.
    attached = false;
    loseInput();
}

}  // namespace platform::input
