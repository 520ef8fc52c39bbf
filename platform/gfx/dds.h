#pragma once
// Reader of DDS files: uncompressed formats the device knows, DXT1-5,
// mip chains, cube maps (all six faces) and volume textures.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/image.h"

namespace platform::gfx {

bool isDds(const void* data, size_t size);
// Header only (no pixel data needed beyond the header).
Result readDdsInfo(const void* data, size_t size, ImageInfo& out, uint32_t* faces = nullptr);
// Whole file; fails on truncated data or formats the device cannot hold.
Result readDds(const void* data, size_t size, Image& out);

// DDS file of an image in its stored format and levels (2D, cube or volume);
// formats without a DDS pixel mask are written under their format code, as
// readDds takes them. Fails for depth formats and for levels of the wrong size.
Result encodeDds(const Image& image, std::vector<uint8_t>& out);
// Saves a texture (every level, all six faces of a cube) or one surface
// (render target or texture level) as DDS; false results on a failed write.
Result saveTextureDds(Texture& texture, const std::string& path);
Result saveSurfaceDds(Surface& surface, const std::string& path);

}  // namespace platform::gfx
