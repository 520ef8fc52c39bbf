// Drawing through the built-in program: the 1:1 blit, blending, the alpha
// test, culling, clip planes, transforms, instancing and state blocks.

#include <bit>
#include <cstring>
#include <functional>

#include "gl_fixture.h"
#include "platform/math/matrix.h"

namespace platform::gfx::test {
namespace {

using platform::math::Matrix;

class DrawTest : public DeviceTest {
protected:
    void draw(const std::vector<TlVertex>& vertices) {
        ASSERT_EQ(device->setFvf(TL_FVF), RESULT_OK);
        ASSERT_EQ(
            device->drawPrimitiveUP(PT_TRIANGLELIST, uint32_t(vertices.size() / 3), vertices.data(), sizeof(TlVertex)),
            RESULT_OK);
    }
    // Writes `ref` into the stencil under each quad, leaving the colour.
    void writeStencil(uint32_t ref, const std::vector<std::vector<TlVertex>>& quads) {
        device->setRenderState(RS_STENCILENABLE, 1);
        device->setRenderState(RS_STENCILFUNC, CMP_ALWAYS);
        device->setRenderState(RS_STENCILPASS, STENCILOP_REPLACE);
        device->setRenderState(RS_STENCILREF, ref);
        device->setRenderState(RS_COLORWRITEENABLE, 0);
        for (const auto& q : quads) draw(q);
        device->setRenderState(RS_COLORWRITEENABLE, 0xF);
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
};

TEST_F(DrawTest, PretransformedQuadOnPixelEdgesMapsTexelsOneToOne) {
    std::vector<uint32_t> texels(8 * 4);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | (i * 8) << 16 | (255 - i * 8) << 8 | (i % 3) * 100;
    auto texture = makeTexture(8, 4, texels);
    device->setTexture(0, texture);
    for (uint32_t filter : {TEXF_POINT, TEXF_LINEAR}) {
        SCOPED_TRACE(filter);
        device->setSamplerState(0, SAMP_MINFILTER, filter);
        device->setSamplerState(0, SAMP_MAGFILTER, filter);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        draw(quad(10, 5, 18, 9, 0xFFFFFFFFu));
        auto pixels = backBufferPixels();
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                ASSERT_EQ(pixels[(y + 5) * 32 + x + 10], texels[y * 8 + x]) << x << "," << y;
        // Nothing outside the quad.
        EXPECT_EQ(pixels[5 * 32 + 9], 0xFF000000u);
        EXPECT_EQ(pixels[4 * 32 + 10], 0xFF000000u);
        EXPECT_EQ(pixels[9 * 32 + 10], 0xFF000000u);
        EXPECT_EQ(pixels[5 * 32 + 18], 0xFF000000u);
    }
}

TEST_F(DrawTest, BlendModes) {
    struct Case {
        const char* name;
        uint32_t src, dst, op;
        uint32_t expected;
    };
    // Destination 0xFF204060, source colour 0x80FF8000 (alpha 128/255).
    const Case cases[] = {
        {"opaque", BLEND_ONE, BLEND_ZERO, BLENDOP_ADD, 0x80FF8000u},
        {"alpha", BLEND_SRCALPHA, BLEND_INVSRCALPHA, BLENDOP_ADD, 0xBF906030u},
        {"additive", BLEND_ONE, BLEND_ONE, BLENDOP_ADD, 0xFFFFC060u},
        {"both src alpha", BLEND_BOTHSRCALPHA, BLEND_ZERO, BLENDOP_ADD, 0xBF906030u},
        {"reverse subtract", BLEND_ONE, BLEND_ONE, BLENDOP_REVSUBTRACT, 0x7F000060u},
        {"max", BLEND_ONE, BLEND_ONE, BLENDOP_MAX, 0xFFFF8060u},
    };
    std::shared_ptr<Surface> target;
    ASSERT_EQ(device->createRenderTarget(8, 8, FMT_A8R8G8B8, target), RESULT_OK);
    ASSERT_EQ(device->setRenderTarget(0, target), RESULT_OK);
    device->setDepthStencilSurface(nullptr);
    device->setRenderState(RS_ALPHABLENDENABLE, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->setRenderState(RS_SRCBLEND, c.src);
        device->setRenderState(RS_DESTBLEND, c.dst);
        device->setRenderState(RS_BLENDOP, c.op);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF204060u, 1.0f, 0);
        draw(quad(0, 0, 8, 8, 0x80FF8000u));
        std::vector<uint32_t> pixels;
        ASSERT_EQ(device->readPixels(*target, pixels), RESULT_OK);
        EXPECT_TRUE(near(pixels[9], c.expected)) << std::hex << pixels[9];
    }
}

TEST_F(DrawTest, AlphaTestDiscardsFailingFragments) {
    struct Case {
        uint32_t func, ref, alpha;
        bool drawn;
    };
    const Case cases[] = {
        {CMP_GREATER, 0x80, 0x80, false}, {CMP_GREATER, 0x80, 0x81, true},   {CMP_GREATEREQUAL, 0x80, 0x80, true},
        {CMP_LESS, 0x10, 0x00, true},     {CMP_NOTEQUAL, 0x00, 0x00, false}, {CMP_NEVER, 0x00, 0xFF, false},
    };
    device->setRenderState(RS_ALPHATESTENABLE, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.func << " " << c.ref << " " << c.alpha);
        device->setRenderState(RS_ALPHAFUNC, c.func);
        device->setRenderState(RS_ALPHAREF, c.ref);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        draw(quad(0, 0, 4, 4, c.alpha << 24 | 0x00FFFFFFu));
        EXPECT_EQ(pixel(1, 1) == 0xFFFFFFFFu, c.drawn);
    }
    device->setRenderState(RS_ALPHATESTENABLE, 0);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    draw(quad(0, 0, 4, 4, 0x00FFFFFFu));
    EXPECT_EQ(pixel(1, 1), 0xFFFFFFFFu);
}

TEST_F(DrawTest, CullModesFollowScreenWinding) {
    // quad() winds clockwise on screen (y down); reversed it winds counter-clockwise.
    auto cw = quad(0, 0, 8, 8, 0xFFFFFFFFu);
    std::vector<TlVertex> ccw(cw.rbegin(), cw.rend());
    struct Case {
        uint32_t cull;
        bool cwDrawn, ccwDrawn;
    };
    const Case cases[] = {{CULL_NONE, true, true}, {CULL_CCW, true, false}, {CULL_CW, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cull);
        device->setRenderState(RS_CULLMODE, c.cull);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        draw(cw);
        EXPECT_EQ(pixel(3, 3) == 0xFFFFFFFFu, c.cwDrawn);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        draw(ccw);
        EXPECT_EQ(pixel(3, 3) == 0xFFFFFFFFu, c.ccwDrawn);
    }
}

struct XyzColor {
    float x, y, z;
    uint32_t color;
};

std::vector<XyzColor> clipSpaceQuad(uint32_t color) {
    return {{-1, 1, 0.5f, color}, {1, 1, 0.5f, color},  {-1, -1, 0.5f, color},
            {1, 1, 0.5f, color},  {1, -1, 0.5f, color}, {-1, -1, 0.5f, color}};
}

TEST_F(DrawTest, ClipPlaneRemovesNegativeSide) {
    auto vertices = clipSpaceQuad(0xFF00FF00u);
    device->setFvf(0x002 | 0x040);
    device->setRenderState(RS_LIGHTING, 0);
    const float plane[4] = {1, 0, 0, 0};  // keeps x >= 0: the right half
    device->setClipPlane(0, plane);
    device->setRenderState(RS_CLIPPLANEENABLE, 1);
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, vertices.data(), sizeof(XyzColor)), RESULT_OK);
    EXPECT_EQ(pixel(4, 8), 0xFF000000u);
    EXPECT_EQ(pixel(28, 8), 0xFF00FF00u);
    device->setRenderState(RS_CLIPPLANEENABLE, 0);
    ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, vertices.data(), sizeof(XyzColor)), RESULT_OK);
    EXPECT_EQ(pixel(4, 8), 0xFF00FF00u);
}

