#include <cstdio>
#include <cstring>

#include "platform/os/clock.h"
#include "platform/window/window.h"
#include "platform/window/sdl/sdl_events.h"
#include "platform/window/sdl/window_state.h"

namespace platform::window {

using detail::find;
using detail::state;

bool postMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    if (window && !find(window)) return false;
    auto& s = state();
    s.queue.push_back(Message{window, message, wParam, lParam, os::tickCount(), s.cursor});
    return true;
}

void postQuitMessage(int32_t exitCode) {
    postMessage(nullptr, WM_QUIT, static_cast<WParam>(static_cast<uint32_t>(exitCode)), 0);
}

LResult sendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    auto* record = find(window);
    if (!record) return 0;
    // A copy: the procedure may destroy its own window (and the stored one).
    WindowProc proc = record->proc;
    if (!proc) return defWindowProc(window, message, wParam, lParam);
    return proc(window, message, wParam, lParam);
}

namespace {

// SDL reads the game controllers and looks for plugged and pulled ones only
// when asked (its own look at every pump is switched off): at every pump
// while one is present, so their sticks and buttons come as fast as
// before, and otherwise every JOYSTICK_HOTPLUG_CHECK_MS, so a pad plugged
// into a resting game is found without system calls at every pump. SDL is
// asked how many there are at the first look after its joysticks start and
// after each device event (noteJoystickEvent), not at every pump.
void pumpReadJoysticks(detail::State& s) {
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) {
        s.joysticksLookedAt = false;
        return;
    }
    const uint32_t now = os::tickCount();
    if (!s.joysticksLookedAt) s.joysticksPresent = SDL_NumJoysticks() > 0;
    if (!s.joysticksPresent && s.joysticksLookedAt && now - s.joysticksLookedAtTick < detail::JOYSTICK_HOTPLUG_CHECK_MS)
        return;
    s.joysticksLookedAt = true;
    s.joysticksLookedAtTick = now;
    ++s.joystickUpdates;
    SDL_JoystickUpdate();
}

void noteJoystickEvent(detail::State& s, uint32_t type) {
    if (type == SDL_JOYDEVICEADDED || type == SDL_JOYDEVICEREMOVED) s.joysticksPresent = SDL_NumJoysticks() > 0;
}

}  // namespace

uint64_t detail::joystickUpdateCount() { return state().joystickUpdates; }

void pumpEvents() {
    auto& s = state();
    if (!s.sdlVideo) return;
    pumpReadJoysticks(s);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        noteJoystickEvent(s, event.type);
        if (!s.observers.empty()) {
            WindowHandle window = nullptr;
            if (event.type == SDL_WINDOWEVENT)
                window = detail::windowFromSdlId(event.window.windowID);
            else if (event.type == SDL_MOUSEMOTION)
                window = detail::windowFromSdlId(event.motion.windowID);
            else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
                window = detail::windowFromSdlId(event.button.windowID);
            else if (event.type == SDL_MOUSEWHEEL)
                window = detail::windowFromSdlId(event.wheel.windowID);
            else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
                window = detail::windowFromSdlId(event.key.windowID);
            else if (event.type == SDL_TEXTINPUT)
                window = detail::windowFromSdlId(event.text.windowID);
            auto observers = s.observers;  // an observer may remove itself
            for (auto& [id, observer] : observers) observer(event, window);
        }
        detail::translateEvent(event);
    }
}

static bool matches(const Message& m, WindowHandle filter, uint32_t minMessage, uint32_t maxMessage) {
    // The quit message passes every filter, so a filtered pump still sees it.
    if (m.message == WM_QUIT) return true;
    if (filter && m.window != filter) return false;
    if (minMessage == 0 && maxMessage == 0) return true;
    return m.message >= minMessage && m.message <= maxMessage;
}

bool peekMessage(Message& out, WindowHandle filter, uint32_t minMessage, uint32_t maxMessage, uint32_t remove) {
    pumpEvents();
    auto& queue = state().queue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!matches(*it, filter, minMessage, maxMessage)) continue;
        out = *it;
        if (remove & PM_REMOVE) queue.erase(it);
        return true;
    }
    return false;
}

int32_t getMessage(Message& out, WindowHandle filter, uint32_t minMessage, uint32_t maxMessage) {
    for (;;) {
        if (peekMessage(out, filter, minMessage, maxMessage, PM_REMOVE)) return out.message == WM_QUIT ? 0 : 1;
        if (!state().sdlVideo) {
            // Only this thread posts, so nothing could ever arrive.
            std::fprintf(stderr, "getMessage: the queue is empty and no events can arrive\n");
            return -1;
        }
        SDL_WaitEventTimeout(nullptr, 100);
    }
}

void waitForMessage(uint32_t milliseconds) {
    if (milliseconds == 0) return;
    // The loop's pass looked at SDL's events a moment ago; one that came
    // since waits for the next pass (the desktop drivers' wait below ends
    // for it), as one that comes during the sleep does.
    if (!state().queue.empty()) return;
    // SDL waits in the driver only on desktop drivers; elsewhere its wait
    // polls every millisecond, which costs more than a plain sleep.
    const char* driver = state().sdlVideo ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool driverWaits =
        driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
    if (!driverWaits) {
        platform::os::sleepMs(milliseconds);
        return;
    }
    SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds));
}

bool translateMessage(const Message&) { return false; }

LResult dispatchMessage(const Message& message) {
    if (!message.window) return 0;
    return sendMessage(message.window, message.message, message.wParam, message.lParam);
}

LResult defWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam) {
    switch (message) {
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) sendMessage(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE: destroyWindow(window); return 0;
    default: return 0;
    }
}

std::size_t queuedMessageCount() { return state().queue.size(); }

int32_t detail::addSdlEventObserver(detail::SdlEventObserver observer) {
    auto& s = state();
    int32_t id = s.nextObserver++;
    s.observers.emplace(id, std::move(observer));
    return id;
}

void detail::removeSdlEventObserver(int32_t id) { state().observers.erase(id); }

}  // namespace platform::window
