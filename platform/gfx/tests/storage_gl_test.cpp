// Resources get their GL storage and content only when first used. Whatever
// was never written reads as zeros on the GPU, as it did when every resource
// was filled with zeros at creation. The driver's fresh storage is filled
// with 0xCD here, so a use that skipped giving a resource its zeros shows.

#include <cstring>
#include <functional>
#include <utility>

#include "gl_fixture.h"
#include "platform/gfx/vertex_layout.h"
#include "platform/os/test_reset.h"

namespace platform::gfx::test {
namespace {

constexpr uint32_t kStorageBlack = 0xFF000000u;  // zeros as the X8R8G8B8 back buffer reads them

class StorageTest : public DeviceTest {
protected:
    void SetUp() override {
        platform::os::resetAllForTests();
        DeviceTest::SetUp();
        device->fillNewStorageForTests(0xCD);
    }
    void TearDown() override {
        DeviceTest::TearDown();
        platform::os::resetAllForTests();
    }
    // A textured quad over the whole 32x16 back buffer (stage 0 passes the
    // texture's colour through, no blending).
    void drawStorageTexture(const std::shared_ptr<Texture>& texture) {
        device->setTexture(0, texture);
        auto v = quad(0, 0, 32, 16, 0xFFFFFFFFu);
        ASSERT_EQ(device->setFvf(TL_FVF), RESULT_OK);
        ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, v.data(), sizeof(TlVertex)), RESULT_OK);
        device->setTexture(0, nullptr);
    }
    std::vector<uint32_t> surfacePixels(const Surface& surface) {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->readPixels(surface, pixels), RESULT_OK);
        return pixels;
    }
};

TEST_F(StorageTest, TexturesNeverWrittenSampleAsZeros) {
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    std::shared_ptr<Texture> fresh;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, fresh), RESULT_OK);
    drawStorageTexture(fresh);
    EXPECT_EQ(pixel(5, 5), kStorageBlack);

    // One texel written: the first upload sends the rest of the level too.
    std::shared_ptr<Texture> partly;
    ASSERT_EQ(device->createTexture(2, 1, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, partly), RESULT_OK);
    Rect left{0, 0, 1, 1};
    LockedRect locked;
    ASSERT_EQ(partly->lockRect(0, locked, &left, 0), RESULT_OK);
    *static_cast<uint32_t*>(locked.bits) = 0xFFFF0000u;
    ASSERT_EQ(partly->unlockRect(0), RESULT_OK);
    device->setSamplerState(0, SAMP_MINFILTER, TEXF_POINT);
    device->setSamplerState(0, SAMP_MAGFILTER, TEXF_POINT);
    drawStorageTexture(partly);
    EXPECT_EQ(pixel(4, 8), 0xFFFF0000u);
    EXPECT_EQ(pixel(28, 8), kStorageBlack);

    // Lower mip levels never written are zeros as well.
    std::shared_ptr<Texture> mipped;
    ASSERT_EQ(device->createTexture(64, 64, 0, 0, FMT_A8R8G8B8, POOL_MANAGED, mipped), RESULT_OK);
    ASSERT_EQ(mipped->lockRect(0, locked, nullptr, 0), RESULT_OK);
    for (uint32_t i = 0; i < 64 * 64; ++i) static_cast<uint32_t*>(locked.bits)[i] = 0xFF00FF00u;
    ASSERT_EQ(mipped->unlockRect(0), RESULT_OK);
    device->setSamplerState(0, SAMP_MIPFILTER, TEXF_POINT);
    drawStorageTexture(mipped);  // 64 texels onto 32 pixels: level 1
    EXPECT_EQ(pixel(5, 5), kStorageBlack);
}

