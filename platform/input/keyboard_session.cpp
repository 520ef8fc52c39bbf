// The session's keyboard layout: the X server's keymap where the program's
// window is on one, else which XKB names describe it and the layout built
// from them; once.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "platform/input/keyboard_layout.h"
#include "platform/os/folders.h"
#include "platform/os/test_reset.h"

namespace platform::input {

namespace {

struct SessionState {
    KeymapNames overrides;
    std::unique_ptr<KeyboardLayout> layout;
};

SessionState& session() {
    static SessionState state;
    return state;
}

// Debian keeps the console's and the default session's keyboard in
// /etc/default/keyboard as shell assignments (XKBLAYOUT="de").
KeymapNames readSystemKeyboardFile() {
    KeymapNames names;
    std::ifstream in("/etc/default/keyboard");
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (key == "XKBMODEL")
            names.model = value;
        else if (key == "XKBLAYOUT")
            names.layout = value;
        else if (key == "XKBVARIANT")
            names.variant = value;
        else if (key == "XKBOPTIONS")
            names.options = value;
    }
    return names;
}

void fillFrom(std::string& field, const std::string& value) {
    if (field.empty()) field = value;
}

void fillFromEnvironment(std::string& field, const char* variable) {
    if (!field.empty()) return;
    if (const std::optional<std::string> value = os::getEnvironment(variable)) field = *value;
}

// The program's windows are on an X server: SDL's video runs on its X11
// driver (which opens $DISPLAY, as the keymap's connection does).
bool onXServer() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

}  // namespace

KeymapNames sessionKeymapNames() {
    KeymapNames names = session().overrides;
    fillFromEnvironment(names.rules, "XKB_DEFAULT_RULES");
    fillFromEnvironment(names.model, "XKB_DEFAULT_MODEL");
    fillFromEnvironment(names.layout, "XKB_DEFAULT_LAYOUT");
    fillFromEnvironment(names.variant, "XKB_DEFAULT_VARIANT");
    fillFromEnvironment(names.options, "XKB_DEFAULT_OPTIONS");
    // A variant or option belongs to the layout it was given with: the
    // system file only fills in when no layout was named so far.
    if (names.layout.empty()) {
        const KeymapNames system = readSystemKeyboardFile();
        fillFrom(names.model, system.model);
        fillFrom(names.layout, system.layout);
        fillFrom(names.variant, system.variant);
        fillFrom(names.options, system.options);
    }
    fillFrom(names.rules, "evdev");
    fillFrom(names.model, "pc105");
    fillFrom(names.layout, "us");
    return names;
}

void setSessionKeymapNames(const KeymapNames& names) {
    session().overrides = names;
    session().layout.reset();
}

const KeyboardLayout& sessionKeyboardLayout() {
    SessionState& state = session();
    // The X server's keymap is what the desktop types with: it decides,
    // unless the program named a layout of its own.
    if (!state.layout && state.overrides.layout.empty() && onXServer()) {
        if (std::optional<KeyboardLayout> server = KeyboardLayout::fromXServer(nullptr)) {
            state.layout = std::make_unique<KeyboardLayout>(std::move(*server));
        } else {
            std::fprintf(stderr, "The X server's keyboard layout could not be read; the session's names decide\n");
        }
    }
    if (!state.layout) {
        const KeymapNames names = sessionKeymapNames();
        std::optional<KeyboardLayout> compiled = KeyboardLayout::fromXkb(names);
        state.layout =
            std::make_unique<KeyboardLayout>(compiled ? std::move(*compiled) : KeyboardLayout::builtIn(names.layout));
    }
    return *state.layout;
}

void setSessionKeyboardLayout(const KeyboardLayout& layout) {
    session().layout = std::make_unique<KeyboardLayout>(layout);
}

void resetSessionKeyboardLayout() {
    session().overrides = KeymapNames{};
    session().layout.reset();
}

}  // namespace platform::input

ORVO_REGISTER_TEST_RESET(Platform, platform::input::resetSessionKeyboardLayout)
