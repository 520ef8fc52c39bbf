#pragma once
// The time the scene objects' per-frame update moves on by: the engine
// clock's game-time step in seconds (0 while it is paused, and without an
// engine).

namespace Orvo {

double sceneFrameSeconds();

}  // namespace Orvo
