/*
 * Draws the shadow receivers slice by slice, each time after rendering a depth map of the casters
 * from the sun's side. Use, quality, scene graph and device changes decide whether the targets
 * exist; without them render falls back to diffuse drawing. The base class's drawing reports
 * effect changes to bindShadowValues, which reads the map, matrix and light projection from
 * members, so render must fill these before calling the base. One map serves all slices and is
 * overwritten for each.
 */
#include "engine/render/shadow_pass.h"

#include <cmath>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/sun_light_system.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Plane;
using platform::math::Vector3;
namespace gfx = platform::gfx;

namespace {

gfx::Device* shadowPassDevice() {
    D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d ? d3d->getDevice() : nullptr;
}

}  // namespace

// Changes the camera for a moment and puts its distances back, refreshing the matrices both times
// so that neither the planes nor later drawing use stale ones.
void slicePlanes(Camera& camera, double nearDistance, double farDistance, Plane& nearPlane, Plane& farPlane) {
    double savedNear = 0.0, savedFar = 0.0;
    camera.getNearFar(savedNear, savedFar);
    camera.setNearFar(nearDistance, farDistance);
    camera.refreshMatrices();
    nearPlane = camera.getFrustumPlane(4);
    farPlane = camera.getFrustumPlane(5);
    camera.setNearFar(savedNear, savedFar);
    camera.refreshMatrices();
}

RenderPassShadow::RenderPassShadow(XMLNode& node, RenderHost* manager)
    : ShadowCasterPass(node, manager), shadowCamera(L""), lightCamera(L"") {
    // openShadowFrame gathers objects by these names, so this word selects the receivers; the
    // depth pass has its own list with CAST.
    passNames.push_back(L"RECEIVE");
    if (const XMLAttribute* a = node.findAttribute(L"SHADOW_QUALITY"))
        quality = shadowQualityFromKeyword(a->copyValue());
    if (const XMLAttribute* a = node.findAttribute(L"SHADOWCAMERA_ZOOM")) shadowCamera.setZoom(a->getDouble());
    if (const XMLAttribute* a = node.findAttribute(L"SHADOWCAMERA_DIST")) shadowCamera.setDistance(a->getDouble());
    if (const XMLNode* pssm = readSplitSettings(node, split))
        if (const XMLAttribute* a = pssm->findAttribute(L"ENABLE")) pssmEnable = a->getInt() != 0;
    // The signal comes before the new effect begins, so the values are in place when it starts.
    // The depth pass is a separate object and does not trigger this handler.
    onEffectChanged.connect(this, &RenderPassShadow::bindShadowValues);
}

RenderPassShadow::~RenderPassShadow() { releaseTargets(); }

void RenderPassShadow::setSceneGraph(SceneGraph* graph) {
    ShadowCasterPass::setSceneGraph(graph);
    createTargets();
}

void RenderPassShadow::setShadowQuality(RenderQuality value) {
    if (value == quality) return;
    quality = value;
    // Releasing comes first because createTargets returns at once while targetsReady is set. Out
    // of use, only the quality is stored and the targets wait for the next use.
    releaseTargets();
    createTargets();
}

void RenderPassShadow::createTargets() {
    // Several paths lead here, among them activation, a new graph and a device reset, so a
    // repeated call must do nothing.
    if (targetsReady || useCount == 0) return;
    if (quality <= 0) {
        // Quality 0 counts as ready although no map exists, which is why render tests the quality
        // and the surface helper as well.
        targetsReady = true;
        return;
    }
    gfx::Device* device = shadowPassDevice();
    if (!device) return;
    // The quality made is the one asked for or the highest lower one the
    // device holds; 0 means drawing without shadows.
    quality = createShadowTargets(*device, quality, targets);
    if (quality > 0) {
        shadowViewport = device->getViewport();
        shadowViewport.width = targets.edge;
        shadowViewport.height = targets.edge;
    }
    targetsReady = true;
}

void RenderPassShadow::releaseTargets() {
    targets = ShadowTargets{};
    targetsReady = false;
}

