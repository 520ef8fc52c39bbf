/*
 * Answers what the desktop and its display modes are, for SDL's display 0 or for a fixed headless
 * desktop. desktopMode is the base: SDL's mode if it can be had, with the size override laid on
 * top. displayModes lists the driver's modes and, when these are too few to choose from, adds the
 * desktop's mode and the fallback list. The override and the fallback list live in the shared
 * window state.
 */
#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "platform/window/window.h"
#include "platform/window/sdl/window_state.h"

namespace platform::window {

using detail::state;

namespace {

// Used when the driver offers a single mode, so menus still have a list.
const std::vector<DisplayMode>& builtInFallback() {
    // A refresh rate of 0 means unspecified; displayModes puts the desktop's rate in its place.
    static const std::vector<DisplayMode> modes = {
        {640, 480, 0, 32},  {800, 600, 0, 32},   {1024, 768, 0, 32},  {1152, 864, 0, 32},  {1280, 720, 0, 32},
        {1280, 800, 0, 32}, {1280, 960, 0, 32},  {1280, 1024, 0, 32}, {1366, 768, 0, 32},  {1440, 900, 0, 32},
        {1600, 900, 0, 32}, {1600, 1200, 0, 32}, {1680, 1050, 0, 32}, {1920, 1080, 0, 32}, {1920, 1200, 0, 32},
    };
    return modes;
}

constexpr Size kHeadlessDesktop{1920, 1080};
constexpr int32_t kHeadlessRefresh = 60;

// The headless test comes first, so a headless run does not start SDL video here.
bool sdlDesktop() { return !state().headless && detail::ensureSdlVideo(); }

// SDL counts only the used bits, so a format such as XRGB8888 says 24 though its pixels take four
// bytes; it is reported as 32. RGB565 stays 16.
int32_t bitsOf(uint32_t format) {
    return SDL_BYTESPERPIXEL(format) == 4 ? 32 : static_cast<int32_t>(SDL_BITSPERPIXEL(format));
}

}  // namespace

void setDesktopSizeOverride(std::optional<Size> size) { state().desktopOverride = size; }

DisplayMode desktopMode() {
    DisplayMode mode{kHeadlessDesktop.width, kHeadlessDesktop.height, kHeadlessRefresh, 32};
    SDL_DisplayMode sdlMode;
    if (sdlDesktop() && SDL_GetDesktopDisplayMode(0, &sdlMode) == 0)
        mode = DisplayMode{sdlMode.w, sdlMode.h, sdlMode.refresh_rate, bitsOf(sdlMode.format)};
    // Only the size is overridden; refresh rate and depth stay those found above.
    if (auto size = state().desktopOverride) mode.width = size->width, mode.height = size->height;
    return mode;
}

Size desktopSize() {
    DisplayMode mode = desktopMode();
    return Size{mode.width, mode.height};
}

Size desktopFullscreenClientSize() {
    Size size = desktopSize();
    SDL_Rect usable;
    if (!state().desktopOverride && sdlDesktop() && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        size = Size{usable.w, usable.h};
    // Less the title bar, as a maximised window's client area is.
    for (auto& [id, record] : state().windows) {
        // The first window whose borders SDL can measure stands for all; with none, the height
        // stays whole.
        int top = 0;
        if (record->sdl && SDL_GetWindowBordersSize(record->sdl, &top, nullptr, nullptr, nullptr) == 0) {
            size.height -= top;
            break;
        }
    }
    return size;
}

std::vector<DisplayMode> displayModes() {
    std::vector<DisplayMode> modes;
    if (sdlDesktop()) {
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode sdlMode;
            if (SDL_GetDisplayMode(0, i, &sdlMode) == 0 && sdlMode.w > 0 && sdlMode.h > 0)
                modes.push_back(DisplayMode{sdlMode.w, sdlMode.h, sdlMode.refresh_rate, bitsOf(sdlMode.format)});
        }
    }
    if (modes.size() <= 1) {
        DisplayMode desktop = desktopMode();
        modes.push_back(desktop);
        for (DisplayMode mode : fallbackModes()) {
            if (mode.refreshRate == 0) mode.refreshRate = desktop.refreshRate;
            modes.push_back(mode);
        }
    }
    auto order = [](const DisplayMode& a, const DisplayMode& b) {
        return std::tie(a.width, a.height, a.refreshRate, a.bitsPerPixel) <
               std::tie(b.width, b.height, b.refreshRate, b.bitsPerPixel);
    };
    std::sort(modes.begin(), modes.end(), order);
    // unique drops only neighbours, so the sort has to come first. It merges a desktop mode of
    // 1920x1080 at 60 with the built-in entry that was given the same rate.
    modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
    return modes;
}

void setFallbackModes(std::vector<DisplayMode> modes) { state().fallback = std::move(modes); }

// A list that was set counts even when empty; the built-in one serves only while none is set.
std::vector<DisplayMode> fallbackModes() { return state().fallback ? *state().fallback : builtInFallback(); }

// A rate of 0 takes the desktop's, and if that is 0 too, anything matches. One hertz of difference
// is allowed for rounding: 59 matches 60, 75 does not.
bool refreshRateMatches(int32_t wanted, int32_t offered, int32_t desktopRate) {
    if (wanted == 0) wanted = desktopRate;
    if (offered == 0) offered = desktopRate;
    return wanted == 0 || offered == 0 || std::abs(wanted - offered) <= 1;
}

}  // namespace platform::window
