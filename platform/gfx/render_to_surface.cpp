/*
 * Redirects the device to a caller's surface for one scene at a time. beginScene saves the
 * device's target, depth surface and viewport and installs its own; endScene puts them back and
 * drops the references, after which the object can be used again.
 */
#include "platform/gfx/render_to_surface.h"

#include "platform/gfx/format.h"

namespace platform::gfx {

Result RenderToSurface::create(Device& device, uint32_t width, uint32_t height, Format format, bool useDepth,
                               Format depthFormat, std::unique_ptr<RenderToSurface>& out) {
    // Cleared first, so a failure leaves out empty.
    out.reset();
    if (width == 0 || height == 0) return RESULT_INVALID_CALL;
    std::unique_ptr<RenderToSurface> rts(new RenderToSurface(device));
    rts->width_ = width;
    rts->height_ = height;
    rts->format_ = format;
    if (useDepth && depthFormat != FMT_UNKNOWN) {
        Result r = device.createDepthStencilSurface(width, height, depthFormat, rts->depth_);
        if (failed(r)) return r;
    }
    out = std::move(rts);
    return RESULT_OK;
}

Result RenderToSurface::beginScene(std::shared_ptr<Surface> surface, const Viewport* viewport) {
    if (open_ || !surface || surface->width() < width_ || surface->height() < height_) return RESULT_INVALID_CALL;
    savedTarget_ = device_.getRenderTarget(0);
    savedDepth_ = device_.getDepthStencilSurface();
    savedViewport_ = device_.getViewport();
    // Nothing else has been changed yet, so on failure it is enough to drop the saved references.
    Result r = device_.setRenderTarget(0, surface);
    if (failed(r)) {
        savedTarget_.reset();
        savedDepth_.reset();
        return r;
    }
    // A null depth_ is passed on too, so the caller's depth surface does not stay bound.
    device_.setDepthStencilSurface(depth_);
    if (viewport) device_.setViewport(*viewport);
    // Inside the caller's scene this nests; only a scene we opened is closed.
    ownScene_ = succeeded(device_.beginScene());
    surface_ = std::move(surface);
    open_ = true;
    return RESULT_OK;
}

Result RenderToSurface::endScene(uint32_t mipFilter) {
    if (!open_) return RESULT_INVALID_CALL;
    open_ = false;
    if (ownScene_) device_.endScene();
    // Runs after the drawing has ended and before surface_ is released.
    if (mipFilter > 1 && surface_->level() == 0) surface_->texture()->generateMipSubLevels();
    device_.setRenderTarget(0, savedTarget_);
    device_.setDepthStencilSurface(savedDepth_);
    // Comes after the target is restored, so the saved viewport has the last word.
    device_.setViewport(savedViewport_);
    surface_.reset();
    savedTarget_.reset();
    savedDepth_.reset();
    return RESULT_OK;
}

}  // namespace platform::gfx
