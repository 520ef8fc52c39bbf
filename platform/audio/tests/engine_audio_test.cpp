// Renders through OpenAL Soft's loopback device and checks the samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/audio_test_data.h"
#include "platform/audio/audio_engine.h"
#include "platform/os/test_reset.h"

namespace {

using namespace platform::audio;
using audio_test::levels;

constexpr int RATE = 48000;

GlobalSettings testSettings() {
    GlobalSettings settings;
    settings.variables = {{"SoundVolume", 1.0f, 0.0f, 1.0f, true},
                          {"MusicVolume", 1.0f, 0.0f, 1.0f, true},
                          {"Fade", 1.0f, 0.0f, 1.0f, true},
                          {"Loudness", 1.0f, 0.0f, 1.0f, false}};
    const VolumeCurve linear{{{0.0f, 0.0f}, {1.0f, 1.0f}}};
    settings.categories = {{"Global", "", 1.0f, "", {}},
                           {"Effects", "Global", 1.0f, "SoundVolume", linear},
                           {"Music", "Global", 1.0f, "MusicVolume", linear}};
    return settings;
}

CueDesc cueOf(const std::string& name, const std::string& wave, const std::string& category) {
    CueDesc cue;
    cue.name = name;
    cue.waveBank = "Waves";
    cue.wave = wave;
    cue.category = category;
    return cue;
}

SoundBankDesc testBank() {
    const VolumeCurve linear{{{0.0f, 0.0f}, {1.0f, 1.0f}}};
    SoundBankDesc bank;
    bank.name = "Effects";
    CueDesc tone = cueOf("TONE", "tone", "Effects");
    CueDesc loop = cueOf("LOOP", "tone", "Effects");
    loop.loop = true;
    CueDesc music = cueOf("MUSIC", "tone", "Music");
    music.loop = true;
    CueDesc faded = cueOf("FADED", "tone", "Effects");
    faded.loop = true;
    faded.curves = {{"Fade", linear}, {"Loudness", linear}};
    CueDesc single = cueOf("SINGLE", "tone", "Effects");
    single.loop = true;
    single.maxInstances = 1;
    CueDesc blip = cueOf("BLIP", "blip", "Effects");
    CueDesc missing = cueOf("MISSING", "nowhere", "Effects");
    bank.cues = {tone, loop, music, faded, single, blip, missing};
    return bank;
}

class LoopbackEngine : public ::testing::Test {
protected:
    void SetUp() override {
        RuntimeParams params;
        params.settings = testSettings();
        std::string error;
        engine = Engine::createLoopback(params, 0, RATE, &error);
        ASSERT_TRUE(engine) << error;
        const auto bytes = audio_test::waveBank(
            "Waves", {{"tone", audio_test::sineWav(440.0f, 0.5f)}, {"blip", audio_test::sineWav(880.0f, 0.05f)}});
        waves = engine->createWaveBank(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(waves) << error;
        sounds = engine->createSoundBank(testBank(), &error);
        ASSERT_TRUE(sounds) << error;
    }

    std::vector<float> render(double seconds) {
        std::vector<float> samples(static_cast<std::size_t>(seconds * RATE) * 2);
        EXPECT_TRUE(engine->render(samples.data(), static_cast<uint32_t>(samples.size() / 2)));
        return samples;
    }
    double level(double seconds = 0.05) { return levels(render(seconds)).both(); }

    std::shared_ptr<Cue> start(const std::string& name) {
        auto cue = sounds->prepare(sounds->getCueIndex(name));
        EXPECT_TRUE(cue);
        if (cue) {
            EXPECT_EQ(cue->play(), 0);
        }
        render(0.01);  // past OpenAL's start-up ramp
        return cue;
    }

    std::unique_ptr<Engine> engine;
    std::shared_ptr<WaveBank> waves;
    std::shared_ptr<SoundBank> sounds;
};

// A bank holds no samples of a wave until a cue uses it (the game's music
// bank alone would otherwise hold every track decoded from the start).
TEST_F(LoopbackEngine, WavesAreDecodedWhenACueFirstUsesThem) {
    EXPECT_EQ(waves->getDecodedWaveCount(), 0u);
    auto blip = sounds->prepare(sounds->getCueIndex("BLIP"));
    ASSERT_TRUE(blip);
    EXPECT_EQ(waves->getDecodedWaveCount(), 1u);
    auto tone = sounds->prepare(sounds->getCueIndex("TONE"));
    auto again = sounds->prepare(sounds->getCueIndex("LOOP"));
    ASSERT_TRUE(tone && again);
    EXPECT_EQ(waves->getDecodedWaveCount(), 2u);
    EXPECT_EQ(again->play(), 0);
    render(0.01);
    EXPECT_GT(level(), 0.1);
}

TEST_F(LoopbackEngine, PlayingCueIsAudibleAndStopSilencesIt) {
    EXPECT_LT(level(), 1e-4);
    auto cue = start("LOOP");
    EXPECT_EQ(cue->getState(), CueState::Playing);
    EXPECT_GT(level(), 0.05);
    EXPECT_EQ(cue->stop(), 0);
    EXPECT_EQ(cue->getState(), CueState::Stopped);
    EXPECT_FALSE(cue->hasVoice());
    render(0.01);
    EXPECT_LT(level(), 1e-4);
    EXPECT_LT(cue->stop(), 0) << "a second stop fails";
    EXPECT_LT(cue->play(), 0) << "a stopped cue does not play again";
}

TEST_F(LoopbackEngine, PauseSilencesAndResumeContinues) {
    auto cue = start("LOOP");
    EXPECT_EQ(cue->pause(true), 0);
    EXPECT_EQ(cue->getState(), CueState::Paused);
    render(0.01);
    EXPECT_LT(level(), 1e-4);
    EXPECT_LT(cue->pause(true), 0);
    EXPECT_EQ(cue->pause(false), 0);
    render(0.01);
    EXPECT_GT(level(), 0.05);
}

TEST_F(LoopbackEngine, OneShotCueEndsAndIsReportedInDoWorkOnTheCallingThread) {
    std::vector<std::pair<std::string, std::thread::id>> stops;
    engine->setStopHandler([&](Cue& cue) { stops.emplace_back(cue.getName(), std::this_thread::get_id()); });
    auto cue = start("BLIP");
    render(0.2);
    EXPECT_TRUE(stops.empty()) << "nothing is delivered outside doWork";
    EXPECT_EQ(cue->getState(), CueState::Playing) << "the end is found by doWork";
    engine->doWork();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].first, "BLIP");
    EXPECT_EQ(stops[0].second, std::this_thread::get_id());
    EXPECT_EQ(cue->getState(), CueState::Stopped);
    EXPECT_EQ(engine->getFreeVoiceCount(), engine->getVoiceCount());
    engine->doWork();
    EXPECT_EQ(stops.size(), 1u) << "delivered once";
}

