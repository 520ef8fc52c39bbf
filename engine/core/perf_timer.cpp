/*
 * Turns clock readings into two running times, real and game, and drives the count-downs from the
 * game one. Each update measures the real delta, scales it to a game delta or zeroes it while a
 * pause bit is set, tells the listeners, then runs the count-downs. Pause bits and factor, set
 * directly or by console command, take effect at the next update.
 */
#include "engine/core/perf_timer.h"

#include <string>
#include <utility>

namespace Orvo {

namespace {
constexpr uint32_t kPauseSlots = 32;
}

PerfTimer::PerfTimer() {
    addCommand(L"TIME_Pause", 2, L"TIME_Pause 0/1 Pauseslot; pausiert oder aktiviert den Pauseslot");
    addCommand(L"TIME_UserTimeFaktor", 1,
               L"TIME_UserTimeFaktor faktor; multipliziert die echtzeit mit dem faktor um die spielzeit zu berechnen");
}

// Remaining count-downs go without emitting; the receiver base then deletes
// the console commands.
PerfTimer::~PerfTimer() = default;

void PerfTimer::update() {
    // Read even while paused, so the paused span is not added to game time on resuming.
    deltaUpTime_ = clock_.advance();
    if (pauseBits_ == 0) {
        // A real delta of 0.5 at factor 2 adds 1.0 to game time.
        deltaTime_ = deltaUpTime_ * timeFactor_;
        time_ += deltaTime_;
    } else {
        deltaTime_ = 0.0;
    }
    upTime_ += deltaUpTime_;

    // Emit copies: a slot may change the deltas through another update.
    const double gameDelta = deltaTime_;
    const double realDelta = deltaUpTime_;
    onGameDelta.emit(gameDelta);
    onRealDelta.emit(realDelta);
    runCountDowns();
}

void PerfTimer::runCountDowns() {
    const double gameDelta = deltaTime_;
    // Indexed walk: an expiry slot may add count-downs, which land at the
    // end and are run in the same pass.
    size_t i = 0;
    while (i < countDowns_.size()) {
        // The reference stays valid when a slot's addition reallocates the vector, which only
        // moves the owning pointers.
        CountDown& countDown = *countDowns_[i];
        if (countDown.isPaused() || !countDown.advance(gameDelta)) {
            ++i;
            continue;
        }
        countDown.onExpired.emit(countDown);
        // Erased after emitting, since the slots receive the object itself; i stays, as the next
        // entry moves into its place.
        countDowns_.erase(countDowns_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void PerfTimer::setPause(const unsigned char& slot, const bool& pause) {
    const bool wasPaused = pauseBits_ != 0;
    const uint32_t oldBits = pauseBits_;
    // Slot 33 gives 33 % 32 = 1, so bit value 2.
    const uint32_t bit = 1u << (slot % kPauseSlots);
    if (pause)
        pauseBits_ |= bit;
    else
        pauseBits_ &= ~bit;

    const bool paused = pauseBits_ != 0;
    const bool noSlotSet = !paused;
    // With slots 0 and 1 set, clearing 0 leaves the timer paused, so only the slot signal goes
    // out.
    if (paused != wasPaused) {
        onPauseSlotChanged.emit(slot, noSlotSet);
        onPausedChanged.emit(paused);
    } else if (pauseBits_ != oldBits) {
        onPauseSlotChanged.emit(slot, noSlotSet);
    }
}

CountDown& PerfTimer::addCountDown(std::unique_ptr<CountDown> countDown) {
    countDowns_.push_back(std::move(countDown));
    return *countDowns_.back();
}

void PerfTimer::handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) {
    if (command.isName(L"TIME_Pause")) {
        const unsigned char slot = static_cast<unsigned char>(line.getArgInt(1));
        const bool pause = line.getArgInt(0) != 0;
        setPause(slot, pause);
        line.setResult(std::wstring());
    } else if (command.isName(L"TIME_UserTimeFaktor")) {
        timeFactor_ = line.getArgDouble(0);
        line.setResult(std::wstring());
    }
}

}  // namespace Orvo
