// One card drawn through the engine's sprite batcher on a real device and
// read back, and picked on the texels of its own face.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/ref.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/sprites/d3dx_sprite.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/render/render_list.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "platform/gfx/sprite.h"
#include "platform/os/folders.h"
#include "testing/gl_engine_device.h"

namespace {

using platform::math::Color;
using platform::math::Vector2;
using Solitaire::Karte;
namespace gfx = platform::gfx;

constexpr uint32_t KARTE_GL_WIDTH = 640;
constexpr uint32_t KARTE_GL_BLUE = 0xFF0000FFu;

class KarteGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        useShippedSpriteEffect(batcher);
        if (HasFatalFailure()) return;

        // A 40 x 60 face, opaque on its right half only for picking; the
        // mark covers the left half.
        Orvo::TextureManager textures;
        textures.addTexture(texture(L"KREUZ_ASS", [](uint32_t x) { return x >= 20 ? 0xFFFFFFFFu : 0x00FFFFFFu; }),
                            true);
        textures.addTexture(texture(L"HERZ_ASS", [](uint32_t) { return 0xFFFFFFFFu; }), true);
        textures.addTexture(texture(L"MARK", [](uint32_t x) { return x < 20 ? 0xFFFFFFFFu : 0x00000000u; }), true);
        Orvo::XMLNode setNode;
        ASSERT_TRUE(Orvo::loadConfigText(setNode, L"<KARTENSET NAME=\"GL\" USE_TEXTURE_CHECK=\"1\"/>"));
        set = Orvo::Ref<Solitaire::Kartenset>::adopt(new Solitaire::Kartenset(setNode));
        set->fillSlots(textures);
        set->updateAspects();

        // One opaque black shadow sample 10 right and 10 down; no shading.
        Orvo::XMLNode styleNode;
        ASSERT_TRUE(Orvo::loadConfigText(styleNode,
                                         LR"(<STYLE NAME="GL">
            <KARTEN SHADOW_DIST="10 10" SHADOW_COLOR="FF000000" SHADOW_BLUR="0" SHADOW_RINGS="1"
                    SHADOW_SAMPLES="1" ABSCHATTUNG="FFFFFFFF"/>
        </STYLE>)"));
        style = Orvo::Ref<Solitaire::Style>::adopt(new Solitaire::Style(styleNode));
    }
    void TearDown() override {
        style.reset();
        set.reset();
        Orvo::EffectManager::resetForTests();
        EngineDeviceTest::TearDown();
        Orvo::resetFileSystem();
    }

    template <class Column>
    Orvo::Texture2D* texture(const wchar_t* name, Column column) {
        auto* t = new Orvo::Texture2D();
        t->setName(name);
        EXPECT_TRUE(t->create(40, 60, 1, 0, 21, Orvo::TEXPOOL_MANAGED));
        gfx::LockedRect bits;
        EXPECT_TRUE(t->lockRect(0, bits, Orvo::TexRect{0, 0, 40, 60}, 0));
        for (uint32_t y = 0; y < 60; ++y)
            for (uint32_t x = 0; x < 40; ++x) t->setPixel(Color(column(x)), x, y);
        EXPECT_TRUE(t->unlockRect(0));
        return t;
    }

    std::unique_ptr<Karte> card(int32_t suit, const Vector2& at) {
        auto c = std::make_unique<Karte>(0, suit, uint8_t(0), 0u);
        c->onStyleChanged(style.get());
        c->onKartensetChanged(set.get());
        c->setSize(40.0f, 60.0f);
        c->moveTo(at, 0.0f, 0.0f);
        c->setFaceUp(true, 0.0f, 0.0f);
        c->setMoveable(true);
        return c;
    }

    Orvo::Sprite* batcher = nullptr;
    Orvo::Ref<Solitaire::Kartenset> set;
    Orvo::Ref<Solitaire::Style> style;
};

