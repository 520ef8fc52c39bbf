/*
 * Keeps the cursor's show count and puts up message boxes, both through the shared window state.
 * messageBox packs its arguments into a request and passes it to the installed handler, or to the
 * default when none is set. The default shows an SDL box, or writes the text to stderr when there
 * is no display to show one, and answers with the id of one of the buttons.
 */
#include <cstdio>
#include <cstring>

#include "platform/os/text.h"
#include "platform/window/window.h"
#include "platform/window/sdl/window_state.h"

namespace platform::window {

using detail::state;

// Shows and hides add up, and the cursor is visible while the count is 0 or more. From 0, two
// hides give -2, and one show then gives -1, still hidden. The count is kept even without SDL
// video.
int32_t showCursor(bool show) {
    auto& s = state();
    s.cursorCount += show ? 1 : -1;
    if (s.sdlVideo) SDL_ShowCursor(s.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return s.cursorCount;
}

int32_t cursorShowCount() { return state().cursorCount; }

namespace {

struct Button {
    int32_t result;
    const char* label;
};

// The order matters to defaultMessageBox: the first button is the Return key's and the answer
// without a display, the last is Escape's and the answer on failure.
std::vector<Button> buttonsFor(uint32_t type) {
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Abbrechen"}};
    case MB_YESNOCANCEL: return {{IDYES, "Ja"}, {IDNO, "Nein"}, {IDCANCEL, "Abbrechen"}};
    case MB_YESNO: return {{IDYES, "Ja"}, {IDNO, "Nein"}};
    default: return {{IDOK, "OK"}};
    }
}

bool displayAvailable() {
    auto& s = state();
    if (s.headless || !s.sdlVideo) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These two drivers run without a screen, so nobody could press a button.
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

int32_t defaultMessageBox(const MessageBoxRequest& request) {
    std::vector<Button> buttons = buttonsFor(request.type);
    if (!displayAvailable()) {
        std::fprintf(stderr, "%s: %s\n", os::wideToUtf8(request.caption).c_str(), os::wideToUtf8(request.text).c_str());
        return buttons.front().result;
    }
    std::string text = os::wideToUtf8(request.text);
    std::string caption = os::wideToUtf8(request.caption);
    std::vector<SDL_MessageBoxButtonData> data;
    for (const Button& button : buttons) data.push_back(SDL_MessageBoxButtonData{0, button.result, button.label});
    // With a lone OK button, front and back are the same entry, which then carries both flags.
    data.front().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    data.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    uint32_t icon = request.type & 0xF0;
    uint32_t flags = icon == MB_ICONHAND          ? SDL_MESSAGEBOX_ERROR
                     : icon == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                                  : SDL_MESSAGEBOX_INFORMATION;
    // The box only points into caption, text and data, so they must outlive the call below.
    SDL_MessageBoxData box{flags,
                           static_cast<SDL_Window*>(nativeWindow(request.owner)),
                           caption.c_str(),
                           text.c_str(),
                           static_cast<int>(data.size()),
                           data.data(),
                           nullptr};
    int pressed = 0;
    // SDL reports a negative id when the box was closed without a button, which counts as the last
    // button.
    if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return buttons.back().result;
    }
    return pressed;
}

}  // namespace

int32_t messageBox(WindowHandle owner, const std::wstring& text, const std::wstring& caption, uint32_t type) {
    MessageBoxRequest request{owner, text, caption, type};
    // A copy: the handler may replace itself.
    MessageBoxHandler handler = state().boxHandler;
    return handler ? handler(request) : defaultMessageBox(request);
}

void setMessageBoxHandler(MessageBoxHandler handler) { state().boxHandler = std::move(handler); }

}  // namespace platform::window
