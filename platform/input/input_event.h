#pragma once
// One happening of the input devices, as the event source (SDL in the
// program, a test directly) hands it to the input system.
#include <cstdint>
#include <string>

namespace platform::input {

enum class EventType {
    KeyDown,
    KeyUp,
    MouseMotion,
    MouseWheel,
    MouseButtonDown,
    MouseButtonUp,
    JoystickAdded,
    JoystickRemoved,
    JoystickAxis,
    JoystickButtonDown,
    JoystickButtonUp,
    JoystickHat,
    FocusGained,
    FocusLost,
};

// Controller axes in device order: X, Y, Z, rotation X, Y, Z, two sliders.
inline constexpr int32_t JOYSTICK_AXIS_COUNT = 8;
inline constexpr int32_t JOYSTICK_BUTTON_COUNT = 128;
inline constexpr int32_t JOYSTICK_HAT_COUNT = 4;
inline constexpr int32_t MOUSE_BUTTON_COUNT = 8;

// Hat directions as bits (several for diagonals); 0 is centred.
inline constexpr int32_t HAT_UP = 1;
inline constexpr int32_t HAT_RIGHT = 2;
inline constexpr int32_t HAT_DOWN = 4;
inline constexpr int32_t HAT_LEFT = 8;

struct InputEvent {
    EventType type = EventType::KeyDown;
    // Key events: the key code.
    uint8_t key = 0;
    // Mouse motion (relative counts) and wheel (positive away from the user).
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0;
    // Mouse buttons 0 left, 1 right, 2 middle, 3... further; controller
    // buttons 0...127; controller hats 0...3.
    int32_t index = 0;
    // Controller events: the controller's instance id (never reused).
    uint32_t joystick = 0;
    // Axis value -32768...32767, or the hat bits.
    int32_t value = 0;
    // JoystickAdded: product name and what the controller has.
    std::wstring name;
    int32_t axes = 0;
    int32_t buttons = 0;
    int32_t hats = 0;

    static InputEvent keyDown(uint8_t key);
    static InputEvent keyUp(uint8_t key);
    static InputEvent mouseMotion(int32_t dx, int32_t dy);
    static InputEvent mouseWheel(int32_t wheel);
    static InputEvent mouseButton(int32_t button, bool down);
    static InputEvent joystickAdded(uint32_t id, const std::wstring& name, int32_t axes = 6, int32_t buttons = 32,
                                    int32_t hats = 1);
    static InputEvent joystickRemoved(uint32_t id);
    static InputEvent joystickAxis(uint32_t id, int32_t axis, int32_t value);
    static InputEvent joystickButton(uint32_t id, int32_t button, bool down);
    static InputEvent joystickHat(uint32_t id, int32_t hat, int32_t bits);
    static InputEvent focus(bool gained);
};

}  // namespace platform::input
