// The shipped "Sprite" effect of data\FX\effecte.fxf, read from the built
// archive: its five techniques draw the batcher's 48-byte vertices, with the
// texture chosen per vertex from eight slots.

#include <cmath>
#include <cstring>

#include "effect_test_support.h"
#include "engine/core/gob_file.h"
#include "platform/gfx/vertex_layout.h"
#include "platform/math/matrix.h"
#include "platform/os/text.h"

namespace effecttest {
namespace {

using namespace platform::gfx;
using platform::math::Matrix;

// Draws quads through the techniques of the "Sprite" effect and compares pixels read back from a
// small back buffer. SetUp loads the effect from the archive and fills eight one-texel textures,
// whose colours it keeps for the comparisons. The helper quad builds the vertices, draw selects a
// technique, binds the textures and runs its passes, and pixel reads the result. Because draw
// binds the textures anew, a test may replace an entry of the array between draws. Tests of the 3D
// techniques call setMatrices before they draw.
struct SpriteVertex {
    float x, y, z, w;
    uint32_t color;
    float u, v;
    float slot;
    float cx, cy, cz, cw;
};
// 16 bytes of position, 4 of colour, 8 of texture coordinates, 4 of slot and 16 of centre. The
// vertex formats below describe the same layout to the device, so a change to one needs the same
// change in the other.
static_assert(sizeof(SpriteVertex) == 48);

// Positions with RHW are already in pixels; the XYZW form below goes through the effect's matrices
// instead. Set 0 keeps the default of two coordinates, set 1 carries the slot as one float and set
// 2 the centre as four.
constexpr uint32_t kFvf2D = FVF_XYZRHW | FVF_DIFFUSE | fvfTex(3) | fvfTexCoordSize(1, 1) | fvfTexCoordSize(2, 4);
constexpr uint32_t kFvf3D = FVF_XYZW | FVF_DIFFUSE | fvfTex(3) | fvfTexCoordSize(1, 1) | fvfTexCoordSize(2, 4);

// Two triangles of a quad (top-left, top-right, bottom-left, bottom-right).
std::vector<SpriteVertex> quad(float x0, float y0, float x1, float y1, float z, float slot,
                               uint32_t color = 0xFFFFFFFFu) {
    // All four corners carry the same centre, because the 3D techniques turn a quad about it and a
    // vertex cannot see its neighbours.
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    SpriteVertex tl{x0, y0, z, 1, color, 0, 0, slot, cx, cy, z, 0};
    SpriteVertex tr{x1, y0, z, 1, color, 1, 0, slot, cx, cy, z, 0};
    SpriteVertex bl{x0, y1, z, 1, color, 0, 1, slot, cx, cy, z, 0};
    SpriteVertex br{x1, y1, z, 1, color, 1, 1, slot, cx, cy, z, 0};
    // Both triangles share the diagonal from top right to bottom left and run in the same
    // direction, so culling would treat them alike.
    return {tl, tr, bl, tr, br, bl};
}

class SpriteEffectTest : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        ASSERT_TRUE(run.has_value());
        Orvo::getFileSystem().addGOB(
            new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfig(root, L"data\\FX\\effecte.fxf", Orvo::CONFIG_SOURCE_FILE));
        manager().loadEffects(root);
        Orvo::Effect* sprite = manager().getEffect(L"Sprite");
        ASSERT_NE(sprite, nullptr) << (messageBoxes.empty() ? std::string()
                                                            : platform::os::wideToUtf8(messageBoxes[0]));
        effect = sprite->getD3DXEffect();
        ASSERT_NE(effect, nullptr);
        for (uint32_t i = 0; i < 8; ++i) {
            std::shared_ptr<Texture> t;
            ASSERT_EQ(device->createTexture(1, 1, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), RESULT_OK);
            LockedRect locked;
            ASSERT_EQ(t->lockRect(0, locked, nullptr, 0), RESULT_OK);
            // Red rises by 30 and green falls by 20 per slot while blue alternates, so no two
            // slots share a colour: slot 3 is 0x6E8CFF. With a single texel, filtering and texture
            // coordinates cannot change what is sampled.
            colors[i] = 0xFF000000u | (i * 30 + 20) << 16 | (200 - i * 20) << 8 | (i % 2 ? 255 : 40);
            std::memcpy(locked.bits, &colors[i], 4);
            t->unlockRect(0);
            textures[i] = t;
        }
    }