// A frame that redraws only a part of the back buffer: clears and draws
// land inside the clip (cut further by a scissor state), the rest keeps what
// the last frame left; other render targets are drawn whole.
TEST_F(DrawTest, FrameClipLimitsClearsAndDrawsIntoTheBackBufferOnly) {
    device->setTexture(0, nullptr);
    device->setRenderState(RS_LIGHTING, 0);
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0), RESULT_OK);
    const Rect clip{8, 4, 16, 10};
    device->setFrameClip(&clip);
    EXPECT_TRUE(device->hasFrameClip());
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), RESULT_OK);
    EXPECT_EQ(pixel(8, 4), 0xFF0000FFu);
    EXPECT_EQ(pixel(15, 9), 0xFF0000FFu);
    EXPECT_EQ(pixel(7, 4), 0xFF000000u);
    EXPECT_EQ(pixel(8, 3), 0xFF000000u);
    EXPECT_EQ(pixel(16, 9), 0xFF000000u);
    EXPECT_EQ(pixel(15, 10), 0xFF000000u);

    draw(quad(0, 0, 32, 16, 0xFF00FF00u));
    EXPECT_EQ(pixel(12, 6), 0xFF00FF00u);
    EXPECT_EQ(pixel(2, 2), 0xFF000000u);
    EXPECT_EQ(pixel(20, 12), 0xFF000000u);

    // A scissor state meets the clip: only their overlap is drawn.
    device->setRenderState(RS_SCISSORTESTENABLE, 1);
    device->setScissorRect(Rect{12, 0, 32, 16});
    draw(quad(0, 0, 32, 16, 0xFFFF0000u));
    EXPECT_EQ(pixel(11, 6), 0xFF00FF00u);
    EXPECT_EQ(pixel(12, 6), 0xFFFF0000u);
    EXPECT_EQ(pixel(20, 6), 0xFF000000u);
    device->setRenderState(RS_SCISSORTESTENABLE, 0);

    // Another target is not limited by the back buffer's clip.
    std::shared_ptr<Surface> backBuffer = device->getBackBuffer();
    std::shared_ptr<Surface> other;
    ASSERT_EQ(device->createRenderTarget(32, 16, FMT_A8R8G8B8, other), RESULT_OK);
    ASSERT_EQ(device->setRenderTarget(0, other), RESULT_OK);
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF00FFFFu, 1.0f, 0), RESULT_OK);
    draw(quad(0, 0, 2, 2, 0xFFFFFFFFu));
    std::vector<uint32_t> otherPixels;
    ASSERT_EQ(device->readPixels(*other, otherPixels), RESULT_OK);
    EXPECT_EQ(otherPixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(otherPixels[15 * 32 + 31], 0xFF00FFFFu);
    ASSERT_EQ(device->setRenderTarget(0, backBuffer), RESULT_OK);

    // Lifted, the whole back buffer is drawn again.
    device->setFrameClip(nullptr);
    EXPECT_FALSE(device->hasFrameClip());
    draw(quad(0, 0, 32, 16, 0xFFFFFFFFu));
    EXPECT_EQ(pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(31, 15), 0xFFFFFFFFu);
}

TEST_F(DrawTest, WorldViewProjectionUseRowVectorsAndYUp) {
    // A quad of half the clip space, moved right by the world matrix (row 3).
    std::vector<XyzColor> v = {{-0.5f, 0.5f, 0.5f, 0xFFFF0000u}, {0, 0.5f, 0.5f, 0xFFFF0000u},
                               {-0.5f, 0, 0.5f, 0xFFFF0000u},    {0, 0.5f, 0.5f, 0xFFFF0000u},
                               {0, 0, 0.5f, 0xFFFF0000u},        {-0.5f, 0, 0.5f, 0xFFFF0000u}};
    device->setFvf(0x002 | 0x040);
    device->setRenderState(RS_LIGHTING, 0);
    device->setTransform(TS_WORLD, platform::math::matrixTranslation(0.5f, 0.5f, 0));
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, v.data(), sizeof(XyzColor)), RESULT_OK);
    // World x 0..0.5, y 0.5..1: the top row, third quarter of the width.
    EXPECT_EQ(pixel(17, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(23, 3), 0xFFFF0000u);
    EXPECT_EQ(pixel(17, 5), 0xFF000000u);
    EXPECT_EQ(pixel(14, 0), 0xFF000000u);
}

