/*
 * Installs the parts of the four engine layers in one fixed order: resources, scene, render, then
 * GUI.
 */
#include "engine/setup/engine_setup.h"

#include "engine/gui/gui_parts.h"
#include "engine/render/render_parts.h"
#include "engine/resources/resource_parts.h"
#include "engine/scene/scene_parts.h"

namespace Orvo {

void installEngineParts() {
    installResourceParts();
    installSceneParts();
    installRenderParts();
    installGuiParts();
}

}  // namespace Orvo