    std::shared_ptr<Texture> solid(uint32_t argb) {
        std::shared_ptr<Texture> t;
        EXPECT_EQ(device->createTexture(1, 1, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), RESULT_OK);
        LockedRect locked;
        EXPECT_EQ(t->lockRect(0, locked, nullptr, 0), RESULT_OK);
        std::memcpy(locked.bits, &argb, 4);
        t->unlockRect(0);
        return t;
    }

    // The technique and textures are set before begin, and the draw call sits between beginPass
    // and endPass. Vertices come straight from the vector, three to a triangle, so a quad's six
    // make two.
    void draw(const char* technique, uint32_t fvf, const std::vector<SpriteVertex>& vertices) {
        ASSERT_EQ(effect->setTechnique(effect->getTechniqueByName(technique)), RESULT_OK) << technique;
        for (uint32_t i = 0; i < 8; ++i)
            effect->setTexture(effect->getParameterByName("g_Textur" + std::to_string(i)), textures[i]);
        uint32_t passes = 0;
        ASSERT_EQ(effect->begin(passes, 0), RESULT_OK);
        for (uint32_t p = 0; p < passes; ++p) {
            ASSERT_EQ(effect->beginPass(p), RESULT_OK);
            ASSERT_EQ(device->setFvf(fvf), RESULT_OK);
            ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, uint32_t(vertices.size() / 3), vertices.data(),
                                              sizeof(SpriteVertex)),
                      RESULT_OK);
            effect->endPass();
        }
        effect->end();
    }

    // The back buffer is 32 pixels wide, hence the row step. Alpha is masked off, so comparisons
    // are about colour alone.
    uint32_t pixel(uint32_t x, uint32_t y) {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), RESULT_OK);
        return pixels[size_t(y) * 32 + x] & 0xFFFFFFu;
    }

    // With identity matrices, positions are clip coordinates: -1 to 1 spans the whole target and z
    // is the depth itself.
    void setMatrices(const Matrix& viewInv = Matrix()) {
        effect->setMatrix(effect->getParameterByName("g_View"), Matrix());
        effect->setMatrix(effect->getParameterByName("g_ViewInv"), viewInv);
        effect->setMatrix(effect->getParameterByName("g_Projection"), Matrix());
    }

    platform::gfx::Effect* effect = nullptr;
    std::shared_ptr<Texture> textures[8];
    uint32_t colors[8] = {};
};

TEST_F(SpriteEffectTest, HasTheBatchersTechniquesAndParameters) {
    for (const char* name : {"Render2D", "Render2DAlpha", "Render3D", "Render3DAlpha", "Render3DAlphaTest"})
        EXPECT_TRUE(effect->getTechniqueByName(name)) << name;
    for (const char* name : {"g_View", "g_ViewInv", "g_Projection", "g_Textur0", "g_Textur7"})
        EXPECT_TRUE(effect->getParameterByName(name)) << name;
    int32_t slots = 0;
    EXPECT_TRUE(
        effect->getTechniqueDesc(effect->getTechniqueByName("Render2D"))->annotations.getInt("TEX_COUNT", slots));
    EXPECT_EQ(slots, 8);
}

// Eight strips of four pixels go out in one draw call, so the choice of texture has to come from
// the vertices and not from a change of state between draws.
TEST_F(SpriteEffectTest, Render2DPicksTheTextureOfEachVertexSlot) {
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    std::vector<SpriteVertex> vertices;
    for (int i = 0; i < 8; ++i) {
        auto q = quad(float(i * 4), 0, float(i * 4 + 4), 16, 0, float(i));
        vertices.insert(vertices.end(), q.begin(), q.end());
    }
    draw("Render2D", kFvf2D, vertices);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(pixel(i * 4 + 1, 8), colors[i] & 0xFFFFFFu) << i;
    EXPECT_EQ(device->getRenderState(RS_ALPHABLENDENABLE), 0u);
}

