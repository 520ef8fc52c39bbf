#pragma once
// Parallel-split shadow maps (TYPE "SHADOW_MAP"): one 32-bit float shadow map
// per depth slice of the viewer's frustum, each rendered from a light camera
// fitted to its slice, with the light's view-projection of every slice kept.
// The pass draws no receivers itself.
//
// The maps (one R32F texture per split, shadowMapSize texels square) are
// made when the pass is first used and dropped when it is no longer used or
// the device is lost; a device that cannot hold them leaves the pass without
// maps, drawing nothing. The light falls along the sun's light direction.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/shadow_caster_pass.h"
#include "engine/render/shadow_maps.h"
#include "engine/render/shadow_pass.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace Orvo {

class RenderPassPSSMShadowMap : public ShadowCasterPass {
public:
    // A RENDERPASS entry: the base keys (TECHNIQUE is overridden with
    // T_SHADOW) and the PSSM child (split keys and TOGGLE_CULL).
    RenderPassPSSMShadowMap(XMLNode& node, RenderHost* manager);
    ~RenderPassPSSMShadowMap() override;

    // The maps come with the first use, not with the scene graph.
    void render(Camera* camera) override;

    // Edge of the maps made at the next activation (default 1024).
    void setShadowMapSize(int32_t edge) { shadowMapSize = edge; }
    int32_t getShadowMapSize() const { return shadowMapSize; }
    bool hasTargets() const { return targetsReady; }
    size_t getSplitMapCount() const { return splitSurfaces.size(); }
    const std::shared_ptr<platform::gfx::Texture>& getSplitMap(size_t index) const { return splitTextures[index]; }
    const std::vector<platform::math::Matrix>& getLightViewProj() const { return lightViewProj; }
    const std::vector<float>& getSplitDistances() const { return splitDistances; }
    const SplitSettings& getSplitSettings() const { return split; }
    const platform::math::Vector3& getLightDirection() const { return lightDirection; }
    const LookAtCamera& getLightCamera() const { return lightCamera; }
    bool getToggleCull() const { return toggleCull; }

private:
    void createTargets() override;
    void releaseTargets() override;

    LookAtCamera lightCamera;
    bool targetsReady = false;
    std::unique_ptr<platform::gfx::RenderToSurface> renderToSurface;
    std::vector<std::shared_ptr<platform::gfx::Texture>> splitTextures;
    std::vector<std::shared_ptr<platform::gfx::Surface>> splitSurfaces;
    std::vector<platform::math::Matrix> lightViewProj;
    platform::gfx::Viewport shadowViewport;
    SplitSettings split;
    std::vector<float> splitDistances;
    // The direction the light travels (away from the sun, whose own light
    // direction points to it), taken from the sun at each render.
    platform::math::Vector3 lightDirection{0.0f, -1.0f, 0.0f};
    int32_t shadowMapSize = 1024;
    bool toggleCull = true;
};

}  // namespace Orvo
