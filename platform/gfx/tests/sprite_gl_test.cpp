// The D3DX-style sprite renderer: the 1:1 blit, the alpha-0 discard and
// blending, transforms, batch rules, state restoring, stable sorting and
// clipped batches.

#include <cmath>
#include <cstring>
#include <numbers>

#include "gl_fixture.h"
#include "platform/gfx/sprite.h"
#include "platform/math/matrix.h"

namespace platform::gfx::test {
namespace {

using platform::math::Matrix;
using platform::math::Vector3;

class SpriteTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(Sprite::create(*device, sprite), RESULT_OK);
        device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    }
    void TearDown() override {
        sprite.reset();
        DeviceTest::TearDown();
    }
    std::shared_ptr<Texture> makeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
        std::shared_ptr<Texture> t;
        EXPECT_EQ(device->createTexture(w, h, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), RESULT_OK);
        LockedRect locked;
        EXPECT_EQ(t->lockRect(0, locked, nullptr, 0), RESULT_OK);
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, &argb[y * w], w * 4);
        EXPECT_EQ(t->unlockRect(0), RESULT_OK);
        return t;
    }
    std::shared_ptr<Texture> solid(uint32_t argb, uint32_t w = 1, uint32_t h = 1) {
        return makeTexture(w, h, std::vector<uint32_t>(size_t(w) * h, argb));
    }
    void drawAt(const std::shared_ptr<Texture>& t, float x, float y, uint32_t argb = 0xFFFFFFFFu) {
        const Vector3 position{x, y, 0};
        ASSERT_EQ(sprite->draw(t, nullptr, nullptr, &position, argb), RESULT_OK);
    }

    std::unique_ptr<Sprite> sprite;
};

TEST_F(SpriteTest, OneToOneBlitMatchesTexelsExactly) {
    std::vector<uint32_t> texels(8 * 4);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | (i * 8) << 16 | (255 - i * 8) << 8 | (i % 3) * 100;
    auto texture = makeTexture(8, 4, texels);
    for (uint32_t flags : {0u, uint32_t(SPRITE_ALPHABLEND)}) {
        SCOPED_TRACE(flags);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        ASSERT_EQ(sprite->begin(flags), RESULT_OK);
        drawAt(texture, 10, 5);
        // A source rectangle with its centre placed at a position.
        const Rect source{2, 1, 6, 3};
        const Vector3 center{1, 1, 0}, position{3, 12, 0};
        ASSERT_EQ(sprite->draw(texture, &source, &center, &position, 0xFFFFFFFFu), RESULT_OK);
        ASSERT_EQ(sprite->end(), RESULT_OK);
        auto pixels = backBufferPixels();
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                ASSERT_EQ(pixels[(y + 5) * 32 + x + 10], texels[y * 8 + x]) << x << "," << y;
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                ASSERT_EQ(pixels[(y + 11) * 32 + x + 2], texels[(y + 1) * 8 + x + 2]) << x << "," << y;
        EXPECT_EQ(pixels[5 * 32 + 9], 0xFF000000u);
        EXPECT_EQ(pixels[4 * 32 + 10], 0xFF000000u);
        EXPECT_EQ(pixels[9 * 32 + 10], 0xFF000000u);
        EXPECT_EQ(pixels[5 * 32 + 18], 0xFF000000u);
    }
}

TEST_F(SpriteTest, AlphaBlendBlendsAndDiscardsAlphaZero) {
    // Left texel fully transparent, middle half, right opaque.
    auto texture = makeTexture(3, 1, {0x00FF0000u, 0x80FFFFFFu, 0xFF00FF00u});
    device->setRenderState(RS_STENCILENABLE, 1);
    device->setRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    device->setRenderState(RS_STENCILPASS, STENCILOP_REPLACE);
    device->setRenderState(RS_STENCILREF, 1);
    ASSERT_EQ(sprite->begin(SPRITE_ALPHABLEND), RESULT_OK);
    drawAt(texture, 4, 4);
    ASSERT_EQ(sprite->end(), RESULT_OK);
    EXPECT_EQ(pixel(4, 4), 0xFF000000u);
    EXPECT_TRUE(near(pixel(5, 4) & 0xFFFFFF, 0x808080u)) << std::hex << pixel(5, 4);
    EXPECT_EQ(pixel(6, 4) & 0xFFFFFF, 0x00FF00u);
    // Only fragments that were not discarded wrote the stencil.
    device->setRenderState(RS_STENCILFUNC, CMP_EQUAL);
    device->setRenderState(RS_STENCILPASS, STENCILOP_KEEP);
    auto white = solid(0xFFFFFFFFu, 32, 16);
    ASSERT_EQ(sprite->begin(SPRITE_DONOTMODIFY_RENDERSTATE), RESULT_OK);
    drawAt(white, 0, 0, 0xFF0000FFu);
    ASSERT_EQ(sprite->end(), RESULT_OK);
    EXPECT_EQ(pixel(4, 4), 0xFF000000u);
    EXPECT_EQ(pixel(5, 4) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixel(6, 4) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixel(7, 4) & 0xFFFFFF, 0u);
}

