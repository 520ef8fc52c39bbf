#include "platform/os/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::os {

void keepLargeBlocksReturnable() {
#if defined(__GLIBC__)
    // Setting the threshold also turns off its growth (and the trim
    // threshold's) for the rest of the process.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace platform::os
