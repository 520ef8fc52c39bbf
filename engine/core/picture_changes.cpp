#include "engine/core/picture_changes.h"

#include <algorithm>

#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

uint64_t changeCount = 0;
uint32_t wholePictures = 0;
// Since the last take: whether a change asked for the whole picture, and
// the separate areas told (none while none was).
bool changedWhole = true;
PictureArea changedAreas[MAX_CHANGED_AREAS + 1];
size_t changedAreaCount = 0;

int64_t areaOf(const PictureArea& a) { return int64_t(a.right - a.left) * int64_t(a.bottom - a.top); }

PictureArea unionOf(const PictureArea& a, const PictureArea& b) {
    return PictureArea{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom)};
}

// The pixels drawn beyond the two areas when they are drawn as one.
int64_t joiningCost(const PictureArea& a, const PictureArea& b) {
    return areaOf(unionOf(a, b)) - areaOf(a) - areaOf(b);
}

// Areas i and j become their union, in the place of the first of them.
void joinInto(size_t i, size_t j) {
    changedAreas[std::min(i, j)] = unionOf(changedAreas[i], changedAreas[j]);
    std::copy(changedAreas + std::max(i, j) + 1, changedAreas + changedAreaCount, changedAreas + std::max(i, j));
    --changedAreaCount;
}

// Joins every pair that is cheaper drawn as one; past the limit, the pair
// whose union adds the fewest pixels.
void tidyChangedAreas() {
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < changedAreaCount && !joined; ++i)
            for (size_t j = i + 1; j < changedAreaCount && !joined; ++j)
                if (joiningCost(changedAreas[i], changedAreas[j]) <= PICTURE_PASS_PIXELS) {
                    joinInto(i, j);
                    joined = true;
                }
    }
    while (changedAreaCount > MAX_CHANGED_AREAS) {
        size_t bestI = 0, bestJ = 1;
        int64_t best = joiningCost(changedAreas[0], changedAreas[1]);
        for (size_t i = 0; i < changedAreaCount; ++i)
            for (size_t j = i + 1; j < changedAreaCount; ++j)
                if (const int64_t cost = joiningCost(changedAreas[i], changedAreas[j]); cost < best) {
                    best = cost;
                    bestI = i;
                    bestJ = j;
                }
        joinInto(bestI, bestJ);
    }
}

}  // namespace

void markPictureChanged() {
    ++changeCount;
    changedWhole = true;
}

void markPictureChangedIn(const PictureArea& area) {
    ++changeCount;
    if (area.right <= area.left || area.bottom <= area.top) return;
    changedAreas[changedAreaCount++] = area;
    tidyChangedAreas();
}

uint64_t pictureChangeCount() { return changeCount; }

bool takeChangedAreas(std::vector<PictureArea>& areas) {
    areas.clear();
    const bool limited = !changedWhole && changedAreaCount > 0;
    if (limited) areas.assign(changedAreas, changedAreas + changedAreaCount);
    changedWhole = false;
    changedAreaCount = 0;
    // 0 stays for "not known" when the count wraps.
    if (!limited && ++wholePictures == 0) wholePictures = 1;
    return limited;
}

uint32_t wholePicturesBegun() { return wholePictures; }

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, [] {
    Orvo::markPictureChanged();
    Orvo::wholePictures = 0;
})
