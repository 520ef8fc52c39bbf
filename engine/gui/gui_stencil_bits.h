#pragma once

// Which stencil bit a clipping GUI window writes its shape into. Bit 0 is set
// everywhere by the stencil clear and stands for "no clip"; the bits above
// it are handed out per clipping window (quality mode) or per nesting depth.
// The buffer has only a few bits (8 with D24S8): when they run out a window
// falls back to the bit of its depth, and past the deepest bit to a scissor
// rectangle, with a warning in the log, so clipping never silently stops.

#include <cstdint>

namespace Orvo {

// The stencil bits of the device's depth-stencil buffer (8 when it has no
// buffer to ask, the engine's D24S8 default).
uint32_t guiStencilBitCount();
// Tests: a smaller buffer; 0 asks the device again.
void setGuiStencilBitCountForTests(uint32_t bits);

// The bit for a clipping window under parentBit. counter counts the bits
// handed out in this pass (quality mode) and grows with each fresh one.
// -1 when no bit is left: the window clips by a scissor rectangle.
int32_t allocateStencilBit(int32_t& counter, int32_t parentBit, bool quality, uint32_t stencilBits);

// The quality mode of USE_QUALITY_STENCIL: a fresh bit per clipping window
// instead of one per nesting depth. Global; the last description decides.
void setGuiQualityStencil(bool on);
bool guiQualityStencil();

// Whether a fallback was logged since the last reset (tests).
bool stencilFallbackWarned();
void resetStencilFallbackWarning();

}  // namespace Orvo
