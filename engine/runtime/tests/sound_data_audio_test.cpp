// The shipped sounds, read from the built archive as the game reads them and
// rendered through a loopback engine.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/config_format.h"
#include "engine/core/file.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "testing/file_test_helpers.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/runtime/sound/sound_variables.h"
#include "platform/audio/audio_engine.h"
#include "testing/audio_test_data.h"
#include "platform/os/folders.h"

namespace Orvo {
namespace {

// ORVO_TEST_DATA names the built run folder; without it (the variable is
// lost for tests with two labels) the archive is found beside this test
// program in the build tree: <build>/engine/runtime/<test> -> <build>/run.
std::wstring builtArchive() {
    if (const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA"))
        return platform::os::fromNativePath(*run + "/brannik.gob");
    const std::filesystem::path program = platform::os::toNativePath(platform::os::programPath());
    return platform::os::fromNativePath(
        (program.parent_path().parent_path().parent_path() / "run" / "brannik.gob").string());
}

// Gives each test a new sound interface on a loopback engine, set up with the settings and the
// description from the archive. No device pulls samples, so sound time passes only when level()
// renders.
class SoundDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The archive has to be in the file system before the settings and the description are
        // opened, since both are read through it.
        getFileSystem().addGOB(new GOBFile(L"BASEGOB", builtArchive(), 0));
        getFileSystem().buildDefaultOrder(0);
        SoundInterface::resetInstance();
        sound = SoundInterface::getInstance();

        File settings(GLOBAL_SETTINGS_FILE);
        ASSERT_TRUE(settings.open(GLOBAL_SETTINGS_FILE, nullptr));
        // The buffer is filled before makeRuntimeParams derives the engine's creation parameters
        // from params; the engine made below would not see a later change.
        ASSERT_TRUE(settings.readAll(params.runtimeParams.globalSettingsBuffer));
        params.runtimeParams.globalSettingsFlags = 1;
        auto engine = platform::audio::Engine::createLoopback(SoundInterface::makeRuntimeParams(params), 0);
        ASSERT_TRUE(engine);
        ASSERT_TRUE(sound->initWithEngine(&params, std::move(engine)));
        XMLNode root;
        ASSERT_TRUE(loadConfig(root, SOUND_DESCRIPTION_FILE, CONFIG_SOURCE_FILE));
        sound->loadSounds(root);
    }
    // initWithEngine was given the address of params, so the interface is closed here, before the
    // fixture's members are destroyed.
    void TearDown() override { SoundInterface::resetInstance(); }

    // Renders the next stretch of sound and measures it. Samples are interleaved stereo floats at
    // 48000 frames a second: 1.0 s gives 96000 floats, passed to render as 48000 frames.
    double level(double seconds) {
        std::vector<float> samples(static_cast<std::size_t>(seconds * 48000) * 2);
        sound->getEngine()->render(samples.data(), static_cast<uint32_t>(samples.size() / 2));
        return audio_test::levels(samples).both();
    }

    test::FileSystemGuard fileSystem;
    SoundInterface* sound = nullptr;
    SoundInitParams params;
};

TEST_F(SoundDataTest, EveryEffectCuePlaysAndEnds) {
    Soundbank* effects = sound->getDefaultSoundbank();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects, sound->getSoundbank(L"Soundbank_Effects"));
    for (const wchar_t* name : {L"MOVE", L"ERROR_MOVE", L"DEAL", L"FLIP", L"CLICK", L"UNDO", L"WIN"}) {
        PlayingSoundCue* cue = effects->playCue(name, true);
        ASSERT_NE(cue, nullptr) << "cue " << std::string(name, name + wcslen(name));
        EXPECT_GT(level(0.03), 0.005);
        // Rendered only to carry the effect past its end. The cue does not count as stopped until
        // update() has run, so the order of these two calls matters.
        level(1.0);
        sound->update();
        EXPECT_TRUE(cue->isStopped());
        cue->release();
    }
}

TEST_F(SoundDataTest, MusicChannelsFollowTheirVariables) {
    for (const wchar_t* name : {L"IngameMusikVolume", L"AuswahlMusikVolume", L"MenuMusikVolume", L"STDMusikVolume",
                                L"SoundVolume", L"MusicVolume"}) {
        EXPECT_NE(sound->getGlobalVariable(name), nullptr);
    }
    Soundbank* music = sound->getSoundbank(L"Soundbank_Music");
    ASSERT_NE(music, nullptr);
    PlayingSoundCue* menu = music->playCue(L"MENU", true);
    ASSERT_NE(menu, nullptr);
    // The result is dropped on purpose: the level that counts is measured after the first moments
    // following a start or a change of value.
    level(0.02);
    EXPECT_LT(level(0.05), 1e-4) << "the channel variables start at 0";
    sound->getGlobalVariable(L"MenuMusikVolume")->setValue(100.0f);
    level(0.02);
    EXPECT_GT(level(0.1), 0.005);
    // MenuMusikVolume still stands at 100, so silence here shows that MusicVolume acts on the same
    // cue as a further factor.
    sound->getGlobalVariable(L"MusicVolume")->setValue(0.0f);
    level(0.02);
    EXPECT_LT(level(0.05), 1e-4);
    menu->release();
}

}  // namespace
}  // namespace Orvo
