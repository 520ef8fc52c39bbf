/*
 * Puts two lambdas into the slots of engineParts(), one making a shared RenderManager, one handing
 * it a scene graph; install them before either slot is called.
 */
#include "engine/render/render_parts.h"

#include <memory>

#include "engine/render/render_manager.h"
#include "engine/runtime/engine_parts.h"

namespace Orvo {

void installRenderParts() {
    EngineParts& parts = engineParts();
    parts.makeRenderManager = [] {
        const int32_t backBufferSize = -1;
        return std::make_shared<RenderManager>(backBufferSize, backBufferSize);
    };
    parts.setSceneGraph = [](RenderManager& render, SceneGraph* scene) { render.setSceneGraph(scene); };
}

}  // namespace Orvo
