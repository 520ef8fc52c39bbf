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
#include <functional>
#include <optional>
#include <string>
#include <utility>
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
#include "game/progress/story/story_part_part.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/particles/sol_partikel_emitter.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "game/table/style/style_manager.h"
#include "platform/input/key_codes.h"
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

    // A new player, from the start screen to the main menu, the program's
    // clock running with the frames.
    void startAsNewPlayer() {
        startProgram();
        platform::os::setTickSource([this] { return ticks; });
        ASSERT_EQ(activeMenu(), "STARTMENU");
        clickOn(L"S_StartScreen");
        ASSERT_EQ(activeMenu(), "NEUESPROFIL");
        frames(30);
        clickOn(L"NP_OKButton");
        clickOn(L"NP_OKButton");
        readTutorials();
        ASSERT_EQ(activeMenu(), "HAUPTMENU");
    }
    // Opens the map and turns the pages of its tutorials until the story's
    // picture shows over it.
    void openTheMapUntilTheStoryShows() {
        activate(L"LEVELAUSWAHLMENU");
        frames(40);
        for (int page = 0; page < 20 && runningTutorial() != L"STORY" && activeMenu() == "TUTORIALMENU"; ++page) {
            clickOn(L"T_WEITER");
            frames(10);
        }
        ASSERT_EQ(runningTutorial(), L"STORY");
        frames(40);
        ASSERT_TRUE(shows(L"T_STORY_BILD"));
    }
    // A left click at a point through the program's mouse routing.
    void clickAt(float x, float y) {
        moveMouse(x, y);
        press();
        release();
    }
    static Solitaire::StoryPart* currentStory() {
        for (const auto& part : Solitaire::StoryManager::getInstance().getParts())
            if (part->getCurrentSwitch() >= 0) return part.get();
        return nullptr;
    }
    // The back buffer after a frame is drawn.
    std::vector<uint32_t> drawn() {
        program().render();
        platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
        std::vector<uint32_t> pixels;
        EXPECT_NE(device, nullptr);
        if (device != nullptr) {
            EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), 0);
        }
        return pixels;
    }
    // The back buffer drawn with the particles, then without them.
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>> drawnWithAndWithoutParticles() {
        Solitaire::StyleManager& styles = Solitaire::StyleManager::getInstance();
        const float mult = styles.getPartikelSpawnMult();
        EXPECT_GT(mult, 0.0f);
        std::vector<uint32_t> with = drawn();
        styles.setPartikelSpawnMult(0.0f);
        std::vector<uint32_t> without = drawn();
        styles.setPartikelSpawnMult(mult);
        return {std::move(with), std::move(without)};
    }

    uint32_t ticks = 100000;
};

