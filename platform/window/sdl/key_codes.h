#pragma once

// Internal to platform/window: SDL keys as Win32 virtual-key codes and PC
// set-1 scan codes, for the parameters of WM_KEYDOWN and WM_KEYUP.

#include <SDL.h>

#include <cstdint>

namespace platform::window::detail {

struct KeyCode {
    uint32_t virtualKey = 0;  // 0: no virtual key
    uint32_t scanCode = 0;
    bool extended = false;
};

KeyCode keyCodeFor(const SDL_Keysym& key);

}  // namespace platform::window::detail
