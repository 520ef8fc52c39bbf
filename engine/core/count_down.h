#pragma once
// A count-down in game time, advanced by the timer that holds it.
#include "engine/core/sigslot.h"

namespace Orvo {

class CountDown {
public:
    explicit CountDown(double remainingSeconds, double speed = 1.0) : speed_(speed), remaining_(remainingSeconds) {}
    CountDown(const CountDown&) = delete;
    CountDown& operator=(const CountDown&) = delete;

    // Emitted once when the remaining time reaches zero; the timer deletes
    // the count-down right after the emission.
    sigslot::signal1<CountDown&> onExpired;

    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    double getSpeed() const { return speed_; }
    void setSpeed(double speed) { speed_ = speed; }
    double getRemaining() const { return remaining_; }
    void setRemaining(double seconds) { remaining_ = seconds; }

    // Runs the count-down by a game delta; true when it has expired.
    bool advance(double gameDelta) {
        remaining_ -= speed_ * gameDelta;
        return remaining_ <= 0.0;
    }

private:
    bool paused_ = false;
    double speed_;
    double remaining_;
};

}  // namespace Orvo
