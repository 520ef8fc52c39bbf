#pragma once
// The memory benchmarks' heap counter: the program's operator new and
// delete (every form, the aligned ones too) go through it, and while a
// measurement counts it keeps the net bytes allocated and their high-water
// mark, by usable size so frees match allocations exactly. Off otherwise,
// so the other benchmarks pay one flag test per allocation. Linking
// heap_counter.cpp into a program replaces its global operator new.
#include <cstddef>
#include <cstdint>

namespace benchheap {

// Zeroes the tally and counts from now on.
void startCounting();
// Stops counting; the tally stays readable.
void stopCounting();
// Net bytes allocated while counting, and their peak.
int64_t liveBytes();
int64_t peakBytes();

// The counting allocation pair, for libraries with their own hooks.
void* countedMalloc(std::size_t size);
void countedFree(void* p);

}  // namespace benchheap
