// The engine's sprite renderers on the device interface's device, drawing
// through the shipped "Sprite" effect: the batcher's batch rules, texture
// groups, the ring buffer, sorting and culling, and the D3DX renderer's
// nesting. Pixels are read back from the 640 x 480 back buffer.

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

#include <unistd.h>

#include "engine/core/config_format.h"
#include "engine/core/file.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/textures/texture_2d.h"
#include "testing/gl_engine_device.h"
#include "platform/gfx/sprite.h"
#include "platform/math/matrix.h"
#include "platform/os/folders.h"

namespace resourcetest {
namespace {

using namespace Orvo;
using platform::gfx::Rect;
using platform::math::Vector2;
using platform::math::Vector3;
namespace gfx = platform::gfx;

// Drives the sprite batcher and the D3DX renderer on a real device and judges them by pixels,
// return values and the batcher's counters. SetUp mounts a folder of its own and the archive,
// loads the effect, hands it to the batcher and clears the buffers; draw queues one sprite between
// Begin and End, and the queue normally reaches the screen at End. The draw count and write
// position run on from batch to batch, so tests mostly compare differences. This width is also the
// row step: pixel (x, y) is at y * 640 + x.
constexpr uint32_t WIDTH = 640;

class SpriteBatchTest : public EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the lines below would go on with a device that may not exist.
        if (HasFatalFailure()) return;
        static std::atomic<int> counter{0};
        // The process id keeps parallel runs apart and the counter keeps tests within one process
        // apart, so no test finds another's shader file.
        folder = std::filesystem::temp_directory_path() /
                 ("orvo-sprites-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder / "fx");
        // The file system is shared by the whole process, so it is emptied before this test's
        // folder and archive go in. The default order is built after the archive has been added.
        resetFileSystem();
        searchFolders().push_back(platform::os::fromNativePath(folder.string()));
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        ASSERT_TRUE(run.has_value());
        getFileSystem().addGOB(new GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        getFileSystem().buildDefaultOrder(0);
        EffectManager::setCacheUse(false);
        XMLNode root;
        ASSERT_TRUE(loadConfig(root, L"data\\FX\\effecte.fxf", CONFIG_SOURCE_FILE));
        EffectManager::getInstance().loadEffects(root);
        effect = EffectManager::getInstance().getEffect(L"Sprite");
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->getD3DXEffect(), nullptr);
        sprites = D3DInterface::getInstance().getEngineSprites();
        ASSERT_NE(sprites, nullptr);
        batcher = sprites->getSprite();
        ASSERT_TRUE(batcher->hasDeviceObjects());
        // Begin without an effect argument uses this one and fails if none is set, as BatchRules
        // shows.
        batcher->setEffect(effect);
        clear();
    }

    // The base goes first, then the effects, then the file system they were loaded through, and
    // the folder last. The error_code form of remove_all does not throw, so a leftover file cannot
    // fail a test.
    void TearDown() override {
        EngineDeviceTest::TearDown();
        EffectManager::resetForTests();
        resetFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The shipped effect without the TEX_COUNT annotation (four slots).
    Effect* fourSlotEffect() {
        // Reads the shipped shader through the file system, cuts the annotation out of its text
        // and loads the result under a second name, so the two effects differ in nothing else. The
        // copy goes to the test's own folder, which SetUp made a search folder.
        File source(L"fx");
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(source.open(L"data\\FX\\sprite.fx", getFileSystem().findOrder(L"DEFAULT")));
        EXPECT_TRUE(source.readAll(bytes));
        std::string text(bytes.begin(), bytes.end());
        const std::string annotated = "technique Render2D < int TEX_COUNT = 8; >";
        const size_t at = text.find(annotated);
        EXPECT_NE(at, std::string::npos);
        // Replacing at npos would throw out_of_range; with the guard, the expectation above
        // reports the missing text.
        if (at != std::string::npos) text.replace(at, annotated.size(), "technique Render2D");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before loadEffects opens it.
        std::ofstream(folder / "fx" / "sprite4.fx", std::ios::binary) << text;
        XMLNode root;
        EXPECT_TRUE(loadConfigText(
            root, LR"(<EFFECTS><EFFECT NAME="Sprite4"><FILE FILENAME="fx\sprite4.fx"/></EFFECT></EFFECTS>)"));
        EffectManager::getInstance().loadEffects(root);
        Effect* four = EffectManager::getInstance().getEffect(L"Sprite4");
        EXPECT_NE(four, nullptr);
        return four;
    }

    // Depth goes to the far value 1 and stencil to 0 as well as the colour, so nothing an earlier
    // case left there can hide a later draw.
    void clear(uint32_t argb = 0xFF000000u) {
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, argb, 1.0f, 0);
    }
    // Expects w * h colours in rows from the top. Rows are copied one by one because the pitch of
    // a locked texture may be larger than w * 4 bytes.
    DeviceTexturePtr makeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
        DeviceTexturePtr t;
        EXPECT_EQ(device->createTexture(w, h, 1, 0, gfx::FMT_A8R8G8B8, gfx::POOL_MANAGED, t), 0);
        gfx::LockedRect locked;
        EXPECT_EQ(t->lockRect(0, locked, nullptr, 0), 0);
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, &argb[size_t(y) * w], w * 4);
        EXPECT_EQ(t->unlockRect(0), 0);
        return t;
    }
    DeviceTexturePtr solid(uint32_t argb, uint32_t w = 1, uint32_t h = 1) {
        return makeTexture(w, h, std::vector<uint32_t>(size_t(w) * h, argb));
    }
    // Draws the whole texture unscaled and unturned with its corner at (x, y), on the batcher
    // unless another renderer is given. The result is the renderer's own: false when it refused or
    // culled the sprite.
    bool draw(const DeviceTexturePtr& t, float x, float y, uint32_t argb = 0xFFFFFFFFu, BaseSprite* on = nullptr) {
        const Rect source{0, 0, int32_t(t->width()), int32_t(t->height())};
        const Vector2 at{x, y};
        return (on ? on : batcher)->DrawSprite2D(t, &source, nullptr, nullptr, 0.0f, &at, &argb);
    }
    // Copies the whole back buffer, alpha included. Fetch it once when checking many pixels, since
    // pixel below reads it again on each call.
    std::vector<uint32_t> pixels() {
        std::vector<uint32_t> out;
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), out), 0);
        return out;
    }
    uint32_t pixel(uint32_t x, uint32_t y) { return pixels()[size_t(y) * WIDTH + x] & 0xFFFFFFu; }

    std::filesystem::path folder;
    Effect* effect = nullptr;
    // The D3DX renderer, which also hands out the batcher below. Neither pointer is deleted here.
    EngineSprites* sprites = nullptr;
    Sprite* batcher = nullptr;
};