TEST_F(StorageTest, LevelsBuiltFromLevelZeroKeepTheirContentFromDrawToDraw) {
    // Lower levels built by the device (as the image loader asks for them,
    // or by an AUTOGENMIPMAP texture when sampled) hold level 0's colour in
    // every draw, not the zeros of a level never written.
    struct Case {
        const char* what;
        uint32_t usage;
        bool generate;
    };
    const Case cases[] = {{"built on request", 0, true}, {"built when sampled", USAGE_AUTOGENMIPMAP, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Texture> mipped;
        ASSERT_EQ(device->createTexture(64, 64, 0, c.usage, FMT_A8R8G8B8, POOL_MANAGED, mipped), RESULT_OK);
        LockedRect locked;
        ASSERT_EQ(mipped->lockRect(0, locked, nullptr, 0), RESULT_OK);
        for (uint32_t i = 0; i < 64 * 64; ++i) static_cast<uint32_t*>(locked.bits)[i] = 0xFF00FF00u;
        ASSERT_EQ(mipped->unlockRect(0), RESULT_OK);
        if (c.generate) mipped->generateMipSubLevels();
        device->setSamplerState(0, SAMP_MINFILTER, TEXF_POINT);
        device->setSamplerState(0, SAMP_MAGFILTER, TEXF_POINT);
        device->setSamplerState(0, SAMP_MIPFILTER, TEXF_POINT);
        for (int draw = 0; draw < 2; ++draw) {
            SCOPED_TRACE(draw);
            device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
            drawStorageTexture(mipped);  // 64 texels onto 32 pixels: level 1
            EXPECT_EQ(pixel(5, 5), 0xFF00FF00u);
        }
    }
}

TEST_F(StorageTest, TargetsNeverDrawnReadAsZerosAndPartCoveringWritesKeepTheRest) {
    // The back buffer before anything was drawn, in the window and read back.
    ASSERT_EQ(device->present(), RESULT_OK);
    EXPECT_EQ(capture->windowPixel(20, 20) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixel(3, 3), kStorageBlack);

    struct Case {
        const char* what;
        std::function<void(Device&, const std::shared_ptr<Surface>&)> write;
        uint32_t inside;  // pixel (1, 1); (6, 6) is left alone
    };
    const Case cases[] = {
        {"nothing", [](Device&, const std::shared_ptr<Surface>&) {}, 0u},
        {"a clear of one rectangle",
         [](Device& d, const std::shared_ptr<Surface>& s) {
             d.setRenderTarget(0, s);
             Rect corner{0, 0, 4, 4};
             d.clear(1, &corner, CLEAR_TARGET, 0xFF112233u, 1.0f, 0);
         },
         0xFF112233u},
        {"a clear within a smaller viewport",
         [](Device& d, const std::shared_ptr<Surface>& s) {
             d.setRenderTarget(0, s);
             d.setViewport(Viewport{0, 0, 4, 4, 0.0f, 1.0f});
             d.clear(0, nullptr, CLEAR_TARGET, 0xFF445566u, 1.0f, 0);
         },
         0xFF445566u},
        {"a fill of one rectangle",
         [](Device& d, const std::shared_ptr<Surface>& s) {
             Rect corner{0, 0, 4, 4};
             d.colorFill(*s, &corner, 0xFF778899u);
         },
         0xFF778899u},
        {"a copy onto one rectangle",
         [](Device& d, const std::shared_ptr<Surface>& s) {
             std::shared_ptr<Surface> source;
             d.createRenderTarget(8, 8, FMT_A8R8G8B8, source);
             d.colorFill(*source, nullptr, 0xFFAABBCCu);
             Rect corner{0, 0, 4, 4};
             d.stretchRect(*source, &corner, *s, &corner, TEXF_POINT);
         },
         0xFFAABBCCu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Surface> target;
        ASSERT_EQ(device->createRenderTarget(8, 8, FMT_A8R8G8B8, target), RESULT_OK);
        c.write(*device, target);
        auto pixels = surfacePixels(*target);
        EXPECT_EQ(pixels[1 * 8 + 1], c.inside);
        EXPECT_EQ(pixels[6 * 8 + 6], 0u);
        // The CPU copy agrees.
        LockedRect locked;
        ASSERT_EQ(target->lockRect(locked, nullptr, LOCK_READONLY), RESULT_OK);
        EXPECT_EQ(static_cast<const uint32_t*>(locked.bits)[6 * 8 + 6], 0u);
        target->unlockRect();
        device->setRenderTarget(0, device->getBackBuffer());
    }
}

TEST_F(StorageTest, WholeCoveringWritesShowTheirOwnContent) {
    // Clears, fills and copies of a whole target leave nothing of before.
    std::shared_ptr<Surface> cleared, filled, copied;
    ASSERT_EQ(device->createRenderTarget(8, 8, FMT_A8R8G8B8, cleared), RESULT_OK);
    ASSERT_EQ(device->createRenderTarget(8, 8, FMT_A8R8G8B8, filled), RESULT_OK);
    ASSERT_EQ(device->createRenderTarget(8, 8, FMT_A8R8G8B8, copied), RESULT_OK);
    device->setRenderTarget(0, cleared);
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF123456u, 1.0f, 0), RESULT_OK);
    ASSERT_EQ(device->colorFill(*filled, nullptr, 0xFF654321u), RESULT_OK);
    ASSERT_EQ(device->stretchRect(*filled, nullptr, *copied, nullptr, TEXF_POINT), RESULT_OK);
    device->setRenderTarget(0, device->getBackBuffer());
    for (auto [surface, colour] :
         {std::pair{cleared, 0xFF123456u}, std::pair{filled, 0xFF654321u}, std::pair{copied, 0xFF654321u}}) {
        auto pixels = surfacePixels(*surface);
        EXPECT_EQ(pixels[0], colour);
        EXPECT_EQ(pixels[63], colour);
    }
}

