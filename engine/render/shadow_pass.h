#pragma once
// The sun's shadows. RenderPassShadow (TYPE "SHADOW") cuts the viewer's
// frustum into depth slices; for each slice, far slice first, it renders the
// casters into a 32-bit float shadow map from a light camera fitted to the
// slice and then draws the receivers of the slice, clipped to it, with the
// shadow technique: every effect the receivers bind gets the map
// ("g_ShadowTexture") and the matrix from the viewer's view space to the
// light's clip space ("g_ViewToLightProj").
//
// Receivers are the objects that take part in { name, "RECEIVE" }, casters
// those of { name, "CAST" }. Without a map (quality 0, or a device that holds
// none) the receivers are drawn unshadowed with the diffuse technique.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/shadow_caster_pass.h"
#include "engine/render/shadow_maps.h"
#include "engine/scene/camera.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"
#include "platform/math/vector.h"

namespace Orvo {

class SceneGraph;

// The camera's near and far planes for the slice [nearDistance, farDistance]
// in world space, normals inward (a point is kept where a·x + b·y + c·z + d
// is at least 0). The camera's own distances come back afterwards.
void slicePlanes(Camera& camera, double nearDistance, double farDistance, platform::math::Plane& nearPlane,
                 platform::math::Plane& farPlane);

class RenderPassShadow : public ShadowCasterPass {
public:
    // A RENDERPASS entry: the base keys (TECHNIQUE is overridden with
    // T_SHADOW), SHADOW_QUALITY, SHADOWCAMERA_ZOOM, SHADOWCAMERA_DIST and
    // the PSSM child (split keys and ENABLE).
    RenderPassShadow(XMLNode& node, RenderHost* manager);
    ~RenderPassShadow() override;

    // Stores the graph, hands it to the caster pass and makes the targets.
    void setSceneGraph(SceneGraph* graph) override;
    void render(Camera* camera) override;

    // A new quality remakes the targets; a device that cannot hold the map
    // lowers it further (down to 0).
    void setShadowQuality(RenderQuality value) override;

    bool hasTargets() const { return targetsReady; }
    const ShadowTargets& getTargets() const { return targets; }
    const platform::gfx::Viewport& getShadowViewport() const { return shadowViewport; }
    const platform::math::Matrix& getViewToLightProj() const { return viewToLightProj; }
    const SplitSettings& getSplitSettings() const { return split; }
    bool isPssmEnabled() const { return pssmEnable; }
    const DirectionalCamera& getShadowCamera() const { return shadowCamera; }
    const LookAtCamera& getLightCamera() const { return lightCamera; }

private:
    void createTargets() override;
    void releaseTargets() override;
    void bindShadowValues(RenderPass& pass, Effect* bound, Effect* previous);

    // From SHADOWCAMERA_ZOOM and SHADOWCAMERA_DIST; kept for the
    // description, no drawing step uses it.
    DirectionalCamera shadowCamera;
    LookAtCamera lightCamera;
    bool targetsReady = false;
    ShadowTargets targets;
    platform::gfx::Viewport shadowViewport;
    platform::math::Matrix viewToLightProj;
    bool pssmEnable = true;
    SplitSettings split;
};

}  // namespace Orvo
