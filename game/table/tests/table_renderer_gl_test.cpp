// The table drawn by the table renderer on a real device: into its render
// target texture and read back, the finished texture shown in the table
// window, and the target drawn again after the device was reset.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/ref.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/textures/render_to_texture.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/table_renderer.h"
#include "game/table/style/background.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"
#include "platform/os/folders.h"
#include "testing/gl_engine_device.h"

namespace {

using platform::math::Color;
using platform::math::Vector2;
namespace gfx = platform::gfx;

// Also the row length used to find a pixel in the back buffer once it has been read.
constexpr uint32_t RENDERER_GL_SCREEN_WIDTH = 640;
// Colours are written as alpha, red, green, blue, one byte each. All three are opaque, which sets
// them apart from the clear value 0x00000000.
constexpr uint32_t RENDERER_GL_BLUE = 0xFF0000FFu;
constexpr uint32_t RENDERER_GL_RED = 0xFFFF0000u;
constexpr uint32_t RENDERER_GL_BLACK = 0xFF000000u;

class TableRendererGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        // An ASSERT that fails inside a called function ends just that function, so the failure
        // has to be asked for here before going on without a device or batcher.
        if (HasFatalFailure()) return;
        useShippedSpriteEffect(batcher);
        if (HasFatalFailure()) return;

        // A blue background and one red ace.
        Orvo::TextureManager pictures;
        pictures.addTexture(solid(L"BACKGROUND", 8, 8, RENDERER_GL_BLUE), true);
        Orvo::XMLNode backgroundNode;
        ASSERT_TRUE(Orvo::loadConfigText(backgroundNode, L"<BACKGROUND NAME=\"Blau\"/>"));
        auto background = Orvo::Ref<Solitaire::Background>::adopt(new Solitaire::Background(backgroundNode));
        background->takeCandidates(pictures);
        Solitaire::StyleManager::getInstance().addBackground(background.get());
        Solitaire::StyleManager::getInstance().selectBackground(L"Blau");

        Orvo::TextureManager faces;
        faces.addTexture(solid(L"KREUZ_ASS", 40, 60, RENDERER_GL_RED), true);
        Orvo::XMLNode setNode;
        ASSERT_TRUE(Orvo::loadConfigText(setNode, L"<KARTENSET NAME=\"GL\"/>"));
        set = Orvo::Ref<Solitaire::Kartenset>::adopt(new Solitaire::Kartenset(setNode));
        set->fillSlots(faces);
        set->updateAspects();
        Orvo::XMLNode styleNode;
        // The shadow colour has zero alpha, so the pixels beside the ace keep the plain background
        // colour and can be compared exactly.
        ASSERT_TRUE(Orvo::loadConfigText(styleNode, LR"(<STYLE NAME="GL"><KARTEN SHADOW_COLOR="00000000"/></STYLE>)"));
        style = Orvo::Ref<Solitaire::Style>::adopt(new Solitaire::Style(styleNode));

        // The ace covers 40..80 x 20..80 of the table, near its top left.
        auto* ace = new Solitaire::Karte(0, 0, uint8_t(0), 0u);
        // Style and card set are handed to the card directly; of this scene, only the background
        // is registered with the StyleManager.
        ace->onStyleChanged(style.get());
        ace->onKartensetChanged(set.get());
        ace->setSize(40.0f, 60.0f);
        // The position is the card's centre: 60 plus or minus 20 and 50 plus or minus 30 give the
        // rectangle above. Zero times put it there at once.
        ace->moveTo(Vector2(60.0f, 50.0f), 0.0f, 0.0f);
        ace->setFaceUp(true, 0.0f, 0.0f);
        ace->setMoveable(true);
        Solitaire::Kartenmanager::getInstance()->addCard(Orvo::Ref<Solitaire::Karte>::adopt(ace));

