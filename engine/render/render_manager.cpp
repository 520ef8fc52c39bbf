#include "engine/render/render_manager.h"

namespace Orvo {

RenderManager::RenderManager(const int32_t& width, const int32_t& height) : width_(width), height_(height) {}

void RenderManager::load(const XMLNode& description) { description_ = description; }

void RenderManager::setSceneGraph(SceneGraph* sceneGraph) { sceneGraph_ = sceneGraph; }

}  // namespace Orvo
