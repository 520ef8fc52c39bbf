/*
 * Places and fits the sun's light camera and draws shadow casters for the passes built on it. A
 * frame begins with openShadowFrame, which fixes the receivers and records the viewer's depth
 * range; for a slice, fitLightToSlice must then run before drawCasters, which draws from wherever
 * the light camera stands.
 */
#include "engine/render/shadow_caster_pass.h"

#include "engine/scene/camera.h"
#include "engine/scene/light_fitting.h"
#include "engine/scene/scene_graph.h"

namespace Orvo {

using platform::math::Vector3;

void placeLightCamera(LookAtCamera& light, const Vector3& viewerEye, const Vector3& towardsSun, float lightDist,
                      float fovDegrees) {
    light.setAspect(1.0f);
    light.setFov(fovDegrees);
    light.setUp(lightCameraUp(towardsSun));
    // The distance equals lightDist only for a unit-length towardsSun: an eye at (0, 10, 0), a sun
    // straight up and lightDist 10000 put the light at (0, 10010, 0).
    light.setEyePosition(viewerEye + towardsSun * lightDist);
    light.setLookAt(viewerEye);
    light.refreshMatrices();
}

void fitLightToSlice(LookAtCamera& light, const Camera& viewer, double sliceNear, double sliceFar, float zMinOffset) {
    light.setNearFar(sliceNear + double(zMinOffset), sliceFar);
    light.focusOnCamera(viewer);
}

bool ShadowCasterPass::openShadowFrame(Camera& camera, const SplitSettings& split,
                                       const platform::math::Vector3& towardsSun, LookAtCamera& lightCamera,
                                       ShadowFrame& frame) {
    std::vector<BaseObjekt*> list;
    sceneGraph->getRenderList(camera, list, &passNames, true);
    if (list.empty()) return false;
    RenderSettings settings;
    settings.fixedList = list;
    settings.useFixedList = true;
    settings.drawBoundingBoxes = true;
    copyRenderSettings(settings);

    // Recorded before any slice narrows the camera, because the caller restores the range from
    // here.
    camera.getNearFar(frame.savedNear, frame.savedFar);
    placeLightCamera(lightCamera, camera.getEyePosition(), towardsSun, split.lightDist, split.lightFov);
    frame.splitDistances =
        computeSplitDistances(split.splitCount, split.lambda, float(frame.savedNear), float(frame.savedFar));
    return true;
}

void ShadowCasterPass::drawCasters(LookAtCamera& lightCamera) {
    // useFixedList stays false, so the depth pass gathers its own objects for the light camera and
    // is not limited to the receivers the viewer sees.
    RenderSettings casters;
    casters.sortObjects = false;
    casters.cameraPosition = lightCamera.getEyePosition();
    casters.useCameraPosition = true;
    depthPass.copyRenderSettings(casters);
    depthPass.render(&lightCamera);
}

}  // namespace Orvo
