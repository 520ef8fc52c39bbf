/*
 * Creates, tracks and destroys top-level windows, giving a Win32-shaped interface over SDL2 and
 * OpenGL. Every operation on a window takes a handle that is looked up in one process-wide state
 * object, so an unknown or destroyed handle yields false, null or a zero value. A window record
 * keeps title, rectangle, style and visibility itself and holds an SDL window and GL context only
 * when it is not headless, which is why calls into SDL are guarded. Creation and destruction send
 * messages to the window procedure, which may call back in here before they return.
 */
#include "platform/window/window.h"

#include <cmath>
#include <cstdio>
#include <epoxy/gl.h>

#include "platform/os/text.h"
#include "platform/window/sdl/window_state.h"
#include "platform/os/test_reset.h"

namespace platform::window {

namespace detail {

// A function-local static is built on first use, so code that runs during static initialisation
// can already reach the state.
State& state() {
    static State instance;
    return instance;
}

// The handle is the record's id cast to a pointer type and is never dereferenced, so looking up a
// stale one is harmless and gives null. The returned pointer lasts only while the record stays in
// the map; look it up again after running a window procedure.
WindowRecord* find(WindowHandle window) {
    auto& windows = state().windows;
    auto it = windows.find(reinterpret_cast<std::uintptr_t>(window));
    return it == windows.end() ? nullptr : it->second.get();
}

WindowHandle handleOf(const WindowRecord& record) { return reinterpret_cast<WindowHandle>(record.id); }

}  // namespace detail

using detail::find;
using detail::state;

// Starts SDL video on first need and remembers the outcome either way: a failure is reported once,
// and later calls return false without trying again. The hints are set before SDL starts so that
// they apply from its first event.
bool detail::ensureSdlVideo() {
    auto& s = state();
    if (s.sdlVideo) return true;
    if (s.sdlFailed) return false;
    // Closing the window must reach the engine as a close message, not as
    // SDL's own quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL would look for new game controllers at each of its pumps, a few
    // system calls each time even with none plugged in; the window layer's
    // pump has them read itself (pumpEvents).
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL video could not start: %s\n", SDL_GetError());
        s.sdlFailed = true;
        return false;
    }
    s.sdlVideo = true;
    detail::watchDisplay();
    return true;
}

// A linear scan over the records; headless ones are skipped because they have no SDL id. Null
// means the event's window no longer has a record, so callers must expect it.
WindowHandle detail::windowFromSdlId(uint32_t sdlWindowId) {
    for (auto& [id, record] : state().windows) {
        if (record->sdl && SDL_GetWindowID(record->sdl) == sdlWindowId) return detail::handleOf(*record);
    }
    return nullptr;
}

void setHeadlessMode(bool headless) { state().headless = headless; }
bool isHeadlessMode() { return state().headless; }

