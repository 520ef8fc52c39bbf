/*
 * Reads DDS files from memory into an Image and writes images, textures and surfaces back out as
 * DDS. Reading goes from the signature check through the header to the pixel data, which is cut
 * into one byte vector per face and level. Writing runs the other way: the save functions copy
 * locked pixels into tightly packed levels, encodeDds checks them and builds the whole file in
 * memory, and only then is the file opened. Both directions share the pixel format description and
 * the same level order, all levels of one face before the next face, so a change to one side needs
 * its match on the other.
 */
#include "platform/gfx/dds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gfx/format.h"
#include "platform/gfx/texture.h"

namespace platform::gfx {
namespace {

constexpr uint32_t kMagic = fourCC('D', 'D', 'S', ' ');
// The four signature bytes and the 124-byte header: pixel data starts at byte 128.
constexpr size_t kHeaderSize = 4 + 124;

constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;

// Copies the bytes because the data may not be aligned for a 32-bit read. The value is taken in
// the host's byte order, and the caller must have checked that the word lies inside the data.
uint32_t word(const uint8_t* p, size_t index) {
    uint32_t v;
    std::memcpy(&v, p + index * 4, 4);
    return v;
}

// The part of the header that describes a pixel: DDPF_ flags, the fourCC code, the bits per pixel
// and one mask per channel. Reader and writer both go through it.
struct PixelFormat {
    uint32_t flags, fourCC, bits, r, g, b, a;
};

// A fourCC takes precedence over the masks. Otherwise bit count and colour masks must match a
// known layout exactly, and anything else gives FMT_UNKNOWN, which readDdsInfo refuses.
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
    // The flag alone is not enough: a header that claims alpha but has an empty alpha mask is read
    // as the X variant of its format.
    bool alpha = (pf.flags & DDPF_ALPHAPIXELS) && pf.a != 0;
    if (pf.flags & DDPF_RGB) {
        if (pf.bits == 32 && pf.r == 0xFF0000 && pf.g == 0xFF00 && pf.b == 0xFF)
            return alpha && pf.a == 0xFF000000u ? FMT_A8R8G8B8 : FMT_X8R8G8B8;
        if (pf.bits == 32 && pf.r == 0x3FF00000 && pf.g == 0xFFC00 && pf.b == 0x3FF) return FMT_A2R10G10B10;
        // The blue mask is not looked at, since this format has only two channels.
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
        // Must come before the FMT_L16 test, which accepts any other 16-bit luminance layout.
        if (pf.bits == 16 && alpha) return FMT_A8L8;
        if (pf.bits == 16) return FMT_L16;
        return FMT_UNKNOWN;
    }
    if ((pf.flags & DDPF_ALPHA) && pf.bits == 8) return FMT_A8;
    return FMT_UNKNOWN;
}

}  // namespace

// The size is tested before the first word is read, so null or very short data simply gives false.
bool isDds(const void* data, size_t size) {
    return data && size >= 4 && word(static_cast<const uint8_t*>(data), 0) == kMagic;
}

