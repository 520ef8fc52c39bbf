/*
 * Routes the replaced operator new and delete forms through a few helpers that share one flag and
 * two tallies. The new forms end in countedMalloc or heapCounterAlignedMalloc, which both pass the
 * block to heapCounterAdd; the delete forms end in countedFree. A measurement calls startCounting,
 * runs its work, then reads the tallies. A block allocated before the start but freed during
 * counting is still subtracted, so the live figure can fall below zero.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gHeapCounting{false};
int64_t gHeapLive = 0;
int64_t gHeapPeak = 0;

void heapCounterAdd(void* p) {
    if (p && gHeapCounting.load(std::memory_order_relaxed)) {
        gHeapLive += static_cast<int64_t>(malloc_usable_size(p));
        if (gHeapLive > gHeapPeak) gHeapPeak = gHeapLive;
    }
}

// Aligned blocks (the configuration pool's pages) count like the others.
void* heapCounterAlignedMalloc(std::size_t size, std::size_t alignment) {
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128,
    // and zero bytes become one full alignment unit.
    const std::size_t rounded = (size == 0 ? alignment : (size + alignment - 1) / alignment * alignment);
    void* p = std::aligned_alloc(alignment, rounded);
    heapCounterAdd(p);
    return p;
}

}  // namespace

namespace benchheap {

void startCounting() {
    gHeapLive = 0;
    gHeapPeak = 0;
    gHeapCounting = true;
}

void stopCounting() { gHeapCounting = false; }

int64_t liveBytes() { return gHeapLive; }
int64_t peakBytes() { return gHeapPeak; }

void* countedMalloc(std::size_t size) {
    // malloc(0) may return null, which operator new would take for exhausted memory and throw.
    void* p = std::malloc(size == 0 ? 1 : size);
    heapCounterAdd(p);
    return p;
}

void countedFree(void* p) {
    // The usable size has to be read while the block still exists, so the subtraction precedes the
    // free.
    if (p && gHeapCounting.load(std::memory_order_relaxed)) gHeapLive -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace benchheap

using benchheap::countedFree;
using benchheap::countedMalloc;

void* operator new(std::size_t size) {
    if (void* p = countedMalloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
// The size passed in is ignored, since the tally was raised by the usable size.
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = heapCounterAlignedMalloc(size, static_cast<std::size_t>(alignment))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
// Memory from aligned_alloc is released by plain free, so the aligned forms need no path of their
// own.
void operator delete(void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { countedFree(p); }
