#pragma once
// What the program entry does with "config.cfg" at start-up: read it, fall
// back to a full-screen start at the desktop's mode when it cannot be read,
// and then force the input and display-mode settings the game relies on.
#include <string>

namespace Orvo {

class EngineInitParams;
class OrvoEngine;

// When "config.cfg" could not be read: the desktop's mode (1024 x 768 at
// 75 Hz without one), full screen, textures suspended on load and
// automatically.
void applyMissingConfigDefaults(EngineInitParams& params);
// Whatever the file said: buffered input through the window's messages with
// fixed poll and repeat rates, degrading display modes from a fixed list, and
// the texture clock starting at 0.
void applyFixedStartupOverrides(EngineInitParams& params);
// readEngineParams, then the two steps above; the result of the read.
bool loadStartupParams(OrvoEngine& engine, const std::wstring& path);

}  // namespace Orvo
