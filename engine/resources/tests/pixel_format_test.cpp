// Format names, half floats and the per-format pixel conversions (no device:
// the conversions work on plain bytes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/runtime/pixel_format.h"
#include "platform/gfx/types.h"

namespace {

using namespace platform::gfx;
using Orvo::d3dFormatFromName;
using Orvo::d3dFormatToName;
using Orvo::decodePixel;
using Orvo::encodePixel;
using Orvo::floatToHalf;
using Orvo::halfToFloat;
using platform::math::Color;

// The prefix is optional, but upper and lower case must match. Text that starts with digits is
// read as a number up to the first other character, so "22abc" gives 22. Unknown names and empty
// text give 0, the same value as D3DFMT_UNKNOWN, so a caller cannot tell them apart.
TEST(FormatNames, LongShortNumbersAndUnknown) {
    struct Case {
        const wchar_t* text;
        uint32_t value;
    } cases[] = {
        {L"D3DFMT_A8R8G8B8", 21},
        {L"A8R8G8B8", 21},
        {L"a8r8g8b8", 0},
        {L"d3dfmt_a8r8g8b8", 0},
        {L"114", 114},
        {L"22abc", 22},
        {L"", 0},
        {L"D3DFMT_DXT1", FMT_DXT1},
        {L"DXT5", FMT_DXT5},
        {L"A1R5G5B5", 25},
        {L"D3DFMT_UNKNOWN", 0},
        {L"R8G8B8", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(d3dFormatFromName(c.text), c.value) << std::wstring(c.text).size();
    EXPECT_EQ(d3dFormatToName(23), L"D3DFMT_R5G6B5");
    // A number without a name in the table gives the unknown name, just as 0 does.
    EXPECT_EQ(d3dFormatToName(29), L"D3DFMT_UNKNOWN");
    EXPECT_EQ(d3dFormatToName(0), L"D3DFMT_UNKNOWN");
    EXPECT_EQ(d3dFormatToName(FMT_DXT3), L"D3DFMT_DXT3");
    // Every name goes there and back.
    for (uint32_t value : {23u,
                           26u,
                           21u,
                           22u,
                           28u,
                           50u,
                           36u,
                           51u,
                           uint32_t(FMT_DXT1),
                           uint32_t(FMT_DXT2),
                           uint32_t(FMT_DXT4),
                           70u,
                           71u,
                           75u,
                           77u,
                           80u,
                           82u,
                           81u,
                           111u,
                           113u,
                           114u,
                           116u,
                           101u,
                           102u,
                           35u,
                           24u,
                           25u}) {
        const std::wstring name = d3dFormatToName(value);
        // Reported apart from the way back, so a value missing from the table is told from one
        // that maps to a wrong number.
        EXPECT_NE(name, L"D3DFMT_UNKNOWN") << value;
        EXPECT_EQ(d3dFormatFromName(name), value);
        // Cuts the seven characters of "D3DFMT_" to try the short form as well.
        EXPECT_EQ(d3dFormatFromName(name.substr(7)), value);
    }
}

// A half keeps 10 of a float's 23 mantissa bits. The largest finite half is 65504 (0x7BFF); a
// value even slightly above, such as 65504.5, becomes infinity and is not cut back to it. At the
// small end 2^-14 is the smallest normal half, 2^-24 the smallest of all, and 2^-25 becomes zero.
// Zero keeps its sign.
TEST(HalfFloat, ConversionsCutTheMantissa) {
    struct Case {
        float value;
        uint16_t half;
    } cases[] = {
        {1.0f, 0x3C00},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7C00},
        {65504.5f, 0x7C00},
        {-2.0f, 0xC000},
        {std::ldexp(1.0f, -24), 0x0001},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {std::ldexp(1.0f, -14), 0x0400},
        {std::ldexp(1.0f, -25), 0x0000},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        // 1 + 2^-11 is cut, not rounded.
        {1.00048828125f, 0x3C00},
    };
    for (const Case& c : cases) EXPECT_EQ(floatToHalf(c.value), c.half) << c.value;

    // 0x3555 has exponent 13 - 15 = -2 and mantissa 341, so (1 + 341/1024) / 4 = 0.333251953125.
    EXPECT_FLOAT_EQ(halfToFloat(0x3555), 0.333251953125f);
    EXPECT_EQ(halfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(halfToFloat(0x7BFF), 65504.0f);
    EXPECT_TRUE(std::isinf(halfToFloat(0xFC00)) && halfToFloat(0xFC00) < 0);
    EXPECT_TRUE(std::isnan(halfToFloat(0x7E00)));

    // A NaN stays a NaN; one whose kept bits are zero becomes 0x7C01.
    EXPECT_EQ(floatToHalf(std::bit_cast<float>(0x7F800001u)), 0x7C01);
    // Cutting this mantissa leaves zero bits, which would read as minus infinity (0xFC00); the
    // lowest bit is set to keep it a NaN, and the sign stays.
    EXPECT_EQ(floatToHalf(std::bit_cast<float>(0xFF800001u)), 0xFC01);
    // A half is a NaN when its exponent bits are all ones and its mantissa is not zero, so both
    // parts are tested. The exact mantissa is left open.
    EXPECT_EQ(floatToHalf(std::numeric_limits<float>::quiet_NaN()) & 0x7C00, 0x7C00);
    EXPECT_NE(floatToHalf(std::numeric_limits<float>::quiet_NaN()) & 0x3FF, 0);
    // Every half survives the round trip.
    for (uint32_t h = 0; h < 0x10000; ++h) {
        const float f = halfToFloat(uint16_t(h));
        // NaN halves are left out because their mantissa need not come back unchanged. Infinities,
        // both zeros and the subnormal values are compared bit for bit.
        if (std::isnan(f)) continue;
        ASSERT_EQ(floatToHalf(f), h) << std::hex << h;
    }
}

// One format's conversion in both directions. The colour read may differ from the one written,
// since channels lose precision, are clamped or are not stored at all.
struct PixelCase {
    const char* what;
    uint32_t format;
    Color written;
    std::vector<uint8_t> bytes;  // what setPixel stores
    Color read;                  // what getPixel gives back from those bytes
};

// Low byte first, so 0xC000 becomes 0x00, 0xC0.
std::vector<uint8_t> le16(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> out;
    for (uint16_t w : words) {
        out.push_back(uint8_t(w));
        out.push_back(uint8_t(w >> 8));
    }
    return out;
}

// Copies each float's bytes in the machine's own order, unlike le16, which fixes the order itself.
std::vector<uint8_t> floats(std::initializer_list<float> values) {
    std::vector<uint8_t> out;
    for (float f : values) {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

TEST(PixelConversion, EveryFormatWritesAndReadsItsBytes) {
    // In five bits a third is 10.33 of 31 and is stored as 10; in four bits it is 5 of 15.
    const float third = 1.0f / 3.0f;
    // Colours are given as r, g, b, a, but bytes in memory order, so blue comes first in R8G8B8.
    // Formats differ in rounding: 0.5 * 255 = 127.5 is cut to 127 in R8G8B8 and rounded to 128 in
    // A8R8G8B8. V16U16 moves the range down by a half before scaling: 1.0 gives 0.5 * 65535 =
    // 32767.5, cut to 32767, and 0.0 gives -32767; reading adds the half back. Channels a format
    // lacks read as 0 for colour and 1 for alpha, except where the row says that one value fills
    // all four.
    const std::vector<PixelCase> cases = {
        {"R8G8B8 truncates",
         FMT_R8G8B8,
         {1.0f, 0.5f, 0.2f, 0.3f},
         {51, 127, 255},
         {1.0f, 127 / 255.0f, 51 / 255.0f, 1.0f}},
        {"A8R8G8B8 rounds and clamps",
         FMT_A8R8G8B8,
         {1.2f, 0.5f, -3.0f, 0.999f},
         {0, 128, 255, 255},
         {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
        {"X8R8G8B8 stores alpha, reads 1", FMT_X8R8G8B8, {0.0f, 1.0f, 0.0f, 0.0f}, {0, 255, 0, 0}, {0, 1, 0, 1}},
        {"R5G6B5",
         FMT_R5G6B5,
         {1.0f, 0.5f, third, 0.0f},
         le16({uint16_t(31 << 11 | 31 << 5 | 10)}),
         {1.0f, 31 / 63.0f, 10 / 31.0f, 1.0f}},
        {"X1R5G5B5 keeps the top bit 0",
         FMT_X1R5G5B5,
         {1.0f, 0.5f, 0.0f, 1.0f},
         le16({uint16_t(31 << 10 | 15 << 5)}),
         {1.0f, 15 / 31.0f, 0.0f, 1.0f}},
        {"A4R4G4B4",
         FMT_A4R4G4B4,
         {1.0f, 0.5f, 0.2f, third},
         {uint8_t(7 << 4 | 3), uint8_t(5 << 4 | 15)},
         {1.0f, 7 / 15.0f, 3 / 15.0f, 5 / 15.0f}},
        {"X4R4G4B4 reads alpha 1", FMT_X4R4G4B4, {0.0f, 0.0f, 1.0f, 0.5f}, {15, 7 << 4}, {0, 0, 1, 1}},
        {"G16R16", FMT_G16R16, {0.5f, 1.0f, 0.7f, 0.1f}, le16({32767, 65535}), {32767 / 65535.0f, 1.0f, 0.0f, 1.0f}},
        {"A16B16G16R16",
         FMT_A16B16G16R16,
         {1.0f, 0.0f, 0.5f, 2.0f},
         le16({65535, 0, 32767, 65535}),
         {1.0f, 0.0f, 32767 / 65535.0f, 1.0f}},
        {"A8L8", FMT_A8L8, {0.5f, 0.9f, 0.9f, 1.0f}, {127, 255}, {127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 1.0f}},
        {"V16U16 signed, not clamped",
         FMT_V16U16,
         {1.0f, 0.0f, 0.0f, 0.0f},
         le16({32767, uint16_t(-32767)}),
         {32767 / 65535.0f + 0.5f, -32767 / 65535.0f + 0.5f, 0.0f, 1.0f}},
        {"L16 fills all four",
         FMT_L16,
         {0.5f, 0.0f, 0.0f, 0.0f},
         le16({32767}),
         {32767 / 65535.0f, 32767 / 65535.0f, 32767 / 65535.0f, 32767 / 65535.0f}},
        {"R16F fills all four", FMT_R16F, {-2.0f, 0, 0, 0}, le16({0xC000}), {-2.0f, -2.0f, -2.0f, -2.0f}},
        {"G16R16F", FMT_G16R16F, {1.0f, 2.0f, 3.0f, 4.0f}, le16({0x3C00, 0x4000}), {1.0f, 2.0f, 0.0f, 1.0f}},
        {"A16B16G16R16F unclamped",
         FMT_A16B16G16R16F,
         {1.0f, -2.0f, 0.5f, 3.0f},
         le16({0x3C00, 0xC000, 0x3800, 0x4200}),
         {1.0f, -2.0f, 0.5f, 3.0f}},
        {"R32F fills all four", FMT_R32F, {7.5f, 1, 1, 1}, floats({7.5f}), {7.5f, 7.5f, 7.5f, 7.5f}},
        {"A32B32G32R32F",
         FMT_A32B32G32R32F,
         {1.5f, -2.0f, 3.0f, 0.25f},
         floats({1.5f, -2.0f, 3.0f, 0.25f}),
         {1.5f, -2.0f, 3.0f, 0.25f}},
    };
    // Goes with the table: a row added or removed needs this number changed too.
    EXPECT_EQ(cases.size(), 17u);
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Fatal on a mismatch, because the buffers below are sized by the expected bytes and a
        // larger pixel would run past them.
        ASSERT_EQ(Orvo::pixelAccessBytes(c.format), c.bytes.size());
        // One extra byte with a known pattern stands behind the pixel and must survive the write.
        std::vector<uint8_t> stored(c.bytes.size() + 1, 0xEE);
        ASSERT_TRUE(encodePixel(c.format, stored.data(), c.written));
        EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end() - 1), c.bytes);
        EXPECT_EQ(stored.back(), 0xEE) << "wrote past the pixel";
        // No row expects a 9, so a channel that decodePixel leaves untouched shows up as an error.
        Color read(9, 9, 9, 9);
        // Decodes the expected bytes and not the ones just written, so a fault in encoding cannot
        // hide one in decoding.
        ASSERT_TRUE(decodePixel(c.format, c.bytes.data(), read));
        EXPECT_FLOAT_EQ(read.r, c.read.r);
        EXPECT_FLOAT_EQ(read.g, c.read.g);
        EXPECT_FLOAT_EQ(read.b, c.read.b);
        EXPECT_FLOAT_EQ(read.a, c.read.a);
    }
}

// Having a name does not mean having pixel access: A1R5G5B5 is known by name above, yet its size
// is 0 and both conversions return false.
TEST(PixelConversion, FormatsWithoutAccessAreRefused) {
    // Zeros against a colour of all ones: if a refused encodePixel wrote something, the check
    // after the loop would find it. Sixteen bytes hold the largest pixel used here, four floats.
    uint8_t bytes[16] = {};
    Color c(1, 1, 1, 1);
    for (uint32_t format : {uint32_t(FMT_A1R5G5B5), uint32_t(FMT_A8), uint32_t(FMT_L8), uint32_t(FMT_DXT1),
                            uint32_t(FMT_DXT5), uint32_t(FMT_D24S8), uint32_t(FMT_A2R10G10B10), 0u}) {
        EXPECT_EQ(Orvo::pixelAccessBytes(format), 0u) << format;
        EXPECT_FALSE(decodePixel(format, bytes, c)) << format;
        EXPECT_FALSE(encodePixel(format, bytes, c)) << format;
    }
    for (uint8_t b : bytes) EXPECT_EQ(b, 0);
}

// In C++, converting a NaN or an out-of-range float to an integer is undefined, so these values
// must be caught before the conversion.
TEST(PixelConversion, NanAndHugeValuesStayDefined) {
    uint8_t bytes[8] = {};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // V16U16 does not clamp ordinary values, which makes 1e30 the hard case; the call must
    // succeed, and the stored bytes are not compared.
    EXPECT_TRUE(encodePixel(FMT_V16U16, bytes, {1e30f, nan, 0, 0}));
    EXPECT_TRUE(encodePixel(FMT_A8R8G8B8, bytes, {nan, nan, nan, nan}));
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    // A NaN is stored as 0 in all four channels, alpha included.
    EXPECT_EQ(word, 0u);
    EXPECT_TRUE(encodePixel(FMT_R8G8B8, bytes, {nan, 2.0f, -1.0f, 0}));
    // Green 2.0 is clamped to 255 and blue -1.0, the first byte, to 0.
    EXPECT_EQ(bytes[1], 255);
    EXPECT_EQ(bytes[0], 0);
}

}  // namespace
