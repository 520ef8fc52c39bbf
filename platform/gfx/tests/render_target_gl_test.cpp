// Render targets of the formats the render passes draw into (8-bit, 16-bit,
// half and full float), copied and read back byte for byte; the DDS writer of
// the dump commands; the injected texture size limit.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gl_fixture.h"
#include "platform/gfx/dds.h"
#include "platform/gfx/format.h"

namespace platform::gfx::test {
namespace {

// Expected pixels are built here as raw bytes and compared with what the device gives back, so a
// rounded value or swapped channel shows up as a wrong byte. Data takes one of two ways out:
// bytesOf copies a target into an offscreen surface and locks that, while the DDS tests encode or
// save an image, parse it again with readDds and compare the levels. The tests share the fixture's
// device interface, and those that bind a target of their own bind the back buffer again before
// they end. A target must be cleared or filled before it is copied, and the copy made before it is
// locked.
template <typename T>
void append(std::vector<uint8_t>& bytes, T value) {
    uint8_t b[sizeof(T)];
    // The value's bytes go out in host order: on a little-endian machine the uint16_t 0x3C00 is
    // appended as 00 3C.
    std::memcpy(b, &value, sizeof(T));
    bytes.insert(bytes.end(), b, b + sizeof(T));
}

// The checks are EXPECT rather than ASSERT because a function that returns a value cannot use the
// fatal form. The offscreen copy must have the target's size and format, so both are taken from
// the surface itself.
std::vector<uint8_t> bytesOf(const Surface& s, Device& device) {
    std::shared_ptr<Surface> copy;
    EXPECT_EQ(device.createOffscreenPlainSurface(s.width(), s.height(), s.format(), copy), RESULT_OK);
    EXPECT_EQ(device.getRenderTargetData(s, *copy), RESULT_OK);
    LockedRect locked;
    EXPECT_EQ(copy->lockRect(locked, nullptr, LOCK_READONLY), RESULT_OK);
    auto* p = static_cast<const uint8_t*>(locked.bits);
    // Takes imageSize bytes in one run from the start of the lock and ignores locked.pitch, so it
    // relies on rows lying back to back. The bytes are copied out because the pointer is valid
    // only until unlockRect.
    std::vector<uint8_t> out(p, p + imageSize(s.format(), s.width(), s.height()));
    copy->unlockRect();
    return out;
}

// Stream buffer iterators take every byte as it is, whitespace included. A file that cannot be
// opened gives an empty vector, not an error.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using RenderTargetTest = DeviceTest;

TEST_F(RenderTargetTest, EachFormatClearsAndReadsBackItsOwnBytes) {
    // Channels reach a target as c / 255; 16-bit integers hold c * 257 and
    // half floats hold 0 and 1 exactly.
    struct Case {
        // One clear colour and the bytes a single pixel must then hold, in memory order:
        // 0x80402010 in A8R8G8B8 reads 10 20 40 80, blue first.
        Format format;
        uint32_t argb;
        std::vector<uint8_t> pixel;
    };
    auto f32 = [](std::initializer_list<float> v) {
        std::vector<uint8_t> b;
        for (float x : v) append(b, x);
        return b;
    };
    auto u16 = [](std::initializer_list<uint16_t> v) {
        std::vector<uint8_t> b;
        for (uint16_t x : v) append(b, x);
        return b;
    };
    // Worked for L16: red 0x80 is 128, and 128 * 257 = 32896 = 0x8080. The half float cases use
    // only channels 00 and FF, which give 0x0000 and 0x3C00 (1.0) without rounding. The wide
    // four-channel formats list red first, unlike the 8-bit ones.
    const Case cases[] = {
        {FMT_A8R8G8B8, 0x80402010u, {0x10, 0x20, 0x40, 0x80}},
        {FMT_X8R8G8B8, 0xFF402010u, {0x10, 0x20, 0x40, 0xFF}},
        {FMT_R32F, 0xFF800000u, f32({128 / 255.0f})},
        {FMT_G32R32F, 0xFF80FF00u, f32({128 / 255.0f, 1.0f})},
        {FMT_A32B32G32R32F, 0x80402010u, f32({64 / 255.0f, 32 / 255.0f, 16 / 255.0f, 128 / 255.0f})},
        {FMT_R16F, 0xFFFF0000u, u16({0x3C00})},
        {FMT_G16R16F, 0xFF00FF00u, u16({0x0000, 0x3C00})},
        {FMT_A16B16G16R16F, 0x00FF00FFu, u16({0x3C00, 0x0000, 0x3C00, 0x0000})},
        {FMT_L16, 0xFF800000u, u16({0x8080})},
        {FMT_G16R16, 0xFF80FF00u, u16({0x8080, 0xFFFF})},
        {FMT_A16B16G16R16, 0x80402010u, u16({0x4040, 0x2020, 0x1010, 0x8080})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << uint32_t(c.format));
        std::shared_ptr<Surface> target;
        ASSERT_EQ(device->createRenderTarget(4, 2, c.format, target), RESULT_OK);
        ASSERT_EQ(device->setRenderTarget(0, target), RESULT_OK);
        // Only colour is cleared, so no depth surface is needed; the depth and stencil arguments
        // of the clear play no part.
        device->setDepthStencilSurface(nullptr);
        ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, c.argb, 1.0f, 0), RESULT_OK);
        std::vector<uint8_t> bytes = bytesOf(*target, *device);
        // A 4x2 target has 8 pixels. The size check is fatal because the loop below indexes bytes
        // by pixel and would run past the end of a shorter vector.
        ASSERT_EQ(bytes.size(), c.pixel.size() * 8);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_TRUE(std::equal(c.pixel.begin(), c.pixel.end(), bytes.begin() + i * c.pixel.size()))
                << "pixel " << i;
    }
    device->setRenderTarget(0, device->getBackBuffer());
}