        renderer = std::make_unique<Solitaire::SolitaireRenderer>(batcher, &camera);
    }
    void TearDown() override {
        // The renderer goes first, as it was built on the batcher and the camera, and everything
        // made for the device is released before the base class takes the device down.
        renderer.reset();
        style.reset();
        set.reset();
        Orvo::EffectManager::resetForTests();
        EngineDeviceTest::TearDown();
        Orvo::resetFileSystem();
    }

    static Orvo::Texture2D* solid(const wchar_t* name, uint32_t w, uint32_t h, uint32_t argb) {
        auto* t = new Orvo::Texture2D();
        t->setName(name);
        // A single level in the managed pool. Textures of that pool outlast a device reset, and
        // the reset test needs these colours again afterwards.
        EXPECT_TRUE(t->create(w, h, 1, 0, gfx::FMT_A8R8G8B8, gfx::POOL_MANAGED));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) EXPECT_TRUE(t->writePixel(Color(argb), x, y));
        return t;
    }

    // The render target's pixels, row by row from the top.
    std::vector<uint32_t> targetPixels() {
        // Comes back empty when there is no target or surface; at() then answers with its marker
        // value, and the colour checks fail without reading out of bounds.
        std::vector<uint32_t> pixels;
        Orvo::RenderToTexture* target = renderer->getRenderTarget();
        EXPECT_NE(target, nullptr);
        if (!target || !*target->getSurface()) return pixels;
        EXPECT_EQ(device->readPixels(**target->getSurface(), pixels), 0);
        return pixels;
    }
    // With a width of 256, pixel (60, 50) is entry 50 * 256 + 60 = 12860. The check covers the
    // index alone, so x must stay below the width or the next row is read. The marker value
    // matches none of the test colours.
    static uint32_t at(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t x, uint32_t y) {
        const size_t i = size_t(y) * width + x;
        return i < pixels.size() ? pixels[i] : 0xDEADBEEFu;
    }

    Orvo::Sprite* batcher = nullptr;
    Solitaire::SolitaireCamera camera{2.0f, 0.5f};
    Orvo::Ref<Solitaire::Kartenset> set;
    Orvo::Ref<Solitaire::Style> style;
    std::unique_ptr<Solitaire::SolitaireRenderer> renderer;
};

TEST_F(TableRendererGlTest, TheTableIsDrawnIntoItsTexture) {
    // 456 - 200 = 256 and 292 - 100 = 192 give the target's size. The rectangle's corner does not
    // shift what is drawn into the target.
    renderer->setRect(gfx::Rect{200, 100, 456, 292}, true);
    ASSERT_NE(renderer->getRenderTarget(), nullptr);
    ASSERT_TRUE(renderer->getRenderTarget()->isReady());
    EXPECT_EQ(renderer->getRenderTarget()->getWidth(), 256u);
    EXPECT_EQ(renderer->getRenderTarget()->getHeight(), 192u);

    // Everything: the background fills the target, the ace lies on it at
    // its table position.
    renderer->setRenderFlags(Solitaire::RENDER_ALL);
    std::vector<uint32_t> all = targetPixels();
    ASSERT_EQ(all.size(), 256u * 192u);
    EXPECT_EQ(at(all, 256, 60, 50), RENDERER_GL_RED);
    EXPECT_EQ(at(all, 256, 41, 21), RENDERER_GL_RED);
    // Upside down, the ace would cover rows 112 to 172 of the 192, and this pixel would be red.
    EXPECT_EQ(at(all, 256, 60, 150), RENDERER_GL_BLUE) << "not upside down";
    EXPECT_EQ(at(all, 256, 200, 50), RENDERER_GL_BLUE);
    EXPECT_EQ(at(all, 256, 255, 191), RENDERER_GL_BLUE);

    // Cards and piles only, as for a preview: untouched pixels stay clear.
    renderer->setRenderFlags(Solitaire::RENDER_CARDS | Solitaire::RENDER_PILES);
    std::vector<uint32_t> cards = targetPixels();
    EXPECT_EQ(at(cards, 256, 60, 50), RENDERER_GL_RED);
    // This pixel was blue in the reading before, so the target must have been cleared before it
    // was drawn again.
    EXPECT_EQ(at(cards, 256, 200, 50), 0x00000000u);
    EXPECT_EQ(at(cards, 256, 60, 150), 0x00000000u);
}

