/*
 * Draws bounded random numbers by joining 15-bit crtRand values.
 */
#include "game/table/piles/crt_shuffle.h"

#include "platform/os/crt_random.h"

namespace Solitaire {

uint32_t crtUniform(uint32_t m) {
    if (m <= 1) return 0;
    for (;;) {
        uint64_t r = static_cast<uint64_t>(platform::os::crtRand());
        uint64_t b = 0x7FFF;
        while (b < m - 1) {
            r = (r << 15) | static_cast<uint64_t>(platform::os::crtRand());
            b = (b << 15) | 0x7FFF;
        }
        // With m = 10 and b = 32767, draws from 32760 up are redrawn.
        if (r / m < b / m || b % m == m - 1) return static_cast<uint32_t>(r % m);
    }
}

}  // namespace Solitaire
