#include "platform/gfx/image.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/gfx/dds.h"
#include "platform/gfx/format.h"

// Only the formats descriptions name go to stb_image (JPEG goes to
// libjpeg-turbo, see decodeJpeg); GIF, PSD, HDR and the rest are refused.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>

namespace platform::gfx {
namespace {

ImageFileFormat sniff(const uint8_t* p, size_t size) {
    if (size >= 8 && std::memcmp(p, "\x89PNG", 4) == 0) return IFF_PNG;
    if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8) return IFF_JPG;
    if (size >= 2 && p[0] == 'B' && p[1] == 'M') return IFF_BMP;
    return IFF_OTHER;
}

bool fits(size_t size) { return size > 0 && size <= size_t(0x7FFFFFFF); }

// A header's size is checked before anything is decoded: a damaged or
// hostile header must not make a few bytes decode to gigabytes. No format we
// read packs more than a few thousand pixels into one byte (deflate stops
// near 1032:1, run lengths and JPEG's empty blocks well below), so a file
// claiming more pixels than that is refused too.
bool plausibleSize(uint32_t width, uint32_t height, size_t fileSize) {
    if (width == 0 || height == 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) return false;
    const uint64_t pixels = uint64_t(width) * height;
    return pixels <= uint64_t(fileSize) * 4096 + 65536;
}

// libjpeg reports errors through a jump back into the decoder; the jump
// crosses only libjpeg's C frames.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void jpegQuiet(j_common_ptr) {}
void jpegWarning(j_common_ptr, int) {}

// A progressive file of thousands of tiny scans costs quadratic time.
constexpr int kMaxJpegScans = 500;
void jpegProgress(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
        jpegFail(info);
}

// Reads a JPEG's header into info and, when bgra is given, its pixels as
// A8R8G8B8 bytes. False for anything libjpeg-turbo refuses, CMYK files and
// sizes plausibleSize refuses.
bool decodeJpeg(const uint8_t* data, size_t size, ImageInfo& info, std::vector<uint8_t>* bgra) {
    jpeg_decompress_struct jpeg{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    jpeg.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.output_message = jpegQuiet;
    errors.manager.emit_message = jpegWarning;
    progress.progress_monitor = jpegProgress;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    jpeg_create_decompress(&jpeg);
    jpeg.progress = &progress;
    jpeg_mem_src(&jpeg, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&jpeg, TRUE) != JPEG_HEADER_OK || !plausibleSize(jpeg.image_width, jpeg.image_height, size) ||
        (jpeg.jpeg_color_space != JCS_GRAYSCALE && jpeg.num_components != 3)) {
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    info.width = jpeg.image_width;
    info.height = jpeg.image_height;
    info.format = jpeg.jpeg_color_space == JCS_GRAYSCALE ? FMT_L8 : FMT_X8R8G8B8;
    info.fileFormat = IFF_JPG;
    if (bgra) {
        jpeg.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&jpeg);
        const size_t stride = size_t(jpeg.output_width) * 4;
        bgra->assign(stride * jpeg.output_height, 0);
        while (jpeg.output_scanline < jpeg.output_height) {
            JSAMPROW row = bgra->data() + stride * jpeg.output_scanline;
            jpeg_read_scanlines(&jpeg, &row, 1);
        }
        jpeg_finish_decompress(&jpeg);
    }
    jpeg_destroy_decompress(&jpeg);
    return true;
}

enum class PngCheck { Fine, Cleaned, Refused };

// stb_image grows its data buffer to a chunk's declared length before it
// finds the file too short (a 100-byte file asked for 2 GB), and copies an
// empty first IDAT chunk from a null buffer. So a PNG whose chunks run past
// its end (or is cut inside a chunk header) is refused here, and empty data
// chunks, which carry nothing, are dropped into <out> (Cleaned) before
// stb_image reads the file. A file with nothing to drop is not copied.
PngCheck checkPngChunks(const uint8_t* p, size_t size, std::vector<uint8_t>& out) {
    if (sniff(p, size) != IFF_PNG) return PngCheck::Fine;
    // The first pass only looks; the second, when something is dropped,
    // copies the rest.
    for (const bool copying : {false, true}) {
        bool dropped = false;
        bool ended = false;
        size_t pos = 8;
        if (copying) out.assign(p, p + 8);
        while (pos + 12 <= size) {
            const uint32_t length =
                uint32_t(p[pos]) << 24 | uint32_t(p[pos + 1]) << 16 | uint32_t(p[pos + 2]) << 8 | p[pos + 3];
            if (length > size - pos - 12) return PngCheck::Refused;
            const size_t chunk = size_t(length) + 12;
            const bool end = std::memcmp(p + pos + 4, "IEND", 4) == 0;
            if (length == 0 && std::memcmp(p + pos + 4, "IDAT", 4) == 0) {
                dropped = true;
            } else if (copying) {
                out.insert(out.end(), p + pos, p + pos + chunk);
            }
            pos += chunk;
            if (end) {
                ended = true;
                break;
            }
        }
        // A file cut inside a chunk header never decodes; stb would still read
        // the cut header.
        if (!ended && pos < size) return PngCheck::Refused;
        if (!dropped) return PngCheck::Fine;
        if (copying) {
            out.insert(out.end(), p + pos, p + size);
            return PngCheck::Cleaned;
        }
    }
    return PngCheck::Cleaned;
}

// The pixels of a plain image (not DDS) as A8R8G8B8 bytes (B, G, R, A in
// memory): stb_image's own buffer turned around in place, or libjpeg's
// output. One buffer of the picture's size, no second one.
class BgraPixels {
public:
    BgraPixels() = default;
    BgraPixels(const BgraPixels&) = delete;
    BgraPixels& operator=(const BgraPixels&) = delete;
    ~BgraPixels() {
        if (stb_) stbi_image_free(stb_);
    }
    uint8_t* data() { return stb_ ? stb_ : bytes_.data(); }
    size_t size() const { return size_; }
    // The bytes as a vector of their own (a copy when stb_image holds them).
    std::vector<uint8_t> release() {
        std::vector<uint8_t> bytes = stb_ ? std::vector<uint8_t>(stb_, stb_ + size_) : std::move(bytes_);
        if (stb_) stbi_image_free(stb_);
        stb_ = nullptr;
        size_ = 0;
        return bytes;
    }

