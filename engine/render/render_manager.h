#pragma once
// The render pipeline: its passes and renderers draw the scene graph into
// render targets of the given size (-1: the back buffer's size).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"

namespace Orvo {

class RenderPass;
class SceneGraph;

class RenderManager {
public:
    RenderManager(const int32_t& width, const int32_t& height);
    // Lets go of the passes it holds.
    virtual ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Takes the render description ("data\\GUI\\renderpass.rp"). The passes
    // and renderers are not built yet: the description is kept as read.
    void load(const XMLNode& description);
    const XMLNode& getDescription() const { return description_; }

    // Hands the scene graph to every pass and renderer.
    void setSceneGraph(SceneGraph* sceneGraph);
    SceneGraph* getSceneGraph() const { return sceneGraph_; }
    int32_t getTargetWidth() const { return width_; }

    // The passes, in the order they were added. The manager takes a
    // lifetime reference on each; a pass given the scene graph later gets
    // it when added.
    void addRenderPass(RenderPass* pass);
    // The first pass of exactly that name; null when there is none.
    RenderPass* findRenderPass(const std::wstring& name) const;
    const std::vector<RenderPass*>& getRenderPasses() const { return passes_; }
    int32_t getTargetHeight() const { return height_; }

private:
    int32_t width_;
    int32_t height_;
    SceneGraph* sceneGraph_ = nullptr;
    XMLNode description_;
    std::vector<RenderPass*> passes_;
};

}  // namespace Orvo