TEST_F(StorageTest, ADepthClearWithoutTheStencilLeavesTheStencilsZeros) {
    // The depth clear is the depth buffer's first use (anything before it
    // would have given the buffer its zeros already): only stencil 0
    // passes an EQUAL 0 test over the whole back buffer.
    device->clear(0, nullptr, CLEAR_ZBUFFER, 0, 1.0f, 0);
    device->setRenderState(RS_STENCILENABLE, 1);
    device->setRenderState(RS_STENCILFUNC, CMP_EQUAL);
    device->setRenderState(RS_STENCILREF, 0);
    auto v = quad(0, 0, 32, 16, 0xFFFFFF00u);
    ASSERT_EQ(device->setFvf(TL_FVF), RESULT_OK);
    ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, v.data(), sizeof(TlVertex)), RESULT_OK);
    EXPECT_EQ(pixel(16, 8), 0xFFFFFF00u);
}

TEST_F(StorageTest, TheDepthBufferLeftOutOfMultisampledDrawsStillReadsAsZeros) {
    // Multisampled, the back buffer's own depth buffer takes no part in the
    // clears and draws (its samples do); an offscreen target drawn with it
    // afterwards finds its stencil still zero.
    DeviceParams params = device->params();
    params.multiSampleCount = 4;
    ASSERT_EQ(device->reset(params), RESULT_OK);
    if (device->params().multiSampleCount < 2) GTEST_SKIP() << "no multisampling here";
    device->fillNewStorageForTests(0xCD);
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), RESULT_OK);
    ASSERT_EQ(device->setFvf(TL_FVF), RESULT_OK);
    auto white = quad(0, 0, 32, 16, 0xFFFFFFFFu);
    ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, white.data(), sizeof(TlVertex)), RESULT_OK);

    std::shared_ptr<Surface> target;
    ASSERT_EQ(device->createRenderTarget(32, 16, FMT_A8R8G8B8, target), RESULT_OK);
    device->setRenderTarget(0, target);
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), RESULT_OK);
    device->setRenderState(RS_STENCILENABLE, 1);
    device->setRenderState(RS_STENCILFUNC, CMP_EQUAL);
    device->setRenderState(RS_STENCILREF, 0);
    auto yellow = quad(0, 0, 32, 16, 0xFFFFFF00u);
    ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, yellow.data(), sizeof(TlVertex)), RESULT_OK);
    EXPECT_EQ(surfacePixels(*target)[8 * 32 + 16], 0xFFFFFF00u);
    device->setRenderTarget(0, device->getBackBuffer());
}

// Positions from one stream, colours from a second buffer.
struct StoragePosition {
    float x, y, z, rhw;
};

