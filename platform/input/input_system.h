#pragma once
// The input devices of the program: one keyboard, one mouse and the game
// controllers that are attached. Events reach them through feed(), from
// the SDL event source in the program (connectSdl) or straight from a test.
//
// The SDL source watches SDL's event queue itself (SDL_AddEventWatch), so
// whoever pumps SDL events (the window layer) need not forward anything.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/input/input_event.h"
#include "platform/input/joystick_device.h"
#include "platform/input/keyboard_device.h"
#include "platform/input/mouse_device.h"

// SDL's controller handle; SDL.h stays out of this header.
struct _SDL_Joystick;

namespace platform::input {

class InputSystem {
public:
    static InputSystem& instance();
    // Tests: a fresh system without SDL; every device and listener is gone.
    static void reset();

    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Starts SDL's joystick subsystem and watches SDL's events; keyboard and
    // mouse work without the joystick part. Repeated calls, and calls on a
    // system made by reset(), do nothing and succeed.
    bool connectSdl();
    bool isSdlConnected() const { return sdlConnected; }

    // Hands one event to the devices; it is stamped with tickCount() now.
    void feed(const InputEvent& event);

    bool hasFocus() const { return focused; }

    KeyboardDevice& keyboard() { return *keyboardDevice; }
    MouseDevice& mouse() { return *mouseDevice; }

    // The controllers attached now, in order of arrival.
    std::vector<JoystickInfo> attachedJoysticks() const;
    bool isJoystickAttached(uint32_t id) const;
    // The device of an attached controller (owned here, the same on every
    // call); null for an unknown or removed one.
    JoystickDevice* openJoystick(uint32_t id);

    // Called as controllers arrive (true) and go (false).
    using DeviceChangeListener = std::function<void(const JoystickInfo&, bool arrived)>;
    void setDeviceChangeListener(DeviceChangeListener listener);

private:
    friend struct SdlTranslator;
    JoystickDevice* findDevice(uint32_t id);
    void disconnectSdl();
    void focusChanged(bool gained);

    std::unique_ptr<KeyboardDevice> keyboardDevice;
    std::unique_ptr<MouseDevice> mouseDevice;
    std::vector<JoystickInfo> attached;
    // Opened controllers, also removed ones (callers may still hold them).
    std::vector<std::unique_ptr<JoystickDevice>> joystickDevices;
    DeviceChangeListener deviceChangeListener;
    bool focused = true;
    bool sdlConnected = false;
    // Off in systems made by reset(): tests feed every event themselves.
    bool sdlAllowed = true;
    int32_t sdlObserver = -1;
    // The SDL controllers this system opened, by SDL instance id. Its own,
    // not shared: another system that goes closes only what it opened.
    std::map<int32_t, _SDL_Joystick*> sdlJoysticks;
};

// Whether the system swaps the left and right mouse buttons for the user;
// there is no such desktop-wide setting here, so false.
bool systemSwapsMouseButtons();

}  // namespace platform::input
