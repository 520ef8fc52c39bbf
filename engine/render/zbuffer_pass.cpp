/*
 * Draws the camera's view as linear depth into a square target, copies it to system memory on
 * demand and unprojects single points from it. createTargets must have run before render does
 * anything; setSceneGraph and a device reset call it. render marks the copy as outdated, and
 * readDepthTexture refreshes it at the next request, so the costly read-back is paid only when
 * somebody asks. getWorldPoint runs the whole chain: render if wanted, read back, then unproject
 * with the saved matrices.
 */
#include "engine/render/zbuffer_pass.h"

#include "engine/render/depth_point.h"
#include "engine/render/linear_depth_pass.h"
#include "engine/render/pass_targets.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_graph.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "platform/math/color.h"
#include "platform/os/clock.h"

namespace Orvo {
namespace {

platform::gfx::Device* zbufferPassDevice() {
    D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d ? d3d->getDevice() : nullptr;
}

}  // namespace

RenderPassZBuffer::RenderPassZBuffer(RenderHost* manager) : RenderPass(L"ZBUFFER", T_DEPTH_LINEAR, 3, manager) {
    everyFrame = 1;
    everyTick = 250;
    readbackTexture.setName(L"ZBUFFER_READBACK");
    onEffectChanged.connect(this, &RenderPassZBuffer::onEffectBound);
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.connect(this, &RenderPassZBuffer::onDeviceLost);
        d3d->onDeviceReset.connect(this, &RenderPassZBuffer::onDeviceReset);
    }
}

RenderPassZBuffer::~RenderPassZBuffer() {
    // Asked for again instead of stored, because the interface may be gone by the time the pass is
    // destroyed.
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.disconnect(this);
        d3d->onDeviceReset.disconnect(this);
    }
    releaseDeviceTargets();
    readbackTexture.release(true);
    onDepthTexture.disconnect_all();
}

void RenderPassZBuffer::onEffectBound(RenderPass&, Effect* now, Effect*) {
    // render fills depthRange before it draws, so an effect bound during the draw gets the near
    // and far of that camera.
    if (now) setDepthRange(now, depthRange[0], depthRange[1]);
}

uint32_t RenderPassZBuffer::getEdge() const { return depthTexture ? depthTexture->width() : 0; }

void RenderPassZBuffer::setSceneGraph(SceneGraph* graph) {
    RenderPass::setSceneGraph(graph);
    createTargets();
}

// Direct3D wants default-pool resources released before a device reset. The system-memory copy is
// left alone, and clearing targetsReady lets createTargets run again.
void RenderPassZBuffer::releaseDeviceTargets() {
    renderToSurface.reset();
    depthSurface.reset();
    depthTexture.reset();
    targetsReady = false;
}

void RenderPassZBuffer::onDeviceLost() { releaseDeviceTargets(); }

void RenderPassZBuffer::onDeviceReset() { createTargets(); }

void RenderPassZBuffer::createTargets() {
    using namespace platform::gfx;
    if (targetsReady) return;
    D3DInterface* d3d = D3DInterface::peekInstance();
    Device* device = d3d ? d3d->getDevice() : nullptr;
    if (!device) return;
    // The picture the depth stands for: the back buffer (in a window it is
    // smaller than the display mode).
    uint32_t displayWidth = d3d->getWidth(), displayHeight = d3d->getHeight();
    if (const std::shared_ptr<Surface> back = device->getBackBuffer()) {
        displayWidth = back->width();
        displayHeight = back->height();
    }
    // Each failed try lowers the quality by one and starts afresh. From quality 3 that makes at
    // most three tries; at 0 the pass goes on without a depth texture.
    for (;;) {
        releaseDeviceTargets();
        if (quality <= 0) break;
        const uint32_t edge = targetEdgeForQuality(quality, displayWidth, displayHeight);
        std::shared_ptr<Texture> texture;
        std::shared_ptr<Surface> surface;
        std::unique_ptr<RenderToSurface> target;
        // The results stay in locals until all three steps have worked, so a half-made set never
        // reaches the members.
        if (succeeded(device->createTexture(edge, edge, 0, USAGE_RENDERTARGET | USAGE_AUTOGENMIPMAP, FMT_L16,
                                            POOL_DEFAULT, texture)) &&
            (surface = texture->getSurfaceLevel(0)) &&
            succeeded(RenderToSurface::create(*device, edge, edge, FMT_L16, true, FMT_D24X8, target))) {
            depthTexture = std::move(texture);
            depthSurface = std::move(surface);
            renderToSurface = std::move(target);
            // Starting from the device's viewport keeps the values of the fields that are not set
            // here.
            targetViewport = device->getViewport();
            targetViewport.x = 0;
            targetViewport.y = 0;
            targetViewport.width = edge;
            targetViewport.height = edge;
            break;
        }
        --quality;
    }
    // True even without a texture: it means the attempt is over, so setSceneGraph does not try
    // again until releaseDeviceTargets clears it.
    targetsReady = true;
    // The CPU copy is kept over a device reset while its size still fits:
    // the new depth texture holds nothing yet, so no read-back is due.
    const uint32_t edge = getEdge();
    const std::shared_ptr<Texture>& kept = readbackTexture.peekD3DTexture();
    if (edge == 0 || (kept && kept->width() == edge)) return;
    readbackTexture.create(edge, edge, 1, 0, FMT_L16, POOL_SYSTEMMEM);
    readbackPending = true;
}