TEST_F(StorageTest, BuffersNeverWrittenDrawZeros) {
    const StoragePosition positions[6] = {{0, 0, 0, 1},  {32, 0, 0, 1},  {0, 16, 0, 1},
                                          {32, 0, 0, 1}, {32, 16, 0, 1}, {0, 16, 0, 1}};
    std::shared_ptr<VertexBuffer> where;
    ASSERT_EQ(device->createVertexBuffer(sizeof positions, 0, 0, POOL_MANAGED, where), RESULT_OK);
    void* bits = nullptr;
    ASSERT_EQ(where->lock(0, 0, bits, 0), RESULT_OK);
    std::memcpy(bits, positions, sizeof positions);
    ASSERT_EQ(where->unlock(), RESULT_OK);
    device->setVertexLayout(device->createVertexLayout(
        {{0, 0, DECLTYPE_FLOAT4, 0, DECLUSAGE_POSITIONT, 0}, {1, 0, DECLTYPE_COLOR, 0, DECLUSAGE_COLOR, 0}}));
    device->setStreamSource(0, where, 0, sizeof(StoragePosition));

    struct Case {
        const char* what;
        uint32_t lockFlags;
        bool writeFirstTriangle;
        uint32_t firstTriangle;
    };
    const Case cases[] = {
        {"never locked", 0, false, kStorageBlack},
        {"first triangle written", 0, true, 0xFFFF0000u},
        {"read-only lock", LOCK_READONLY, false, kStorageBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<VertexBuffer> colours;
        ASSERT_EQ(device->createVertexBuffer(6 * 4, 0, 0, POOL_MANAGED, colours), RESULT_OK);
        if (c.writeFirstTriangle || c.lockFlags) {
            ASSERT_EQ(colours->lock(0, c.writeFirstTriangle ? 12 : 0, bits, c.lockFlags), RESULT_OK);
            if (c.writeFirstTriangle)
                for (int i = 0; i < 3; ++i) static_cast<uint32_t*>(bits)[i] = 0xFFFF0000u;
            ASSERT_EQ(colours->unlock(), RESULT_OK);
        }
        device->setStreamSource(1, colours, 0, 4);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
        ASSERT_EQ(device->drawPrimitive(PT_TRIANGLELIST, 0, 2), RESULT_OK);
        EXPECT_EQ(pixel(4, 3), c.firstTriangle);  // upper left: first triangle
        EXPECT_EQ(pixel(28, 13), kStorageBlack);  // lower right: second
        // What a lock hands out for what was never written: zeros.
        ASSERT_EQ(colours->lock(12, 12, bits, LOCK_READONLY), RESULT_OK);
        EXPECT_EQ(static_cast<uint32_t*>(bits)[2], 0u);
        colours->unlock();
    }
}

// A streaming writer's buffer (the sprite rings): discard for a start, then
// ranges appended without overwriting. A write-only buffer takes the writes
// straight into its GL storage and keeps no CPU copy of its whole size; one
// that may be read back keeps its copy. Both draw what was written, the
// first range still there after the second was appended.
TEST_F(StorageTest, StreamingWritesIntoAWriteOnlyBufferKeepNoCopyAndDrawTheSame) {
    struct Case {
        const char* what;
        uint32_t usage;
        bool keepsCopy;
    };
    const Case cases[] = {
        {"write-only", USAGE_DYNAMIC | USAGE_WRITEONLY, false},
        {"may be read", USAGE_DYNAMIC, true},
    };
    const uint32_t quadBytes = 6 * sizeof(TlVertex);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<VertexBuffer> ring;
        ASSERT_EQ(device->createVertexBuffer(2 * quadBytes, c.usage, TL_FVF, POOL_DEFAULT, ring), RESULT_OK);
        auto write = [&](uint32_t offset, uint32_t flags, const std::vector<TlVertex>& vertices) {
            void* bits = nullptr;
            ASSERT_EQ(ring->lock(offset, quadBytes, bits, flags), RESULT_OK);
            ASSERT_NE(bits, nullptr);
            std::memcpy(bits, vertices.data(), quadBytes);
            ASSERT_EQ(ring->unlock(), RESULT_OK);
        };
        write(0, LOCK_DISCARD, quad(0, 0, 16, 16, 0xFFFF0000u));
        ASSERT_EQ(device->setFvf(TL_FVF), RESULT_OK);
        device->setStreamSource(0, ring, 0, sizeof(TlVertex));
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
        ASSERT_EQ(device->drawPrimitive(PT_TRIANGLELIST, 0, 2), RESULT_OK);
        EXPECT_EQ(pixel(4, 8), 0xFFFF0000u);
        EXPECT_EQ(pixel(28, 8), 0xFF0000FFu);

        write(quadBytes, LOCK_NOOVERWRITE, quad(16, 0, 32, 16, 0xFF00FF00u));
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
        ASSERT_EQ(device->drawPrimitive(PT_TRIANGLELIST, 0, 4), RESULT_OK);
        EXPECT_EQ(pixel(4, 8), 0xFFFF0000u);
        EXPECT_EQ(pixel(28, 8), 0xFF00FF00u);
        EXPECT_EQ(ring->hasCpuCopy(), c.keepsCopy);
        device->setStreamSource(0, nullptr, 0, 0);
    }
}

}  // namespace
}  // namespace platform::gfx::test
