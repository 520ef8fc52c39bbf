// The story in the program on the built archive: a new player opens the
// campaign map, the first sequence starts over it with the story picture in
// the tutorial menu, plays with the frames, is drawn into the picture
// window, and its end button leaves the player on the map with the first
// chapter's building and the campaign tutorial; then every finished chapter
// brings its end and the next chapter's start, up to the campaign's end with
// its fireworks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/perf_timer.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/ingame_test_support.h"
#include "game/progress/profil_manager.h"
#include "game/progress/story/story_manager.h"
#include "game/progress/story/story_part.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/particles/sol_partikel_emitter.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "platform/gfx/device.h"
#include "platform/os/text.h"
#include "platform/os/clock.h"

namespace {

class StoryShippedGlTest : public ingametest::IngameGlTest {
protected:
    void SetUp() override {
        IngameGlTest::SetUp();
        if (!useOnlyTheShippedArchive()) GTEST_SKIP() << "no built archive";
    }

    static std::string activeMenu() {
        const Orvo::GUIMenuN* menu = Orvo::GUIMenuManagerN::getInstance()->getActiveMenu();
        return menu != nullptr ? platform::os::wideToUtf8(menu->getName()) : std::string("-");
    }
    // Frames of the program, 50 ms each on the clock.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            ticks += 50;
            Orvo::OrvoEngine::getInstance()->getPerfTimer()->update();
            program().update();
        }
    }
    // Reads every page of the game tutorials shown, as a player does.
    void readTutorials() {
        for (int page = 0; page < 20 && activeMenu() == "TUTORIALMENU"; ++page) {
            frames(30);
            clickOn(L"T_WEITER");
        }
        frames(30);
    }
    static std::wstring runningTutorial() {
        const Solitaire::SolTutorialManager* tutorials = Solitaire::SolTutorialManager::getInstance();
        return tutorials->getCurrentStrip() != nullptr ? tutorials->getCurrentStrip()->getName() : std::wstring();
    }
    static bool shows(const wchar_t* name) {
        const Orvo::GUIWindow* w = find(name);
        return w != nullptr && w->getOptions().visible && w->getAbsoluteAlpha() > 0.99;
    }
    static bool unlocked(const wchar_t* name) {
        const Solitaire::Profil* profil = Solitaire::ProfilManager::getInstance().getActiveProfil();
        return profil != nullptr && profil->isUnlocked(name);
    }

    uint32_t ticks = 100000;
};

