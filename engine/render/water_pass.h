#pragma once
// TYPE "WATER": water objects (WaterObjekt and its kinds: ice, mirrors)
// drawn with up to three images of their own: the reflection (the scene
// mirrored at the surface), and from quality 2 on the depth of what lies
// under the surface and the refraction (the scene under it), bound as
// g_ReflectionMap, g_RefractionMap and g_DepthMap.

#include <cstdint>
#include <vector>

#include "engine/render/reflection_pass.h"

namespace Orvo {

class WaterObjekt;

class RenderPassWater : public PlanarSurfacePass {
public:
    // Target order of getTargetTexture.
    enum Target : size_t { REFLECTION_TARGET = 0, REFRACTION_TARGET = 1, DEPTH_TARGET = 2 };

    // NAME, EVERY_FRAME, EVERY_TICK and QUALITY; the technique is always
    // T_DIFFUSE and the pass names are (name, "WATER").
    RenderPassWater(XMLNode& node, RenderHost* manager);
    ~RenderPassWater() override;

    // Per water object the camera sees: the reflection (quality 1 and up),
    // the depth and refraction images (qualities 2 and 3), then the water
    // drawn with them.
    void render(Camera* camera) override;

    RenderPass& getReflectionPass() { return reflectionPass; }
    RenderPass& getRefractionPass() { return refractionPass; }
    RenderPass& getWaterDepthPass() { return waterDepthPass; }
    WaterObjekt* getCurrentWater() const { return currentWater; }

protected:
    std::vector<RenderPass*> subPasses() override { return {&reflectionPass, &refractionPass, &waterDepthPass}; }
    bool isSurface(BaseObjekt& object) const override;

private:
    void bindTargets(RenderPass& pass, Effect* now, Effect* before);
    // The depth sub-pass's effects learn the water's height, its deepest
    // refraction and the eye.
    void bindWaterDepth(RenderPass& pass, Effect* now, Effect* before);

    SurfaceSubPass reflectionPass;
    SurfaceSubPass refractionPass;
    SurfaceSubPass waterDepthPass;
    WaterObjekt* currentWater = nullptr;
};

}  // namespace Orvo