TEST_F(DrawTest, LightingTintsWithMaterialDiffuse) {
    auto vertices = clipSpaceQuad(0xFFFFFFFFu);
    device->setFvf(0x002 | 0x040);
    Material m;
    m.diffuse = ColorValue{1, 0.5f, 0, 1};
    device->setMaterial(m);
    device->setRenderState(RS_LIGHTING, 1);
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, vertices.data(), sizeof(XyzColor)), RESULT_OK);
    EXPECT_TRUE(near(pixel(5, 5), 0xFFFF8000u)) << std::hex << pixel(5, 5);
}

TEST_F(DrawTest, DepthTestKeepsNearerSurface) {
    auto nearQuad = quad(0, 0, 8, 8, 0xFF0000FFu);
    auto farQuad = quad(0, 0, 8, 8, 0xFFFF0000u);
    for (auto& v : nearQuad) v.z = 0.2f;
    for (auto& v : farQuad) v.z = 0.8f;
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    draw(nearQuad);
    draw(farQuad);
    EXPECT_EQ(pixel(2, 2), 0xFF0000FFu);
    device->setRenderState(RS_ZENABLE, 0);
    draw(farQuad);
    EXPECT_EQ(pixel(2, 2), 0xFFFF0000u);
}

TEST_F(DrawTest, StencilMasksLaterDraws) {
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    writeStencil(1, {quad(0, 0, 4, 16, 0xFFFFFFFFu)});
    device->setRenderState(RS_STENCILFUNC, CMP_EQUAL);
    device->setRenderState(RS_STENCILPASS, STENCILOP_KEEP);
    draw(quad(0, 0, 32, 16, 0xFF00FF00u));
    EXPECT_EQ(pixel(2, 2), 0xFF00FF00u);
    EXPECT_EQ(pixel(6, 2), 0xFF000000u);
}

// The back buffer's depth-stencil surface keeps its stencil alone until
// something needs its depth: a draw that tests or writes depth, a part of it
// cleared to another depth, a copy, a lock. What it holds then is what the
// combined surface would have held all along: each case ends with the same
// stencil and depth tests, read back in pixels. On a context without
// stencil textures the surface holds its depth from the start.
TEST_F(DrawTest, TheBackBuffersDepthStencilHoldsItsStencilAloneUntilItsDepthIsNeeded) {
    struct Case {
        const char* name;
        std::function<void()> act;
        bool needsDepth;
        float rightDepth = 0.5f;  // the depth the right strip ends with
        bool refuseStencilTextures = false;
    };
    auto drawDepth = [&](uint32_t zEnable, uint32_t zWrite, uint32_t zFunc) {
        device->setRenderState(RS_ZENABLE, zEnable);
        device->setRenderState(RS_ZWRITEENABLE, zWrite);
        device->setRenderState(RS_ZFUNC, zFunc);
        device->setRenderState(RS_COLORWRITEENABLE, 0);
        auto q = quad(8, 0, 16, 16, 0xFFFFFFFFu);
        for (auto& v : q) v.z = 0.5f;
        draw(q);
        device->setRenderState(RS_COLORWRITEENABLE, 0xF);
    };
    const Rect right{24, 0, 32, 16};
    std::shared_ptr<Surface> other;
    ASSERT_EQ(device->createDepthStencilSurface(32, 16, FMT_D24S8, other), RESULT_OK);
    const Case cases[] = {
        {"a draw without a depth test", [&] { drawDepth(0, 1, CMP_LESS); }, false},
        {"a depth test that passes always and writes nothing", [&] { drawDepth(1, 0, CMP_ALWAYS); }, false},
        {"a part cleared to the depth it has",
         [&] { ASSERT_EQ(device->clear(1, &right, CLEAR_ZBUFFER, 0, 0.5f, 0), RESULT_OK); }, false},
        {"a draw that tests depth", [&] { drawDepth(1, 0, CMP_LESS); }, true},
        {"a draw that writes depth", [&] { drawDepth(1, 1, CMP_ALWAYS); }, true},
        {"a part cleared to another depth",
         [&] { ASSERT_EQ(device->clear(1, &right, CLEAR_ZBUFFER, 0, 0.3f, 0), RESULT_OK); }, true, 0.3f},
        {"a copy",
         [&] {
             ASSERT_EQ(device->stretchRect(*device->getAutoDepthStencil(), nullptr, *other, nullptr, TEXF_NONE),
                       RESULT_OK);
         },
         true},
        {"a lock",
         [&] {
             // Depth 0.5 in 24 bits over the stencil's byte.
             const auto& texture = device->getAutoDepthStencil()->texture();
             LockedRect locked;
             ASSERT_EQ(texture->lockRect(0, locked, nullptr, LOCK_READONLY), RESULT_OK);
             uint32_t texel = 0;
             std::memcpy(&texel, static_cast<const uint8_t*>(locked.bits) + 2 * locked.pitch + 2 * 4, 4);
             EXPECT_EQ(texel >> 8, 0x800000u);
             EXPECT_EQ(texel & 0xFF, 1u);
             ASSERT_EQ(texture->unlockRect(0), RESULT_OK);
         },
         true},
        {"no stencil textures", [] {}, true, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refuseStencilTextures) device->refuseStencilTexturesForTests();
        ASSERT_EQ(device->reset(device->params()), RESULT_OK);
        const auto& texture = device->getAutoDepthStencil()->texture();
        EXPECT_EQ(texture->holdsStencilAlone(), !c.refuseStencilTextures);
        // Depth 0.5 all over; stencil 1 in the left and right strips.
        device->setRenderState(RS_ZENABLE, 0);
        device->setRenderState(RS_STENCILENABLE, 0);
        ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 0.5f, 0),
                  RESULT_OK);
        writeStencil(1, {quad(0, 0, 4, 16, 0xFFFFFFFFu), quad(24, 0, 32, 16, 0xFFFFFFFFu)});
        device->setRenderState(RS_STENCILPASS, STENCILOP_KEEP);
        EXPECT_EQ(texture->holdsStencilAlone(), !c.refuseStencilTextures);
        c.act();
        EXPECT_EQ(texture->holdsStencilAlone(), !c.needsDepth);

        // Where the stencil is 1 and the depth over 0.4: green; a quad
        // behind it (0.6) shows nowhere.
        device->setRenderState(RS_STENCILFUNC, CMP_EQUAL);
        device->setRenderState(RS_ZENABLE, 1);
        device->setRenderState(RS_ZWRITEENABLE, 0);
        device->setRenderState(RS_ZFUNC, CMP_LESS);
        auto front = quad(0, 0, 32, 16, 0xFF00FF00u), back = quad(0, 0, 32, 16, 0xFFFF0000u);
        for (auto& v : front) v.z = 0.4f;
        for (auto& v : back) v.z = 0.6f;
        draw(back);
        draw(front);
        EXPECT_FALSE(texture->holdsStencilAlone());
        EXPECT_EQ(pixel(2, 8), 0xFF00FF00u);
        EXPECT_EQ(pixel(12, 8), 0xFF000000u);
        EXPECT_EQ(pixel(28, 8), c.rightDepth > 0.4f ? 0xFF00FF00u : 0xFF000000u);
        device->setRenderState(RS_STENCILENABLE, 0);
        device->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
        device->setRenderState(RS_ZWRITEENABLE, 1);
    }
}

