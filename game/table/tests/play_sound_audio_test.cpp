// Table cues through the default sound bank of a loopback engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"
#include "game/table/style/play_sound.h"
#include "platform/audio/audio_engine.h"
#include "testing/audio_test_data.h"
#include "testing/file_test_helpers.h"
#include "testing/reset.h"

namespace {

using Orvo::SoundInterface;

// SetUp puts a wave bank and a cue bank on disk, startSound() loads them into an engine without an
// audio device, and level() renders a stretch of output and measures it. Playback moves on as the
// tests render, so they need no real waiting.
class PlaySoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        const std::vector<uint8_t> waves = audio_test::waveBank("Waves", {{"move", audio_test::sineWav(660.0f, 0.2f)}});
        folder.write("waves.swb", std::string(waves.begin(), waves.end()));
        // The cue finds its sound by name: Waves and move must match the bank and entry written
        // above, and MOVE is the name the tests play.
        folder.write(
            "effects.ssb",
            "<SOUND_BANK NAME=\"Effects\"><CUE NAME=\"MOVE\" WAVE_BANK=\"Waves\" WAVE=\"move\"/></SOUND_BANK>");
        // Lets the bare file names in startSound()'s configuration resolve to the temporary
        // folder.
        Orvo::searchFolders().push_back(folder.engine());
    }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    // Kept out of SetUp so that a test can also call playSound before any sound interface exists.
    void startSound() {
        SoundInterface* sound = SoundInterface::getInstance();
        params.runtimeParams.globalSettingsBuffer.clear();
        auto engine = platform::audio::Engine::createLoopback(SoundInterface::makeRuntimeParams(params), 0);
        ASSERT_TRUE(engine);
        ASSERT_TRUE(sound->initWithEngine(&params, std::move(engine)));
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfigText(root,
                                         L"<SOUNDS DEFAULT_SOUNDBANK=\"Effects\">"
                                         L"<SOUND_BANK NAME=\"Effects\"><FILE FILENAME=\"effects.ssb\"/></SOUND_BANK>"
                                         L"<WAVE_BANK NAME=\"Waves\"><FILE FILENAME=\"waves.swb\"/></WAVE_BANK>"
                                         L"</SOUNDS>"));
        sound->loadSounds(root);
        // Without a default bank every cue would be silent, and the silence test would pass for
        // the wrong reason.
        ASSERT_NE(sound->getDefaultSoundbank(), nullptr);
    }
    double level(double seconds) {
        // The buffer holds two floats per frame at 48000 frames a second, so 0.05 seconds is 2400
        // frames and 4800 samples.
        std::vector<float> samples(static_cast<size_t>(seconds * 48000) * 2);
        SoundInterface::getInstance()->getEngine()->render(samples.data(), static_cast<uint32_t>(samples.size() / 2));
        return audio_test::levels(samples).both();
    }

    Orvo::test::TempFolder folder;
    // Members are destroyed in reverse order, so the guard goes before the folder whose path SetUp
    // added to the search list.
    Orvo::test::FileSystemGuard fileSystemGuard;
    Orvo::SoundInitParams params;
};

TEST_F(PlaySoundTest, AKnownCuePlaysOnceToItsEnd) {
    startSound();
    platform::audio::Engine* engine = SoundInterface::getInstance()->getEngine();
    Solitaire::playSound(L"MOVE");
    // The handle is let go at once; the cue still plays out.
    EXPECT_GT(level(0.05), 0.01);
    // The result is ignored; the call only renders past the end of the 0.2 second wave.
    level(0.3);
    // Runs after the wave has ended and before the voice count below, which expects every voice to
    // be free again.
    SoundInterface::getInstance()->update();
    EXPECT_LT(level(0.05), 1e-4);
    EXPECT_EQ(engine->getFreeVoiceCount(), engine->getVoiceCount());
}

TEST_F(PlaySoundTest, UnknownOrEmptyNamesAndNoSoundAreSilent) {
    Solitaire::playSound(L"MOVE");  // no sound interface yet
    // Uses existingInstance() to show that the early playSound call did not create the interface
    // as a side effect.
    EXPECT_EQ(SoundInterface::existingInstance(), nullptr);
    startSound();
    Solitaire::playSound(L"NOPE");
    Solitaire::playSound(L"");
    EXPECT_LT(level(0.05), 1e-4);
}

}  // namespace
