// Backgrounds: which textures are candidates, the random pick and how the
// current picture is drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/math_helpers.h"
#include "engine/core/xml_node.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/table/render/render_list.h"
#include "game/table/style/background.h"
#include "testing/recording_sprite.h"
#include "named_textures_support.h"
#include "testing/reset.h"

namespace {

using Solitaire::Background;

// Checks a background from its parsed node through to the sprite call. Each test builds one with
// make, most hand it a set of named textures through takeCandidates, which also picks the current
// picture, and then read back the pick or what draw sent to a recording sprite. The engine's
// global state, which includes the random generator, is reset before and after each test, so no
// test depends on the one before.
class BackgroundTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    // The name is pasted into the markup unescaped, so it must not contain quotes or other markup
    // characters.
    static Orvo::Ref<Background> make(const std::wstring& name) {
        Orvo::XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, L"<BACKGROUND NAME=\"" + name + L"\"/>"));
        return Orvo::Ref<Background>::adopt(new Background(node));
    }
};

TEST_F(BackgroundTest, WithoutCandidatesNothingIsDrawn) {
    auto background = make(L"Leer");
    EXPECT_EQ(background->getName(), L"Leer");
    EXPECT_EQ(background->getTexture(), nullptr);
    EXPECT_FLOAT_EQ(background->getDepth(), 0.0f);
    // With an empty candidate list there is nothing to index, so the pick has to leave the texture
    // null, and draw has to cope with that null.
    background->pickRandomTexture();
    EXPECT_EQ(background->getTexture(), nullptr);
    orvo::testing::RecordingSprite sprite;
    sprite.recordRects = true;
    Solitaire::RenderParams params(&sprite, nullptr);
    background->draw(params);
    EXPECT_TRUE(sprite.rectDraws.empty());
}

TEST_F(BackgroundTest, CandidatesAreTheTexturesNamedBackground) {
    auto background = make(L"Wiese");
    // The match is case-sensitive and may sit anywhere in the name: background_3 and BAUM drop
    // out, the other two stay in their given order.
    auto textures = tabletest::texturesNamed({L"WIESE_BACKGROUND", L"BAUM", L"BACKGROUND_2", L"background_3"});
    background->takeCandidates(*textures);
    ASSERT_EQ(background->getCandidates().size(), 2u);
    EXPECT_EQ(background->getCandidates()[0]->getName(), L"WIESE_BACKGROUND");
    EXPECT_EQ(background->getCandidates()[1]->getName(), L"BACKGROUND_2");
    // No pickRandomTexture call is needed here, because taking candidates already makes a first
    // pick.
    ASSERT_NE(background->getTexture(), nullptr);
}

TEST_F(BackgroundTest, OneCandidateIsAlwaysPickedAndTheOldPictureSuspended) {
    auto background = make(L"Wiese");
    auto one = tabletest::texturesNamed({L"BACKGROUND"});
    background->takeCandidates(*one);
    Orvo::Texture2D* only = background->getTexture();
    ASSERT_NE(only, nullptr);
    for (int i = 0; i < 5; ++i) {
        background->pickRandomTexture();
        EXPECT_EQ(background->getTexture(), only);
    }
    // With a single candidate the old and the new picture are the same texture, so it ends up
    // suspended while still being current.
    EXPECT_TRUE(only->isSuspended());

    // Several candidates: the engine generator decides, from its fixed start.
    auto several = tabletest::texturesNamed({L"BACKGROUND_A", L"BACKGROUND_B", L"BACKGROUND_C"});
    Orvo::resetRandomGenerator();
    background->takeCandidates(*several);
    // The second reset replays the draw that takeCandidates made, which matches only while the
    // pick is the first number taken after a reset and uses the same range.
    Orvo::resetRandomGenerator();
    const uint32_t expected = Orvo::randomUInt(0, 3);
    EXPECT_EQ(background->getTexture(), background->getCandidates()[expected].get());
}

TEST_F(BackgroundTest, DrawsTheCurrentPictureOverTheTargetAndListsItselfInFront) {
    auto background = make(L"Wiese");
    auto textures = tabletest::texturesNamed({L"BACKGROUND"});
    background->takeCandidates(*textures);
    orvo::testing::RecordingSprite sprite;
    sprite.recordRects = true;
    // The rectangle is given as edges, not as origin and size: y_max is expected to be 200, not 20
    // + 200 = 220.
    Solitaire::RenderParams params(&sprite, nullptr, Orvo::FRect(10.0f, 20.0f, 300.0f, 200.0f));
    background->draw(params);
    // Stops the test here on a wrong count, since the next line indexes the first entry.
    ASSERT_EQ(sprite.rectDraws.size(), 1u);
    const auto& draw = sprite.rectDraws[0];
    EXPECT_EQ(draw.texture, background->getTexture());
    EXPECT_TRUE(draw.wholeTexture);
    EXPECT_EQ(draw.modeX, uint32_t(Orvo::SDP_SCALE));
    EXPECT_EQ(draw.modeY, uint32_t(Orvo::SDP_SCALE));
    EXPECT_EQ(draw.color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(draw.target.x_min, 10.0f);
    EXPECT_FLOAT_EQ(draw.target.y_max, 200.0f);

    Solitaire::RenderList list;
    background->addToRenderList(params, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.getEntries()[0].object.get(), background.get());
    EXPECT_FLOAT_EQ(list.getEntries()[0].depth, 0.0f);
}

}  // namespace
