#pragma once
// The hook object through which the game takes part in the engine's start-up
// and in "config.cfg". The engine owns it and deletes it through the virtual
// destructor.

namespace Orvo {

class XMLNode;
class EngineInitParams;

class UserGlobals {
public:
    UserGlobals() = default;
    virtual ~UserGlobals() = default;
    UserGlobals(const UserGlobals&) = delete;
    UserGlobals& operator=(const UserGlobals&) = delete;

    // Reads the game's part of "config.cfg" (the API_PARAMS node).
    virtual bool readParams(XMLNode& node);
    // Fills the API_PARAMS node before it is saved; the result is ignored.
    virtual bool writeParams(XMLNode& node);
    // Runs before the devices are created and may change the parameters.
    virtual bool preInit(EngineInitParams& params);
    // Runs after the devices, fonts and the scene set-up.
    virtual bool postInit(EngineInitParams& params);
};

}  // namespace Orvo
