// Textures and surfaces: lock/unlock keeps each format's byte layout through
// the GPU, sampling swizzles, render targets, copies and render-to-surface.

#include <cstring>
#include <numeric>

#include "gl_fixture.h"
#include "platform/gfx/format.h"
#include "platform/gfx/render_to_surface.h"

namespace platform::gfx::test {
namespace {

// Adds two helpers to the device fixture. Both change the state of the shared device and leave it
// changed: the texture stays bound to stage 0 and the target stays set, so later draws in the same
// test build on them.
class TextureTest : public DeviceTest {
protected:
    // Draws two triangles with white vertices, so that the vertex colour does not tint the texel.
    // A failed ASSERT leaves just this helper; the calling test carries on.
    void drawTexture(const std::shared_ptr<Texture>& t, float x0, float y0, float x1, float y1) {
        device->setTexture(0, t);
        auto v = quad(x0, y0, x1, y1, 0xFFFFFFFFu);
        device->setFvf(TL_FVF);
        ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, v.data(), sizeof(TlVertex)), RESULT_OK);
    }
    // Makes a colour target current without a depth surface, so depth testing has no part in what
    // is drawn. It uses EXPECT because gtest's ASSERT macros need a function returning void. The
    // caller keeps the pointer to read the pixels back.
    std::shared_ptr<Surface> argbTarget(uint32_t w, uint32_t h) {
        std::shared_ptr<Surface> target;
        EXPECT_EQ(device->createRenderTarget(w, h, FMT_A8R8G8B8, target), RESULT_OK);
        device->setRenderTarget(0, target);
        device->setDepthStencilSurface(nullptr);
        return target;
    }
};

std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    // The step of 37 makes neighbouring bytes differ, and i >> 3 shifts the sequence by one more
    // every eight bytes, so swapped or displaced rows show up. With seed 7 the bytes begin 7, 44,
    // 81, and byte 8 is 7 + 296 + 1 = 304, stored as 48.
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 37 + (i >> 3));
    return bytes;
}

// Float formats must hold finite values to survive the trip unchanged.
std::vector<uint8_t> floatPattern(Format f, size_t size) {
    std::vector<uint8_t> bytes(size);
    // Formats with 32-bit channels are filled with floats; the caller's other float formats have
    // 16-bit channels and get halves.
    if (f == FMT_R32F || f == FMT_G32R32F || f == FMT_A32B32G32R32F) {
        for (size_t i = 0; i < size / 4; ++i) {
            // Quarter steps from -3.0 (-3.0, -2.75, -2.5 and so on) are exact in binary, so a
            // bytewise comparison holds, and they include negative values and values above 1.
            float v = float(i) * 0.25f - 3.0f;
            std::memcpy(&bytes[i * 4], &v, 4);
        }
    } else {
        for (size_t i = 0; i < size / 2; ++i) {
            // The largest step is 63 * 16 = 1008, giving 0x3FF0, which is still below 0x4000, the
            // half for 2.0. The exponent therefore stays the same and no infinity or NaN can
            // arise.
            uint16_t half = uint16_t(0x3C00 + (i % 64) * 16);  // 1.0 and up, finite
            std::memcpy(&bytes[i * 2], &half, 2);
        }
    }
    return bytes;
}

// Each format is written through a lock, its CPU bytes are wiped, and the level is then read from
// GL. Comparing with the original bytes thus tests the upload and the read-back together,
// including any reordering of channels on the way.
TEST_F(TextureTest, LockUnlockKeepsByteLayoutThroughGpuPerFormat) {
    const Format formats[] = {
        FMT_A8R8G8B8,      FMT_X8R8G8B8, FMT_R5G6B5, FMT_A1R5G5B5, FMT_A4R4G4B4,      FMT_A8,          FMT_L8,
        FMT_A8L8,          FMT_L16,      FMT_R16F,   FMT_G16R16F,  FMT_A16B16G16R16F, FMT_R32F,        FMT_G32R32F,
        FMT_A32B32G32R32F, FMT_DXT1,     FMT_DXT3,   FMT_DXT5,     FMT_R8G8B8,        FMT_A2R10G10B10, FMT_X1R5G5B5};
    for (Format f : formats) {
        SCOPED_TRACE(::testing::Message() << "format " << uint32_t(f));
        std::shared_ptr<Texture> t;
        ASSERT_EQ(device->createTexture(8, 8, 1, 0, f, POOL_MANAGED, t), RESULT_OK);
        LockedRect locked;
        ASSERT_EQ(t->lockRect(0, locked, nullptr, 0), RESULT_OK);
        // The pitch is checked before the single memcpy below, which relies on rows, or rows of
        // blocks, following each other without gaps.
        EXPECT_EQ(uint32_t(locked.pitch), rowPitch(f, 8));
        size_t size = imageSize(f, 8, 8);
        bool isFloat = f == FMT_R16F || f == FMT_G16R16F || f == FMT_A16B16G16R16F || f == FMT_R32F ||
                       f == FMT_G32R32F || f == FMT_A32B32G32R32F;
        // The format's number as the seed gives the non-float formats differing bytes, so data
        // left over from another format would not pass easily.
        std::vector<uint8_t> bytes = isFloat ? floatPattern(f, size) : pattern(size, uint8_t(f));
        // The two colours are little-endian words at the start of each 8-byte block, so bytes b +
        // 1 and b + 3 are their high halves: colour0 becomes at least 0xFF00 and colour1 at most
        // 0x00FF.
        if (f == FMT_DXT1)  // colour0 > colour1 in every block: four-colour mode, exact round trip
            for (size_t b = 0; b < size; b += 8) bytes[b + 1] = 0xFF, bytes[b + 3] = 0x00;
        std::memcpy(locked.bits, bytes.data(), size);
        ASSERT_EQ(t->unlockRect(0), RESULT_OK);
        // Wipe the CPU copy (a read-only lock uploads nothing), then make the
        // next lock read the GPU's copy back.
        ASSERT_EQ(t->lockRect(0, locked, nullptr, LOCK_READONLY), RESULT_OK);
        std::memset(locked.bits, 0, size);
        ASSERT_EQ(t->unlockRect(0), RESULT_OK);
        t->markGpuNewer(0);
        ASSERT_EQ(t->lockRect(0, locked, nullptr, LOCK_READONLY), RESULT_OK);
        // Whole bytes are compared, so the unused bits of the X formats must survive as well.
        // Zeros here would mean that the lock returned the wiped copy.
        EXPECT_EQ(std::memcmp(locked.bits, bytes.data(), size), 0);
        ASSERT_EQ(t->unlockRect(0), RESULT_OK);
    }
}

