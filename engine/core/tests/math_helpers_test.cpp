/*
 * Pins the exact results of the random helpers and checks powInt and roundTo against tables. The
 * random functions all draw from one shared generator, so the order and number of calls decide
 * every value, and the fixture puts the generator back to its start around each test. Several
 * tests use that in reverse: they call randomStep afterwards and tell from its output how many
 * steps were taken before.
 */
#include "engine/core/math_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace Orvo {
namespace {

class RandomTest : public ::testing::Test {
protected:
    // Resetting before the test makes its numbers independent of earlier draws; resetting
    // afterwards does the same for whatever runs next.
    void SetUp() override { resetRandomGenerator(); }
    void TearDown() override { resetRandomGenerator(); }
};

// The first outputs of KISS from x=123456789, y=362436000, z=521288629,
// c=7654321. After step 1: x=1526889226, y=3135323351, z=1712429826,
// c=84810976, output x+y+z mod 2^32 = 2079675107.
const uint32_t kFirstOutputs[] = {2079675107u, 4185567647u, 2837635843u, 1057683632u, 1715709901u, 2813364309u};

TEST_F(RandomTest, FirstOutputsArePinned) {
    for (uint32_t expected : kFirstOutputs) EXPECT_EQ(randomStep(), expected);
}

TEST_F(RandomTest, ResetRepeatsTheSequence) {
    std::vector<uint32_t> first;
    for (int i = 0; i < 1000; ++i) first.push_back(randomStep());
    resetRandomGenerator();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(randomStep(), first[i]) << i;
}

// With equal bounds the value is returned without a draw, so the next step still gives the very
// first output.
TEST_F(RandomTest, EqualBoundsDoNotAdvanceTheGenerator) {
    EXPECT_EQ(randomInt(7, 7), 7);
    EXPECT_EQ(randomUInt(7u, 7), 7u);
    EXPECT_EQ(randomStep(), kFirstOutputs[0]);
}

// Five draws are followed by the sixth output. A range with a single possible result, such as 0 to
// 1 for integers, still uses up a step, unlike equal bounds.
TEST_F(RandomTest, EveryDrawTakesExactlyOneStep) {
    EXPECT_EQ(randomInt(0, 1), 0);
    EXPECT_EQ(randomInt(0, 1), 0);
    EXPECT_EQ(randomUInt(0u, 1), 0u);
    randomFloat(0.0f, 1.0f);
    randomDouble(0.0, 1.0);
    EXPECT_EQ(randomStep(), kFirstOutputs[5]);
}

// For the first output u / 4294967295 is about 0.484, so 0 to 10 gives 0.5 + 9 * 0.484 = 4.86, cut
// to 4, and 5 to 9 gives 5.5 + 3 * 0.484 = 6.95, cut to 6. The upper bound itself is not reached.
TEST_F(RandomTest, IntegersFollowTheHalfOffsetFormula) {
    // min + 0.5 + (max - 1 - min) * u / 4294967295, truncated, for the first outputs.
    const int from0To10[] = {4, 9, 6, 2, 4, 6};
    for (int expected : from0To10) EXPECT_EQ(randomInt(0, 10), expected);
    resetRandomGenerator();
    const unsigned from5To9[] = {6, 8, 7, 6, 6, 7};
    for (unsigned expected : from5To9) EXPECT_EQ(randomUInt(5u, 9), expected);
}

TEST_F(RandomTest, FractionsUseTheirOwnPrecision) {
    EXPECT_EQ(randomFloat(0.0f, 1.0f), 0.48421210050582886f);
    EXPECT_EQ(randomDouble(0.0, 1.0), 4185567647.0 / 4294967295.0);
    EXPECT_EQ(randomDouble(-2.0, 2.0), 4.0 * (2837635843.0 / 4294967295.0) - 2.0);
    EXPECT_EQ(randomFloat(1.0f, 1.0f), 1.0f);
}

// The half offset gives the end values half weight once there are three or more results: for 0 to
// 3 the formula spans 0.5 to 2.5, so 0 and 2 get a quarter each and 1 gets half. With 40000 draws
// that is about 10000, 20000 and 10000, within 800.
TEST_F(RandomTest, RangesAndEndWeights) {
    int zeroToTwo[2] = {0, 0};
    int zeroToThree[3] = {0, 0, 0};
    const int draws = 40000;
    for (int i = 0; i < draws; ++i) {
        const unsigned a = randomUInt(0u, 2);
        ASSERT_LT(a, 2u);
        ++zeroToTwo[a];
        const int b = randomInt(0, 3);
        ASSERT_GE(b, 0);
        ASSERT_LT(b, 3);
        ++zeroToThree[b];
        const float f = randomFloat(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_NEAR(zeroToTwo[0], draws / 2, draws / 50);
    EXPECT_NEAR(zeroToThree[0], draws / 4, draws / 50);
    EXPECT_NEAR(zeroToThree[1], draws / 2, draws / 50);
    EXPECT_NEAR(zeroToThree[2], draws / 4, draws / 50);
}

// INT_MIN is the delicate exponent, because its negation does not fit an int. A base of 1 has to
// stay 1 there, while 2 underflows to 0.
TEST(PowInt, RepeatedSquaring) {
    const struct {
        double x;
        int n;
        double expected;
    } cases[] = {
        {2.0, -2, 0.25}, {0.0, 0, 1.0},  {5.0, 0, 1.0},       {2.0, 10, 1024.0},   {-3.0, 3, -27.0},
        {0.5, -1, 2.0},  {10.0, 9, 1e9}, {1.0, INT_MIN, 1.0}, {2.0, INT_MIN, 0.0}, {-1.0, INT_MAX, -1.0},
    };
    for (const auto& c : cases) EXPECT_EQ(powInt(c.x, c.n), c.expected) << c.x << "^" << c.n;
}

// 0.125 and 2.5 are exact in binary and therefore true halves: 0.125 * 100 = 12.5 goes up to 13
// and gives 0.13.
TEST(RoundTo, HalvesAwayFromZero) {
    const struct {
        double x;
        int n;
        double expected;
    } cases[] = {
        {0.125, 2, 0.13},
        {-2.5, 0, -3.0},
        {2.5, 0, 3.0},
        {3.14159, 3, 3.142},
        {-0.125, 2, -0.13},
        {1.4999, 0, 1.0},
        {0.0, 5, 0.0},
        {123.456789, 9, 123.456789},
        {2.5, -1, 3.0},  // out-of-range decimals are clamped to 0..9
        {1.23456789012, 12, 1.23456789},
    };
    for (const auto& c : cases) EXPECT_EQ(roundTo(c.x, c.n), c.expected) << c.x << " to " << c.n;
}

}  // namespace
}  // namespace Orvo
