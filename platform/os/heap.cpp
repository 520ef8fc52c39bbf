#include "platform/os/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::os {

namespace {

constexpr std::size_t kTopKept = 16 * 1024 * 1024;

#if defined(__GLIBC__)
// Free bytes below the main heap's top after the last return (or the
// lowest seen since): the base against which new free space is counted.
std::size_t freeAfterLastReturn = 0;
#endif

}  // namespace

void keepLargeBlocksReturnable() {
#if defined(__GLIBC__)
    // Setting the threshold also turns off its growth (and the trim
    // threshold's) for the rest of the process, so the trim threshold is
    // set too: left at its 128 KiB start, the heap's top shrinks and grows
    // again with every frame's short-lived blocks.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, int(kTopKept));
#endif
}

bool returnFreedHeapPages(std::size_t atLeast) {
#if defined(__GLIBC__)
    const struct mallinfo2 info = ::mallinfo2();
    // fordblks counts every free block, the main heap's top among them;
    // keepcost is that top.
    const std::size_t freeBelowTop = info.fordblks > info.keepcost ? info.fordblks - info.keepcost : 0;
    if (freeBelowTop < freeAfterLastReturn) freeAfterLastReturn = freeBelowTop;
    if (freeBelowTop - freeAfterLastReturn < atLeast) return false;
    // The blocks stay free in the heap's lists; only their pages go.
    ::malloc_trim(kTopKept);
    freeAfterLastReturn = freeBelowTop;
    return true;
#else
    (void)atLeast;
    return false;
#endif
}

}  // namespace platform::os
