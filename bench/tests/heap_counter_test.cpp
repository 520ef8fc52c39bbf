// The memory benchmarks' heap counter: every allocation form counts, the
// aligned ones included, frees take back what their allocation added, and
// nothing counts while it is off.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "heap_counter.h"

namespace {

// The size is rounded up to a multiple of the alignment, so sizeof is 1024 and not 1000. An
// alignment this large makes new choose the aligned operator.
struct alignas(256) HeapCounterAlignedBlock {
    unsigned char bytes[1000];
};

// Calls the operators directly, since a compiler may drop a new-expression whose result isn't
// used. Each release must match its allocation, with the same alignment for the aligned forms.
TEST(HeapCounter, EveryAllocationFormCountsAndItsFreeTakesItBack) {
    struct Case {
        const char* what;
        void* (*allocate)();
        void (*release)(void*);
        // A lower bound, so the counter may report more than was asked for.
        std::size_t atLeast;
    };
    const Case cases[] = {
        {"plain", [] { return ::operator new(100); }, [](void* p) { ::operator delete(p); }, 100},
        {"array", [] { return ::operator new[](300); }, [](void* p) { ::operator delete[](p); }, 300},
        {"nothrow", [] { return ::operator new(50, std::nothrow); }, [](void* p) { ::operator delete(p); }, 50},
        {"aligned", [] { return ::operator new (1000, std::align_val_t{256}); },
         [](void* p) { ::operator delete (p, std::align_val_t{256}); }, 1000},
        {"aligned array", [] { return ::operator new[](600, std::align_val_t{64}); },
         [](void* p) { ::operator delete[](p, std::align_val_t{64}); }, 600},
    };
    for (const Case& c : cases) {
        // Each row needs counts that start from zero: the 50-byte row comes after the 300-byte
        // one, and its peak could not equal its own held bytes if the old peak remained.
        benchheap::startCounting();
        void* p = c.allocate();
        const int64_t held = benchheap::liveBytes();
        c.release(p);
        // Counting stops before the checks, so whatever the test library allocates stays out of
        // the totals, which remain readable afterwards.
        benchheap::stopCounting();
        EXPECT_GE(held, static_cast<int64_t>(c.atLeast)) << c.what;
        EXPECT_EQ(benchheap::liveBytes(), 0) << c.what;
        EXPECT_EQ(benchheap::peakBytes(), held) << c.what;
    }
}

TEST(HeapCounter, AnOverAlignedObjectIsCountedAndAligned) {
    benchheap::startCounting();
    auto block = std::make_unique<HeapCounterAlignedBlock>();
    const int64_t held = benchheap::liveBytes();
    // Seen from outside, so the allocation cannot be left out.
    const volatile std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block.get());
    EXPECT_EQ(at % 256, 0u);
    block.reset();
    benchheap::stopCounting();
    EXPECT_GE(held, static_cast<int64_t>(sizeof(HeapCounterAlignedBlock)));
    EXPECT_EQ(benchheap::liveBytes(), 0);
}

TEST(HeapCounter, NothingCountsWhileItIsOff) {
    // Starting and stopping at once clears what earlier tests left, so both zeros below speak for
    // the 4096-byte block alone.
    benchheap::startCounting();
    benchheap::stopCounting();
    auto held = std::make_unique<unsigned char[]>(4096);
    EXPECT_EQ(benchheap::liveBytes(), 0);
    EXPECT_EQ(benchheap::peakBytes(), 0);
}

}  // namespace
