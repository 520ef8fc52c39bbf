#pragma once
// Fills the resource layer's slots of engineParts(): the device object's
// texture manager, sprites and effect manager, the splash-screen images,
// the engine's language manager and fonts.

namespace Orvo {

void installResourceParts();

}  // namespace Orvo
