#pragma once
// What the sun's shadow passes share: the caster pass that draws the objects
// of { name, "CAST" } into their maps with the depth technique, in use while
// the shadow pass is, and the hook-ups of their targets, which are made when
// the pass comes into use or the device is reset and dropped when the pass
// goes out of use or the device is lost; and the light camera's placement
// and fitting per slice, the frame's opening and the casters' drawing.

#include <vector>

#include "engine/render/render_pass.h"
#include "engine/render/shadow_maps.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/math/vector.h"

namespace Orvo {

class LookAtCamera;

// Where a light camera stands for a viewer: square (aspect 1), the field of
// view given, looking at the viewer's eye from lightDist along the sun's
// light direction, which points to the sun (so from the sun's side: above
// the viewer while the sun is up). Up is (0, 1, 0), or (0, 0, 1) for a light
// falling (nearly) straight down or up, whose view would otherwise have no
// sideways axis. focusOnCamera then fits its view and projection to what the
// viewer sees.
void placeLightCamera(LookAtCamera& light, const platform::math::Vector3& viewerEye,
                      const platform::math::Vector3& towardsSun, float lightDist, float fovDegrees);

// The light camera's near and far distances for the viewer's slice
// [sliceNear, sliceFar] (near moved out by the offset), then its view and
// projection fitted to the viewer's frustum as it stands (focusOnCamera).
void fitLightToSlice(LookAtCamera& light, const Camera& viewer, double sliceNear, double sliceFar, float zMinOffset);

// The viewer's depth range when a shadowed frame opens, and the split
// distances within it.
struct ShadowFrame {
    double savedNear = 0.0;
    double savedFar = 0.0;
    std::vector<float> splitDistances;
};

class ShadowCasterPass : public RenderPass {
public:
    // Stores the graph and hands it to the caster pass.
    void setSceneGraph(SceneGraph* graph) override {
        sceneGraph = graph;
        depthPass.setSceneGraph(graph);
    }

    RenderPass& getDepthPass() { return depthPass; }

protected:
    // A RENDERPASS entry: the base keys, TECHNIQUE overridden with T_SHADOW.
    ShadowCasterPass(XMLNode& node, RenderHost* manager)
        : RenderPass(node, manager), depthPass(L"", T_DEPTH, 0, manager) {
        technique = T_SHADOW;
        depthPass.setPassNames({getName(), L"CAST"});
        if (D3DInterface* d3d = D3DInterface::peekInstance()) {
            d3d->onDeviceLost.connect(this, &ShadowCasterPass::onDeviceLost);
            d3d->onDeviceReset.connect(this, &ShadowCasterPass::onDeviceReset);
        }
    }

    void onActivationChanged(const bool& active) override {
        if (active) {
            depthUse = PassUse(&depthPass);
            createTargets();
        } else {
            depthUse.reset();
            releaseTargets();
        }
    }

    // The opening of a shadowed frame: the pass's objects in the camera's
    // view become its fixed list (false, and nothing else done, when there
    // are none); the light camera stands over the eye along towardsSun;
    // frame gets the camera's near and far and the split distances.
    bool openShadowFrame(Camera& camera, const SplitSettings& split, const platform::math::Vector3& towardsSun,
                         LookAtCamera& lightCamera, ShadowFrame& frame);

    // The casters drawn by the depth pass from the light camera, unsorted,
    // measured from the light's eye, into the target the caller opened.
    void drawCasters(LookAtCamera& lightCamera);

    virtual void createTargets() = 0;
    virtual void releaseTargets() = 0;

    // The casters, drawn into the map with T_DEPTH.
    RenderPass depthPass;
    // The depth pass's use while this pass is in use.
    PassUse depthUse;

private:
    void onDeviceLost() { releaseTargets(); }
    void onDeviceReset() { createTargets(); }
};

}  // namespace Orvo
