#pragma once
// Finds the entry of the display-mode list that stands for a configured
// mode. Display drivers report refresh rates the configuration rarely names
// exactly (59.95 Hz shown as 59 or 60, or a stored 75 Hz on a 60 Hz panel),
// so a mode is matched on its size; the refresh rate only decides between
// entries of the same size.
#include <cstdint>
#include <vector>

#include "engine/runtime/d3d_init_params.h"

namespace Solitaire {

// Index of the list entry of the wanted width and height, -1 when no entry
// has that size. Among entries of that size the one with the wanted refresh
// rate wins (a wanted rate of 0 means the desktop's), then the first one.
int32_t findDisplayModeBySize(const std::vector<Orvo::DisplayMode>& modes, const Orvo::DisplayMode& wanted,
                              uint32_t desktopRefreshRate);

}  // namespace Solitaire
