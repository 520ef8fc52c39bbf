// Image files: PNG write/read, PNGs of every kind read a band of rows at a
// time, colour keys, format conversion, mip levels,
// DDS reading (plain, DXT, cube, volume, broken) and screenshots.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <png.h>

#include "gl_fixture.h"
#include "platform/gfx/format.h"
#include "platform/gfx/image.h"

namespace platform::gfx::test {
namespace {

namespace fs = std::filesystem;

// Checks the way from image bytes to textures and back to files. Small PNG and DDS files are built
// in memory, decoded with decodeImage or loaded with createTextureFromMemory, and the resulting
// pixels compared with the values they were built from or with a whole decode. Where a test must
// see what reached the GPU, it calls markGpuNewer before locking, so that the lock reads the
// texture back. Some damaged files keep a valid header or valid chunks, so that the pixel data is
// what makes them fail. TempFolder gives the tests that write real files a directory and deletes
// it afterwards.
class TempFolder {
public:
    // The clock's tick count goes into the name, so that successive runs and tests get different
    // folders.
    TempFolder() {
        path = fs::temp_directory_path() /
               ("gfx_image_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path);
    }
    ~TempFolder() {
        // The error_code overload reports a failed delete instead of throwing; an exception
        // leaving a destructor would end the process.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// A file that cannot be opened gives an empty vector, which the decode that follows then rejects.
// Binary mode keeps line-end bytes as they are.
std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Encodes w * h pixels, top row first. A failed encode is recorded and whatever bytes there are
// get returned, since ASSERT cannot be used in a function with a result.
std::vector<uint8_t> png(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(encodePng(w, h, argb, bytes));
    return bytes;
}

// A DDS file: header, then the given level bytes in order.
std::vector<uint8_t> dds(uint32_t w, uint32_t h, uint32_t depth, uint32_t mips, uint32_t pfFlags, uint32_t fourCC,
                         uint32_t bits, std::array<uint32_t, 4> masks, uint32_t caps2,
                         const std::vector<uint8_t>& payload) {
    // 32 words are 128 bytes: the 4-byte magic and the 124-byte header whose size goes in the next
    // field. Fields not set below stay zero.
    std::vector<uint32_t> header(32, 0);
    // The words are later copied as they lie in memory, so on a little-endian machine this one
    // becomes the bytes 'D', 'D', 'S', ' '.
    header[0] = 0x20534444;  // "DDS "
    header[1] = 124;
    header[2] = 0x1007;
    header[3] = h;
    header[4] = w;
    header[6] = depth;
    header[7] = mips;
    // Size in bytes of the pixel format block that starts here: eight words, from this one to the
    // alpha mask in header[26].
    header[19] = 32;
    header[20] = pfFlags;
    header[21] = fourCC;
    header[22] = bits;
    header[23] = masks[0];
    header[24] = masks[1];
    header[25] = masks[2];
    header[26] = masks[3];
    header[28] = caps2;
    const std::size_t headerBytes = header.size() * 4;
    std::vector<uint8_t> out(headerBytes + payload.size());
    std::memcpy(out.data(), header.data(), headerBytes);
    // The payload is not checked against the size and level count in the header, which lets a test
    // build a file whose pixel data stops early.
    std::copy(payload.begin(), payload.end(), out.begin() + static_cast<std::ptrdiff_t>(headerBytes));
    return out;
}

// Order is red, green, blue, alpha. In memory a pixel is therefore blue, green, red, alpha, the
// layout of A8R8G8B8.
constexpr std::array<uint32_t, 4> kArgbMasks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u};

// Copies `count` 32-bit pixels in one run without looking at the pitch, so it suits 32-bit formats
// whose rows follow each other without padding. When the lock gives no memory the words stay zero
// and the EXPECT has recorded the failure.
std::vector<uint32_t> lockedWords(Texture& t, uint32_t level, uint32_t count, CubeFace face = FACE_POSITIVE_X) {
    LockedRect locked;
    EXPECT_EQ(t.lockRect(face, level, locked, nullptr, LOCK_READONLY), RESULT_OK);
    std::vector<uint32_t> words(count);
    if (locked.bits) std::memcpy(words.data(), locked.bits, count * 4);
    t.unlockRect(face, level);
    return words;
}

TEST(Png, WriteReadRoundTripKeepsPixelsAndAlpha) {
    TempFolder temp;
    // The partly and fully transparent pixels matter most: if colour were multiplied by alpha on
    // the way, 0x80FFFFFF would come back as about 0x80808080.
    const std::vector<uint32_t> pixels = {0xFF102030u, 0x80FFFFFFu, 0x00000000u, 0xFFFF0000u, 0x7F00FF00u, 0xFF0000FFu};
    auto path = (temp.path / "shot.png").string();
    ASSERT_TRUE(writePng(path, 3, 2, pixels));
    auto bytes = readFile(path);
    ImageInfo info;
    ASSERT_EQ(getImageInfo(bytes.data(), bytes.size(), info), RESULT_OK);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.fileFormat, IFF_PNG);
    EXPECT_EQ(info.format, FMT_A8R8G8B8);
    Image image;
    ASSERT_EQ(decodeImage(bytes.data(), bytes.size(), image), RESULT_OK);
    ASSERT_EQ(image.levels.size(), 1u);
    std::vector<uint32_t> back(6);
    // Six pixels of four bytes each.
    std::memcpy(back.data(), image.levels[0].data(), 24);
    EXPECT_EQ(back, pixels);
    EXPECT_FALSE(writePng(path, 2, 2, pixels));  // size does not match
    // The folder "missing" was never made, so the file cannot be opened and writePng has to report
    // that.
    EXPECT_FALSE(writePng((temp.path / "missing" / "x.png").string(), 3, 2, pixels));
}

TEST(ImageDecode, GarbageAndTruncatedFilesFail) {
    const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    Image image;
    ImageInfo info;
    // Failure results are negative, so the tests ask for less than zero and do not depend on a
    // particular code.
    EXPECT_LT(decodeImage(garbage, sizeof garbage, image), 0);
    EXPECT_LT(decodeImage(nullptr, 0, image), 0);
    auto file = png(2, 2, {1, 2, 3, 4});
    EXPECT_LT(decodeImage(file.data(), file.size() / 2, image), 0);
    // A DDS whose pixel data stops early.
    auto d = dds(4, 4, 0, 1, 0x41, 0, 32, kArgbMasks, 0, std::vector<uint8_t>(40));
    // The header alone is enough for the info, so this succeeds although 4 x 4 pixels of 4 bytes
    // need 64 bytes and the file has 40. The decode below needs the pixels and fails.
    EXPECT_EQ(getImageInfo(d.data(), d.size(), info), RESULT_OK);
    EXPECT_LT(decodeImage(d.data(), d.size(), image), 0);
    // The 64 bytes of payload are ample for 4 x 4 pixels, which leaves the unknown code as the
    // reason to fail.
    auto unknown = dds(4, 4, 0, 1, 0x4, fourCC('A', 'B', 'C', 'D'), 0, {}, 0, std::vector<uint8_t>(64));
    EXPECT_LT(decodeImage(unknown.data(), unknown.size(), image), 0);
}

TEST_F(DeviceTest, ImageLoadsAtExactSizeWithColourKey) {
    // 3 x 5: no power of two, nothing rounded.
    std::vector<uint32_t> pixels(15, 0xFFFF00FFu);
    // Index 7 is row 2, column 1, the middle of the 3 x 5 image; index 8 is its right neighbour.
    pixels[7] = 0xFF123456u;
    pixels[8] = 0x80FF00FFu;  // same colour, other alpha: not the key
    auto file = png(3, 5, pixels);
    TextureLoadOptions options;
    // The key is compared with the whole pixel, alpha included.
    options.colorKey = 0xFFFF00FFu;
    std::shared_ptr<Texture> t;
    ImageInfo info;
    ASSERT_EQ(createTextureFromMemory(*device, file.data(), file.size(), options, t, &info), RESULT_OK);
    EXPECT_EQ(t->width(), 3u);
    EXPECT_EQ(t->height(), 5u);
    EXPECT_EQ(t->format(), FMT_A8R8G8B8);
    EXPECT_EQ(t->levelCount(), 1u);
    // The decoded pixels went to GL without a copy kept.
    EXPECT_EQ(t->cpuCopyBytes(), 0u);
    // The whole image arrives in a single counted upload.
    EXPECT_EQ(t->uploadCount(), 1u);
    t->markGpuNewer(0);  // read what the GPU holds
    auto words = lockedWords(*t, 0, 15);
    // A pixel that matches the key becomes 0, so it loses its colour as well as its alpha.
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[14], 0u);
    EXPECT_EQ(words[7], 0xFF123456u);
    EXPECT_EQ(words[8], 0x80FF00FFu);
}

// A PNG of any kind libpng writes: `samples` holds the rows as the colour
// type and depth lay them out (16-bit samples big-endian).
struct PngKind {
    const char* name;
    int colorType;
    int bitDepth;
    int interlace;
    bool transparency;  // a tRNS chunk: palette alphas or one transparent colour
};

// Fills the rows with a fixed byte pattern and has libpng write them to memory. The first three
// bytes are 0, 7 and 14, so an RGB file starts with the colour (0, 7, 14) and an 8-bit palette
// file with entry 0; the caller's checks on the first pixel build on that.
std::vector<uint8_t> pngOfKind(const PngKind& kind, uint32_t w, uint32_t h) {
    const int channels = kind.colorType == PNG_COLOR_TYPE_RGB          ? 3
                         : kind.colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : kind.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                       : 1;
    // Rounds up to whole bytes: 37 pixels of 4 bits are 148 bits, which take 19 bytes.
    const size_t rowBytes = (size_t(w) * channels * kind.bitDepth + 7) / 8;
    std::vector<uint8_t> samples(rowBytes * h);
    // Every byte differs from its neighbours and from row to row.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7 + i / rowBytes * 13);
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then returns nonzero.
    // The write structs are freed here because the normal path's cleanup is skipped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << kind.name;
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t size) {
            // The pointer is the `out` vector handed to png_set_write_fn; libpng calls this
            // repeatedly and each piece is appended.
            auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, kind.bitDepth, kind.colorType, kind.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // One entry for each index the bit depth can express, 256 for 8 bits and 16 for 4, so no
    // sample points past the palette.
    std::vector<png_color> palette(size_t(1) << kind.bitDepth);
    std::vector<png_byte> alphas(palette.size());
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = png_color{png_byte(i * 3), png_byte(255 - i), png_byte(i * 11)};
        // Entry 0 gets alpha 0, which makes the first pixel of a palette file fully transparent.
        alphas[i] = png_byte(i * 5);
    }
    // Has to be set before the tRNS chunk, whose alphas refer to palette entries.
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (kind.transparency) {
        // The first pixel's colour is the transparent one.
        png_color_16 colour{};
        colour.gray = samples[0];
        colour.red = samples[0];
        colour.green = samples[1];
        colour.blue = samples[2];
        // Palette files use the alpha list; for the others its length is 0 and the single colour
        // counts.
        png_set_tRNS(png, info, alphas.data(), kind.colorType == PNG_COLOR_TYPE_PALETTE ? int(alphas.size()) : 0,
                     &colour);
    }
    std::vector<png_bytep> rows(h);
    // These are pointers into `samples`, not copies, so `samples` must live until png_write_png
    // has run.
    for (uint32_t y = 0; y < h; ++y) rows[y] = samples.data() + y * rowBytes;
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A PNG chunk's checksum (CRC-32) over `bytes`, continuing `crc`.
uint32_t pngCrc(uint32_t crc, const uint8_t* bytes, size_t count) {
    // Inverting on entry and again on exit lets calls be chained: the inversions between two calls
    // cancel, so pngCrc(pngCrc(0, a), b) is the checksum of a followed by b.
    crc = ~crc;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied for set bits without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The file with its image data cut to the first half (the chunks still
// whole and their checksums right): it ends before its last rows.
std::vector<uint8_t> withHalfItsImageData(const std::vector<uint8_t>& file) {
    // Collects the contents of the IDAT chunks, which together form one compressed stream however
    // the writer split them.
    std::vector<uint8_t> data;
    // The 8-byte PNG signature is not a chunk and is copied as it is.
    std::vector<uint8_t> out(file.begin(), file.begin() + 8);
    size_t pos = 8;
    // Appends one chunk: length, type, contents and checksum, with the numbers big-endian as PNG
    // wants them.
    auto chunk = [&out](const char* type, const uint8_t* bytes, uint32_t length) {
        const uint8_t header[8] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                                   uint8_t(length),       uint8_t(type[0]),      uint8_t(type[1]),
                                   uint8_t(type[2]),      uint8_t(type[3])};
        out.insert(out.end(), header, header + 8);
        out.insert(out.end(), bytes, bytes + length);
        // The checksum covers the type and the contents but not the length, hence header + 4.
        const uint32_t crc = pngCrc(pngCrc(0, header + 4, 4), bytes, length);
        const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
        out.insert(out.end(), tail, tail + 4);
    };
    // 12 bytes is the smallest chunk: 4 each for length, type and checksum, with no contents.
    while (pos + 12 <= file.size()) {
        const uint32_t length =
            uint32_t(file[pos]) << 24 | uint32_t(file[pos + 1]) << 16 | uint32_t(file[pos + 2]) << 8 | file[pos + 3];
        const std::string type(file.begin() + std::ptrdiff_t(pos + 4), file.begin() + std::ptrdiff_t(pos + 8));
        const uint8_t* bytes = file.data() + pos + 8;
        if (type == "IDAT") {
            data.insert(data.end(), bytes, bytes + length);
        } else {
            // The shortened data goes out as one IDAT just before IEND, once the loop has seen all
            // the pieces. With 1000 bytes collected, 500 are written.
            if (type == "IEND") chunk("IDAT", data.data(), uint32_t(data.size() / 2));
            chunk(type.c_str(), bytes, length);
        }
        pos += size_t(length) + 12;
    }
    return out;
}

// Decodes each file whole with decodeImage, applies the colour key and opaque alpha to that result
// by hand, and expects the texture loaded from the same bytes to match it pixel for pixel.
TEST_F(DeviceTest, PngsOfEveryKindReachTheirTextureAsTheWholeDecodeGivesThem) {
    // 150 rows: two whole bands of rows and a short one; 37 columns, no
    // power of two.
    constexpr uint32_t w = 37, h = 150;
    struct Case {
        PngKind kind;
        Format format;  // asked for; FMT_UNKNOWN: as the file is (grey ones: L8 or A8L8, read whole)
        // Nonzero only switches the key on; the value used is the first decoded pixel.
        uint32_t colorKey;
    };
    const Case cases[] = {
        {{"rgb", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, false}, FMT_UNKNOWN, 0},
        {{"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE, false}, FMT_UNKNOWN, 0},
        {{"rgba kept opaque", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE, false}, FMT_X8R8G8B8, 0},
        {{"rgb, one colour transparent", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, true}, FMT_A8R8G8B8, 0},
        {{"palette with alphas", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, true}, FMT_UNKNOWN, 0},
        {{"grey", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, false}, FMT_A8R8G8B8, 0},
        {{"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE, false}, FMT_A8R8G8B8, 0},
        {{"rgb with a colour key", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, false}, FMT_A8R8G8B8, 0xFF000000u},
        // Read whole, as before: interlaced, 16-bit and 4-bit files.
        {{"interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7, false}, FMT_UNKNOWN, 0},
        {{"16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, PNG_INTERLACE_NONE, false}, FMT_UNKNOWN, 0},
        {{"4-bit palette", PNG_COLOR_TYPE_PALETTE, 4, PNG_INTERLACE_NONE, false}, FMT_UNKNOWN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        const std::vector<uint8_t> file = pngOfKind(c.kind, w, h);
        Image whole;
        ASSERT_EQ(decodeImage(file.data(), file.size(), whole), RESULT_OK);
        std::vector<uint32_t> expected(size_t(w) * h);
        // Takes level 0 of the decode as 32-bit pixels, which the grey and palette files must also
        // give.
        std::memcpy(expected.data(), whole.levels[0].data(), expected.size() * 4);
        // The colour key of the case is the first pixel's colour.
        const uint32_t key = c.colorKey != 0 ? expected[0] : 0;
        const Format format = c.format != FMT_UNKNOWN ? c.format : whole.info.format;
        for (uint32_t& p : expected) {
            if (key != 0 && p == key) p = 0;
            // With no alpha in the format, the unused byte is expected to read as 255.
            if (format == FMT_X8R8G8B8) p |= 0xFF000000u;
        }
        TextureLoadOptions options;
        options.format = c.format;
        options.colorKey = key;
        std::shared_ptr<Texture> t;
        ImageInfo info;
        ASSERT_EQ(createTextureFromMemory(*device, file.data(), file.size(), options, t, &info), RESULT_OK);
        EXPECT_EQ(info.width, w);
        EXPECT_EQ(info.height, h);
        // The info describes the file, so it stays the same when another texture format was asked
        // for.
        EXPECT_EQ(info.format, whole.info.format);
        EXPECT_EQ(t->format(), format);
        EXPECT_EQ(t->cpuCopyBytes(), 0u);
        // Rows may arrive in several bands, yet they count as one upload of the level.
        EXPECT_EQ(t->uploadCount(), 1u);
        t->markGpuNewer(0);
        const std::vector<uint32_t> read = lockedWords(*t, 0, w * h);
        EXPECT_EQ(read, expected);
        if (c.kind.transparency) {
            EXPECT_EQ(read[0] >> 24, 0u) << "the transparent colour kept its alpha";
        }
    }

    // Image data that ends before the last band: refused, as a whole
    // decode refuses it, and no texture is handed out.
    const std::vector<uint8_t> cut =
        withHalfItsImageData(pngOfKind({"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE, false}, w, h));
    Image whole;
    EXPECT_LT(decodeImage(cut.data(), cut.size(), whole), 0);
    std::shared_ptr<Texture> t;
    // Default options, so the format and size come from the file.
    EXPECT_LT(createTextureFromMemory(*device, cut.data(), cut.size(), TextureLoadOptions{}, t), 0);
    EXPECT_EQ(t, nullptr);
}

TEST_F(DeviceTest, ImageConvertsToRequestedFormat) {
    // Opaque red and half-transparent green: each channel lands in different bits, and the second
    // alpha shows whether a format keeps it.
    auto file = png(2, 1, {0xFFFF0000u, 0x8000FF00u});
    struct Case {
        Format format;
        std::vector<uint8_t> bytes;
    };
    // Bytes are in memory order, low byte first. Red in R5G6B5 is 0xF800, stored 00 F8; green with
    // alpha 0x80 in A4R4G4B4 is 0x80F0, stored F0 80.
    const Case cases[] = {
        {FMT_R5G6B5, {0x00, 0xF8, 0xE0, 0x07}},
        {FMT_A4R4G4B4, {0x00, 0xFF, 0xF0, 0x80}},
        {FMT_A8, {0xFF, 0x80}},
        {FMT_X8R8G8B8, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.format));
        TextureLoadOptions options;
        options.format = c.format;
        std::shared_ptr<Texture> t;
        ASSERT_EQ(createTextureFromMemory(*device, file.data(), file.size(), options, t), RESULT_OK);
        EXPECT_EQ(t->format(), c.format);
        LockedRect locked;
        ASSERT_EQ(t->lockRect(0, locked, nullptr, LOCK_READONLY), RESULT_OK);
        // Compares just the bytes of the one row, so padding up to the pitch does not matter.
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(locked.bits),
                                       static_cast<uint8_t*>(locked.bits) + c.bytes.size()),
                  c.bytes);
        t->unlockRect(0);
    }
    // A block format for an image that is not stored in it falls back to A8R8G8B8.
    TextureLoadOptions dxt;
    dxt.format = FMT_DXT5;
    std::shared_ptr<Texture> t;
    ASSERT_EQ(createTextureFromMemory(*device, file.data(), file.size(), dxt, t), RESULT_OK);
    EXPECT_EQ(t->format(), FMT_A8R8G8B8);
}

TEST_F(DeviceTest, ImageBuildsFullMipChainAndResamplesOnRequest) {
    std::vector<uint32_t> pixels(16, 0xFF00FF00u);
    for (int i = 0; i < 8; ++i) pixels[i] = 0xFFFF0000u;  // top half red
    auto file = png(4, 4, pixels);
    TextureLoadOptions options;
    // Zero asks for the full chain: 4x4, 2x2 and 1x1, three levels.
    options.mipLevels = 0;
    std::shared_ptr<Texture> t;
    ASSERT_EQ(createTextureFromMemory(*device, file.data(), file.size(), options, t), RESULT_OK);
    ASSERT_EQ(t->levelCount(), 3u);
    auto level1 = lockedWords(*t, 1, 4);
    // Each level 1 pixel averages a 2x2 block of one colour, so it must be exact. Index 0 lies in
    // the top row, index 2 in the bottom one.
    EXPECT_EQ(level1[0], 0xFFFF0000u);
    EXPECT_EQ(level1[2], 0xFF00FF00u);
    auto level2 = lockedWords(*t, 2, 1);
    // Half red and half green average to 127.5 a channel, so rounding either way is accepted.
    EXPECT_TRUE(near(level2[0], 0xFF808000u, 2)) << std::hex << level2[0];

    TextureLoadOptions bigger;
    bigger.width = 8;
    bigger.height = 8;
    ASSERT_EQ(createTextureFromMemory(*device, file.data(), file.size(), bigger, t), RESULT_OK);
    EXPECT_EQ(t->width(), 8u);
    // Enlarging must leave the top left corner red, as it lies well inside the red half.
    EXPECT_EQ(lockedWords(*t, 0, 1)[0], 0xFFFF0000u);
}

TEST_F(DeviceTest, DdsPlainWithStoredMipLevels) {
    // Room for the three levels one after the other: 64, 16 and 4 bytes.
    std::vector<uint8_t> payload(4 * 4 * 4 + 2 * 2 * 4 + 4);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7);
    auto file = dds(4, 4, 0, 3, 0x41, 0, 32, kArgbMasks, 0, payload);
    TextureLoadOptions options;
    // With -3 the levels stored in the file are kept. A level 1 rebuilt from level 0 would differ:
    // its first byte would average 0, 28, 112 and 140 to 70, while the stored one is 192.
    options.mipLevels = -3;
    std::shared_ptr<Texture> t;
    ImageInfo info;
    ASSERT_EQ(createTextureFromMemory(*device, file.data(), file.size(), options, t, &info), RESULT_OK);
    EXPECT_EQ(info.fileFormat, IFF_DDS);
    EXPECT_EQ(info.mipLevels, 3u);
    EXPECT_EQ(t->format(), FMT_A8R8G8B8);
    ASSERT_EQ(t->levelCount(), 3u);
    t->markGpuNewer(1);
    LockedRect locked;
    ASSERT_EQ(t->lockRect(1, locked, nullptr, LOCK_READONLY), RESULT_OK);
    // Level 1 starts after the 64 bytes of level 0 and holds 2 x 2 pixels of 4 bytes.
    EXPECT_EQ(std::memcmp(locked.bits, payload.data() + 64, 16), 0);
    t->unlockRect(1);
}

TEST_F(DeviceTest, DdsDxtLuminanceCubeAndVolume) {
    // DXT1 8x8: four blocks kept byte for byte.
    std::vector<uint8_t> blocks(32);
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = uint8_t(0x30 + i);
    // The format's value serves directly as the four-character code in the header.
    auto dxtFile = dds(8, 8, 0, 1, 0x4, FMT_DXT1, 0, {}, 0, blocks);
    TextureLoadOptions asStored;
    asStored.mipLevels = -3;
    std::shared_ptr<Texture> t;
    ASSERT_EQ(createTextureFromMemory(*device, dxtFile.data(), dxtFile.size(), asStored, t), RESULT_OK);
    EXPECT_EQ(t->format(), FMT_DXT1);
    t->markGpuNewer(0);
    LockedRect locked;
    ASSERT_EQ(t->lockRect(0, locked, nullptr, LOCK_READONLY), RESULT_OK);
    // 8 x 8 pixels are 2 x 2 blocks of 8 bytes, 32 in all. An unchanged copy shows that they were
    // not decompressed and packed again.
    EXPECT_EQ(std::memcmp(locked.bits, blocks.data(), blocks.size()), 0);
    t->unlockRect(0);

    auto l8 = dds(2, 2, 0, 1, 0x20000, 0, 8, {0xFF, 0, 0, 0}, 0, {1, 2, 3, 4});
    ASSERT_EQ(createTextureFromMemory(*device, l8.data(), l8.size(), asStored, t), RESULT_OK);
    EXPECT_EQ(t->format(), FMT_L8);

    std::vector<uint8_t> faces(6 * 4 * 4);
    // Each face is 16 bytes of its own value, from 0x10 for the first to 0x60 for the sixth.
    for (uint32_t f = 0; f < 6; ++f) std::memset(&faces[f * 16], int(0x10 * (f + 1)), 16);
    // The cube bit, and six more bits for the six faces.
    auto cube = dds(2, 2, 0, 1, 0x41, 0, 32, kArgbMasks, 0x200 | 0xFC00, faces);
    ASSERT_EQ(createTextureFromMemory(*device, cube.data(), cube.size(), asStored, t), RESULT_OK);
    EXPECT_EQ(t->type(), RTYPE_CUBETEXTURE);
    // The last face is the one to check: a wrong size for any face before it would shift its data.
    EXPECT_EQ(lockedWords(*t, 0, 1, FACE_NEGATIVE_Z)[0], 0x60606060u);

    std::vector<uint8_t> slices(2 * 2 * 3 * 4, 0);
    // A slice is 2 x 2 pixels of 4 bytes, so slice 2 starts at byte 32.
    slices[2 * 16] = 0xAB;  // first pixel of slice 2
    auto volume = dds(2, 2, 3, 1, 0x41, 0, 32, kArgbMasks, 0x200000, slices);
    ASSERT_EQ(createTextureFromMemory(*device, volume.data(), volume.size(), asStored, t), RESULT_OK);
    EXPECT_EQ(t->type(), RTYPE_VOLUMETEXTURE);
    EXPECT_EQ(t->depth(), 3u);
    LockedBox box;
    ASSERT_EQ(t->lockBox(0, box, nullptr, LOCK_READONLY), RESULT_OK);
    // Slices are found through the slice pitch, which the lock reports and which may be larger
    // than 16.
    EXPECT_EQ(static_cast<uint8_t*>(box.bits)[2 * box.slicePitch], 0xAB);
    t->unlockBox(0);
}

TEST_F(DeviceTest, ScreenshotOfBackBufferAsPng) {
    TempFolder temp;
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF336699u, 1.0f, 0);
    // One white pixel in the top left corner marks the orientation; an image saved upside down
    // would have it in the last row.
    Rect corner{0, 0, 1, 1};
    device->clear(1, &corner, CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    auto path = (temp.path / "screen.png").string();
    ASSERT_EQ(saveSurfacePng(*device, *device->getBackBuffer(), path), RESULT_OK);
    auto bytes = readFile(path);
    Image image;
    ASSERT_EQ(decodeImage(bytes.data(), bytes.size(), image), RESULT_OK);
    // The back buffer is 32 wide because the fixture's own SetUp makes this device.
    EXPECT_EQ(image.info.width, 32u);
    uint32_t first, second;
    // The level is a byte buffer, so pixels are copied out instead of read through a cast pointer.
    std::memcpy(&first, image.levels[0].data(), 4);
    std::memcpy(&second, image.levels[0].data() + 4, 4);
    EXPECT_EQ(first, 0xFFFFFFFFu);  // row 0 is the top row in the file too
    EXPECT_EQ(second, 0xFF336699u);
}

TEST(PixelConversion, TableOfFormats) {
    struct Case {
        Format from;
        std::vector<uint8_t> in;
        Format to;
        std::vector<uint8_t> out;
    };
    // Bytes are in memory order. Half alpha rounds up to the single bit of A1R5G5B5, so red gives
    // 0xFC00. In R16F, 0x3C00 is 1.0. The R32F input is 0.5, which becomes red 0x80, with the
    // absent green, blue and alpha filled with 255.
    const Case cases[] = {
        {FMT_A8R8G8B8, {0x00, 0x00, 0xFF, 0x80}, FMT_A1R5G5B5, {0x00, 0xFC}},
        {FMT_A8R8G8B8, {0xFF, 0xFF, 0xFF, 0xFF}, FMT_L16, {0xFF, 0xFF}},
        {FMT_L8, {0x80}, FMT_A8R8G8B8, {0x80, 0x80, 0x80, 0xFF}},
        {FMT_A8R8G8B8, {0x00, 0x00, 0xFF, 0xFF}, FMT_R16F, {0x00, 0x3C}},
        {FMT_R32F, {0x00, 0x00, 0x00, 0x3F}, FMT_A8R8G8B8, {0xFF, 0xFF, 0x80, 0xFF}},
        {FMT_A8R8G8B8, {0x11, 0x22, 0x33, 0x44}, FMT_R8G8B8, {0x11, 0x22, 0x33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << uint32_t(c.from) << " -> " << uint32_t(c.to));
        // Sized from the expected bytes, which is exactly one pixel of the target format.
        std::vector<uint8_t> out(c.out.size());
        ASSERT_TRUE(convertPixels(c.in.data(), c.from, out.data(), c.to, 1));
        EXPECT_EQ(out, c.out);
    }
    uint8_t a[8] = {}, b[8] = {};
    // Block-compressed and depth formats have no conversion pixel by pixel, so they are refused by
    // the return value.
    EXPECT_FALSE(convertPixels(a, FMT_DXT1, b, FMT_A8R8G8B8, 1));
    EXPECT_FALSE(convertPixels(a, FMT_A8R8G8B8, b, FMT_D24S8, 1));
    // A count of zero succeeds and touches neither pointer, so null is allowed there.
    EXPECT_TRUE(convertPixels(nullptr, FMT_A8R8G8B8, nullptr, FMT_L8, 0));
}

}  // namespace
}  // namespace platform::gfx::test
