#include "platform/os/heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kHeapTestReplacedMalloc = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kHeapTestReplacedMalloc = true;
#else
constexpr bool kHeapTestReplacedMalloc = false;
#endif
#else
constexpr bool kHeapTestReplacedMalloc = false;
#endif

TEST(HeapTest, ABlockAfterABiggerOneFreedStillGetsItsOwnMemoryAndGivesItBack) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the C library's heap is not glibc's";
#else
    if (kHeapTestReplacedMalloc) GTEST_SKIP() << "a sanitizer replaces malloc";
    platform::os::keepLargeBlocksReturnable();
    constexpr std::size_t big = 16u << 20;
    constexpr std::size_t later = 2u << 20;
    // Freed, this would raise glibc's threshold to 16 MiB.
    void* first = std::malloc(big);
    ASSERT_NE(first, nullptr);
    std::memset(first, 1, big);
    std::free(first);

    const std::size_t mappedBefore = ::mallinfo2().hblkhd;
    void* second = std::malloc(later);
    ASSERT_NE(second, nullptr);
    std::memset(second, 2, later);
    EXPECT_GE(::mallinfo2().hblkhd, mappedBefore + later) << "the 2 MiB block came out of the heap";
    std::free(second);
    EXPECT_LT(::mallinfo2().hblkhd, mappedBefore + later) << "the block was not given back";
#endif
}

TEST(HeapTest, SmallBlocksFreedAtTheTopStayWithTheHeapForTheNextFrame) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the C library's heap is not glibc's";
#else
    if (kHeapTestReplacedMalloc) GTEST_SKIP() << "a sanitizer replaces malloc";
    platform::os::keepLargeBlocksReturnable();
    // A frame's worth of short-lived small blocks, each under the threshold
    // for memory of its own, about 4 MiB together at the heap's top.
    constexpr std::size_t count = 1024;
    constexpr std::size_t size = 4000;
    std::vector<void*> blocks;
    blocks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        void* block = std::malloc(size);
        ASSERT_NE(block, nullptr);
        std::memset(block, 3, size);
        blocks.push_back(block);
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
    // keepcost is the free space at the top the heap could give back: with
    // the trim threshold left at 128 KiB the frees above shrink it to less.
    EXPECT_GE(::mallinfo2().keepcost, std::size_t{2} << 20) << "the heap gave its top back";
#endif
}

}  // namespace