void RenderPassZBuffer::render(Camera* camera) {
    if (!targetsReady || !camera) return;
    const uint32_t now = platform::os::tickCount();
    // The last image is reused only if no render is forced, both matrices match bit for bit and it
    // is younger than everyTick: with 250, an unmoved camera returns at 249 ms and draws at 250.
    // An everyFrame of 0 turns the reuse off.
    if (!forceRender && haveLastCamera && sameBits(camera->getProjection(), lastProjection) &&
        sameBits(camera->getCameraMatrix(), lastCameraMatrix) && now - lastTick < everyTick && everyFrame != 0)
        return;
    readbackPending = true;
    double nearValue = 0.0, farValue = 0.0;
    camera->getNearFar(nearValue, farValue);
    depthRange[0] = float(nearValue);
    depthRange[1] = float(farValue);
    if (renderToSurface && sceneGraph) {
        RenderSettings settings;
        sceneGraph->getVisibleObjects(*camera, settings.fixedList);
        settings.useFixedList = true;
        settings.sortObjects = true;
        settings.switchAlphaBlending = true;
        settings.drawBoundingBoxes = false;
        settings.useCameraPosition = false;
        copyRenderSettings(settings);
        platform::gfx::Device* device = zbufferPassDevice();
        if (device && platform::gfx::succeeded(renderToSurface->beginScene(depthSurface, &targetViewport))) {
            // White is 1.0 in the L16 target, so places where nothing is drawn read as the
            // greatest depth.
            device->clear(0, nullptr, platform::gfx::CLEAR_TARGET | platform::gfx::CLEAR_ZBUFFER, 0xffffffffu, 1.0f, 0);
            RenderPass::render(camera);
            renderToSurface->endScene(0);
            ++renderCount;
        }
    }
    // Kept for the reuse test above and for getWorldPoint, which needs the matrices the image was
    // drawn with even if the camera has moved since.
    lastCameraMatrix = camera->getCameraMatrix();
    lastProjection = camera->getProjection();
    haveLastCamera = true;
    lastTick = now;
}

Texture2D& RenderPassZBuffer::readDepthTexture() {
    // Without a depth surface the request stays pending and the caller gets the older copy.
    if (readbackPending && targetsReady && depthSurface) {
        // Cleared before the signal, so a listener that calls readDepthTexture again gets the copy
        // and does not start another read-back.
        readbackPending = false;
        const std::shared_ptr<platform::gfx::Texture>& copy = readbackTexture.peekD3DTexture();
        std::shared_ptr<platform::gfx::Surface> level = copy ? copy->getSurfaceLevel(0) : nullptr;
        if (level && zbufferPassDevice()) zbufferPassDevice()->getRenderTargetData(*depthSurface, *level);
        onDepthTexture.emit(readbackTexture);
    }
    return readbackTexture;
}

bool RenderPassZBuffer::getWorldPoint(platform::math::Vector3& out, Camera* camera, float u, float v,
                                      const int32_t& renderMode) {
    if (!camera) return false;
    if (renderMode >= 0) {
        // Forcing lasts for this one call; putting the old value back preserves what
        // setForceRender had set.
        const bool wasForced = forceRender;
        if (renderMode > 0) forceRender = true;
        render(camera);
        forceRender = wasForced;
    }
    Texture2D& depth = readDepthTexture();
    // L16 has a single channel, and its value is taken from red.
    platform::math::Color value;
    if (!depth.readPixelUV(value, u, v)) return false;
    double nearValue = 0.0, farValue = 0.0;
    camera->getNearFar(nearValue, farValue);
    out = worldPointFromDepth(lastCameraMatrix, lastProjection, u, v, double(value.r), nearValue, farValue);
    return true;
}

}  // namespace Orvo