TEST_F(LoopbackEngine, StopIsReportedAtTheNextDoWorkAndHandlersMayStartCues) {
    std::shared_ptr<Cue> restarted;
    int calls = 0;
    engine->setStopHandler([&](Cue&) {
        ++calls;
        restarted = sounds->prepare(sounds->getCueIndex("LOOP"));
        restarted->play();
    });
    auto cue = start("LOOP");
    cue->stop();
    EXPECT_EQ(calls, 0);
    engine->doWork();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(restarted);
    EXPECT_EQ(restarted->getState(), CueState::Playing);
}

TEST_F(LoopbackEngine, GlobalVariablesScaleTheirCategoriesOnly) {
    auto effect = start("LOOP");
    const double full = level();
    const uint16_t soundVolume = engine->getGlobalVariableIndex("SoundVolume");
    const uint16_t musicVolume = engine->getGlobalVariableIndex("MusicVolume");
    ASSERT_NE(soundVolume, INVALID_INDEX);
    ASSERT_NE(musicVolume, INVALID_INDEX);

    EXPECT_EQ(engine->setGlobalVariable(musicVolume, 0.0f), 0);
    render(0.02);
    EXPECT_NEAR(level() / full, 1.0, 0.05) << "music volume leaves effects alone";
    EXPECT_EQ(engine->setGlobalVariable(soundVolume, 0.5f), 0);
    render(0.02);
    EXPECT_NEAR(level() / full, 0.5, 0.05);
    EXPECT_NEAR(effect->getEffectiveGain(), 0.5f, 1e-6f);

    effect->stop();
    engine->setGlobalVariable(soundVolume, 0.0f);
    engine->setGlobalVariable(musicVolume, 1.0f);
    auto music = start("MUSIC");
    render(0.02);
    EXPECT_NEAR(level() / full, 1.0, 0.05) << "sound volume leaves music alone";
}

TEST_F(LoopbackEngine, VariableCurvesMultiplyAndValuesAreClamped) {
    auto cue = start("FADED");
    const double full = level();
    const uint16_t fade = engine->getGlobalVariableIndex("Fade");
    engine->setGlobalVariable(fade, 0.25f);
    EXPECT_EQ(cue->setVariable("Loudness", 0.5f), 0);
    render(0.02);
    EXPECT_NEAR(level() / full, 0.125, 0.02);
    EXPECT_EQ(engine->setGlobalVariable(fade, 5.0f), 0);
    float value = 0.0f;
    EXPECT_EQ(engine->getGlobalVariable(fade, value), 0);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_LT(engine->setGlobalVariable(INVALID_INDEX, 0.0f), 0);
    EXPECT_LT(cue->setVariable("NoSuchVariable", 0.0f), 0);
    EXPECT_EQ(engine->getGlobalVariableIndex("Loudness"), INVALID_INDEX) << "a cue variable is not global";
    engine->setGlobalVariable(fade, 0.0f);
    render(0.02);
    EXPECT_LT(level(), 1e-4);
}