TEST_F(TextureTest, PartialLockUploadsOnlyItsRectangle) {
    std::shared_ptr<Texture> t;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), RESULT_OK);
    // Right and bottom are exclusive: this covers two texels, (1, 2) and (2, 2).
    Rect rect{1, 2, 3, 3};
    LockedRect locked;
    ASSERT_EQ(t->lockRect(0, locked, &rect, 0), RESULT_OK);
    // The pitch is that of the whole level, 4 texels * 4 bytes, not of the two locked texels,
    // while bits points at the rectangle's first texel. Code that steps through rows has to use
    // the pitch.
    EXPECT_EQ(locked.pitch, 16);
    auto* row = static_cast<uint32_t*>(locked.bits);
    row[0] = 0xFF112233u;
    row[1] = 0xFF445566u;
    ASSERT_EQ(t->unlockRect(0), RESULT_OK);
    // Without this the next lock could answer from the CPU copy and say nothing about the upload.
    t->markGpuNewer(0);
    ASSERT_EQ(t->lockRect(0, locked, nullptr, LOCK_READONLY), RESULT_OK);
    auto* all = static_cast<const uint32_t*>(locked.bits);
    EXPECT_EQ(all[2 * 4 + 1], 0xFF112233u);
    EXPECT_EQ(all[2 * 4 + 2], 0xFF445566u);
    // The texel to the left and the one in the row above were not written and must still read as
    // zero; an upload shifted by a texel or a row would show here.
    EXPECT_EQ(all[2 * 4 + 0], 0u);
    EXPECT_EQ(all[1 * 4 + 1], 0u);
    t->unlockRect(0);
}

// A picture written whole (a loaded image) keeps no CPU copy after its
// upload; the next lock reads the level back, so a part written later keeps
// the rest. Textures written again and again keep their copies.
TEST_F(TextureTest, WholeWritesLetTheCpuCopyGoAndLaterLocksReadTheLevelBack) {
    const std::vector<uint8_t> bytes = pattern(8 * 8 * 4, 7);
    // Locks the level whole, with neither a rectangle nor flags, which is what counts as a whole
    // write. A failed ASSERT inside returns from the lambda, not from the test.
    const auto fill = [&](const std::shared_ptr<Texture>& t) {
        LockedRect locked;
        ASSERT_EQ(t->lockRect(0, locked, nullptr, 0), RESULT_OK);
        std::memcpy(locked.bits, bytes.data(), bytes.size());
        ASSERT_EQ(t->unlockRect(0), RESULT_OK);
    };
    std::shared_ptr<Texture> image;
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, image), RESULT_OK);
    fill(image);
    EXPECT_EQ(image->cpuCopyBytes(), 0u);

    // A single texel, (2, 3). The level has no CPU copy at this point, so the lock has to fetch
    // the other 63 texels from GL first.
    Rect one{2, 3, 3, 4};
    LockedRect locked;
    ASSERT_EQ(image->lockRect(0, locked, &one, 0), RESULT_OK);
    *static_cast<uint32_t*>(locked.bits) = 0xFF123456u;
    ASSERT_EQ(image->unlockRect(0), RESULT_OK);
    EXPECT_EQ(image->cpuCopyBytes(), bytes.size());  // a part: the copy stays
    // The copy has stayed, so it is declared out of date to make the comparison look at what GL
    // holds after the partial upload.
    image->markGpuNewer(0);
    ASSERT_EQ(image->lockRect(0, locked, nullptr, LOCK_READONLY), RESULT_OK);
    std::vector<uint8_t> expected = bytes;
    const uint32_t written = 0xFF123456u;
    // Texel (2, 3) in a level 8 wide starts at byte (3 * 8 + 2) * 4 = 104.
    std::memcpy(&expected[(3 * 8 + 2) * 4], &written, 4);
    EXPECT_EQ(std::memcmp(locked.bits, expected.data(), expected.size()), 0);
    ASSERT_EQ(image->unlockRect(0), RESULT_OK);

    // Dynamic usage and the system memory pool each keep the copy on their own, so each is paired
    // with a setting that does not interfere. The same whole write that left 0 bytes above must
    // leave 256 here.
    const std::pair<uint32_t, Pool> keepers[] = {{USAGE_DYNAMIC, POOL_DEFAULT}, {0, POOL_SYSTEMMEM}};
    for (const auto& [usage, pool] : keepers) {
        std::shared_ptr<Texture> t;
        ASSERT_EQ(device->createTexture(8, 8, 1, usage, FMT_A8R8G8B8, pool, t), RESULT_OK);
        fill(t);
        EXPECT_EQ(t->cpuCopyBytes(), bytes.size()) << usage << " " << pool;
    }
}

