#pragma once
// What a camera's automatic focus measures with: the render pipeline's depth
// pass, asked which world point the camera sees at a point of its screen.
// The scene sees the pipeline only through this probe, which the render
// manager installs; without one no focus sample hits.

#include <cstdint>

#include "platform/math/vector.h"

namespace Orvo {

class Camera;

class DepthProbe {
public:
    virtual ~DepthProbe() = default;
    // The world point the camera sees at screen point (u, v) in [0, 1)
    // (v down). Render mode 0 draws the depth when it is due, above 0
    // always, below 0 reuses the last depth image. False when nothing can
    // be read there.
    virtual bool worldPointAt(platform::math::Vector3& out, Camera& camera, float u, float v, int32_t renderMode) = 0;
};

// The process-wide probe; null until the render pipeline sets one.
DepthProbe* getDepthProbe();
void setDepthProbe(DepthProbe* probe);

}  // namespace Orvo
