// The shipped table look on a real device, read back: a dealt table drawn
// by the table renderer on every shipped background (the picture fills the
// table, the cards lie on it), and every shipped emitter the game spawns by
// name puts visible particles on the table or the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/textures/render_to_texture.h"
#include "engine/resources/textures/texture_2d.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/table_renderer.h"
#include "game/table/style/background.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style_manager.h"
#include "game/table/table_services.h"
#include "platform/math/color.h"
#include "testing/gl_engine_device.h"

namespace {

using platform::math::Color;
using platform::math::Vector2;
using Solitaire::Kartenmanager;
using Solitaire::SolPartikelManager;
using Solitaire::StyleManager;
namespace gfx = platform::gfx;

// The table (1024 x 768 view units) is drawn at its own size.
constexpr uint32_t LOOK_GL_W = 1024;
constexpr uint32_t LOOK_GL_H = 768;
constexpr float LOOK_GL_ZOOM = 1.0f;
constexpr uint32_t LOOK_GL_SCREEN_W = 640;
constexpr uint32_t LOOK_GL_SCREEN_H = 480;

std::string lookGlNarrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Largest channel difference of two 0xAARRGGBB colours (alpha ignored).
int lookGlDistance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

uint32_t lookGlArgb(const Color& c) {
    const auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// A classic table: seven columns, four foundations, stock and waste.
const wchar_t* const LOOK_GL_VARIANT =
    LR"(<V>
    <STAPEL NAME="STOCK" STAPELTYP="VORRAT" POSITION_REL="1 1" INIT_KARTEN_VERDECKT="24"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="WASTE" STAPELTYP="MUELL" POSITION_REL="2.3 1"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="F1" STAPELTYP="BASIS" POSITION_REL="4.9 1"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="F2" STAPELTYP="BASIS" POSITION_REL="6.2 1"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="F3" STAPELTYP="BASIS" POSITION_REL="7.5 1"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="F4" STAPELTYP="BASIS" POSITION_REL="8.8 1"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="T1" STAPELTYP="TABLEAU" POSITION_REL="1 2.4" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG DELTA_VISIBLE="0 0.25"/></STAPEL>
    <STAPEL NAME="T2" STAPELTYP="TABLEAU" POSITION_REL="2.3 2.4" INIT_KARTEN_VERDECKT="1" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG DELTA_VISIBLE="0 0.25"/></STAPEL>
    <STAPEL NAME="T3" STAPELTYP="TABLEAU" POSITION_REL="3.6 2.4" INIT_KARTEN_VERDECKT="2" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG DELTA_VISIBLE="0 0.25"/></STAPEL>
    <STAPEL NAME="T4" STAPELTYP="TABLEAU" POSITION_REL="4.9 2.4" INIT_KARTEN_VERDECKT="3" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG DELTA_VISIBLE="0 0.25"/></STAPEL>
    <STAPEL NAME="T5" STAPELTYP="TABLEAU" POSITION_REL="6.2 2.4" INIT_KARTEN_VERDECKT="4" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG DELTA_VISIBLE="0 0.25"/></STAPEL>
    <STAPEL NAME="T6" STAPELTYP="TABLEAU" POSITION_REL="7.5 2.4" INIT_KARTEN_VERDECKT="5" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG DELTA_VISIBLE="0 0.25"/></STAPEL>
    <STAPEL NAME="T7" STAPELTYP="TABLEAU" POSITION_REL="8.8 2.4" INIT_KARTEN_VERDECKT="6" INIT_KARTEN_SICHTBAR="1"><ANORDNUNG DELTA_VISIBLE="0 0.25"/></STAPEL>
</V>)";

class TableLookGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        useShippedSpriteEffect(batcher);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(StyleManager::getInstance().loadStylesFile());
        SolPartikelManager::getInstance().loadFiles();