// A loop faded to silence (the music channels not chosen) is not mixed;
// it sounds again when its gain comes back, also after a pause taken while
// silent. A sound that ends plays out silently and frees its voice.
TEST_F(LoopbackEngine, ALoopThatCannotBeHeardIsNotMixedUntilItCanBeHeardAgain) {
    auto music = start("MUSIC");
    const double full = level();
    const uint16_t musicVolume = engine->getGlobalVariableIndex("MusicVolume");
    ASSERT_NE(musicVolume, INVALID_INDEX);
    EXPECT_TRUE(music->isVoiceMixing());

    engine->setGlobalVariable(musicVolume, 0.0f);
    EXPECT_FALSE(music->isVoiceMixing()) << "a silent loop is still mixed";
    EXPECT_EQ(music->getState(), CueState::Playing);
    render(0.02);
    EXPECT_LT(level(), 1e-4);

    engine->setGlobalVariable(musicVolume, 1.0f);
    EXPECT_TRUE(music->isVoiceMixing());
    render(0.02);
    EXPECT_NEAR(level() / full, 1.0, 0.05) << "the loop did not sound again";

    // Paused, silenced meanwhile, resumed: held until it can be heard.
    EXPECT_EQ(music->pause(true), 0);
    engine->setGlobalVariable(musicVolume, 0.0f);
    EXPECT_EQ(music->pause(false), 0);
    EXPECT_FALSE(music->isVoiceMixing());
    engine->setGlobalVariable(musicVolume, 1.0f);
    EXPECT_TRUE(music->isVoiceMixing());

    // A cue started silent is held from its start.
    music->stop();
    engine->setGlobalVariable(musicVolume, 0.0f);
    auto silent = start("MUSIC");
    EXPECT_FALSE(silent->isVoiceMixing());
    engine->setGlobalVariable(musicVolume, 1.0f);
    EXPECT_TRUE(silent->isVoiceMixing());
    silent->stop();

    const uint16_t soundVolume = engine->getGlobalVariableIndex("SoundVolume");
    engine->setGlobalVariable(soundVolume, 0.0f);
    auto tone = start("TONE");
    EXPECT_TRUE(tone->isVoiceMixing()) << "a sound that ends was held";
}

TEST_F(LoopbackEngine, PositionedCueFollowsTheLeftHandedEngineAxes) {
    auto cue = sounds->prepare(sounds->getCueIndex("LOOP"));
    cue->set3D(true);
    cue->setPosition({3.0f, 0.0f, 0.0f});
    ASSERT_EQ(cue->play(), 0);
    render(0.01);
    const auto right = levels(render(0.05));
    EXPECT_GT(right.right, right.left * 2.0) << "engine +x is to the right";

    cue->setPosition({-3.0f, 0.0f, 0.0f});
    render(0.02);
    const auto left = levels(render(0.05));
    EXPECT_GT(left.left, left.right * 2.0);

    cue->setPosition({1.0f, 2.0f, 5.0f});
    const Position voice = cue->getVoicePosition();
    EXPECT_FLOAT_EQ(voice.x, 1.0f);
    EXPECT_FLOAT_EQ(voice.y, 2.0f);
    EXPECT_FLOAT_EQ(voice.z, -5.0f) << "engine z forward is OpenAL -z";

    cue->setPosition({0.0f, 0.0f, 1.0f});
    render(0.02);
    const double near = level();
    cue->setPosition({0.0f, 0.0f, 8.0f});
    render(0.02);
    EXPECT_LT(level(), near * 0.3) << "distance attenuates";
}

TEST_F(LoopbackEngine, ReleasingCuesGivesTheirVoicesBack) {
    const uint32_t all = engine->getVoiceCount();
    ASSERT_GT(all, 2u);
    auto looping = start("LOOP");
    auto oneShot = start("BLIP");
    EXPECT_EQ(engine->getFreeVoiceCount(), all - 2);

    looping->release();
    EXPECT_EQ(engine->getFreeVoiceCount(), all - 1) << "a looping cue cannot end: stopped at once";
    std::weak_ptr<Cue> watch = oneShot;
    oneShot->release();
    oneShot.reset();
    EXPECT_FALSE(watch.expired()) << "a released one-shot plays on";
    EXPECT_GT(level(0.02), 0.01);
    int stops = 0;
    engine->setStopHandler([&](Cue&) { ++stops; });
    render(0.2);
    engine->doWork();
    EXPECT_EQ(engine->getFreeVoiceCount(), all);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(stops, 0) << "released cues are not reported";
}