// A whole level written from the caller's bytes (a loaded picture) goes to
// GL without a CPU copy of its own; a later lock reads it back. Textures
// that keep their copies keep one this way too.
TEST_F(TextureTest, AWholeLevelWrittenFromBytesGoesToGlWithoutACopy) {
    const Format formats[] = {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_R5G6B5, FMT_L8, FMT_A8L8, FMT_R32F};
    for (Format f : formats) {
        SCOPED_TRACE(::testing::Message() << "format " << uint32_t(f));
        std::shared_ptr<Texture> t;
        // Two levels, 8x4 and 4x2, so that the write to level 0 can be shown to leave level 1
        // alone.
        ASSERT_EQ(device->createTexture(8, 4, 2, 0, f, POOL_MANAGED, t), RESULT_OK);
        const size_t size = imageSize(f, 8, 4);
        const std::vector<uint8_t> bytes = f == FMT_R32F ? floatPattern(f, size) : pattern(size, uint8_t(f));
        // The count is compared with its value before the write, so uploads made while creating
        // the texture would not matter.
        const uint64_t uploads = t->uploadCount();
        ASSERT_EQ(t->writeLevel(FACE_POSITIVE_X, 0, bytes.data()), RESULT_OK);
        EXPECT_EQ(t->cpuCopyBytes(), 0u);
        EXPECT_EQ(t->uploadCount(), uploads + 1);
        LockedRect locked;
        ASSERT_EQ(t->lockRect(0, locked, nullptr, LOCK_READONLY), RESULT_OK);
        // No CPU copy existed before this lock, so these bytes can have come only from GL.
        EXPECT_EQ(std::memcmp(locked.bits, bytes.data(), size), 0);
        ASSERT_EQ(t->unlockRect(0), RESULT_OK);
        // The level below, never written, still reads as zeros.
        ASSERT_EQ(t->lockRect(1, locked, nullptr, LOCK_READONLY), RESULT_OK);
        const std::vector<uint8_t> zeros(imageSize(f, 4, 2), 0);
        EXPECT_EQ(std::memcmp(locked.bits, zeros.data(), zeros.size()), 0);
        ASSERT_EQ(t->unlockRect(1), RESULT_OK);
    }

    // One face of a cube, one level below the first.
    std::shared_ptr<Texture> cube;
    // Level 1 of a cube with edge 4 is 2x2, hence the 16 bytes of face. Choosing neither the first
    // face nor the first level catches a write that ignores one of the two arguments.
    ASSERT_EQ(device->createCubeTexture(4, 2, 0, FMT_A8R8G8B8, POOL_MANAGED, cube), RESULT_OK);
    const std::vector<uint8_t> face = pattern(2 * 2 * 4, 3);
    ASSERT_EQ(cube->writeLevel(FACE_NEGATIVE_Y, 1, face.data()), RESULT_OK);
    EXPECT_EQ(cube->cpuCopyBytes(), 0u);
    const std::vector<uint32_t> expected = [&] {
        std::vector<uint32_t> words(4);
        std::memcpy(words.data(), face.data(), face.size());
        return words;
    }();
    LockedRect locked;
    ASSERT_EQ(cube->lockRect(FACE_NEGATIVE_Y, 1, locked, nullptr, LOCK_READONLY), RESULT_OK);
    EXPECT_EQ(std::memcmp(locked.bits, expected.data(), face.size()), 0);
    ASSERT_EQ(cube->unlockRect(FACE_NEGATIVE_Y, 1), RESULT_OK);

    // The device builds the lower levels from a level 0 written this way.
    std::shared_ptr<Texture> mipped;
    ASSERT_EQ(device->createTexture(8, 8, 1, USAGE_AUTOGENMIPMAP, FMT_A8R8G8B8, POOL_MANAGED, mipped), RESULT_OK);
    const std::vector<uint32_t> green(64, 0xFF00C000u);
    ASSERT_EQ(mipped->writeLevel(FACE_POSITIVE_X, 0, green.data()), RESULT_OK);
    // Point filtering within and between levels takes one texel from one level, so the result is
    // not a blend that could hide a level left unfilled.
    device->setSamplerState(0, SAMP_MINFILTER, TEXF_POINT);
    device->setSamplerState(0, SAMP_MIPFILTER, TEXF_POINT);
    // The black background differs from the green, so the check below also fails if the draw
    // misses the pixel.
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    drawTexture(mipped, 0, 0, 1, 1);  // 8 texels onto one pixel: the 1x1 level
    EXPECT_EQ(pixel(0, 0), 0xFF00C000u);

    // A dynamic texture keeps its copy, as after a lock.
    std::shared_ptr<Texture> dynamic;
    ASSERT_EQ(device->createTexture(8, 8, 1, USAGE_DYNAMIC, FMT_A8R8G8B8, POOL_DEFAULT, dynamic), RESULT_OK);
    ASSERT_EQ(dynamic->writeLevel(FACE_POSITIVE_X, 0, green.data()), RESULT_OK);
    EXPECT_EQ(dynamic->cpuCopyBytes(), green.size() * 4);
    // The kept copy alone would satisfy the comparison. Marking it out of date shows that the
    // write reached GL too.
    dynamic->markGpuNewer(0);
    ASSERT_EQ(dynamic->lockRect(0, locked, nullptr, LOCK_READONLY), RESULT_OK);
    EXPECT_EQ(std::memcmp(locked.bits, green.data(), green.size() * 4), 0);
    ASSERT_EQ(dynamic->unlockRect(0), RESULT_OK);

    // What it refuses: no bytes, a level out of range, a locked level, block
    // formats and volumes.
    std::shared_ptr<Texture> t;
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), RESULT_OK);
    EXPECT_EQ(t->writeLevel(FACE_POSITIVE_X, 0, nullptr), RESULT_INVALID_CALL);
    // The texture was made with one level, so level 1 does not exist. The bytes passed are valid,
    // which leaves the level as the reason for the refusal.
    EXPECT_EQ(t->writeLevel(FACE_POSITIVE_X, 1, green.data()), RESULT_INVALID_CALL);
    // The writeLevel call below must fail while this lock is open, as the unlock would otherwise
    // compete with it over the same texels.
    ASSERT_EQ(t->lockRect(0, locked, nullptr, 0), RESULT_OK);
    EXPECT_EQ(t->writeLevel(FACE_POSITIVE_X, 0, green.data()), RESULT_INVALID_CALL);
    ASSERT_EQ(t->unlockRect(0), RESULT_OK);
    std::shared_ptr<Texture> dxt;
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, FMT_DXT1, POOL_MANAGED, dxt), RESULT_OK);
    EXPECT_EQ(dxt->writeLevel(FACE_POSITIVE_X, 0, green.data()), RESULT_INVALID_CALL);
    std::shared_ptr<Texture> volume;
    ASSERT_EQ(device->createVolumeTexture(2, 2, 2, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, volume), RESULT_OK);
    EXPECT_EQ(volume->writeLevel(FACE_POSITIVE_X, 0, green.data()), RESULT_INVALID_CALL);
}

