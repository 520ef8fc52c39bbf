// The shipped story on a real device: the story file, its pictures, the
// texts and the fonts read from the built archive, the campaign's first
// sequence started by the story manager for a new profile, played frame by
// frame into a 640 x 480 window and read back from the back buffer; then
// clicked to its end, where the story music gives way to the
// standard music again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/sprites/frect.h"
#include "engine/resources/sprites/sprite.h"
#include "game/app/tests/gui_data_support.h"
#include "game/progress/story/story_manager.h"
#include "game/progress/story/story_part.h"
#include "testing/gl_engine_device.h"

namespace {

namespace gfx = platform::gfx;
using Solitaire::StoryManager;
using Solitaire::StoryPart;

constexpr uint32_t STORY_GL_WIDTH = 640;
constexpr uint32_t STORY_GL_CLEAR = 0xFFFF00FFu;
constexpr float STORY_GL_FRAME = 1.0f / 30.0f;

struct StoryGlProfile : Solitaire::StoryUnlocks {
    bool isUnlocked(const std::wstring& name) const override { return unlocked.count(name) != 0; }
    void addUnlock(const std::wstring& name, bool) override { unlocked.insert(name); }
    std::set<std::wstring> unlocked;
};

// The manager's four music signals, in the order they came.
struct StoryGlMusic : sigslot::has_slots<> {
    void listen() {
        StoryManager& m = StoryManager::getInstance();
        m.playMusik.connect(this, &StoryGlMusic::onPlay);
        m.stopMusik.connect(this, &StoryGlMusic::onStop);
        m.pauseStdMusik.connect(this, &StoryGlMusic::onPause);
        m.resumeStdMusik.connect(this, &StoryGlMusic::onResume);
    }
    void onPlay(const std::wstring& cue) { heard.push_back(L"play " + cue); }
    void onStop() { heard.push_back(L"stop"); }
    void onPause() { heard.push_back(L"pause std"); }
    void onResume() { heard.push_back(L"resume std"); }
    std::vector<std::wstring> heard;
};

// Channels of an ARGB pixel within a tolerance of a #rrggbb colour.
bool storyGlNear(uint32_t pixel, uint32_t rgb, int tolerance = 14) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFFu), b = static_cast<int>((rgb >> shift) & 0xFFu);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

std::string storyGlHex(uint32_t pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", pixel);
    return text;
}

class StorySequenceGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        useShippedSpriteEffect(batcher);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(guidata::loadShippedTextsAndFonts());
        ASSERT_TRUE(StoryManager::getInstance().loadStoryFile());
        music.listen();
        story = StoryManager::getInstance().startNextPart(&profile);
        ASSERT_NE(story, nullptr);
    }
    void TearDown() override {
        StoryManager::resetForTests();
        Orvo::D3DXFontInterface::resetForTests();
        EngineDeviceTest::TearDown();
    }

    // One frame of the game: the time step, then the picture drawn into the
    // whole back buffer. True when the sequence ended in this frame.
    bool frame() {
        const bool ended = story->update(STORY_GL_FRAME);
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, STORY_GL_CLEAR, 1.0f, 0);
        EXPECT_TRUE(batcher->Begin(Orvo::D3DXSPRITE_ALPHABLEND));
        story->drawIntoWindow(Orvo::FRect(0.0f, 0.0f, 640.0f, 480.0f), 1.0, batcher);
        batcher->End();
        EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), 0);
        return ended;
    }
    // Frames until the sequence reaches the switch (or a time limit).
    void playUntilSwitch(int32_t index) {
        for (int i = 0; i < 600 && story->getCurrentSwitch() < index; ++i) frame();
        ASSERT_EQ(story->getCurrentSwitch(), index);
    }
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[y * STORY_GL_WIDTH + x]; }

    Orvo::Sprite* batcher = nullptr;
    StoryGlProfile profile;
    StoryGlMusic music;
    StoryPart* story = nullptr;
    std::vector<uint32_t> pixels;
};

