#include "engine/render/shadow_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/base_objekt.h"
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

void placeLightCamera(LookAtCamera& light, const Vector3& viewerEye, const Vector3& lightTravel, float lightDist,
                      float fovDegrees) {
    light.setAspect(1.0f);
    light.setFov(fovDegrees);
    const Vector3 direction = platform::math::vec3Normalize(lightTravel);
    const bool vertical = std::fabs(direction.y) > 0.999f;
    light.setUp(vertical ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 1.0f, 0.0f));
    light.setEyePosition(viewerEye - lightTravel * lightDist);
    light.setLookAt(viewerEye);
    light.refreshMatrices();
}

void ShadowLightCamera::setOrthoBox(const AABB& box) {
    // A box without extent on an axis (a broken viewer) would divide by
    // zero: it gets a sliver of a unit instead.
    orthoBox = box;
    constexpr float kThinnest = 1e-3f;
    if (!(orthoBox.max.x - orthoBox.min.x >= kThinnest)) orthoBox.max.x = orthoBox.min.x + kThinnest;
    if (!(orthoBox.max.y - orthoBox.min.y >= kThinnest)) orthoBox.max.y = orthoBox.min.y + kThinnest;
    if (!(orthoBox.max.z - orthoBox.min.z >= kThinnest)) orthoBox.max.z = orthoBox.min.z + kThinnest;
    orthoSet = true;
    // setNearFar rebuilds the projection, from the box now.
    setNearFar(orthoBox.min.z, orthoBox.max.z);
}

void ShadowLightCamera::updateProjection() {
    if (!orthoSet) {
        LookAtCamera::updateProjection();
        return;
    }
    projection = platform::math::matrixOrthoOffCenterLH(orthoBox.min.x, orthoBox.max.x, orthoBox.min.y, orthoBox.max.y,
                                                        orthoBox.min.z, orthoBox.max.z);
    projectionDirty = true;
    refreshMatrices();
}

AABB fitLightBox(const Matrix& lightView, const Camera& viewer, const std::vector<AABB>& casterBoxes, float margin) {
    constexpr float kHuge = std::numeric_limits<float>::max();
    AABB box(Vector3(kHuge, kHuge, kHuge), Vector3(-kHuge, -kHuge, -kHuge));
    // The viewer's frustum corners: depth 0 and 1 of its clip space at the
    // four corners, back into the world and on into the light's view.
    const Matrix toLight = viewer.getInverseViewProjection() * lightView;
    for (int i = 0; i < 8; ++i) {
        const Vector3 clip(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : 0.0f);
        box.extend(platform::math::vec3TransformCoord(clip, toLight));
    }
    if (box.min.x > box.max.x) return AABB();
    float nearest = box.min.z;
    for (const AABB& caster : casterBoxes) {
        Vector3 corners[8];
        caster.getCorners(corners);
        AABB seen(Vector3(kHuge, kHuge, kHuge), Vector3(-kHuge, -kHuge, -kHuge));
        for (const Vector3& corner : corners) seen.extend(platform::math::vec3TransformCoord(corner, lightView));
        const bool overlaps = seen.max.x >= box.min.x && seen.min.x <= box.max.x && seen.max.y >= box.min.y &&
                              seen.min.y <= box.max.y && seen.min.z <= box.max.z;
        if (overlaps && std::isfinite(seen.min.z)) nearest = std::min(nearest, seen.min.z);
    }
    box.min = Vector3(box.min.x - margin, box.min.y - margin, nearest - margin);
    box.max = Vector3(box.max.x + margin, box.max.y + margin, box.max.z + margin);
    return box;
}

void collectCasterBoxes(const SceneGraph& graph, const std::vector<std::wstring>& passPath, std::vector<AABB>& out) {
    std::vector<BaseObjekt*> objects;
    graph.getRoot().collectAll(objects);
    for (BaseObjekt* object : objects) {
        if (!object || !object->isEnabledInPass(passPath)) continue;
        if (const AABB* box = object->getBoundingBox()) out.push_back(*box);
    }
}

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

