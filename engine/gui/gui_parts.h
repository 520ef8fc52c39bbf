#pragma once
// Fills the GUI layer's slot of engineParts(): the GUI system.

namespace Orvo {

void installGuiParts();

}  // namespace Orvo