TEST_F(LoopbackEngine, PlayFailsWhenTheVoicesOrTheInstanceLimitRunOut) {
    auto first = start("SINGLE");
    auto second = sounds->prepare(sounds->getCueIndex("SINGLE"));
    EXPECT_LT(second->play(), 0);
    first->stop();
    EXPECT_EQ(second->play(), 0) << "the limit counts playing instances only";

    std::vector<std::shared_ptr<Cue>> cues;
    while (engine->getFreeVoiceCount() > 0) cues.push_back(start("LOOP"));
    auto extra = sounds->prepare(sounds->getCueIndex("LOOP"));
    EXPECT_LT(extra->play(), 0);
    EXPECT_EQ(extra->getState(), CueState::Prepared);
}

TEST_F(LoopbackEngine, PrepareFailsForUnknownCuesAndMissingWaves) {
    EXPECT_EQ(sounds->getCueIndex("NOPE"), INVALID_INDEX);
    std::string error;
    EXPECT_FALSE(sounds->prepare(INVALID_INDEX, &error));
    EXPECT_FALSE(sounds->prepare(sounds->getCueIndex("MISSING"), &error));
    EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
}

TEST_F(LoopbackEngine, ShutDownLeavesHeldCuesAndBanksInert) {
    auto cue = start("LOOP");
    auto prepared = sounds->prepare(sounds->getCueIndex("TONE"));
    engine->shutDown();
    EXPECT_EQ(cue->getState(), CueState::Stopped);
    EXPECT_LT(prepared->play(), 0);
    EXPECT_FALSE(sounds->prepare(0));
    float samples[2];
    EXPECT_FALSE(engine->render(samples, 1));
    cue.reset();
    prepared.reset();
    waves.reset();
    sounds.reset();
}

