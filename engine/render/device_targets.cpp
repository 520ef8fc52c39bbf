/*
 * Reaches the device only while one is created, and makes a texture and surface pair that the
 * caller gets complete or not at all.
 */
#include "engine/render/device_targets.h"

#include <utility>

#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"

namespace Orvo {

platform::gfx::Device* createdTargetDevice() {
    D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d && d3d->isDeviceCreated() ? d3d->getDevice() : nullptr;
}

bool makeDeviceTarget(platform::gfx::Device& device, uint32_t width, uint32_t height, platform::gfx::Format format,
                      DeviceTarget& target) {
    // Drops the old pair before asking for the new one, so a failure leaves target empty instead
    // of holding a pair of the earlier size.
    target.reset();
    std::shared_ptr<platform::gfx::Texture> texture;
    if (platform::gfx::failed(device.createTexture(width, height, 1, platform::gfx::USAGE_RENDERTARGET, format,
                                                   platform::gfx::POOL_DEFAULT, texture)) ||
        !texture)
        return false;
    std::shared_ptr<platform::gfx::Surface> surface = texture->getSurfaceLevel(0);
    if (!surface) return false;
    target.texture = std::move(texture);
    target.surface = std::move(surface);
    return true;
}

}  // namespace Orvo
