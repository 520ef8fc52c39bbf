/*
 * The default hooks do nothing and report success, so a game overrides only those it needs.
 */
#include "engine/runtime/user_globals.h"

namespace Orvo {

bool UserGlobals::readParams(XMLNode&) { return true; }
bool UserGlobals::writeParams(XMLNode&) { return true; }
bool UserGlobals::preInit(EngineInitParams&) { return true; }
bool UserGlobals::postInit(EngineInitParams&) { return true; }

}  // namespace Orvo
