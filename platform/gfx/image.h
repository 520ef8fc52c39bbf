#pragma once
// Image files: PNG, BMP and TGA through stb_image, JPEG through libjpeg-turbo,
// and DDS (uncompressed and DXT1-5, with mip levels, volume and cube maps)
// through a reader of our own; other formats are refused. Images load at
// their exact size. A header claiming more than MAX_IMAGE_SIDE pixels a side,
// or far more pixels than its file could hold, is refused before decoding.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/types.h"

namespace platform::gfx {

enum ImageFileFormat : uint32_t { IFF_BMP = 0, IFF_JPG = 1, IFF_TGA = 2, IFF_PNG = 3, IFF_DDS = 4, IFF_OTHER = 8 };

// The longest side an image file or a requested texture size may have.
inline constexpr uint32_t MAX_IMAGE_SIDE = 16384;

struct ImageInfo {
    uint32_t width = 0, height = 0, depth = 1;
    uint32_t mipLevels = 1;
    Format format = FMT_UNKNOWN;
    ResourceType resourceType = RTYPE_TEXTURE;
    ImageFileFormat fileFormat = IFF_OTHER;
};

// Decoded pixels: for non-DDS files the bytes are always A8R8G8B8 while
// info.format tells what the file held (A8R8G8B8, X8R8G8B8, L8 or A8L8);
// for DDS the stored format and levels.
struct Image {
    ImageInfo info;
    uint32_t faces = 1;
    // Per face, per level, the bytes in the format's layout.
    std::vector<std::vector<uint8_t>> levels;  // face * info.mipLevels + level
};

Result getImageInfo(const void* data, size_t size, ImageInfo& out);
Result decodeImage(const void* data, size_t size, Image& out);

struct TextureLoadOptions {
    // 0 or -1: as the image.
    int32_t width = -1, height = -1, depth = -1;
    // 0 or -1: full chain; -3: as the file holds (1 for files without
    // levels); n > 0: n levels. Levels the file lacks are generated.
    int32_t mipLevels = 1;
    uint32_t usage = 0;
    Format format = FMT_UNKNOWN;
    Pool pool = POOL_MANAGED;
    // Pixels of exactly this 0xAARRGGBB colour become transparent black (0 = none).
    uint32_t colorKey = 0;
};

// Creates a texture of the image's kind (2D, volume or cube as the file is)
// from file bytes; formats are converted on the CPU; missing mip levels are
// generated. A requested size other than the image's resamples plain 2D
// images (DDS data keeps its size). A block format requested for an image
// that is not stored in it gives A8R8G8B8. `info` (optional) receives what
// the file held.
Result createTextureFromMemory(Device& device, const void* data, size_t size, const TextureLoadOptions& options,
                               std::shared_ptr<Texture>& out, ImageInfo* info = nullptr);

// Converts pixels between the formats with a CPU layout of 8-bit or float
// channels (not block formats); false when either is not convertible.
bool convertPixels(const void* source, Format sourceFormat, void* destination, Format destFormat, uint32_t pixelCount);

// PNG of 0xAARRGGBB pixels, row 0 on top.
bool writePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
bool encodePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, std::vector<uint8_t>& out);
// Saves a surface (render target or texture level) as PNG.
Result saveSurfacePng(Device& device, const Surface& surface, const std::string& path);

}  // namespace platform::gfx
