#include "platform/gfx/dds.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/format.h"

namespace platform::gfx {
namespace {

constexpr uint32_t kMagic = fourCC('D', 'D', 'S', ' ');
constexpr size_t kHeaderSize = 4 + 124;

constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;

uint32_t word(const uint8_t* p, size_t index) {
    uint32_t v;
    std::memcpy(&v, p + index * 4, 4);
    return v;
}

struct PixelFormat {
    uint32_t flags, fourCC, bits, r, g, b, a;
};

Format formatOf(const PixelFormat& pf) {
    if (pf.flags & DDPF_FOURCC) {
        switch (pf.fourCC) {
        case FMT_DXT1:
        case FMT_DXT2:
        case FMT_DXT3:
        case FMT_DXT4:
        case FMT_DXT5: return Format(pf.fourCC);
        default:
            // Writers store the format codes of float and wide formats here.
            if (formatInfo(Format(pf.fourCC)) && !formatInfo(Format(pf.fourCC))->depth) return Format(pf.fourCC);
            return FMT_UNKNOWN;
        }
    }
    bool alpha = (pf.flags & DDPF_ALPHAPIXELS) && pf.a != 0;
    if (pf.flags & DDPF_RGB) {
        if (pf.bits == 32 && pf.r == 0xFF0000 && pf.g == 0xFF00 && pf.b == 0xFF)
            return alpha && pf.a == 0xFF000000u ? FMT_A8R8G8B8 : FMT_X8R8G8B8;
        if (pf.bits == 32 && pf.r == 0x3FF00000 && pf.g == 0xFFC00 && pf.b == 0x3FF) return FMT_A2R10G10B10;
        if (pf.bits == 32 && pf.r == 0xFFFF && pf.g == 0xFFFF0000u) return FMT_G16R16;
        if (pf.bits == 24 && pf.r == 0xFF0000 && pf.g == 0xFF00 && pf.b == 0xFF) return FMT_R8G8B8;
        if (pf.bits == 16 && pf.r == 0xF800 && pf.g == 0x7E0 && pf.b == 0x1F) return FMT_R5G6B5;
        if (pf.bits == 16 && pf.r == 0x7C00 && pf.g == 0x3E0 && pf.b == 0x1F)
            return alpha ? FMT_A1R5G5B5 : FMT_X1R5G5B5;
        if (pf.bits == 16 && pf.r == 0xF00 && pf.g == 0xF0 && pf.b == 0xF) return alpha ? FMT_A4R4G4B4 : FMT_X4R4G4B4;
        return FMT_UNKNOWN;
    }
    if (pf.flags & DDPF_LUMINANCE) {
        if (pf.bits == 8) return FMT_L8;
        if (pf.bits == 16 && alpha) return FMT_A8L8;
        if (pf.bits == 16) return FMT_L16;
        return FMT_UNKNOWN;
    }
    if ((pf.flags & DDPF_ALPHA) && pf.bits == 8) return FMT_A8;
    return FMT_UNKNOWN;
}

}  // namespace

bool isDds(const void* data, size_t size) {
    return data && size >= 4 && word(static_cast<const uint8_t*>(data), 0) == kMagic;
}

Result readDdsInfo(const void* data, size_t size, ImageInfo& out, uint32_t* faces) {
    if (!isDds(data, size) || size < kHeaderSize) return RESULT_INVALID_CALL;
    const uint8_t* h = static_cast<const uint8_t*>(data) + 4;
    if (word(h, 0) != 124) return RESULT_INVALID_CALL;
    PixelFormat pf{word(h, 19), word(h, 20), word(h, 21), word(h, 22), word(h, 23), word(h, 24), word(h, 25)};
    uint32_t caps2 = word(h, 27);
    out = ImageInfo{};
    out.height = word(h, 2);
    out.width = word(h, 3);
    out.depth = (caps2 & DDSCAPS2_VOLUME) ? std::max(1u, word(h, 5)) : 1;
    out.mipLevels = std::max(1u, word(h, 6));
    out.format = formatOf(pf);
    out.fileFormat = IFF_DDS;
    out.resourceType = (caps2 & DDSCAPS2_CUBEMAP)  ? RTYPE_CUBETEXTURE
                       : (caps2 & DDSCAPS2_VOLUME) ? RTYPE_VOLUMETEXTURE
                                                   : RTYPE_TEXTURE;
    if (faces) *faces = out.resourceType == RTYPE_CUBETEXTURE ? 6 : 1;
    if (out.width == 0 || out.height == 0 || out.width > 16384 || out.height > 16384 || out.depth > 2048 ||
        out.format == FMT_UNKNOWN)
        return RESULT_INVALID_CALL;
    out.mipLevels = std::min(out.mipLevels, fullMipCount(out.width, out.height, out.depth));
    return RESULT_OK;
}

Result readDds(const void* data, size_t size, Image& out) {
    out = Image{};
    uint32_t faces = 1;
    Result r = readDdsInfo(data, size, out.info, &faces);
    if (failed(r)) return r;
    out.faces = faces;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t offset = kHeaderSize;
    for (uint32_t face = 0; face < faces; ++face)
        for (uint32_t level = 0; level < out.info.mipLevels; ++level) {
            uint32_t w = mipSize(out.info.width, level), h = mipSize(out.info.height, level);
            uint32_t d = out.info.resourceType == RTYPE_VOLUMETEXTURE ? mipSize(out.info.depth, level) : 1;
            size_t levelSize = imageSize(out.info.format, w, h) * d;
            if (levelSize > size - offset) {
                out = Image{};
                return RESULT_INVALID_CALL;
            }
            out.levels.emplace_back(bytes + offset, bytes + offset + levelSize);
            offset += levelSize;
        }
    return RESULT_OK;
}

}  // namespace platform::gfx