TEST_F(KarteGlTest, ShadowFaceAndMarkOnScreen) {
    auto c = card(3, Vector2(100.0f, 100.0f));
    c->setMouseState(Solitaire::SELECT_TIP1, -10.0f);
    device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, KARTE_GL_BLUE, 1.0f, 0);
    ASSERT_TRUE(batcher->Begin(Orvo::D3DXSPRITE_ALPHABLEND));
    Solitaire::RenderParams params(batcher, nullptr);
    c->draw(params);
    batcher->End();
    std::vector<uint32_t> p;
    ASSERT_EQ(device->readPixels(*device->getBackBuffer(), p), 0);
    const auto at = [&p](uint32_t x, uint32_t y) { return p[y * KARTE_GL_WIDTH + x]; };
    // The card covers 80..120 x 70..130; its shadow 90..130 x 80..140.
    EXPECT_EQ(at(85, 100), 0xFFFF00FFu) << "the mark in TIP_COLOR2 over the face";
    EXPECT_EQ(at(115, 100), 0xFFFFFFFFu) << "the face";
    EXPECT_EQ(at(125, 135), 0xFF000000u) << "the shadow";
    EXPECT_EQ(at(115, 75), 0xFFFFFFFFu) << "the face over its shadow";
    EXPECT_EQ(at(85, 135), KARTE_GL_BLUE);
    EXPECT_EQ(at(60, 60), KARTE_GL_BLUE);
}

TEST_F(KarteGlTest, APartialFrameDrawsACardOnlyWhereItsClipCanReachIt) {
    // Through the GUI's sprite, as the table's window draws its cards. A
    // frame redrawing a part away from the card and its shadow queues none
    // of it; one reaching the face, the shadow or a turned corner draws
    // there what a whole frame draws.
    Orvo::D3DXSprite gui(&Orvo::D3DInterface::getInstance());
    ASSERT_TRUE(gui.init());
    auto c = card(3, Vector2(100.0f, 100.0f));  // 80..120 x 70..130, shadow 90..130 x 80..140
    const auto drawn = [&](const gfx::Rect* clip, size_t* queued) {
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, KARTE_GL_BLUE, 1.0f, 0);
        device->setFrameClip(clip);
        EXPECT_TRUE(gui.Begin(Orvo::D3DXSPRITE_ALPHABLEND));
        Solitaire::RenderParams params(&gui, nullptr);
        c->draw(params);
        if (queued) *queued = (*gui.getD3DXSprite())->queuedCount();
        gui.End();
        device->setFrameClip(nullptr);
        std::vector<uint32_t> p;
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), p), 0);
        return p;
    };
    struct Case {
        const char* what;
        float degrees;
        gfx::Rect clip;
        bool queued, paints;
    };
    const Case cases[] = {
        {"on the face", 0.0f, {110, 100, 118, 108}, true, true},
        {"on the shadow alone", 0.0f, {122, 132, 134, 146}, true, true},
        {"beside the shadow", 0.0f, {132, 60, 150, 150}, true, false},  // near enough to be queued and thrown away
        {"right of it", 0.0f, {160, 60, 200, 140}, false, false},
        {"above it", 0.0f, {60, 0, 140, 40}, false, false},
        {"left of it, below", 0.0f, {0, 160, 40, 200}, false, false},
        {"a turned corner", 45.0f, {132, 96, 140, 104}, true, true},
        {"past the turned card", 45.0f, {170, 90, 190, 110}, false, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        c->setRotation(t.degrees, 0.0f, 0.0f, false);
        const std::vector<uint32_t> whole = drawn(nullptr, nullptr);
        size_t queued = 0;
        const std::vector<uint32_t> part = drawn(&t.clip, &queued);
        EXPECT_EQ(queued != 0, t.queued) << queued << " quads queued";
        ASSERT_EQ(part.size(), whole.size());
        size_t differing = 0, painted = 0;
        for (uint32_t y = 0; y < 480; ++y)
            for (uint32_t x = 0; x < KARTE_GL_WIDTH; ++x) {
                const bool inside = int32_t(x) >= t.clip.left && int32_t(x) < t.clip.right &&
                                    int32_t(y) >= t.clip.top && int32_t(y) < t.clip.bottom;
                const size_t i = size_t(y) * KARTE_GL_WIDTH + x;
                if (part[i] != (inside ? whole[i] : KARTE_GL_BLUE)) ++differing;
                if (inside && whole[i] != KARTE_GL_BLUE) ++painted;
            }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(painted != 0, t.paints) << painted << " pixels of the card in the clip";
    }
}

