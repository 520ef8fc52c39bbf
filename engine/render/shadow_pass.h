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

#include "engine/core/bounding_volumes.h"
#include "engine/render/shadow_caster_pass.h"
#include "engine/render/shadow_maps.h"
#include "engine/scene/camera.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"
#include "platform/math/vector.h"

namespace Orvo {

class SceneGraph;

// Where a light camera stands for a viewer: square, the field of view given,
// looking at the viewer's eye from lightDist against the direction the
// sun's light travels (so from the sun's side). Up is (0, 1, 0), or (0, 0, 1)
// for a light falling (nearly) straight down or up, whose view would
// otherwise have no sideways axis.
void placeLightCamera(LookAtCamera& light, const platform::math::Vector3& viewerEye,
                      const platform::math::Vector3& lightTravel, float lightDist, float fovDegrees);

// The camera's near and far planes for the slice [nearDistance, farDistance]
// in world space, normals inward (a point is kept where a·x + b·y + c·z + d
// is at least 0). The camera's own distances come back afterwards.
void slicePlanes(Camera& camera, double nearDistance, double farDistance, platform::math::Plane& nearPlane,
                 platform::math::Plane& farPlane);

// The light camera of the shadow passes: placed like a look-at camera
// (placeLightCamera gives its eye, direction and up), it projects
// orthographically once a box in its view space is set: x and y of the box
// fill the map, its z range (near and far distances) spans depth 0 to 1.
class ShadowLightCamera : public LookAtCamera {
public:
    explicit ShadowLightCamera(const std::wstring& name) : LookAtCamera(name) {}

    // Sets the box; its depth range becomes the camera's near and far. An
    // axis without extent is widened to a thousandth of a unit.
    void setOrthoBox(const AABB& box);
    const AABB& getOrthoBox() const { return orthoBox; }
    bool hasOrthoBox() const { return orthoSet; }
    // The orthographic projection while a box is set, else the perspective.
    void updateProjection() override;

private:
    AABB orthoBox;
    bool orthoSet = false;
};

// The light's view-space box for the viewer's current near to far range:
// x, y and z around the eight corners of the viewer's frustum, then the near
// side pulled towards the sun over every caster box that overlaps the
// frustum's x and y extent, so casters between the sun and the range (behind
// the viewer, or nearer than its near plane) still throw their shadows into
// it. Casters farther from the sun than the range cannot shadow it and never
// widen the box. A margin of `margin` units keeps the edges off the depth
// limits.
AABB fitLightBox(const platform::math::Matrix& lightView, const Camera& viewer, const std::vector<AABB>& casterBoxes,
                 float margin = 1.0f);

// The world boxes of the objects of a graph enabled in the pass path.
void collectCasterBoxes(const SceneGraph& graph, const std::vector<std::wstring>& passPath, std::vector<AABB>& out);

class RenderPassShadow : public ShadowCasterPass {
public:
    // A RENDERPASS entry: the base keys (TECHNIQUE is overridden with
    // T_SHADOW), SHADOW_QUALITY, SHADOWCAMERA_ZOOM, SHADOWCAMERA_DIST and
    // the PSSM child (split keys and ENABLE).
    RenderPassShadow(XMLNode& node, RenderManager* manager);
    ~RenderPassShadow() override;

    // Stores the graph, hands it to the caster pass and makes the targets.
    void setSceneGraph(SceneGraph* graph) override;
    void render(Camera* camera) override;

    // A new quality remakes the targets; a device that cannot hold the map
    // lowers it further (down to 0).
    void setShadowQuality(int32_t value);

    bool hasTargets() const { return targetsReady; }
    const ShadowTargets& getTargets() const { return targets; }
    const platform::gfx::Viewport& getShadowViewport() const { return shadowViewport; }
    const platform::math::Matrix& getViewToLightProj() const { return viewToLightProj; }
    const SplitSettings& getSplitSettings() const { return split; }
    bool isPssmEnabled() const { return pssmEnable; }
    const DirectionalCamera& getShadowCamera() const { return shadowCamera; }
    const ShadowLightCamera& getLightCamera() const { return lightCamera; }

private:
    void createTargets() override;
    void releaseTargets() override;
    void bindShadowValues(RenderPass& pass, Effect* bound, Effect* previous);

    // From SHADOWCAMERA_ZOOM and SHADOWCAMERA_DIST; kept for the
    // description, no drawing step uses it.
    DirectionalCamera shadowCamera;
    ShadowLightCamera lightCamera;
    bool targetsReady = false;
    ShadowTargets targets;
    platform::gfx::Viewport shadowViewport;
    platform::math::Matrix viewToLightProj;
    bool pssmEnable = true;
    SplitSettings split;
};

}  // namespace Orvo