TEST_F(RenderTargetTest, FloatTargetsCopyEveryBitUnchanged) {
    // Depths and distances the passes store must not be rounded on the way:
    // values no 8-bit or half format could hold, including a tiny one.
    const float values[8] = {1e-30f, -2.5f, 123456.789f, 0.1f, 3.4e38f, -0.0f, 1.0f / 3.0f, 7.0e-8f};
    std::shared_ptr<Texture> source;
    ASSERT_EQ(device->createTexture(4, 2, 1, USAGE_RENDERTARGET, FMT_R32F, POOL_DEFAULT, source), RESULT_OK);
    LockedRect locked;
    ASSERT_EQ(source->lockRect(0, locked, nullptr, 0), RESULT_OK);
    // Eight floats fill the 4x2 level in one copy, which takes rows of 16 bytes with no padding
    // between them.
    std::memcpy(locked.bits, values, sizeof values);
    ASSERT_EQ(source->unlockRect(0), RESULT_OK);
    std::shared_ptr<Surface> target;
    ASSERT_EQ(device->createRenderTarget(4, 2, FMT_R32F, target), RESULT_OK);
    // Source and target are both 4x2 and the filter is point, so each texel maps to exactly one
    // texel and nothing is blended.
    ASSERT_EQ(device->stretchRect(*source->getSurfaceLevel(0), nullptr, *target, nullptr, TEXF_POINT), RESULT_OK);
    std::vector<uint8_t> bytes = bytesOf(*target, *device);
    ASSERT_EQ(bytes.size(), sizeof values);
    // Compared as bytes, not as floats: -0.0f equals 0.0f as a number, so a lost sign bit would
    // pass a float comparison.
    EXPECT_EQ(std::memcmp(bytes.data(), values, sizeof values), 0);
}

TEST_F(RenderTargetTest, ReadBackCopiesSurviveADeviceReset) {
    // A depth image read back into system memory is what later queries read
    // from; it must outlive the targets it came from.
    std::shared_ptr<Surface> target;
    ASSERT_EQ(device->createRenderTarget(4, 4, FMT_L16, target), RESULT_OK);
    device->setRenderTarget(0, target);
    device->setDepthStencilSurface(nullptr);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF400000u, 1.0f, 0);
    std::shared_ptr<Surface> copy;
    ASSERT_EQ(device->createOffscreenPlainSurface(4, 4, FMT_L16, copy), RESULT_OK);
    ASSERT_EQ(device->getRenderTargetData(*target, *copy), RESULT_OK);
    // The target is unbound and its reference dropped before the reset, which leaves the copy as
    // the only surface this test still holds.
    device->setRenderTarget(0, device->getBackBuffer());
    target.reset();
    // Any success code will do, since failures are negative.
    ASSERT_GE(device->reset(device->params()), 0);
    LockedRect locked;
    ASSERT_EQ(copy->lockRect(locked, nullptr, LOCK_READONLY), RESULT_OK);
    const auto* texels = static_cast<const uint16_t*>(locked.bits);
    // Red 0x40 widens to 0x40 * 257 = 0x4040 in each of the 16 texels.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(texels[i], 0x4040) << i;
    copy->unlockRect();
}

