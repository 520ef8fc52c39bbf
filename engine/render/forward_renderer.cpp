/*
 * Draws the due passes of the active list into an offscreen colour target of the host's size, then
 * gives the device its earlier target and viewport back. The target is made only when the renderer
 * is enabled, a device is created and the size is not zero; createTarget checks all of this, and a
 * change of size, alpha or forward HDR goes through releaseTarget first. Forward and deferred
 * passes sit in separate lists, and setDeferred chooses which is in use. Until the target is
 * ready, render draws nothing and returns false.
 */
#include "engine/render/forward_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/hdr_renderer.h"
#include "engine/render/render_host.h"
#include "engine/render/render_pass.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"

namespace Orvo {

namespace gfx = platform::gfx;

namespace {

gfx::Device* forwardDevice() {
    D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d && d3d->isDeviceCreated() ? d3d->getDevice() : nullptr;
}

uint32_t forwardColorByte(float channel) { return uint32_t(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

gfx::Format ForwardRenderer::targetFormatFor(uint32_t mode, bool alpha) {
    if (mode & HDRRenderer::HDR_FORWARD) return gfx::FMT_A16B16G16R16F;
    return alpha ? gfx::FMT_A8R8G8B8 : gfx::FMT_X8R8G8B8;
}

// Reorders to red, green, blue, alpha: 0x80FF0000 gives {1, 0, 0, 0.502}.
std::array<float, 4> ForwardRenderer::clearColorFromArgb(uint32_t argb) {
    return {float((argb >> 16) & 0xFFu) / 255.0f, float((argb >> 8) & 0xFFu) / 255.0f, float(argb & 0xFFu) / 255.0f,
            float(argb >> 24) / 255.0f};
}

ForwardRenderer::ForwardRenderer(RenderHost* hostValue) : host(hostValue) {
    D3DInterface* d3d = D3DInterface::peekInstance();
    if (!d3d) return;
    d3d->onDeviceLost.connect(this, &ForwardRenderer::onDeviceLost);
    d3d->onDeviceReset.connect(this, &ForwardRenderer::onDeviceReady);
    if (d3d->isDeviceCreated()) {
        createTarget();
    } else {
        d3d->onDeviceCreated.connect(this, &ForwardRenderer::onDeviceReady);
    }
}

ForwardRenderer::~ForwardRenderer() { releaseTarget(); }

void ForwardRenderer::readConfig(const XMLNode& node) {
    if (const XMLAttribute* a = node.findAttribute(L"CLEAR_COLOR")) clearColor = clearColorFromArgb(a->getHex());
    if (const XMLAttribute* a = node.findAttribute(L"USE_ALPHA")) {
        const bool alpha = a->getInt() != 0;
        // The 8-bit format depends on alpha, so a real change needs a new texture; while disabled,
        // createTarget declines and only the flag is kept.
        if (alpha != useAlpha) {
            useAlpha = alpha;
            releaseTarget();
            if (forwardDevice()) createTarget();
        }
    }
    if (const XMLAttribute* a = node.findAttribute(L"ENABLE")) setEnabled(a->getInt() != 0);
}

bool ForwardRenderer::createTarget() {
    // A ready target is kept whatever its size or format, so callers that change either must call
    // releaseTarget first.
    if (targetReady) return true;
    if (!enabled) return false;
    gfx::Device* device = forwardDevice();
    if (!device) return false;
    uint32_t width = 0, height = 0;
    renderTargetSizeOf(host, width, height);
    if (width == 0 || height == 0) return false;
    std::shared_ptr<gfx::Texture> texture;
    if (gfx::failed(device->createTexture(width, height, 1, gfx::USAGE_RENDERTARGET, targetFormat(), gfx::POOL_DEFAULT,
                                          texture)) ||
        !texture)
        return false;
    std::shared_ptr<gfx::Surface> surface = texture->getSurfaceLevel(0);
    if (!surface) return false;
    // The members change only once both texture and surface exist, so targetReady never stands for
    // half a target.
    colorTexture = std::move(texture);
    colorSurface = std::move(surface);
    targetReady = true;
    return true;
}

void ForwardRenderer::releaseTarget() {
    colorSurface.reset();
    colorTexture.reset();
    targetReady = false;
}

void ForwardRenderer::onDeviceLost() { releaseTarget(); }

void ForwardRenderer::onRenderTargetResized() {
    if (!forwardDevice()) return;
    releaseTarget();
    createTarget();
}

void ForwardRenderer::setEnabled(const bool& wanted) {
    const bool on = wanted;
    if (on == enabled) return;
    enabled = on;
    releaseTarget();
    if (on && forwardDevice()) createTarget();
}

void ForwardRenderer::setHdrMode(const uint32_t& mode) {
    const uint32_t bits = mode;
    // XOR leaves just the bits that differ: going from 1 to 3 changes bit 2 alone, so the target
    // stays.
    const bool forwardChanged = ((bits ^ hdrMode) & HDRRenderer::HDR_FORWARD) != 0;
    hdrMode = bits;
    if (forwardChanged && targetReady) {
        releaseTarget();
        createTarget();
    }
}

void ForwardRenderer::setDeferred(const bool& deferred) {
    const bool on = deferred;
    if (on == deferredActive) return;
    deferredActive = on;
    // Gains first, so a pass in both lists never drops to no use between.
    (on ? deferredPasses : forwardPasses).setOn(true);
    (on ? forwardPasses : deferredPasses).setOn(false);
}

// A negative selector means the list active at the moment of the call. A pass added with -1 in
// forward mode must therefore be removed with 0 once deferred is on.
PassUseList& ForwardRenderer::listFor(int32_t selector) {
    if (selector < 0) return deferredActive ? deferredPasses : forwardPasses;
    return selector == 0 ? forwardPasses : deferredPasses;
}

void ForwardRenderer::addPass(RenderPass* pass, const int32_t& selector) { listFor(selector).add(pass); }

void ForwardRenderer::addPassByName(const std::wstring& name, const int32_t& selector) {
    if (!passLookup) return;
    addPass(passLookup(name), selector);
}

void ForwardRenderer::removePass(RenderPass* pass, const int32_t& selector) { listFor(selector).remove(pass); }

void ForwardRenderer::clearPasses(const int32_t& selector) { listFor(selector).clear(); }

bool ForwardRenderer::render(Camera* camera, uint32_t frame) {
    gfx::Device* device = forwardDevice();
    if (!device || !targetReady) return false;
    const std::shared_ptr<gfx::Surface> saved = device->getRenderTarget(0);
    const gfx::Viewport savedViewport = device->getViewport();
    // Nothing has been changed yet when this fails, so there is nothing to restore.
    if (gfx::failed(device->setRenderTarget(0, colorSurface))) return false;
    gfx::Viewport viewport;
    viewport.width = colorSurface->width();
    viewport.height = colorSurface->height();
    device->setViewport(viewport);
    const uint32_t argb = forwardColorByte(clearColor[3]) << 24 | forwardColorByte(clearColor[0]) << 16 |
                          forwardColorByte(clearColor[1]) << 8 | forwardColorByte(clearColor[2]);
    uint32_t flags = gfx::CLEAR_TARGET;
    const std::shared_ptr<gfx::Surface> depth = device->getDepthStencilSurface();
    // Depth is cleared only when its surface covers the whole target: 1024x768 depth under a
    // 1280x720 target leaves a colour clear alone.
    if (depth && depth->width() >= viewport.width && depth->height() >= viewport.height) flags |= gfx::CLEAR_ZBUFFER;
    device->clear(0, nullptr, flags, argb, 1.0f, 0);
    // A copy: a pass may change the lists while it draws.
    const std::vector<RenderPass*> passes = getActivePasses();
    for (RenderPass* pass : passes)
        if (pass->isDue(frame)) pass->render(camera);
    device->setRenderTarget(0, saved);
    // Comes after the target, so a target switch that resets the viewport, as in Direct3D 9,
    // cannot undo it.
    device->setViewport(savedViewport);
    return true;
}

}  // namespace Orvo
