#pragma once
// Draws text quads straight through the device's built-in program, alpha
// blended, for tests and tools that have no sprite renderer. The device's
// states are restored afterwards.

#include <vector>

#include "platform/gfx/text/font.h"
#include "platform/gfx/types.h"

namespace platform::gfx {

class Device;

Result drawTextQuads(Device& device, const GlyphAtlas& atlas, const std::vector<TextQuad>& quads);

}  // namespace platform::gfx
