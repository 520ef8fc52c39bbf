#include "platform/os/heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <unistd.h>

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

#if defined(__GLIBC__)
// The process's resident memory in bytes (statm's second field is pages).
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}
#endif

TEST(HeapTest, FreedBlocksBetweenKeptOnesGiveTheirPagesBackOnceEnoughWasFreed) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the C library's heap is not glibc's";
#else
    if (kHeapTestReplacedMalloc) GTEST_SKIP() << "a sanitizer replaces malloc";
    platform::os::keepLargeBlocksReturnable();
    platform::os::returnFreedHeapPages(0);  // what earlier tests freed is not counted
    // A loading's short-lived blocks (8 MiB of small ones, each from the
    // heap) with a kept block after them: freed, they are not at the top,
    // so the heap keeps their pages.
    constexpr std::size_t count = 2048;
    constexpr std::size_t size = 4000;
    std::vector<void*> blocks(count);
    for (void*& block : blocks) {
        block = std::malloc(size);
        ASSERT_NE(block, nullptr);
        std::memset(block, 5, size);
    }
    void* kept = std::malloc(size);
    ASSERT_NE(kept, nullptr);
    std::memset(kept, 6, size);
    // Half of them first: under the amount asked for, nothing goes.
    for (std::size_t i = 0; i < count / 2; ++i) std::free(blocks[i]);
    EXPECT_FALSE(platform::os::returnFreedHeapPages(std::size_t{6} << 20));
    for (std::size_t i = count / 2; i < count; ++i) std::free(blocks[i]);
    const std::size_t before = residentBytes();
    EXPECT_TRUE(platform::os::returnFreedHeapPages(std::size_t{6} << 20));
    const std::size_t after = residentBytes();
    EXPECT_GE(before, after + (std::size_t{6} << 20)) << "resident before " << before << ", after " << after;
    // Nothing freed since: nothing to do, however little is asked for.
    EXPECT_FALSE(platform::os::returnFreedHeapPages(1));
    // The blocks' room is the heap's still: taken again, it gets zero pages
    // and keeps what is written.
    std::vector<unsigned char*> again(count);
    for (unsigned char*& block : again) {
        block = static_cast<unsigned char*>(std::malloc(size));
        ASSERT_NE(block, nullptr);
        std::memset(block, 7, size);
    }
    for (unsigned char* block : again) {
        EXPECT_EQ(block[size - 1], 7);
        std::free(block);
    }
    std::free(kept);
#endif
}

}  // namespace
