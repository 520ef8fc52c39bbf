// Live particles drawn by the library through the engine's sprite batcher
// on a real device and read back: their frame, colour over life and place
// by layer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "platform/os/folders.h"
#include "testing/gl_engine_device.h"

namespace {

using platform::math::Color;
using platform::math::Vector2;
namespace gfx = platform::gfx;

// Draws two live particles through the sprite batcher and checks single pixels of the back buffer.
// SetUp builds the chain the drawing needs: sprite effect, texture strip, animation on that strip,
// particle templates on that animation and an emitter for both. The test spawns the emitter, lets
// one short update emit the particles and then draws them with different layers and ages. The
// particle manager, effects, textures and file system are global, so the fixture has to reset what
// it filled.
constexpr uint32_t PARTIKEL_GL_WIDTH = 640;
// Opaque blue is the clear colour, so reading it back means that nothing visible was drawn at that
// pixel.
constexpr uint32_t PARTIKEL_GL_BLUE = 0xFF0000FFu;

class PartikelDrawGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        // A fatal failure inside a called function leaves only that function, so it is checked
        // here before the set-up goes on.
        if (HasFatalFailure()) return;
        useShippedSpriteEffect(batcher);
        if (HasFatalFailure()) return;

        // A white 16 x 16 frame and a black one beside it.
        auto* texture = new Orvo::Texture2D();
        texture->setName(L"PartikelStrip");
        ASSERT_TRUE(texture->create(32, 16, 1, 0, 21, Orvo::TEXPOOL_MANAGED));
        gfx::LockedRect bits;
        ASSERT_TRUE(texture->lockRect(0, bits, Orvo::TexRect{0, 0, 32, 16}, 0));
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 32; ++x)
                texture->setPixel(x < 16 ? Color(1.0f, 1.0f, 1.0f, 1.0f) : Color(0.0f, 0.0f, 0.0f, 1.0f), x, y);
        ASSERT_TRUE(texture->unlockRect(0));
        Orvo::TextureManager& textures = *Orvo::TextureManager::getInstance();
        // The manager owns the texture from here on, so the test never deletes it.
        ASSERT_TRUE(textures.addTexture(texture, true));
        Orvo::XMLNode animations;
        // The animation refers to the strip by its texture name. Two frames in two columns make
        // each frame 16 x 16: the white half, then the black half.
        ASSERT_TRUE(Orvo::loadConfigText(animations,
                                         LR"(<ANIMATIONS>
            <ANIMATION_2D NAME="Blink"><FRAMES TEXTUR="PartikelStrip"><FRAME_PARAMS ANZ_FRAMES="2" SPALTEN="2"/>
            </FRAMES></ANIMATION_2D></ANIMATIONS>)"));
        textures.loadAnimations(animations);

        // Red turning transparent over four seconds; 40 x 20 pixels.
        Orvo::XMLNode root;
        // Screen takes its values from Table and changes only the layer. Table may be emitted
        // once, so the emitter's two particles are one of each.
        ASSERT_TRUE(Orvo::loadConfigText(root,
                                         LR"(<PAR>
            <PARTIKEL_VORLAGE NAME="Table" ANIMATION="Blink" LIFETIME="4" SIZE="40 20" COLOR="FFFF0000">
                <COLOR_AT_LIFE><VALUE_DELTATIME VALUE="FFFFFFFF"/><VALUE_DELTATIME VALUE="00FFFFFF" DELTA_TIME="0.5"/>
                </COLOR_AT_LIFE>
            </PARTIKEL_VORLAGE>
            <PARTIKEL_VORLAGE NAME="Screen" VORLAGE="Table" IGNORE_CAMERA="1"/>
            <EMITTER_VORLAGE NAME="Both" PPS="1000" MAXPARTIKEL="2" LIFETIME="-1">
                <VORLAGE NAME="Table" MAX_ANZ="1"/><VORLAGE NAME="Screen" PROP="0"/>
            </EMITTER_VORLAGE>
        </PAR>)"));
        Solitaire::SolPartikelManager::getInstance().load(root);
    }
    void TearDown() override {
        // The particle manager outlives the fixture; without the reset its templates and live
        // particles would reach the next test.
        Solitaire::SolPartikelManager::resetForTests();
        Orvo::EffectManager::resetForTests();
        EngineDeviceTest::TearDown();
        Orvo::resetFileSystem();
    }

    // Clears, draws and reads back, so each call shows only its own particles. The batch is ended
    // before the read because the batcher may hold sprites back until then.
    std::vector<uint32_t> drawAll(Solitaire::RenderParams& params) {
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, PARTIKEL_GL_BLUE, 1.0f,
                      0);
        EXPECT_TRUE(batcher->Begin(Orvo::D3DXSPRITE_ALPHABLEND));
        Solitaire::SolPartikelManager::getInstance().draw(params);
        batcher->End();
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), 0);
        return pixels;
    }

    // Filled by useShippedSpriteEffect during SetUp.
    Orvo::Sprite* batcher = nullptr;
};