TEST_F(SpriteEffectTest, Render2DAlphaBlendsAndSkipsTransparentPixels) {
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    textures[0] = solid(0x80FF0000u);  // half red
    textures[1] = solid(0x00FFFFFFu);  // transparent white
    auto a = quad(0, 0, 16, 16, 0, 0);
    auto b = quad(16, 0, 32, 16, 0, 1);
    a.insert(a.end(), b.begin(), b.end());
    draw("Render2DAlpha", kFvf2D, a);
    uint32_t blended = pixel(4, 4);
    // Alpha 0x80 is 128 / 255 = 0.502, so red becomes 128 and the blue behind it 255 * 0.498 =
    // 127. The tolerance covers rounding in the driver.
    EXPECT_NEAR(int(blended >> 16), 128, 2);
    EXPECT_NEAR(int(blended & 255), 127, 2);
    EXPECT_EQ(pixel(20, 4), 0x0000FFu);
    // The vertex colour modulates the texture.
    textures[2] = solid(0xFFFFFFFFu);
    draw("Render2DAlpha", kFvf2D, quad(0, 0, 32, 16, 0, 2, 0xFF00FF00u));
    EXPECT_EQ(pixel(10, 10), 0x00FF00u);
}

// The near quad is drawn first and the far one over the full width, so without the depth test the
// left half would show slot 5.
TEST_F(SpriteEffectTest, Render3DUsesTheMatricesAndTheDepthBuffer) {
    setMatrices();
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // Near quad with slot 3 over the left half, then a far one over all.
    auto nearQuad = quad(-1, -1, 0, 1, 0.25f, 3);
    draw("Render3D", kFvf3D, nearQuad);
    draw("Render3D", kFvf3D, quad(-1, -1, 1, 1, 0.75f, 5));
    EXPECT_EQ(pixel(4, 8), colors[3] & 0xFFFFFFu);
    EXPECT_EQ(pixel(28, 8), colors[5] & 0xFFFFFFu);

    // g_ViewInv turns a quad about its centre (billboards): a wide flat quad
    // turned by 90 degrees stands upright.
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    setMatrices(platform::math::matrixRotationZ(float(M_PI / 2)));
    // The quad is 16 pixels wide and 2 high about pixel (8, 8). Turned, it covers columns 6 to 9
    // and rows 4 to 11, so (1, 8) goes black while (8, 4) and (8, 11) are filled.
    draw("Render3D", kFvf3D, quad(-1, -0.125f, 0, 0.125f, 0.5f, 1));
    EXPECT_EQ(pixel(1, 8), 0u);
    EXPECT_EQ(pixel(8, 4), colors[1] & 0xFFFFFFu);
    EXPECT_EQ(pixel(8, 11), colors[1] & 0xFFFFFFu);
}

TEST_F(SpriteEffectTest, Render3DAlphaBlendsWithoutWritingDepth) {
    setMatrices();
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    textures[0] = solid(0x80FFFFFFu);
    draw("Render3DAlpha", kFvf3D, quad(-1, -1, 1, 1, 0.25f, 0));
    EXPECT_NEAR(int(pixel(8, 8) & 255), 128, 2);
    // Nothing was written to depth: a farther opaque quad still lands.
    draw("Render3D", kFvf3D, quad(-1, -1, 1, 1, 0.75f, 4));
    EXPECT_EQ(pixel(8, 8), colors[4] & 0xFFFFFFu);
}

// A pixel of alpha 0xC0 must come out as full green; blending over black would leave about 192.
// The far quad at the end shows on the left, so the cut-out pixels wrote no depth either.
TEST_F(SpriteEffectTest, Render3DAlphaTestCutsOutAndWritesDepth) {
    setMatrices();
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    textures[0] = solid(0x40FF0000u);  // below the reference: cut out
    textures[1] = solid(0xC000FF00u);  // above: drawn opaque
    auto a = quad(-1, -1, 0, 1, 0.25f, 0);
    auto b = quad(0, -1, 1, 1, 0.25f, 1);
    a.insert(a.end(), b.begin(), b.end());
    draw("Render3DAlphaTest", kFvf3D, a);
    EXPECT_EQ(pixel(4, 8), 0u);
    EXPECT_EQ(pixel(28, 8), 0x00FF00u);
    // Depth was written where the quad was drawn.
    draw("Render3D", kFvf3D, quad(-1, -1, 1, 1, 0.75f, 6));
    EXPECT_EQ(pixel(4, 8), colors[6] & 0xFFFFFFu);
    EXPECT_EQ(pixel(28, 8), 0x00FF00u);
}

}  // namespace
}  // namespace effecttest
