/*
 * Keeps a render-target texture together with the surface and render-to-surface object needed to
 * draw into it. The constructor only stores the settings and connects to device and texture
 * signals; create builds the device objects and sets ready_, which the drawing methods test first.
 * Drawing goes either through render, which emits onDraw inside the scene, or through a beginScene
 * and endScene pair. Device loss drops everything, and the device's reset signal leads back to
 * create.
 */
#include "engine/resources/textures/render_to_texture.h"

#include <algorithm>

#include "engine/resources/textures/texture_device.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"

namespace Orvo {

namespace {

constexpr uint32_t MARKER_COLOR = 0xFFFFFFFFu;
constexpr const wchar_t* MARKER_NAME = L"RenderToTexture";
// Lower levels are left alone: the target has only one.
constexpr uint32_t MIP_FILTER_NONE = 1;

// An inverted or empty range gives 0 instead of wrapping to a huge unsigned size: from 10 to 4
// yields 0, from 10 to 74 yields 64.
uint32_t extent(int32_t from, int32_t to) { return to > from ? static_cast<uint32_t>(to - from) : 0; }

// The display mode in use; without bound parameters (a device made outside
// the engine's start-up) the back buffer's format stands in for it.
uint32_t displayModeFormat(platform::gfx::Device& device) {
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        if (const D3DInitParams* params = d3d->getInitParams()) {
            if (params->displayMode.format != D3DFMT_UNKNOWN) return params->displayMode.format;
        }
    }
    return device.params().backBufferFormat;
}

}  // namespace

RenderToTexture::RenderToTexture(const TexRect& rect, uint32_t colorFormat, uint32_t depthStencilFormat,
                                 bool useDepthStencil)
    : width_(extent(rect.left, rect.right)),
      height_(extent(rect.top, rect.bottom)),
      rect_(rect),
      colorFormat_(colorFormat),
      depthStencilFormat_(depthStencilFormat),
      useDepthStencil_(useDepthStencil) {
    texture_.setName(L"RT_RENDER");
    texture_.onTextureReset.connect(this, &RenderToTexture::onTextureReset);
    texture_.onTextureLost.connect(this, &RenderToTexture::onTextureLost);
    D3DInterface& d3d = D3DInterface::getInstance();
    // The device's reset goes straight to create, not to reset, because onLostDevice has already
    // dropped the old objects by then.
    d3d.onDeviceLost.connect(this, &RenderToTexture::onLostDevice);
    d3d.onDeviceReset.connect(this, &RenderToTexture::create);
}

RenderToTexture::~RenderToTexture() {
    // Cleared before anything is released, so a slot that runs during the release finds the target
    // not ready.
    ready_ = false;
    texture_.release(true);
    releaseDeviceObjects();
}

void RenderToTexture::releaseDeviceObjects() {
    // The surface belongs to the texture's level 0 and keeps its own reference, so dropping the
    // texture alone would not free the device memory.
    surface_.reset();
    renderToSurface_.reset();
}

void RenderToTexture::reset() {
    onLostDevice();
    create();
}

void RenderToTexture::create() {
    platform::gfx::Device* device = textureDevice();
    if (!device) return;
    const uint32_t format = colorFormat_ != 0 ? colorFormat_ : displayModeFormat(*device);
    // Render targets have to live in the default pool, whose resources do not survive a device
    // reset; that is why this method runs again after each one.
    if (!texture_.create(width_, height_, 1, TEXUSAGE_RENDERTARGET, format, TEXPOOL_DEFAULT)) return;

    // The target's own origin; the depth range stays as the device has it.
    viewport_ = device->getViewport();
    // Negative origins are clamped because the viewport's fields are unsigned, while the size
    // still spans the whole rectangle: left -10 and right 90 give x = 0 and a width of 100.
    viewport_.x = static_cast<uint32_t>(std::max(rect_.left, 0));
    viewport_.y = static_cast<uint32_t>(std::max(rect_.top, 0));
    viewport_.width = width_;
    viewport_.height = height_;

    std::shared_ptr<platform::gfx::Texture> deviceTexture = *texture_.getD3DTexture();
    if (!deviceTexture) return;
    surface_ = deviceTexture->getSurfaceLevel(0);
    if (!surface_) return;

    // Without a depth buffer the format is 0; with one, the requested format is used, or D24S8
    // when none was given.
    const uint32_t depthFormat =
        !useDepthStencil_ ? 0 : (depthStencilFormat_ != 0 ? depthStencilFormat_ : uint32_t(platform::gfx::FMT_D24S8));
    std::unique_ptr<platform::gfx::RenderToSurface> renderToSurface;
    if (platform::gfx::failed(platform::gfx::RenderToSurface::create(
            *device, width_, height_, static_cast<platform::gfx::Format>(format), useDepthStencil_,
            static_cast<platform::gfx::Format>(depthFormat), renderToSurface))) {
        return;
    }
    renderToSurface_ = std::move(renderToSurface);
    // Set only after the surface and renderToSurface_ are both in place, and before onCreated, so
    // a listener may draw at once.
    ready_ = true;
    onCreated(*this);
}

void RenderToTexture::onLostDevice() {
    ready_ = false;
    // Unhooks the texture as well, so it does not rebuild itself on the reset; the next create
    // registers it again.
    texture_.release(true);
    releaseDeviceObjects();
}

void RenderToTexture::onTextureLost(BaseTexture* texture) {
    if (texture != &texture_) return;
    // The surface is let go together with the texture, as a reference kept here would hold the
    // lost texture's memory. renderToSurface_ stays.
    surface_.reset();
    ready_ = false;
}

void RenderToTexture::onTextureReset(BaseTexture* texture) {
    if (texture != &texture_) return;
    // The rebuilt texture is a new device object, so the surface has to be fetched again from its
    // level 0.
    surface_.reset();
    std::shared_ptr<platform::gfx::Texture> deviceTexture = *texture_.getD3DTexture();
    if (deviceTexture) surface_ = deviceTexture->getSurfaceLevel(0);
    // Success leaves ready as it was: the render-to-surface object may be gone.
    if (!surface_) ready_ = false;
}

void RenderToTexture::render() {
    // ready_ also vouches for renderToSurface_: the pointer is filled before ready_ is set, and
    // both callers of releaseDeviceObjects clear ready_ first.
    if (!ready_) return;
    platform::gfx::Device* device = textureDevice();
    if (!device) return;
    device->beginEvent(MARKER_COLOR, MARKER_NAME);
    if (platform::gfx::succeeded(renderToSurface_->beginScene(surface_, &viewport_))) {
        onDraw(*this);
        // A listener may have dropped the device objects (device loss).
        if (renderToSurface_) renderToSurface_->endScene(MIP_FILTER_NONE);
    }
    // Stands outside the test so that the marker is closed even when the scene could not begin.
    device->endEvent();
}

bool RenderToTexture::beginScene() {
    if (!ready_) return false;
    platform::gfx::Device* device = textureDevice();
    if (!device) return false;
    device->beginEvent(MARKER_COLOR, MARKER_NAME);
    return platform::gfx::succeeded(renderToSurface_->beginScene(surface_, &viewport_));
}

bool RenderToTexture::endScene() {
    if (!ready_) return false;
    platform::gfx::Device* device = textureDevice();
    if (!device) return false;
    // The result is kept so that the marker opened by beginScene is closed whether or not the
    // scene ended well.
    const bool ended = platform::gfx::succeeded(renderToSurface_->endScene(MIP_FILTER_NONE));
    device->endEvent();
    return ended;
}

}  // namespace Orvo
