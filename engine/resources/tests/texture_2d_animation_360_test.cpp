// Angle animations: sets from named textures and from file series, choosing
// a set by angle, copies, and the registry's TYPE "360".
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "animation_test_support.h"
#include "engine/resources/animations/texture_2d_animation_360.h"
#include "texture_files.h"

namespace {

using animtest::parse;
using Orvo::TexRect;
using Orvo::Texture2DAnimation;
using Orvo::Texture2DAnimation360;

std::vector<TexRect> rects(const Texture2DAnimation& animation) {
    std::vector<TexRect> out;
    for (uint32_t i = 0; i < animation.getFrameCount(); ++i) out.push_back(animation.getFrame(i)->source);
    return out;
}

std::vector<float> setAngles(const Texture2DAnimation360& animation) {
    std::vector<float> out;
    for (const auto& set : animation.getAngleSets()) out.push_back(set->angle);
    return out;
}

class Animation360Test : public animtest::AnimationTest {
protected:
    std::unique_ptr<Texture2DAnimation360> build(const std::wstring& text) {
        Orvo::XMLNode node = parse(text);
        return std::make_unique<Texture2DAnimation360>(node);
    }

    // Four sets at 0, 90, 180 and 270 degrees; the set at a degrees shows one
    // frame of the texture "side<a>", which is (a / 90 + 1) * 8 pixels wide.
    std::unique_ptr<Texture2DAnimation360> fourSides(const std::wstring& extra = L"") {
        std::wstring text = L"<ANIMATION_2D NAME=\"car\" TYPE=\"360\"" + extra + L">";
        for (int a = 0; a < 360; a += 90) {
            const std::wstring name = L"side" + std::to_wstring(a);
            addTexture(name, static_cast<uint32_t>((a / 90 + 1) * 8), 4);
            text += L"<ANGLE ANGLE=\"" + std::to_wstring(a) + L"\"><FRAMES TEXTUR=\"" + name + L"\"/></ANGLE>";
        }
        return build(text + L"</ANIMATION_2D>");
    }
};

TEST_F(Animation360Test, AngleSetsFromNamedTextures) {
    addTexture(L"sheet", 64, 32);
    addTexture(L"front", 20, 10);
    auto animation = build(
        LR"(<ANIMATION_2D NAME="a" TYPE="360">
        <ANGLE ANGLE="45">
            <FRAMES TEXTUR="sheet"><FRAME_PARAMS ANZ_FRAMES="3" SPALTEN="2" RECT_START="0 0 16 8"/></FRAMES>
            <FRAMES TEXTUR="front"/>
        </ANGLE>
        <ANGLE ANGLE="135">
            <FRAMES TEXTUR="sheet"><FRAME_PARAMS ANZ_FRAMES="2" SPALTEN="2" REVERSE="1" RECT_START="8"/></FRAMES>
        </ANGLE>
        <ANGLE ANGLE="200"><FRAMES/><FRAMES TEXTUR="missing"/></ANGLE>
        <ANGLE><FRAMES TEXTUR="sheet"><FRAME_PARAMS ANZ_FRAMES="2" SPALTEN="0"/></FRAMES></ANGLE>
    </ANIMATION_2D>)");

    // Every set is kept, even one whose textures were not found.
    ASSERT_EQ(setAngles(*animation), (std::vector<float>{45, 135, 200, 0}));
    const auto& sets = animation->getAngleSets();
    auto sources = [](const Orvo::AngleFrameSet& set) {
        std::vector<TexRect> out;
        for (const Orvo::AnimationFrame& frame : set.frames) out.push_back(frame.source);
        return out;
    };
    // Cells of the first rectangle's size, two per row; then the whole texture.
    EXPECT_EQ(sources(*sets[0]), (std::vector<TexRect>{{0, 0, 16, 8}, {16, 0, 32, 8}, {0, 8, 16, 16}, {0, 0, 20, 10}}));
    // Missing start values come from the texture's rectangle; frames reversed.
    EXPECT_EQ(sources(*sets[1]), (std::vector<TexRect>{{64, 0, 120, 32}, {8, 0, 64, 32}}));
    EXPECT_TRUE(sets[2]->frames.empty());
    // No RECT_START: every cell is the whole texture; zero columns count as one.
    EXPECT_EQ(sources(*sets[3]), (std::vector<TexRect>{{0, 0, 64, 32}, {0, 32, 64, 64}}));
    EXPECT_EQ(sets[0]->frames[0].texture.get()->getName(), L"sheet");

    // The size is the first frame's of the last set that had frames; without
    // an ANGLE attribute no set is chosen and the plain frames (none) stay.
    EXPECT_FLOAT_EQ(animation->getWidth(), 64.0f);
    EXPECT_FLOAT_EQ(animation->getHeight(), 32.0f);
    EXPECT_EQ(animation->getCurrentSet(), nullptr);
    EXPECT_EQ(animation->getFrameCount(), 0u);
}

TEST_F(Animation360Test, SetAngleWrapsAndPicksTheNearestSet) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float angle;
        float normalised;
        float set;
    };
    const std::vector<Case> cases = {
        {0.0f, 0.0f, 0.0f},
        {90.0f, 90.0f, 90.0f},
        {-90.0f, 270.0f, 270.0f},
        // Set angles are not compared around the circle: 359 is nearer 270.
        {359.0f, 359.0f, 270.0f},
        {360.0f, 0.0f, 0.0f},
        {765.0f, 45.0f, 0.0f},  // halfway: the first of the equal sets
        {46.0f, 46.0f, 90.0f},
        {-450.0f, 270.0f, 270.0f},
        {-1.0e-9f, 0.0f, 0.0f},  // rounds up to 360, which wraps to 0
        {-1.0e30f, std::fmod(std::fmod(-1.0e30f, 360.0f) + 360.0f, 360.0f), -1.0f},
        {nan, 0.0f, 0.0f},
    };
    auto animation = fourSides();
    ASSERT_EQ(animation->getAngleSets().size(), 4u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        animation->setAngle(c.angle);
        EXPECT_FLOAT_EQ(animation->getAngle(), c.normalised);
        EXPECT_GE(animation->getAngle(), 0.0f);
        EXPECT_LT(animation->getAngle(), 360.0f);
        ASSERT_NE(animation->getCurrentSet(), nullptr);
        if (c.set < 0.0f) continue;
        EXPECT_FLOAT_EQ(animation->getCurrentSet()->angle, c.set);
        // The set's frames are the ones that play.
        const int width = (static_cast<int>(c.set) / 90 + 1) * 8;
        EXPECT_EQ(rects(*animation), (std::vector<TexRect>{{0, 0, width, 4}}));
    }
}

