// A scene object's sounds on a loopback sound engine: a cue played at the
// object, moved with it, dropped when it ends, stopped with the object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/scene/base_objekt.h"
#include "platform/audio/audio_engine.h"
#include "testing/audio_test_data.h"

namespace {

namespace fs = std::filesystem;
using namespace Orvo;
using platform::math::Vector3;

const char* const SETTINGS = R"(<GLOBAL_SETTINGS>
  <VARIABLE NAME="SoundVolume" VALUE="1"/>
  <CATEGORY NAME="Effects" VARIABLE="SoundVolume"><POINT VALUE="0" GAIN="0"/><POINT VALUE="1" GAIN="1"/></CATEGORY>
</GLOBAL_SETTINGS>)";

const char* const EFFECTS = R"(<SOUND_BANK NAME="Effects">
  <CUE NAME="LOOP" WAVE_BANK="Waves" WAVE="tone" CATEGORY="Effects" LOOP="1"/>
  <CUE NAME="BLIP" WAVE_BANK="Waves" WAVE="blip" CATEGORY="Effects"/>
</SOUND_BANK>)";

const wchar_t* const DESCRIPTION =
    LR"(<SOUNDS DEFAULT_SOUNDBANK="Effects">
  <SOUND_BANK NAME="Effects" UPDATE_TICKS="0"><FILE FILENAME="effects.ssb"/></SOUND_BANK>
  <WAVE_BANK NAME="Waves"><FILE FILENAME="waves.swb"/></WAVE_BANK>
</SOUNDS>)";

class Glocke : public BaseObjekt {
public:
    using BaseObjekt::BaseObjekt;
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
};

class ObjektSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder = fs::temp_directory_path() / ("orvo_scene_sound_" + std::to_string(random()));
        fs::create_directories(folder);
        write("waves.swb", audio_test::waveBank("Waves", {{"tone", audio_test::sineWav(440.0f, 0.5f)},
                                                          {"blip", audio_test::sineWav(880.0f, 0.05f)}}));
        const std::string effects = EFFECTS;
        write("effects.ssb", {effects.begin(), effects.end()});
        MyLogger_buff::resetForTests(folder / "log.txt");
        resetFileSystem();
        searchFolders().push_back(folder.wstring());
        SoundInterface::resetInstance();
        sound = SoundInterface::getInstance();
        params.init3D = true;
        const std::string settings = SETTINGS;
        params.runtimeParams.globalSettingsBuffer = {settings.begin(), settings.end()};
        auto engine = platform::audio::Engine::createLoopback(SoundInterface::makeRuntimeParams(params), 0);
        ASSERT_TRUE(engine);
        ASSERT_TRUE(sound->initWithEngine(&params, std::move(engine)));
        XMLNode root;
        ASSERT_TRUE(loadConfigText(root, DESCRIPTION));
        sound->loadSounds(root);
    }
    void TearDown() override {
        SoundInterface::resetInstance();
        resetFileSystem();
        MyLogger_buff::resetForTests(fs::temp_directory_path() / "orvo_scene_sound_test_log.txt");
        fs::remove_all(folder);
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void render(double seconds) {
        std::vector<float> samples(static_cast<std::size_t>(seconds * 48000) * 2);
        sound->getEngine()->render(samples.data(), static_cast<uint32_t>(samples.size() / 2));
    }

    fs::path folder;
    SoundInterface* sound = nullptr;
    SoundInitParams params;
};

TEST_F(ObjektSoundTest, CuesPlayAtTheObjectFollowItAndEndWithIt) {
    XMLNode description;
    ASSERT_TRUE(loadConfigText(description,
                               LR"(<OBJEKT NAME="Glocke">
        <BASE_DATA><POSITION X="2" Z="3"></POSITION></BASE_DATA>
        <SOUNDS><SOUND NAME="klang" SOUNDBANK="Effects" CUE_NAME="LOOP"></SOUND>
                <SOUND NAME="kurz" SOUNDBANK="Effects" CUE_NAME="BLIP"></SOUND>
                <SOUND NAME="stumm" SOUNDBANK="Fehlt" CUE_NAME="LOOP"></SOUND></SOUNDS></OBJEKT>)"));
    auto* glocke = new Glocke(description, nullptr);
    const BaseObjekt::PlayableSound& klang = *glocke->getSounds()[0];
    const BaseObjekt::PlayableSound& kurz = *glocke->getSounds()[1];

    PlayingSoundCue* loop = glocke->playSound(L"klang", glocke);
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(loop->isStopped());
    EXPECT_EQ(klang.getPlayingCount(), 1u);
    auto* positioned = static_cast<Playing3DSoundCue*>(loop);
    EXPECT_EQ(positioned->getPosition(), Vector3(2, 0, 3));
    // The cues follow the object.
    glocke->setPosition({5, 0, 0});
    glocke->updateSoundPositions();
    EXPECT_EQ(positioned->getPosition(), Vector3(5, 0, 0));
    // An unknown bank plays nothing.
    EXPECT_EQ(glocke->playSound(L"stumm", nullptr), nullptr);

    // A short cue leaves the sound's list when it ends.
    PlayingSoundCue* blip = glocke->playSound(L"kurz", nullptr);
    ASSERT_NE(blip, nullptr);
    blip->release();
    EXPECT_EQ(kurz.getPlayingCount(), 1u);
    render(0.2);
    sound->update();
    EXPECT_EQ(kurz.getPlayingCount(), 0u);
    EXPECT_FALSE(loop->isStopped());

    // The object going away stops the cues it still plays.
    glocke->release();
    EXPECT_TRUE(loop->isStopped());
    loop->release();
}

}  // namespace