TEST_F(StorySequenceGlTest, TheFirstSequenceFadesInSlidesItsPlaceInAndEndsWithTheMusicBack) {
    EXPECT_EQ(story->getName(), L"STORY_KAPITEL_0_START");
    EXPECT_EQ(music.heard, (std::vector<std::wstring>{L"pause std", L"play STORY"}));

    // At once everything is still transparent: the window shows through.
    frame();
    EXPECT_EQ(at(600, 100), STORY_GL_CLEAR);

    // The scene has faded in when the inn starts to slide in from the
    // right: sky at the top right, grass at the bottom right, and the sky
    // still where the inn will stand.
    playUntilSwitch(2);
    frame();
    EXPECT_TRUE(storyGlNear(at(600, 100), 0x91D0F2)) << storyGlHex(at(600, 100)) << " is not the morning sky";
    EXPECT_TRUE(storyGlNear(at(600, 470), 0x4A7C45)) << storyGlHex(at(600, 470)) << " is not the grass";
    EXPECT_FALSE(storyGlNear(at(448, 261), 0xC98B55, 30)) << "the inn is there before it came";

    // Once the first line shows, the inn stands in its place (its wall
    // between the windows) and the text panel is on the grass.
    playUntilSwitch(3);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_TRUE(storyGlNear(at(448, 261), 0xC98B55, 20)) << storyGlHex(at(448, 261)) << " is not the inn's wall";
    const uint32_t panel = at(540, 450);
    EXPECT_LT((panel >> 16) & 0xFFu, 0x50u) << storyGlHex(panel) << " is not the dark text panel";
    EXPECT_FALSE(storyGlNear(panel, 0x4A7C45, 30)) << "no text panel over the grass";
    // The line is written on the panel, over it (light letters on the dark
    // panel), not hidden under it.
    int letters = 0;
    for (uint32_t y = 350; y < 445; ++y)
        for (uint32_t x = 120; x < 520; ++x) letters += storyGlNear(at(x, y), 0xF2F0E8, 40) ? 1 : 0;
    EXPECT_GT(letters, 200) << "no text on the panel";

    // The player clicks through the three lines; the last switch fades out
    // on its timer and the sequence ends.
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i) {
        const Solitaire::StorySwitch& current = story->getSwitches()[static_cast<size_t>(story->getCurrentSwitch())];
        if (current.trigger & Solitaire::StorySwitch::ON_CLICK) {
            ended = story->onClick(0.5f, 0.5f);
            if (ended) break;
        }
        ended = frame();
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(music.heard, (std::vector<std::wstring>{L"pause std", L"play STORY", L"stop", L"resume std"}));
    // Its building shows on the map once the game applies the end.
    story->applyUnlocksPost(profile);
    EXPECT_TRUE(profile.isUnlocked(L"BUILDING_00"));
}

// The sequence is skipped with the story box's one skip button (the game's
// window beside the picture): the picture itself draws no skip field of its
// own, its top right corner is sky, and a click there ends nothing.
TEST_F(StorySequenceGlTest, ThePictureDrawsNoSkipFieldOfItsOwn) {
    EXPECT_TRUE(story->getSkipPart().empty());
    playUntilSwitch(2);
    for (int i = 0; i < 20; ++i) frame();
    int notSky = 0;
    for (uint32_t y = 5; y < 40; ++y)
        for (uint32_t x = 486; x < 636; ++x) notSky += storyGlNear(at(x, y), 0x91D0F2, 24) ? 0 : 1;
    EXPECT_EQ(notSky, 0) << "something is drawn over the sky at the picture's top right";
    EXPECT_FALSE(story->onClick(0.9f, 0.04f));
    EXPECT_EQ(music.heard, (std::vector<std::wstring>{L"pause std", L"play STORY"}));
}

}  // namespace
