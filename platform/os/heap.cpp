#include "platform/os/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::os {

void keepLargeBlocksReturnable() {
#if defined(__GLIBC__)
    // Setting the threshold also turns off its growth (and the trim
    // threshold's) for the rest of the process, so the trim threshold is
    // set too: left at its 128 KiB start, the heap's top shrinks and grows
    // again with every frame's short-lived blocks.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
#endif
}

}  // namespace platform::os
