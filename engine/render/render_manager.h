#pragma once
// The render pipeline: its passes and renderers draw the scene graph into
// render targets of the given size (-1: the back buffer's size).
#include <cstdint>

#include "engine/core/xml_node.h"

namespace Orvo {

class SceneGraph;

class RenderManager {
public:
    RenderManager(const int32_t& width, const int32_t& height);
    virtual ~RenderManager() = default;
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
    int32_t getTargetHeight() const { return height_; }

private:
    int32_t width_;
    int32_t height_;
    SceneGraph* sceneGraph_ = nullptr;
    XMLNode description_;
};

}  // namespace Orvo