TEST_F(StoryShippedGlTest, TheStoryPlaysOverTheMapFromTheFirstVisitToTheEndOfTheCampaign) {
    ASSERT_NO_FATAL_FAILURE(startAsNewPlayer());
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
    // One skip control: the end button beside the picture; the picture's
    // own top right corner, under it, is sky with nothing written on it.
    int notSky = 0;
    for (float v = 0.015f; v < 0.075f; v += 0.005f) {
        for (float u = 0.77f; u < 0.985f; u += 0.005f) {
            const uint32_t p = pixelAt(u, v);
            const bool near = std::abs(static_cast<int>((p >> 16) & 0xFFu) - 0x91) <= 24 &&
                              std::abs(static_cast<int>((p >> 8) & 0xFFu) - 0xD0) <= 24 &&
                              std::abs(static_cast<int>(p & 0xFFu) - 0xF2) <= 24;
            notSky += near ? 0 : 1;
        }
    }
    EXPECT_EQ(notSky, 0) << "a second skip field is drawn into the picture";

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

// While a sequence shows over the map, the map's own buttons and keys around
// the picture do nothing; the story's end button still ends the sequence.
TEST_F(StoryShippedGlTest, ASequenceOverTheMapTakesTheClicksAndKeysMeantForTheMap) {
    startAsNewPlayer();
    openTheMapUntilTheStoryShows();
    const Solitaire::StoryPart* story = currentStory();
    ASSERT_NE(story, nullptr);
    ASSERT_EQ(platform::os::wideToUtf8(story->getName()), "STORY_KAPITEL_0_START");

    // The map's back button, its Escape key and a level button, each in turn.
    const auto pressEscape = [this] {
        Orvo::KeyState& keys = Orvo::DirectInputInterface::getDirectInputState().keyState;
        keys.keys[platform::input::DIK_ESCAPE] = 0x80;
        keys.newlyPressed[platform::input::DIK_ESCAPE] = 1;
        keys.onKeyPressed(keys, platform::input::DIK_ESCAPE);
        key(platform::input::DIK_ESCAPE);
        keys.keys[platform::input::DIK_ESCAPE] = 0;
        keys.newlyPressed[platform::input::DIK_ESCAPE] = 0;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> attempts = {
        {"the map's back button", [this] { clickOn(L"LA_Back"); }},
        {"Escape", pressEscape},
        {"a level button", [this] { clickOn(L"LA_KAP_0_LEVEL_0"); }},
    };
    for (const auto& [what, attempt] : attempts) {
        SCOPED_TRACE(what);
        attempt();
        frames(5);
        EXPECT_EQ(activeMenu(), "TUTORIALMENU");
        EXPECT_TRUE(menuActive(L"LEVELAUSWAHLMENU")) << "the map was left under the story";
        EXPECT_FALSE(menuActive(L"INGAMEMENU"));
        EXPECT_EQ(runningTutorial(), L"STORY");
        EXPECT_EQ(currentStory(), story) << "the sequence ended early";
        EXPECT_FALSE(unlocked(L"BUILDING_00"));
    }

    // The story's end button still ends the sequence.
    clickOn(L"T_END_STORY_CLICK");
    frames(10);
    EXPECT_TRUE(unlocked(L"BUILDING_00")) << "the end button did not end the sequence";
    EXPECT_FALSE(shows(L"T_STORY_BILD"));

    // The tutorial that follows the sequence over the map keeps the map's
    // first level from starting under it.
    ASSERT_EQ(activeMenu(), "TUTORIALMENU");
    const std::wstring tutorial = runningTutorial();
    EXPECT_FALSE(tutorial.empty());
    EXPECT_TRUE(shows(L"LA_KAP_0_LEVEL_0"));
    clickOn(L"LA_KAP_0_LEVEL_0");
    frames(5);
    EXPECT_EQ(activeMenu(), "TUTORIALMENU");
    EXPECT_TRUE(menuActive(L"LEVELAUSWAHLMENU")) << "the map was left under its tutorial";
    EXPECT_FALSE(menuActive(L"INGAMEMENU"));
    EXPECT_EQ(runningTutorial(), tutorial);

    // Once the tutorials are read, the map's back button leaves the map
    // again.
    for (int i = 0; i < 5 && activeMenu() == "TUTORIALMENU"; ++i) readTutorials();
    ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
    clickOn(L"LA_Back");
    EXPECT_EQ(activeMenu(), "HAUPTMENU");
}

// The campaign's last sequence lets its fireworks rise over its picture and
// under its texts.
TEST_F(StoryShippedGlTest, TheFireworksOfTheLastSequenceAreSeenOverItsPicture) {
    startAsNewPlayer();
    Solitaire::Profil* profil = Solitaire::ProfilManager::getInstance().getActiveProfil();
    ASSERT_NE(profil, nullptr);
    // Every chapter finished and every sequence before the last one seen.
    for (int c = 0; c < 4; ++c) {
        const std::wstring n = std::to_wstring(c);
        for (const std::wstring& name :
             {L"KAPITEL_" + n + L"_FINISHED", L"BUILDING_0" + n, L"STORY_KAPITEL_" + n + L"_START"})
            profil->addUnlock(name, false);
        if (c < 3) profil->addUnlock(L"STORY_KAPITEL_" + n + L"_ENDE", false);
    }
    openTheMapUntilTheStoryShows();
    const Solitaire::StoryPart* story = currentStory();
    ASSERT_NE(story, nullptr);
    ASSERT_EQ(platform::os::wideToUtf8(story->getName()), "STORY_KAPITEL_3_ENDE");

    // Until the shells have risen and burst.
    const auto fireworksLive = [] {
        for (const auto& emitter : Solitaire::SolPartikelManager::getInstance().getLiveEmitters())
            if (emitter->getName() == L"FIREWORKS") return true;
        return false;
    };
    // (Drawn once, as the program draws every frame: the picture's
    // part-parts start their emitters where they were drawn last.)
    program().render();
    for (int i = 0; i < 600 && !fireworksLive(); ++i) frames(1);
    ASSERT_TRUE(fireworksLive()) << "the last sequence started no fireworks";
    frames(40);

    // The picture drawn with and without the particles: the sparks change
    // its pixels.
    const auto [with, without] = drawnWithAndWithoutParticles();
    ASSERT_EQ(with.size(), without.size());
    ASSERT_FALSE(with.empty());
    const uint32_t width = Orvo::D3DInterface::getInstance().getDevice()->getBackBuffer()->width();
    const Orvo::FRect r = find(L"T_STORY_BILD")->getScreenRect();
    int changed = 0;
    for (uint32_t y = static_cast<uint32_t>(r.y_min) + 1; y + 1 < static_cast<uint32_t>(r.y_max); ++y) {
        for (uint32_t x = static_cast<uint32_t>(r.x_min) + 1; x + 1 < static_cast<uint32_t>(r.x_max); ++x) {
            const uint32_t a = with[y * width + x], b = without[y * width + x];
            for (int shift : {16, 8, 0}) {
                if (std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)) > 40) {
                    ++changed;
                    break;
                }
            }
        }
    }
    EXPECT_GT(changed, 50) << "no fireworks over the story picture";

    // Sparks all over the screen: they lie on the picture, and the end
    // button stays on top of them.
    Solitaire::SolPartikelManager& particles = Solitaire::SolPartikelManager::getInstance();
    Orvo::Ref<Solitaire::SolPartikel> spark;
    for (const auto& particle : particles.getLiveParticles())
        if (particle->getName().rfind(L"M_FUNKE", 0) == 0) spark = particle;
    ASSERT_NE(spark.get(), nullptr) << "no sparks flying";
    for (float y = 0.0f; y < 768.0f; y += 12.0f) {
        for (float x = 0.0f; x < 1024.0f; x += 12.0f) {
            auto copy = Orvo::Ref<Solitaire::SolPartikel>::adopt(spark->clone());
            copy->age = 0.0f;
            copy->setPosition({x, y});
            copy->size = {16.0f, 16.0f};
            ASSERT_TRUE(particles.addLive(copy.get()));
        }
    }
    // Named references, not a structured binding: clang 14 (the sanitizer
    // pass) cannot capture bindings in the lambda below.
    const auto drawn = drawnWithAndWithoutParticles();
    const std::vector<uint32_t>& covered = drawn.first;
    const std::vector<uint32_t>& bare = drawn.second;
    const auto changedIn = [&](const Orvo::FRect& area, float margin) {
        int count = 0;
        for (uint32_t y = static_cast<uint32_t>(area.y_min + margin); y < static_cast<uint32_t>(area.y_max - margin);
             ++y)
            for (uint32_t x = static_cast<uint32_t>(area.x_min + margin);
                 x < static_cast<uint32_t>(area.x_max - margin); ++x)
                count += covered[y * width + x] != bare[y * width + x] ? 1 : 0;
        return count;
    };
    const Orvo::FRect button = find(L"T_END_STORY_CLICK")->getScreenRect();
    EXPECT_GT(changedIn(r, 0.0f), 1000) << "the sparks are not seen on the picture";
    EXPECT_EQ(changedIn(button, 10.0f), 0) << "the sparks cover the story's end button";
}