// Parts of a level written from the caller's bytes (a glyph page filled a
// glyph at a time) go to GL without a CPU copy, over zeros where nothing was
// written, and read back as a lock's writes would leave them. A level that
// has a copy by then, and textures that keep theirs, take the lock's way
// and keep copy and GL alike.
TEST_F(TextureTest, PartsOfALevelWrittenFromBytesGoToGlWithoutACopy) {
    struct Case {
        const char* name;
        uint32_t usage;
        Pool pool;
        // Whether CPU bytes must remain after the parts are written; it decides which size is
        // expected of cpuCopyBytes.
        bool keepsCopy;
    };
    const Case cases[] = {{"managed", 0, POOL_MANAGED, false},
                          {"default", 0, POOL_DEFAULT, false},
                          {"dynamic", USAGE_DYNAMIC, POOL_DEFAULT, true},
                          {"system memory", 0, POOL_SYSTEMMEM, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Texture> t;
        // Two bytes per texel make a full row 16 bytes and the level 96. Width and height differ,
        // so swapping them would show.
        ASSERT_EQ(device->createTexture(8, 6, 1, c.usage, FMT_A8L8, c.pool, t), RESULT_OK);
        // What a lock of each part, a copy and its unlock give.
        std::vector<uint8_t> expected(8 * 6 * 2, 0);
        // Writes one part from tightly packed rows and makes the same change to expected, which
        // therefore models the whole level across the calls. Going around it with a direct
        // writeRect would leave the model behind.
        auto write = [&](const Rect& r, uint8_t seed) {
            std::vector<uint8_t> texels(size_t(r.width()) * size_t(r.height()) * 2);
            for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(seed + i * 13);
            ASSERT_EQ(t->writeRect(FACE_POSITIVE_X, 0, r, texels.data()), RESULT_OK);
            // For Rect{5, 2, 8, 6} the first row goes to byte (2 * 8 + 5) * 2 = 42 and is 6 bytes
            // long; the next starts 16 bytes further on in expected but 6 further on in texels.
            for (int32_t y = 0; y < r.height(); ++y)
                std::memcpy(&expected[(size_t(r.top + y) * 8 + size_t(r.left)) * 2], &texels[size_t(y * r.width()) * 2],
                            size_t(r.width()) * 2);
        };
        // Copies row by row using the pitch that the lock reports, so the result is packed like
        // expected even if the locked rows were padded. It returns a value, hence EXPECT and not
        // ASSERT.
        auto readBack = [&] {
            LockedRect locked;
            EXPECT_EQ(t->lockRect(0, locked, nullptr, LOCK_READONLY), RESULT_OK);
            std::vector<uint8_t> bytes(expected.size());
            for (int32_t y = 0; y < 6; ++y)
                std::memcpy(&bytes[size_t(y) * 16], static_cast<uint8_t*>(locked.bits) + y * locked.pitch, 16);
            EXPECT_EQ(t->unlockRect(0), RESULT_OK);
            return bytes;
        };
        // The three parts do not overlap and leave gaps that must read as zero. Rows of three
        // texels are 6 bytes, no multiple of the 4 to which GL aligns rows by default, so an
        // upload that left that setting alone would skew the rows after the first.
        write(Rect{1, 1, 4, 3}, 7);
        write(Rect{5, 2, 8, 6}, 90);
        write(Rect{0, 5, 2, 6}, 200);
        EXPECT_EQ(t->cpuCopyBytes(), c.keepsCopy ? expected.size() : 0u);
        t->markGpuNewer(0);  // a copy kept must not hide what GL holds
        EXPECT_EQ(readBack(), expected);
        // The read made a copy: a later part goes into it and to GL alike.
        write(Rect{2, 0, 7, 2}, 41);
        t->markGpuNewer(0);
        EXPECT_EQ(readBack(), expected);
    }

    // What it refuses: no bytes, parts outside the level or turned inside
    // out, a locked level, block formats and volumes; an empty part writes
    // nothing.
    std::shared_ptr<Texture> t;
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), RESULT_OK);
    const std::vector<uint32_t> texels(64, 0xFF102030u);
    EXPECT_EQ(t->writeRect(FACE_POSITIVE_X, 0, Rect{0, 0, 2, 2}, nullptr), RESULT_INVALID_CALL);
    // The first three are a negative edge, a right edge of 9 in a level 8 wide, and a right edge
    // left of the left one. The fourth is a good rectangle, so only the level can make it fail.
    for (const Rect& bad : {Rect{-1, 0, 2, 2}, Rect{6, 6, 9, 8}, Rect{4, 4, 2, 6}, Rect{0, 0, 2, 2}}) {
        const uint32_t level = bad.left == 0 && bad.right == 2 ? 1 : 0;  // the last one: a level out of range
        EXPECT_EQ(t->writeRect(FACE_POSITIVE_X, level, bad, texels.data()), RESULT_INVALID_CALL);
    }
    // Left equals right: this is accepted as nothing to do, unlike the reversed rectangle above.
    EXPECT_EQ(t->writeRect(FACE_POSITIVE_X, 0, Rect{3, 3, 3, 5}, texels.data()), RESULT_OK);
    // Neither the refused calls nor the empty part may have given level 0 any storage or content
    // in GL.
    EXPECT_FALSE(t->gpuLevelDefined(0));
    LockedRect locked;
    ASSERT_EQ(t->lockRect(0, locked, nullptr, 0), RESULT_OK);
    EXPECT_EQ(t->writeRect(FACE_POSITIVE_X, 0, Rect{0, 0, 2, 2}, texels.data()), RESULT_INVALID_CALL);
    ASSERT_EQ(t->unlockRect(0), RESULT_OK);
    std::shared_ptr<Texture> dxt;
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, FMT_DXT1, POOL_MANAGED, dxt), RESULT_OK);
    // The rectangle is a whole 4x4 block, so it is the format that is refused and not the
    // alignment.
    EXPECT_EQ(dxt->writeRect(FACE_POSITIVE_X, 0, Rect{0, 0, 4, 4}, texels.data()), RESULT_INVALID_CALL);
    std::shared_ptr<Texture> volume;
    ASSERT_EQ(device->createVolumeTexture(2, 2, 2, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, volume), RESULT_OK);
    EXPECT_EQ(volume->writeRect(FACE_POSITIVE_X, 0, Rect{0, 0, 1, 1}, texels.data()), RESULT_INVALID_CALL);
}

