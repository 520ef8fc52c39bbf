// SDL events as the window messages the engine's window procedure expects.

#include "platform/window/sdl/key_codes.h"
#include "platform/window/window.h"
#include "platform/window/sdl/window_state.h"

namespace platform::window::detail {

namespace {

// Other buttons give 0, which translateButton takes as a sign to drop the event.
uint32_t buttonFlag(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return MK_LBUTTON;
    case SDL_BUTTON_RIGHT: return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
    default: return 0;
    }
}

// The held buttons come from the shared state, where translateButton keeps them; Shift and Ctrl
// are asked of SDL at the time of the call.
uint32_t keyFlags() {
    uint32_t flags = state().mouseButtons;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) flags |= MK_SHIFT;
    if (mod & KMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

// The position is the last one moveCursor stored, in back-buffer coordinates, so a handler with a
// new position must call moveCursor first.
LParam cursorLParam() { return makeLParam(state().cursor.x, state().cursor.y); }

void moveCursor(WindowHandle window, int32_t x, int32_t y) {
    state().cursor = clientToBackBuffer(window, static_cast<float>(x), static_cast<float>(y));
}

// The handles are collected first, so the window map is no longer being walked when postMessage
// runs.
void broadcast(uint32_t message, WParam wParam, LParam lParam) {
    std::vector<WindowHandle> handles;
    for (auto& [id, record] : state().windows) handles.push_back(handleOf(*record));
    for (WindowHandle window : handles) postMessage(window, message, wParam, lParam);
}

// The message goes to every window, whichever display or window the event was about. The 32 is the
// colour depth in bits, a fixed value here and not the mode's own.
void displayChanged() {
    Size desktop = desktopSize();
    broadcast(WM_DISPLAYCHANGE, 32, makeLParam(desktop.width, desktop.height));
}

void translateWindowEvent(const SDL_WindowEvent& event) {
    WindowHandle window = detail::windowFromSdlId(event.windowID);
    // An event whose SDL window has no handle here is dropped; the other translators do the same.
    if (!window) return;
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: postMessage(window, WM_ACTIVATE, makeWParam(WA_ACTIVE, 0), 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: postMessage(window, WM_ACTIVATE, makeWParam(WA_INACTIVE, 0), 0); break;
    // The close button only posts a request; nothing is destroyed here, and the window procedure
    // decides what follows.
    case SDL_WINDOWEVENT_CLOSE: postMessage(window, WM_SYSCOMMAND, SC_CLOSE, cursorLParam()); break;
    case SDL_WINDOWEVENT_LEAVE:
        // The input layer shows the system cursor again when the pointer
        // is outside the client area.
        postMessage(window, WM_NCMOUSEMOVE, HTNOWHERE, cursorLParam());
        break;
    case SDL_WINDOWEVENT_MOVED: postMessage(window, WM_MOVE, 0, makeLParam(event.data1, event.data2)); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: postMessage(window, WM_SIZE, 0, makeLParam(event.data1, event.data2)); break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: displayChanged(); break;
    // The window's contents were lost (uncovered, restored): a program that
    // draws only on change has to draw again.
    case SDL_WINDOWEVENT_EXPOSED: postMessage(window, WM_PAINT, 0, 0); break;
    default: break;
    }
}

void translateButton(const SDL_MouseButtonEvent& event) {
    WindowHandle window = detail::windowFromSdlId(event.windowID);
    uint32_t flag = buttonFlag(event.button);
    if (!window || !flag) return;
    moveCursor(window, event.x, event.y);
    auto& s = state();
    uint32_t down = WM_LBUTTONDOWN, up = WM_LBUTTONUP, dbl = WM_LBUTTONDBLCLK;
    if (flag == MK_RBUTTON) down = WM_RBUTTONDOWN, up = WM_RBUTTONUP, dbl = WM_RBUTTONDBLCLK;
    if (flag == MK_MBUTTON) down = WM_MBUTTONDOWN, up = WM_MBUTTONUP, dbl = WM_MBUTTONDBLCLK;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        // The mask changes before keyFlags reads it, so a press reports its own button as held and
        // a release does not. With the right button held, pressing the left sends MK_LBUTTON and
        // MK_RBUTTON together, and releasing it sends MK_RBUTTON alone.
        s.mouseButtons |= flag;
        // Every second click of a series is the double click: DOWN, UP,
        // DBLCLK, UP, then DOWN again for a third click.
        bool isDouble = event.clicks >= 2 && event.clicks % 2 == 0;
        postMessage(window, isDouble ? dbl : down, keyFlags(), cursorLParam());
    } else {
        s.mouseButtons &= ~flag;
        postMessage(window, up, keyFlags(), cursorLParam());
    }
}

void translateKey(const SDL_KeyboardEvent& event) {
    WindowHandle window = detail::windowFromSdlId(event.windowID);
    if (!window) return;
    KeyCode code = keyCodeFor(event.keysym);
    // A key without a virtual key has nothing to report and is dropped, both press and release.
    if (!code.virtualKey) return;
    // Packed as Windows does: repeat count 1 in the low word, scan code from bit 16, extended flag
    // in bit 24. The Up arrow, scan code 0x48 and extended, gives 0x01480001.
    uint32_t lParam = 1 | (code.scanCode << 16) | (code.extended ? 1u << 24 : 0u);
    if (event.type == SDL_KEYDOWN) {
        // Bit 30 says the key was already down, which is how a receiver tells auto-repeat from a
        // fresh press.
        if (event.repeat) lParam |= 1u << 30;
        postMessage(window, WM_KEYDOWN, code.virtualKey, static_cast<LParam>(lParam));
    } else {
        // A release has the key down before it (bit 30) and going up now (bit 31), so letting go
        // of the Up arrow gives 0xC1480001.
        lParam |= (1u << 30) | (1u << 31);
        postMessage(window, WM_KEYUP, code.virtualKey, static_cast<LParam>(lParam));
    }
}

}  // namespace

