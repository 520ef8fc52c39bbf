// The SDL event source: keyboard, mouse, focus and joystick events of SDL
// become input events. The window layer reads SDL's queue; we watch it.
#include <SDL.h>

#include <map>

#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "platform/os/text.h"
#include "platform/window/sdl/sdl_events.h"

namespace platform::input {

namespace {

int32_t mouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return sdlButton - 1;  // X1 = 3, X2 = 4, ...
    }
}

int32_t hatBits(uint8_t value) {
    int32_t bits = 0;
    if (value & SDL_HAT_UP) bits |= HAT_UP;
    if (value & SDL_HAT_RIGHT) bits |= HAT_RIGHT;
    if (value & SDL_HAT_DOWN) bits |= HAT_DOWN;
    if (value & SDL_HAT_LEFT) bits |= HAT_LEFT;
    return bits;
}

// A trigger rests at one end of its axis (SDL reports it from -32768 at
// rest to 32767 pressed), unlike a stick that rests in the middle. SDL
// remembers each axis's first value; one that began at the low end is a
// trigger, and its travel is folded onto the upper half of the range so that
// rest reads as rest (the middle) and a full press as the end.
int32_t axisValue(const std::map<int32_t, SDL_Joystick*>& open, SDL_JoystickID id, uint8_t axis, int32_t value) {
    const auto found = open.find(id);
    if (found == open.end()) return value;
    Sint16 initial = 0;
    if (SDL_JoystickGetAxisInitialState(found->second, axis, &initial) != SDL_TRUE || initial > -32767) return value;
    return (value + 32768) / 2;
}

}  // namespace

struct SdlTranslator {
    static void translate(InputSystem& system, const SDL_Event& e) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat == 0) {
                const uint8_t key = keyCodeFromScancode(e.key.keysym.scancode);
                system.feed(e.type == SDL_KEYDOWN ? InputEvent::keyDown(key) : InputEvent::keyUp(key));
            }
            break;
        case SDL_MOUSEMOTION: system.feed(InputEvent::mouseMotion(e.motion.xrel, e.motion.yrel)); break;
        case SDL_MOUSEWHEEL: {
            // One notch is 120 counts, as the wheel messages have it.
            // Sideways scrolling has no wheel of ours.
            if (e.wheel.y == 0) break;
            int32_t notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            system.feed(InputEvent::mouseWheel(notches * 120));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            system.feed(InputEvent::mouseButton(mouseButtonIndex(e.button.button), e.type == SDL_MOUSEBUTTONDOWN));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                system.feed(InputEvent::focus(true));
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                system.feed(InputEvent::focus(false));
            break;
        case SDL_JOYDEVICEADDED: {
            SDL_Joystick* joystick = SDL_JoystickOpen(e.jdevice.which);
            if (!joystick) break;
            const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
            system.sdlJoysticks[id] = joystick;
            const char* name = SDL_JoystickName(joystick);
            system.feed(InputEvent::joystickAdded(
                static_cast<uint32_t>(id), platform::os::utf8ToWide(name ? name : "Joystick"),
                SDL_JoystickNumAxes(joystick), SDL_JoystickNumButtons(joystick), SDL_JoystickNumHats(joystick)));
            break;
        }
        case SDL_JOYDEVICEREMOVED: {
            system.feed(InputEvent::joystickRemoved(static_cast<uint32_t>(e.jdevice.which)));
            auto& open = system.sdlJoysticks;
            if (auto found = open.find(e.jdevice.which); found != open.end()) {
                SDL_JoystickClose(found->second);
                open.erase(found);
            }
            break;
        }
        case SDL_JOYAXISMOTION:
            system.feed(
                InputEvent::joystickAxis(static_cast<uint32_t>(e.jaxis.which), e.jaxis.axis,
                                         axisValue(system.sdlJoysticks, e.jaxis.which, e.jaxis.axis, e.jaxis.value)));
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            system.feed(InputEvent::joystickButton(static_cast<uint32_t>(e.jbutton.which), e.jbutton.button,
                                                   e.type == SDL_JOYBUTTONDOWN));
            break;
        case SDL_JOYHATMOTION:
            system.feed(
                InputEvent::joystickHat(static_cast<uint32_t>(e.jhat.which), e.jhat.hat, hatBits(e.jhat.value)));
            break;
        default: break;
        }
    }
};

bool InputSystem::connectSdl() {
    if (sdlConnected || !sdlAllowed) return true;
    if (!platform::window::detail::ensureSdlVideo()) return false;
    // Without joystick support keyboard and mouse still work.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    sdlObserver = platform::window::detail::addSdlEventObserver(
        [this](const SDL_Event& event, platform::window::WindowHandle) { SdlTranslator::translate(*this, event); });
    sdlConnected = true;
    return true;
}

void InputSystem::disconnectSdl() {
    if (!sdlConnected) return;
    platform::window::detail::removeSdlEventObserver(sdlObserver);
    sdlObserver = -1;
    sdlConnected = false;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0)
        for (auto& [id, joystick] : sdlJoysticks) SDL_JoystickClose(joystick);
    sdlJoysticks.clear();
}

bool systemSwapsMouseButtons() { return false; }

}  // namespace platform::input
