#include "engine/render/render_manager.h"

#include "engine/render/render_pass.h"

namespace Orvo {

RenderManager::RenderManager(const int32_t& width, const int32_t& height) : width_(width), height_(height) {}

RenderManager::~RenderManager() {
    // Later passes may hold earlier ones (a cube map its sub-passes): the
    // last added goes first.
    for (size_t i = passes_.size(); i-- > 0;) static_cast<NamedObject*>(passes_[i])->release();
    passes_.clear();
}

void RenderManager::load(const XMLNode& description) { description_ = description; }

void RenderManager::setSceneGraph(SceneGraph* sceneGraph) {
    sceneGraph_ = sceneGraph;
    for (RenderPass* pass : passes_) pass->setSceneGraph(sceneGraph);
}

void RenderManager::addRenderPass(RenderPass* pass) {
    if (!pass) return;
    static_cast<NamedObject*>(pass)->addRef();
    passes_.push_back(pass);
    if (sceneGraph_) pass->setSceneGraph(sceneGraph_);
}

RenderPass* RenderManager::findRenderPass(const std::wstring& name) const {
    for (RenderPass* pass : passes_)
        if (pass->getName() == name) return pass;
    return nullptr;
}

}  // namespace Orvo
