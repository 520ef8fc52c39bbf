#pragma once
// The graphics device the textures are made on: the device interface's, or
// one a test put in its place.
namespace platform::gfx {
class Device;
}

namespace Orvo {

// Null while no device exists.
platform::gfx::Device* textureDevice();
// Tests without the engine's window hand their own device here (null goes
// back to the device interface's).
void setTextureDeviceForTests(platform::gfx::Device* device);

}  // namespace Orvo