// Fills in the record's SDL window and context, or leaves both null and returns false. The GL
// attributes come first because SDL reads them when it creates the window and the context.
static bool createSdlWindow(detail::WindowRecord& record, const WindowParams& params) {
    if (!detail::ensureSdlVideo()) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Everything is drawn into the device's own framebuffers; the window's
    // buffer only receives the finished picture.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= (params.style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    // WS_CAPTION is two bits (0x00C00000) and shares one with WS_BORDER (0x00800000), so the whole
    // mask is compared: a style with WS_BORDER alone still gives a borderless window.
    if ((params.style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
    std::string title = os::wideToUtf8(params.title);
    int width = std::max(1, params.rect.width());
    int height = std::max(1, params.rect.height());
    record.sdl = SDL_CreateWindow(title.c_str(), params.rect.left, params.rect.top, width, height, flags);
    if (!record.sdl) {
        std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
        return false;
    }
    record.gl = SDL_GL_CreateContext(record.sdl);
    if (!record.gl) {
        std::fprintf(stderr, "SDL_GL_CreateContext failed: %s\n", SDL_GetError());
        // Without a context the window is of no use, and the caller drops the record without
        // calling freeSdlWindow, so it has to be destroyed here.
        SDL_DestroyWindow(record.sdl);
        record.sdl = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(record.sdl, record.gl);
    // In case SDL's window set a handler of its own.
    detail::watchDisplay();
    return true;
}

static void freeSdlWindow(detail::WindowRecord& record) {
    if (state().displayLost) {
        // Nothing of the window is left to free on a server that is gone,
        // and SDL would wait for its answer.
        record.gl = nullptr;
        record.sdl = nullptr;
        return;
    }
    if (record.gl) {
        // The context is released first if it is current, so that it is not deleted while still
        // bound to this thread.
        if (SDL_GL_GetCurrentContext() == record.gl) SDL_GL_MakeCurrent(record.sdl, nullptr);
        SDL_GL_DeleteContext(record.gl);
        record.gl = nullptr;
    }
    if (record.sdl) {
        SDL_DestroyWindow(record.sdl);
        record.sdl = nullptr;
    }
}

WindowHandle createWindow(const WindowParams& params) {
    auto& s = state();
    auto record = std::make_unique<detail::WindowRecord>();
    record->proc = params.proc;
    record->title = params.title;
    record->rect = params.rect;
    // Visibility lives in its own field and the bit is kept out of the stored style;
    // getWindowStyle puts the two together again.
    record->style = params.style & ~WS_VISIBLE;
    record->visible = (params.style & WS_VISIBLE) != 0;
    if (!params.headless && !s.headless && !createSdlWindow(*record, params)) return nullptr;
    // The id is taken only after the SDL window exists, so a failed creation uses none up.
    record->id = s.nextId++;
    WindowHandle handle = detail::handleOf(*record);
    // The record must be in the map before WM_CREATE goes out, since the procedure may already
    // call functions that look the handle up.
    s.windows.emplace(record->id, std::move(record));
    // A procedure that answers WM_CREATE with -1 refuses the window. It then also receives
    // WM_DESTROY, through destroyWindow, before the caller gets null.
    if (sendMessage(handle, WM_CREATE, 0, 0) == -1) {
        destroyWindow(handle);
        return nullptr;
    }
    return handle;
}

bool destroyWindow(WindowHandle window) {
    auto* record = find(window);
    if (!record || record->destroying) return false;
    // Set before WM_DESTROY is sent, so a procedure that calls destroyWindow again gets false
    // instead of recursing. The handle still resolves while the procedure runs.
    record->destroying = true;
    sendMessage(window, WM_DESTROY, 0, 0);
    auto& s = state();
    // Messages still queued for the window die with it.
    std::erase_if(s.queue, [window](const Message& m) { return m.window == window; });
    // Looked up again because the procedure ran in between and may have changed the window map.
    record = find(window);
    if (record) {
        freeSdlWindow(*record);
        s.windows.erase(record->id);
    }
    return true;
}

bool isWindow(WindowHandle window) { return find(window) != nullptr; }

void setWindowProc(WindowHandle window, WindowProc proc) {
    if (auto* record = find(window)) record->proc = std::move(proc);
}

bool setWindowTitle(WindowHandle window, const std::wstring& title) {
    auto* record = find(window);
    if (!record) return false;
    record->title = title;
    if (record->sdl) SDL_SetWindowTitle(record->sdl, os::wideToUtf8(title).c_str());
    return true;
}

std::wstring getWindowTitle(WindowHandle window) {
    auto* record = find(window);
    return record ? record->title : std::wstring();
}

bool setWindowStyle(WindowHandle window, uint32_t style) {
    auto* record = find(window);
    if (!record) return false;
    // As with Win32, WS_VISIBLE in a new style does not show or hide the
    // window; showWindow and setWindowPos do.
    record->style = style & ~WS_VISIBLE;
    if (record->sdl) SDL_SetWindowBordered(record->sdl, (style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
    return true;
}

uint32_t getWindowStyle(WindowHandle window) {
    auto* record = find(window);
    if (!record) return 0;
    return record->style | (record->visible ? WS_VISIBLE : 0);
}

void adjustWindowRect(Rect&, uint32_t) {}

bool setWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    auto* record = find(window);
    if (!record) return false;
    if (!(flags & SWP_NOMOVE)) {
        // A move keeps the size: {10, 20, 110, 70} moved to (0, 0) becomes {0, 0, 100, 50}.
        record->rect = Rect{x, y, x + record->rect.width(), y + record->rect.height()};
        if (record->sdl) SDL_SetWindowPosition(record->sdl, x, y);
    }
    if (!(flags & SWP_NOSIZE)) {
        width = std::max(1, width);
        height = std::max(1, height);
        // Measured from left and top, which the move above may just have changed, so the move has
        // to come first.
        record->rect.right = record->rect.left + width;
        record->rect.bottom = record->rect.top + height;
        if (record->sdl) SDL_SetWindowSize(record->sdl, width, height);
    }
    // With both flags set the window ends up hidden, as the hide runs last.
    if (flags & SWP_SHOWWINDOW) showWindow(window, SW_SHOW);
    if (flags & SWP_HIDEWINDOW) showWindow(window, SW_HIDE);
    return true;
}

Rect getWindowRect(WindowHandle window) {
    auto* record = find(window);
    if (!record) return {};
    // A headless window has only its stored rectangle. For a real one SDL is asked, because the
    // user or the window manager can move and resize it without setWindowPos.
    if (!record->sdl) return record->rect;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(record->sdl, &x, &y);
    SDL_GetWindowSize(record->sdl, &w, &h);
    return Rect{x, y, x + w, y + h};
}

Size getClientSize(WindowHandle window) {
    Rect rect = getWindowRect(window);
    return Size{rect.width(), rect.height()};
}

Size getDrawableSize(WindowHandle window) {
    auto* record = find(window);
    if (!record) return {};
    if (!record->sdl) return getClientSize(window);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(record->sdl, &w, &h);
    return Size{w, h};
}

bool setDesktopFullscreen(WindowHandle window, bool fullscreen) {
    auto* record = find(window);
    if (!record) return false;
    record->fullscreen = fullscreen;
    if (record->sdl && SDL_SetWindowFullscreen(record->sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "SDL_SetWindowFullscreen failed: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

bool isDesktopFullscreen(WindowHandle window) {
    auto* record = find(window);
    return record && record->fullscreen;
}

// Returns whether the window was visible before, not whether the call worked: showing a hidden
// window gives false, just as an unknown handle does. Any command other than SW_HIDE shows it.
bool showWindow(WindowHandle window, int32_t command) {
    auto* record = find(window);
    if (!record) return false;
    bool wasVisible = record->visible;
    record->visible = command != SW_HIDE;
    if (record->sdl) {
        if (record->visible)
            SDL_ShowWindow(record->sdl);
        else
            SDL_HideWindow(record->sdl);
    }
    return wasVisible;
}

// Paints nothing and sends no message; the result only tells whether the window exists.
bool updateWindow(WindowHandle window) { return isWindow(window); }

bool setForegroundWindow(WindowHandle window) {
    auto* record = find(window);
    if (!record) return false;
    if (record->sdl) SDL_RaiseWindow(record->sdl);
    return true;
}

bool isWindowVisible(WindowHandle window) {
    auto* record = find(window);
    return record && record->visible;
}

void* nativeWindow(WindowHandle window) {
    auto* record = find(window);
    return record ? record->sdl : nullptr;
}

void* glContext(WindowHandle window) {
    auto* record = find(window);
    return record ? record->gl : nullptr;
}

bool makeContextCurrent(WindowHandle window) {
    auto* record = find(window);
    return record && record->gl && SDL_GL_MakeCurrent(record->sdl, record->gl) == 0;
}

void swapWindow(WindowHandle window) {
    auto* record = find(window);
    if (!record || !record->sdl) return;
    SDL_GL_SwapWindow(record->sdl);
    ++record->swaps;
    if (record->firstSwap) {
        // Taken out first: the handler may set another.
        std::function<void()> handler = std::move(record->firstSwap);
        // A moved-from std::function is not guaranteed to be empty, so it is cleared explicitly;
        // otherwise the test above could pass again on the next swap.
        record->firstSwap = nullptr;
        // Runs last, with the record not touched afterwards in this function, and from a local
        // copy that stays alive even if the handler replaces firstSwap.
        handler();
    }
}

uint64_t swapCount(WindowHandle window) {
    auto* record = find(window);
    return record ? record->swaps : 0;
}

void presentBlack(WindowHandle window) {
    auto* record = find(window);
    if (!record || !record->sdl || !record->gl || SDL_GL_MakeCurrent(record->sdl, record->gl) != 0) return;
    // Queried only after the context was made current, so the saved values belong to this window's
    // context, which stays current on return.
    GLint framebuffer = 0;
    GLfloat clear[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test also limits glClear; left on, it could keep part of the window from turning
    // black.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Goes through swapWindow, so this picture counts in swapCount and triggers a pending
    // first-swap handler.
    swapWindow(window);
    // Whoever draws next finds the state as it was.
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

void onFirstSwap(WindowHandle window, std::function<void()> handler) {
    if (auto* record = find(window)) record->firstSwap = std::move(handler);
}

void setBackBufferMapping(WindowHandle window, Size backBuffer, Rect letterBox) {
    if (auto* record = find(window)) record->mapping = detail::BackBufferMapping{backBuffer, letterBox};
}

void clearBackBufferMapping(WindowHandle window) {
    if (auto* record = find(window)) record->mapping.reset();
}

// Scales client points to drawable pixels, then maps the letter box onto the back buffer. With
// client 800x600, drawable 1600x1200, letter box {0, 150, 1600, 1050} and back buffer 800x450, the
// point (400, 300) becomes (800, 600) and then (400, 225). Points on the bars are not clamped: y =
// 0 gives -75.
Point clientToBackBuffer(WindowHandle window, float x, float y) {
    auto* record = find(window);
    if (!record) return Point{static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))};
    Size client = getClientSize(window);
    Size drawable = getDrawableSize(window);
    double px = x, py = y;
    if (client.width > 0 && client.height > 0) {
        px *= static_cast<double>(drawable.width) / client.width;
        py *= static_cast<double>(drawable.height) / client.height;
    }
    // An empty letter box is treated like no mapping, which avoids dividing by zero.
    if (record->mapping && record->mapping->letterBox.width() > 0 && record->mapping->letterBox.height() > 0) {
        const auto& m = *record->mapping;
        px = (px - m.letterBox.left) * m.backBuffer.width / m.letterBox.width();
        py = (py - m.letterBox.top) * m.backBuffer.height / m.letterBox.height();
    }
    // Floor rather than a plain cast, which would round toward zero: -0.5 must become -1, outside
    // the picture, and not pixel 0.
    return Point{static_cast<int32_t>(std::floor(px)), static_cast<int32_t>(std::floor(py))};
}

Point getCursorPos() { return state().cursor; }

void resetForTests() {
    auto& s = state();
    // SDL windows are freed by hand before the records are cleared, and no WM_DESTROY is sent. The
    // id counter is left alone, so handles from an earlier test stay invalid.
    for (auto& [id, record] : s.windows) freeSdlWindow(*record);
    s.windows.clear();
    s.queue.clear();
    s.headless = false;
    s.cursorCount = 0;
    if (s.sdlVideo) SDL_ShowCursor(SDL_ENABLE);
    s.cursor = {};
    s.mouseButtons = 0;
    s.boxHandler = nullptr;
    s.fallback.reset();
    s.desktopOverride.reset();
    s.observers.clear();
    s.joysticksLookedAt = false;
    if (s.sdlVideo) {
        // Pumping first collects what destroying the windows caused; the flush then drops it, so
        // the next test does not receive those events.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

}  // namespace platform::window

ORVO_REGISTER_TEST_RESET(Platform, platform::window::resetForTests)
