#pragma once
// The engine's composition root: the one place that knows every layer.
// A program calls installEngineParts before it first uses the engine; the
// engine object and the graphics device object then build the managers of
// the resource, scene, render and GUI layers through engineParts().

namespace Orvo {

void installEngineParts();

}  // namespace Orvo