TEST_F(TextureTest, LockRulesAndErrors) {
    std::shared_ptr<Texture> t, dxt;
    // A level count of 0 asks for the full chain: 8, 4, 2 and 1 make four levels.
    ASSERT_EQ(device->createTexture(8, 8, 0, 0, FMT_A8R8G8B8, POOL_MANAGED, t), RESULT_OK);
    EXPECT_EQ(t->levelCount(), 4u);
    LockedRect locked;
    Rect outside{4, 4, 9, 8};
    // Errors count as negative results here, without naming a particular code. The refused lock
    // must also leave the level unlocked, which the failing unlock after it shows.
    EXPECT_LT(t->lockRect(0, locked, &outside, 0), 0);
    EXPECT_LT(t->unlockRect(0), 0);
    ASSERT_EQ(t->lockRect(0, locked, nullptr, 0), RESULT_OK);
    EXPECT_TRUE(t->isLocked(0));
    EXPECT_LT(t->lockRect(0, locked, nullptr, 0), 0);          // already locked
    EXPECT_EQ(t->lockRect(1, locked, nullptr, 0), RESULT_OK);  // other levels lock on their own
    // Level 1 is 4 texels wide, so its pitch is 4 * 4 = 16, not the 32 of level 0.
    EXPECT_EQ(locked.pitch, 16);
    EXPECT_EQ(t->unlockRect(1), RESULT_OK);
    EXPECT_EQ(t->unlockRect(0), RESULT_OK);
    // Levels run from 0 to 3, so 4 is the first number out of range.
    EXPECT_LT(t->lockRect(4, locked, nullptr, 0), 0);
    LockedBox box;
    EXPECT_LT(t->lockBox(0, box, nullptr, 0), 0);  // not a volume

    ASSERT_EQ(device->createTexture(8, 8, 1, 0, FMT_DXT5, POOL_MANAGED, dxt), RESULT_OK);
    // Block formats can be locked only along 4-texel boundaries, and a left edge of 2 cuts through
    // a block.
    Rect unaligned{2, 0, 8, 4};
    EXPECT_LT(dxt->lockRect(0, locked, &unaligned, 0), 0);
    Rect aligned{4, 4, 8, 8};
    ASSERT_EQ(dxt->lockRect(0, locked, &aligned, 0), RESULT_OK);
    EXPECT_EQ(locked.pitch, 32);  // two blocks of 16 bytes per block row
    dxt->unlockRect(0);

    std::shared_ptr<Texture> bad;
    // In turn a width of zero, an unknown format, and a block format as render target. After these
    // failures the output pointer must still be empty.
    EXPECT_LT(device->createTexture(0, 8, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, bad), 0);
    EXPECT_LT(device->createTexture(8, 8, 1, 0, Format(12345), POOL_MANAGED, bad), 0);
    EXPECT_LT(device->createTexture(8, 8, 1, USAGE_RENDERTARGET, FMT_DXT1, POOL_DEFAULT, bad), 0);
    EXPECT_FALSE(bad);
}

