/*
 * Pins the pseudo-random generator to fixed number sequences for four seeds, and checks that
 * seeding again restarts a sequence.
 */
#include "platform/os/crt_random.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::os {
namespace {

std::vector<int> draw(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(crtRand());
    return values;
}

TEST(CrtRandom, MatchesTheMicrosoftSequences) {
    // With Microsoft's recurrence, seed 1 gives 1 * 214013 + 2531011 = 2745024, and bits 16 to 30
    // of that are 41, the first value expected.
    crtSrand(1);
    EXPECT_EQ(draw(8), (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}));
    crtSrand(0);
    EXPECT_EQ(draw(6), (std::vector<int>{38, 7719, 21238, 2437, 8855, 11797}));
    crtSrand(11982);
    EXPECT_EQ(draw(6), (std::vector<int>{6398, 16884, 29164, 3430, 29957, 7026}));
    crtSrand(0xFFFFFFFFu);
    EXPECT_EQ(draw(4), (std::vector<int>{35, 29739, 3374, 11141}));
}

TEST(CrtRandom, ReseedingRestartsTheSequenceAndValuesStayInRange) {
    crtSrand(7);
    const auto first = draw(100);
    crtSrand(7);
    EXPECT_EQ(draw(100), first);
    for (int v : first) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, kCrtRandMax);
    }
}

}  // namespace
}  // namespace platform::os
