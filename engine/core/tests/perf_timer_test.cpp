/*
 * Checks a frame timer that, on each update, turns the ticks since the previous one into a real
 * delta and a game delta. The game delta is 0 while a pause slot is set and otherwise scaled by
 * the time factor; it also drives the count-downs owned by the timer. Tests move a fake clock
 * forward, call update, and then read the deltas, totals and recorded signals. The fixture holds
 * the clock, so it exists before a test builds its timer, which takes its starting tick at
 * construction. The last group drives the same timer through its console commands.
 */
#include "engine/core/perf_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/console_command.h"
#include "fake_tick_clock.h"
#include "testing/console_test_helpers.h"

namespace {

using consoletest::run;

using Orvo::CountDown;
using Orvo::PerfTimer;

// Writes every timer signal into one event list, in emission order.
class TimerEvents : public sigslot::has_slots<> {
public:
    explicit TimerEvents(PerfTimer& timer) {
        timer.onGameDelta.connect(this, &TimerEvents::gameDelta);
        timer.onRealDelta.connect(this, &TimerEvents::realDelta);
        timer.onPausedChanged.connect(this, &TimerEvents::pausedChanged);
        timer.onPauseSlotChanged.connect(this, &TimerEvents::slotChanged);
    }
    // to_string prints six decimals, which hides the tiny rounding errors of the doubles from the
    // string comparison.
    void gameDelta(const double& d) { events.push_back("game " + std::to_string(d)); }
    void realDelta(const double& d) { events.push_back("real " + std::to_string(d)); }
    void pausedChanged(const bool& paused) { events.push_back(std::string("paused ") + (paused ? "1" : "0")); }
    // The second argument describes all slots together, not the one named: clearing slot 5 while
    // slot 3 is still set reports "some".
    void slotChanged(const unsigned char& slot, const bool& noneSet) {
        events.push_back("slot " + std::to_string(slot) + (noneSet ? " none" : " some"));
    }
    // Returns the events and empties the list, so the next call sees only what came after.
    std::vector<std::string> take() { return std::exchange(events, {}); }

