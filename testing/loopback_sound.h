#pragma once
// A sound interface on a loopback engine for the tests of several folders:
// banks written to a temporary folder on the search path, the engine
// started with given global settings, a sound description loaded, and
// the mix rendered into memory on request. Programs that use it link the
// engine runtime.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/sound/sound_interface.h"
#include "platform/audio/audio_engine.h"
#include "testing/audio_test_data.h"

namespace audio_test {

// A sound bank "Effects" of two cues on the wave bank "Waves": a looping
// tone and a short blip.
inline const char* const EFFECTS_BANK = R"(<SOUND_BANK NAME="Effects">
  <CUE NAME="LOOP" WAVE_BANK="Waves" WAVE="tone" CATEGORY="Effects" LOOP="1"/>
  <CUE NAME="BLIP" WAVE_BANK="Waves" WAVE="blip" CATEGORY="Effects"/>
</SOUND_BANK>)";

inline std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

class LoopbackSoundTest : public ::testing::Test {
protected:
    // folderPrefix names the temporary folder and the log kept after the
    // test.
    explicit LoopbackSoundTest(std::string folderPrefix) : prefix(std::move(folderPrefix)) {}

    // A fresh folder holding "waves.swb" (tone of half a second, blip of
    // 50 ms) and "effects.ssb" (EFFECTS_BANK), the log written into it,
    // the folder the only search folder, no sound interface yet.
    void SetUp() override {
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        write("waves.swb", waveBank("Waves", {{"tone", sineWav(440.0f, 0.5f)}, {"blip", sineWav(880.0f, 0.05f)}}));
        write("effects.ssb", bytesOf(EFFECTS_BANK));
        Orvo::MyLogger_buff::resetForTests(folder / "log.txt");
        Orvo::resetFileSystem();
        Orvo::searchFolders().push_back(folder.wstring());
        Orvo::SoundInterface::resetInstance();
        sound = Orvo::SoundInterface::getInstance();
    }

    void TearDown() override {
        Orvo::SoundInterface::resetInstance();
        Orvo::resetFileSystem();
        Orvo::MyLogger_buff::resetForTests(std::filesystem::temp_directory_path() / (prefix + "_test_log.txt"));
        std::filesystem::remove_all(folder);
    }

    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string log() {
        std::ifstream in(folder / "log.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Starts the interface on a loopback engine with params (their global
    // settings replaced by settings) and loads the sound description.
    void startLoopback(const char* settings, const wchar_t* description) {
        params.runtimeParams.globalSettingsBuffer = bytesOf(settings);
        auto engine = platform::audio::Engine::createLoopback(Orvo::SoundInterface::makeRuntimeParams(params), 0);
        ASSERT_TRUE(engine);
        ASSERT_TRUE(sound->initWithEngine(&params, std::move(engine)));
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfigText(root, description));
        sound->loadSounds(root);
    }

    // The next seconds of the mix, interleaved stereo at 48 kHz.
    std::vector<float> render(double seconds) {
        std::vector<float> samples(static_cast<std::size_t>(seconds * 48000) * 2);
        sound->getEngine()->render(samples.data(), static_cast<uint32_t>(samples.size() / 2));
        return samples;
    }

    std::string prefix;
    std::filesystem::path folder;
    Orvo::SoundInterface* sound = nullptr;
    Orvo::SoundInitParams params;
};

}  // namespace audio_test