// Fills out from the header alone, without checking that the pixel data is there; readDds does
// that. A bad signature or header size leaves out untouched, but a refused size or format is found
// after out and faces have been written, so callers must go by the result.
Result readDdsInfo(const void* data, size_t size, ImageInfo& out, uint32_t* faces) {
    if (!isDds(data, size) || size < kHeaderSize) return RESULT_INVALID_CALL;
    const uint8_t* h = static_cast<const uint8_t*>(data) + 4;
    if (word(h, 0) != 124) return RESULT_INVALID_CALL;
    // Indices count 32-bit words from after the signature. Word 18 is the size of the pixel format
    // block, so its fields run from 19 to 25; encodeDds puts them at the same places.
    PixelFormat pf{word(h, 19), word(h, 20), word(h, 21), word(h, 22), word(h, 23), word(h, 24), word(h, 25)};
    uint32_t caps2 = word(h, 27);
    out = ImageInfo{};
    out.height = word(h, 2);
    out.width = word(h, 3);
    // A depth or level count of 0 is read as 1, so the loops over levels run at least once.
    out.depth = (caps2 & DDSCAPS2_VOLUME) ? std::max(1u, word(h, 5)) : 1;
    out.mipLevels = std::max(1u, word(h, 6));
    out.format = formatOf(pf);
    out.fileFormat = IFF_DDS;
    // The cube flag is tested first and wins when both flags are set.
    out.resourceType = (caps2 & DDSCAPS2_CUBEMAP)  ? RTYPE_CUBETEXTURE
                       : (caps2 & DDSCAPS2_VOLUME) ? RTYPE_VOLUMETEXTURE
                                                   : RTYPE_TEXTURE;
    // Six faces are expected whichever face bits the header sets; if the data ends before the
    // sixth, readDds refuses it.
    if (faces) *faces = out.resourceType == RTYPE_CUBETEXTURE ? 6 : 1;
    // These limits also bound the sizes that readDds computes from the header.
    if (out.width == 0 || out.height == 0 || out.width > 16384 || out.height > 16384 || out.depth > 2048 ||
        out.format == FMT_UNKNOWN)
        return RESULT_INVALID_CALL;
    // A header may claim more levels than the picture can be halved into; the surplus is dropped,
    // so any data for it stays unread.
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
    // The order gives the index into levels: face * mipLevels + level. In a cube with 4 levels,
    // level 1 of face 2 is entry 9.
    for (uint32_t face = 0; face < faces; ++face)
        for (uint32_t level = 0; level < out.info.mipLevels; ++level) {
            uint32_t w = mipSize(out.info.width, level), h = mipSize(out.info.height, level);
            // A volume is halved in depth too, so each level holds fewer slices than the last
            // until one is left.
            uint32_t d = out.info.resourceType == RTYPE_VOLUMETEXTURE ? mipSize(out.info.depth, level) : 1;
            size_t levelSize = imageSize(out.info.format, w, h) * d;
            // Subtracting avoids the overflow that offset + levelSize could run into. The
            // difference cannot wrap: size is at least kHeaderSize, and offset grows only by
            // amounts that passed this test. Bytes left over after the last level are ignored.
            if (levelSize > size - offset) {
                // Drops the levels already copied, so a truncated file never yields a partial
                // image.
                out = Image{};
                return RESULT_INVALID_CALL;
            }
            // For a 4 by 4 FMT_A8R8G8B8 picture with three levels, the levels take 64, 16 and 4
            // bytes and start at 128, 192 and 208.
            out.levels.emplace_back(bytes + offset, bytes + offset + levelSize);
            offset += levelSize;
        }
    return RESULT_OK;
}

}  // namespace platform::gfx