TEST_F(Animation360Test, SetAngleKeepsPlayingStateAndWithoutSetsKeepsTheFrames) {
    auto animation =
        fourSides(L" ANGLE=\"180\" DESIRED_SIZE=\"50 60\" PLAY=\"1\" PLAY_TYPE=\"FORWARD_BACKWARD\" ANIMSPEED=\"7\"");
    // The node's angle chose the set at construction; DESIRED_SIZE wins over
    // the sets' sizes.
    ASSERT_NE(animation->getCurrentSet(), nullptr);
    EXPECT_FLOAT_EQ(animation->getCurrentSet()->angle, 180.0f);
    EXPECT_FLOAT_EQ(animation->getWidth(), 50.0f);
    EXPECT_FLOAT_EQ(animation->getHeight(), 60.0f);
    const float position = 0.5f;
    animation->setPosition(position);
    animation->setAngle(90.0f);
    EXPECT_TRUE(animation->isPlaying());
    EXPECT_FLOAT_EQ(animation->getSpeed(), 7.0f);
    EXPECT_FLOAT_EQ(animation->getPosition(), 0.5f);
    EXPECT_EQ(animation->getPlayType(), Texture2DAnimation::PLAY_FORWARD_BACKWARD);

    // No sets at all: the plain frames stay, the angle is still normalised.
    addTexture(L"plain", 12, 6);
    auto plain = build(L"<ANIMATION_2D TYPE=\"360\" ANGLE=\"-30\"><FRAMES TEXTUR=\"plain\"/></ANIMATION_2D>");
    EXPECT_FLOAT_EQ(plain->getAngle(), 330.0f);
    EXPECT_EQ(plain->getCurrentSet(), nullptr);
    EXPECT_EQ(rects(*plain), (std::vector<TexRect>{{0, 0, 12, 6}}));

    // The nearest set may be an empty one: nothing plays then.
    auto empty = build(
        L"<ANIMATION_2D TYPE=\"360\"><ANGLE ANGLE=\"10\"><FRAMES TEXTUR=\"plain\"/></ANGLE>"
        L"<ANGLE ANGLE=\"200\"/></ANIMATION_2D>");
    empty->setAngle(10.0f);
    EXPECT_EQ(empty->getFrameCount(), 1u);
    empty->setAngle(190.0f);
    ASSERT_NE(empty->getCurrentSet(), nullptr);
    EXPECT_EQ(empty->getFrameCount(), 0u);
    EXPECT_EQ(empty->getCurrentFrame().parts.size(), 0u);
}