TEST_F(TextureTest, SamplingSwizzlesLuminanceAndAlphaFormats) {
    struct Case {
        Format format;
        // The texel as it lies in memory, low byte first: {0x00, 0xF8} is the word 0xF800, the
        // five red bits of R5G6B5.
        std::vector<uint8_t> texel;
        uint32_t expected;
    };
    // Missing channels are filled in: luminance goes to red, green and blue, A8 gives black with
    // its alpha, and formats without alpha read as opaque, so the X byte of 0x00 still yields
    // 0xFF. In the first signed row U is 0x4000, about 0.5, and gives 0x80, while V is 0xC000,
    // negative, and gives 0; blue reads as one.
    const Case cases[] = {
        {FMT_L8, {0x40}, 0xFF404040u},
        {FMT_A8, {0x80}, 0x80000000u},
        {FMT_A8L8, {0x30, 0xC0}, 0xC0303030u},
        {FMT_L16, {0x00, 0x80}, 0xFF808080u},
        {FMT_X8R8G8B8, {0x11, 0x22, 0x33, 0x00}, 0xFF332211u},
        {FMT_A8R8G8B8, {0x11, 0x22, 0x33, 0x44}, 0x44332211u},
        {FMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000u},
        {FMT_A1R5G5B5, {0x1F, 0x00}, 0x000000FFu},
        {FMT_A4R4G4B4, {0x0F, 0xF0}, 0xFF0000FFu},
        // Signed pairs: U (low word) in red, V in green, negatives clamp to 0 in the target.
        {FMT_V16U16, {0x00, 0x40, 0x00, 0xC0}, 0xFF8000FFu},
        {FMT_V16U16, {0x01, 0x80, 0xFF, 0x7F}, 0xFF00FFFFu},
    };
    auto target = argbTarget(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << uint32_t(c.format));
        std::shared_ptr<Texture> t;
        ASSERT_EQ(device->createTexture(1, 1, 1, 0, c.format, POOL_MANAGED, t), RESULT_OK);
        LockedRect locked;
        ASSERT_EQ(t->lockRect(0, locked, nullptr, LOCK_DISCARD), RESULT_OK);
        std::memcpy(locked.bits, c.texel.data(), c.texel.size());
        ASSERT_EQ(t->unlockRect(0), RESULT_OK);
        // The target is shared by the cases, so it is cleared to keep the previous colour from
        // passing for this one's.
        device->clear(0, nullptr, CLEAR_TARGET, 0x00000000u, 1.0f, 0);
        drawTexture(t, 0, 0, 4, 4);
        std::vector<uint32_t> pixels;
        ASSERT_EQ(device->readPixels(*target, pixels), RESULT_OK);
        // The 1x1 texture covers the whole 4x4 target, so pixel 5, at (1, 1), stands for the rest.
        // The comparison is not exact because conversion may round either way: 0x4000 / 32767 *
        // 255 is about 127.5.
        EXPECT_TRUE(near(pixels[5], c.expected, 1)) << std::hex << pixels[5];
    }
}

TEST_F(TextureTest, AutoGeneratedMipLevelsFollowLevelZero) {
    std::shared_ptr<Texture> t;
    ASSERT_EQ(device->createTexture(8, 8, 1, USAGE_AUTOGENMIPMAP, FMT_A8R8G8B8, POOL_MANAGED, t), RESULT_OK);
    // The generated levels are not counted, so the caller sees and locks level 0 alone.
    EXPECT_EQ(t->levelCount(), 1u);
    LockedRect locked;
    ASSERT_EQ(t->lockRect(0, locked, nullptr, 0), RESULT_OK);
    // Sixty-four words in a row fill the level, as 8 texels of 4 bytes leave no gap between rows.
    for (int i = 0; i < 64; ++i) static_cast<uint32_t*>(locked.bits)[i] = 0xFF00C000u;
    ASSERT_EQ(t->unlockRect(0), RESULT_OK);
    device->setSamplerState(0, SAMP_MINFILTER, TEXF_POINT);
    device->setSamplerState(0, SAMP_MIPFILTER, TEXF_POINT);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    drawTexture(t, 0, 0, 1, 1);  // 8 texels onto one pixel: the 1x1 level
    EXPECT_EQ(pixel(0, 0), 0xFF00C000u);
}

TEST_F(TextureTest, CubeFacesAndVolumeSlicesRoundTrip) {
    std::shared_ptr<Texture> cube, volume;
    ASSERT_EQ(device->createCubeTexture(4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, cube), RESULT_OK);
    EXPECT_EQ(cube->type(), RTYPE_CUBETEXTURE);
    LockedRect locked;
    ASSERT_EQ(cube->lockRect(FACE_NEGATIVE_Y, 0, locked, nullptr, 0), RESULT_OK);
    static_cast<uint32_t*>(locked.bits)[5] = 0xDEADBEEFu;
    ASSERT_EQ(cube->unlockRect(FACE_NEGATIVE_Y, 0), RESULT_OK);
    // The order is level then face here, but face then level in lockRect; swapping them would mark
    // a different image.
    cube->markGpuNewer(0, FACE_NEGATIVE_Y);
    ASSERT_EQ(cube->lockRect(FACE_NEGATIVE_Y, 0, locked, nullptr, LOCK_READONLY), RESULT_OK);
    EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[5], 0xDEADBEEFu);
    cube->unlockRect(FACE_NEGATIVE_Y, 0);
    ASSERT_TRUE(cube->getCubeMapSurface(FACE_POSITIVE_Z, 0));
    // Cube surfaces are reached through a face, so the call meant for flat textures returns
    // nothing.
    EXPECT_FALSE(cube->getSurfaceLevel(0));

    ASSERT_EQ(device->createVolumeTexture(4, 2, 3, 1, 0, FMT_L8, POOL_MANAGED, volume), RESULT_OK);
    LockedBox box;
    // The order is left, top, right, bottom, front, back: x from 1 to 3, y from 0 to 2, and slice
    // 1 alone.
    Box middle{1, 0, 3, 2, 1, 2};
    ASSERT_EQ(volume->lockBox(0, box, &middle, 0), RESULT_OK);
    EXPECT_EQ(box.rowPitch, 4);
    // One byte per texel: a row is 4 bytes and a slice of two rows 8, the pitches of the full
    // volume and not of the locked box.
    EXPECT_EQ(box.slicePitch, 8);
    // bits points at (1, 0, 1), so one row down and one texel right is (2, 1, 1). In the full lock
    // below the same texel is at 1 * 8 + 1 * 4 + 2 = 14.
    static_cast<uint8_t*>(box.bits)[box.rowPitch + 1] = 0x7F;  // (2, 1, 1)
    ASSERT_EQ(volume->unlockBox(0), RESULT_OK);
    volume->markGpuNewer(0);
    ASSERT_EQ(volume->lockBox(0, box, nullptr, LOCK_READONLY), RESULT_OK);
    EXPECT_EQ(static_cast<uint8_t*>(box.bits)[1 * 8 + 1 * 4 + 2], 0x7F);
    volume->unlockBox(0);
}

