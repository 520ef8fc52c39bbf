// The game's per-update clock work: the texture clock advance and the
// once-a-second tick.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/sigslot.h"
#include "engine/runtime/texture_params.h"
#include "engine/runtime/second_ticker.h"

namespace {

struct TickCounter : sigslot::has_slots<> {
    int ticks = 0;
    void onTick() { ++ticks; }
};

class SecondTickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedClock_ = Orvo::textureClock;
        tick.connect(&counter, &TickCounter::onTick);
    }
    void TearDown() override { Orvo::textureClock = savedClock_; }

    sigslot::signal0<> tick;
    TickCounter counter;

private:
    uint32_t savedClock_ = 0;
};

TEST_F(SecondTickerTest, TextureClockDropsTheFractionOfEveryUpdate) {
    Orvo::SecondTicker ticker(tick);
    Orvo::textureClock = 100;
    ticker.advance(0.0169);  // 16.9 ms
    ticker.advance(0.0169);
    EXPECT_EQ(Orvo::textureClock, 132u);
}

TEST_F(SecondTickerTest, TextureClockWraps) {
    Orvo::SecondTicker ticker(tick);
    Orvo::textureClock = 0xFFFFFFF0u;
    ticker.advance(0.032);
    EXPECT_EQ(Orvo::textureClock, 16u);
}

TEST_F(SecondTickerTest, TicksOnceTheSumExceedsOneSecondAndDropsTheExcess) {
    Orvo::SecondTicker ticker(tick);
    for (int i = 0; i < 4; ++i) ticker.advance(0.25);
    // Exactly one second is not more than one second.
    EXPECT_EQ(counter.ticks, 0);
    ticker.advance(0.5);
    EXPECT_EQ(counter.ticks, 1);
    EXPECT_DOUBLE_EQ(ticker.getAccumulated(), 0.0);
    // A long stall gives one tick, not several.
    ticker.advance(3.0);
    EXPECT_EQ(counter.ticks, 2);
    ticker.advance(0.9);
    EXPECT_EQ(counter.ticks, 2);
}

}  // namespace
