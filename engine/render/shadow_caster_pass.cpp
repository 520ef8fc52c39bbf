#include "engine/render/shadow_caster_pass.h"

#include "engine/render/shadow_pass.h"
#include "engine/scene/scene_graph.h"

namespace Orvo {

bool ShadowCasterPass::openShadowFrame(Camera& camera, const SplitSettings& split,
                                       const platform::math::Vector3& lightDirection, LookAtCamera& lightCamera,
                                       ShadowFrame& frame) {
    std::vector<BaseObjekt*> list;
    sceneGraph->getRenderList(camera, list, &passNames, true);
    if (list.empty()) return false;
    RenderSettings settings;
    settings.fixedList = list;
    settings.useFixedList = true;
    settings.drawBoundingBoxes = true;
    copyRenderSettings(settings);

    camera.getNearFar(frame.savedNear, frame.savedFar);
    placeLightCamera(lightCamera, camera.getEyePosition(), lightDirection, split.lightDist, split.lightFov);
    frame.splitDistances =
        computeSplitDistances(split.splitCount, split.lambda, float(frame.savedNear), float(frame.savedFar));
    return true;
}

}  // namespace Orvo
