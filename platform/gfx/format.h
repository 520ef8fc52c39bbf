#pragma once
// What the device knows of a pixel format: its size in bytes, whether it is
// block compressed or a depth format, and the byte sizes of rows and images.
// The CPU copy of every texture keeps each format's own byte layout.

#include <cstddef>
#include <cstdint>

#include "platform/gfx/types.h"

namespace platform::gfx {

struct FormatInfo {
    Format format = FMT_UNKNOWN;
    // Bytes per pixel; for block formats bytes per 4x4 block.
    uint32_t bytes = 0;
    bool compressed = false;
    bool depth = false;
    bool stencil = false;
    // Can be a colour render target.
    bool renderable = false;
};

// Null for a format the device cannot create.
const FormatInfo* formatInfo(Format format);
bool isFormatSupported(Format format);
// Formats without an alpha channel: every texel samples (and reads back)
// with alpha 1.
bool samplesOpaque(Format format);

// Bytes of one row of pixels (for block formats: one row of blocks).
uint32_t rowPitch(Format format, uint32_t width);
// Number of rows in the CPU copy (block rows for block formats).
uint32_t rowCount(Format format, uint32_t height);
size_t imageSize(Format format, uint32_t width, uint32_t height);
// Size of a mip level: max(1, size >> level).
constexpr uint32_t mipSize(uint32_t size, uint32_t level) {
    uint32_t s = level >= 32 ? 0 : size >> level;
    return s ? s : 1;
}
// Levels of a full chain down to 1x1x1.
uint32_t fullMipCount(uint32_t width, uint32_t height, uint32_t depth = 1);

}  // namespace platform::gfx
