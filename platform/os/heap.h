#pragma once
// The C library's heap, set for a long-running program that loads in bursts.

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

}  // namespace platform::os
