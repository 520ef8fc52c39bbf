#pragma once
// The parameter types of a window message as the engine's signals pass them
// on: the window's handle, the message code and its two parameters.
#include <cstdint>

#include "platform/window/window.h"

namespace Orvo {

using WindowHandle = platform::window::WindowHandle;
using MessageCode = uint32_t;
using WParam = platform::window::WParam;
using LParam = platform::window::LParam;

}  // namespace Orvo