namespace platform::gfx {
namespace {

constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8, DDSD_PIXELFORMAT = 0x1000,
                   DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000, DDSD_DEPTH = 0x800000;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
// Six bits, one for each cube face.
constexpr uint32_t DDSCAPS2_ALLFACES = 0xFC00;

// The pixel mask a DDS reader expects for the format; fourCC formats (float,
// wide and block formats) otherwise.
PixelFormat pixelFormatOf(Format f) {
    // Not tested for null: encodeDds has already refused formats that formatInfo does not know.
    // Each case below must be recognised by formatOf, or a file written here could not be read
    // back as the same format.
    const FormatInfo* info = formatInfo(f);
    uint32_t bits = info->bytes * 8;
    switch (f) {
    case FMT_A8R8G8B8: return {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
    case FMT_X8R8G8B8: return {DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
    case FMT_A2R10G10B10: return {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000u};
    case FMT_G16R16: return {DDPF_RGB, 0, 32, 0xFFFF, 0xFFFF0000u, 0, 0};
    case FMT_R8G8B8: return {DDPF_RGB, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};
    case FMT_R5G6B5: return {DDPF_RGB, 0, 16, 0xF800, 0x7E0, 0x1F, 0};
    case FMT_X1R5G5B5: return {DDPF_RGB, 0, 16, 0x7C00, 0x3E0, 0x1F, 0};
    case FMT_A1R5G5B5: return {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000};
    case FMT_A4R4G4B4: return {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, 0xF00, 0xF0, 0xF, 0xF000};
    case FMT_X4R4G4B4: return {DDPF_RGB, 0, 16, 0xF00, 0xF0, 0xF, 0};
    case FMT_L8: return {DDPF_LUMINANCE, 0, 8, 0xFF, 0, 0, 0};
    case FMT_A8L8: return {DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 0, 16, 0xFF, 0, 0, 0xFF00};
    case FMT_L16: return {DDPF_LUMINANCE, 0, 16, 0xFFFF, 0, 0, 0};
    case FMT_A8: return {DDPF_ALPHA, 0, 8, 0, 0, 0, 0xFF};
    // The format value itself goes into the fourCC field, where formatOf looks it up again. Block
    // formats have no size per pixel, so their bit count is 0.
    default: return {DDPF_FOURCC, uint32_t(f), info->compressed ? 0 : bits, 0, 0, 0, 0};
    }
}

// The counterpart of word(): the bytes are appended in the host's order.
void putWord(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

// An existing file is truncated on opening, so a failed write does not leave the old content in
// place.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so its result counts as well. It stands
    // first in the condition so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// Everything is checked before the first byte is appended, so out is empty whenever the image is
// refused.
Result encodeDds(const Image& image, std::vector<uint8_t>& out) {
    out.clear();
    const ImageInfo& info = image.info;
    const FormatInfo* fi = formatInfo(info.format);
    if (!fi || fi->depth || info.width == 0 || info.height == 0 || info.mipLevels == 0) return RESULT_INVALID_CALL;
    bool cube = info.resourceType == RTYPE_CUBETEXTURE, volume = info.resourceType == RTYPE_VOLUMETEXTURE;
    uint32_t faces = cube ? 6 : 1;
    // Checked before the loop below, which indexes levels without a bounds test of its own.
    if (image.faces != faces || image.levels.size() != size_t(faces) * info.mipLevels) return RESULT_INVALID_CALL;
    for (uint32_t face = 0; face < faces; ++face)
        for (uint32_t level = 0; level < info.mipLevels; ++level) {
            uint32_t d = volume ? mipSize(info.depth, level) : 1;
            size_t expected = imageSize(info.format, mipSize(info.width, level), mipSize(info.height, level)) * d;
            // Sizes must match exactly: the file stores no offsets, so one level with extra or
            // missing bytes would shift all that follow it for the reader.
            if (image.levels[face * info.mipLevels + level].size() != expected) return RESULT_INVALID_CALL;
        }
    PixelFormat pf = pixelFormatOf(info.format);
    uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT |
                     (fi->compressed ? DDSD_LINEARSIZE : DDSD_PITCH) | (info.mipLevels > 1 ? DDSD_MIPMAPCOUNT : 0) |
                     (volume ? DDSD_DEPTH : 0);
    // The complex flag marks a file with more than one plain picture: further levels, faces or
    // slices.
    uint32_t caps = DDSCAPS_TEXTURE | (info.mipLevels > 1 ? DDSCAPS_MIPMAP | DDSCAPS_COMPLEX : 0) |
                    (cube || volume ? DDSCAPS_COMPLEX : 0);
    uint32_t caps2 = cube ? DDSCAPS2_CUBEMAP | DDSCAPS2_ALLFACES : volume ? DDSCAPS2_VOLUME : 0;
    // The meaning follows the flag chosen above: bytes in one row for plain formats, bytes in the
    // whole top level for block formats. A 64 pixel wide FMT_A8R8G8B8 picture gives 256.
    uint32_t pitch =
        fi->compressed ? uint32_t(imageSize(info.format, info.width, info.height)) : rowPitch(info.format, info.width);
    putWord(out, kMagic);
    // 31 words make the 124 bytes named in the first one. The position of each entry is the index
    // readDdsInfo reads it by, so none may be inserted or removed.
    const uint32_t header[31] = {124,
                                 flags,
                                 info.height,
                                 info.width,
                                 pitch,
                                 volume ? info.depth : 0,
                                 info.mipLevels,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 32,
                                 pf.flags,
                                 pf.fourCC,
                                 pf.bits,
                                 pf.r,
                                 pf.g,
                                 pf.b,
                                 pf.a,
                                 caps,
                                 caps2,
                                 0,
                                 0,
                                 0};
    for (uint32_t w : header) putWord(out, w);
    for (const std::vector<uint8_t>& level : image.levels) out.insert(out.end(), level.begin(), level.end());
    return RESULT_OK;
}

// Copies every level of every face through read-only locks, then encodes and writes them.
// RESULT_FAIL means the file could not be written; a failed lock or a refused format is reported
// before the file is touched.
Result saveTextureDds(Texture& texture, const std::string& path) {
    Image image;
    image.info.width = texture.width();
    image.info.height = texture.height();
    image.info.depth = texture.depth();
    image.info.mipLevels = texture.levelCount();
    image.info.format = texture.format();
    image.info.resourceType = texture.type();
    image.info.fileFormat = IFF_DDS;
    image.faces = texture.type() == RTYPE_CUBETEXTURE ? 6 : 1;
    // Faces outside, levels inside: the order encodeDds expects in levels.
    for (uint32_t face = 0; face < image.faces; ++face)
        for (uint32_t level = 0; level < image.info.mipLevels; ++level) {
            std::vector<uint8_t> bytes;
            if (texture.type() == RTYPE_VOLUMETEXTURE) {
                LockedBox box;
                if (failed(texture.lockBox(level, box, nullptr, LOCK_READONLY))) return RESULT_INVALID_CALL;
                uint32_t w = mipSize(texture.width(), level), h = mipSize(texture.height(), level);
                uint32_t d = mipSize(texture.depth(), level);
                // Rows are counted by rowCount because a block format stores several pixel lines
                // in one row of blocks.
                size_t row = rowPitch(texture.format(), w), rows = rowCount(texture.format(), h);
                const uint8_t* bits = static_cast<const uint8_t*>(box.bits);
                for (uint32_t z = 0; z < d; ++z)
                    for (size_t y = 0; y < rows; ++y) {
                        // The lock's pitches may be larger than the packed row, so each row is
                        // found by pitch but only its own bytes are copied. With the padding
                        // included, the size check in encodeDds would fail.
                        const uint8_t* src = bits + size_t(z) * box.slicePitch + y * box.rowPitch;
                        bytes.insert(bytes.end(), src, src + row);
                    }
                texture.unlockBox(level);
            } else {
                std::shared_ptr<Surface> surface = texture.type() == RTYPE_CUBETEXTURE
                                                       ? texture.getCubeMapSurface(CubeFace(face), level)
                                                       : texture.getSurfaceLevel(level);
                LockedRect locked;
                // A missing surface and a failed lock end the save alike; neither leaves a lock to
                // release.
                if (!surface || failed(surface->lockRect(locked, nullptr, LOCK_READONLY))) return RESULT_INVALID_CALL;
                size_t row = rowPitch(texture.format(), surface->width());
                size_t rows = rowCount(texture.format(), surface->height());
                const uint8_t* bits = static_cast<const uint8_t*>(locked.bits);
                for (size_t y = 0; y < rows; ++y)
                    bytes.insert(bytes.end(), bits + y * locked.pitch, bits + y * locked.pitch + row);
                surface->unlockRect();
            }
            image.levels.push_back(std::move(bytes));
        }
    std::vector<uint8_t> file;
    Result r = encodeDds(image, file);
    if (failed(r)) return r;
    return writeFile(path, file) ? RESULT_OK : RESULT_FAIL;
}

// Saves one surface as a file with a single level. Depth, level count, resource type and face
// count keep the defaults of Image, which have to describe one face with one level for encodeDds
// to accept the single entry in levels.
Result saveSurfaceDds(Surface& surface, const std::string& path) {
    Image image;
    image.info.width = surface.width();
    image.info.height = surface.height();
    image.info.format = surface.format();
    image.info.fileFormat = IFF_DDS;
    LockedRect locked;
    Result r = surface.lockRect(locked, nullptr, LOCK_READONLY);
    if (failed(r)) return r;
    size_t row = rowPitch(surface.format(), surface.width()), rows = rowCount(surface.format(), surface.height());
    std::vector<uint8_t> bytes;
    const uint8_t* bits = static_cast<const uint8_t*>(locked.bits);
    for (size_t y = 0; y < rows; ++y) bytes.insert(bytes.end(), bits + y * locked.pitch, bits + y * locked.pitch + row);
    // The pixels have been copied, so the surface need not stay locked during encoding and file
    // output.
    surface.unlockRect();
    image.levels.push_back(std::move(bytes));
    std::vector<uint8_t> file;
    r = encodeDds(image, file);
    if (failed(r)) return r;
    return writeFile(path, file) ? RESULT_OK : RESULT_FAIL;
}

}  // namespace platform::gfx
