#pragma once
// The ENGINE_PARAMS record of "config.cfg": the parameter blocks of the
// device, the sound, the input and the textures, and the signals around the
// engine's start-up.
#include "engine/core/sigslot.h"
#include "engine/runtime/texture_params.h"
#include "engine/runtime/d3d_init_params.h"
#include "engine/runtime/input/dinput_init_params.h"
#include "engine/runtime/sound/sound_interface.h"

namespace Orvo {

class AppWindow;
class XMLNode;

class EngineInitParams {
public:
    // The device and input blocks keep the window pointer; the window need
    // not be constructed yet.
    explicit EngineInitParams(AppWindow* window);
    ~EngineInitParams();
    EngineInitParams(const EngineInitParams&) = delete;
    EngineInitParams& operator=(const EngineInitParams&) = delete;

    // The running success flag of init; a slot may clear it.
    sigslot::signal1<bool&> onBeforeInit;
    sigslot::signal1<bool&> onAfterInit;

    D3DInitParams& getD3DParams() { return d3d_; }
    const D3DInitParams& getD3DParams() const { return d3d_; }
    SoundInitParams& getSoundParams() { return sound_; }
    const SoundInitParams& getSoundParams() const { return sound_; }
    DInputInitParams& getDInputParams() { return dinput_; }
    const DInputInitParams& getDInputParams() const { return dinput_; }
    TexInitParams& getTexParams() { return tex_; }
    const TexInitParams& getTexParams() const { return tex_; }

    // Set by the SHOW_VIDEO switch.
    bool showVideo = true;

    // Hands each present block (D3DINITPARAMS, SOUNDINITPARAMS,
    // DINPUTINITPARAMS, TEXINITPARAMS) to its reader. Always true.
    bool readConfig(XMLNode& node);
    // Appends the four blocks in that order. Always true.
    bool writeConfig(XMLNode& node);

private:
    D3DInitParams d3d_;
    SoundInitParams sound_;
    DInputInitParams dinput_;
    TexInitParams tex_;
};

}  // namespace Orvo
