#pragma once
// Drawing into a surface between beginScene and endScene: the previous render
// target, depth-stencil surface and viewport come back at endScene.

#include <memory>

#include "platform/gfx/device.h"

namespace platform::gfx {

class RenderToSurface {
public:
    // depthFormat FMT_UNKNOWN (or useDepth false) draws without depth buffer.
    static Result create(Device& device, uint32_t width, uint32_t height, Format format, bool useDepth,
                         Format depthFormat, std::unique_ptr<RenderToSurface>& out);

    // Fails when a scene is open already or the surface is smaller than the
    // size this object was made for.
    Result beginScene(std::shared_ptr<Surface> surface, const Viewport* viewport);
    // Restores the previous target and viewport. The mip filter is an image
    // filter code: 0 and 1 (none) leave the lower levels alone, anything else
    // rebuilds them from the surface when it is level 0.
    Result endScene(uint32_t mipFilter);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    RenderToSurface(Device& device) : device_(device) {}
    Device& device_;
    uint32_t width_ = 0, height_ = 0;
    Format format_ = FMT_UNKNOWN;
    std::shared_ptr<Surface> depth_;
    bool open_ = false;
    bool ownScene_ = false;
    std::shared_ptr<Surface> surface_;
    std::shared_ptr<Surface> savedTarget_;
    std::shared_ptr<Surface> savedDepth_;
    Viewport savedViewport_;
};

}  // namespace platform::gfx