    // False for anything the readers refuse (info is then unspecified).
    bool decode(const uint8_t* bytes, size_t size, ImageInfo& info) {
        if (sniff(bytes, size) == IFF_JPG) {
            if (!decodeJpeg(bytes, size, info, &bytes_)) return false;
            size_ = bytes_.size();
            return true;
        }
        if (failed(getImageInfo(bytes, size, info))) return false;
        std::vector<uint8_t> cleaned;
        switch (checkPngChunks(bytes, size, cleaned)) {
        case PngCheck::Refused: return false;
        case PngCheck::Cleaned:
            bytes = cleaned.data();
            size = cleaned.size();
            break;
        case PngCheck::Fine: break;
        }
        int w = 0, h = 0, channels = 0;
        stb_ = stbi_load_from_memory(bytes, int(size), &w, &h, &channels, 4);
        if (!stb_) return false;
        size_ = size_t(w) * h * 4;
        for (size_t i = 0; i < size_; i += 4) std::swap(stb_[i], stb_[i + 2]);
        return true;
    }

private:
    stbi_uc* stb_ = nullptr;
    std::vector<uint8_t> bytes_;
    size_t size_ = 0;
};

// A PNG of 8-bit samples, not interlaced, read a band of rows at a time as
// A8R8G8B8 bytes, the same bytes stb_image gives for it (palettes and
// transparency expanded, grey repeated, opaque alpha where the file has
// none; no gamma applied; checksums not checked, as stb_image does not).
// Other PNGs (16-bit samples, fewer bits than 8, interlaced) are left to
// BgraPixels: start() refuses them.
class PngRows {
public:
    PngRows() = default;
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;
    ~PngRows() {
        if (png_) png_destroy_read_struct(&png_, &info_, nullptr);
    }

    bool start(const uint8_t* bytes, size_t size) {
        source_ = bytes;
        left_ = size;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuiet);
        if (!png_) return false;
        info_ = png_create_info_struct(png_);
        if (!info_) return false;
        if (setjmp(png_jmpbuf(png_))) return false;
        png_set_read_fn(png_, this, readSource);
        png_set_crc_action(png_, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
        png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
        png_read_info(png_, info_);
        width_ = png_get_image_width(png_, info_);
        height_ = png_get_image_height(png_, info_);
        const int type = png_get_color_type(png_, info_);
        if (png_get_bit_depth(png_, info_) != 8 || png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE)
            return false;
        if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
        if (png_get_valid(png_, info_, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png_);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png_);
        png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png_);
        png_read_update_info(png_, info_);
        return png_get_rowbytes(png_, info_) == size_t(width_) * 4;
    }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