TEST_F(TextureTest, RenderTargetContentReadsBackThroughLock) {
    std::shared_ptr<Texture> t;
    ASSERT_EQ(device->createTexture(8, 8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, t), RESULT_OK);
    ASSERT_EQ(device->setRenderTarget(0, t->getSurfaceLevel(0)), RESULT_OK);
    // Setting a target resets the viewport to the target's full size.
    EXPECT_EQ(device->getViewport(), (Viewport{0, 0, 8, 8, 0, 1}));
    device->setDepthStencilSurface(nullptr);
    Rect r{0, 0, 2, 1};
    device->clear(0, nullptr, CLEAR_TARGET, 0x80402010u, 1.0f, 0);
    device->clear(1, &r, CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    LockedRect locked;
    // No markGpuNewer call comes first: the lock has to notice by itself that drawing into the
    // target made GL's content newer.
    ASSERT_EQ(t->lockRect(0, locked, nullptr, LOCK_READONLY), RESULT_OK);
    auto* px = static_cast<const uint32_t*>(locked.bits);
    EXPECT_EQ(px[0], 0xFFFFFFFFu);  // row 0 is the top row
    EXPECT_EQ(px[2], 0x80402010u);
    // Index 8 is the first texel of the second row, just below the one-row rectangle, so it keeps
    // the colour of the full clear.
    EXPECT_EQ(px[8], 0x80402010u);
    t->unlockRect(0);
    // A plain texture cannot be a target.
    std::shared_ptr<Texture> plain;
    device->createTexture(8, 8, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, plain);
    EXPECT_LT(device->setRenderTarget(0, plain->getSurfaceLevel(0)), 0);
    EXPECT_LT(device->setRenderTarget(0, nullptr), 0);
}

TEST_F(TextureTest, RenderToSurfaceRestoresTargetAndViewport) {
    // This viewport differs from the full-size default, so putting back a default instead of the
    // saved one would be noticed.
    Viewport outer{2, 1, 20, 10, 0, 1};
    device->setViewport(outer);
    auto back = device->getBackBuffer();
    auto depth = device->getDepthStencilSurface();
    std::shared_ptr<Texture> t;
    ASSERT_EQ(device->createTexture(16, 8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, t), RESULT_OK);
    std::unique_ptr<RenderToSurface> rts;
    ASSERT_EQ(RenderToSurface::create(*device, 16, 8, FMT_A8R8G8B8, true, FMT_D24S8, rts), RESULT_OK);
    Viewport inner{0, 0, 16, 8, 0, 1};
    ASSERT_EQ(rts->beginScene(t->getSurfaceLevel(0), &inner), RESULT_OK);
    // An open scene cannot be begun again, and the refused call must not disturb the target,
    // viewport and depth surface saved by the first; the checks after endScene rely on them.
    EXPECT_LT(rts->beginScene(t->getSurfaceLevel(0), &inner), 0);
    EXPECT_EQ(device->getViewport(), inner);
    // The object was created with a depth buffer of its own, which replaces the device's until
    // endScene.
    EXPECT_NE(device->getDepthStencilSurface(), depth);
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0);
    ASSERT_EQ(rts->endScene(1), RESULT_OK);
    EXPECT_LT(rts->endScene(1), 0);
    EXPECT_EQ(device->getRenderTarget(0), back);
    EXPECT_EQ(device->getDepthStencilSurface(), depth);
    EXPECT_EQ(device->getViewport(), outer);
    std::vector<uint32_t> pixels;
    ASSERT_EQ(device->readPixels(*t->getSurfaceLevel(0), pixels), RESULT_OK);
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    // The last pixel, 16 * 8 - 1 = 127, shows together with the first that the clear reached both
    // ends of the surface.
    EXPECT_EQ(pixels[127], 0xFF00FF00u);

    // Inside the caller's scene the caller's scene stays open.
    device->beginScene();
    // A null viewport is accepted.
    ASSERT_EQ(rts->beginScene(t->getSurfaceLevel(0), nullptr), RESULT_OK);
    rts->endScene(1);
    EXPECT_TRUE(device->inScene());
    device->endScene();
    // A surface smaller than the object was made for is refused.
    std::shared_ptr<Surface> small;
    device->createRenderTarget(8, 8, FMT_A8R8G8B8, small);
    // The previous scene has been ended, so the refusal is due to the size, 8x8 against 16x8, and
    // not to a scene still open.
    EXPECT_LT(rts->beginScene(small, nullptr), 0);
}