TEST_F(Animation360Test, CopiesOwnTheirSetsAndShowTheSourcesAngle) {
    auto animation = fourSides(L" ANGLE=\"270\" RELOAD_ON_CLONE=\"1\" START_FRAME=\"0\"");
    Orvo::Texture2D* side270 = nullptr;
    ASSERT_TRUE(Orvo::TextureManager::getInstance()->findTexture2D(L"side270", side270));
    const int32_t refs = side270->getRefCount();

    std::unique_ptr<Texture2DAnimation> copy(animation->clone());
    auto* angled = dynamic_cast<Texture2DAnimation360*>(copy.get());
    ASSERT_NE(angled, nullptr);
    // The reload rebuilt the plain frames (none); the angle brought the set's back.
    EXPECT_FLOAT_EQ(angled->getAngle(), 270.0f);
    EXPECT_EQ(rects(*angled), (std::vector<TexRect>{{0, 0, 32, 4}}));
    ASSERT_EQ(setAngles(*angled), setAngles(*animation));
    EXPECT_NE(angled->getAngleSets()[0].get(), animation->getAngleSets()[0].get());
    EXPECT_GT(side270->getRefCount(), refs);

    // Turning the copy leaves the template alone.
    angled->setAngle(0.0f);
    EXPECT_FLOAT_EQ(animation->getAngle(), 270.0f);
    EXPECT_EQ(rects(*animation), (std::vector<TexRect>{{0, 0, 32, 4}}));

    // The copy keeps its textures alive on its own.
    animation.reset();
    Orvo::TextureManager::resetForTests();
    angled->setAngle(270.0f);
    EXPECT_EQ(angled->getCurrentFrame().texture.get()->getName(), L"side270");
    copy.reset();
}

TEST_F(Animation360Test, RegistryMakesAngleAnimationsForType360Only) {
    addTexture(L"t", 8, 8);
    Orvo::XMLNode file = parse(
        LR"(<ANIMATIONS>
        <ANIMATION_2D NAME="round" TYPE="360" ANGLE="5"><ANGLE ANGLE="0"><FRAMES TEXTUR="t"/></ANGLE></ANIMATION_2D>
        <ANIMATION_2D NAME="flat" TYPE="361"><FRAMES TEXTUR="t"/></ANIMATION_2D>
        <ANIMATION_2D NAME="plain"><FRAMES TEXTUR="t"/></ANIMATION_2D>
    </ANIMATIONS>)");
    Orvo::TextureManager& registry = *Orvo::TextureManager::getInstance();
    registry.loadAnimations(file);
    auto* round = dynamic_cast<Texture2DAnimation360*>(registry.getAnimation(L"round"));
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->getFrameCount(), 1u);
    EXPECT_EQ(dynamic_cast<Texture2DAnimation360*>(registry.getAnimation(L"flat")), nullptr);
    EXPECT_EQ(dynamic_cast<Texture2DAnimation360*>(registry.getAnimation(L"plain")), nullptr);
    ASSERT_NE(registry.getAnimation(L"plain"), nullptr);

    // A user's clone is an angle animation too; the registry frees the template.
    std::unique_ptr<Texture2DAnimation> copy(round->clone());
    EXPECT_NE(dynamic_cast<Texture2DAnimation360*>(copy.get()), nullptr);
    Orvo::TextureManager::getInstance()->releaseAnimations();
    EXPECT_EQ(copy->getFrameCount(), 1u);
}

class Animation360FilesTest : public Animation360Test {
protected:
    void SetUp() override {
        Animation360Test::SetUp();
        // Without a device a texture loads its size only while suspended.
        Orvo::TextureDefaults::get().suspendOnCreate = true;
    }
    resourcetest::TextureFiles files;
};

