#pragma once
// What every owner of screen-sized render targets does the same way: it
// reaches the device only while one exists, makes its targets as
// one-level render-target textures of the default pool together with
// their level-0 surfaces, and follows the device's life: the targets go
// when the device is lost, and are made again when it is reset and once it
// is created (at once when it exists already). The post-effect chain and
// the HDR renderer keep their targets this way.
#include <cstdint>
#include <memory>

#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/types.h"

namespace platform::gfx {
class Device;
class Surface;
class Texture;
}  // namespace platform::gfx

namespace Orvo {

// The device of the device interface while one is created, else null.
platform::gfx::Device* createdTargetDevice();

// A render-target texture and its level-0 surface.
struct DeviceTarget {
    std::shared_ptr<platform::gfx::Texture> texture;
    std::shared_ptr<platform::gfx::Surface> surface;
    void reset() {
        surface.reset();
        texture.reset();
    }
};

// Makes a width x height render-target texture of one level in the
// format, in the default pool, and takes its level-0 surface. False, with
// target left empty, when the device refuses either.
bool makeDeviceTarget(platform::gfx::Device& device, uint32_t width, uint32_t height, platform::gfx::Format format,
                      DeviceTarget& target);

// Connects the owner to the device's life: release on onDeviceLost, make on
// onDeviceReset, and make now when the device exists, else on
// onDeviceCreated.
template <class Owner>
void followDevice(D3DInterface& d3d, Owner* owner, void (Owner::*release)(), void (Owner::*make)()) {
    d3d.onDeviceLost.connect(owner, release);
    d3d.onDeviceReset.connect(owner, make);
    if (d3d.isDeviceCreated())
        (owner->*make)();
    else
        d3d.onDeviceCreated.connect(owner, make);
}

}  // namespace Orvo
