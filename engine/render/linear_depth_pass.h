#pragma once
// A plain pass that hands every effect it binds the depth range "g_depth"
// (two floats, near and far), so the objects write their distance as a
// fraction of it: by default the camera's near and far planes.

#include <cstdint>

#include "engine/render/render_pass.h"

namespace Orvo {

class RenderPassDepthLinear : public RenderPass {
public:
    // A RENDERPASS entry of TYPE "DEPTH_LINEAR": MIN (default 0), MAX
    // (default 10) and FROMCAMERA (default 1: the camera's planes replace
    // MIN and MAX at each render).
    RenderPassDepthLinear(XMLNode& node, RenderHost* manager);

    void render(Camera* camera) override;

    float getDepthMin() const { return depthMin; }
    float getDepthMax() const { return depthMax; }
    bool isFromCamera() const { return fromCamera; }

private:
    void onEffectBound(RenderPass& pass, Effect* now, Effect* before);

    float depthMin = 0.0f;
    float depthMax = 10.0f;
    bool fromCamera = true;
};

// Sets "g_depth" (near, far) on an effect; nothing for null or an effect
// without that value.
void setDepthRange(Effect* effect, float nearValue, float farValue);

}  // namespace Orvo