TEST_F(StoryShippedGlTest, TheStoryPlaysOverTheMapFromTheFirstVisitToTheEndOfTheCampaign) {
    startProgram();
    // From here the program's clock runs with the frames.
    platform::os::setTickSource([this] { return ticks; });
    ASSERT_EQ(activeMenu(), "STARTMENU");
    clickOn(L"S_StartScreen");
    ASSERT_EQ(activeMenu(), "NEUESPROFIL");
    frames(30);
    clickOn(L"NP_OKButton");
    clickOn(L"NP_OKButton");
    readTutorials();
    ASSERT_EQ(activeMenu(), "HAUPTMENU");
    EXPECT_FALSE(unlocked(L"STORY_KAPITEL_0_START"));

    // The map opens; the first sequence starts with it and waits behind the
    // map's own tutorial, whose pages the player turns as usual.
    activate(L"LEVELAUSWAHLMENU");
    frames(40);
    EXPECT_TRUE(unlocked(L"STORY_KAPITEL_0_START")) << "the first sequence did not start";
    const Solitaire::StoryPart* story = nullptr;
    for (const auto& part : Solitaire::StoryManager::getInstance().getParts())
        if (part->getName() == L"STORY_KAPITEL_0_START") story = part.get();
    ASSERT_NE(story, nullptr);
    // (The map's own tutorial, for a new player.)
    EXPECT_FALSE(runningTutorial().empty() || runningTutorial() == L"STORY") << "no tutorial before the story";
    frames(400);
    EXPECT_EQ(story->getCurrentSwitch(), 0) << "the sequence ran on while the map's tutorial covered it";
    for (int page = 0; page < 20 && runningTutorial() != L"STORY" && activeMenu() == "TUTORIALMENU"; ++page) {
        clickOn(L"T_WEITER");
        frames(10);
    }
    // Then the sequence shows and plays: the picture window and its end
    // button instead of the tutorial's text box.
    ASSERT_EQ(runningTutorial(), L"STORY");
    EXPECT_EQ(activeMenu(), "TUTORIALMENU");
    frames(40);
    EXPECT_GE(story->getCurrentSwitch(), 2);
    EXPECT_TRUE(shows(L"T_STORY_BILD"));
    EXPECT_TRUE(shows(L"T_END_STORY_CLICK"));
    EXPECT_FALSE(shows(L"T_TutorialBaseFrame")) << "the tutorial text box covers the story";

    // Drawn into the picture window: the morning sky at its top right.
    program().render();
    platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
    ASSERT_NE(device, nullptr);
    std::vector<uint32_t> pixels;
    ASSERT_EQ(device->readPixels(*device->getBackBuffer(), pixels), 0);
    const uint32_t width = device->getBackBuffer()->width();
    const Orvo::FRect r = find(L"T_STORY_BILD")->getScreenRect();
    const auto pixelAt = [&](float u, float v) {
        const uint32_t x = static_cast<uint32_t>(r.x_min + (r.x_max - r.x_min) * u);
        const uint32_t y = static_cast<uint32_t>(r.y_min + (r.y_max - r.y_min) * v);
        return pixels[y * width + x];
    };
    const uint32_t sky = pixelAt(0.94f, 0.21f);
    EXPECT_NEAR(static_cast<int>((sky >> 16) & 0xFFu), 0x91, 16) << std::hex << sky;
    EXPECT_NEAR(static_cast<int>((sky >> 8) & 0xFFu), 0xD0, 16) << std::hex << sky;
    EXPECT_NEAR(static_cast<int>(sky & 0xFFu), 0xF2, 16) << std::hex << sky;

    // The end button: the sequence ends, the building is granted and the
    // campaign's tutorial follows; the player is left on the map.
    clickOn(L"T_END_STORY_CLICK");
    frames(10);
    EXPECT_TRUE(unlocked(L"BUILDING_00"));
    EXPECT_FALSE(shows(L"T_STORY_BILD"));
    std::vector<std::wstring> read;
    for (int i = 0; i < 5 && activeMenu() == "TUTORIALMENU"; ++i) {
        read.push_back(runningTutorial());
        readTutorials();
    }
    EXPECT_NE(std::find(read.begin(), read.end(), L"KAMPAGNE_START"), read.end());
    EXPECT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
    frames(40);
    EXPECT_TRUE(shows(L"BUILDING_00")) << "the first chapter's building is not on the map";
    EXPECT_FALSE(unlocked(L"STORY_KAPITEL_0_ENDE"));

    // The chapter is finished (the game grants this with the chapter's
    // medal); back on the map its end sequence plays, and the next chapter's
    // start follows it, each to its end on its own clock.
    Solitaire::ProfilManager::getInstance().getActiveProfil()->addUnlock(L"KAPITEL_0_FINISHED", false);
    activate(L"HAUPTMENU");
    frames(20);
    readTutorials();
    activate(L"LEVELAUSWAHLMENU");
    std::vector<std::wstring> seen;
    for (int i = 0; i < 3000 && !unlocked(L"BUILDING_01"); ++i) {
        frames(1);
        if (activeMenu() == "TUTORIALMENU" && runningTutorial() != L"STORY") readTutorials();
        for (const wchar_t* name : {L"STORY_KAPITEL_0_ENDE", L"STORY_KAPITEL_1_START"})
            if (unlocked(name) && std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
    }
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"STORY_KAPITEL_0_ENDE", L"STORY_KAPITEL_1_START"}));
    EXPECT_TRUE(unlocked(L"BUILDING_01")) << "the second chapter's start did not play to its end";
    readTutorials();
    EXPECT_EQ(activeMenu(), "LEVELAUSWAHLMENU");

    // The other chapters in turn, up to the end of the campaign, whose last
    // sequence lets the fireworks rise in the particle system.
    bool fireworks = false;
    for (int c = 1; c < 4; ++c) {
        Solitaire::ProfilManager::getInstance().getActiveProfil()->addUnlock(
            L"KAPITEL_" + std::to_wstring(c) + L"_FINISHED", false);
        activate(L"HAUPTMENU");
        frames(20);
        activate(L"LEVELAUSWAHLMENU");
        const std::wstring last = c == 3 ? L"FIREWORKS" : L"BUILDING_0" + std::to_wstring(c + 1);
        for (int i = 0; i < 3000 && !unlocked(last.c_str()); ++i) {
            frames(1);
            if (activeMenu() == "TUTORIALMENU" && runningTutorial() != L"STORY") readTutorials();
            // (The map lets its own fireworks rise once the campaign ends.)
            if (unlocked(L"FIREWORKS")) break;
            for (const auto& emitter : Solitaire::SolPartikelManager::getInstance().getLiveEmitters())
                fireworks = fireworks || emitter->getName() == L"FIREWORKS";
        }
        EXPECT_TRUE(unlocked(last.c_str())) << "chapter " << c << " did not end its story";
    }
    EXPECT_TRUE(unlocked(L"STORY_KAPITEL_3_ENDE"));
    EXPECT_TRUE(fireworks) << "the last sequence started no fireworks";
    readTutorials();
    EXPECT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
}

}  // namespace
