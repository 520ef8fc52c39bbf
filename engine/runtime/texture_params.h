#pragma once
// The TEXINITPARAMS record of "config.cfg", the process-wide texture defaults
// it feeds, and the texture clock that last-use stamps are taken from.
#include <cstdint>

namespace Orvo {

class XMLNode;

// Read by every texture constructor and by the loader.
struct TextureDefaults {
    bool suspendOnLoad = false;
    bool suspendOnCreate = false;
    bool autoSuspend = false;
    uint32_t autoSuspendTime = 5000;

    static TextureDefaults& get();
    static void resetForTests();
};

// Milliseconds, wraps; advanced only by the game's updates and by
// TexInitParams::apply. Differences are taken unsigned.
extern uint32_t textureClock;

class TexInitParams {
public:
    // Means: start the texture clock at the system tick count.
    static constexpr uint32_t USE_SYSTEM_TICK = 0xFFFFFFFFu;

    bool readConfig(XMLNode* node);
    bool writeConfig(XMLNode* node) const;
    // Copies the defaults into TextureDefaults and sets the texture clock.
    void apply() const;

    bool suspendOnLoad = false;
    bool suspendOnCreate = false;
    bool autoSuspend = false;
    uint32_t autoSuspendTime = 5000;
    uint32_t startTick = USE_SYSTEM_TICK;
};

}  // namespace Orvo