TEST_F(SpriteTest, WithoutAlphaBlendAlphaZeroTexelsAreDrawn) {
    auto texture = makeTexture(1, 1, {0x00FF0000u});
    ASSERT_EQ(sprite->begin(0), RESULT_OK);
    drawAt(texture, 2, 2);
    ASSERT_EQ(sprite->end(), RESULT_OK);
    EXPECT_EQ(pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(SpriteTest, ColourModulatesTheTexture) {
    auto white = solid(0xFFFFFFFFu, 2, 2);
    ASSERT_EQ(sprite->begin(SPRITE_ALPHABLEND), RESULT_OK);
    drawAt(white, 0, 0, 0xFF00FF00u);
    drawAt(white, 4, 0, 0x80FF0000u);
    ASSERT_EQ(sprite->end(), RESULT_OK);
    EXPECT_EQ(pixel(1, 1) & 0xFFFFFF, 0x00FF00u);
    EXPECT_TRUE(near(pixel(5, 1) & 0xFFFFFF, 0x800000u)) << std::hex << pixel(5, 1);
}

TEST_F(SpriteTest, TransformScalesTurnsAndMoves) {
    auto red = solid(0xFFFF0000u, 2, 1);
    ASSERT_EQ(sprite->begin(0), RESULT_OK);
    // Scaled by 3 and moved to (1, 1): covers x 1..7, y 1..4.
    sprite->setTransform(platform::math::matrixScaling(3, 3, 1) * platform::math::matrixTranslation(1, 1, 0));
    drawAt(red, 0, 0);
    // Turned by 90 degrees (x axis onto y) and moved to (20, 2): a 2-long
    // sprite covers x 19..20, y 2..4.
    sprite->setTransform(platform::math::matrixRotationZ(std::numbers::pi_v<float> / 2) *
                         platform::math::matrixTranslation(20, 2, 0));
    drawAt(solid(0xFF00FF00u, 2, 1), 0, 0);
    ASSERT_EQ(sprite->end(), RESULT_OK);
    EXPECT_EQ(pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(6, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(7, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixel(6, 4) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixel(19, 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixel(19, 3) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixel(19, 4) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixel(20, 2) & 0xFFFFFF, 0u);
    EXPECT_EQ(sprite->getTransform(), platform::math::matrixRotationZ(std::numbers::pi_v<float> / 2) *
                                          platform::math::matrixTranslation(20, 2, 0));
}

TEST_F(SpriteTest, BatchRules) {
    auto red = solid(0xFFFF0000u);
    EXPECT_LT(sprite->draw(red, nullptr, nullptr, nullptr, 0xFFFFFFFFu), 0);  // outside a batch
    EXPECT_LT(sprite->end(), 0);
    EXPECT_LT(sprite->flush(), 0);
    ASSERT_EQ(sprite->begin(0), RESULT_OK);
    EXPECT_LT(sprite->begin(0), 0);  // no nesting at this level
    EXPECT_TRUE(sprite->isInBegin());
    EXPECT_LT(sprite->draw(nullptr, nullptr, nullptr, nullptr, 0xFFFFFFFFu), 0);
    drawAt(red, 1, 1);
    EXPECT_EQ(sprite->queuedCount(), 1u);
    // flush draws and keeps the batch open.
    ASSERT_EQ(sprite->flush(), RESULT_OK);
    EXPECT_EQ(sprite->queuedCount(), 0u);
    EXPECT_TRUE(sprite->isInBegin());
    EXPECT_EQ(pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
    ASSERT_EQ(sprite->end(), RESULT_OK);
    EXPECT_FALSE(sprite->isInBegin());
}

TEST_F(SpriteTest, EndRestoresTheDeviceStatesUnlessToldNotToSave) {
    auto red = solid(0xFFFF0000u);
    auto previous = solid(0xFF0000FFu);
    device->setRenderState(RS_CULLMODE, CULL_CW);
    device->setRenderState(RS_ALPHABLENDENABLE, 0);
    device->setTexture(0, previous);
    ASSERT_EQ(sprite->begin(SPRITE_ALPHABLEND), RESULT_OK);
    EXPECT_EQ(device->getRenderState(RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(device->getRenderState(RS_CULLMODE), uint32_t(CULL_NONE));
    drawAt(red, 0, 0);
    ASSERT_EQ(sprite->end(), RESULT_OK);
    EXPECT_EQ(device->getRenderState(RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(device->getRenderState(RS_CULLMODE), uint32_t(CULL_CW));
    EXPECT_EQ(device->getTexture(0), previous);

    ASSERT_EQ(sprite->begin(SPRITE_ALPHABLEND | SPRITE_DONOTSAVESTATE), RESULT_OK);
    ASSERT_EQ(sprite->end(), RESULT_OK);
    EXPECT_EQ(device->getRenderState(RS_ALPHABLENDENABLE), 1u);

    device->setRenderState(RS_CULLMODE, CULL_CW);
    ASSERT_EQ(sprite->begin(SPRITE_DONOTMODIFY_RENDERSTATE), RESULT_OK);
    EXPECT_EQ(device->getRenderState(RS_CULLMODE), uint32_t(CULL_CW));
    ASSERT_EQ(sprite->end(), RESULT_OK);
}

TEST_F(SpriteTest, SortsKeepTheDrawingOrderOfEqualKeys) {
    auto a = solid(0xFFFFFFFFu), b = solid(0xFFFFFFFFu);
    struct Case {
        uint32_t flags;
        uint32_t expected;
    } cases[] = {
        // Drawn: a red, b green, a blue, all on one pixel.
        {0, 0x0000FFu},                    // last drawn wins
        {SPRITE_SORT_TEXTURE, 0x00FF00u},  // a, a (red then blue), then b
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(sprite->begin(c.flags), RESULT_OK);
        drawAt(a, 3, 3, 0xFFFF0000u);
        drawAt(b, 3, 3, 0xFF00FF00u);
        drawAt(a, 3, 3, 0xFF0000FFu);
        // a's two sprites keep their order: blue over red where only they overlap.
        drawAt(a, 5, 5, 0xFFFF0000u);
        drawAt(a, 5, 5, 0xFF0000FFu);
        ASSERT_EQ(sprite->end(), RESULT_OK);
        EXPECT_EQ(pixel(3, 3) & 0xFFFFFF, c.expected);
        EXPECT_EQ(pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
    }
    // Depth sorts: equal depths keep their order as well.
    for (uint32_t flags : {uint32_t(SPRITE_SORT_DEPTH_BACKTOFRONT), uint32_t(SPRITE_SORT_DEPTH_FRONTTOBACK)}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(sprite->begin(flags), RESULT_OK);
        const Vector3 far{8, 8, 0.9f}, nearer{8, 8, 0.1f}, same{9, 9, 0.5f};
        sprite->draw(a, nullptr, nullptr, &far, 0xFFFF0000u);
        sprite->draw(a, nullptr, nullptr, &nearer, 0xFF00FF00u);
        sprite->draw(a, nullptr, nullptr, &same, 0xFFFF0000u);
        sprite->draw(b, nullptr, nullptr, &same, 0xFF0000FFu);
        ASSERT_EQ(sprite->end(), RESULT_OK);
        EXPECT_EQ(pixel(8, 8) & 0xFFFFFF, flags == SPRITE_SORT_DEPTH_BACKTOFRONT ? 0x00FF00u : 0xFF0000u);
        EXPECT_EQ(pixel(9, 9) & 0xFFFFFF, 0x0000FFu);
    }
}

// Under a frame clip or a scissor, a batch paints inside it exactly what
// the same batch paints there unclipped (quads wholly outside are left out),
// and nothing outside. The quads' edges step across each side of the clip
// by fractions of a pixel, the most marginal drawn last so that it shows;
// with the texture sort, the first quad of a texture lies outside.
TEST_F(SpriteTest, AClippedBatchPaintsInsideTheClipWhatAWholeOnePaints) {
    auto a = solid(0xFFFFFFFFu, 3, 3), b = solid(0xFFFFFFFFu, 3, 3);
    const Rect clip{10, 4, 20, 11};
    auto drawBatch = [&](uint32_t flags) {
        ASSERT_EQ(sprite->begin(flags), RESULT_OK);
        drawAt(a, 0, 0, 0xFFFF0000u);
        drawAt(b, 12, 6, 0xFF00FF00u);
        drawAt(a, 12, 6, 0xFF0000FFu);
        uint32_t colour = 0x102030u;
        for (float d : {1.0f, 0.6f, 0.5f, 0.4f, 0.0f, -0.4f, -0.5f, -0.6f, -1.0f, -1.5f}) {
            colour = colour * 2654435761u + 77u;
            const uint32_t argb = 0xFF000000u | (colour & 0xFFFFFFu);
            drawAt(a, float(clip.left) + d - 3.0f, 6.5f, argb);        // right edge at the left side
            drawAt(b, float(clip.right) - d, 7.0f, argb ^ 0x5A5A5Au);  // left edge at the right side
            drawAt(a, 14.0f, float(clip.top) + d - 3.0f, argb ^ 0x0F0F0Fu);
            drawAt(b, 16.5f, float(clip.bottom) - d, argb ^ 0xF0F0F0u);
        }
        ASSERT_EQ(sprite->end(), RESULT_OK);
    };
    const uint32_t width = device->getBackBuffer()->width();
    for (uint32_t flags : {0u, uint32_t(SPRITE_SORT_TEXTURE)}) {
        for (bool scissorState : {false, true}) {
            SCOPED_TRACE(testing::Message() << "flags " << flags << (scissorState ? ", scissor" : ", frame clip"));
            ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0), RESULT_OK);
            drawBatch(flags);
            const std::vector<uint32_t> whole = backBufferPixels();
            ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0), RESULT_OK);
            if (scissorState) {
                device->setRenderState(RS_SCISSORTESTENABLE, 1);
                device->setScissorRect(clip);
            } else {
                device->setFrameClip(&clip);
            }
            drawBatch(flags);
            device->setRenderState(RS_SCISSORTESTENABLE, 0);
            device->setFrameClip(nullptr);
            const std::vector<uint32_t> clipped = backBufferPixels();
            ASSERT_EQ(clipped.size(), whole.size());
            for (size_t i = 0; i < clipped.size(); ++i) {
                const int32_t x = int32_t(i % width), y = int32_t(i / width);
                const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                ASSERT_EQ(clipped[i], inside ? whole[i] : 0xFF000000u) << "at " << x << ", " << y;
            }
        }
    }
}

TEST_F(SpriteTest, ObjectSpaceUsesTheDevicesViewAndProjection) {
    // An orthographic camera of 32 x 16 world units centred on the origin,
    // y up: world (-16, 8) is the top-left pixel.
    device->setTransform(TS_VIEW, Matrix());
    device->setTransform(TS_PROJECTION, platform::math::matrixOrthoLH(32, 16, 0, 10));
    auto red = solid(0xFFFF0000u, 4, 4);
    ASSERT_EQ(sprite->begin(SPRITE_OBJECTSPACE), RESULT_OK);
    drawAt(red, 0, 0);  // world x 0..4, y 0..4 (above the centre)
    ASSERT_EQ(sprite->end(), RESULT_OK);
    EXPECT_EQ(pixel(17, 6) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(17, 9) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixel(14, 6) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace platform::gfx::test

namespace platform::gfx::test {
namespace {

TEST_F(SpriteTest, EveryQuadIsDrawnWhileTheVertexRingWraps) {
    // Two textures taking turns split the draws; the colour tells the quads apart.
    auto a = solid(0xFFFFFFFFu), b = solid(0xFFFFFFFFu);
    auto colourOf = [](uint32_t k) { return (k * 2654435761u) & 0xFFFFFFu; };
    constexpr uint32_t PIXELS = 32 * 16;
    // Batches of 500 wrap the ring of 4,096 quads on the ninth; one of 9,000
    // spans it more than twice in one flush.
    const uint32_t batches[] = {500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 9000, 500};
    uint32_t first = 0;
    for (uint32_t quads : batches) {
        SCOPED_TRACE(first);
        ASSERT_EQ(sprite->begin(0), RESULT_OK);
        for (uint32_t k = 0; k < quads; ++k)
            drawAt(k % 3 ? a : b, float(k % 32), float(k / 32 % 16), 0xFF000000u | colourOf(first + k));
        ASSERT_EQ(sprite->end(), RESULT_OK);
        const std::vector<uint32_t> p = backBufferPixels();
        for (uint32_t i = 0; i < PIXELS && i < quads; ++i) {
            // The last quad drawn on a pixel shows.
            const uint32_t last = i + (quads - 1 - i) / PIXELS * PIXELS;
            ASSERT_EQ(p[i] & 0xFFFFFFu, colourOf(first + last)) << i;
        }
        first += quads;
    }
}

}  // namespace
}  // namespace platform::gfx::test
