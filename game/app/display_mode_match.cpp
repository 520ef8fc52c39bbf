/*
 * Searches the list in one pass that ends at the first entry matching in size and rate.
 */
#include "game/app/display_mode_match.h"

namespace Solitaire {

int32_t findDisplayModeBySize(const std::vector<Orvo::DisplayMode>& modes, const Orvo::DisplayMode& wanted,
                              uint32_t desktopRefreshRate) {
    const uint32_t rate = wanted.refreshRate != 0 ? wanted.refreshRate : desktopRefreshRate;
    int32_t firstOfSize = -1;
    for (size_t i = 0; i < modes.size(); ++i) {
        const Orvo::DisplayMode& mode = modes[i];
        if (mode.width != wanted.width || mode.height != wanted.height) continue;
        if (mode.refreshRate == rate) return static_cast<int32_t>(i);
        // Kept as the fallback: with 75 Hz wanted and entries of 59 and 60 Hz, the 59 Hz one is
        // returned.
        if (firstOfSize < 0) firstOfSize = static_cast<int32_t>(i);
    }
    return firstOfSize;
}

}  // namespace Solitaire
