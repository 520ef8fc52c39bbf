#pragma once
// The present target of an application window (platform/window): the device
// draws with the window's GL context and tells the window where the back
// buffer is shown, so mouse positions arrive in back-buffer pixels.

#include <memory>

#include "platform/gfx/present_target.h"
#include "platform/window/window.h"

namespace platform::gfx {

// Null for a headless window (it has no GL context).
std::unique_ptr<PresentTarget> makeWindowPresentTarget(platform::window::WindowHandle window);

}  // namespace platform::gfx
