#include "engine/runtime/startup_params.h"

#include <algorithm>
#include <cstdint>

#include "engine/runtime/orvo_engine.h"
#include "platform/window/window.h"

namespace Orvo {

void applyMissingConfigDefaults(EngineInitParams& params) {
    D3DInitParams& d3d = params.getD3DParams();
    // The full screen covers the desktop and is never switched to another
    // mode: a first start takes the desktop's own mode, so that the picture
    // is neither letter-boxed nor smaller than the screen, and the options
    // show the mode the player sees. Without a desktop size, 1024 x 768.
    const platform::window::DisplayMode desktop = platform::window::desktopMode();
    const bool known = desktop.width > 0 && desktop.height > 0;
    d3d.displayMode.width = known ? uint32_t(desktop.width) : 1024u;
    d3d.displayMode.height = known ? uint32_t(desktop.height) : 768u;
    d3d.displayMode.refreshRate = known ? uint32_t(std::max(desktop.refreshRate, 0)) : 75u;
    d3d.presentParams.windowed = false;
    TexInitParams& tex = params.getTexParams();
    tex.suspendOnLoad = true;
    tex.autoSuspend = true;
}

void applyFixedStartupOverrides(EngineInitParams& params) {
    DInputInitParams& input = params.getDInputParams();
    input.bufferedKeyboard = true;
    input.bufferedMouse = true;
    input.keyboardPollInterval = 10;
    input.mousePollInterval = 10;
    input.keyRepeatDelay = 500;
    input.keyRepeatInterval = 100;
    input.useWinApi = true;
    input.scanDoubleClicks = true;

    D3DInitParams& d3d = params.getD3DParams();
    d3d.autoDegrade = true;
    d3d.degradeOnDisplayChange = true;
    d3d.useLargerRes = false;
    d3d.useIncludeList = true;
    d3d.includeList = {{1024, 768}, {1280, 720}, {1680, 1050}, {1920, 1080}};

    params.getTexParams().startTick = 0;
}

bool loadStartupParams(OrvoEngine& engine, const std::wstring& path) {
    const bool read = engine.readEngineParams(path);
    if (!read) applyMissingConfigDefaults(engine.initParams);
    applyFixedStartupOverrides(engine.initParams);
    return read;
}

}  // namespace Orvo