    // The next `rows` rows into `out` (width * 4 bytes a row); false for a
    // damaged file.
    bool read(uint8_t* out, uint32_t rows) {
        if (setjmp(png_jmpbuf(png_))) return false;
        for (uint32_t row = 0; row < rows; ++row) png_read_row(png_, out + size_t(row) * width_ * 4, nullptr);
        return true;
    }

private:
    static void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void pngQuiet(png_structp, png_const_charp) {}
    static void readSource(png_structp png, png_bytep out, size_t count) {
        auto* self = static_cast<PngRows*>(png_get_io_ptr(png));
        if (count > self->left_) png_error(png, "file ends early");
        std::memcpy(out, self->source_, count);
        self->source_ += count;
        self->left_ -= count;
    }

    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    const uint8_t* source_ = nullptr;
    size_t left_ = 0;
    uint32_t width_ = 0, height_ = 0;
};

// The rows of a band read at once: 256 KiB for a picture 1024 wide.
constexpr uint32_t kBandRows = 64;

// A plain picture's colour key and, for X8R8G8B8, its opaque alpha, on
// A8R8G8B8 bytes as decoded.
void finishPixels(uint8_t* bytes, size_t count, uint32_t colorKey, Format format) {
    if (colorKey != 0) {
        for (size_t i = 0; i + 4 <= count; i += 4) {
            uint32_t p;
            std::memcpy(&p, bytes + i, 4);
            if (p == colorKey) std::memset(bytes + i, 0, 4);
        }
    }
    if (format == FMT_X8R8G8B8)
        for (size_t i = 3; i < count; i += 4) bytes[i] = 0xFF;
}

// The level count createTextureFromMemory makes for a picture of this size.
uint32_t levelsToMake(const TextureLoadOptions& options, uint32_t full, uint32_t fileLevels) {
    if (options.usage & USAGE_AUTOGENMIPMAP) return 1;
    return options.mipLevels == 0 || options.mipLevels == -1 ? full
           : options.mipLevels == -3                         ? fileLevels
           : options.mipLevels > 0                           ? std::min(uint32_t(options.mipLevels), full)
                                                             : 1;
}

// A PNG that PngRows reads, kept at its size in A8R8G8B8 or X8R8G8B8, goes
// to its texture a band of rows at a time: the texture's storage and one
// band are held, not the storage and the whole decoded picture besides (a
// 1024x768 picture held twice for a moment, 3 MiB more at that moment).
// RESULT_NOT_AVAILABLE when the picture is not one for this way, or the
// reading failed: the caller then decodes it whole, as any other.
Result createTextureInBands(Device& device, const uint8_t* bytes, size_t size, const TextureLoadOptions& options,
                            std::shared_ptr<Texture>& out, ImageInfo* info) {
    ImageInfo header;
    if (sniff(bytes, size) != IFF_PNG || failed(getImageInfo(bytes, size, header))) return RESULT_NOT_AVAILABLE;
    std::vector<uint8_t> unused;
    if (checkPngChunks(bytes, size, unused) != PngCheck::Fine) return RESULT_NOT_AVAILABLE;
    if ((options.width > 0 && uint32_t(options.width) != header.width) ||
        (options.height > 0 && uint32_t(options.height) != header.height))
        return RESULT_NOT_AVAILABLE;
    const Format format = options.format != FMT_UNKNOWN ? options.format : header.format;
    if (format != FMT_A8R8G8B8 && format != FMT_X8R8G8B8) return RESULT_NOT_AVAILABLE;
    PngRows png;
    if (!png.start(bytes, size) || png.width() != header.width || png.height() != header.height)
        return RESULT_NOT_AVAILABLE;
    const uint32_t levels = levelsToMake(options, fullMipCount(header.width, header.height, 1), 1);
    std::shared_ptr<Texture> texture;
    if (failed(device.createTexture(header.width, header.height, levels, options.usage, format, options.pool, texture)))
        return RESULT_NOT_AVAILABLE;
    std::vector<uint8_t> band(size_t(header.width) * 4 * std::min(kBandRows, header.height));
    for (uint32_t row = 0; row < header.height; row += kBandRows) {
        const uint32_t rows = std::min(kBandRows, header.height - row);
        if (!png.read(band.data(), rows)) return RESULT_NOT_AVAILABLE;
        finishPixels(band.data(), size_t(header.width) * rows * 4, options.colorKey, format);
        if (failed(texture->writeRows(FACE_POSITIVE_X, 0, row, rows, band.data()))) return RESULT_NOT_AVAILABLE;
    }
    if (texture->levelCount() > 1) texture->generateMipSubLevels();
    if (info) *info = header;
    out = std::move(texture);
    return RESULT_OK;
}

}  // namespace

