/*
 * Resolves render target sizes, filling in a side that is left open from the device's back buffer,
 * for callers with or without a host.
 */
#include "engine/render/render_host.h"

#include <memory>

#include "engine/render/device_targets.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"

namespace Orvo {

void renderTargetSizeFor(int32_t width, int32_t height, uint32_t& widthOut, uint32_t& heightOut) {
    const platform::gfx::Device* device = createdTargetDevice();
    const std::shared_ptr<platform::gfx::Surface> back = device ? device->getBackBuffer() : nullptr;
    // Each side is resolved alone: 512 x -1 on a 1920 x 1080 back buffer gives 512 x 1080.
    widthOut = width >= 0 ? uint32_t(width) : (back ? back->width() : 0u);
    heightOut = height >= 0 ? uint32_t(height) : (back ? back->height() : 0u);
}

void renderTargetSizeOf(const RenderHost* host, uint32_t& width, uint32_t& height) {
    if (host)
        host->getRenderTargetSize(width, height);
    else
        renderTargetSizeFor(-1, -1, width, height);
}

}  // namespace Orvo
