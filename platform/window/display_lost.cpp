// The loss of the X server. Xlib reports a broken connection to its I/O
// error handler, whose default ends the process with exit(): the exit
// handlers then tear the windows down through SDL, which waits for the dead
// server's answer forever. Here the loss is noted, the program's handler
// keeps what it must, and the process ends without a teardown.
#include <SDL.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/window/sdl/window_state.h"

// Last: Xlib's macros (None, Bool, Status ...) reach nothing above.
#include <X11/Xlib.h>

namespace platform::window {

namespace {

int displayLostOnIoError(Display* /*display*/) {
    detail::State& s = detail::state();
    // A call the handler makes on the dead connection comes back here.
    const bool first = !s.displayLost;
    s.displayLost = true;
    if (first && s.displayLostHandler) s.displayLostHandler();
    ::_exit(DISPLAY_LOST_EXIT_CODE);
}

}  // namespace

void detail::watchDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    // SDL loads the same libX11 the process links: one handler for both.
    XSetIOErrorHandler(displayLostOnIoError);
}

void setDisplayLostHandler(std::function<void()> handler) { detail::state().displayLostHandler = std::move(handler); }

}  // namespace platform::window
