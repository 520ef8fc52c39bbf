// Image decoding on the CPU: which files reach a decoder, the size checks
// before decoding, and JPEG through libjpeg-turbo.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "testing/cpu_time.h"

namespace platform::gfx {
namespace {

// A width x height JPEG of one colour; one component makes it grey.
std::vector<uint8_t> encodeJpeg(uint32_t width, uint32_t height, int components, const uint8_t colour[3]) {
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = width;
    jpeg.image_height = height;
    jpeg.input_components = components;
    jpeg.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 95, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<uint8_t> row(size_t(width) * components);
    for (size_t i = 0; i < row.size(); ++i) row[i] = colour[i % size_t(components)];
    while (jpeg.next_scanline < height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&jpeg, &pointer, 1);
    }
    jpeg_finish_compress(&jpeg);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&jpeg);
    free(buffer);
    return bytes;
}

std::vector<uint8_t> bytesOf(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) bytes.push_back(uint8_t(v));
    return bytes;
}

// Once, each of these made a few bytes write past a table or decode to a
// gigabyte; now they are refused before any pixel is made.
TEST(ImageTest, DamagedOrHostileHeadersAreRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> hugeHuffman = bytesOf({0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x00});
    hugeHuffman.insert(hugeHuffman.end(), 16, 0xFF);  // 16 x 255 codes in one table
    const Case cases[] = {
        {"JPEG Huffman table of 4080 codes", hugeHuffman},
        {"TGA header of 16384 x 16384 pixels and no pixels",
         bytesOf({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x40, 0x00, 0x40, 32, 8})},
        {"TGA of 16385 x 1 pixels", bytesOf({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x40, 1, 0, 32, 8})},
        {"GIF screen of 65535 x 65535",
         bytesOf({'G', 'I', 'F', '8',  '9',  'a',  0xFF, 0xFF, 0xFF, 0xFF, 0,   0, 0, ',', 0,
                  0,   0,   0,   0xFF, 0xFF, 0xFF, 0xFF, 0,    2,    2,    'D', 1, 0, ';'})},
        {"a small valid GIF (not a format descriptions use)",
         bytesOf({'G',  'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0,   0, 0, 0xFF, 0xFF,
                  0xFF, ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 'D', 1, 0, ';'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Orvo::test::ThreadCpuStopwatch work;
        ImageInfo info;
        EXPECT_TRUE(failed(getImageInfo(c.bytes.data(), c.bytes.size(), info)));
        Image image;
        EXPECT_TRUE(failed(decodeImage(c.bytes.data(), c.bytes.size(), image)));
        EXPECT_TRUE(image.levels.empty());
        EXPECT_LT(work.seconds(), 2.0);
    }
}

TEST(ImageTest, JpegDecodesToArgbBytes) {
    struct Case {
        int components;
        uint8_t colour[3];
        Format format;
        uint8_t bgr[3];
    };
    const Case cases[] = {
        {3, {200, 100, 50}, FMT_X8R8G8B8, {50, 100, 200}},
        {1, {90, 90, 90}, FMT_L8, {90, 90, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        const std::vector<uint8_t> file = encodeJpeg(16, 8, c.components, c.colour);
        ImageInfo info;
        ASSERT_FALSE(failed(getImageInfo(file.data(), file.size(), info)));
        EXPECT_EQ(info.width, 16u);
        EXPECT_EQ(info.height, 8u);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.fileFormat, IFF_JPG);
        Image image;
        ASSERT_FALSE(failed(decodeImage(file.data(), file.size(), image)));
        EXPECT_EQ(image.info.width, 16u);
        EXPECT_EQ(image.info.format, c.format);
        ASSERT_EQ(image.levels.size(), 1u);
        ASSERT_EQ(image.levels[0].size(), 16u * 8u * 4u);
        for (size_t i = 0; i < image.levels[0].size(); i += 4) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(image.levels[0][i + size_t(k)], c.bgr[k], 3) << i;
            EXPECT_EQ(image.levels[0][i + 3], 255) << i;
        }
        // A file cut in its header is refused.
        Image cut;
        EXPECT_TRUE(failed(decodeImage(file.data(), 20, cut)));
        EXPECT_TRUE(cut.levels.empty());
    }
}

// An empty data chunk before the real one is legal PNG and carries nothing;
// the decoder used to copy it from a null buffer.
TEST(ImageTest, EmptyDataChunksOfAPngAreSkipped) {
    const std::vector<uint32_t> pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(2, 2, pixels, png));
    // After the signature and IHDR (8 + 25 bytes) comes an empty IDAT with its CRC.
    const std::vector<uint8_t> emptyData = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    png.insert(png.begin() + 33, emptyData.begin(), emptyData.end());
    Image image;
    ASSERT_FALSE(failed(decodeImage(png.data(), png.size(), image)));
    ASSERT_EQ(image.levels.size(), 1u);
    ASSERT_EQ(image.levels[0].size(), 16u);
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t argb = 0;
        std::memcpy(&argb, image.levels[0].data() + i * 4, 4);
        EXPECT_EQ(argb, pixels[i]) << "pixel " << i;
    }
}

// A data chunk that claims more bytes than the file holds is refused before
// the decoder sizes its buffer by the claim, and so is a file cut inside a
// chunk header.
TEST(ImageTest, PngChunkLongerThanTheFileIsRefused) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(2, 2, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}, png));
    // The first chunk after IHDR is the data chunk: claim 2 GB for it.
    ASSERT_EQ(std::memcmp(png.data() + 37, "IDAT", 4), 0);
    std::vector<uint8_t> cut(png.begin(), png.begin() + 41);  // ends after the data chunk's type
    png[33] = 0x7F;
    for (const auto* bytes : {&png, &cut}) {
        Image image;
        EXPECT_TRUE(failed(decodeImage(bytes->data(), bytes->size(), image)));
        EXPECT_TRUE(image.levels.empty());
    }
}

}  // namespace
}  // namespace platform::gfx
