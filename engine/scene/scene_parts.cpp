/*
 * Gives engineParts() the functions by which the engine makes and reaches the scene layer's
 * objects; nothing is created here, as each function does its work only when called through its
 * slot.
 */
#include "engine/scene/scene_parts.h"

#include <memory>

#include "engine/runtime/engine_parts.h"
#include "engine/scene/camera_manager.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"

namespace Orvo {

void installSceneParts() {
    EngineParts& parts = engineParts();
    parts.makeObjektManager = [] { return std::make_shared<ObjektManager>(); };
    parts.createBoundingBoxMesh = [](ObjektManager& objekte) { objekte.createBoundingBoxMesh(); };
    parts.makeSceneGraph = [] { return std::make_shared<SceneGraph>(); };
    parts.cameraManager = [] { return CameraManager::getInstance(); };
}

}  // namespace Orvo
