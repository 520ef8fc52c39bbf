#pragma once
// Passes that draw planar surfaces with what they mirror: for each surface
// the camera sees, the scene is drawn through the camera reflected at the
// surface's plane into a square texture (a clip plane keeps what lies in
// front of the plane), then the surface itself is drawn with that texture
// and the projective matrix g_TexProj bound to its effect.
//
// PlanarSurfacePass holds what mirrors and water share: the QUALITY key, the
// targets (made only while the pass is in use, one quality lower whenever
// the device refuses them), the device's lost and reset signals and the
// mirrored drawing. RenderPassReflection handles mirror objects; the water
// pass (water_pass.h) adds the refraction and depth images.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_pass.h"
#include "platform/gfx/render_to_surface.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"

namespace Orvo {

class ReflektionObjekt;

// QUALITY of a mirror or water pass: "HIGH" 3, "MEDIUM" 2, "NONE" 0, any
// other word 1.
int32_t surfaceQualityFromKeyword(const std::wstring& keyword);

// Maps clip space to the targets' texture space: rows (0.5, 0, 0, 0),
// (0, 0.5, 0, 0), (0, 0, 0.5, 0), (t, t, 0.5, 1). The passes use
// kSurfaceTextureOffset for t (half a texel of a 1024 texture beyond 0.5);
// the surfaces' effect takes that half texel off again and turns v round,
// since its targets keep row 0 on top.
platform::math::Matrix surfaceTextureBias(float t);
constexpr float kSurfaceTextureOffset = 0.50048828125f;

// A sub-pass of a surface pass: no name of its own, quality 0, and the pass
// names (owner's name, word) its objects are asked for.
class SurfaceSubPass : public RenderPass {
public:
    SurfaceSubPass(const std::wstring& owner, const wchar_t* word, int32_t technique, RenderHost* manager);
};

class PlanarSurfacePass : public RenderPass {
public:
    ~PlanarSurfacePass() override;

    // Stores the graph, makes the targets and hands the graph on to the
    // sub-passes.
    void setSceneGraph(SceneGraph* graph) override;
    // A new quality drops the targets and makes them again (which may lower
    // it further on a device that refuses them).
    void setQuality(int32_t newQuality);
    // The water quality is the quality of every surface pass.
    void setWaterQuality(RenderQuality value) override { setQuality(value); }

    bool areTargetsReady() const { return targetsReady; }
    // Edge of the square targets, 0 while there are none.
    uint32_t getTargetEdge() const { return targetEdge; }
    // Target i in the kind's member order; null while there is none.
    std::shared_ptr<platform::gfx::Texture> getTargetTexture(size_t index) const;
    // The surface's world matrix x the camera's view-projection x the bias,
    // for the surface being handled.
    const platform::math::Matrix& getTexProj() const { return texProj; }
    Camera* getCurrentCamera() const { return currentCamera; }

protected:
    PlanarSurfacePass(XMLNode& node, RenderHost* manager, size_t targetCount);

    // Sub-passes are used while this pass is; targets exist while it is.
    void onActivationChanged(const bool& active) override;
    virtual std::vector<RenderPass*> subPasses() = 0;

    void createTargets();
    void releaseTargets();
    // texProj for a surface seen by the camera.
    void aimTextureAt(const BaseObjekt& surface, const Camera& camera);
    // Opens target `index` for drawing and clears it to white, depth 1. The
    // device's scene is closed meanwhile. False when there is no target.
    bool beginTarget(size_t index);
    void endTarget();
    // Clip plane 0 of the device, enabled (or disabled with null). The scene
    // effects clip world positions, so the plane is a world plane: points in
    // front of it (a*x + b*y + c*z + d >= 0) are kept.
    static void setClipPlane(const platform::math::Plane* plane);
    // Draws `pass` through the camera mirrored at the plane into target
    // `index`, with what lies behind the plane clipped away and the cull
    // mode turned round (a mirror image winds the other way).
    void renderMirrored(size_t index, RenderPass& pass, const Camera& camera, const platform::math::Plane& plane);
    // Draws the surface (with the pass's objects that are no surfaces of
    // the kind) through this pass's own objects' draw.
    void compose(Camera* camera, BaseObjekt* surface, const std::vector<BaseObjekt*>& list, bool sorted,
                 bool boundingBoxes);
    virtual bool isSurface(BaseObjekt& object) const = 0;

    // Sets the matrix and the targets on an effect as it is bound, or takes
    // the targets off it as it is let go.
    static void setEffectMatrix(Effect* effect, const char* name, const platform::math::Matrix& value);
    static void setEffectTexture(Effect* effect, const char* name, std::shared_ptr<platform::gfx::Texture> texture);
    static void setEffectBool(Effect* effect, const char* name, bool value);
    static void setEffectFloats(Effect* effect, const char* name, const float* values, uint32_t count);

    bool targetsReady = false;
    Camera* currentCamera = nullptr;
    platform::math::Matrix texProj;
    // One use of each sub-pass while this pass is in use; the kinds end
    // them in their destructors, before their sub-passes go.
    std::vector<PassUse> subPassUses;

private:
    void onDeviceLost();
    void onDeviceReset();

    size_t targetCount;
    uint32_t targetEdge = 0;
    std::vector<std::shared_ptr<platform::gfx::Texture>> textures;
    std::vector<std::shared_ptr<platform::gfx::Surface>> surfaces;
    std::unique_ptr<platform::gfx::RenderToSurface> renderToSurface;
    platform::gfx::Viewport targetViewport;
    bool reopenScene = false;
};

// TYPE "REFLECTION": mirror objects (ReflektionObjekt and kinds of it) with
// one reflection texture, bound as g_ReflectionMap.
class RenderPassReflection : public PlanarSurfacePass {
public:
    // NAME, EVERY_FRAME, EVERY_TICK, TECHNIQUE and QUALITY; the pass names
    // are (name, "COMPOSE").
    RenderPassReflection(XMLNode& node, RenderHost* manager);
    ~RenderPassReflection() override;

    // Per mirror the camera sees: the reflection (not at quality 0), then
    // the mirror drawn with it, each mirror with its own matrix and texture.
    void render(Camera* camera) override;

    RenderPass& getReflectionPass() { return reflectionPass; }
    ReflektionObjekt* getCurrentReflector() const { return currentReflector; }

protected:
    std::vector<RenderPass*> subPasses() override { return {&reflectionPass}; }
    bool isSurface(BaseObjekt& object) const override;

private:
    void bindReflection(RenderPass& pass, Effect* now, Effect* before);

    SurfaceSubPass reflectionPass;
    ReflektionObjekt* currentReflector = nullptr;
};

}  // namespace Orvo
