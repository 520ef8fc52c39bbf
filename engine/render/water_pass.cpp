/*
 * Draws the water objects the camera sees, one after another, with images made for each of them.
 * For a surface, render fills the reflection, depth and refraction targets as far as the quality
 * asks and then composes it. The targets are reused from surface to surface, so one must be
 * composed before the next overwrites them. Effects get their inputs through signals: bindTargets
 * serves this pass, and bindWaterDepth serves the depth sub-pass from the object and camera that
 * render stored.
 */
#include "engine/render/water_pass.h"

#include "engine/render/pass_targets.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/water_objekt.h"
#include "platform/gfx/device.h"

namespace Orvo {
namespace {

// A profiling event around a scope, while the device has markers on.
class WaterPassEvent {
public:
    // device_ is kept only when an event was really begun, so the destructor closes exactly what
    // was opened, even if markers are switched in between.
    explicit WaterPassEvent(const wchar_t* name) {
        D3DInterface* d3d = D3DInterface::peekInstance();
        device_ = d3d ? d3d->getDevice() : nullptr;
        if (device_ && device_->markersEnabled())
            device_->beginEvent(0xFFFFFFFFu, name);
        else
            device_ = nullptr;
    }
    ~WaterPassEvent() {
        if (device_) device_->endEvent();
    }
    WaterPassEvent(const WaterPassEvent&) = delete;
    WaterPassEvent& operator=(const WaterPassEvent&) = delete;

private:
    platform::gfx::Device* device_;
};

}  // namespace

// The base class is built before the members, so getName() is ready when the sub-passes ask for
// it.
RenderPassWater::RenderPassWater(XMLNode& node, RenderHost* manager)
    : PlanarSurfacePass(node, manager, 3),
      reflectionPass(getName(), L"REFLECTION", T_DIFFUSE, manager),
      refractionPass(getName(), L"REFRACTION", T_DIFFUSE, manager),
      waterDepthPass(getName(), L"DEPTH", T_DEPTH_WATER, manager) {
    technique = T_DIFFUSE;
    passNames.push_back(L"WATER");
    onEffectChanged.connect(this, &RenderPassWater::bindTargets);
    waterDepthPass.onEffectChanged.connect(this, &RenderPassWater::bindWaterDepth);
}

RenderPassWater::~RenderPassWater() {
    // The sub-passes are members and die after this body, so their uses and signal links are
    // dropped while they still exist.
    subPassUses.clear();
    onEffectChanged.disconnect_all();
    waterDepthPass.onEffectChanged.disconnect_all();
}

bool RenderPassWater::isSurface(BaseObjekt& object) const { return dynamic_cast<WaterObjekt*>(&object) != nullptr; }

void RenderPassWater::bindTargets(RenderPass& pass, Effect* now, Effect* before) {
    if (&pass != this) return;
    // The order must follow the Target enum, because the loop below uses one index for both the
    // name and getTargetTexture.
    static const char* const names[3] = {"g_ReflectionMap", "g_RefractionMap", "g_DepthMap"};
    if (now) {
        setEffectMatrix(now, "g_TexProj", texProj);
        // Quality 0 turns both flags off and quality 1 leaves the reflection alone; a missing
        // target texture turns its flag off too.
        setEffectBool(now, "g_useReflectionMap", getTargetTexture(REFLECTION_TARGET) != nullptr && quality != 0);
        // The depth and refraction images are drawn from quality 2 on only.
        setEffectBool(now, "g_useRefractionMap",
                      getTargetTexture(REFRACTION_TARGET) != nullptr && (quality == 2 || quality == 3));
        for (size_t i = 0; i < 3; ++i) setEffectTexture(now, names[i], getTargetTexture(i));
    } else {
        // No effect follows, so the last one lets go of the textures: they become render targets
        // again for the next surface and must not stay bound as inputs.
        for (const char* name : names) setEffectTexture(before, name, nullptr);
        setEffectBool(before, "g_useReflectionMap", false);
        setEffectBool(before, "g_useRefractionMap", false);
    }
}

void RenderPassWater::bindWaterDepth(RenderPass& pass, Effect* now, Effect*) {
    // Until render has met its first water object there is nothing to read the height from.
    if (&pass != &waterDepthPass || !now || !currentWater || !currentCamera) return;
    const float height = currentWater->getPosition()->y;
    setEffectFloats(now, "g_fWaterHeight", &height, 1);
    setEffectFloats(now, "g_MaxWaterRefracDepth", currentWater->getMaxRefractDepth(), 1);
    const platform::math::Vector3 eye = currentCamera->getPosition();
    const float position[3] = {eye.x, eye.y, eye.z};
    setEffectFloats(now, "g_CameraPos", position, 3);
}

void RenderPassWater::render(Camera* camera) {
    if (useCount == 0 || !sceneGraph || !camera) return;
    WaterPassEvent whole(L"RenderPassWater::render");
    std::vector<BaseObjekt*> list;
    sceneGraph->getRenderList(*camera, list, &passNames, false);
    currentCamera = camera;
    for (BaseObjekt* object : list) {
        auto* water = dynamic_cast<WaterObjekt*>(object);
        if (!water) continue;
        // Has to be set before the sub-passes run, since bindWaterDepth reads it while
        // waterDepthPass renders.
        currentWater = water;
        aimTextureAt(*water, *camera);
        if (quality != 0) {
            WaterPassEvent e(L"RenderPassWater::Reflections");
            renderMirrored(REFLECTION_TARGET, reflectionPass, *camera, *water->getReflectionPlane());
        }
        if (quality == 2 || quality == 3) {
            // Both images share these settings; only the sorting differs, so it is set anew before
            // each copy.
            RenderSettings settings;
            settings.cameraPosition = camera->getPosition();
            settings.useCameraPosition = true;
            {
                WaterPassEvent e(L"RenderPassWater::Depth");
                if (beginTarget(DEPTH_TARGET)) {
                    // What lies under the surface only, seen by the camera itself.
                    setClipPlane(water->getRefractionPlane());
                    settings.sortObjects = false;
                    waterDepthPass.copyRenderSettings(settings);
                    waterDepthPass.render(camera);
                    endTarget();
                }
            }
            {
                WaterPassEvent e(L"RenderPassWater::Refraction");
                if (beginTarget(REFRACTION_TARGET)) {
                    setClipPlane(water->getRefractionPlane());
                    settings.sortObjects = true;
                    refractionPass.copyRenderSettings(settings);
                    refractionPass.render(camera);
                    endTarget();
                }
            }
            // Done even when neither target could be begun, so that the plane does not cut the
            // composed water.
            setClipPlane(nullptr);
        }
        WaterPassEvent e(L"RenderPassWater::Compose");
        compose(camera, water, list, false, false);
    }
}

}  // namespace Orvo