        Orvo::XMLNode variant;
        ASSERT_TRUE(Orvo::loadConfigText(variant, LOOK_GL_VARIANT));
        manager().readVariant(variant);
        manager().startGame(&camera, L"4711", true, {}, {}, 0.0f);
        camera.setView(Vector2(0.0f, 0.0f), LOOK_GL_ZOOM);

        renderer = std::make_unique<Solitaire::SolitaireRenderer>(batcher, &camera);
        Solitaire::connectTableRenderer(*renderer);
        renderer->setRect(gfx::Rect{0, 0, int32_t(LOOK_GL_W), int32_t(LOOK_GL_H)}, true);
        ASSERT_NE(renderer->getRenderTarget(), nullptr);
    }
    void TearDown() override {
        renderer.reset();
        manager().camera = nullptr;
        manager().reset();
        SolPartikelManager::resetForTests();
        StyleManager::getInstance().clear();
        Orvo::EffectManager::resetForTests();
        EngineDeviceTest::TearDown();
        Orvo::resetFileSystem();
    }

    static Kartenmanager& manager() { return *Kartenmanager::getInstance(); }

    // The table drawn with the flags into the render target, read back.
    std::vector<uint32_t> drawTable(int32_t flags) {
        renderer->setRenderFlags(flags);
        std::vector<uint32_t> pixels;
        Orvo::RenderToTexture* target = renderer->getRenderTarget();
        if (!target || !*target->getSurface()) return pixels;
        EXPECT_EQ(device->readPixels(**target->getSurface(), pixels), 0);
        EXPECT_EQ(pixels.size(), size_t(LOOK_GL_W) * LOOK_GL_H);
        return pixels;
    }
    // The screen particle layer drawn on black into the back buffer.
    std::vector<uint32_t> drawScreenLayer(int16_t layer) {
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        EXPECT_TRUE(batcher->Begin(Orvo::D3DXSPRITE_ALPHABLEND));
        Solitaire::RenderParams params(batcher, &camera);
        params.layer = layer;
        SolPartikelManager::getInstance().draw(params);
        batcher->End();
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), 0);
        return pixels;
    }
    // Pixels of the target within the box (target pixels) that differ from
    // the reference by more than a trace.
    static uint32_t changedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t width,
                                  int32_t left, int32_t top, int32_t right, int32_t bottom) {
        uint32_t changed = 0;
        const int32_t height = int32_t(a.size() / width);
        for (int32_t y = std::max(top, 0); y < std::min(bottom, height); ++y)
            for (int32_t x = std::max(left, 0); x < std::min(right, int32_t(width)); ++x)
                if (lookGlDistance(a[size_t(y) * width + x], b[size_t(y) * width + x]) > 24) ++changed;
        return changed;
    }
    // The face-up top card of a column and its box in target pixels.
    Solitaire::Karte* topCard(const std::wstring& pile, int32_t box[4]) {
        Solitaire::Kartenstapel* stapel = manager().findPile(pile);
        EXPECT_NE(stapel, nullptr);
        if (!stapel) return nullptr;
        const auto cards = stapel->getCards(true, true);
        EXPECT_FALSE(cards.empty());
        if (cards.empty()) return nullptr;
        Solitaire::Karte* card = cards.back();
        const Vector2 at = card->getPosition(false);
        const Vector2 size = card->getSize();
        box[0] = int32_t((at.x - size.x / 2) * LOOK_GL_ZOOM);
        box[1] = int32_t((at.y - size.y / 2) * LOOK_GL_ZOOM);
        box[2] = int32_t((at.x + size.x / 2) * LOOK_GL_ZOOM);
        box[3] = int32_t((at.y + size.y / 2) * LOOK_GL_ZOOM);
        return card;
    }

    Orvo::Sprite* batcher = nullptr;
    Solitaire::SolitaireCamera camera{1.0f, 1.0f};
    std::unique_ptr<Solitaire::SolitaireRenderer> renderer;
};