Result getImageInfo(const void* data, size_t size, ImageInfo& out) {
    out = ImageInfo{};
    if (!data || !fits(size)) return RESULT_INVALID_CALL;
    if (isDds(data, size)) return readDdsInfo(data, size, out);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (sniff(bytes, size) == IFF_JPG) return decodeJpeg(bytes, size, out, nullptr) ? RESULT_OK : RESULT_INVALID_CALL;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, int(size), &w, &h, &channels)) return RESULT_INVALID_CALL;
    if (!plausibleSize(uint32_t(w), uint32_t(h), size)) return RESULT_INVALID_CALL;
    out.width = uint32_t(w);
    out.height = uint32_t(h);
    out.format = channels == 4 ? FMT_A8R8G8B8 : channels == 3 ? FMT_X8R8G8B8 : channels == 2 ? FMT_A8L8 : FMT_L8;
    out.fileFormat = sniff(bytes, size);
    if (out.fileFormat == IFF_OTHER && size > 18) out.fileFormat = IFF_TGA;
    return RESULT_OK;
}

Result decodeImage(const void* data, size_t size, Image& out) {
    out = Image{};
    if (!data || !fits(size)) return RESULT_INVALID_CALL;
    if (isDds(data, size)) return readDds(data, size, out);
    BgraPixels pixels;
    if (!pixels.decode(static_cast<const uint8_t*>(data), size, out.info)) {
        out = Image{};
        return RESULT_INVALID_CALL;
    }
    out.levels.push_back(pixels.release());
    return RESULT_OK;
}

