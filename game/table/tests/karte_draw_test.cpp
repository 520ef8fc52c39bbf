// A card's drawing layers, recorded through a sprite that only notes its
// draw calls: which texture, where and in which colour.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/render/render_list.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "testing/recording_sprite.h"
#include "testing/reset.h"

namespace {

using platform::math::Color;
using platform::math::Vector2;
using platform::math::Vector4;
using Solitaire::Karte;

struct CardLayer {
    std::wstring texture;
    Vector2 position;
    Color colour;
};

// What one draw of a card produced.
struct CardDrawing {
    std::vector<CardLayer> calls;
    std::vector<std::wstring> textures() const {
        std::vector<std::wstring> out;
        for (const CardLayer& c : calls) out.push_back(c.texture);
        return out;
    }
};

// Cards draw through the texture objects; their names say which layer.
class LayerRecorder : public orvo::testing::RecordingSprite {
public:
    bool drawTexture2D(Orvo::Texture2D* texture, const platform::gfx::Rect*, const Vector2*, const Vector2*, float,
                       const Vector2* translation, const uint32_t* color) override {
        layers.push_back({texture->getName(), *translation, Color(*color)});
        return true;
    }
    std::vector<CardLayer> layers;
};

// The card set's textures are parts of a parent without device data: they
// have their size but nothing to upload, which is all drawing needs here.
class KarteDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        Orvo::XMLNode setNode;
        ASSERT_TRUE(Orvo::loadConfigText(setNode, L"<KARTENSET NAME=\"T\" COLOR_MARK=\"80FFFF00\"/>"));
        set = Orvo::Ref<Solitaire::Kartenset>::adopt(new Solitaire::Kartenset(setNode));
        Orvo::TextureManager textures;
        parent = Orvo::Ref<Orvo::Texture2D>::adopt(new Orvo::Texture2D());
        for (const wchar_t* name :
             {L"KREUZ_ASS", L"HERZ_DAME", L"BACK_1", L"MARK", L"WILDCARD", L"JOKER", L"EXTRA_3", L"KEY_0", L"LOCK_1"})
            textures.addTexture(part(name), true);
        set->fillSlots(textures);
        set->updateAspects();

        Orvo::XMLNode styleNode;
        ASSERT_TRUE(Orvo::loadConfigText(styleNode,
                                         LR"(<STYLE NAME="S">
            <KARTEN MARK_FALLOFF="4" MARK_MIN="0.2" SHADOW_DIST="3 4 10 20" SHADOW_COLOR="80000000"
                    SHADOW_BLUR="2 6" SHADOW_RINGS="1 3" SHADOW_SAMPLES="2 4" ABSCHATTUNG="FF808080 FF404040"/>
        </STYLE>)"));
        style = Orvo::Ref<Solitaire::Style>::adopt(new Solitaire::Style(styleNode));
    }
    void TearDown() override {
        style.reset();
        set.reset();
        parent.reset();
        orvo::testing::resetAllForTests();
    }

    Orvo::Texture2D* part(const wchar_t* name) {
        auto* texture = new Orvo::Texture2D();
        texture->setName(name);
        texture->setSuspended(true);
        Orvo::XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, L"<TEX_PART L=\"0\" T=\"0\" W=\"80\" H=\"120\"/>"));
        EXPECT_TRUE(texture->loadPart(node, parent.get()));
        return texture;
    }

    std::unique_ptr<Karte> card(int32_t rank, int32_t suit, bool faceUp) {
        auto c = std::make_unique<Karte>(rank, suit, uint8_t(0), 0u);
        c->onStyleChanged(style.get());
        c->onKartensetChanged(set.get());
        c->moveTo(Vector2(100.0f, 100.0f), 0.0f, 0.0f);
        c->setFaceUp(faceUp, 0.0f, 0.0f);
        return c;
    }

    CardDrawing draw(Karte& c) {
        LayerRecorder sprite;
        Solitaire::RenderParams params(&sprite, nullptr);
        c.draw(params);
        return {sprite.layers};
    }

    Orvo::Ref<Orvo::Texture2D> parent;
    Orvo::Ref<Solitaire::Kartenset> set;
    Orvo::Ref<Solitaire::Style> style;
};

void expectCardColour(const Color& actual, const Color& expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, 1.0f / 255.0f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1.0f / 255.0f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1.0f / 255.0f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1.0f / 255.0f) << what;
}

