#pragma once
// The C library's heap, set for a long-running program that loads in bursts.

namespace platform::os {

// Fixes the size from which a block gets memory of its own from the system
// (and gives it back when freed) at 128 KiB. The C library otherwise raises
// that size to the largest such block freed so far: after a few big
// transient blocks (the intro's sound context, decoded pictures, texture
// storage) every later block up to that size comes out of the heap, and the
// heap keeps what is freed there. Called once at the start of the program.
void keepLargeBlocksReturnable();

}  // namespace platform::os