Result createTextureFromMemory(Device& device, const void* data, size_t size, const TextureLoadOptions& options,
                               std::shared_ptr<Texture>& out, ImageInfo* info) {
    out.reset();
    if (!data || !fits(size)) return RESULT_INVALID_CALL;
    // DDS files decode to their levels; plain images to one buffer of
    // A8R8G8B8 bytes whatever the file held, kept as the decoder made it.
    const bool dds = isDds(data, size);
    if (!dds) {
        const Result banded = createTextureInBands(device, static_cast<const uint8_t*>(data), size, options, out, info);
        if (banded != RESULT_NOT_AVAILABLE) return banded;
    }
    Image image;
    BgraPixels plain;
    if (dds) {
        Result r = decodeImage(data, size, image);
        if (failed(r)) return r;
    } else if (!plain.decode(static_cast<const uint8_t*>(data), size, image.info)) {
        return RESULT_INVALID_CALL;
    }
    if (info) *info = image.info;
    Format sourceFormat = dds ? image.info.format : FMT_A8R8G8B8;
    uint32_t width = image.info.width, height = image.info.height, depth = image.info.depth;
    uint32_t fileLevels = dds ? image.info.mipLevels : 1;
    // The source bytes of a face's level; a plain image has one.
    uint8_t* plainBytes = dds ? nullptr : plain.data();
    std::vector<uint8_t> resized;
    auto source = [&](uint32_t face, uint32_t level) -> uint8_t* {
        return dds ? image.levels[size_t(face) * fileLevels + level].data() : plainBytes;
    };

    if (options.width > int32_t(MAX_IMAGE_SIDE) || options.height > int32_t(MAX_IMAGE_SIDE)) return RESULT_INVALID_CALL;
    if (!dds && options.width > 0 && options.height > 0 &&
        (uint32_t(options.width) != width || uint32_t(options.height) != height)) {
        resized.resize(size_t(options.width) * options.height * 4);
        if (!stbir_resize_uint8(plainBytes, int(width), int(height), 0, resized.data(), options.width, options.height,
                                0, 4))
            return RESULT_INVALID_CALL;
        width = uint32_t(options.width);
        height = uint32_t(options.height);
        plainBytes = resized.data();
    }

    if (options.colorKey != 0 && sourceFormat == FMT_A8R8G8B8)
        finishPixels(source(0, 0), dds ? image.levels[0].size() : size_t(width) * height * 4, options.colorKey,
                     sourceFormat);

    Format format = options.format != FMT_UNKNOWN ? options.format : image.info.format;
    const FormatInfo* fi = formatInfo(format);
    if (!fi || fi->depth) return RESULT_INVALID_CALL;
    if (fi->compressed && format != sourceFormat) format = FMT_A8R8G8B8;
    if (formatInfo(sourceFormat)->compressed && format != sourceFormat) return RESULT_INVALID_CALL;

    uint32_t full = fullMipCount(width, height, image.info.resourceType == RTYPE_VOLUMETEXTURE ? depth : 1);
    const uint32_t levels = levelsToMake(options, full, fileLevels);
    std::shared_ptr<Texture> texture;
    Result r = RESULT_OK;
    switch (image.info.resourceType) {
    case RTYPE_CUBETEXTURE:
        r = device.createCubeTexture(width, levels, options.usage, format, options.pool, texture);
        break;
    case RTYPE_VOLUMETEXTURE:
        r = device.createVolumeTexture(width, height, depth, levels, options.usage, format, options.pool, texture);
        break;
    default: r = device.createTexture(width, height, levels, options.usage, format, options.pool, texture); break;
    }
    if (failed(r)) return r;

    uint32_t uploadLevels = std::min(fileLevels, texture->levelCount());
    for (uint32_t face = 0; face < image.faces; ++face)
        for (uint32_t level = 0; level < uploadLevels; ++level) {
            uint8_t* src = source(face, level);
            uint32_t w = mipSize(width, level), h = mipSize(height, level);
            uint32_t d = image.info.resourceType == RTYPE_VOLUMETEXTURE ? mipSize(depth, level) : 1;
            // A plain picture in A8R8G8B8 or X8R8G8B8 goes from its decoded
            // bytes to the texture: no lock, no copy of its size besides.
            if (!dds && (format == FMT_A8R8G8B8 || format == FMT_X8R8G8B8)) {
                if (format == FMT_X8R8G8B8)
                    for (size_t i = 3; i < size_t(w) * h * 4; i += 4) src[i] = 0xFF;
                r = texture->writeLevel(CubeFace(face), level, src);
                if (failed(r)) return r;
                continue;
            }
            uint8_t* bits = nullptr;
            if (image.info.resourceType == RTYPE_VOLUMETEXTURE) {
                LockedBox box;
                r = texture->lockBox(level, box, nullptr, LOCK_DISCARD);
                bits = static_cast<uint8_t*>(box.bits);
            } else {
                LockedRect rect;
                r = texture->lockRect(CubeFace(face), level, rect, nullptr, LOCK_DISCARD);
                bits = static_cast<uint8_t*>(rect.bits);
            }
            if (failed(r)) return r;
            // Each level's copy is contiguous in the format's own pitch.
            const size_t bytes = dds ? image.levels[size_t(face) * fileLevels + level].size() : 0;
            bool ok = fi->compressed ? (std::memcpy(bits, src, bytes), true)
                                     : convertPixels(src, sourceFormat, bits, format, w * h * d);
            if (image.info.resourceType == RTYPE_VOLUMETEXTURE)
                texture->unlockBox(level);
            else
                texture->unlockRect(CubeFace(face), level);
            if (!ok) return RESULT_INVALID_CALL;
        }
    if (texture->levelCount() > uploadLevels && !fi->compressed) {
        // glGenerateMipmap rebuilds every lower level; the file's own levels go back on top.
        texture->generateMipSubLevels();
        for (uint32_t face = 0; face < image.faces; ++face)
            for (uint32_t level = 1; level < uploadLevels; ++level) {
                LockedRect rect;
                if (succeeded(texture->lockRect(CubeFace(face), level, rect, nullptr, 0))) {
                    convertPixels(source(face, level), sourceFormat, rect.bits, format,
                                  mipSize(width, level) * mipSize(height, level));
                    texture->unlockRect(CubeFace(face), level);
                }
            }
    }
    out = std::move(texture);
    return RESULT_OK;
}

bool encodePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, std::vector<uint8_t>& out) {
    out.clear();
    if (width == 0 || height == 0 || argb.size() != size_t(width) * height) return false;
    std::vector<uint8_t> rgba(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        rgba[i * 4] = uint8_t(argb[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(argb[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(argb[i]);
        rgba[i * 4 + 3] = uint8_t(argb[i] >> 24);
    }
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    return stbi_write_png_to_func(append, &out, int(width), int(height), 4, rgba.data(), int(width * 4)) != 0;
}

bool writePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> bytes;
    if (!encodePng(width, height, argb, bytes)) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

Result saveSurfacePng(Device& device, const Surface& surface, const std::string& path) {
    std::vector<uint32_t> pixels;
    Result r = device.readPixels(surface, pixels);
    if (failed(r)) return r;
    return writePng(path, surface.width(), surface.height(), pixels) ? RESULT_OK : RESULT_FAIL;
}

}  // namespace platform::gfx