TEST(AudioEngine, WaveBankFromMemoryRejectsDamagedInput) {
    auto engine = Engine::createLoopback({}, 0, RATE);
    ASSERT_TRUE(engine);
    const auto good = audio_test::waveBank(
        "Bank", {{"a", audio_test::sineWav(440.0f, 0.01f)}, {"b", audio_test::sineWav(220.0f, 0.01f)}});
    std::string error;
    auto bank = engine->createWaveBank(good.data(), good.size(), &error);
    ASSERT_TRUE(bank) << error;
    EXPECT_EQ(bank->getName(), "Bank");
    EXPECT_EQ(bank->getWaveCount(), 2u);
    EXPECT_EQ(bank->getWaveIndex("b"), 1);
    EXPECT_EQ(bank->getWaveIndex("c"), INVALID_INDEX);

    auto withVersion = good;
    withVersion[8] = 9;
    auto hugeCount = audio_test::waveBank("Bank", {});
    hugeCount[hugeCount.size() - 1] = 0x7F;
    auto badWave = audio_test::waveBank("Bank", {{"x", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'}}});
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged = {
        {"empty", {}},
        {"wrong mark", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 1, 0, 0, 0}},
        {"unknown version", withVersion},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 14)},
        {"wave cut", std::vector<uint8_t>(good.begin(), good.end() - 100)},
        {"claims too many waves", hugeCount},
        {"undecodable wave", badWave},
    };
    for (const auto& [what, bytes] : damaged) {
        error.clear();
        EXPECT_FALSE(engine->createWaveBank(bytes.data(), bytes.size(), &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST(AudioEngine, NoDeviceMeansNoEngine) {
    std::string error;
    EXPECT_FALSE(Engine::create({}, 0, &error, "no such output device"));
    EXPECT_FALSE(error.empty());
}

// The output's context is made with room for the engine's own voice pool
// only; every voice of the pool is there, all free, and all can play at once.
TEST(AudioEngine, TheOutputHasRoomForTheWholeVoicePool) {
    platform::os::resetAllForTests();
    RuntimeParams params;
    params.settings = testSettings();
    auto engine = Engine::create(params, 0);
    if (!engine) GTEST_SKIP() << "no OpenAL output device";
    EXPECT_EQ(engine->getVoiceCount(), 32u);
    EXPECT_EQ(engine->getFreeVoiceCount(), engine->getVoiceCount());
    const auto bytes = audio_test::waveBank("Waves", {{"tone", audio_test::sineWav(440.0f, 0.5f)}});
    auto waves = engine->createWaveBank(bytes.data(), bytes.size());
    auto sounds = engine->createSoundBank(testBank());
    ASSERT_TRUE(waves && sounds);
    std::vector<std::shared_ptr<Cue>> playing;
    for (uint32_t i = 0; i < engine->getVoiceCount(); ++i) {
        playing.push_back(sounds->prepare(sounds->getCueIndex("LOOP")));
        ASSERT_TRUE(playing.back());
        ASSERT_EQ(playing.back()->play(), 0) << "voice " << i;
        EXPECT_TRUE(playing.back()->isVoiceMixing()) << "voice " << i;
    }
    EXPECT_EQ(engine->getFreeVoiceCount(), 0u);
    playing.clear();
    engine.reset();
    platform::os::resetAllForTests();
}

// Threads of this process; OpenAL Soft mixes a running output on a thread
// of its own and ends it when the output is paused.
size_t audioTestThreadCount() {
    std::error_code error;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

// Nothing to hear for half a second of updates pauses the output (its
// mixing thread ends); whatever can be heard again resumes it at once: a
// cue that starts, a silenced loop whose gain rises, a paused cue resumed.
TEST(AudioEngine, TheOutputSleepsWhileNothingCanBeHeard) {
    platform::os::resetAllForTests();
    RuntimeParams params;
    params.settings = testSettings();
    auto engine = Engine::create(params, 0);
    if (!engine) GTEST_SKIP() << "no OpenAL output device";
    const auto bytes = audio_test::waveBank("Waves", {{"tone", audio_test::sineWav(440.0f, 0.5f)}});
    auto waves = engine->createWaveBank(bytes.data(), bytes.size());
    auto sounds = engine->createSoundBank(testBank());
    ASSERT_TRUE(waves && sounds);
    auto start = [&](const char* name) {
        auto cue = sounds->prepare(sounds->getCueIndex(name));
        EXPECT_TRUE(cue && cue->play() == 0) << name;
        return cue;
    };
    // Updates at 60 a second: true when the output paused within them.
    auto pausedAfter = [&](int updates) {
        for (int i = 0; i < updates; ++i) engine->doWork();
        return engine->isOutputPaused();
    };
    const size_t running = audioTestThreadCount();

    // A new engine with nothing playing goes to sleep, not before.
    EXPECT_FALSE(pausedAfter(20));
    ASSERT_TRUE(pausedAfter(20)) << "an output with nothing to play kept running";
    EXPECT_EQ(audioTestThreadCount(), running - 1) << "the mixing thread still runs";

    // A loop wakes it, and keeps it awake while it can be heard.
    auto music = start("MUSIC");
    EXPECT_FALSE(engine->isOutputPaused());
    EXPECT_EQ(audioTestThreadCount(), running);
    EXPECT_FALSE(pausedAfter(120));

    // Held for a zero gain: asleep after a while; the gain's return wakes it.
    const uint16_t musicVolume = engine->getGlobalVariableIndex("MusicVolume");
    engine->setGlobalVariable(musicVolume, 0.0f);
    EXPECT_FALSE(pausedAfter(20)) << "a short quiet stopped the output";
    EXPECT_TRUE(pausedAfter(20));
    engine->setGlobalVariable(musicVolume, 1.0f);
    EXPECT_FALSE(engine->isOutputPaused());
    EXPECT_TRUE(music->isVoiceMixing());

    // A cue paused by its owner counts as quiet; resuming it wakes the output.
    EXPECT_EQ(music->pause(true), 0);
    EXPECT_TRUE(pausedAfter(40));
    EXPECT_EQ(music->pause(false), 0);
    EXPECT_FALSE(engine->isOutputPaused());

    // A stop handler that starts a cue keeps the output awake.
    music->stop();
    std::shared_ptr<Cue> next;
    engine->setStopHandler([&](Cue&) {
        if (!next) next = start("LOOP");
    });
    EXPECT_FALSE(pausedAfter(40));
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->isVoiceMixing());
    next->stop();
    EXPECT_TRUE(pausedAfter(40));
    engine->setStopHandler(nullptr);
    next.reset();
    music.reset();
    engine.reset();
    platform::os::resetAllForTests();
}

// A loopback engine mixes only when asked: nothing to pause.
TEST(AudioEngine, ALoopbackEngineIsNeverPaused) {
    auto engine = Engine::createLoopback({}, 0, RATE);
    ASSERT_TRUE(engine);
    for (int i = 0; i < 60; ++i) engine->doWork();
    EXPECT_FALSE(engine->isOutputPaused());
}

TEST(AudioEngine, ADeviceOpenedAheadServesOnlyTheDeviceItWasOpenedFor) {
    platform::os::resetAllForTests();
    if (!Engine::create({}, 0)) GTEST_SKIP() << "no OpenAL output device";
    const char* missing = "no such output device";
    struct Case {
        const char* name;
        const char* ahead;
        const char* created;
        bool works;
    };
    const Case cases[] = {
        {"default ahead, default made", nullptr, nullptr, true},
        {"missing ahead, default made", missing, nullptr, true},
        {"default ahead, missing made", nullptr, missing, false},
        {"missing ahead, missing made", missing, missing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::openOutputAhead(c.ahead);
        // A second call while the first is under way changes nothing.
        Engine::openOutputAhead(c.ahead);
        std::string error;
        auto engine = Engine::create({}, 0, &error, c.created);
        ASSERT_EQ(engine != nullptr, c.works) << error;
        if (engine) {
            EXPECT_GT(engine->getFreeVoiceCount(), 0u);
        }
    }
    // Opened ahead and never taken: the reset closes it, and the next engine
    // opens its own.
    Engine::openOutputAhead(nullptr);
    platform::os::resetAllForTests();
    EXPECT_TRUE(Engine::create({}, 0));
    platform::os::resetAllForTests();
}

// ---- Streamed waves -------------------------------------------------------

// Music channels of the game: a looping tone, a one-shot of the same wave,
// both in the music category.
SoundBankDesc streamBank() {
    SoundBankDesc bank;
    bank.name = "Music";
    CueDesc track = cueOf("TRACK", "track", "Music");
    track.loop = true;
    CueDesc once = cueOf("ONCE", "track", "Music");
    bank.cues = {track, once};
    return bank;
}

// A loopback engine with one wave bank "Waves" of one wave "track",
// streamed or decoded whole.
struct StreamRig {
    std::unique_ptr<Engine> engine;
    std::shared_ptr<WaveBank> waves;
    std::shared_ptr<SoundBank> sounds;
    std::vector<std::string> problems;
    std::vector<std::string> stops;

    StreamRig(const std::vector<uint8_t>& trackFile, bool streamed) {
        RuntimeParams params;
        params.settings = testSettings();
        engine = Engine::createLoopback(params, 0, RATE);
        if (!engine) return;
        engine->setStreamingThreshold(streamed ? 0 : std::size_t(1) << 30);
        engine->setProblemHandler([this](const std::string& problem) { problems.push_back(problem); });
        engine->setStopHandler([this](Cue& cue) { stops.push_back(cue.getName()); });
        const auto bytes = audio_test::waveBank("Waves", {{"track", trackFile}});
        waves = engine->createWaveBank(bytes.data(), bytes.size());
        sounds = engine->createSoundBank(streamBank());
    }
    bool ready() const { return engine && waves && sounds; }
    std::shared_ptr<Cue> play(const char* name) {
        auto cue = sounds->prepare(sounds->getCueIndex(name));
        if (cue && cue->play() != 0) cue.reset();
        return cue;
    }
    // seconds of the mix, rendered in updates of 20 ms with doWork between.
    std::vector<float> run(double seconds) {
        std::vector<float> out;
        const uint32_t frames = RATE / 50;
        std::vector<float> piece(frames * 2);
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 50)); ++i) {
            engine->render(piece.data(), frames);
            out.insert(out.end(), piece.begin(), piece.end());
            engine->doWork();
        }
        return out;
    }
};

float largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    float largest = a.size() == b.size() ? 0.0f : 1e9f;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

// A streamed wave plays the very samples of the wave decoded whole: across
// the refills of its queue, across the loop's seam (the tone's phase jumps
// there, so a frame lost or doubled shows), through a pause and a fade to
// silence, and to its end for a one-shot.
TEST(AudioEngineStreaming, AStreamedWaveSoundsLikeTheWaveDecodedWhole) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* cue;
        std::function<void(StreamRig&, std::shared_ptr<Cue>&, std::vector<float>&)> play;
    };
    const auto plainLoop = [](StreamRig& rig, std::shared_ptr<Cue>&, std::vector<float>& out) {
        const auto mix = rig.run(4.0);
        out.insert(out.end(), mix.begin(), mix.end());
    };
    const auto interrupted = [](StreamRig& rig, std::shared_ptr<Cue>& cue, std::vector<float>& out) {
        auto add = [&](double seconds) {
            const auto mix = rig.run(seconds);
            out.insert(out.end(), mix.begin(), mix.end());
        };
        add(0.7);
        cue->pause(true);
        add(0.5);
        cue->pause(false);
        add(1.0);
        const uint16_t music = rig.engine->getGlobalVariableIndex("MusicVolume");
        rig.engine->setGlobalVariable(music, 0.0f);
        add(2.0);
        rig.engine->setGlobalVariable(music, 1.0f);
        add(2.0);
    };
    const Case cases[] = {
        {"a loop of a WAV file", audio_test::sineWav(443.0f, 1.13f), "TRACK", plainLoop},
        {"a loop of an Ogg file", audio_test::noisyToneOgg(1.3f), "TRACK", plainLoop},
        {"a loop paused, resumed, faded out and in", audio_test::sineWav(443.0f, 1.13f), "TRACK", interrupted},
        {"a one-shot played to its end", audio_test::sineWav(443.0f, 2.3f), "ONCE", plainLoop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        StreamRig whole(c.file, false);
        StreamRig streamed(c.file, true);
        ASSERT_TRUE(whole.ready() && streamed.ready());
        EXPECT_FALSE(whole.waves->isWaveStreamed(0));
        ASSERT_TRUE(streamed.waves->isWaveStreamed(0));
        auto wholeCue = whole.play(c.cue);
        auto streamedCue = streamed.play(c.cue);
        ASSERT_TRUE(wholeCue && streamedCue);
        EXPECT_EQ(streamed.waves->getDecodedWaveCount(), 0u) << "a streamed wave was decoded whole";
        std::vector<float> wholeMix;
        std::vector<float> streamedMix;
        c.play(whole, wholeCue, wholeMix);
        c.play(streamed, streamedCue, streamedMix);
        EXPECT_GT(levels(streamedMix).both(), 0.05);
        EXPECT_LT(largestDifference(wholeMix, streamedMix), 1e-5f);
        EXPECT_EQ(streamedCue->getState(), wholeCue->getState());
        EXPECT_EQ(streamed.stops, whole.stops);
        EXPECT_TRUE(streamed.problems.empty()) << streamed.problems.front();
        if (std::string(c.cue) == "ONCE") {
            EXPECT_EQ(streamedCue->getState(), CueState::Stopped);
            EXPECT_EQ(streamed.engine->getFreeVoiceCount(), streamed.engine->getVoiceCount());
        }
    }
}

// Updates held up longer than the queue lasts (a long load): the voice runs
// dry and falls silent, and the next update goes on from where it stopped.
TEST(AudioEngineStreaming, AStreamThatRanDryGoesOnAtTheNextUpdate) {
    StreamRig rig(audio_test::sineWav(443.0f, 3.0f), true);
    ASSERT_TRUE(rig.ready());
    auto cue = rig.play("TRACK");
    ASSERT_TRUE(cue);
    std::vector<float> held(static_cast<std::size_t>(RATE) * 4 * 2);
    rig.engine->render(held.data(), RATE * 4);  // no update for four seconds
    const std::vector<float> end(held.end() - RATE / 10 * 2, held.end());
    EXPECT_LT(levels(end).both(), 1e-4) << "the queue lasted longer than expected";
    EXPECT_GT(levels(held).both(), 0.05);
    EXPECT_EQ(cue->getState(), CueState::Playing);
    rig.engine->doWork();
    rig.run(0.04);
    EXPECT_GT(levels(rig.run(0.5)).both(), 0.2) << "the stream did not go on";
    EXPECT_EQ(cue->getState(), CueState::Playing);
    EXPECT_TRUE(rig.stops.empty());
}

// A stream that ran dry during a long load and was then faded out (its
// music channel no longer chosen) stays where it stopped while it is held,
// however many updates pass, and goes on from there when it can be heard
// again: the same samples after one update held as after a hundred.
TEST(AudioEngineStreaming, AStreamHeldAfterRunningDryDecodesNothingUntilHeardAgain) {
    const auto track = audio_test::sineWav(443.0f, 3.0f);
    auto heldFor = [&](int updates) {
        StreamRig rig(track, true);
        EXPECT_TRUE(rig.ready());
        if (!rig.ready()) return std::vector<float>{};
        auto cue = rig.play("TRACK");
        EXPECT_TRUE(cue);
        std::vector<float> held(static_cast<std::size_t>(RATE) * 4 * 2);
        rig.engine->render(held.data(), RATE * 4);  // ran dry: no update for four seconds
        const uint16_t music = rig.engine->getGlobalVariableIndex("MusicVolume");
        rig.engine->setGlobalVariable(music, 0.0f);
        for (int i = 0; i < updates; ++i) rig.engine->doWork();
        EXPECT_FALSE(cue->isVoiceMixing());
        rig.engine->setGlobalVariable(music, 1.0f);
        auto after = rig.run(1.0);
        EXPECT_EQ(cue->getState(), CueState::Playing);
        EXPECT_TRUE(rig.problems.empty());
        return after;
    };
    const std::vector<float> once = heldFor(1);
    const std::vector<float> many = heldFor(100);
    ASSERT_FALSE(once.empty());
    EXPECT_GT(levels(once).both(), 0.2) << "the stream did not go on";
    EXPECT_LT(largestDifference(once, many), 1e-5f) << "the held stream was decoded on while it was held";
}

// A track whose data breaks off in its middle (header and first pages
// sound): what was decoded plays, then the cue stops and the problem is told
// once; nothing loops over the hole for ever.
TEST(AudioEngineStreaming, ADamagedStreamIsToldAndStops) {
    std::vector<uint8_t> broken = audio_test::noisyToneOgg(3.0f);
    ASSERT_GT(broken.size(), 3000u);
    for (std::size_t i = broken.size() / 3; i < broken.size() * 2 / 3; ++i) broken[i] ^= 0x5A;
    for (const char* name : {"TRACK", "ONCE"}) {
        SCOPED_TRACE(name);
        StreamRig rig(broken, true);
        ASSERT_TRUE(rig.ready()) << "the damage reached the header";
        auto cue = rig.play(name);
        ASSERT_TRUE(cue);
        EXPECT_GT(levels(rig.run(0.5)).both(), 0.05);
        rig.run(4.0);
        EXPECT_EQ(cue->getState(), CueState::Stopped);
        EXPECT_FALSE(cue->hasVoice());
        EXPECT_EQ(rig.engine->getFreeVoiceCount(), rig.engine->getVoiceCount());
        ASSERT_EQ(rig.problems.size(), 1u);
        EXPECT_NE(rig.problems[0].find(name), std::string::npos) << rig.problems[0];
        EXPECT_EQ(rig.stops, std::vector<std::string>{name});
        EXPECT_LT(levels(rig.run(0.2)).both(), 1e-4);
    }
}

// With the engine's own threshold, a long track is streamed and a short
// effect decoded whole; a playing track holds its queue and no more,
// however long it plays.
TEST(AudioEngineStreaming, APlayingTrackHoldsItsQueueOnly) {
    RuntimeParams params;
    params.settings = testSettings();
    auto engine = Engine::createLoopback(params, 0, RATE);
    ASSERT_TRUE(engine);
    const auto track = audio_test::sineWav(443.0f, 20.0f);  // 1.9 MB of samples
    const auto bytes = audio_test::waveBank("Waves", {{"track", track}, {"blip", audio_test::sineWav(880.0f, 0.05f)}});
    auto waves = engine->createWaveBank(bytes.data(), bytes.size());
    SoundBankDesc desc = streamBank();
    desc.cues.push_back(cueOf("BLIP", "blip", "Effects"));
    auto sounds = engine->createSoundBank(desc);
    ASSERT_TRUE(waves && sounds);
    EXPECT_TRUE(waves->isWaveStreamed(waves->getWaveIndex("track")));
    EXPECT_FALSE(waves->isWaveStreamed(waves->getWaveIndex("blip")));
    auto cue = sounds->prepare(sounds->getCueIndex("TRACK"));
    auto blip = sounds->prepare(sounds->getCueIndex("BLIP"));
    ASSERT_TRUE(cue && blip);
    ASSERT_EQ(cue->play(), 0);
    EXPECT_EQ(waves->getDecodedWaveCount(), 1u) << "only the effect is decoded whole";
    EXPECT_EQ(blip->getStreamBytes(), 0u);
    constexpr std::size_t QUEUE_BOUND = 4 * 16384 * sizeof(int16_t);  // mono
    std::size_t most = 0;
    std::vector<float> piece(RATE / 50 * 2);
    for (int update = 0; update < 300; ++update) {  // six seconds
        engine->render(piece.data(), RATE / 50);
        engine->doWork();
        most = std::max(most, cue->getStreamBytes());
    }
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, QUEUE_BOUND);
    EXPECT_EQ(cue->getState(), CueState::Playing);
    cue->stop();
    EXPECT_EQ(cue->getStreamBytes(), 0u);
}

