#pragma once
// The render pipeline: its passes and renderers draw the scene graph into
// render targets of the given size (-1: the back buffer's size).
#include <cstdint>

namespace Orvo {

class SceneGraph;

class RenderManager {
public:
    RenderManager(const int32_t& width, const int32_t& height);
    virtual ~RenderManager() = default;
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Hands the scene graph to every pass and renderer.
    void setSceneGraph(SceneGraph* sceneGraph);
    SceneGraph* getSceneGraph() const { return sceneGraph_; }
    int32_t getTargetWidth() const { return width_; }
    int32_t getTargetHeight() const { return height_; }

private:
    int32_t width_;
    int32_t height_;
    SceneGraph* sceneGraph_ = nullptr;
};

}  // namespace Orvo