// Texel and pixel must line up exactly: half a pixel of offset would mix neighbours or shift the
// picture. The texels are opaque, so blending must leave them unchanged too.
TEST_F(SpriteBatchTest, OneToOneBlitMatchesTexelsExactly) {
    std::vector<uint32_t> texels(8 * 4);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | (i * 8) << 16 | (255 - i * 8) << 8 | (i % 3) * 100;
    auto texture = makeTexture(8, 4, texels);
    for (BaseSprite* renderer : {static_cast<BaseSprite*>(batcher), static_cast<BaseSprite*>(sprites)}) {
        for (uint32_t flags : {0u, uint32_t(D3DXSPRITE_ALPHABLEND)}) {
            SCOPED_TRACE(flags);
            clear();
            ASSERT_TRUE(renderer->Begin(flags));
            ASSERT_TRUE(draw(texture, 10, 5, 0xFFFFFFFFu, renderer));
            renderer->End();
            auto p = pixels();
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 8; ++x)
                    ASSERT_EQ(p[(y + 5) * WIDTH + x + 10], texels[y * 8 + x]) << x << "," << y;
            // One pixel just outside each edge, in the order left, above, below, right. The sprite
            // covers columns 10 to 17 and rows 5 to 8.
            EXPECT_EQ(p[5 * WIDTH + 9], 0xFF000000u);
            EXPECT_EQ(p[4 * WIDTH + 10], 0xFF000000u);
            EXPECT_EQ(p[9 * WIDTH + 10], 0xFF000000u);
            EXPECT_EQ(p[5 * WIDTH + 18], 0xFF000000u);
        }
    }
}

TEST_F(SpriteBatchTest, AlphaBlendBlendsAndDiscardsAlphaZero) {
    auto texture = makeTexture(3, 1, {0x00FF0000u, 0x80FFFFFFu, 0xFF00FF00u});
    // What a clip shape does: stencil written only where pixels are drawn.
    ASSERT_TRUE(batcher->Begin(D3DXSPRITE_ALPHABLEND));
    // The states are set after Begin, which captures the old ones, and are in force when End draws
    // the queue. End then puts the captured states back, so the stencil test does not leak into
    // the next batch.
    device->setRenderState(gfx::RS_STENCILENABLE, 1);
    device->setRenderState(gfx::RS_STENCILFUNC, gfx::CMP_ALWAYS);
    device->setRenderState(gfx::RS_STENCILPASS, gfx::STENCILOP_REPLACE);
    device->setRenderState(gfx::RS_STENCILREF, 1);
    ASSERT_TRUE(draw(texture, 4, 4));
    batcher->End();
    EXPECT_EQ(device->getRenderState(gfx::RS_STENCILENABLE), 0u);  // restored
    EXPECT_EQ(pixel(4, 4), 0u);
    const uint32_t half = pixel(5, 4);
    EXPECT_NEAR(int(half & 255), 128, 2);
    EXPECT_EQ(pixel(6, 4), 0x00FF00u);

    ASSERT_TRUE(batcher->Begin(0));
    device->setRenderState(gfx::RS_STENCILENABLE, 1);
    device->setRenderState(gfx::RS_STENCILFUNC, gfx::CMP_EQUAL);
    device->setRenderState(gfx::RS_STENCILPASS, gfx::STENCILOP_KEEP);
    device->setRenderState(gfx::RS_STENCILREF, 1);
    // This large sprite shows only where the stencil is 1, under the texels of alpha 0x80 and
    // 0xFF. Had the alpha-0 texel been blended instead of discarded, the first pixel would look
    // the same but carry a 1 and turn blue here. Pixel (7, 4) was never covered.
    ASSERT_TRUE(draw(solid(0xFF0000FFu, 16, 16), 0, 0));
    batcher->End();
    EXPECT_EQ(pixel(4, 4), 0u);  // the alpha-0 texel left no stencil
    EXPECT_EQ(pixel(5, 4), 0x0000FFu);
    EXPECT_EQ(pixel(6, 4), 0x0000FFu);
    EXPECT_EQ(pixel(7, 4), 0u);
}