TEST_F(KarteDrawTest, RestingFaceUpCardHasShadowShadingAndFace) {
    auto c = card(0, 0, true);
    c->setAlpha(0.5f, 0.0f, 0.0f);
    const CardDrawing sprite = draw(*c);
    ASSERT_EQ(sprite.textures(), (std::vector<std::wstring>{L"KREUZ_ASS", L"KREUZ_ASS", L"KREUZ_ASS"}));
    // The card's top-left corner; samples at 0 and 180 degrees, one ring of
    // radius 2, moved by the resting offset (3, 4). The faces' 2:3 shape
    // narrows the card set's 88 x 128.
    Orvo::FRect rect;
    c->getScreenRect(rect, nullptr, true);
    EXPECT_NEAR(rect.getWidth(), 128.0f * 80.0f / 120.0f, 1e-4f);
    const Vector2 corner(rect.x_min, rect.y_min);
    EXPECT_NEAR(sprite.calls[0].position.x, corner.x + 3.0f, 1e-4f);
    EXPECT_NEAR(sprite.calls[0].position.y, corner.y + 4.0f + 2.0f, 1e-4f);
    EXPECT_NEAR(sprite.calls[1].position.x, corner.x + 3.0f, 1e-4f);
    EXPECT_NEAR(sprite.calls[1].position.y, corner.y + 4.0f - 2.0f, 1e-4f);
    EXPECT_NEAR(sprite.calls[2].position.x, corner.x, 1e-4f);
    // Neither movable nor locked: shaded by the first ABSCHATTUNG colour.
    const float grey = float(0x80) / 255.0f;
    expectCardColour(sprite.calls[0].colour, Color(0.0f, 0.0f, 0.0f, float(0x80) / 255.0f * 0.5f), "shadow");
    expectCardColour(sprite.calls[2].colour, Color(grey, grey, grey, 0.5f), "face");

    // A movable card is drawn unshaded; a lifted one with the lifted shadow.
    c->setMoveable(true);
    c->setSelectionLevel(1);
    const CardDrawing lifted = draw(*c);
    // 4 samples x 3 rings, the face, the mark.
    ASSERT_EQ(lifted.calls.size(), 14u);
    expectCardColour(lifted.calls[12].colour, Color(1.0f, 1.0f, 1.0f, 0.5f), "unshaded face");
    EXPECT_EQ(lifted.calls[13].texture, L"MARK");
}

TEST_F(KarteDrawTest, FaceDownCardShowsItsBackAndNoShadow) {
    auto c = card(0, 0, false);
    c->setKeys(Vector4(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    c->setLocks(Vector4(0.0f, 0.5f, 0.0f, 0.0f), 0.0f, 0.0f);
    const CardDrawing sprite = draw(*c);
    ASSERT_EQ(sprite.textures(), (std::vector<std::wstring>{L"BACK_1", L"KEY_0", L"LOCK_1"}));
    expectCardColour(sprite.calls[0].colour, Color(1.0f, 1.0f, 1.0f, 1.0f), "back");
    expectCardColour(sprite.calls[2].colour, Color(1.0f, 1.0f, 1.0f, 0.5f), "lock");

    // Halfway through turning over, the card is drawn without width.
    c->setFaceUp(true, 2.0f, 0.0f);
    c->update(0.25f);
    Orvo::FRect rect;
    c->getScreenRect(rect, nullptr, true);
    EXPECT_FLOAT_EQ(rect.getWidth(), 0.0f);
}

// The mark of a lifted group fades from the grabbed card on; a falloff of 0
// marks the grabbed card fully and the rest at MARK_MIN, never with NaN.
TEST_F(KarteDrawTest, LiftedMarkFadesAlongTheGroup) {
    struct Case {
        int32_t falloff;
        int32_t level;
        float share;
    };
    const Case cases[] = {{4, 1, 1.0f}, {4, 3, 0.5f}, {4, 9, 0.2f}, {1, 2, 0.2f}, {0, 1, 1.0f}, {0, 2, 0.2f}};
    const float markAlpha = float(0x80) / 255.0f;
    for (const Case& k : cases) {
        style->markFalloff = k.falloff;
        auto c = card(0, 0, true);
        c->setSelectionLevel(k.level);
        const CardDrawing sprite = draw(*c);
        ASSERT_FALSE(sprite.calls.empty());
        ASSERT_EQ(sprite.calls.back().texture, L"MARK") << k.falloff << "/" << k.level;
        EXPECT_NEAR(sprite.calls.back().colour.a, markAlpha * k.share, 1.0f / 255.0f) << k.falloff << "/" << k.level;
    }
}

TEST_F(KarteDrawTest, JokerWildcardExtraAndHighlight) {
    auto joker = card(11, 3, true);
    joker->setIsJoker(true);
    joker->setIsWildcard(true);
    joker->setMouseState(Solitaire::SELECT_TIP1, -10.0f);
    std::vector<std::wstring> layers = draw(*joker).textures();
    // Shadow twice, the joker face whatever the suit, the wildcard overlay,
    // the hint highlight.
    EXPECT_EQ(layers, (std::vector<std::wstring>{L"JOKER", L"JOKER", L"JOKER", L"WILDCARD", L"MARK"}));
    const CardDrawing tip = draw(*joker);
    const float grey = float(0x80) / 255.0f;
    expectCardColour(tip.calls.back().colour, Color(grey, 0.0f, grey, 1.0f), "TIP_COLOR2 times the shading");

    // EXTRA cards: their star face, unshaded, with no overlays or marks.
    auto star = card(3, Solitaire::SUIT_EXTRA, true);
    star->setIsWildcard(true);
    star->setSelectionLevel(1);
    star->setMouseState(Solitaire::SELECT_TIP1, -10.0f);
    const CardDrawing drawn = draw(*star);
    layers = drawn.textures();
    // The lifted shadow (4 samples x 3 rings) and the face.
    ASSERT_EQ(layers.size(), 13u);
    for (const std::wstring& layer : layers) EXPECT_EQ(layer, L"EXTRA_3");
    expectCardColour(drawn.calls.back().colour, Color(1.0f, 1.0f, 1.0f, 1.0f), "unshaded");

    // A star type without a face draws nothing.
    auto unknown = card(25, Solitaire::SUIT_EXTRA, true);
    EXPECT_TRUE(draw(*unknown).calls.empty());
}

}  // namespace