// On an output device: a streamed loop keeps playing in real time while
// updates come, the output sleeps while the loop is faded out, and wakes
// with the stream going on when it can be heard again.
TEST(AudioEngineStreaming, AStreamedLoopKeepsPlayingAcrossTheOutputsSleep) {
    platform::os::resetAllForTests();
    RuntimeParams params;
    params.settings = testSettings();
    auto engine = Engine::create(params, 0);
    if (!engine) GTEST_SKIP() << "no OpenAL output device";
    engine->setStreamingThreshold(0);
    const auto bytes = audio_test::waveBank("Waves", {{"track", audio_test::sineWav(443.0f, 1.0f)}});
    auto waves = engine->createWaveBank(bytes.data(), bytes.size());
    auto sounds = engine->createSoundBank(streamBank());
    ASSERT_TRUE(waves && sounds);
    std::vector<std::string> problems;
    engine->setProblemHandler([&](const std::string& problem) { problems.push_back(problem); });
    auto cue = sounds->prepare(sounds->getCueIndex("TRACK"));
    ASSERT_TRUE(cue);
    ASSERT_EQ(cue->play(), 0);
    auto updates = [&](int count) {
        for (int i = 0; i < count; ++i) {
            engine->doWork();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    };
    updates(150);  // longer than the queue lasts
    EXPECT_TRUE(cue->isVoiceMixing()) << "the stream ran out while updates came";
    EXPECT_FALSE(engine->isOutputPaused());
    const uint16_t music = engine->getGlobalVariableIndex("MusicVolume");
    engine->setGlobalVariable(music, 0.0f);
    updates(40);
    EXPECT_TRUE(engine->isOutputPaused());
    engine->setGlobalVariable(music, 1.0f);
    EXPECT_FALSE(engine->isOutputPaused());
    updates(150);
    EXPECT_TRUE(cue->isVoiceMixing());
    EXPECT_EQ(cue->getState(), CueState::Playing);
    EXPECT_TRUE(problems.empty());
    cue.reset();
    engine.reset();
    platform::os::resetAllForTests();
}

}  // namespace
