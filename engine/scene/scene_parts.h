#pragma once
// Fills the scene layer's slots of engineParts(): the engine's object
// manager with its debug geometry, the scene graph and the cameras.

namespace Orvo {

void installSceneParts();

}  // namespace Orvo