    std::vector<std::string> events;
};

class ExpiryLog : public sigslot::has_slots<> {
public:
    // Stores the number rather than the object, because the timer drops the count-down in the same
    // update. The value is not clamped, so it shows how far past zero it ran.
    void expired(CountDown& countDown) { remainingAtExpiry.push_back(countDown.getRemaining()); }
    std::vector<double> remainingAtExpiry;
};

class PerfTimerTest : public ::testing::Test {
protected:
    // Starts at 1000 and not at 0: a timer that forgot to read its starting tick would report 6
    // seconds instead of 5 in the first test.
    FakeTickClock clock{1000};
};

TEST_F(PerfTimerTest, FirstUpdateCoversTheTimeSinceConstruction) {
    PerfTimer timer;
    TimerEvents events(timer);
    clock.advanceMs(5000);
    timer.update();
    EXPECT_DOUBLE_EQ(timer.getDeltaUpTime(), 5.0);
    EXPECT_DOUBLE_EQ(timer.getDeltaTime(), 5.0);
    // Game delta first, then real delta.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"game 5.000000", "real 5.000000"}));

    clock.advanceMs(250);
    timer.update();
    EXPECT_DOUBLE_EQ(timer.getDeltaUpTime(), 0.25);
    EXPECT_DOUBLE_EQ(timer.getUpTime(), 5.25);
    EXPECT_DOUBLE_EQ(timer.getTime(), 5.25);
}

TEST_F(PerfTimerTest, PausedUpdateKeepsGameTimeWhileRealTimeRuns) {
    PerfTimer timer;
    TimerEvents events(timer);
    clock.advanceMs(100);
    timer.update();
    timer.setPause(4, true);
    // Throws away the events of the first update and of the pause itself.
    events.take();

    clock.advanceMs(300);
    timer.update();
    EXPECT_DOUBLE_EQ(timer.getDeltaTime(), 0.0);
    EXPECT_DOUBLE_EQ(timer.getTime(), 0.1);
    EXPECT_DOUBLE_EQ(timer.getDeltaUpTime(), 0.3);
    EXPECT_DOUBLE_EQ(timer.getUpTime(), 0.4);
    // The game signal is still sent during a pause, with a delta of 0, so receivers can count on
    // both signals.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"game 0.000000", "real 0.300000"}));

    // The paused 0.3 seconds are not made up for later: the game time goes on from 0.1 and reaches
    // 0.3 after the next 200 ms.
    timer.setPause(4, false);
    clock.advanceMs(200);
    timer.update();
    EXPECT_DOUBLE_EQ(timer.getDeltaTime(), 0.2);
    EXPECT_DOUBLE_EQ(timer.getTime(), 0.3);
}

TEST_F(PerfTimerTest, TimeFactorScalesOnlyTheGameDelta) {
    PerfTimer timer;
    // 0.4 real seconds times 2.5 give 1.0 second of game time.
    timer.setTimeFactor(2.5);
    clock.advanceMs(400);
    timer.update();
    EXPECT_DOUBLE_EQ(timer.getDeltaTime(), 1.0);
    EXPECT_DOUBLE_EQ(timer.getDeltaUpTime(), 0.4);
}

TEST_F(PerfTimerTest, DeltaStaysRightWhenTheTickCountWraps) {
    // Set before the timer is built, so its starting tick lies just below the 32-bit limit.
    // Unsigned subtraction wraps as well: 0x100 - 0xFFFFFF00 = 0x200, which is 512 ms.
    clock.setMs(0xFFFFFF00u);
    PerfTimer timer;
    clock.advanceMs(0x200);  // wraps to 0x100
    timer.update();
    EXPECT_DOUBLE_EQ(timer.getDeltaUpTime(), 0.512);
    EXPECT_DOUBLE_EQ(timer.getTime(), 0.512);
    clock.advanceMs(16);
    timer.update();
    EXPECT_DOUBLE_EQ(timer.getDeltaUpTime(), 0.016);
}

TEST_F(PerfTimerTest, HighResolutionReadsThePreciseCounter) {
    PerfTimer timer;
    // After the switch the delta has to be counted from a reading of the precise counter. Mixing
    // it with the earlier millisecond tick would give a meaningless first delta.
    timer.setHighResolution(true);
    clock.advanceMs(1000);  // ignored now
    clock.advancePrecise(0.0125);
    timer.update();
    EXPECT_NEAR(timer.getDeltaUpTime(), 0.0125, 1e-9);
}

TEST_F(PerfTimerTest, PauseSlotSignalsFollowTheBitsAndTheOverallState) {
    PerfTimer timer;
    TimerEvents events(timer);
    struct Step {
        unsigned char slot;
        bool pause;
        std::vector<std::string> expected;
        uint32_t bitsAfter;
    };
    // The rows build on each other, with the bits of one row as the start of the next. A slot
    // signal comes only when its bit really changes, and the paused signal only when the first bit
    // is set or the last one cleared. Slot 37 uses bit 37 - 32 = 5, but the signal carries the
    // number the caller passed.
    const std::vector<Step> steps = {
        {5, true, {"slot 5 some", "paused 1"}, 1u << 5},
        {3, true, {"slot 3 some"}, (1u << 5) | (1u << 3)},
        {3, true, {}, (1u << 5) | (1u << 3)},  // already set
        {5, false, {"slot 5 some"}, 1u << 3},
        {5, false, {}, 1u << 3},  // already clear
        {3, false, {"slot 3 none", "paused 0"}, 0},
        {37, true, {"slot 37 some", "paused 1"}, 1u << 5},  // wraps to slot 5
        {5, false, {"slot 5 none", "paused 0"}, 0},
        {31, true, {"slot 31 some", "paused 1"}, 1u << 31},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        timer.setPause(steps[i].slot, steps[i].pause);
        EXPECT_EQ(events.take(), steps[i].expected) << "step " << i;
        EXPECT_EQ(timer.getPauseBits(), steps[i].bitsAfter) << "step " << i;
        EXPECT_EQ(timer.isPaused(), steps[i].bitsAfter != 0) << "step " << i;
    }
}

TEST_F(PerfTimerTest, CountDownsRunInGameTimeAndExpireOnce) {
    PerfTimer timer;
    ExpiryLog log;
    // The second argument is the speed, 1 if left out. The timer takes ownership, and the returned
    // reference is valid only until the count-down expires and is removed.
    CountDown& slow = timer.addCountDown(std::make_unique<CountDown>(1.0, 0.5));
    CountDown& held = timer.addCountDown(std::make_unique<CountDown>(0.1));
    CountDown& fast = timer.addCountDown(std::make_unique<CountDown>(0.3, 2.0));
    slow.onExpired.connect(&log, &ExpiryLog::expired);
    held.onExpired.connect(&log, &ExpiryLog::expired);
    fast.onExpired.connect(&log, &ExpiryLog::expired);
    held.setPaused(true);

    clock.advanceMs(100);
    timer.update();
    // In 0.1 seconds the slow one loses 0.1 * 0.5 = 0.05 and the fast one 0.1 * 2 = 0.2, while the
    // held one keeps its 0.1.
    EXPECT_DOUBLE_EQ(slow.getRemaining(), 0.95);
    EXPECT_DOUBLE_EQ(held.getRemaining(), 0.1);
    EXPECT_DOUBLE_EQ(fast.getRemaining(), 0.1);
    EXPECT_TRUE(log.remainingAtExpiry.empty());

    // A paused timer gives game delta 0: nothing moves.
    timer.setPause(0, true);
    clock.advanceMs(1000);
    timer.update();
    EXPECT_DOUBLE_EQ(slow.getRemaining(), 0.95);
    EXPECT_EQ(timer.getCountDownCount(), 3u);
    timer.setPause(0, false);

    // The fast one goes from 0.1 to -0.1 and expires. From here on its reference must not be used.
    clock.advanceMs(100);
    timer.update();
    ASSERT_EQ(log.remainingAtExpiry.size(), 1u);
    EXPECT_NEAR(log.remainingAtExpiry[0], -0.1, 1e-12);
    EXPECT_EQ(timer.getCountDownCount(), 2u);

    // Ten seconds are far more than the slow one needs, even at half speed.
    clock.advanceMs(10000);
    timer.update();
    EXPECT_EQ(log.remainingAtExpiry.size(), 2u);  // slow; held stays paused
    EXPECT_EQ(timer.getCountDownCount(), 1u);
    EXPECT_DOUBLE_EQ(held.getRemaining(), 0.1);
}

TEST_F(PerfTimerTest, NeighboursOfAnExpiredCountDownRunInTheSamePass) {
    PerfTimer timer;
    ExpiryLog log;
    // Two expiring entries stand side by side and another is the last, so a loop that removes
    // entries while running must neither skip the next one nor run past the end. Only the 0.5
    // survives.
    for (double remaining : {0.05, 0.02, 0.5, 0.01}) {
        timer.addCountDown(std::make_unique<CountDown>(remaining)).onExpired.connect(&log, &ExpiryLog::expired);
    }
    clock.advanceMs(100);
    timer.update();
    EXPECT_EQ(log.remainingAtExpiry.size(), 3u);
    EXPECT_EQ(timer.getCountDownCount(), 1u);
}

// An expiry handler that schedules a follow-up count-down on the same timer.
class Chain : public sigslot::has_slots<> {
public:
    explicit Chain(PerfTimer& timer) : timer_(timer) {}
    // Runs inside update, so addCountDown changes the timer's list while the timer is still
    // working through it.
    void expired(CountDown&) {
        ++expiries;
        // Only the first expiry adds a successor; otherwise the chain would never end.
        if (expiries == 1)
            timer_.addCountDown(std::make_unique<CountDown>(1.0)).onExpired.connect(this, &Chain::expired);
    }
    int expiries = 0;

private:
    PerfTimer& timer_;
};

TEST_F(PerfTimerTest, ExpiryHandlerMayAddACountDown) {
    PerfTimer timer;
    Chain chain(timer);
    timer.addCountDown(std::make_unique<CountDown>(0.01)).onExpired.connect(&chain, &Chain::expired);
    clock.advanceMs(100);
    timer.update();
    EXPECT_EQ(chain.expiries, 1);
    // The follow-up is kept but has not expired, since its full second is longer than this
    // update's 0.1.
    ASSERT_EQ(timer.getCountDownCount(), 1u);
    clock.advanceMs(1000);
    timer.update();
    EXPECT_EQ(chain.expiries, 2);
    EXPECT_EQ(timer.getCountDownCount(), 0u);
}

TEST_F(PerfTimerTest, DestroyingTheTimerDropsCountDownsWithoutSignals) {
    ExpiryLog log;
    {
        PerfTimer timer;
        // With nothing remaining it would expire at the next update, but none comes. Expiry is
        // therefore decided in update and not on adding or destroying. The log lives outside the
        // block so that it could still record a late signal.
        timer.addCountDown(std::make_unique<CountDown>(0.0)).onExpired.connect(&log, &ExpiryLog::expired);
    }
    EXPECT_TRUE(log.remainingAtExpiry.empty());
}

class TimerCommandTest : public PerfTimerTest {
protected:
    // The registry is shared by the whole process. Clearing it before and after each test keeps
    // commands left by one test from answering in another.
    TimerCommandTest() { Orvo::ConsoleCommandRegistry::resetForTests(); }
    ~TimerCommandTest() override { Orvo::ConsoleCommandRegistry::resetForTests(); }
};

TEST_F(TimerCommandTest, CommandsAreRegisteredWithTheirHelpTexts) {
    PerfTimer timer;
    const Orvo::ConsoleCommand* pause = timer.findCommand(L"TIME_Pause");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getName(), L"TIME_Pause");
    EXPECT_EQ(pause->getMinArgs(), 2);
    // The text is compared in full because it is also what the user gets back when arguments are
    // missing.
    EXPECT_EQ(pause->getHelp(), L"TIME_Pause 0/1 Pauseslot; pausiert oder aktiviert den Pauseslot");
    const Orvo::ConsoleCommand* factor = timer.findCommand(L"TIME_UserTimeFaktor");
    ASSERT_NE(factor, nullptr);
    EXPECT_EQ(factor->getMinArgs(), 1);
    EXPECT_EQ(factor->getHelp(),
              L"TIME_UserTimeFaktor faktor; multipliziert die echtzeit mit dem faktor um die spielzeit zu "
              L"berechnen");
}

