/*
 * Renders the shadow casters once per depth slice of the viewer's camera, each time into a float
 * texture of its own. createTargets has to succeed before render does anything. For each slice,
 * render narrows the viewer's near and far range, fits the light camera to it, draws and keeps the
 * light matrix; afterwards it puts the viewer's range, the cull mode and the device scene back.
 */
#include "engine/render/pssm_shadow_map_pass.h"

#include <algorithm>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/sun_light_system.h"
#include "platform/gfx/device.h"
#include "platform/gfx/render_to_surface.h"

namespace Orvo {

namespace gfx = platform::gfx;

RenderPassPSSMShadowMap::RenderPassPSSMShadowMap(XMLNode& node, RenderHost* manager)
    : ShadowCasterPass(node, manager), lightCamera(L"") {
    if (const XMLNode* pssm = readSplitSettings(node, split))
        if (const XMLAttribute* a = pssm->findAttribute(L"TOGGLE_CULL")) toggleCull = a->getInt() != 0;
}

RenderPassPSSMShadowMap::~RenderPassPSSMShadowMap() { releaseTargets(); }

// All or nothing: targetsReady is set only after every split has its texture, and a texture that
// fails drops those made before it. An edge of 0 or less is refused before the cast, where a
// negative one would turn huge.
void RenderPassPSSMShadowMap::createTargets() {
    if ((targetsReady && renderToSurface) || useCount == 0) return;
    releaseTargets();
    D3DInterface* d3d = D3DInterface::peekInstance();
    gfx::Device* device = d3d ? d3d->getDevice() : nullptr;
    if (!device || shadowMapSize <= 0) return;
    const auto edge = uint32_t(shadowMapSize);
    if (gfx::failed(
            gfx::RenderToSurface::create(*device, edge, edge, gfx::FMT_R32F, true, gfx::FMT_D24X8, renderToSurface)))
        return;
    for (int32_t i = 0; i < split.splitCount; ++i) {
        std::shared_ptr<gfx::Texture> texture;
        if (gfx::failed(device->createTexture(edge, edge, 1, gfx::USAGE_RENDERTARGET, gfx::FMT_R32F, gfx::POOL_DEFAULT,
                                              texture))) {
            releaseTargets();
            return;
        }
        splitSurfaces.push_back(texture->getSurfaceLevel(0));
        splitTextures.push_back(std::move(texture));
    }
    shadowViewport = device->getViewport();
    shadowViewport.width = edge;
    shadowViewport.height = edge;
    targetsReady = true;
}

void RenderPassPSSMShadowMap::releaseTargets() {
    renderToSurface.reset();
    splitSurfaces.clear();
    splitTextures.clear();
    targetsReady = false;
}

void RenderPassPSSMShadowMap::render(Camera* camera) {
    if (useCount == 0 || !sceneGraph || !targetsReady || !camera) return;
    // The loop below indexes splitSurfaces by slice, so the count may not exceed the maps made.
    split.splitCount = std::min(split.splitCount, int32_t(splitSurfaces.size()));
    lightViewProj.assign(size_t(std::max(split.splitCount, 0)), platform::math::Matrix());

    split.lambda = std::clamp(split.lambda, 0.0f, 1.0f);
    const platform::math::Vector3 sun = sceneGraph->getSunLightSystem().getLightDir();
    ShadowFrame frame;
    if (!openShadowFrame(*camera, split, sun, lightCamera, frame)) return;
    // The light camera stands at eye - lightDirection x LIGHTDIST.
    lightDirection = platform::math::Vector3(-sun.x, -sun.y, -sun.z);
    const double savedNear = frame.savedNear, savedFar = frame.savedFar;
    splitDistances = frame.splitDistances;

    D3DInterface* d3d = D3DInterface::peekInstance();
    gfx::Device* device = d3d ? d3d->getDevice() : nullptr;
    // Direct3D 9 scenes do not nest and renderToSurface opens its own, so an open scene is closed
    // first. The success of endScene tells whether one must be reopened at the end.
    const bool sceneWasOpen = device && gfx::succeeded(device->endScene());
    if (toggleCull && device) d3d->toggleCullMode();
    for (int32_t i = split.splitCount - 1; i >= 0; --i) {
        const double sliceNear = splitDistances[size_t(i)];
        // The far side reaches one unit into the next slice: distances 1, 20, 100 give slice 1 the
        // range 20 to 101 and slice 0 the range 1 to 21.
        const double sliceFar = double(splitDistances[size_t(i) + 1]) + 1.0;
        camera->setNearFar(sliceNear, sliceFar);
        camera->refreshMatrices();
        fitLightToSlice(lightCamera, *camera, sliceNear, sliceFar, split.zMinOffset);
        if (device && gfx::succeeded(renderToSurface->beginScene(splitSurfaces[size_t(i)], &shadowViewport))) {
            device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
            drawCasters(lightCamera);
            renderToSurface->endScene(0);
        }
        lightViewProj[size_t(i)] = lightCamera.getViewMatrix() * lightCamera.getProjection();
    }
    if (toggleCull && device) d3d->toggleCullMode();
    // Without this the viewer's camera would keep the range of slice 0, the last one drawn.
    camera->setNearFar(savedNear, savedFar);
    camera->refreshMatrices();
    if (sceneWasOpen) device->beginScene();
}

}  // namespace Orvo
