/*
 * Checks the tick and precise clocks, both with injected sources and with the real ones across
 * short sleeps.
 */
#include "platform/os/clock.h"

#include <gtest/gtest.h>

namespace platform::os {
namespace {

class ClockTest : public ::testing::Test {
protected:
    // Restores both clocks after each test; the wrap test's lambda refers to a local variable that
    // is gone once its body returns.
    void TearDown() override {
        setTickSource({});
        setPreciseSource({});
    }
};

TEST_F(ClockTest, InjectedTickSourceIsUsedAndDifferencesSurviveTheWrap) {
    uint32_t now = 0xFFFFFFF0u;
    setTickSource([&now] { return now; });
    const uint32_t start = tickCount();
    now += 0x20;  // wraps past zero
    EXPECT_EQ(tickCount(), 0x10u);
    // Unsigned subtraction undoes the wrap: 0x10 - 0xFFFFFFF0 is 0x20 modulo 2^32.
    EXPECT_EQ(tickCount() - start, 0x20u);
}

TEST_F(ClockTest, RealClocksAdvanceAcrossASleep) {
    const uint32_t ticks = tickCount();
    const double seconds = preciseSeconds();
    sleepMs(20);
    // The lower bounds sit just under the 20 ms slept, leaving room for rounding.
    EXPECT_GE(tickCount() - ticks, 19u);
    EXPECT_GE(preciseSeconds() - seconds, 0.019);
    EXPECT_LT(tickCount() - ticks, 10000u);
}

TEST_F(ClockTest, InjectedPreciseSourceAndEmptyFunctionRestore) {
    setPreciseSource([] { return 12.5; });
    EXPECT_EQ(preciseSeconds(), 12.5);
    setPreciseSource({});
    const double a = preciseSeconds();
    sleepMs(0);
    EXPECT_GE(preciseSeconds(), a);
    EXPECT_NE(a, 12.5);
}

}  // namespace
}  // namespace platform::os