RenderPassShadow::RenderPassShadow(XMLNode& node, RenderManager* manager)
    : ShadowCasterPass(node, manager), shadowCamera(L""), lightCamera(L"") {
    passNames.push_back(L"RECEIVE");
    if (const XMLAttribute* a = node.findAttribute(L"SHADOW_QUALITY"))
        quality = shadowQualityFromKeyword(a->copyValue());
    if (const XMLAttribute* a = node.findAttribute(L"SHADOWCAMERA_ZOOM")) shadowCamera.setZoom(a->getDouble());
    if (const XMLAttribute* a = node.findAttribute(L"SHADOWCAMERA_DIST")) shadowCamera.setDistance(a->getDouble());
    if (const XMLNode* pssm = readSplitSettings(node, split))
        if (const XMLAttribute* a = pssm->findAttribute(L"ENABLE")) pssmEnable = a->getInt() != 0;
    onEffectChanged.connect(this, &RenderPassShadow::bindShadowValues);
}

RenderPassShadow::~RenderPassShadow() { releaseTargets(); }

void RenderPassShadow::setSceneGraph(SceneGraph* graph) {
    ShadowCasterPass::setSceneGraph(graph);
    createTargets();
}

void RenderPassShadow::setShadowQuality(int32_t value) {
    if (value == quality) return;
    quality = value;
    releaseTargets();
    createTargets();
}

void RenderPassShadow::createTargets() {
    if (targetsReady || useCount == 0) return;
    if (quality <= 0) {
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
    if (const gfx::ParameterHandle h = fx->getParameterByName("g_ViewToLightProj")) fx->setMatrix(h, viewToLightProj);
    if (const gfx::ParameterHandle h = fx->getParameterByName("g_ShadowTexture")) fx->setTexture(h, targets.texture);
}

void RenderPassShadow::render(Camera* camera) {
    if (useCount == 0 || !sceneGraph || !camera) return;
    gfx::Device* device = shadowPassDevice();
    if (!targetsReady || quality == 0 || !targets.renderToSurface) {
        RenderSettings unshadowed;
        unshadowed.drawBoundingBoxes = true;
        copyRenderSettings(unshadowed);
        technique = T_DIFFUSE;
        RenderPass::render(camera);
        technique = T_SHADOW;
        return;
    }

    std::vector<BaseObjekt*> receivers;
    sceneGraph->getRenderList(*camera, receivers, &passNames, true);
    if (receivers.empty()) return;
    RenderSettings compose;
    compose.fixedList = receivers;
    compose.useFixedList = true;
    compose.drawBoundingBoxes = true;
    copyRenderSettings(compose);

    double savedNear = 0.0, savedFar = 0.0;
    camera->getNearFar(savedNear, savedFar);
    placeLightCamera(lightCamera, camera->getEyePosition(), sceneGraph->getSunLightSystem().getLightDir(),
                     split.lightDist, split.lightFov);
    const std::vector<float> d =
        computeSplitDistances(split.splitCount, split.lambda, float(savedNear), float(savedFar));
    std::vector<AABB> casterBoxes;
    collectCasterBoxes(*sceneGraph, depthPass.getPassNames(), casterBoxes);

    for (int32_t i = split.splitCount - 1; i >= 0; --i) {
        const double sliceNear = d[size_t(i)];
        const double sliceFar = double(d[size_t(i) + 1]) + 1.0;
        // The map is drawn outside the device's scene, which comes back
        // only when it was open.
        const bool sceneWasOpen = device && gfx::succeeded(device->endScene());
        camera->setNearFar(sliceNear, sliceFar);
        camera->refreshMatrices();
        lightCamera.setOrthoBox(fitLightBox(lightCamera.getViewMatrix(), *camera, casterBoxes));

        if (device && gfx::succeeded(targets.renderToSurface->beginScene(targets.surface, &shadowViewport))) {
            device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
            D3DInterface::getInstance().toggleCullMode();
            RenderSettings casters;
            casters.sortObjects = false;
            casters.cameraPosition = lightCamera.getEyePosition();
            casters.useCameraPosition = true;
            depthPass.copyRenderSettings(casters);
            depthPass.render(&lightCamera);
            D3DInterface::getInstance().toggleCullMode();
            targets.renderToSurface->endScene(0);
        }
        if (sceneWasOpen) device->beginScene();

        camera->setNearFar(savedNear, savedFar);
        camera->refreshMatrices();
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
            device->setRenderState(gfx::RS_CLIPPLANEENABLE, 3);
        }
        RenderPass::render(camera);
        if (device) {
            device->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
            device->setRenderState(gfx::RS_CLIPPING, 0);
        }
    }
    camera->setNearFar(savedNear, savedFar);
    camera->refreshMatrices();
}

}  // namespace Orvo