TEST_F(TextureTest, StretchRectAndRenderTargetData) {
    std::shared_ptr<Texture> source;
    ASSERT_EQ(device->createTexture(2, 2, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, source), RESULT_OK);
    LockedRect locked;
    source->lockRect(0, locked, nullptr, 0);
    // Blue and green in the top row, red and white below. Four different corners reveal a copy
    // flipped in either direction.
    const uint32_t texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    std::memcpy(locked.bits, texels, sizeof texels);
    source->unlockRect(0);
    std::shared_ptr<Surface> target;
    ASSERT_EQ(device->createRenderTarget(4, 4, FMT_A8R8G8B8, target), RESULT_OK);
    // Null rectangles mean the whole surface, so each texel grows to a 2x2 block and the four
    // corner pixels show the four texels.
    ASSERT_EQ(device->stretchRect(*source->getSurfaceLevel(0), nullptr, *target, nullptr, TEXF_POINT), RESULT_OK);
    std::vector<uint32_t> pixels;
    ASSERT_EQ(device->readPixels(*target, pixels), RESULT_OK);
    EXPECT_EQ(pixels[0], 0xFF0000FFu);
    EXPECT_EQ(pixels[3], 0xFF00FF00u);
    EXPECT_EQ(pixels[12], 0xFFFF0000u);
    EXPECT_EQ(pixels[15], 0xFFFFFFFFu);
    Rect partial{0, 0, 1, 1};
    Rect place{3, 3, 4, 4};
    // Copies the blue texel onto the last pixel, which was white.
    ASSERT_EQ(device->stretchRect(*source->getSurfaceLevel(0), &partial, *target, &place, TEXF_POINT), RESULT_OK);
    device->readPixels(*target, pixels);
    EXPECT_EQ(pixels[15], 0xFF0000FFu);
    // The source is 2x2, so a 3x3 source rectangle reaches outside it.
    Rect tooBig{0, 0, 3, 3};
    EXPECT_LT(device->stretchRect(*source->getSurfaceLevel(0), &tooBig, *target, nullptr, TEXF_POINT), 0);

    std::shared_ptr<Surface> copy;
    ASSERT_EQ(device->createOffscreenPlainSurface(4, 4, FMT_A8R8G8B8, copy), RESULT_OK);
    ASSERT_EQ(device->getRenderTargetData(*target, *copy), RESULT_OK);
    ASSERT_EQ(copy->lockRect(locked, nullptr, LOCK_READONLY), RESULT_OK);
    // Pixel 15 carries the blue of the partial copy and pixel 12 the red of the first one, so the
    // data read is the target's current content.
    EXPECT_EQ(static_cast<const uint32_t*>(locked.bits)[15], 0xFF0000FFu);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.bits)[12], 0xFFFF0000u);
    copy->unlockRect();
    std::shared_ptr<Surface> wrongSize;
    device->createOffscreenPlainSurface(2, 2, FMT_A8R8G8B8, wrongSize);
    // The destination must match the target's size; this call does not scale.
    EXPECT_LT(device->getRenderTargetData(*target, *wrongSize), 0);

    ASSERT_EQ(device->colorFill(*target, &partial, 0xFF123456u), RESULT_OK);
    device->readPixels(*target, pixels);
    EXPECT_EQ(pixels[0], 0xFF123456u);
    // The fill covers one pixel, so its neighbour keeps the blue of the stretched first texel.
    EXPECT_EQ(pixels[1], 0xFF0000FFu);
}

// Objects that outlive their device make no GL calls: GL hands out the same
// names in the next context, so a late delete would destroy the next
// device's texture or buffer of that name.
TEST_F(TextureTest, ObjectsOutlivingTheDeviceAreSafe) {
    std::shared_ptr<Texture> t;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), RESULT_OK);
    std::shared_ptr<VertexBuffer> vb;
    ASSERT_EQ(device->createVertexBuffer(64, 0, 0, POOL_MANAGED, vb), RESULT_OK);
    // Remembered now, so that the new texture can be shown to carry the same GL name.
    const uint32_t oldTextureName = t->glName();
    // Replaces the fixture's device while t and vb still hold objects of the old one. The old
    // texture then refuses locks, as the check below shows.
    makeDevice(32, 16);
    LockedRect locked;
    EXPECT_LT(t->lockRect(0, locked, nullptr, 0), 0);

    // The next device's objects, made the same way, get the same names.
    std::shared_ptr<Texture> fresh;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, fresh), RESULT_OK);
    // The rest of the test depends on this: if the names differed, a late delete would hit nothing
    // and the checks below would prove nothing.
    EXPECT_EQ(fresh->glName(), oldTextureName);
    ASSERT_EQ(fresh->lockRect(0, locked, nullptr, 0), RESULT_OK);
    for (uint32_t i = 0; i < 16; ++i) static_cast<uint32_t*>(locked.bits)[i] = 0xFF336699u;
    ASSERT_EQ(fresh->unlockRect(0), RESULT_OK);
    std::shared_ptr<VertexBuffer> freshBuffer;
    ASSERT_EQ(device->createVertexBuffer(64, 0, 0, POOL_MANAGED, freshBuffer), RESULT_OK);

    // The old objects are released only after new ones with their names exist. In the opposite
    // order a wrong delete would go unnoticed.
    t.reset();
    vb.reset();
    // glIsTexture and glIsBuffer answer false for a deleted name, so true means that neither
    // release reached GL. Reading the pixels afterwards shows that the texture's content is intact
    // as well.
    EXPECT_TRUE(glIsTexture(fresh->glName()));
    EXPECT_TRUE(glIsBuffer(freshBuffer->glName()));
    std::vector<uint32_t> pixels;
    ASSERT_EQ(device->readPixels(*fresh->getSurfaceLevel(0), pixels), RESULT_OK);
    EXPECT_EQ(pixels[5], 0xFF336699u);
}

}  // namespace
}  // namespace platform::gfx::test