// Each case turns one SDL event into posted messages; event types not listed are ignored.
void translateEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT: translateWindowEvent(event.window); break;
    case SDL_MOUSEMOTION: {
        WindowHandle window = detail::windowFromSdlId(event.motion.windowID);
        if (!window) break;
        moveCursor(window, event.motion.x, event.motion.y);
        postMessage(window, WM_MOUSEMOVE, keyFlags(), cursorLParam());
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: translateButton(event.button); break;
    case SDL_MOUSEWHEEL: {
        WindowHandle window = detail::windowFromSdlId(event.wheel.windowID);
        int32_t notches = event.wheel.y;
        // A flipped wheel reports its notches with the opposite sign, so they are turned back: -1
        // flipped counts as 1.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (!window || notches == 0) break;
        // The wheel event does not move the stored cursor, so the message carries the position of
        // the last motion or button event. Two notches make 2 * WHEEL_DELTA.
        postMessage(window, WM_MOUSEWHEEL, makeWParam(static_cast<int32_t>(keyFlags()), notches * WHEEL_DELTA),
                    cursorLParam());
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: translateKey(event.key); break;
    case SDL_DISPLAYEVENT: displayChanged(); break;
    // For an arrival SDL gives a device index, for a removal an instance id, so the two lParam
    // values cannot be matched with each other.
    case SDL_JOYDEVICEADDED: broadcast(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, event.jdevice.which); break;
    case SDL_JOYDEVICEREMOVED: broadcast(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, event.jdevice.which); break;
    case SDL_QUIT:
        // A termination request from outside: close every window as the
        // close button would, or quit at once when there is none.
        if (state().windows.empty())
            postQuitMessage(0);
        else
            broadcast(WM_SYSCOMMAND, SC_CLOSE, cursorLParam());
        break;
    default: break;
    }
}

}  // namespace platform::window::detail
