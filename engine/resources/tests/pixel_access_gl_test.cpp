// Pixel access on device textures: locks, reads and writes in every format
// the device can hold, the one-pixel helpers, sampling and the opaque-pixel
// list.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/runtime/pixel_format.h"
#include "engine/resources/textures/texture_2d.h"
#include "platform/gfx/texture.h"
#include "platform/os/crt_random.h"
#include "texture_test_support.h"

namespace {

using namespace Orvo;
using platform::math::Color;
using texturetest::parseNode;

class PixelAccessTest : public texturetest::TextureGlTest {
protected:
    // A width x height A8R8G8B8 texture filled by pattern(x, y).
    template <class Pattern>
    void makeTexture(Texture2D& texture, uint32_t width, uint32_t height, Pattern pattern) {
        ASSERT_TRUE(texture.create(width, height, 1, 0, 21, TEXPOOL_MANAGED));
        platform::gfx::LockedRect bits;
        ASSERT_TRUE(texture.lockRect(0, bits, TexRect{0, 0, int32_t(width), int32_t(height)}, 0));
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) ASSERT_TRUE(texture.setPixel(Color(pattern(x, y)), x, y));
        ASSERT_TRUE(texture.unlockRect(0));
    }
};

void expectColor(const Color& actual, const Color& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

TEST_F(PixelAccessTest, EveryDeviceFormatKeepsWhatWasWritten) {
    using namespace platform::gfx;
    const uint32_t formats[] = {FMT_R8G8B8,       FMT_A8R8G8B8,      FMT_X8R8G8B8, FMT_R5G6B5,
                                FMT_X1R5G5B5,     FMT_A4R4G4B4,      FMT_X4R4G4B4, FMT_G16R16,
                                FMT_A16B16G16R16, FMT_A8L8,          FMT_L16,      FMT_R16F,
                                FMT_G16R16F,      FMT_A16B16G16R16F, FMT_R32F,     FMT_A32B32G32R32F};
    const Color written(0.8f, 0.4f, 0.2f, 0.6f);
    for (uint32_t format : formats) {
        SCOPED_TRACE(d3dFormatToName(format) + L" " + std::to_wstring(format));
        Texture2D texture;
        ASSERT_TRUE(texture.create(3, 2, 1, 0, format, TEXPOOL_MANAGED));
        platform::gfx::LockedRect bits;
        ASSERT_TRUE(texture.lockRect(0, bits, TexRect{0, 0, 3, 2}, 0));
        EXPECT_TRUE(texture.setPixel(written, 2, 1));
        ASSERT_TRUE(texture.unlockRect(0));
        // What the bytes hold, through the same conversion.
        uint8_t expectedBytes[16] = {};
        ASSERT_TRUE(encodePixel(format, expectedBytes, written));
        Color expected;
        ASSERT_TRUE(decodePixel(format, expectedBytes, expected));
        Color read;
        ASSERT_TRUE(texture.readPixel(read, 2, 1));
        expectColor(read, expected);
        // Bytes at the pixel's address: pitch * y + x * size.
        ASSERT_TRUE(texture.lockRect(0, bits, TexRect{0, 0, 3, 2}, TEXLOCK_READONLY));
        const uint8_t* address = static_cast<const uint8_t*>(bits.bits) + bits.pitch * 1 + 2 * pixelAccessBytes(format);
        EXPECT_EQ(std::vector<uint8_t>(address, address + pixelAccessBytes(format)),
                  std::vector<uint8_t>(expectedBytes, expectedBytes + pixelAccessBytes(format)));
        ASSERT_TRUE(texture.unlockRect(0));
    }
}

TEST_F(PixelAccessTest, LockRules) {
    Texture2D empty;
    platform::gfx::LockedRect bits;
    EXPECT_FALSE(empty.lockRect(0, bits, TexRect{0, 0, 1, 1}, 0));
    EXPECT_FALSE(empty.unlockRect(0));

    Texture2D texture;
    ASSERT_TRUE(texture.create(8, 4, 1, 0, 21, TEXPOOL_MANAGED));
    ASSERT_TRUE(texture.lockRect(0, bits, TexRect{2, 1, 6, 3}, 0));
    EXPECT_TRUE(texture.isLocked());
    EXPECT_NE(bits.bits, nullptr);
    EXPECT_EQ(bits.pitch, 32);
    EXPECT_FALSE(texture.lockRect(0, bits, TexRect{0, 0, 1, 1}, 0));
    // Coordinates are relative to the locked area, bounded by its size.
    EXPECT_TRUE(texture.setPixel(Color(1, 0, 0, 1), 3, 1));
    EXPECT_FALSE(texture.setPixel(Color(1, 0, 0, 1), 4, 1));
    EXPECT_FALSE(texture.setPixel(Color(1, 0, 0, 1), 0, 2));
    EXPECT_FALSE(texture.setPixel(Color(1, 0, 0, 1), uint32_t(-1), 0));
    Color c;
    EXPECT_FALSE(texture.getPixel(c, 4, 0));
    EXPECT_TRUE(texture.getPixel(c, 3, 1));
    // The one-pixel helpers refuse a locked texture.
    EXPECT_FALSE(texture.readPixel(c, 0, 0));
    EXPECT_FALSE(texture.writePixel(c, 0, 0));
    EXPECT_TRUE(texture.unlockRect(0));
    EXPECT_FALSE(texture.isLocked());
    EXPECT_FALSE(texture.getPixel(c, 0, 0));
    ASSERT_TRUE(texture.readPixel(c, 5, 2));
    EXPECT_EQ(c.toArgb(), 0xFFFF0000u);
    // A rectangle outside the texture does not lock.
    EXPECT_FALSE(texture.lockRect(0, bits, TexRect{6, 0, 9, 1}, 0));
    EXPECT_FALSE(texture.isLocked());
}

TEST_F(PixelAccessTest, SetPixelClearsCanSuspendEvenForFormatsWithoutAccess) {
    Texture2D alphaOnly;
    ASSERT_TRUE(alphaOnly.create(2, 2, 1, 0, platform::gfx::FMT_A8, TEXPOOL_MANAGED));
    platform::gfx::LockedRect bits;
    ASSERT_TRUE(alphaOnly.lockRect(0, bits, TexRect{0, 0, 2, 2}, 0));
    EXPECT_TRUE(alphaOnly.canSuspend());
    EXPECT_FALSE(alphaOnly.setPixel(Color(1, 1, 1, 1), 2, 0));
    EXPECT_TRUE(alphaOnly.canSuspend());
    EXPECT_FALSE(alphaOnly.setPixel(Color(1, 1, 1, 1), 1, 0));
    EXPECT_FALSE(alphaOnly.canSuspend());
    Color c;
    EXPECT_FALSE(alphaOnly.getPixel(c, 0, 0));
    EXPECT_TRUE(alphaOnly.unlockRect(0));
}

TEST_F(PixelAccessTest, OnePixelHelpers) {
    Texture2D texture;
    makeTexture(texture, 100, 2, [](uint32_t x, uint32_t y) { return 0xFF000000u | x << 8 | y; });
    Color c;
    // u = 0.999 on 100 pixels is x = 99; u = 1 is outside.
    ASSERT_TRUE(texture.readPixelUV(c, 0.999f, 0.5f));
    EXPECT_EQ(c.toArgb(), 0xFF006301u);
    EXPECT_FALSE(texture.readPixelUV(c, 1.0f, 0.0f));
    EXPECT_FALSE(texture.readPixelUV(c, -0.001f, 0.0f));
    EXPECT_FALSE(texture.readPixel(c, 100, 0));
    EXPECT_FALSE(texture.readPixel(c, 0, 2));

    // Filling it made it unsuspendable; allow it again to see writePixel do the same.
    EXPECT_FALSE(texture.canSuspend());
    texture.setCanSuspend(true);
    ASSERT_TRUE(texture.writePixel(Color(0, 0, 1, 1), 10, 1));
    EXPECT_FALSE(texture.canSuspend());
    ASSERT_TRUE(texture.readPixel(c, 10, 1));
    EXPECT_EQ(c.toArgb(), 0xFF0000FFu);
    // Neighbours are untouched by the discard lock.
    ASSERT_TRUE(texture.readPixel(c, 11, 1));
    EXPECT_EQ(c.toArgb(), 0xFF000B01u);
    EXPECT_FALSE(texture.writePixel(c, 100, 0));
    EXPECT_FALSE(texture.isLocked());

    // writePixel resumes a suspended texture; readPixel does not.
    Texture2D created;
    ASSERT_TRUE(created.create(4, 4, 1, 0, 21, TEXPOOL_MANAGED));
    created.setSuspended(true);
    EXPECT_FALSE(created.readPixel(c, 0, 0));
    EXPECT_FALSE(created.readPixelUV(c, 0.0f, 0.0f));
    EXPECT_TRUE(created.writePixel(Color(1, 1, 1, 1), 0, 0));
    EXPECT_FALSE(created.isSuspended());
    ASSERT_TRUE(created.readPixel(c, 0, 0));
    EXPECT_EQ(c.toArgb(), 0xFFFFFFFFu);
}

TEST_F(PixelAccessTest, Sampling) {
    Texture2D texture;
    // Columns 0, 1, 2, 3 hold red 0, 60, 120, 240; rows are equal.
    const uint32_t reds[] = {0, 60, 120, 240};
    makeTexture(texture, 4, 2, [&](uint32_t x, uint32_t) { return 0xFF000000u | reds[x] << 16; });
    Color c(7, 7, 7, 7);
    EXPECT_FALSE(texture.samplePixel(c, 0.5f, 0.5f, 0));
    platform::gfx::LockedRect bits;
    ASSERT_TRUE(texture.lockRect(0, bits, TexRect{0, 0, 4, 2}, TEXLOCK_READONLY));

    ASSERT_TRUE(texture.samplePixel(c, 0.3f, 0.0f, 0));
    EXPECT_NEAR(c.r, 60 / 255.0f, 1e-6f);
    // Bilinear between columns 1 and 2 (fx = 1.5).
    ASSERT_TRUE(texture.samplePixel(c, 0.375f, 0.0f, 1));
    EXPECT_NEAR(c.r, 90 / 255.0f, 1e-5f);
    // At the last column the neighbour is the same column, not column 0.
    ASSERT_TRUE(texture.samplePixel(c, 0.99f, 0.9f, 1));
    EXPECT_NEAR(c.r, 240 / 255.0f, 1e-5f);
    // Past the edge: clamped to the last column.
    ASSERT_TRUE(texture.samplePixel(c, 1.5f, 0.0f, 0));
    EXPECT_NEAR(c.r, 240 / 255.0f, 1e-6f);
    // Bicubic through pixel centres gives the pixel.
    ASSERT_TRUE(texture.samplePixel(c, 0.25f, 0.0f, 2));
    EXPECT_NEAR(c.r, 60 / 255.0f, 1e-5f);
    ASSERT_TRUE(texture.samplePixel(c, 0.375f, 0.0f, 2));
    EXPECT_GT(c.r, 60 / 255.0f);
    EXPECT_LT(c.r, 120 / 255.0f);
    // Negative coordinates: the reads fail, the call still succeeds and the
    // nearest mode leaves the colour as it was.
    c = Color(7, 7, 7, 7);
    EXPECT_TRUE(texture.samplePixel(c, -0.5f, 0.0f, 0));
    EXPECT_EQ(c, Color(7, 7, 7, 7));
    EXPECT_TRUE(texture.samplePixel(c, -0.5f, -0.5f, 1));
    EXPECT_TRUE(std::isfinite(c.r));
    ASSERT_TRUE(texture.unlockRect(0));
}

TEST_F(PixelAccessTest, OpaquePixelList) {
    Texture2D texture;
    // Alpha 16 on the diagonal, 15 elsewhere: the threshold is >= 16.
    makeTexture(texture, 4, 3, [](uint32_t x, uint32_t y) { return (x == y ? 16u : 15u) << 24 | 0xFFFFFFu; });
    EXPECT_FALSE(texture.hasPixelList());
    EXPECT_EQ(texture.getRandomPixel(), 0u);
    textureClock = 777;
    texture.buildPixelList(16);
    EXPECT_TRUE(texture.hasPixelList());
    EXPECT_FALSE(texture.isLocked());
    EXPECT_EQ(texture.getLastUse(), 777u);
    EXPECT_EQ(texture.getPixelList(), (std::vector<uint32_t>{0, 5, 10}));
    uint32_t x = 9, y = 9;
    texture.pixelIndexToXY(10, x, y);
    EXPECT_EQ(x, 2u);
    EXPECT_EQ(y, 2u);

    platform::os::crtSrand(1);
    std::set<uint32_t> seen;
    for (int i = 0; i < 100; ++i) seen.insert(texture.getRandomPixel());
    EXPECT_EQ(seen, (std::set<uint32_t>{0, 5, 10}));
    // Strictly inside: (1, 1) only for the rectangle (0, 0, 2, 3).
    for (int i = 0; i < 20; ++i) EXPECT_EQ(texture.getRandomPixelInRect(TexRect{0, 0, 2, 3}), 5u);
    EXPECT_EQ(texture.getRandomPixelInRect(TexRect{2, 2, 4, 3}), 0u);

    // Nothing reaches the threshold: built and empty.
    texture.buildPixelList(17);
    EXPECT_TRUE(texture.hasPixelList());
    EXPECT_TRUE(texture.getPixelList().empty());
    EXPECT_EQ(texture.getRandomPixel(), 0u);
    EXPECT_EQ(texture.getRandomPixelInRect(TexRect{0, 0, 1, 1}), 0u);

    // A texture without data: not built.
    Texture2D empty;
    empty.buildPixelList(0);
    EXPECT_FALSE(empty.hasPixelList());
    empty.pixelIndexToXY(3, x, y);
    EXPECT_EQ(x, 2u);
}

TEST_F(PixelAccessTest, LongListsDrawWithSeveralRandCalls) {
    Texture2D texture;
    makeTexture(texture, 256, 200, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    texture.buildPixelList(255);
    ASSERT_EQ(texture.getPixelList().size(), 51200u);
    // Two draws per pick: sum of two rand() values, modulo the count.
    platform::os::crtSrand(5);
    const uint32_t a = uint32_t(platform::os::crtRand());
    const uint32_t b = uint32_t(platform::os::crtRand());
    platform::os::crtSrand(5);
    EXPECT_EQ(texture.getRandomPixel(), (a + b) % 51200u);
}

}  // namespace