// The command's arguments are in the opposite order to setPause, which takes the slot first. The
// bits carry over from row to row, and the command name is matched without regard to case.
TEST_F(TimerCommandTest, PauseTakesTheFlagFirstAndTheSlotSecond) {
    PerfTimer timer;
    struct Case {
        std::wstring line;
        uint32_t bitsAfter;
    };
    const std::vector<Case> cases = {
        {L"TIME_Pause 1 3", 1u << 3}, {L"time_pause 7 1", (1u << 3) | (1u << 1)},  // any non-zero flag pauses
        {L"TIME_PAUSE 0 3", 1u << 1}, {L"TIME_Pause 1 33", (1u << 1)},             // slot 33 wraps to 1, already set
        {L"TIME_Pause 0 1", 0},       {L"TIME_Pause 1 -1", 1u << 31},              // the slot byte 255 wraps to 31
    };
    for (const Case& c : cases) {
        // An empty answer means the command ran. The narrow copy of the line serves only the
        // failure message and works because the lines are plain ASCII.
        EXPECT_EQ(run(c.line), L"") << std::string(c.line.begin(), c.line.end());
        EXPECT_EQ(timer.getPauseBits(), c.bitsAfter) << std::string(c.line.begin(), c.line.end());
    }
}

TEST_F(TimerCommandTest, PauseWithOneArgumentAnswersItsHelp) {
    PerfTimer timer;
    EXPECT_EQ(run(L"TIME_Pause 1"), L"TIME_Pause 0/1 Pauseslot; pausiert oder aktiviert den Pauseslot");
    // The missing argument is noticed before the handler acts, so no slot is touched.
    EXPECT_EQ(timer.getPauseBits(), 0u);
}

TEST_F(TimerCommandTest, UserTimeFaktorHalvesTheFollowingGameDeltas) {
    PerfTimer timer;
    EXPECT_EQ(run(L"TIME_UserTimeFaktor 0.5"), L"");
    EXPECT_DOUBLE_EQ(timer.getTimeFactor(), 0.5);
    // Two rounds show that the factor stays in force: each 0.2 real seconds add 0.1 to the game
    // time.
    for (int i = 0; i < 2; ++i) {
        clock.advanceMs(200);
        timer.update();
        EXPECT_DOUBLE_EQ(timer.getDeltaTime(), 0.1);
        EXPECT_DOUBLE_EQ(timer.getDeltaUpTime(), 0.2);
    }
    EXPECT_DOUBLE_EQ(timer.getTime(), 0.2);
}

TEST_F(TimerCommandTest, DestroyedTimerNoLongerAnswers) {
    { PerfTimer timer; }
    // The timer has to take its commands out of the registry when it goes; a leftover entry would
    // call into a destroyed object.
    EXPECT_EQ(run(L"TIME_UserTimeFaktor 2"), Orvo::CONSOLE_COMMAND_NOT_FOUND);
}

}  // namespace
