/*
 * Works out which stencil bit a clipping window gets. guiStencilBitCount reads how many bits the
 * depth-stencil buffer has, and allocateStencilBit turns such a count into a bit number or -1,
 * logging only the first shortage until the flag is reset. The warning flag, the quality switch
 * and the test count are shared by the whole process.
 */
#include "engine/gui/gui_stencil_bits.h"

#include "engine/core/logger.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {
uint32_t bitCountOverride = 0;
bool warned = false;
bool quality = false;

void warnOnce(const wchar_t* text) {
    if (warned) return;
    warned = true;
    logMessage(LOG_PRIORITY_NOTICE, LOG_KIND_WARNING, text);
}
}  // namespace

uint32_t guiStencilBitCount() {
    if (bitCountOverride) return bitCountOverride;
    platform::gfx::Device* device = D3DInterface::getInstance().getDevice();
    if (!device) return 8;
    const auto surface = device->getDepthStencilSurface();
    if (!surface) return 8;
    switch (surface->format()) {
    case platform::gfx::FMT_D24S8: return 8;
    // A count of 0 makes highest -1 in allocateStencilBit, so a parentBit of 0 or more gets -1.
    case platform::gfx::FMT_D24X8:
    case platform::gfx::FMT_D16:
    case platform::gfx::FMT_D32: return 0;
    default: return 8;
    }
}

void setGuiStencilBitCountForTests(uint32_t bits) { bitCountOverride = bits; }

int32_t allocateStencilBit(int32_t& counter, int32_t parentBit, bool quality, uint32_t stencilBits) {
    const int32_t highest = static_cast<int32_t>(stencilBits) - 1;
    if (quality) {
        // With 8 bits highest is 7: a counter at 6 becomes 7 and is returned; one at 7 stays, and
        // a window under parentBit 2 shares bit 3.
        if (counter + 1 <= highest) return ++counter;
        if (parentBit + 1 <= highest) {
            warnOnce(L"GUI: more clipping windows than stencil bits; windows beyond share the bit of their depth\n");
            return parentBit + 1;
        }
    } else if (parentBit + 1 <= highest) {
        return parentBit + 1;
    }
    warnOnce(L"GUI: clipping windows nested deeper than the stencil bits; deeper ones clip to their rectangle\n");
    return -1;
}

void setGuiQualityStencil(bool on) { quality = on; }
bool guiQualityStencil() { return quality; }

bool stencilFallbackWarned() { return warned; }
void resetStencilFallbackWarning() { warned = false; }

namespace {
void resetForTests() {
    warned = false;
    quality = false;
    bitCountOverride = 0;
}
}  // namespace

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::resetForTests)
