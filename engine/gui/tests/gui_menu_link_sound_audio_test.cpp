// The SOUND link through a loopback sound engine: the cue plays out on its
// own, the base action follows, and missing sound does no harm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/xml_node.h"
#include "engine/gui/menu/links/gui_menu_play_sound.h"
#include "engine/gui/tests/gui_menu_kinds_test_support.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"
#include "platform/audio/audio_engine.h"
#include "testing/audio_test_data.h"
#include "testing/file_test_helpers.h"

namespace {

using namespace Orvo;
using menukindstest::MenuKindsTest;
using Lines = std::vector<std::string>;

// Adds to the menu fixture a generated tone in a wave bank, a sound bank with the cue PLING on it,
// and a menu graph whose links use that cue. SetUp() only prepares files and menus; a test calls
// startSound() itself, so a link can also be fired while no sound interface exists.
class MenuSoundLinkTest : public MenuKindsTest {
protected:
    void SetUp() override {
        MenuKindsTest::SetUp();
        const std::vector<uint8_t> waves =
            audio_test::waveBank("Waves", {{"pling", audio_test::sineWav(880.0f, 0.2f)}});
        folder.write("waves.swb", std::string(waves.begin(), waves.end()));
        folder.write("menu.ssb",
                     "<SOUND_BANK NAME=\"Menu\"><CUE NAME=\"PLING\" WAVE_BANK=\"Waves\" WAVE=\"pling\"/></SOUND_BANK>");
        searchFolders().push_back(folder.engine());
        loadMenus(
            LR"(<GUIMENU NAME="HOME" ACTIVE="1" MENU_ID="1"><GUIMENULINKS>"|LATER|"</GUIMENULINKS></GUIMENU>
                      <GUIMENU NAME="NEXT" MENU_ID="2"/>
                      <GUIMENULINK NAME="PLING" TYPE="SOUND" SOUNDBANK="Menu" CUE="PLING">
                        <ACTIVATE_MENUS>"|NEXT|"</ACTIVATE_MENUS><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
                      <GUIMENULINK NAME="WRONG_CUE" TYPE="SOUND" SOUNDBANK="Menu" CUE="NOPE">
                        <CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
                      <GUIMENULINK NAME="WRONG_BANK" TYPE="SOUND" SOUNDBANK="Music" CUE="PLING">
                        <CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK>
                      <GUIMENULINK NAME="LATER" TYPE="COMBINATION">
                        <GUIMENULINK TYPE="SOUND" SOUNDBANK="Menu" CUE="PLING" WAITTIMER="1"/>
                        <GUIMENULINK NAME="NOW"><CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK></GUIMENULINK>
                      <GUIEVENT NAME="E"/>)");
        log.watchSwitches();
    }

    // Needs the files and the search folder from SetUp(), because the config text names both bank
    // files without a path.
    void startSound() {
        SoundInterface* sound = SoundInterface::getInstance();
        auto engine = platform::audio::Engine::createLoopback(SoundInterface::makeRuntimeParams(params), 0);
        ASSERT_TRUE(engine);
        ASSERT_TRUE(sound->initWithEngine(&params, std::move(engine)));
        XMLNode root;
        ASSERT_TRUE(loadConfigText(root,
                                   L"<SOUNDS><SOUND_BANK NAME=\"Menu\"><FILE FILENAME=\"menu.ssb\"/></SOUND_BANK>"
                                   L"<WAVE_BANK NAME=\"Waves\"><FILE FILENAME=\"waves.swb\"/></WAVE_BANK>"
                                   L"</SOUNDS>"));
        sound->loadSounds(root);
        ASSERT_NE(sound->getSoundbank(L"Menu"), nullptr);
    }
    // Renders the next stretch of sound and returns its level. Each call moves playback on, so a
    // call whose result is dropped still matters. The buffer holds two floats per frame: 0.05 s
    // gives 2400 frames and 4800 floats, and render() is told the frames.
    double level(double seconds) {
        std::vector<float> samples(static_cast<size_t>(seconds * 48000) * 2);
        SoundInterface::getInstance()->getEngine()->render(samples.data(), static_cast<uint32_t>(samples.size() / 2));
        return audio_test::levels(samples).both();
    }

    test::TempFolder folder;
    test::FileSystemGuard fileSystemGuard;
    // As a member this outlives startSound(), which passes its address to the sound interface.
    SoundInitParams params;
};

TEST_F(MenuSoundLinkTest, TheCuePlaysToItsEndAndTheBaseActionFollows) {
    startSound();
    platform::audio::Engine* engine = SoundInterface::getInstance()->getEngine();
    link(L"PLING").fire();
    // HOME is open through its ACTIVE flag only, which does not make it the manager's active menu,
    // hence the "-" as the menu switched from.
    EXPECT_EQ(log.take(), (Lines{"switch NEXT from -", "event by PLING"}));
    EXPECT_GT(level(0.05), 0.01);
    // Brings the rendered time to 0.35 s, past the end of the 0.2 s tone.
    level(0.3);
    SoundInterface::getInstance()->update();
    EXPECT_LT(level(0.05), 1e-4);
    EXPECT_EQ(engine->getFreeVoiceCount(), engine->getVoiceCount()) << "the playing cue was let go";
}

TEST_F(MenuSoundLinkTest, MissingBankCueOrSoundOnlySkipTheSound) {
    link(L"PLING").fire();
    // Has to be checked before startSound(), which brings the instance into being.
    EXPECT_EQ(SoundInterface::existingInstance(), nullptr) << "a silent program stays without sound";
    EXPECT_EQ(log.take(), (Lines{"switch NEXT from -", "event by PLING"}));
    startSound();
    // The first link names a cue the loaded bank lacks, the second a bank that was not loaded;
    // both still call their event.
    link(L"WRONG_CUE").fire();
    link(L"WRONG_BANK").fire();
    EXPECT_EQ(log.take(), (Lines{"event by WRONG_CUE", "event by WRONG_BANK"}));
    EXPECT_LT(level(0.05), 1e-4);
}

TEST_F(MenuSoundLinkTest, ADelayedSoundInACombinationPlaysASecondLater) {
    startSound();
    link(L"LATER").fire();
    EXPECT_EQ(log.take(), (Lines{"event by NOW"}));
    EXPECT_LT(level(0.05), 1e-4);
    // Menu time and rendered sound run apart: level() does not advance the link's WAITTIMER of 1,
    // only the two steps of 0.5 do. They reach it because the open menu HOME lists LATER.
    menus().update(0.5);
    EXPECT_LT(level(0.05), 1e-4);
    menus().update(0.5);
    EXPECT_GT(level(0.05), 0.01);
}

}  // namespace
