/*
 * Owns the keyboard, mouse and controller devices and routes each fed event to the one it
 * concerns. Controller events are matched by instance id among the attached controllers, and those
 * for an unknown or removed id are dropped. Arrivals and removals change the device list or state
 * first and then call the listener. Losing the focus takes the input away from all devices at
 * once, and acquire() consults the same focus flag.
 */
#include "platform/input/input_system.h"

#include <algorithm>

#include "platform/os/test_reset.h"
#include "platform/window/sdl/window_state.h"

namespace platform::input {

namespace {
std::unique_ptr<InputSystem>& holder() {
    // The system is destroyed at exit, and its destructor takes its SDL
    // observer out of the window layer's state: that state is made first,
    // so it is destroyed after the system (statics go in reverse order).
    static std::unique_ptr<InputSystem> system = (platform::window::detail::state(), nullptr);
    return system;
}
}  // namespace

// Creates the system on first use, without connecting it to SDL; that takes a separate
// connectSdl() call.
InputSystem& InputSystem::instance() {
    auto& system = holder();
    if (!system) system = std::make_unique<InputSystem>();
    return *system;
}

void InputSystem::reset() {
    // The old system is destroyed before its successor is built, so two never overlap here.
    // References from instance() and device pointers taken earlier are invalid afterwards.
    holder().reset();
    holder() = std::make_unique<InputSystem>();
    // The constructor does not connect to SDL, so setting this afterwards is early enough.
    holder()->sdlAllowed = false;
}

InputSystem::InputSystem()
    : keyboardDevice(std::make_unique<KeyboardDevice>(*this)), mouseDevice(std::make_unique<MouseDevice>(*this)) {}

InputSystem::~InputSystem() { disconnectSdl(); }

void InputSystem::feed(const InputEvent& event) {
    switch (event.type) {
    case EventType::KeyDown:
    case EventType::KeyUp: keyboardDevice->keyEvent(event.key, event.type == EventType::KeyDown); break;
    case EventType::MouseMotion: mouseDevice->motion(event.dx, event.dy); break;
    case EventType::MouseWheel: mouseDevice->wheel(event.wheel); break;
    case EventType::MouseButtonDown:
    case EventType::MouseButtonUp: mouseDevice->button(event.index, event.type == EventType::MouseButtonDown); break;
    case EventType::JoystickAdded: {
        // A second arrival of an attached id is ignored, so no duplicate device or listener call
        // results.
        if (findDevice(event.joystick)) break;
        const JoystickInfo info{event.joystick, event.name, event.axes, event.buttons, event.hats};
        // Added before the listener runs, so the listener can already open the controller by its
        // id.
        joystickDevices.push_back(std::make_unique<JoystickDevice>(*this, info));
        if (deviceChangeListener) deviceChangeListener(info, true);
        break;
    }
    case EventType::JoystickRemoved:
        if (JoystickDevice* device = findDevice(event.joystick)) {
            // Detached first, so a listener asking isJoystickAttached() gets false. The device
            // object stays in the list, which keeps its info and pointers held by callers valid.
            device->detach();
            if (deviceChangeListener) deviceChangeListener(device->getInfo(), false);
        }
        break;
    case EventType::JoystickAxis:
        if (JoystickDevice* device = findDevice(event.joystick)) device->axis(event.index, event.value);
        break;
    case EventType::JoystickButtonDown:
    case EventType::JoystickButtonUp:
        if (JoystickDevice* device = findDevice(event.joystick))
            device->button(event.index, event.type == EventType::JoystickButtonDown);
        break;
    case EventType::JoystickHat:
        if (JoystickDevice* device = findDevice(event.joystick)) device->hat(event.index, event.value);
        break;
    case EventType::FocusGained:
    case EventType::FocusLost: focusChanged(event.type == EventType::FocusGained); break;
    }
}

void InputSystem::focusChanged(bool gained) {
    if (focused == gained) return;
    focused = gained;
    // Regaining the focus gives nothing back by itself: each device that lost the input must be
    // acquired again.
    if (gained) return;
    // Key and button releases while another window has the focus never
    // reach us: nothing counts as held any more.
    keyboardDevice->releaseAll();
    mouseDevice->releaseAll();
    // Comes after the releases because it empties the buffers: no event queued before or during
    // the focus loss can be read later.
    keyboardDevice->loseInput();
    mouseDevice->loseInput();
    // Controllers keep their axis, button and hat state and lose only the acquisition and queued
    // events. Removed ones are already unacquired, so the call does nothing to them.
    for (auto& device : joystickDevices) device->loseInput();
}

std::vector<JoystickInfo> InputSystem::attachedJoysticks() const {
    std::vector<JoystickInfo> result;
    for (const auto& device : joystickDevices)
        if (device->isAttached()) result.push_back(device->getInfo());
    return result;
}

bool InputSystem::isJoystickAttached(uint32_t id) const {
    return std::any_of(joystickDevices.begin(), joystickDevices.end(),
                       [id](const auto& device) { return device->getInfo().id == id && device->isAttached(); });
}

JoystickDevice* InputSystem::openJoystick(uint32_t id) { return findDevice(id); }

// Skips detached devices, so an id that arrived again after its removal would get a new device,
// not the old one.
JoystickDevice* InputSystem::findDevice(uint32_t id) {
    for (auto& device : joystickDevices)
        if (device->getInfo().id == id && device->isAttached()) return device.get();
    return nullptr;
}

// An empty function turns the notifications off, since feed() tests the listener before each call.
void InputSystem::setDeviceChangeListener(DeviceChangeListener listener) { deviceChangeListener = std::move(listener); }

}  // namespace platform::input

ORVO_REGISTER_TEST_RESET(Platform, platform::input::InputSystem::reset)
