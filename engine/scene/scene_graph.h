#pragma once
// The scene graph: what the render passes draw.

namespace Orvo {

class SceneGraph {
public:
    SceneGraph() = default;
    virtual ~SceneGraph() = default;
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;
};

}  // namespace Orvo