TEST_F(TableLookGlTest, EveryBackgroundFillsTheTableUnderTheDealtCards) {
    StyleManager& styles = StyleManager::getInstance();
    ASSERT_GE(styles.getBackgroundCount(), 4u);
    int32_t card[4];
    ASSERT_NE(topCard(L"T7", card), nullptr);
    ASSERT_GT(card[2] - card[0], 8);

    std::vector<uint32_t> corners;  // a sample of each background, to tell them apart
    for (const auto& background : styles.getBackgrounds()) {
        SCOPED_TRACE(lookGlNarrow(background->getName()));
        styles.selectBackground(background->getName());
        ASSERT_EQ(styles.getBackground(), background.get());
        Orvo::Texture2D* picture = background->getTexture();
        ASSERT_NE(picture, nullptr) << "no picture";

        const std::vector<uint32_t> ground = drawTable(Solitaire::RENDER_BACKGROUND);
        ASSERT_FALSE(ground.empty());
        // The picture is stretched over the whole target: points across it
        // show the picture's colour at the same share of its size (within
        // the blur of scaling a fine pattern down).
        for (const auto& [fx, fy] : std::vector<std::pair<float, float>>{
                 {0.02f, 0.03f}, {0.5f, 0.5f}, {0.97f, 0.96f}, {0.1f, 0.9f}, {0.9f, 0.1f}}) {
            const uint32_t x = uint32_t(fx * LOOK_GL_W), y = uint32_t(fy * LOOK_GL_H);
            Color expected;
            ASSERT_TRUE(
                picture->readPixel(expected, uint32_t(fx * picture->getWidth()), uint32_t(fy * picture->getHeight())));
            EXPECT_LE(lookGlDistance(ground[size_t(y) * LOOK_GL_W + x], lookGlArgb(expected)), 40)
                << "at " << fx << ", " << fy;
        }
        corners.push_back(ground[size_t(LOOK_GL_H / 2) * LOOK_GL_W + 8]);

        // The dealt cards lie on it: the top card of the last column covers
        // its box, the table beside it is untouched.
        const std::vector<uint32_t> table = drawTable(Solitaire::RENDER_ALL);
        const uint32_t area = uint32_t((card[2] - card[0] - 4) * (card[3] - card[1] - 4));
        const uint32_t covered =
            changedPixels(table, ground, LOOK_GL_W, card[0] + 2, card[1] + 2, card[2] - 2, card[3] - 2);
        EXPECT_GE(covered * 10, area * 7) << covered << " of " << area;
        EXPECT_EQ(changedPixels(table, ground, LOOK_GL_W, 0, int32_t(LOOK_GL_H) - 40, 40, int32_t(LOOK_GL_H)), 0u);
    }
    // The backgrounds look different from one another.
    for (size_t i = 0; i < corners.size(); ++i)
        for (size_t j = i + 1; j < corners.size(); ++j)
            EXPECT_GT(lookGlDistance(corners[i], corners[j]), 12) << i << " and " << j;
}

// Emitters the game starts on a card of the table (the card set's names).
TEST_F(TableLookGlTest, TheCardEmittersSparkleAroundTheirCardOnTheTable) {
    Solitaire::Kartenset* set = StyleManager::getInstance().getKartenset();
    ASSERT_NE(set, nullptr);
    int32_t card[4];
    Solitaire::Karte* top = topCard(L"T4", card);
    ASSERT_NE(top, nullptr);
    const std::vector<uint32_t> still = drawTable(Solitaire::RENDER_ALL);
    for (Solitaire::KartensetEmitter kind :
         {Solitaire::KartensetEmitter::TIP, Solitaire::KartensetEmitter::TO_ZIEL, Solitaire::KartensetEmitter::MOVED,
          Solitaire::KartensetEmitter::MOVE, Solitaire::KartensetEmitter::EXTRACARD_EXPOSED,
          Solitaire::KartensetEmitter::SHUFFLE}) {
        const std::wstring name = set->getEmitterName(kind);
        SCOPED_TRACE(lookGlNarrow(name));
        SolPartikelManager::getInstance().update(10.0f, -1);  // the last effect has ended
        ASSERT_NE(Solitaire::spawnEmitterOn(name, top), nullptr);
        uint32_t most = 0;
        for (int step = 0; step < 6; ++step) {
            SolPartikelManager::getInstance().update(0.05f, -1);
            const std::vector<uint32_t> now = drawTable(Solitaire::RENDER_ALL);
            // Around the card, a card's width out on every side.
            const int32_t w = card[2] - card[0];
            most = std::max(most,
                            changedPixels(now, still, LOOK_GL_W, card[0] - w, card[1] - w, card[2] + w, card[3] + w));
        }
        EXPECT_GE(most, 20u) << "no particles to be seen";
    }
}

