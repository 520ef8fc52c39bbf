/*
 * Picks the device for texture creation, with a test's override taking precedence over the device
 * interface's own.
 */
#include "engine/resources/textures/texture_device.h"

#include "engine/runtime/d3d_interface.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {
// Not owned: whoever sets it must keep the device alive until it is replaced or cleared.
platform::gfx::Device* textureDeviceOverride = nullptr;
}

platform::gfx::Device* textureDevice() {
    if (textureDeviceOverride) return textureDeviceOverride;
    if (D3DInterface* d3d = D3DInterface::peekInstance()) return d3d->getDevice();
    return nullptr;
}

void setTextureDeviceForTests(platform::gfx::Device* device) { textureDeviceOverride = device; }

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Device, [] { Orvo::setTextureDeviceForTests(nullptr); })