// Whether a stencil clear would change nothing: only after a whole clear to
// that value, over an area holding the one a clear reaches now, with no draw
// since that could write a stencil bit (whatever its colour does). Asked for
// some bits only, a draw that may write others leaves it known.
TEST_F(DrawTest, TheStencilIsKnownClearedUntilADrawMayWriteIt) {
    EXPECT_FALSE(device->stencilClearedTo(1)) << "nothing cleared yet";
    const Rect clip{4, 2, 20, 12};
    device->setFrameClip(&clip);
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 1), RESULT_OK);
    EXPECT_FALSE(device->stencilClearedTo(1)) << "a clear without the stencil";
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_STENCIL, 0xFF000000u, 1.0f, 1), RESULT_OK);
    EXPECT_TRUE(device->stencilClearedTo(1));
    EXPECT_FALSE(device->stencilClearedTo(0)) << "another value";

    // Draws that cannot write it: stencil off, ops that keep, no write mask.
    device->setRenderState(RS_STENCILPASS, STENCILOP_REPLACE);
    draw(quad(0, 0, 32, 16, 0xFF00FF00u));
    device->setRenderState(RS_STENCILENABLE, 1);
    device->setRenderState(RS_STENCILPASS, STENCILOP_KEEP);
    draw(quad(0, 0, 32, 16, 0xFF00FF00u));
    device->setRenderState(RS_STENCILPASS, STENCILOP_REPLACE);
    device->setRenderState(RS_STENCILWRITEMASK, 0);
    draw(quad(0, 0, 32, 16, 0xFF00FF00u));
    EXPECT_TRUE(device->stencilClearedTo(1));

    // The write mask tells which bits a draw may write, whatever its op.
    device->setRenderState(RS_STENCILWRITEMASK, 0x6);
    device->setRenderState(RS_STENCILPASS, STENCILOP_INVERT);
    draw(quad(0, 0, 32, 16, 0xFF00FF00u));
    device->setRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFFu);
    device->setRenderState(RS_STENCILPASS, STENCILOP_KEEP);
    struct Bits {
        uint32_t value, bits;
        bool cleared;
    };
    for (const Bits& b : {Bits{1, 0x1, true}, Bits{1, 0x9, true}, Bits{0x9, 0x1, true}, Bits{0x9, 0x9, false},
                          Bits{1, 0x2, false}, Bits{1, 0x4, false}, Bits{1, 0xFF, false}, Bits{0, 0x1, false}}) {
        SCOPED_TRACE(b.value * 256 + b.bits);
        EXPECT_EQ(device->stencilClearedTo(b.value, b.bits), b.cleared);
    }
    // The picture agrees: bit 0 still 1, bit 1 now 1 (2 | 4 inverted from 0).
    device->setRenderState(RS_STENCILFUNC, CMP_EQUAL);
    device->setRenderState(RS_STENCILREF, 0x3);
    device->setRenderState(RS_STENCILMASK, 0x3);
    draw(quad(0, 0, 32, 16, 0xFFFF0000u));
    EXPECT_EQ(pixel(10, 6), 0xFFFF0000u);
    device->setRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    device->setRenderState(RS_STENCILREF, 0);
    device->setRenderState(RS_STENCILMASK, 0xFFFFFFFFu);
    // Bits written stay written until the next whole clear.
    draw(quad(0, 0, 32, 16, 0xFF00FF00u));
    EXPECT_FALSE(device->stencilClearedTo(1, 0x2));
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_STENCIL, 0xFF000000u, 1.0f, 1), RESULT_OK);
    EXPECT_TRUE(device->stencilClearedTo(1));

    // Inside the area cleared, yes; beyond it, no.
    const Rect inner{6, 4, 10, 8};
    device->setFrameClip(&inner);
    EXPECT_TRUE(device->stencilClearedTo(1));
    const Rect wider{0, 0, 20, 12};
    device->setFrameClip(&wider);
    EXPECT_FALSE(device->stencilClearedTo(1));
    device->setFrameClip(&clip);

    // Each op that may write, on either side, ends it.
    struct Case {
        RenderState state;
        bool twoSided;
    };
    for (const Case& c : {Case{RS_STENCILPASS, false}, Case{RS_STENCILFAIL, false}, Case{RS_STENCILZFAIL, false},
                          Case{RS_CCW_STENCILPASS, true}}) {
        SCOPED_TRACE(int(c.state));
        device->setRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFFu);
        for (RenderState op : {RS_STENCILPASS, RS_STENCILFAIL, RS_STENCILZFAIL, RS_CCW_STENCILPASS, RS_CCW_STENCILFAIL,
                               RS_CCW_STENCILZFAIL})
            device->setRenderState(op, STENCILOP_KEEP);
        device->setRenderState(RS_TWOSIDEDSTENCILMODE, c.twoSided ? 1 : 0);
        ASSERT_EQ(device->clear(0, nullptr, CLEAR_STENCIL, 0xFF000000u, 1.0f, 1), RESULT_OK);
        device->setRenderState(c.state, STENCILOP_INCR);
        draw(quad(0, 0, 2, 2, 0xFF00FF00u));
        EXPECT_FALSE(device->stencilClearedTo(1));
    }
    device->setRenderState(RS_TWOSIDEDSTENCILMODE, 0);
    device->setRenderState(RS_STENCILENABLE, 0);

    // A clear of listed rectangles is not a whole clear; another
    // depth-stencil surface holds its own stencil.
    const Rect part{4, 2, 8, 6};
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_STENCIL, 0xFF000000u, 1.0f, 1), RESULT_OK);
    ASSERT_EQ(device->clear(1, &part, CLEAR_STENCIL, 0xFF000000u, 1.0f, 1), RESULT_OK);
    EXPECT_FALSE(device->stencilClearedTo(1));
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_STENCIL, 0xFF000000u, 1.0f, 1), RESULT_OK);
    std::shared_ptr<Surface> depth = device->getDepthStencilSurface();
    std::shared_ptr<Surface> other;
    ASSERT_EQ(device->createDepthStencilSurface(32, 16, FMT_D24S8, other), RESULT_OK);
    ASSERT_EQ(device->setDepthStencilSurface(other), RESULT_OK);
    EXPECT_FALSE(device->stencilClearedTo(1));
    ASSERT_EQ(device->setDepthStencilSurface(depth), RESULT_OK);
    EXPECT_TRUE(device->stencilClearedTo(1));
    device->setFrameClip(nullptr);
}