// Emitters the game starts at a display or a button on a screen layer: the
// score, multiplier and combo effects and the ready signs of the tip button
// and the gift bars over the table (layer 1, which the in-game overlay
// draws), the rest on the layer of the map and its menus (2).
TEST_F(TableLookGlTest, TheScreenEmittersShowOnTheScreenLayer) {
    Solitaire::Kartenset* set = StyleManager::getInstance().getKartenset();
    ASSERT_NE(set, nullptr);
    std::vector<std::pair<std::wstring, int16_t>> names = {{L"TIPP_READY_EMITTER", 1},
                                                           {L"TIPP_READY_EMITTER_ERINNERN", 1},
                                                           {L"GOD_READY_EMITTER", 1},
                                                           {L"GOD_READY_EMITTER_ERINNERN", 1},
                                                           {L"SOLITAIRE_ACHIVE_PARTIKEL_BRONZE", 2},
                                                           {L"SOLITAIRE_ACHIVE_PARTIKEL_SILBER", 2},
                                                           {L"SOLITAIRE_ACHIVE_PARTIKEL_GOLD", 2},
                                                           {L"FIREWORKS", 2}};
    for (Solitaire::KartensetEmitter kind :
         {Solitaire::KartensetEmitter::ADDPOINTS, Solitaire::KartensetEmitter::REMOVEPOINTS,
          Solitaire::KartensetEmitter::ADDMULTIPLIER, Solitaire::KartensetEmitter::REMOVEMULTIPLIER,
          Solitaire::KartensetEmitter::ADDCOMBO, Solitaire::KartensetEmitter::ENDCOMBO,
          Solitaire::KartensetEmitter::MAXCOMBO})
        names.emplace_back(set->getEmitterName(kind), int16_t(1));
    const std::vector<uint32_t> black(size_t(LOOK_GL_SCREEN_W) * LOOK_GL_SCREEN_H, 0xFF000000u);
    const Vector2 at(320.0f, 300.0f);
    for (const auto& entry : names) {
        const std::wstring& name = entry.first;
        const int16_t layer = entry.second;
        SCOPED_TRACE(lookGlNarrow(name));
        SolPartikelManager::getInstance().clear();
        SolPartikelManager::getInstance().loadFiles();
        // As the game starts them: on a path from a point to the same point.
        ASSERT_NE(Solitaire::spawnEmitterOnPath(name, at, at, 0.25f, 2), nullptr);
        uint32_t most = 0;
        float age = 0.0f;
        for (const float step : {0.1f, 0.2f, 0.3f, 0.4f, 0.3f, 0.3f}) {
            SolPartikelManager::getInstance().update(step, -1);
            age += step;
            most = std::max(most, changedPixels(drawScreenLayer(layer), black, LOOK_GL_SCREEN_W, 0, 0,
                                                int32_t(LOOK_GL_SCREEN_W), int32_t(LOOK_GL_SCREEN_H)));
        }
        EXPECT_GE(most, 20u) << "no particles to be seen within " << age << " s";
        // Everything of it stays on its screen layer.
        EXPECT_TRUE(std::all_of(SolPartikelManager::getInstance().getLiveParticles().begin(),
                                SolPartikelManager::getInstance().getLiveParticles().end(),
                                [layer](const auto& p) { return p->layer == layer; }));
    }
}

}  // namespace
