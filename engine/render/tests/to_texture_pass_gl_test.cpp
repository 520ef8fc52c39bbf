// The to-texture pass on a device: a texture of powers of two whose top-left
// part is cleared to white and drawn into, read back; its targets follow
// use and device resets.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/to_texture_pass.h"
#include "pass_scene_fixture.h"
#include "platform/gfx/texture.h"

namespace {

namespace gfx = platform::gfx;

class ToTexturePassGlTest : public rendertest::PassSceneTest {
protected:
    uint32_t texel(const Orvo::RenderPassToTexture& pass, uint32_t x, uint32_t y) {
        gfx::LockedRect locked;
        const std::shared_ptr<gfx::Texture>& texture = pass.getTargetTexture();
        EXPECT_EQ(texture->lockRect(0, locked, nullptr, gfx::LOCK_READONLY), gfx::RESULT_OK);
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(locked.bits) + y * uint32_t(locked.pitch) + x * 4, 4);
        texture->unlockRect(0);
        return value;
    }
};

TEST_F(ToTexturePassGlTest, DrawsIntoTheTopLeftOfATextureOfPowersOfTwo) {
    // Straight ahead, small enough to leave the picture's corners white.
    block(L"Kiste", 0xff204080u, {0, 0, 4});
    auto* pass = this->pass<Orvo::RenderPassToTexture>(
        L"<RENDERPASS NAME=\"Bild\" TECHNIQUE=\"T_MASK\" SIZE_TEXTURE=\"300 200\"/>");
    manager->setSceneGraph(graph.get());
    EXPECT_FALSE(pass->areTargetsReady());
    pass->beginUse();
    ASSERT_TRUE(pass->areTargetsReady());
    const std::shared_ptr<gfx::Texture> texture = pass->getTargetTexture();
    EXPECT_EQ(texture->width(), 512u);
    EXPECT_EQ(texture->height(), 256u);
    EXPECT_EQ(texture->format(), gfx::FMT_A8R8G8B8);
    EXPECT_TRUE(texture->usage() & gfx::USAGE_AUTOGENMIPMAP);
    EXPECT_EQ(pass->getTargetViewport().width, 300u);
    EXPECT_EQ(pass->getTargetViewport().height, 200u);

    device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
    const gfx::Viewport before = device->getViewport();
    device->beginScene();
    pass->render(camera);
    EXPECT_TRUE(device->inScene());
    device->endScene();
    EXPECT_EQ(device->getViewport(), before);
    // The back buffer was not touched.
    EXPECT_EQ(centre(), 0xff000000u);

    EXPECT_EQ(texel(*pass, 150, 100), 0xff204080u);
    EXPECT_EQ(texel(*pass, 2, 2), 0xffffffffu);
    EXPECT_EQ(texel(*pass, 297, 197), 0xffffffffu);
    // Beyond the picture nothing was cleared or drawn.
    EXPECT_NE(texel(*pass, 400, 100), 0xffffffffu);
    EXPECT_NE(texel(*pass, 150, 230), 0xffffffffu);

    // Out of use the texture goes; in use again it comes back.
    pass->endUse();
    EXPECT_FALSE(pass->areTargetsReady());
    EXPECT_EQ(pass->getTargetTexture(), nullptr);
    pass->render(camera);
    pass->beginUse();
    ASSERT_TRUE(pass->areTargetsReady());

    // Over a device reset.
    Orvo::D3DInterface::getInstance().onDeviceLost.emit();
    EXPECT_FALSE(pass->areTargetsReady());
    loseAndResetDevice();
    ASSERT_TRUE(pass->areTargetsReady());
    pass->render(camera);
    EXPECT_EQ(texel(*pass, 150, 100), 0xff204080u);
}

TEST_F(ToTexturePassGlTest, ASideAboveTheLargestIsCutBeforeTheTextureIsMade) {
    auto* pass = this->pass<Orvo::RenderPassToTexture>(
        L"<RENDERPASS NAME=\"Breit\" TECHNIQUE=\"T_MASK\" SIZE_TEXTURE=\"8192 100\"/>");
    manager->setSceneGraph(graph.get());
    pass->beginUse();
    ASSERT_TRUE(pass->areTargetsReady());
    EXPECT_EQ(pass->getTargetTexture()->width(), 4096u);
    EXPECT_EQ(pass->getTargetTexture()->height(), 128u);
    EXPECT_EQ(pass->getTargetViewport().width, 4096u);
    EXPECT_EQ(pass->getTargetViewport().height, 100u);
    pass->endUse();
}

}  // namespace
