#pragma once
// The C library's heap, set for a long-running program that loads in bursts.

#include <cstddef>

namespace platform::os {

// Fixes the size from which a block gets memory of its own from the system
// (and gives it back when freed) at 128 KiB. The C library otherwise raises
// that size to the largest such block freed so far: after a few big
// transient blocks (the intro's sound context, decoded pictures, texture
// storage) every later block up to that size comes out of the heap, and the
// heap keeps what is freed there. Fixing it also fixes the size of free
// space at the heap's top from which the heap shrinks: that one is set to
// 16 MiB, or every frame that frees a few hundred KiB of small blocks would
// give the top back and fault it in again at the next (a dealt table at rest
// spent most of its CPU time in those shrinks). Called once at the start of
// the program.
void keepLargeBlocksReturnable();

// The default of returnFreedHeapPages: about what a screen's loading leaves
// free between the blocks that stay.
inline constexpr std::size_t FREED_HEAP_WORTH_RETURNING = std::size_t{1} << 20;

// Gives the whole pages inside the heap's free blocks back to the system
// (their addresses stay the heap's; a later block there gets fresh zero
// pages) when at least `atLeast` bytes were freed below the heap's top since
// the last time: a loading's short-lived blocks otherwise stay resident
// between the ones it keeps, since only free space at the top is ever given
// back. The top itself keeps up to 16 MiB, as keepLargeBlocksReturnable
// sets. Meant for quiet moments (after a loading, once a second); it walks
// the heap's free lists, a fraction of a millisecond to a few. True when it
// gave pages back. Does nothing where the C library is not glibc's.
bool returnFreedHeapPages(std::size_t atLeast = FREED_HEAP_WORTH_RETURNING);

}  // namespace platform::os
