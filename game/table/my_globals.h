#pragma once
// The game's settings object that the engine keeps for the program: the
// volumes, the chosen mouse cursor and the player's SOLITAIRE settings of
// "config.cfg", and the sound engine's global settings handed over before
// the devices start.
#include <cstdint>

#include "engine/core/xml_node.h"
#include "engine/runtime/user_globals.h"

namespace Solitaire {

class MyGlobals : public Orvo::UserGlobals {
public:
    MyGlobals();
    ~MyGlobals() override;

    // Reads VOLUME (SOUNDVOLUME, MUSICVOLUME), MOUSE_CURSOR and a copy of
    // SOLITAIRE from the API_PARAMS node; missing keys keep their values.
    bool readParams(Orvo::XMLNode& node) override;
    // Appends VOLUME, MOUSE_CURSOR and the kept SOLITAIRE node.
    bool writeParams(Orvo::XMLNode& node) override;
    // Switches positioned sound off and hands the global-settings file to the
    // sound parameters; a missing file leaves them empty. Always true.
    bool preInit(Orvo::EngineInitParams& params) override;
    bool postInit(Orvo::EngineInitParams& params) override;

    float getMusicVolume() const { return musicVolume_; }
    float getSoundVolume() const { return soundVolume_; }
    int32_t getMouseCursor() const { return mouseCursor_; }
    void setMouseCursor(int32_t index) { mouseCursor_ = index; }
    uint32_t getGodCount() const { return godCount_; }
    void setGodCount(uint32_t count) { godCount_ = count; }
    // The player's SOLITAIRE settings, stored whole.
    Orvo::XMLNode& getSettings() { return settings_; }

private:
    Orvo::XMLNode settings_;
    float musicVolume_ = 50.0f;
    float soundVolume_ = 75.0f;
    int32_t mouseCursor_ = 0;
    uint32_t godCount_ = 3;
};

}  // namespace Solitaire
