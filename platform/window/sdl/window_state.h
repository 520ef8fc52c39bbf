#pragma once

// Internal to platform/window: the process-wide records behind the handles.

#include <SDL.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/window/sdl/sdl_events.h"
#include "platform/window/window.h"

namespace platform::window::detail {

struct BackBufferMapping {
    Size backBuffer;
    Rect letterBox;
};

struct WindowRecord {
    std::uintptr_t id = 0;
    WindowProc proc;
    std::wstring title;
    Rect rect;  // headless windows only; real ones ask SDL
    uint32_t style = 0;
    bool fullscreen = false;
    bool visible = false;
    bool destroying = false;
    SDL_Window* sdl = nullptr;
    SDL_GLContext gl = nullptr;
    std::optional<BackBufferMapping> mapping;
    // Called once, after the first buffer swap of the window.
    std::function<void()> firstSwap;
    // Buffer swaps so far (swapWindow).
    uint64_t swaps = 0;
};

struct State {
    std::map<std::uintptr_t, std::unique_ptr<WindowRecord>> windows;
    std::uintptr_t nextId = 1;
    std::deque<Message> queue;
    bool headless = false;
    bool sdlVideo = false;
    bool sdlFailed = false;
    int32_t cursorCount = 0;
    Point cursor;
    uint32_t mouseButtons = 0;  // MK_ flags of the buttons held
    MessageBoxHandler boxHandler;
    std::optional<std::vector<DisplayMode>> fallback;
    std::optional<Size> desktopOverride;
    std::map<int32_t, SdlEventObserver> observers;
    int32_t nextObserver = 1;
    // The pump's own look at the game controllers (message_queue.cpp).
    bool joysticksLookedAt = false;
    // Whether SDL lists a controller: counted at the first look and again
    // when a device event says one came or went.
    bool joysticksPresent = false;
    uint32_t joysticksLookedAtTick = 0;
    uint64_t joystickUpdates = 0;
    // The window system's connection is gone (display_lost.cpp).
    bool displayLost = false;
    std::function<void()> displayLostHandler;
};

State& state();
WindowRecord* find(WindowHandle window);
WindowHandle handleOf(const WindowRecord& record);

// Watches the window system's connection, when SDL runs on X11, so that
// its loss ends the process (display_lost.cpp). Again and again harmless.
void watchDisplay();

// Posts to the window the SDL event belongs to (translation in events.cpp).
void translateEvent(const SDL_Event& event);

}  // namespace platform::window::detail