TEST_F(SpriteBatchTest, TransformsScaleTurnAndMove) {
    auto red = solid(0xFFFF0000u, 2, 1);
    ASSERT_TRUE(batcher->Begin(0));
    const Rect source{0, 0, 2, 1};
    // 2 x 1 texels at scale 3 are 6 x 3 pixels, so from (1, 1) the sprite fills columns 1 to 6 and
    // rows 1 to 3.
    const Vector2 scale{3, 3}, at{1, 1};
    ASSERT_TRUE(batcher->DrawSprite2D(red, &source, &scale, nullptr, 0.0f, &at, nullptr));
    // Turned by 90 degrees about its own corner at (20, 2).
    const Vector2 turnAt{20, 2}, centre{0, 0};
    // A quarter turn sends the width of 2 downwards and the height of 1 to the left, so the sprite
    // fills column 19 in rows 2 and 3, and (20, 2) itself stays black.
    ASSERT_TRUE(batcher->DrawSprite2D(red, &source, nullptr, &centre, std::numbers::pi_v<float> / 2, &turnAt, nullptr));
    batcher->End();
    EXPECT_EQ(pixel(1, 1), 0xFF0000u);
    EXPECT_EQ(pixel(6, 3), 0xFF0000u);
    EXPECT_EQ(pixel(7, 3), 0u);
    EXPECT_EQ(pixel(6, 4), 0u);
    EXPECT_EQ(pixel(19, 2), 0xFF0000u);
    EXPECT_EQ(pixel(19, 3), 0xFF0000u);
    EXPECT_EQ(pixel(19, 4), 0u);
    EXPECT_EQ(pixel(20, 2), 0u);
}