// The map's own particles (building effects, reminders) are drawn with the
// map: a story shown over the map covers them, and beside the story's
// picture they are seen on the map.
TEST_F(StoryShippedGlTest, TheMapsParticlesStayUnderTheStoryShownOverTheMap) {
    startAsNewPlayer();
    openTheMapUntilTheStoryShows();
    // A reminder's emitter on the map's layer, and copies of what it emits
    // all over the screen.
    Solitaire::SolPartikelManager& particles = Solitaire::SolPartikelManager::getInstance();
    Solitaire::SolPartikelEmitter* emitter = Solitaire::spawnEmitterAt(L"TIPP_EMITTER", {500.0f, 400.0f});
    ASSERT_NE(emitter, nullptr);
    emitter->layer = 2;
    emitter->passLayerOn = true;
    Orvo::Ref<Solitaire::SolPartikel> model;
    for (int i = 0; i < 30 && !model; ++i) {
        frames(1);
        for (const auto& particle : particles.getLiveParticles())
            if (particle->layer == 2) model = particle;
    }
    ASSERT_NE(model.get(), nullptr) << "the map's layer emitted nothing";
    for (float y = 0.0f; y < 768.0f; y += 12.0f) {
        for (float x = 0.0f; x < 1024.0f; x += 12.0f) {
            auto copy = Orvo::Ref<Solitaire::SolPartikel>::adopt(model->clone());
            copy->age = 0.0f;
            copy->setPosition({x, y});
            copy->size = {16.0f, 16.0f};
            ASSERT_TRUE(particles.addLive(copy.get()));
        }
    }
    // Named references, not a structured binding: clang 14 (the sanitizer
    // pass) cannot capture bindings in the lambda below.
    const auto drawn = drawnWithAndWithoutParticles();
    const std::vector<uint32_t>& covered = drawn.first;
    const std::vector<uint32_t>& bare = drawn.second;
    ASSERT_EQ(covered.size(), bare.size());
    ASSERT_FALSE(covered.empty());
    const uint32_t width = Orvo::D3DInterface::getInstance().getDevice()->getBackBuffer()->width();
    const auto changedIn = [&](const Orvo::FRect& area) {
        int count = 0;
        for (uint32_t y = static_cast<uint32_t>(area.y_min); y < static_cast<uint32_t>(area.y_max); ++y)
            for (uint32_t x = static_cast<uint32_t>(area.x_min); x < static_cast<uint32_t>(area.x_max); ++x)
                count += covered[y * width + x] != bare[y * width + x] ? 1 : 0;
        return count;
    };
    const Orvo::FRect story = find(L"T_STORY_BILD")->getScreenRect();
    const Orvo::FRect layer = find(L"LA_PARTIKEL_EBENE")->getScreenRect();
    const Orvo::FRect besideTheStory(layer.x_min, layer.y_min, story.x_min, layer.y_max);
    EXPECT_GT(changedIn(besideTheStory), 1000) << "the map's particles are not seen on the map";
    EXPECT_EQ(changedIn(story), 0) << "the map's particles cover the story shown over the map";
}