void RenderPassShadow::bindShadowValues(RenderPass&, Effect* bound, Effect*) {
    gfx::Effect* fx = bound ? bound->getD3DXEffect() : nullptr;
    if (!fx) return;
    // Each parameter is optional; an effect that lacks one is left without it.
    if (const gfx::ParameterHandle h = fx->getParameterByName("g_ViewToLightProj")) fx->setMatrix(h, viewToLightProj);
    if (const gfx::ParameterHandle h = fx->getParameterByName("g_ShadowTexture")) fx->setTexture(h, targets.texture);
    if (const gfx::ParameterHandle h = fx->getParameterByName("g_ShadowDepthScale"))
        fx->setFloat(h, lightCamera.getProjection().m[2][2]);
}

void RenderPassShadow::render(Camera* camera) {
    if (useCount == 0 || !sceneGraph || !camera) return;
    gfx::Device* device = shadowPassDevice();
    if (!targetsReady || quality == 0 || !targets.renderToSurface) {
        RenderSettings unshadowed;
        unshadowed.drawBoundingBoxes = true;
        copyRenderSettings(unshadowed);
        // Holds only for this one drawing. The qualified call runs the base version, where a plain
        // render call would enter this override again.
        technique = T_DIFFUSE;
        RenderPass::render(camera);
        technique = T_SHADOW;
        return;
    }

    ShadowFrame frame;
    // Leaves before the viewer's camera has been altered, so nothing needs restoring.
    if (!openShadowFrame(*camera, split, sceneGraph->getSunLightSystem().getLightDir(), lightCamera, frame)) return;
    const double savedNear = frame.savedNear, savedFar = frame.savedFar;
    const std::vector<float>& d = frame.splitDistances;

    // The map holds one slice at a time, so each slice's receivers must be drawn before the next
    // pass of the loop overwrites it.
    for (int32_t i = split.splitCount - 1; i >= 0; --i) {
        const double sliceNear = d[size_t(i)];
        // The extra unit makes neighbouring slices overlap: borders 1, 30.25 and 100 give 30.25 to
        // 101 and then 1 to 31.25, so no gap opens at the seam.
        const double sliceFar = double(d[size_t(i) + 1]) + 1.0;
        // The map is drawn outside the device's scene, which comes back
        // only when it was open.
        const bool sceneWasOpen = device && gfx::succeeded(device->endScene());
        // The viewer is narrowed first because the light is fitted to its frustum as it stands.
        camera->setNearFar(sliceNear, sliceFar);
        camera->refreshMatrices();
        fitLightToSlice(lightCamera, *camera, sliceNear, sliceFar, split.zMinOffset);

        if (device && gfx::succeeded(targets.renderToSurface->beginScene(targets.surface, &shadowViewport))) {
            // White is 1.0 in the float map, the same as the cleared depth, so texels that no
            // caster covers hold the farthest value.
            device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
            D3DInterface::getInstance().toggleCullMode();
            drawCasters(lightCamera);
            // The second toggle cancels the first; the two must stay paired or the receivers would
            // be drawn with the casters' cull mode.
            D3DInterface::getInstance().toggleCullMode();
            targets.renderToSurface->endScene(0);
        }
        if (sceneWasOpen) device->beginScene();

        // Receivers are drawn with the full depth range, so all slices share one projection and
        // their depths stay comparable.
        camera->setNearFar(savedNear, savedFar);
        camera->refreshMatrices();
        // Reads left to right: viewer's view space to world, world to light view, light view to
        // light clip space.
        viewToLightProj = camera->getCameraMatrix() * lightCamera.getViewMatrix() * lightCamera.getProjection();

        // The scene's effects clip in world space: the slice's own near and
        // far planes keep what lies in the slice.
        Plane planes[2];
        slicePlanes(*camera, sliceNear, sliceFar, planes[0], planes[1]);
        if (device) {
            for (uint32_t p = 0; p < 2; ++p) {
                const float plane[4] = {planes[p].a, planes[p].b, planes[p].c, planes[p].d};
                device->setClipPlane(p, plane);
            }
            device->setRenderState(gfx::RS_CLIPPING, 1);
            // The value 3 sets bits 0 and 1, one for each of the two planes set above.
            device->setRenderState(gfx::RS_CLIPPLANEENABLE, 3);
        }
        RenderPass::render(camera);
        if (device) {
            // Switched off within the loop so that the next slice's casters are not cut by this
            // slice's planes.
            device->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
            device->setRenderState(gfx::RS_CLIPPING, 0);
        }
    }
    camera->setNearFar(savedNear, savedFar);
    camera->refreshMatrices();
}

}  // namespace Orvo
