#include "engine/core/picture_changes.h"

#include <algorithm>

#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

uint64_t changeCount = 0;
// Since the last take: whether a change asked for the whole picture, and
// the union of the areas told (empty while none was).
bool changedWhole = true;
bool changedAreaUsed = false;
PictureArea changedArea;

}  // namespace

void markPictureChanged() {
    ++changeCount;
    changedWhole = true;
}

void markPictureChangedIn(const PictureArea& area) {
    ++changeCount;
    if (area.right <= area.left || area.bottom <= area.top) return;
    if (!changedAreaUsed) {
        changedArea = area;
        changedAreaUsed = true;
        return;
    }
    changedArea.left = std::min(changedArea.left, area.left);
    changedArea.top = std::min(changedArea.top, area.top);
    changedArea.right = std::max(changedArea.right, area.right);
    changedArea.bottom = std::max(changedArea.bottom, area.bottom);
}

uint64_t pictureChangeCount() { return changeCount; }

bool takeChangedArea(PictureArea& area) {
    const bool limited = !changedWhole && changedAreaUsed;
    if (limited) area = changedArea;
    changedWhole = false;
    changedAreaUsed = false;
    return limited;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, [] { Orvo::markPictureChanged(); })