TEST_F(Animation360FilesTest, FileSeriesMakeOneSetPerAngleThatLoaded) {
    // Angles 350, 440 and 530 (neither set angles nor names wrap): 530 has
    // no files, 440 only its second frame.
    files.write("car_350_0.png", 16, 8, 0xFF102030);
    files.write("car_350_1.png", 16, 8, 0xFF102030);
    files.write("car_440_1.png", 24, 8, 0xFF102030);
    auto animation = build(
        LR"(<ANIMATION_2D NAME="c" TYPE="360" ANGLE="90">
        <LOAD_PARAMS FILE="car_%u_%u.png" START_ANGLE="350" INC_ANGLE="90" ANZ_ANGLES="3" ANZ_FRAMES="2"
                     CAN_SUSPEND="0" AUTO_SUSPEND="1 2500"/>
    </ANIMATION_2D>)");
    ASSERT_EQ(setAngles(*animation), (std::vector<float>{350.0f, 440.0f}));
    const auto& sets = animation->getAngleSets();
    ASSERT_EQ(sets[0]->frames.size(), 2u);
    ASSERT_EQ(sets[1]->frames.size(), 1u);
    Orvo::Texture2D* texture = sets[1]->frames[0].texture.get();
    EXPECT_EQ(texture->getName(), L"car_440_1.png");
    EXPECT_EQ(sets[1]->frames[0].source, (TexRect{0, 0, 24, 8}));
    EXPECT_FALSE(texture->canSuspend());
    EXPECT_TRUE(texture->isAutoSuspend());
    EXPECT_EQ(texture->getAutoSuspendTime(), 2500u);
    // The textures belong to no manager.
    EXPECT_TRUE(Orvo::TextureManager::getInstance()->getTextures2D().empty());
    // 90 lies nearer 350 than 440.
    ASSERT_NE(animation->getCurrentSet(), nullptr);
    EXPECT_FLOAT_EQ(animation->getCurrentSet()->angle, 350.0f);
}

TEST_F(Animation360FilesTest, FileSeriesFrameParams) {
    files.write("s_0_0.png", 32, 16, 0xFF000000);
    struct Case {
        std::wstring params;
        std::vector<TexRect> frames;
    };
    const std::vector<Case> cases = {
        {L"", {{0, 0, 32, 16}}},
        // Without RECT_START every frame is the whole image.
        {L"<FRAME_PARAMS ANZ_FRAMES=\"2\"/>", {{0, 0, 32, 16}, {0, 0, 32, 16}}},
        // Missing start values are 0.
        {L"<FRAME_PARAMS ANZ_FRAMES=\"3\" SPALTEN=\"2\" RECT_START=\"0 0 16\"/>",
         {{0, 0, 16, 0}, {16, 0, 32, 0}, {0, 0, 16, 0}}},
        {L"<FRAME_PARAMS ANZ_FRAMES=\"2\" SPALTEN=\"2\" REVERSE=\"1\" RECT_START=\"0 0 16 16\"/>",
         {{16, 0, 32, 16}, {0, 0, 16, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params.begin(), c.params.end()));
        auto animation = build(
            L"<ANIMATION_2D TYPE=\"360\" ANGLE=\"0\"><LOAD_PARAMS FILE=\"s_%u_%u.png\" "
            L"ANZ_ANGLES=\"1\" ANZ_FRAMES=\"1\">" +
            c.params + L"</LOAD_PARAMS></ANIMATION_2D>");
        EXPECT_EQ(rects(*animation), c.frames);
    }
}

TEST_F(Animation360FilesTest, BrokenSeriesLoadNothing) {
    files.write("x_0_0.png", 4, 4, 0xFF000000);
    // A series too long to try, a pattern without conversions for the
    // numbers (the name "x.png", not found) and one whose conversions do not
    // fit (the name "x_%s_0.png").
    auto animation = build(
        LR"(<ANIMATION_2D TYPE="360">
        <LOAD_PARAMS FILE="x_%u_%u.png" ANZ_ANGLES="100000" ANZ_FRAMES="100000"/>
        <LOAD_PARAMS FILE="x.png" ANZ_ANGLES="2" ANZ_FRAMES="1"/>
        <LOAD_PARAMS FILE="x_%s_%d.png" ANZ_ANGLES="1" ANZ_FRAMES="1"/>
    </ANIMATION_2D>)");
    EXPECT_TRUE(animation->getAngleSets().empty());
}

}  // namespace