TEST_F(SpriteBatchTest, BatchRules) {
    auto red = solid(0xFFFF0000u);
    const Rect source{0, 0, 1, 1};
    EXPECT_FALSE(draw(red, 0, 0));  // before Begin
    // A world-space quad queues outside a batch; Begin drops it.
    EXPECT_TRUE(batcher->drawTransformed(red, &source, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(batcher->get3DList().size(), 1u);
    ASSERT_TRUE(batcher->Begin(D3DXSPRITE_ALPHABLEND));
    EXPECT_TRUE(batcher->get3DList().empty());
    // A second Begin fails and leaves the open batch as it was.
    ASSERT_TRUE(draw(red, 2, 2));
    EXPECT_FALSE(batcher->Begin(0));
    EXPECT_TRUE(batcher->isInBegin());
    EXPECT_EQ(batcher->getBatchFlags(), uint32_t(D3DXSPRITE_ALPHABLEND));
    // The sprite queued before the refused Begin is still there, whereas a Begin that succeeds
    // empties the lists.
    EXPECT_EQ(batcher->get2DList().size(), 1u);
    // Missing texture or source: nothing queued.
    EXPECT_FALSE(batcher->DrawSprite2D(nullptr, &source, nullptr, nullptr, 0, nullptr, nullptr));
    EXPECT_FALSE(batcher->DrawSprite2D(red, nullptr, nullptr, nullptr, 0, nullptr, nullptr));
    EXPECT_FALSE(batcher->drawTransformed(red, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    // The count is unchanged from before the three refused calls, so a refusal leaves nothing half
    // queued behind.
    EXPECT_EQ(batcher->get2DList().size(), 1u);
    // End reports false even after a successful flush.
    EXPECT_FALSE(batcher->End());
    EXPECT_EQ(pixel(2, 2), 0xFF0000u);
    EXPECT_FALSE(batcher->isInBegin());
    EXPECT_FALSE(draw(red, 0, 0));  // after End
    EXPECT_FALSE(batcher->End());

    // Without any effect Begin fails.
    batcher->setEffect(nullptr);
    EXPECT_FALSE(batcher->Begin(0));
    EXPECT_TRUE(batcher->Begin(0, effect));  // one passed in works
    batcher->End();
}

TEST_F(SpriteBatchTest, BeginSetsTheRenderStatesAndEndRestoresThem) {
    // Both values differ from what Begin sets, so setting and restoring can each be seen.
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_CW);
    device->setRenderState(gfx::RS_ALPHABLENDENABLE, 0);
    ASSERT_TRUE(batcher->Begin(0));
    EXPECT_EQ(device->getRenderState(gfx::RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(device->getRenderState(gfx::RS_SRCBLEND), uint32_t(gfx::BLEND_SRCALPHA));
    EXPECT_EQ(device->getRenderState(gfx::RS_DESTBLEND), uint32_t(gfx::BLEND_INVSRCALPHA));
    EXPECT_EQ(device->getRenderState(gfx::RS_ALPHAFUNC), uint32_t(gfx::CMP_GREATER));
    EXPECT_EQ(device->getRenderState(gfx::RS_CULLMODE), uint32_t(gfx::CULL_NONE));
    batcher->End();
    EXPECT_EQ(device->getRenderState(gfx::RS_CULLMODE), uint32_t(gfx::CULL_CW));
    EXPECT_EQ(device->getRenderState(gfx::RS_ALPHABLENDENABLE), 0u);

    // With this flag Begin leaves the device alone, and the cull mode stays as the caller set it.
    ASSERT_TRUE(batcher->Begin(D3DXSPRITE_DONOTMODIFY_RENDERSTATE));
    EXPECT_EQ(device->getRenderState(gfx::RS_CULLMODE), uint32_t(gfx::CULL_CW));
    batcher->End();
    // Without saving, End applies the block of an earlier capture.
    ASSERT_TRUE(batcher->Begin(D3DXSPRITE_DONOTSAVESTATE));
    // Begin still changes the states here; the flag skips the capture alone. CULL_CW returns at
    // End because the batches before this one captured that value.
    EXPECT_EQ(device->getRenderState(gfx::RS_CULLMODE), uint32_t(gfx::CULL_NONE));
    batcher->End();
    EXPECT_EQ(device->getRenderState(gfx::RS_CULLMODE), uint32_t(gfx::CULL_CW));
}

// A sprite that just touches an edge is kept, one beyond it is dropped and its draw returns false.
// With 8 pixels of width, x = -8 ends exactly at 0, while x = -8.5 ends at -0.5; on the right, 640
// is kept and 641 is not.
TEST_F(SpriteBatchTest, CullingDropsSpritesOutsideTheRenderTarget) {
    auto red = solid(0xFFFF0000u, 8, 8);
    ASSERT_TRUE(batcher->Begin(SPRITE_CULLING));
    const struct {
        float x, y;
        bool queued;
    } cases[] = {
        {-8, 0, true},                       // touches the left edge
        {-8.5f, 0, false}, {640, 10, true},  // touches the right edge
        {641, 10, false},  {10, -8, true},  {10, 480, true}, {10, 489, false}, {-100, -100, false}, {300, 200, true},
    };
    size_t queued = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(draw(red, c.x, c.y), c.queued);
        queued += c.queued;
        EXPECT_EQ(batcher->get2DList().size(), queued);
    }
    // A rotated sprite is culled by its bounding box.
    const Rect source{0, 0, 8, 8};
    // The position lies left of the target, but the turned square still reaches into it, so the
    // sprite has to be queued.
    const Vector2 at{-1, 10};
    EXPECT_TRUE(batcher->DrawSprite2D(red, &source, nullptr, nullptr, std::numbers::pi_v<float> / 4, &at, nullptr));
    batcher->End();
    EXPECT_EQ(pixel(304, 204), 0xFF0000u);
    // Without the flag everything is queued.
    ASSERT_TRUE(batcher->Begin(0));
    EXPECT_TRUE(draw(red, -100, -100));
    batcher->End();
}

TEST_F(SpriteBatchTest, TexturesShareDrawsUpToTheSlotCount) {
    DeviceTexturePtr t[5];
    const uint32_t colours[5] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0x00FFFFu};
    for (int i = 0; i < 5; ++i) t[i] = solid(0xFF000000u | colours[i]);
    // With four slots A, A, B, C, D fill the first group, five quads, and E needs a second. With
    // eight slots the six quads go out in one.
    const int order[6] = {0, 0, 1, 2, 3, 4};  // A, A, B, C, D, E
    struct Case {
        const char* name;
        Effect* effect;
        int32_t slots;
        uint32_t draws;
        // The position moves by the group's quads plus 4: 5 + 4 + 1 + 4 = 14 for two groups, and 6
        // + 4 = 10 for one.
        uint32_t advance;  // write-position advance: each group + 4
    } cases[] = {
        {"four slots", fourSlotEffect(), 4, 2, (5 + 4) + (1 + 4)},
        {"eight slots", effect, 8, 1, 6 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.effect, nullptr);
        clear();
        const uint32_t draws = batcher->getDrawCount(), position = batcher->getWritePosition();
        ASSERT_TRUE(batcher->Begin(0, c.effect));
        // Still 4 after Begin even with the eight-slot effect: the annotation takes effect when
        // the queue is drawn, so the true count can be read after End.
        EXPECT_EQ(batcher->getTextureSlotCount(), 4);
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(draw(t[order[i]], float(i * 2), 0));
        batcher->End();
        EXPECT_EQ(batcher->getTextureSlotCount(), c.slots);
        EXPECT_EQ(batcher->getDrawCount() - draws, c.draws);
        EXPECT_EQ(batcher->getWritePosition() - position, c.advance);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(pixel(i * 2, 0), colours[order[i]]) << i;
    }
}

// Groups of one or two textures are drawn with the technique's one- and
// two-slot forms: each sprite must still show its own texture.
TEST_F(SpriteBatchTest, GroupsOfFewTexturesSampleTheirOwnSlots) {
    // The batcher picks these narrower techniques by name for small groups, so the effect has to
    // provide them.
    gfx::Effect* shader = effect->getD3DXEffect();
    ASSERT_NE(shader, nullptr);
    for (const char* name : {"Render2DOneSlot", "Render2DTwoSlots", "Render2DAlphaOneSlot", "Render2DAlphaTwoSlots",
                             "Render3DOneSlot", "Render3DAlphaTwoSlots", "Render3DAlphaTestOneSlot"})
        EXPECT_TRUE(shader->getTechniqueByName(name)) << name;

    DeviceTexturePtr t[3] = {solid(0xFFFF0000u), solid(0xFF00FF00u), solid(0xFF0000FFu)};
    const uint32_t colours[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    struct Case {
        // Two of the orders do not start with t[0], so a mix-up between the slot in a group and
        // the index in this array would show as a wrong colour.
        const char* name;
        std::vector<int> order;
    } cases[] = {
        {"one texture", {0, 0, 0}},
        {"two textures", {1, 0, 0, 1, 1}},
        {"three textures", {2, 0, 1, 0, 2}},
    };
    for (uint32_t flags : {0u, uint32_t(D3DXSPRITE_ALPHABLEND)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (flags ? ", blended" : ""));
            clear();
            const uint32_t draws = batcher->getDrawCount();
            ASSERT_TRUE(batcher->Begin(flags));
            for (size_t i = 0; i < c.order.size(); ++i) ASSERT_TRUE(draw(t[c.order[i]], float(i * 2), 0));
            batcher->End();
            EXPECT_EQ(batcher->getDrawCount() - draws, 1u);
            for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(pixel(uint32_t(i * 2), 0), colours[c.order[i]]) << i;
        }
    }
    // The technique the batch was begun with is current again afterwards.
    EXPECT_EQ(shader->getCurrentTechnique(), shader->getTechniqueByName("Render2DAlpha"));
}

TEST_F(SpriteBatchTest, ManyTexturesAreSplitIntoGroupsOfEight) {
    std::vector<DeviceTexturePtr> textures;
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 20; ++i) {
        colours.push_back((i * 12 + 10) << 16 | (250 - i * 12) << 8 | (i * 7) % 256);
        textures.push_back(solid(0xFF000000u | colours.back()));
    }
    const uint32_t draws = batcher->getDrawCount();
    ASSERT_TRUE(batcher->Begin(D3DXSPRITE_ALPHABLEND));
    // Twice over, so later groups reuse slots for textures seen before.
    for (uint32_t round = 0; round < 2; ++round)
        for (uint32_t i = 0; i < 20; ++i) ASSERT_TRUE(draw(textures[i], float(i), float(round)));
    batcher->End();
    // The groups take textures 0-7, 8-15, then 16-19 with 0-3 of the second round, then 4-11 and
    // 12-19. The third one mixes both rounds, so slots must be assigned per group and not
    // remembered from earlier ones.
    EXPECT_EQ(batcher->getDrawCount() - draws, 5u);  // 40 quads of 8 distinct textures each
    auto p = pixels();
    for (uint32_t round = 0; round < 2; ++round)
        for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(p[round * WIDTH + i] & 0xFFFFFFu, colours[i]) << i;
}

TEST_F(SpriteBatchTest, RingBufferWrapsAcrossBatches) {
    auto white = solid(0xFFFFFFFFu);
    // The factor is odd, so multiplying is one-to-one in the low 24 bits, and no two quads share a
    // colour. A quad that is lost, doubled or overwritten therefore shows.
    auto colourOf = [](uint32_t k) { return (k * 2654435761u) & 0xFFFFFFu; };
    constexpr uint32_t RING = Orvo::Sprite::RING_QUADS;
    struct Case {
        uint32_t quads;
        uint32_t draws;
        uint32_t position;  // afterwards
    } cases[] = {
        // A full ring from 0: the position RING + 4 wraps to 4.
        {RING + 100, 2, 4 + 100 + 4},
        // From 108: RING - 108 fit before the end, then the rest.
        {RING + RING / 4, 2, (RING + RING / 4 - (RING - 108)) + 4 + 4},
    };
    // Carries on the numbering of the colours, so in the second case vertices left over from the
    // first would not match.
    uint32_t first = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quads);
        clear();
        const uint32_t draws = batcher->getDrawCount();
        ASSERT_TRUE(batcher->Begin(0));
        // Quads are laid row by row, one pixel each, so quad k lands at index k of the pixels and
        // the pixel after the last one must still be black.
        for (uint32_t k = 0; k < c.quads; ++k)
            ASSERT_TRUE(draw(white, float(k % WIDTH), float(k / WIDTH), 0xFF000000u | colourOf(first + k)));
        batcher->End();
        EXPECT_EQ(batcher->getDrawCount() - draws, c.draws);
        EXPECT_EQ(batcher->getWritePosition(), c.position);
        auto p = pixels();
        for (uint32_t k = 0; k < c.quads; ++k) ASSERT_EQ(p[k] & 0xFFFFFFu, colourOf(first + k)) << k;
        EXPECT_EQ(p[c.quads] & 0xFFFFFFu, 0u);
        first += c.quads;
    }
}