TEST_F(KarteGlTest, PixelPickOnTheFaceTexels) {
    // The face lies on 0..40 x 0..60, so a point there maps to the texel
    // under it also when the sprite's matrix were taken as the identity.
    auto c = card(0, Vector2(20.0f, 30.0f));
    const auto pick = [&c](float x, float y) {
        Solitaire::PickRecord probe;
        probe.rect = Orvo::FRect(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f);
        return c->hitTest(probe);
    };
    EXPECT_EQ(pick(30.0f, 30.0f), 1.0f) << "opaque half";
    EXPECT_EQ(pick(10.0f, 30.0f), 0.0f) << "transparent half";
    EXPECT_EQ(pick(50.0f, 30.0f), 0.0f) << "outside";

    // Halfway through turning over the card has no width: its matrix cannot
    // be inverted, and the card is not hit.
    c->setFaceUp(false, 2.0f, 0.0f);
    c->update(0.25f);
    EXPECT_EQ(pick(20.0f, 30.0f), 0.0f);
    EXPECT_EQ(pick(25.0f, 30.0f), 0.0f);
    // Scale 0 likewise.
    c->setFaceUp(true, 0.0f, 0.0f);
    c->setScale(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(pick(25.0f, 30.0f), 0.0f);
}

// A turned card is hit where it lies, its corners reaching past the
// rectangle it has unturned (and past half its height from its centre),
// and missed beside it; by a point on its opaque face and by a rectangle on
// its bounding box alike.
TEST_F(KarteGlTest, PicksFindATurnedCardOutToItsCorners) {
    auto c = card(3, Vector2(100.0f, 100.0f));  // opaque all over, 40 x 60
    const auto pick = [&c](float x, float y, float size, bool point) {
        Solitaire::PickRecord probe;
        probe.rect = Orvo::FRect(x - size, y - size, x + size, y + size);
        probe.pointPick = point;
        return c->hitTest(probe);
    };
    struct Case {
        float degrees, x, y, size;
        bool point;
        float hit;
    };
    const Case cases[] = {
        // A quarter turn: it lies on 70..130 x 80..120.
        {90.0f, 128.0f, 118.0f, 0.5f, true, 1.0f},
        {90.0f, 72.0f, 82.0f, 0.5f, true, 1.0f},
        {90.0f, 128.0f, 122.0f, 0.5f, true, 0.0f},
        {90.0f, 100.0f, 125.0f, 0.5f, true, 0.0f},
        {90.0f, 131.0f, 100.0f, 0.5f, true, 0.0f},
        {0.0f, 100.0f, 125.0f, 0.5f, true, 1.0f},
        // An eighth turn: its bounding box reaches 35.4 from its centre.
        {45.0f, 134.5f, 100.0f, 0.5f, false, 1.0f},
        {45.0f, 100.0f, 65.5f, 0.5f, false, 1.0f},
        {45.0f, 136.5f, 100.0f, 0.5f, false, 0.0f},
        {0.0f, 134.5f, 100.0f, 0.5f, false, 0.0f},
    };
    for (const Case& t : cases) {
        c->setRotation(t.degrees, 0.0f, 0.0f, false);
        EXPECT_FLOAT_EQ(pick(t.x, t.y, t.size, t.point), t.hit)
            << t.degrees << " degrees, " << (t.point ? "point " : "box ") << t.x << ", " << t.y;
    }
}

}  // namespace