TEST_F(TableRendererGlTest, TheTableWindowShowsTheFinishedTexture) {
    auto table = Orvo::Ref<Orvo::GUIWindow>::adopt(new Orvo::GUIWindow(std::wstring(L"I_DRAW")));
    Orvo::GUIRectParams& r = table->getRectParams();
    r = Orvo::GUIRectParams();
    // The fractions tell cutting off from rounding: 100.7 must end up at 100, where rounding would
    // give 101 and leave the window's top row black.
    r.position.x_off = 200.4f;
    r.position.y_off = 100.7f;
    r.size.x_off = 256.0f;
    r.size.y_off = 192.0f;
    table->calcScreenRect();
    renderer->setTableWindows(table.get(), nullptr);
    renderer->setRect(gfx::Rect{200, 100, 456, 292}, true);
    renderer->setRenderFlags(Solitaire::RENDER_ALL);

    // Black occurs in neither picture, so it marks whatever the table left untouched.
    device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, RENDERER_GL_BLACK, 1.0f, 0);
    ASSERT_TRUE(batcher->Begin(Orvo::D3DXSPRITE_ALPHABLEND));
    // The renderer draws when the window signals that it has drawn itself. The test sends that
    // signal by hand, between Begin and End as a sprite batch requires, and reads the screen after
    // End.
    table->drawnSelf.emit(*table, true);
    batcher->End();
    std::vector<uint32_t> screen;
    ASSERT_EQ(device->readPixels(*device->getBackBuffer(), screen), 0);
    // Alpha is forced to full because just the colours matter on the back buffer. The capture by
    // reference lets the same helper serve the second reading further down.
    const auto pixel = [&screen](uint32_t x, uint32_t y) {
        return at(screen, RENDERER_GL_SCREEN_WIDTH, x, y) | 0xFF000000u;
    };
    // Placed on whole units at the window's corner (200, 100), 1:1.
    EXPECT_EQ(pixel(200 + 60, 100 + 50), RENDERER_GL_RED);
    EXPECT_EQ(pixel(200 + 41, 100 + 21), RENDERER_GL_RED);
    // Columns 39 and 41 lie on either side of the ace's left edge at 40, so a picture moved one
    // pixel to the left would fail here.
    EXPECT_EQ(pixel(200 + 39, 100 + 21), RENDERER_GL_BLUE);
    EXPECT_EQ(pixel(200 + 60, 100 + 150), RENDERER_GL_BLUE);
    EXPECT_EQ(pixel(200, 100), RENDERER_GL_BLUE);
    // The last pixel inside: 200 + 256 - 1 = 455 and 100 + 192 - 1 = 291. The next two checks lie
    // just outside the rectangle.
    EXPECT_EQ(pixel(455, 291), RENDERER_GL_BLUE);
    EXPECT_EQ(pixel(199, 100), RENDERER_GL_BLACK);
    EXPECT_EQ(pixel(456, 292), RENDERER_GL_BLACK);

    // Back to drawing the table directly: the target is gone, the ace is
    // drawn at its table position in the screen's coordinates.
    renderer->setRect(gfx::Rect{200, 100, 456, 292}, false);
    EXPECT_EQ(renderer->getRenderTarget(), nullptr);
    // Wipes the picture copied from the texture, so the checks below see the direct drawing alone.
    device->clear(0, nullptr, gfx::CLEAR_TARGET, RENDERER_GL_BLACK, 1.0f, 0);
    ASSERT_TRUE(batcher->Begin(Orvo::D3DXSPRITE_ALPHABLEND));
    table->drawnSelf.emit(*table, true);
    batcher->End();
    ASSERT_EQ(device->readPixels(*device->getBackBuffer(), screen), 0);
    EXPECT_EQ(pixel(60, 50), RENDERER_GL_RED);
    EXPECT_EQ(pixel(300, 200), RENDERER_GL_BLUE) << "the background fills the table rectangle";
    // Right of the ace, which ends at 80, and outside the table rectangle, which starts at (200,
    // 100), so nothing is drawn here.
    EXPECT_EQ(pixel(150, 50), RENDERER_GL_BLACK);
}

TEST_F(TableRendererGlTest, AResetDeviceRedrawsEverythingIntoTheNewTarget) {
    renderer->setRect(gfx::Rect{0, 0, 128, 96}, true);
    renderer->setRenderFlags(Solitaire::RENDER_CARDS);
    // Right of the ace and without a background, so this pixel is clear now. The same pixel must
    // be blue after the reset, which only a new drawing with the background can bring about.
    EXPECT_EQ(at(targetPixels(), 128, 100, 10), 0x00000000u);

    loseAndResetDevice();
    ASSERT_TRUE(renderer->getRenderTarget()->isReady());
    // The reset replaces the choice of cards alone with everything, so a caller who wants part of
    // the table has to set the flags again.
    EXPECT_EQ(renderer->getRenderFlags(), Solitaire::RENDER_ALL);
    const std::vector<uint32_t> pixels = targetPixels();
    EXPECT_EQ(at(pixels, 128, 100, 10), RENDERER_GL_BLUE);
    EXPECT_EQ(at(pixels, 128, 60, 50), RENDERER_GL_RED);
}

}  // namespace
