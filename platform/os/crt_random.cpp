#include "platform/os/crt_random.h"
#include "platform/os/test_reset.h"

namespace platform::os {

namespace {
// The run time starts as if srand(1) had been called.
uint32_t crtState = 1;
}  // namespace

void crtSrand(uint32_t seed) { crtState = seed; }

int crtRand() {
    crtState = crtState * 214013u + 2531011u;
    return static_cast<int>((crtState >> 16) & 0x7FFF);
}

}  // namespace platform::os

ORVO_REGISTER_TEST_RESET(Platform, [] { platform::os::crtSrand(1); })
