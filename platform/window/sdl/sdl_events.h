#pragma once

// For platform/ code only (includes SDL): the window layer is the one reader
// of SDL's event queue; other platform services (input, media) watch the raw
// events through an observer instead of polling SDL themselves, which would
// steal the window's messages.

#include <SDL.h>

#include <functional>

#include "platform/window/window.h"

namespace platform::window {
namespace detail {

// Called for every SDL event the pump takes, before it becomes a message;
// `window` is the event's window (null when it has none or is unknown).
using SdlEventObserver = std::function<void(const SDL_Event& event, WindowHandle window)>;

// Returns an id for removeSdlEventObserver.
int32_t addSdlEventObserver(SdlEventObserver observer);
void removeSdlEventObserver(int32_t id);

// The window handle that owns an SDL window id (null when none).
WindowHandle windowFromSdlId(uint32_t sdlWindowId);

// SDL video (and events) started on first use; false when SDL cannot start.
bool ensureSdlVideo();

// How often the pump looks for game controllers plugged in or pulled out
// while none is present (with one present it reads them at every pump).
inline constexpr uint32_t JOYSTICK_HOTPLUG_CHECK_MS = 250;

// The times the pump had SDL read the game controllers (and look for new
// ones) since the process started.
uint64_t joystickUpdateCount();

}  // namespace detail
}  // namespace platform::window
