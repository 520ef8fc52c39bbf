#pragma once
// Fills the render layer's slots of engineParts(): the engine's render
// pipeline, drawing into targets of the back buffer's size.

namespace Orvo {

void installRenderParts();

}  // namespace Orvo
