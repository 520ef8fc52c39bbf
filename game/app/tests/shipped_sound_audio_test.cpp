// The shipped sounds and music, read from the built archive as the game reads
// them and rendered through OpenAL Soft's loopback device: every cue of every
// bank sounds, the volumes answer on the scale the game sets them (0 … 100),
// and the music folder's pieces play through the music player.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file.h"
#include "engine/core/file_system.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/sound/music_player.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/runtime/sound/sound_variables.h"
#include "game/app/tests/gui_data_support.h"
#include "platform/audio/audio_engine.h"
#include "platform/media/audio_output.h"
#include "testing/audio_test_data.h"
#include "testing/reset.h"

namespace {

using guidata::attributeOf;
using guidata::narrow;
using Orvo::SoundInterface;

// The variables the game drives on 0 … 100: the options' sliders and the
// music fades.
const wchar_t* const SSA_GAME_VOLUMES[] = {L"SoundVolume",        L"MusicVolume",     L"IngameMusikVolume",
                                           L"AuswahlMusikVolume", L"MenuMusikVolume", L"STDMusikVolume",
                                           L"StoryMusikVolume"};

class ShippedSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        ASSERT_TRUE(guidata::useShippedArchive()) << "ORVO_TEST_DATA is not set";
        sound = SoundInterface::getInstance();
        Orvo::File settings(Orvo::GLOBAL_SETTINGS_FILE);
        ASSERT_TRUE(settings.open(Orvo::GLOBAL_SETTINGS_FILE, nullptr));
        ASSERT_TRUE(settings.readAll(params.runtimeParams.globalSettingsBuffer));
        params.runtimeParams.globalSettingsFlags = 1;
        auto engine = platform::audio::Engine::createLoopback(SoundInterface::makeRuntimeParams(params), 0);
        ASSERT_TRUE(engine);
        ASSERT_TRUE(sound->initWithEngine(&params, std::move(engine)));
        ASSERT_TRUE(Orvo::loadConfig(description, Orvo::SOUND_DESCRIPTION_FILE, Orvo::CONFIG_SOURCE_FILE));
        sound->loadSounds(description);
    }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    // RMS of the next seconds of the mix.
    double level(double seconds) {
        std::vector<float> samples(static_cast<size_t>(seconds * 48000) * 2);
        sound->getEngine()->render(samples.data(), static_cast<uint32_t>(samples.size() / 2));
        return audio_test::levels(samples).both();
    }

    void setVolume(const wchar_t* name, float value) {
        Orvo::GlobalSoundVariable* variable = sound->getGlobalVariable(name);
        ASSERT_NE(variable, nullptr) << narrow(name);
        variable->setValue(value);
    }

    // (bank, cue) of every cue the sound description's banks define.
    std::vector<std::pair<std::wstring, std::wstring>> shippedCues() const {
        std::vector<std::pair<std::wstring, std::wstring>> out;
        for (const auto& child : description.children) {
            const Orvo::XMLNode* file = child->getChild(L"FILE");
            if (child->name != L"SOUND_BANK" || file == nullptr) continue;
            Orvo::XMLNode bank;
            EXPECT_TRUE(Orvo::loadConfig(bank, attributeOf(*file, L"FILENAME"), Orvo::CONFIG_SOURCE_FILE));
            for (const auto& cue : bank.children)
                if (cue->name == L"CUE") out.emplace_back(attributeOf(*child, L"NAME"), attributeOf(*cue, L"NAME"));
        }
        return out;
    }

    // Plays the cue from its start: the loudest 10 ms of its first quarter
    // second (the shortest cues last a few hundredths).
    double cueLevel(const std::wstring& bankName, const std::wstring& cueName) {
        Orvo::Soundbank* bank = sound->getSoundbank(bankName);
        if (bank == nullptr) return -1.0;
        Orvo::PlayingSoundCue* cue = bank->playCue(cueName, true);
        if (cue == nullptr) return -1.0;
        double measured = 0.0;
        for (int window = 0; window < 25; ++window) measured = std::max(measured, level(0.01));
        cue->stop();
        cue->release();
        sound->update();
        return measured;
    }

    SoundInterface* sound = nullptr;
    Orvo::SoundInitParams params;
    Orvo::XMLNode description;
};

TEST_F(ShippedSoundTest, EveryShippedCueSounds) {
    for (const wchar_t* name : SSA_GAME_VOLUMES) setVolume(name, 100.0f);
    sound->update();
    const auto cues = shippedCues();
    ASSERT_GT(cues.size(), 50u);
    for (const auto& [bank, cue] : cues) {
        SCOPED_TRACE(narrow(bank) + " " + narrow(cue));
        EXPECT_GT(cueLevel(bank, cue), 0.003);
    }
}

// The game sets the volumes from 0 to 100; a settings file that ends their
// range at 1 clamps every audible setting to full, so that the options'
// sliders and the music fades change nothing until they reach 0.
TEST_F(ShippedSoundTest, TheVolumesAnswerOnTheGameScale) {
    struct Row {
        const wchar_t* variable;
        const wchar_t* bank;
        const wchar_t* cue;
    };
    const Row rows[] = {
        {L"SoundVolume", L"Soundbank_Effects", L"WIN"},        {L"MusicVolume", L"Soundbank_Music", L"MENU"},
        {L"MenuMusikVolume", L"Soundbank_Music", L"MENU"},     {L"STDMusikVolume", L"Soundbank_Music", L"AUSWAHL"},
        {L"IngameMusikVolume", L"Soundbank_Music", L"INGAME"}, {L"AuswahlMusikVolume", L"Soundbank_Music", L"AUSWAHL"},
        {L"StoryMusikVolume", L"Soundbank_Music", L"STORY"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(narrow(row.variable));
        for (const wchar_t* name : SSA_GAME_VOLUMES) setVolume(name, 100.0f);
        sound->update();
        const double full = cueLevel(row.bank, row.cue);
        setVolume(row.variable, 50.0f);
        sound->update();
        const double half = cueLevel(row.bank, row.cue);
        setVolume(row.variable, 0.0f);
        sound->update();
        const double none = cueLevel(row.bank, row.cue);
        EXPECT_GT(full, 0.003);
        EXPECT_LT(half, 0.75 * full) << "half way on the game's scale is quieter than full";
        EXPECT_GT(half, 0.1 * full);
        EXPECT_LT(none, 1e-4);
    }
}

// The music folder the game plays in turn when it does not use the sound
// bank's channels: at least three pieces, each decoded from the archive and
// heard through the music player.
TEST_F(ShippedSoundTest, TheMusicFolderPiecesPlayFromTheArchive) {
    std::vector<std::wstring> files;
    Orvo::listFiles(L"musik\\*.mp3", files, nullptr);
    ASSERT_GE(files.size(), 3u);
    auto output = platform::media::AudioOutput::openLoopback(44100);
    if (!output) GTEST_SKIP() << "OpenAL without loopback devices";
    for (const std::wstring& file : files) {
        SCOPED_TRACE(narrow(file));
        Solitaire::MusicPlayer player(output);
        ASSERT_EQ(player.open(file), 0);
        ASSERT_EQ(player.play(), 0);
        int32_t loudest = 0;
        for (int i = 0; i < 20; ++i) {
            const std::vector<int16_t> samples = output->render(2048);
            for (int16_t sample : samples) loudest = std::max<int32_t>(loudest, sample < 0 ? -sample : sample);
        }
        EXPECT_GT(loudest, 1000);
        EXPECT_FALSE(player.isFinished()) << "a piece lasts longer than a second";
        player.stop();
    }
}

}  // namespace
