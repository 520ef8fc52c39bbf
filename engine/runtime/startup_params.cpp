#include "engine/runtime/startup_params.h"

#include "engine/runtime/orvo_engine.h"

namespace Orvo {

void applyMissingConfigDefaults(EngineInitParams& params) {
    D3DInitParams& d3d = params.getD3DParams();
    d3d.displayMode.width = 1024;
    d3d.displayMode.height = 768;
    d3d.displayMode.refreshRate = 75;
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
