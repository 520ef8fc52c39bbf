/*
 * Gives the time as wrapping milliseconds and as seconds in a double, both from the steady clock
 * unless a replacement function is installed. Each clock has its own replacement, and the test
 * reset removes both.
 */
#include "platform/os/clock.h"

#include <chrono>
#include <thread>
#include <utility>
#include "platform/os/test_reset.h"

namespace platform::os {

namespace {

// A static inside the function is built on first use, so code running during static initialisation
// can already reach it.
std::function<uint32_t()>& tickSource() {
    static std::function<uint32_t()> source;
    return source;
}

std::function<double()>& preciseSource() {
    static std::function<double()> source;
    return source;
}

}  // namespace

uint32_t tickCount() {
    if (const auto& source = tickSource()) return source();
    // The monotonic clock counts from boot, as the Windows tick count does;
    // truncation gives the same wrap at 2^32 ms.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // Keeps the low 32 bits: 4294967301 ms becomes 5.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
}

void setTickSource(std::function<uint32_t()> source) { tickSource() = std::move(source); }

// Waits in real time even when a fake clock is installed.
void sleepMs(uint32_t milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

double preciseSeconds() {
    if (const auto& source = preciseSource()) return source();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

void setPreciseSource(std::function<double()> source) { preciseSource() = std::move(source); }

}  // namespace platform::os

ORVO_REGISTER_TEST_RESET(Platform, [] {
    platform::os::setTickSource({});
    platform::os::setPreciseSource({});
})
