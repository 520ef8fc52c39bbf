/*
 * Hands engineParts() a getter, so the GUI system is built on first use.
 */
#include "engine/gui/gui_parts.h"

#include "engine/gui/gui_system.h"
#include "engine/runtime/engine_parts.h"

namespace Orvo {

void installGuiParts() {
    engineParts().guiSystem = [] { return GUISystem::getInstance(); };
}

}  // namespace Orvo