// The first sequence's walker and house slide in from beyond the picture:
// while they do, nothing of them is drawn over the map beside the picture's
// frame, which looks as it did before they came.
TEST_F(StoryShippedGlTest, PartsSlidingInAreCutAtThePicturesFrame) {
    ASSERT_NO_FATAL_FAILURE(startAsNewPlayer());
    activate(L"LEVELAUSWAHLMENU");
    frames(40);
    const Solitaire::StoryPart* story = nullptr;
    for (const auto& part : Solitaire::StoryManager::getInstance().getParts())
        if (part->getName() == L"STORY_KAPITEL_0_START") story = part.get();
    ASSERT_NE(story, nullptr);
    for (int page = 0; page < 20 && runningTutorial() != L"STORY" && activeMenu() == "TUTORIALMENU"; ++page) {
        clickOn(L"T_WEITER");
        frames(10);
    }
    ASSERT_EQ(runningTutorial(), L"STORY");
    const uint32_t width = Orvo::D3DInterface::getInstance().getDevice()->getBackBuffer()->width();
    const std::vector<uint32_t> before = drawn();
    const Orvo::FRect frameBefore = find(L"T_STORY_BILD")->getScreenRect();
    size_t looked = 0;
    for (int step = 0; step < 60; ++step) {
        frames(1);
        const std::vector<uint32_t> now = drawn();
        const Orvo::FRect frame = find(L"T_STORY_BILD")->getScreenRect();
        for (const wchar_t* name : {L"wanderer", L"ort"}) {
            const Solitaire::StoryPartPart* part = story->findPartPart(name);
            ASSERT_NE(part, nullptr);
            const Orvo::FRect at = part->getLastScreenRect();
            // Beside both frames, on the screen.
            const float left = std::max(0.0f, at.x_min);
            const float right = std::min(static_cast<float>(width), at.x_max);
            const float top = std::max(at.y_min, std::max(frame.y_min, frameBefore.y_min));
            const float bottom = std::min(at.y_max, std::min(frame.y_max, frameBefore.y_max));
            for (int y = int(top) + 1; y < int(bottom) - 1; y += 4) {
                for (int x = int(left) + 1; x < int(right) - 1; x += 2) {
                    const float fx = float(x);
                    const bool inside = (fx >= frame.x_min - 2.0f && fx <= frame.x_max + 2.0f) ||
                                        (fx >= frameBefore.x_min - 2.0f && fx <= frameBefore.x_max + 2.0f);
                    if (inside) continue;
                    ++looked;
                    const size_t i = size_t(y) * width + size_t(x);
                    ASSERT_EQ(now[i], before[i]) << platform::os::wideToUtf8(name) << " drawn at " << x << "," << y
                                                 << " beside the frame, step " << step;
                }
            }
        }
    }
    EXPECT_GT(looked, 0u) << "the parts came from beyond the frame";
}

}  // namespace