TEST_F(DrawTest, IndexedDrawsFromBuffersAndUserMemory) {
    TlVertex corners[4] = {{2, 2, 0, 1, 0xFFFFFF00u, 0, 0},
                           {6, 2, 0, 1, 0xFFFFFF00u, 0, 0},
                           {2, 6, 0, 1, 0xFFFFFF00u, 0, 0},
                           {6, 6, 0, 1, 0xFFFFFF00u, 0, 0}};
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    std::shared_ptr<VertexBuffer> vb;
    std::shared_ptr<IndexBuffer> ib;
    // One spare vertex in front, reached through the base vertex.
    ASSERT_EQ(device->createVertexBuffer(5 * sizeof(TlVertex), USAGE_WRITEONLY, TL_FVF, POOL_MANAGED, vb), RESULT_OK);
    ASSERT_EQ(device->createIndexBuffer(sizeof indices, 0, FMT_INDEX16, POOL_MANAGED, ib), RESULT_OK);
    void* bits = nullptr;
    ASSERT_EQ(vb->lock(sizeof(TlVertex), 0, bits, 0), RESULT_OK);
    std::memcpy(bits, corners, sizeof corners);
    ASSERT_EQ(vb->unlock(), RESULT_OK);
    ASSERT_EQ(ib->lock(0, 0, bits, LOCK_DISCARD), RESULT_OK);
    std::memcpy(bits, indices, sizeof indices);
    ASSERT_EQ(ib->unlock(), RESULT_OK);
    device->setFvf(TL_FVF);
    device->setStreamSource(0, vb, 0, sizeof(TlVertex));
    device->setIndices(ib);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 1, 0, 4, 0, 2), RESULT_OK);
    EXPECT_EQ(pixel(3, 3), 0xFFFFFF00u);
    EXPECT_EQ(pixel(6, 6), 0xFF000000u);
    // Too many primitives for the index buffer.
    EXPECT_LT(device->drawIndexedPrimitive(PT_TRIANGLELIST, 1, 0, 4, 0, 3), 0);

    for (auto& c : corners) c.color = 0xFF00FFFFu;
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->drawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 4, 2, indices, FMT_INDEX16, corners, sizeof(TlVertex)),
              RESULT_OK);
    EXPECT_EQ(pixel(3, 3), 0xFF00FFFFu);
    EXPECT_FALSE(device->trackedState().streams[0].buffer);
    EXPECT_FALSE(device->trackedState().indices);
}

TEST_F(DrawTest, InstanceStreamAdvancesPerInstance) {
    // Stream 0: a quad at x 0..4; stream 1: per instance an x offset through
    // TEXCOORD1 is not read by the built-in program, so instances differ by colour.
    struct Pos {
        float x, y, z, rhw;
    };
    const Pos positions[4] = {{0, 0, 0, 1}, {4, 0, 0, 1}, {0, 4, 0, 1}, {4, 4, 0, 1}};
    const uint32_t colours[2] = {0xFFFF0000u, 0xFF0000FFu};
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    std::shared_ptr<VertexBuffer> pos, inst;
    std::shared_ptr<IndexBuffer> ib;
    device->createVertexBuffer(sizeof positions, 0, 0, POOL_MANAGED, pos);
    device->createVertexBuffer(sizeof colours, 0, 0, POOL_MANAGED, inst);
    device->createIndexBuffer(sizeof indices, 0, FMT_INDEX16, POOL_MANAGED, ib);
    void* bits = nullptr;
    pos->lock(0, 0, bits, 0);
    std::memcpy(bits, positions, sizeof positions);
    pos->unlock();
    inst->lock(0, 0, bits, 0);
    std::memcpy(bits, colours, sizeof colours);
    inst->unlock();
    ib->lock(0, 0, bits, 0);
    std::memcpy(bits, indices, sizeof indices);
    ib->unlock();
    device->setVertexLayout(device->createVertexLayout(
        {{0, 0, DECLTYPE_FLOAT4, 0, DECLUSAGE_POSITIONT, 0}, {1, 0, DECLTYPE_COLOR, 0, DECLUSAGE_COLOR, 0}}));
    device->setStreamSource(0, pos, 0, sizeof(Pos));
    device->setStreamSource(1, inst, 0, 4);
    device->setStreamSourceFreq(0, STREAMSOURCE_INDEXEDDATA | 2);
    device->setStreamSourceFreq(1, STREAMSOURCE_INSTANCEDATA | 1);
    device->setIndices(ib);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2), RESULT_OK);
    // The second instance is drawn last, with the second colour.
    EXPECT_EQ(pixel(1, 1), 0xFF0000FFu);
    // Without instancing the colour stream advances per vertex: first colour at vertex 0.
    device->setStreamSourceFreq(0, 1);
    device->setStreamSourceFreq(1, 1);
    EXPECT_LT(device->setStreamSourceFreq(1, 0), 0);
}

