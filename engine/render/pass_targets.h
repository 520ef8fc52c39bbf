#pragma once
// Sizes and clear settings of the passes' own render targets.

#include <cstdint>
#include <string>

namespace Orvo {

// Edge of a reflection, water or z-buffer target for a quality on a display:
// 0 for quality 0; the larger display side divided by 4, 2 or 1 for
// qualities 1 to 3; 1024 for any other value; rounded up to a power of two
// (at least 1).
// 1280 x 720 gives 512, 1024 and 2048.
uint32_t targetEdgeForQuality(int32_t quality, uint32_t displayWidth, uint32_t displayHeight);

// Clear bits of a CLEAR entry: "COLOR" 1, "ZBUFFER" 2, "STENCIL" 4, from
// blank-separated words (others are ignored).
uint32_t clearFlagsFromWords(const std::wstring& words);

}  // namespace Orvo