TEST_F(SpriteBatchTest, TextureSortIsStable) {
    // Both textures are plain white, so just the vertex colour tells which quad was drawn last at
    // a pixel.
    auto a = solid(0xFFFFFFFFu), b = solid(0xFFFFFFFFu);
    const struct {
        uint32_t flags;
        uint32_t expected;
    } cases[] = {
        {0, 0x0000FFu},                        // last drawn wins
        {D3DXSPRITE_SORT_TEXTURE, 0x00FF00u},  // a, a, then b
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_TRUE(batcher->Begin(c.flags));
        draw(a, 3, 3, 0xFFFF0000u);
        draw(b, 3, 3, 0xFF00FF00u);
        draw(a, 3, 3, 0xFF0000FFu);
        // Quads of one texture keep their order.
        for (uint32_t i = 0; i < 50; ++i) draw(i % 2 ? a : b, 10, 10, 0xFF000000u | (i + 1));
        batcher->End();
        EXPECT_EQ(pixel(3, 3), c.expected);
        EXPECT_EQ(pixel(10, 10), c.flags ? 49u : 50u);
    }
}

TEST_F(SpriteBatchTest, DepthSortOfWorldSpaceQuads) {
    // With the identity view the camera stands at the origin and looks along z, so distances are
    // measured from (0, 0, 0).
    device->setTransform(gfx::TS_VIEW, platform::math::Matrix());
    // Orthographic, so both quads of the plane z = 5 get exactly one depth.
    device->setTransform(gfx::TS_PROJECTION, platform::math::matrixOrthoLH(8.0f, 6.0f, 0.1f, 100.0f));
    auto red = solid(0xFFFF0000u), green = solid(0xFF00FF00u);
    const Rect source{0, 0, 1, 1};
    const Vector3 scale{2, 2, 1};
    // Near (red) and far (green) quads in the plane z = 5, overlapping at the
    // screen's middle; their centres differ only in distance to the camera.
    auto queue = [&](bool redFirst, float redX, float greenX) {
        // The quads are 2 x 2 units, so taking 1 off puts their centres at redX and greenX with y
        // = 0. Red at 0.1 is sqrt(25.01) away and green at -0.3 is sqrt(25.09), which makes green
        // the farther one.
        const Vector3 r{redX - 1, -1, 5}, g{greenX - 1, -1, 5};
        for (int i = 0; i < 2; ++i) {
            const bool isRed = (i == 0) == redFirst;
            ASSERT_TRUE(batcher->drawTransformed(isRed ? red : green, &source, &scale, nullptr, isRed ? &r : &g,
                                                 nullptr, nullptr));
        }
    };
    const uint32_t blend = D3DXSPRITE_ALPHABLEND, test = SPRITE_ALPHATEST;
    // Depth is equal for both quads, so the one drawn last wins. Where sorting is expected, the
    // queue order alone would give the other colour: red queued first would leave green on top,
    // but back to front draws green first and red shows. With equal keys the order of queueing has
    // to decide in both directions.
    const struct Case {
        const char* name;
        uint32_t flags;
        bool redFirst;
        float greenX;
        uint32_t expected;
    } cases[] = {
        {"back to front", blend | D3DXSPRITE_SORT_DEPTH_BACKTOFRONT, true, -0.3f, 0xFF0000u},
        {"back to front with alpha test: unsorted", blend | test | D3DXSPRITE_SORT_DEPTH_BACKTOFRONT, true, -0.3f,
         0x00FF00u},
        {"front to back with alpha test", blend | test | D3DXSPRITE_SORT_DEPTH_FRONTTOBACK, false, -0.3f, 0x00FF00u},
        {"unsorted", blend | test, false, -0.3f, 0xFF0000u},
        {"equal keys keep their order", blend | D3DXSPRITE_SORT_DEPTH_FRONTTOBACK, true, 0.1f, 0x00FF00u},
        {"equal keys keep their order, reversed", blend | D3DXSPRITE_SORT_DEPTH_BACKTOFRONT, false, 0.1f, 0xFF0000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        ASSERT_TRUE(batcher->Begin(c.flags));
        queue(c.redFirst, 0.1f, c.greenX);
        batcher->End();
        EXPECT_EQ(pixel(320, 240), c.expected);
    }
}

TEST_F(SpriteBatchTest, ImmediateDrawsEachSpriteAtOnce) {
    auto red = solid(0xFFFF0000u);
    const uint32_t draws = batcher->getDrawCount();
    ASSERT_TRUE(batcher->Begin(SPRITE_IMMEDIATE));
    ASSERT_TRUE(draw(red, 1, 1));
    // The list is empty and the pixel filled while the batch is still open. End adds no draw of
    // its own, so the count stays at two.
    EXPECT_TRUE(batcher->get2DList().empty());
    EXPECT_EQ(pixel(1, 1), 0xFF0000u);
    ASSERT_TRUE(draw(red, 2, 1));
    batcher->End();
    EXPECT_EQ(batcher->getDrawCount() - draws, 2u);
}

// A lost device takes the buffers with it, so Begin has to refuse until the reset has made new
// ones, and writing starts again at 0. The effect need not be set again, and the texture, from the
// managed pool, can be created after the reset or, as here, kept.
TEST_F(SpriteBatchTest, DeviceLossReleasesAndRebuildsTheBuffers) {
    auto red = solid(0xFFFF0000u);
    ASSERT_TRUE(batcher->Begin(0));
    draw(red, 0, 0);
    batcher->End();
    EXPECT_NE(batcher->getWritePosition(), 0u);
    D3DInterface::getInstance().onDeviceLost();
    EXPECT_FALSE(batcher->hasDeviceObjects());
    EXPECT_FALSE(batcher->Begin(0));
    D3DInterface::getInstance().onDeviceReset();
    EXPECT_TRUE(batcher->hasDeviceObjects());
    EXPECT_EQ(batcher->getWritePosition(), 0u);
    ASSERT_TRUE(batcher->Begin(0));
    EXPECT_TRUE(draw(red, 5, 5));
    batcher->End();
    EXPECT_EQ(pixel(5, 5), 0xFF0000u);
}

TEST_F(SpriteBatchTest, DrawModesThroughTheRenderers) {
    // 2 x 1: red, green. REPEAT on both axes over 5 x 2 pixels at (10, 10).
    auto texture = makeTexture(2, 1, {0xFFFF0000u, 0xFF00FF00u});
    const Rect source{0, 0, 2, 1};
    for (BaseSprite* renderer : {static_cast<BaseSprite*>(batcher), static_cast<BaseSprite*>(sprites)}) {
        clear();
        // The rectangle gives edges, 5 x 2 pixels, while the record below gives a position and a
        // size. REPEAT lays two whole tiles across and cuts a third to one texel, hence red at
        // both ends.
        const FRect target(10, 10, 15, 12);
        ASSERT_TRUE(renderer->Begin(0));
        EXPECT_TRUE(renderer->drawD3DTextureInRect(texture, &source, &target, SDP_REPEAT, SDP_REPEAT, nullptr));
        const SpriteDrawParams params({20, 20}, {8, 1}, 0.0f, {0, 0}, 0);
        EXPECT_TRUE(renderer->drawD3DTexture(texture, &source, &params, SDP_SCALE, SDP_SCALE, nullptr));
        EXPECT_FALSE(renderer->drawD3DTexture(texture, nullptr, &params, SDP_SCALE, SDP_SCALE, nullptr));
        EXPECT_FALSE(renderer->drawD3DTextureInRect(nullptr, &source, &target, SDP_SCALE, SDP_SCALE, nullptr));
        renderer->End();
        auto p = pixels();
        const uint32_t expected[5] = {0xFF0000u, 0x00FF00u, 0xFF0000u, 0x00FF00u, 0xFF0000u};
        for (uint32_t y = 10; y < 12; ++y)
            for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(p[y * WIDTH + 10 + x] & 0xFFFFFFu, expected[x]) << x << "," << y;
        // SCALE stretches 2 texels over 8 pixels.
        EXPECT_EQ(p[20 * WIDTH + 21] & 0xFFFFFFu, 0xFF0000u);
        // Two texels over 8 pixels put the colour change at x = 24. Columns 21 and 26 are far
        // enough from it for filtering not to matter.
        EXPECT_EQ(p[20 * WIDTH + 26] & 0xFFFFFFu, 0x00FF00u);
    }
}

// A null source stands for the texture's whole rectangle in these forms, unlike the device-texture
// forms, which refuse it. A null texture is refused in both.
TEST_F(SpriteBatchTest, TextureObjectFormsUseTheTexturesRectangle) {
    Texture2D* texture = new Texture2D();
    ASSERT_TRUE(texture->create(2, 1, 1, 0, gfx::FMT_A8R8G8B8, gfx::POOL_MANAGED));
    std::shared_ptr<gfx::Texture> deviceTexture = *texture->getD3DTexture();
    ASSERT_NE(deviceTexture, nullptr);
    gfx::LockedRect locked;
    ASSERT_EQ(deviceTexture->lockRect(0, locked, nullptr, 0), 0);
    const uint32_t texels[2] = {0xFFFF0000u, 0xFF00FF00u};
    std::memcpy(locked.bits, texels, sizeof texels);
    ASSERT_EQ(deviceTexture->unlockRect(0), 0);
    for (BaseSprite* renderer : {static_cast<BaseSprite*>(batcher), static_cast<BaseSprite*>(sprites)}) {
        clear();
        ASSERT_TRUE(renderer->Begin(0));
        const SpriteDrawParams params({4, 4}, {2, 1}, 0.0f, {0, 0}, 0);
        EXPECT_TRUE(renderer->drawTexture(texture, nullptr, &params, SDP_SCALE, SDP_SCALE, nullptr));
        EXPECT_FALSE(renderer->drawTexture(nullptr, nullptr, &params, SDP_SCALE, SDP_SCALE, nullptr));
        // A single CLAMP piece reports its draw; centred in 4 x 3: at (11, 9).
        const FRect target(10, 8, 14, 11);
        EXPECT_TRUE(renderer->drawTextureInRect(texture, nullptr, &target, SDP_CLAMP, SDP_CLAMP, nullptr));
        const Vector2 at{20, 20};
        EXPECT_TRUE(renderer->drawTexture2D(texture, nullptr, nullptr, nullptr, 0.0f, &at, nullptr));
        renderer->End();
        EXPECT_EQ(pixel(4, 4), 0xFF0000u);
        EXPECT_EQ(pixel(5, 4), 0x00FF00u);
        EXPECT_EQ(pixel(11, 9), 0xFF0000u);
        EXPECT_EQ(pixel(12, 9), 0x00FF00u);
        EXPECT_EQ(pixel(10, 9), 0u);
        EXPECT_EQ(pixel(21, 20), 0x00FF00u);
    }
    // A world-space quad from the texture object fills in the rectangle.
    ASSERT_TRUE(batcher->Begin(0));
    EXPECT_TRUE(batcher->drawTexture2DTransformed(texture, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(batcher->get3DList().size(), 1u);
    // Vertex 3 is the corner opposite the origin of the texture, so coordinates of 1 show that the
    // full rectangle was filled in.
    EXPECT_EQ(batcher->get3DList()[0].vertices[3].u, 1.0f);
    EXPECT_EQ(batcher->get3DList()[0].vertices[3].v, 1.0f);
    EXPECT_FALSE(batcher->drawTexture2DTransformed(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    batcher->End();
    texture->release();
}

// Begin and End are counted, and the underlying sprite is opened by the outermost Begin and closed
// by the matching End. The flags of an inner Begin are dropped, so code that nests has to live
// with those of the outer batch.
TEST_F(SpriteBatchTest, D3DXRendererNestsBeginAndEnd) {
    auto red = solid(0xFFFF0000u);
    EXPECT_FALSE(sprites->isInBegin());
    ASSERT_TRUE(sprites->Begin(D3DXSPRITE_ALPHABLEND));
    ASSERT_TRUE(sprites->Begin(0));  // counted only
    EXPECT_EQ(sprites->getNesting(), 2);
    EXPECT_EQ(sprites->getBeginFlags(), uint32_t(D3DXSPRITE_ALPHABLEND));
    auto* platformSprite = sprites->getD3DXSprite()->get();
    ASSERT_NE(platformSprite, nullptr);
    EXPECT_EQ(platformSprite->flags(), uint32_t(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_DO_NOT_ADDREF_TEXTURE));
    ASSERT_TRUE(draw(red, 1, 1, 0xFFFFFFFFu, sprites));
    EXPECT_FALSE(sprites->End());  // inner End: still open
    EXPECT_TRUE(sprites->isInBegin());
    // The sprite is still waiting: an inner End does not flush, and the pixel appears after the
    // outer one.
    EXPECT_EQ(pixel(1, 1), 0u);
    EXPECT_TRUE(sprites->End());
    EXPECT_FALSE(sprites->isInBegin());
    EXPECT_EQ(pixel(1, 1), 0xFF0000u);
    EXPECT_FALSE(sprites->End());  // nothing open
    EXPECT_FALSE(draw(red, 1, 1, 0xFFFFFFFFu, sprites));

    // Suspending closes the batch (drawing what it holds) and resuming
    // reopens it at the same depth, once.
    ASSERT_TRUE(sprites->Begin(0));
    ASSERT_TRUE(sprites->Begin(0));
    ASSERT_TRUE(draw(red, 3, 3, 0xFFFFFFFFu, sprites));
    // Suspending must close the underlying sprite although the depth is 2, and remember that
    // depth, so the two End calls after resuming still match their Begins.
    sprites->suspendBatch();
    EXPECT_FALSE(sprites->isInBegin());
    EXPECT_EQ(pixel(3, 3), 0xFF0000u);
    sprites->resumeBatch();
    EXPECT_EQ(sprites->getNesting(), 2);
    EXPECT_TRUE(platformSprite->isInBegin());
    EXPECT_FALSE(sprites->End());
    EXPECT_TRUE(sprites->End());
    // The remembered depth was used up by the first resume, so a second one must not open a batch
    // that nobody would close.
    sprites->resumeBatch();
    EXPECT_FALSE(sprites->isInBegin());
    sprites->suspendBatch();  // nothing open: nothing to do
    EXPECT_FALSE(sprites->isInBegin());
}

TEST_F(SpriteBatchTest, D3DXRendererWithoutItsSpriteObjectRefuses) {
    // The constructor does not make the sprite object, init does. Until then Begin and End return
    // false, so a failed init is not followed by drawing.
    D3DXSprite fresh(&D3DInterface::getInstance());
    EXPECT_FALSE(fresh.Begin(0));
    EXPECT_FALSE(fresh.End());
    ASSERT_TRUE(fresh.init());
    EXPECT_TRUE(fresh.Begin(0));
    EXPECT_TRUE(fresh.End());
}

}  // namespace
}  // namespace resourcetest

namespace resourcetest {
namespace {

// The batch holds one reference per texture in a row, not one per quad: a
// texture its caller lets go of while queued must still be drawn.
TEST_F(SpriteBatchTest, QueuedSpritesKeepTheirTexturesAliveUntilDrawn) {
    const uint32_t colours[12] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0x00FFFFu, 0xFF00FFu,
                                  0x800000u, 0x008000u, 0x000080u, 0x808000u, 0x008080u, 0x800080u};
    // Weak pointers watch the textures without keeping them alive, so what survives does so
    // through the batch.
    std::vector<std::weak_ptr<gfx::Texture>> watched;
    ASSERT_TRUE(batcher->Begin(0));
    // Twelve textures, more than the ones a quad is matched against, each
    // drawn twice in a row and then again later, and only referenced here.
    for (uint32_t round = 0; round < 2; ++round) {
        for (uint32_t i = 0; i < 12; ++i) {
            // In the second round the texture can be had again just because the queue still holds
            // it. By then, other textures have been queued since its first use, so the reference
            // must not depend on it being the latest.
            DeviceTexturePtr t = round == 0 ? solid(0xFF000000u | colours[i]) : watched[i].lock();
            ASSERT_NE(t, nullptr);
            if (round == 0) watched.push_back(t);
            ASSERT_TRUE(draw(t, float(i), float(round * 2)));
            ASSERT_TRUE(draw(t, float(i), float(round * 2 + 1)));
        }
    }
    // A world-space quad holds its texture as well.
    {
        // The local pointer ends with this block, which leaves the queued quad as the holder when
        // the check below runs.
        DeviceTexturePtr t = solid(0xFFFFFFFFu);
        watched.push_back(t);
        const Rect source{0, 0, 1, 1};
        ASSERT_TRUE(batcher->drawTransformed(t, &source, nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    // Checked before End, since drawing the queue may let the textures go.
    for (const auto& w : watched) EXPECT_FALSE(w.expired());
    batcher->End();
    const std::vector<uint32_t> p = pixels();
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(p[row * WIDTH + i] & 0xFFFFFFu, colours[i]) << i << "," << row;
}

}  // namespace
}  // namespace resourcetest