TEST_F(RenderTargetTest, DdsFilesKeepFormatLevelsAndFaces) {
    struct Case {
        ResourceType type;
        Format format;
        uint32_t faces, levels;
    };
    const Case cases[] = {
        {RTYPE_TEXTURE, FMT_A8R8G8B8, 1, 3}, {RTYPE_TEXTURE, FMT_R32F, 1, 1},
        {RTYPE_TEXTURE, FMT_L16, 1, 2},      {RTYPE_TEXTURE, FMT_DXT1, 1, 3},
        {RTYPE_CUBETEXTURE, FMT_R16F, 6, 2}, {RTYPE_TEXTURE, FMT_A16B16G16R16F, 1, 1},
        {RTYPE_TEXTURE, FMT_G16R16, 1, 1},   {RTYPE_CUBETEXTURE, FMT_X8R8G8B8, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << uint32_t(c.format) << " type " << uint32_t(c.type));
        Image image;
        image.info.width = 8;
        image.info.height = 4;
        // Cube faces are square, so the height follows the width of 8.
        if (c.type == RTYPE_CUBETEXTURE) image.info.height = 8;
        image.info.mipLevels = c.levels;
        image.info.format = c.format;
        image.info.resourceType = c.type;
        image.faces = c.faces;
        uint8_t seed = 1;
        for (uint32_t face = 0; face < c.faces; ++face)
            for (uint32_t level = 0; level < c.levels; ++level) {
                // Each level is sized from its own dimensions. For the three-level DXT1 case the
                // last level is 2x1, smaller than one 4x4 block.
                std::vector<uint8_t> bytes(
                    imageSize(c.format, mipSize(image.info.width, level), mipSize(image.info.height, level)));
                // The seed runs on across levels and faces and wraps at eight bits: 1 gives 20,
                // then 267 wraps to 11, then 150.
                for (uint8_t& b : bytes) b = seed = uint8_t(seed * 13 + 7);
                // Keep float data finite (exponent bits below all ones).
                if (c.format == FMT_R32F)
                    for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] &= 0x3F;
                // Levels are stored face by face, all levels of face 0 first, so a level sits at
                // face * levels + level.
                image.levels.push_back(bytes);
            }
        std::vector<uint8_t> file;
        ASSERT_EQ(encodeDds(image, file), RESULT_OK);
        Image back;
        ASSERT_EQ(readDds(file.data(), file.size(), back), RESULT_OK);
        EXPECT_EQ(back.info.format, c.format);
        EXPECT_EQ(back.info.resourceType, c.type);
        EXPECT_EQ(back.info.width, image.info.width);
        EXPECT_EQ(back.info.height, image.info.height);
        EXPECT_EQ(back.info.mipLevels, c.levels);
        EXPECT_EQ(back.faces, c.faces);
        // Comparing the nested vectors covers the number of levels, the size of each and every
        // byte.
        EXPECT_EQ(back.levels, image.levels);
    }
    // Depth formats and levels of the wrong size make no file.
    Image bad;
    bad.info.width = bad.info.height = 2;
    bad.info.format = FMT_D24S8;
    // 16 bytes is right for 2x2 texels of four bytes, so the first refusal is not about size. The
    // second case switches to a colour format and drops one byte to make the size wrong.
    bad.levels.push_back(std::vector<uint8_t>(16));
    std::vector<uint8_t> file;
    EXPECT_LT(encodeDds(bad, file), 0);
    bad.info.format = FMT_A8R8G8B8;
    bad.levels[0].resize(15);
    EXPECT_LT(encodeDds(bad, file), 0);
    // Neither refused call may leave partial output behind.
    EXPECT_TRUE(file.empty());
}