TEST_F(DrawTest, StateBlocksCaptureAndApply) {
    device->setRenderState(RS_ALPHABLENDENABLE, 1);
    device->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    device->setSamplerState(2, SAMP_ADDRESSU, TADDRESS_CLAMP);
    Viewport vp{1, 2, 3, 4, 0, 1};
    device->setViewport(vp);
    StateBlock block = device->createStateBlock(SBT_ALL);

    device->setRenderState(RS_ALPHABLENDENABLE, 0);
    device->setRenderState(RS_SRCBLEND, BLEND_ONE);
    device->setSamplerState(2, SAMP_ADDRESSU, TADDRESS_WRAP);
    device->setViewport(Viewport{0, 0, 32, 16, 0, 1});
    device->applyStateBlock(block);
    EXPECT_EQ(device->getRenderState(RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(device->getRenderState(RS_SRCBLEND), uint32_t(BLEND_SRCALPHA));
    EXPECT_EQ(device->getSamplerState(2, SAMP_ADDRESSU), uint32_t(TADDRESS_CLAMP));
    EXPECT_EQ(device->getViewport(), vp);

    // A recorded block covers only what was set while recording, and the
    // recorded calls do not reach the device.
    ASSERT_EQ(device->beginStateBlock(), RESULT_OK);
    EXPECT_LT(device->beginStateBlock(), 0);
    device->setRenderState(RS_CULLMODE, CULL_NONE);
    EXPECT_EQ(device->getRenderState(RS_CULLMODE), uint32_t(CULL_CCW));
    StateBlock recorded;
    ASSERT_EQ(device->endStateBlock(recorded), RESULT_OK);
    device->setRenderState(RS_SRCBLEND, BLEND_DESTCOLOR);
    device->applyStateBlock(recorded);
    EXPECT_EQ(device->getRenderState(RS_CULLMODE), uint32_t(CULL_NONE));
    EXPECT_EQ(device->getRenderState(RS_SRCBLEND), uint32_t(BLEND_DESTCOLOR));

    // Capture refreshes the covered values from the device.
    device->setRenderState(RS_CULLMODE, CULL_CW);
    device->captureStateBlock(recorded);
    device->setRenderState(RS_CULLMODE, CULL_NONE);
    device->applyStateBlock(recorded);
    EXPECT_EQ(device->getRenderState(RS_CULLMODE), uint32_t(CULL_CW));

    // Applied states really reach GL: blending from the first block.
    device->applyStateBlock(block);
    device->setViewport(Viewport{0, 0, 32, 16, 0, 1});
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    draw(quad(0, 0, 4, 4, 0x80FFFFFFu));
    EXPECT_TRUE(near(pixel(1, 1), 0xFF808080u)) << std::hex << pixel(1, 1);
}

TEST_F(DrawTest, DrawWithoutLayoutOrStreamFails) {
    EXPECT_LT(device->drawPrimitive(PT_TRIANGLELIST, 0, 1), 0);
    device->setFvf(TL_FVF);
    EXPECT_LT(device->drawPrimitive(PT_TRIANGLELIST, 0, 1), 0);
    EXPECT_LT(device->setFvf(0x040), 0);  // no position
}

TEST_F(DrawTest, WireframeDrawsOnlyEdges) {
    device->setRenderState(RS_FILLMODE, FILL_WIREFRAME);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    draw(quad(2, 2, 14, 14, 0xFFFFFFFFu));
    EXPECT_EQ(pixel(9, 5), 0xFF000000u);  // inside either triangle, off the diagonal
    device->setRenderState(RS_FILLMODE, FILL_SOLID);
    draw(quad(2, 2, 14, 14, 0xFFFFFFFFu));
    EXPECT_EQ(pixel(9, 5), 0xFFFFFFFFu);
}

TEST_F(DrawTest, AddressModesWrapOrClamp) {
    auto texture = makeTexture(2, 1, {0xFFFF0000u, 0xFF00FF00u});
    device->setTexture(0, texture);
    struct Case {
        uint32_t mode;
        uint32_t third, fourth;
    };
    const Case cases[] = {{TADDRESS_WRAP, 0xFFFF0000u, 0xFF00FF00u},
                          {TADDRESS_CLAMP, 0xFF00FF00u, 0xFF00FF00u},
                          {TADDRESS_MIRROR, 0xFF00FF00u, 0xFFFF0000u},
                          // Back to a mode the sampler had before: sent again.
                          {TADDRESS_WRAP, 0xFFFF0000u, 0xFF00FF00u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        device->setSamplerState(0, SAMP_ADDRESSU, c.mode);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        draw(quad(0, 0, 4, 1, 0xFFFFFFFFu, 0, 0, 2, 1));
        EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(pixel(1, 0), 0xFF00FF00u);
        EXPECT_EQ(pixel(2, 0), c.third);
        EXPECT_EQ(pixel(3, 0), c.fourth);
    }
}

TEST_F(DrawTest, StageOperationsCombineTextureAndDiffuse) {
    auto texture = makeTexture(1, 1, {0x80FF8040u});
    device->setTexture(0, texture);
    auto target = std::shared_ptr<Surface>();
    ASSERT_EQ(device->createRenderTarget(4, 4, FMT_A8R8G8B8, target), RESULT_OK);
    device->setRenderTarget(0, target);
    device->setDepthStencilSurface(nullptr);
    struct Case {
        uint32_t colorOp, alphaOp;
        uint32_t expected;
    };
    // Texture 0x80FF8040, diffuse 0xFF808080.
    const Case cases[] = {{TOP_MODULATE, TOP_SELECTARG1, 0x80804020u},
                          {TOP_SELECTARG1, TOP_SELECTARG2, 0xFFFF8040u},
                          {TOP_SELECTARG2, TOP_MODULATE, 0x80808080u},
                          {TOP_ADD, TOP_ADD, 0xFFFFFFC0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.colorOp << " " << c.alphaOp);
        device->setTextureStageState(0, TSS_COLOROP, c.colorOp);
        device->setTextureStageState(0, TSS_ALPHAOP, c.alphaOp);
        draw(quad(0, 0, 4, 4, 0xFF808080u));
        std::vector<uint32_t> pixels;
        ASSERT_EQ(device->readPixels(*target, pixels), RESULT_OK);
        EXPECT_TRUE(near(pixels[5], c.expected)) << std::hex << pixels[5];
    }
}

// The sRGB write state encodes the colour on its way into the target, in
// the built-in program as in every effect (effect_gl_test); off, values pass
// unchanged.
TEST_F(DrawTest, SrgbWriteEncodesTheColour) {
    struct Case {
        uint32_t srgb;
        uint32_t input;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0xFF808080u, 0x808080u}, {1, 0xFF808080u, 0xBCBCBCu},  // 0.502 linear is 0.737 in sRGB
        {1, 0xFF000000u, 0x000000u}, {1, 0xFFFFFFFFu, 0xFFFFFFu},
        {1, 0xFF020202u, 0x161616u},  // dark values rise steeply
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.input << " srgb " << c.srgb);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->setRenderState(RS_SRGBWRITEENABLE, c.srgb);
        draw(quad(0, 0, 32, 16, c.input));
        EXPECT_TRUE(near(pixel(5, 5) & 0xFFFFFFu, c.expected, 1)) << std::hex << pixel(5, 5);
    }
}

// The built-in program is made in one form per combination of the states
// its fragment stage depends on; each form must draw exactly what the general
// form, which reads those states from uniforms, draws. A texture of varied
// colours and alphas under varied vertex colours gives every pixel of the
// back buffer its own values, so a form that folds a state wrongly (another
// operation, a test that keeps what it should discard, an encoding missed)
// changes some of them.
TEST_F(DrawTest, EachFormOfTheBuiltInProgramDrawsAsTheGeneralForm) {
    std::vector<uint32_t> texels(32 * 16);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = (i * 37 % 256) << 24 | (i * 11 % 256) << 16 | (255 - i % 256) << 8 | (i * 7 % 256);
    auto texture = makeTexture(32, 16, texels);
    // Each corner its own colour and alpha; and one colour for all, which
    // llvmpipe may draw on a path of its own when the stage is simple.
    std::vector<TlVertex> varied = quad(0, 0, 32, 16, 0), flat = quad(0, 0, 32, 16, 0xFF808080u);
    const uint32_t corners[] = {0xFF8040C0u, 0x20FFFFFFu, 0xC0102030u, 0x80FF00FFu};
    for (TlVertex& v : varied) v.color = corners[(v.x > 0 ? 1 : 0) + (v.y > 0 ? 2 : 0)];

    struct Case {
        bool texture;
        uint32_t colorOp, alphaOp;
        uint32_t alphaTest, alphaFunc, alphaRef;
        uint32_t srgb;
    };
    std::vector<Case> cases;
    // Every alpha test function and a value that is none, with and without
    // the sRGB write; a function set with the test off.
    for (uint32_t func = CMP_NEVER; func <= CMP_ALWAYS + 1; ++func)
        for (uint32_t srgb : {0u, 1u}) cases.push_back({true, TOP_MODULATE, TOP_MODULATE, 1, func, 0x80, srgb});
    cases.push_back({true, TOP_MODULATE, TOP_MODULATE, 0, CMP_NEVER, 0x80, 0});
    cases.push_back({true, TOP_MODULATE, TOP_MODULATE, 1, CMP_GREATER, 0x00, 0});
    // Every pair of stage operations the stage tells apart, and one it
    // treats as a product (10, a subtraction elsewhere).
    const uint32_t ops[] = {TOP_MODULATE, TOP_SELECTARG1, TOP_SELECTARG2, TOP_ADD, 10};
    for (uint32_t colorOp : ops)
        for (uint32_t alphaOp : ops)
            for (uint32_t test : {0u, 1u}) cases.push_back({true, colorOp, alphaOp, test, CMP_GREATER, 0x40, 0});
    // No texture: the diffuse colour alone, whatever the operations say.
    cases.push_back({false, TOP_MODULATE, TOP_MODULATE, 0, CMP_ALWAYS, 0, 0});
    cases.push_back({false, TOP_SELECTARG1, TOP_ADD, 1, CMP_LESSEQUAL, 0xA0, 1});

    // Into the back buffer with its depth and stencil, and into a target of
    // its own, blended and not.
    std::shared_ptr<Surface> target;
    ASSERT_EQ(device->createRenderTarget(32, 16, FMT_A8R8G8B8, target), RESULT_OK);
    struct Into {
        bool target;
        uint32_t blend;
    };
    device->setFvf(TL_FVF);
    for (const Into into : {Into{false, 0}, Into{true, 0}, Into{true, 1}})
        for (const Case& c : cases)
            for (const std::vector<TlVertex>* vertices : {&varied, &flat}) {
                device->setRenderTarget(0, into.target ? target : device->getBackBuffer());
                device->setDepthStencilSurface(into.target ? nullptr : device->getAutoDepthStencil());
                device->setRenderState(RS_ZENABLE, into.target ? 0 : 1);
                device->setRenderState(RS_ALPHABLENDENABLE, into.blend);
                device->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
                device->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
                SCOPED_TRACE(::testing::Message()
                             << "target " << into.target << " blend " << into.blend << " flat " << (vertices == &flat)
                             << " texture " << c.texture << " ops " << c.colorOp << " " << c.alphaOp << " test "
                             << c.alphaTest << " func " << c.alphaFunc << " ref " << c.alphaRef << " srgb " << c.srgb);
                device->setTexture(0, c.texture ? texture : nullptr);
                device->setTextureStageState(0, TSS_COLOROP, c.colorOp);
                device->setTextureStageState(0, TSS_ALPHAOP, c.alphaOp);
                device->setRenderState(RS_ALPHATESTENABLE, c.alphaTest);
                device->setRenderState(RS_ALPHAFUNC, c.alphaFunc);
                device->setRenderState(RS_ALPHAREF, c.alphaRef);
                device->setRenderState(RS_SRGBWRITEENABLE, c.srgb);
                std::vector<uint32_t> drawn[2];
                for (bool general : {false, true}) {
                    device->useGeneralForms(general);
                    device->clear(0, nullptr, CLEAR_TARGET, 0x5A3C1E0Fu, 1.0f, 0);
                    draw(*vertices);
                    ASSERT_EQ(device->readPixels(into.target ? *target : *device->getBackBuffer(), drawn[general]),
                              RESULT_OK);
                }
                device->useGeneralForms(false);
                ASSERT_EQ(drawn[0].size(), drawn[1].size());
                for (size_t i = 0; i < drawn[0].size(); ++i)
                    ASSERT_EQ(drawn[0][i], drawn[1][i]) << "pixel " << i % 32 << "," << i / 32 << std::hex << ": form "
                                                        << drawn[0][i] << ", general " << drawn[1][i];
            }
}

// A multisampled back buffer smooths edges: a diagonal edge leaves pixels
// partly covered, which a single-sampled one never does. The resolve happens
// at present and before a read or copy of the back buffer.
TEST_F(DrawTest, MultisampledBackBufferResolvesAtPresentAndOnRead) {
    auto partlyCovered = [&] {
        std::vector<uint32_t> pixels = backBufferPixels();
        int count = 0;
        for (uint32_t p : pixels) {
            const uint32_t red = (p >> 16) & 0xFF;
            if (red != 0 && red != 0xFF) ++count;
        }
        return count;
    };
    auto drawTriangle = [&] {
        device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        const TlVertex triangle[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                      {32, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                      {0, 16, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
        draw(std::vector<TlVertex>(triangle, triangle + 3));
    };
    drawTriangle();
    EXPECT_EQ(partlyCovered(), 0);

    DeviceParams params = device->params();
    params.multiSampleCount = 4;
    ASSERT_EQ(device->reset(params), RESULT_OK);
    ASSERT_GE(device->params().multiSampleCount, 2u);
    device->setRenderState(RS_ZENABLE, 1);
    drawTriangle();
    // Read before any present: resolved for the read.
    EXPECT_GT(partlyCovered(), 0);
    ASSERT_EQ(device->present(), RESULT_OK);
    EXPECT_GT(partlyCovered(), 0);
    // The window shows the resolved picture too.
    EXPECT_EQ(capture->windowPixel(2, 10) & 0xFFFFFF, 0xFFFFFFu);

    // A colour fill of the back buffer lands in the samples; a copy into it is refused.
    ASSERT_EQ(device->colorFill(*device->getBackBuffer(), nullptr, 0xFF0000FFu), RESULT_OK);
    EXPECT_EQ(pixel(20, 12), 0xFF0000FFu);
    std::shared_ptr<Surface> other;
    ASSERT_EQ(device->createRenderTarget(32, 16, FMT_A8R8G8B8, other), RESULT_OK);
    EXPECT_LT(device->stretchRect(*other, nullptr, *device->getBackBuffer(), nullptr, TEXF_POINT), 0);
    EXPECT_EQ(device->stretchRect(*device->getBackBuffer(), nullptr, *other, nullptr, TEXF_POINT), RESULT_OK);

    // Back to one sample on request.
    params.multiSampleCount = 0;
    ASSERT_EQ(device->reset(params), RESULT_OK);
    EXPECT_EQ(device->params().multiSampleCount, 0u);
    drawTriangle();
    EXPECT_EQ(partlyCovered(), 0);
}

}  // namespace
}  // namespace platform::gfx::test

namespace platform::gfx::test {
namespace {

// Draws from user memory share one stream: each appends after the last and
// the stream starts over (discarding) when one no longer fits. Draws made
// before the restart must still show what they were given, and so must the
// ones after it.
TEST_F(DrawTest, DrawsFromUserMemoryKeepTheirDataAcrossTheStreamsRestart) {
    device->setFvf(TL_FVF);
    device->setRenderState(RS_LIGHTING, 0);
    device->setTexture(0, nullptr);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // Each draw brings about 28 KB: a visible quad padded with empty
    // triangles, so the third and later ones do not fit the 64 KB stream.
    const uint32_t colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    for (uint32_t k = 0; k < 6; ++k) {
        std::vector<TlVertex> vertices = quad(float(k * 4), 0, float(k * 4 + 4), 4, colours[k]);
        vertices.resize(1002, TlVertex{0, 0, 0, 1, 0, 0, 0});
        ASSERT_EQ(
            device->drawPrimitiveUP(PT_TRIANGLELIST, uint32_t(vertices.size() / 3), vertices.data(), sizeof(TlVertex)),
            RESULT_OK);
    }
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(pixel(k * 4 + 2, 2), colours[k]) << k;

    // Indexed draws from user memory append to their own index stream too.
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    for (uint32_t k = 0; k < 3; ++k) {
        const TlVertex corners[4] = {{float(k * 4), 8, 0, 1, colours[k], 0, 0},
                                     {float(k * 4 + 4), 8, 0, 1, colours[k], 0, 0},
                                     {float(k * 4), 12, 0, 1, colours[k], 0, 0},
                                     {float(k * 4 + 4), 12, 0, 1, colours[k], 0, 0}};
        ASSERT_EQ(
            device->drawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 4, 2, indices, FMT_INDEX16, corners, sizeof(TlVertex)),
            RESULT_OK);
    }
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(pixel(k * 4 + 2, 10), colours[k]) << k;
}

}  // namespace
}  // namespace platform::gfx::test
