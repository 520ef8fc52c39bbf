/*
 * Builds input events, one factory for each kind of happening, for InputSystem::feed() to hand to
 * the devices. Each factory starts from a default event and sets only the type and the fields that
 * kind uses, so the rest stay zero or empty. Nothing is range-checked here: controller indexes are
 * tested by the controller device that receives them.
 */
#include "platform/input/input_event.h"

namespace platform::input {

InputEvent InputEvent::keyDown(uint8_t key) {
    InputEvent e;
    e.type = EventType::KeyDown;
    e.key = key;
    return e;
}

InputEvent InputEvent::keyUp(uint8_t key) {
    InputEvent e;
    e.type = EventType::KeyUp;
    e.key = key;
    return e;
}

InputEvent InputEvent::mouseMotion(int32_t dx, int32_t dy) {
    InputEvent e;
    e.type = EventType::MouseMotion;
    e.dx = dx;
    e.dy = dy;
    return e;
}

InputEvent InputEvent::mouseWheel(int32_t wheel) {
    InputEvent e;
    e.type = EventType::MouseWheel;
    e.wheel = wheel;
    return e;
}

InputEvent InputEvent::mouseButton(int32_t button, bool down) {
    InputEvent e;
    // The press or release lives in the type alone; the event has no separate flag for it.
    e.type = down ? EventType::MouseButtonDown : EventType::MouseButtonUp;
    e.index = button;
    return e;
}

InputEvent InputEvent::joystickAdded(uint32_t id, const std::wstring& name, int32_t axes, int32_t buttons,
                                     int32_t hats) {
    InputEvent e;
    e.type = EventType::JoystickAdded;
    e.joystick = id;
    // The event holds its own copy of the name, so the caller's string may go away before the
    // event is fed.
    e.name = name;
    e.axes = axes;
    e.buttons = buttons;
    e.hats = hats;
    return e;
}

InputEvent InputEvent::joystickRemoved(uint32_t id) {
    InputEvent e;
    e.type = EventType::JoystickRemoved;
    e.joystick = id;
    return e;
}

InputEvent InputEvent::joystickAxis(uint32_t id, int32_t axis, int32_t value) {
    InputEvent e;
    e.type = EventType::JoystickAxis;
    e.joystick = id;
    // The index field is shared: an axis here, a button or a hat in other events, so it means
    // nothing without the type.
    e.index = axis;
    e.value = value;
    return e;
}

InputEvent InputEvent::joystickButton(uint32_t id, int32_t button, bool down) {
    InputEvent e;
    e.type = down ? EventType::JoystickButtonDown : EventType::JoystickButtonUp;
    e.joystick = id;
    e.index = button;
    return e;
}

InputEvent InputEvent::joystickHat(uint32_t id, int32_t hat, int32_t bits) {
    InputEvent e;
    e.type = EventType::JoystickHat;
    e.joystick = id;
    e.index = hat;
    // Direction bits travel unchanged in the value field; the controller device turns them into an
    // angle.
    e.value = bits;
    return e;
}

InputEvent InputEvent::focus(bool gained) {
    InputEvent e;
    e.type = gained ? EventType::FocusGained : EventType::FocusLost;
    return e;
}

}  // namespace platform::input