TEST_F(RenderTargetTest, SavedTargetsAndTexturesReadBackAsDrawn) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "orvo_render_target_dds";
    // A directory that already exists is no error here. It has to be there before saving, as the
    // last check of this test shows with a path below a missing one.
    std::filesystem::create_directories(dir);
    std::shared_ptr<Surface> target;
    ASSERT_EQ(device->createRenderTarget(4, 4, FMT_R32F, target), RESULT_OK);
    device->setRenderTarget(0, target);
    device->setDepthStencilSurface(nullptr);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF400000u, 1.0f, 0);
    std::string path = (dir / "target.dds").string();
    ASSERT_EQ(saveSurfaceDds(*target, path), RESULT_OK);
    std::vector<uint8_t> file = readFile(path);
    Image image;
    ASSERT_EQ(readDds(file.data(), file.size(), image), RESULT_OK);
    EXPECT_EQ(image.info.format, FMT_R32F);
    float first = 0;
    std::memcpy(&first, image.levels[0].data(), 4);
    // Exact equality holds because the stored value is the same float quotient, red 0x40 over 255.
    EXPECT_EQ(first, 64 / 255.0f);

    // A cube target: every face as it was cleared.
    std::shared_ptr<Texture> cube;
    ASSERT_EQ(device->createCubeTexture(4, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, cube), RESULT_OK);
    for (uint32_t face = 0; face < 6; ++face) {
        device->setRenderTarget(0, cube->getCubeMapSurface(CubeFace(face), 0));
        // The face number goes into the blue channel, so face 3 is cleared to 0xFF000013 and
        // swapped faces would be noticed.
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000010u + face, 1.0f, 0);
    }
    device->setRenderTarget(0, device->getBackBuffer());
    path = (dir / "cube.dds").string();
    ASSERT_EQ(saveTextureDds(*cube, path), RESULT_OK);
    file = readFile(path);
    ASSERT_EQ(readDds(file.data(), file.size(), image), RESULT_OK);
    ASSERT_EQ(image.faces, 6u);
    for (uint32_t face = 0; face < 6; ++face) {
        uint32_t texel = 0;
        // With a single level per face the face number is also the index into levels; more levels
        // would need face * levels.
        std::memcpy(&texel, image.levels[face].data(), 4);
        EXPECT_EQ(texel, 0xFF000010u + face) << "face " << face;
    }
    // A file that cannot be written is reported.
    EXPECT_LT(saveSurfaceDds(*target, (dir / "missing" / "x.dds").string()), 0);
    std::filesystem::remove_all(dir);
}

TEST_F(RenderTargetTest, InjectedSizeLimitRefusesLargerTexturesUntilLifted) {
    uint32_t driverLimit = device->maxTextureSize();
    // The limit of 256 must lie below the driver's own for the refusals to mean anything, and the
    // 512 target at the end must fit once it is lifted.
    ASSERT_GE(driverLimit, 2048u);
    device->limitTextureSize(256);
    EXPECT_EQ(device->maxTextureSize(), 256u);
    std::shared_ptr<Texture> t;
    std::shared_ptr<Surface> s;
    // The limit is inclusive: a side of exactly 256 is accepted, while 257 is refused below.
    EXPECT_EQ(device->createTexture(256, 64, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), RESULT_OK);
    EXPECT_LT(device->createTexture(512, 64, 1, USAGE_RENDERTARGET, FMT_R32F, POOL_DEFAULT, t), 0);
    // t still held the 256x64 texture, so this shows that a failed create clears the output
    // pointer.
    EXPECT_EQ(t, nullptr);
    EXPECT_LT(device->createRenderTarget(64, 257, FMT_A8R8G8B8, s), 0);
    EXPECT_LT(device->createDepthStencilSurface(512, 512, FMT_D24S8, s), 0);
    EXPECT_LT(device->createCubeTexture(512, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, t), 0);
    // Width and height are small here; depth alone exceeds the limit, so it has to be checked too.
    EXPECT_LT(device->createVolumeTexture(4, 4, 512, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), 0);
    // Zero removes the injected limit instead of forbidding all sizes, and the driver's value
    // applies again.
    device->limitTextureSize(0);
    EXPECT_EQ(device->maxTextureSize(), driverLimit);
    EXPECT_EQ(device->createRenderTarget(512, 512, FMT_A8R8G8B8, s), RESULT_OK);
}

}  // namespace
}  // namespace platform::gfx::test
