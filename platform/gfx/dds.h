#pragma once
// Reader of DDS files: uncompressed formats the device knows, DXT1-5,
// mip chains, cube maps (all six faces) and volume textures.

#include <cstddef>

#include "platform/gfx/image.h"

namespace platform::gfx {

bool isDds(const void* data, size_t size);
// Header only (no pixel data needed beyond the header).
Result readDdsInfo(const void* data, size_t size, ImageInfo& out, uint32_t* faces = nullptr);
// Whole file; fails on truncated data or formats the device cannot hold.
Result readDds(const void* data, size_t size, Image& out);

}  // namespace platform::gfx
