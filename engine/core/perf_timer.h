#pragma once
// The engine's clock: real time, and game time that runs at a factor of it
// and stands still while any of 32 pause slots is set.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/clock_reading.h"
#include "engine/core/console_command.h"
#include "engine/core/count_down.h"
#include "engine/core/sigslot.h"

namespace Orvo {

class PerfTimer : public ConsoleCommandReceiver {
public:
    PerfTimer();
    ~PerfTimer() override;
    PerfTimer(const PerfTimer&) = delete;
    PerfTimer& operator=(const PerfTimer&) = delete;

    sigslot::signal1<const double&> onRealDelta;
    sigslot::signal1<const double&> onGameDelta;
    // True when the timer became paused, false when it runs again.
    sigslot::signal1<const bool&> onPausedChanged;
    // The slot that changed and whether no slot is set any more.
    sigslot::signal2<const unsigned char&, const bool&> onPauseSlotChanged;

    // Advances the clock by the time since the previous update (or since
    // construction) and runs the count-downs.
    void update();

    const double& getTime() const { return time_; }
    const double& getUpTime() const { return upTime_; }
    const double& getDeltaTime() const { return deltaTime_; }
    const double& getDeltaUpTime() const { return deltaUpTime_; }

    // Slots above 31 wrap (slot mod 32).
    void setPause(const unsigned char& slot, const bool& pause);
    bool isPaused() const { return pauseBits_ != 0; }
    uint32_t getPauseBits() const { return pauseBits_; }

    double getTimeFactor() const { return timeFactor_; }
    void setTimeFactor(double factor) { timeFactor_ = factor; }

    void setHighResolution(bool highResolution) { clock_.setHighResolution(highResolution); }

    // The timer takes ownership; the count-down is deleted after it expired
    // or with the timer (then without emitting).
    CountDown& addCountDown(std::unique_ptr<CountDown> countDown);
    size_t getCountDownCount() const { return countDowns_.size(); }

    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;

private:
    void runCountDowns();

    double time_ = 0.0;
    double upTime_ = 0.0;
    double deltaTime_ = 0.0;
    double deltaUpTime_ = 0.0;
    double timeFactor_ = 1.0;
    uint32_t pauseBits_ = 0;
    ClockReading clock_;
    std::vector<std::unique_ptr<CountDown>> countDowns_;
};

}  // namespace Orvo