TEST_F(PartikelDrawGlTest, TheTableParticleFollowsTheCameraAndTheScreenParticleTheOffset) {
    ASSERT_NE(Solitaire::spawnEmitterAt(L"Both", Vector2(100.0f, 100.0f)), nullptr);
    // 1000 per second for 0.0025 s would give 2.5 particles, and the emitter stops at two. The
    // step is tiny against the two-second fade, so the red still reads back at full strength.
    Solitaire::SolPartikelManager::getInstance().update(0.0025f, -1);
    ASSERT_EQ(Solitaire::SolPartikelManager::getInstance().getLiveParticles().size(), 2u);

    Solitaire::SolitaireCamera camera(1.0f, 1.0f);
    // This view brings the table point (100, 100) to (300, 100) on the screen and doubles the
    // size. The offset set below moves only the screen particle, from (100, 100) to (100, 300).
    camera.setView(Vector2(200.0f, 0.0f), 2.0f);
    Solitaire::RenderParams params(batcher, &camera);
    params.offset = Vector2(0.0f, 200.0f);
    std::vector<uint32_t> p = drawAll(params);
    // Captures the pixels by reference, so after each new drawAll the same lambda reads the new
    // picture.
    const auto at = [&p](uint32_t x, uint32_t y) { return p[y * PARTIKEL_GL_WIDTH + x]; };
    // Table: centred on (300, 100), 80 x 40 through the zoom.
    EXPECT_EQ(at(300, 100), 0xFFFF0000u) << "the white frame tinted red";
    // The table particle covers 260 to 340 across and 80 to 120 down: this point is just inside a
    // corner, the next two are just outside the left and lower edges.
    EXPECT_EQ(at(265, 85), 0xFFFF0000u);
    EXPECT_EQ(at(255, 100), PARTIKEL_GL_BLUE);
    EXPECT_EQ(at(300, 125), PARTIKEL_GL_BLUE);
    // Screen: centred on (100, 300), 40 x 20.
    EXPECT_EQ(at(100, 300), 0xFFFF0000u);
    // The screen particle covers 80 to 120 across, so 85 is inside and 125 outside.
    EXPECT_EQ(at(85, 300), 0xFFFF0000u);
    EXPECT_EQ(at(125, 300), PARTIKEL_GL_BLUE);
    // The spawn point itself stays empty: neither particle is drawn without its shift.
    EXPECT_EQ(at(100, 100), PARTIKEL_GL_BLUE);

    // Only the layer asked for.
    params.layer = 1;
    p = drawAll(params);
    EXPECT_EQ(at(300, 100), PARTIKEL_GL_BLUE);
    EXPECT_EQ(at(100, 300), 0xFFFF0000u);

    // Half their life later the colour curve has faded them out.
    Solitaire::SolPartikelManager::getInstance().update(2.0f, -1);
    // Both layers again. At about 2.0 of 4 seconds the particles are still alive, so the blue
    // below comes from the fade and not from their removal.
    params.layer = -1;
    p = drawAll(params);
    EXPECT_EQ(at(300, 100), PARTIKEL_GL_BLUE);
    EXPECT_EQ(at(100, 300), PARTIKEL_GL_BLUE);
}

}  // namespace
