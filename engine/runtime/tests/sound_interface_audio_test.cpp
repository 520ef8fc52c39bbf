// The sound interface on a loopback engine: banks read from files of a
// temporary folder, cues rendered into memory.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/runtime/sound/sound_variables.h"
#include "platform/audio/audio_engine.h"
#include "testing/audio_test_data.h"
#include "testing/loopback_sound.h"

namespace {

using namespace Orvo;

// The engine's side of the variables: VAR_NAME in DESCRIPTION refers to these names. The gain of
// "Effects" follows SoundVolume in a straight line, so 0.5 halves its cues. The three CUE
// variables are the ones a positioned cue receives on every update.
const char* const SETTINGS = R"(<GLOBAL_SETTINGS>
  <VARIABLE NAME="SoundVolume" VALUE="1"/>
  <VARIABLE NAME="MusicVolume" VALUE="1"/>
  <VARIABLE NAME="Distance" VALUE="0" MIN="0" MAX="1000" SCOPE="CUE"/>
  <VARIABLE NAME="DopplerPitchScalar" VALUE="0" MIN="0" MAX="4" SCOPE="CUE"/>
  <VARIABLE NAME="OrientationAngle" VALUE="-1" MIN="-1" MAX="180" SCOPE="CUE"/>
  <CATEGORY NAME="Effects" VARIABLE="SoundVolume"><POINT VALUE="0" GAIN="0"/><POINT VALUE="1" GAIN="1"/></CATEGORY>
</GLOBAL_SETTINGS>)";

// Mixes usable entries with ones that must be coped with: repeated names, a bank without a file,
// files that are absent or of the wrong kind, and a variable the engine does not have. "Sound" is
// set to 0.5 here, so tests start at half volume unless they change it.
const wchar_t* const DESCRIPTION =
    LR"(<SOUNDS DEFAULT_SOUNDBANK="Effects">
  <SOUND_BANK NAME="Effects" UPDATE_TICKS="0"><FILE FILENAME="effects.ssb"/></SOUND_BANK>
  <SOUND_BANK NAME="Effects"><FILE FILENAME="second.ssb"/></SOUND_BANK>
  <SOUND_BANK NAME="NoFile"/>
  <SOUND_BANK NAME="Missing"><FILE FILENAME="nowhere.ssb"/></SOUND_BANK>
  <SOUND_BANK NAME="Garbled"><FILE FILENAME="broken.swb"/></SOUND_BANK>
  <WAVE_BANK NAME="Waves"><FILE FILENAME="waves.swb"/></WAVE_BANK>
  <WAVE_BANK NAME="Broken"><FILE FILENAME="broken.swb"/></WAVE_BANK>
  <GLOBAL_VARIABLE NAME="Sound" VAR_NAME="SoundVolume" VAR_VALUE="0.5"/>
  <GLOBAL_VARIABLE NAME="Music" VAR_NAME="MusicVolume"/>
  <GLOBAL_VARIABLE NAME="Sound" VAR_NAME="MusicVolume"/>
  <GLOBAL_VARIABLE NAME="Nothing" VAR_NAME="NoSuchVariable"/>
  <CUE_VARIABLE NAME="Dist" VAR_NAME="Distance"/>
  <VOLUME_OFF_VARIABLE NAME="Sound"/>
  <VOLUME_OFF_VARIABLE NAME="Music" VOLUME_OFF="0.25"/>
  <VOLUME_OFF_VARIABLE NAME="Ghost"/>
</SOUNDS>)";

// Counts emissions; optionally drops the cue like a holder would.
struct Counter : sigslot::has_slots<> {
    explicit Counter(int& target, bool releases = false) : count(&target), releasing(releases) {}
    void on(PlayingSoundCue& cue) {
        // Counted first, because the release may destroy the cue; nothing may touch it afterwards.
        ++*count;
        if (releasing) cue.release();
    }
    // Points to an int owned by the test or the fixture, which has to live as long as the
    // connection.
    int* count;
    bool releasing;
};

// The banks are read inside start(), not in SetUp(). A test that needs other bank data, another
// log threshold or no 3D therefore arranges that first and calls start() afterwards.
class SoundInterfaceTest : public audio_test::LoopbackSoundTest {
protected:
    SoundInterfaceTest() : LoopbackSoundTest("orvo_sound") {}

    void SetUp() override {
        LoopbackSoundTest::SetUp();
        // Used for two failures: read as a wave bank it has an unknown version, and read as a
        // sound bank, by "Garbled", it has no root tag.
        write("broken.swb", audio_test::bytesOf("ORVOWAVB garbage"));
    }

    void TearDown() override {
        LoopbackSoundTest::TearDown();
        SoundInterface::setDeviceName("");
    }

    void start(bool init3D = true) {
        params.init3D = init3D;
        startLoopback(SETTINGS, DESCRIPTION);
        bank = sound->getDefaultSoundbank();
        ASSERT_NE(bank, nullptr);
    }

    // Each call moves the sound on by the given time, so successive calls measure successive
    // stretches. Calls whose result is ignored only let time pass, for instance after a stop or a
    // volume change.
    double level(double seconds = 0.05) { return audio_test::levels(render(seconds)).both(); }

    // Plays "LOOP" with its stops counted in loopStops, and checks that it
    // is heard.
    PlayingSoundCue* playCountedLoop() {
        // The ASSERT macros need a function returning void, so a failed start is passed on as null
        // and the caller asserts. A cue that is returned belongs to the caller, who has to release
        // it.
        PlayingSoundCue* cue = bank->playCue(L"LOOP", true);
        if (!cue) return nullptr;
        cue->stopped.connect(&loopStopCounter, &Counter::on);
        EXPECT_GT(level(0.5), 0.05);
        return cue;
    }

    // Renders and updates for up to the track's twelve seconds, until the
    // loop's stop is counted.
    void updateUntilStopped() {
        // 12 * 50 steps of 0.02 s make twelve seconds. The bound keeps a cue that never stops from
        // hanging the test; the caller's check of loopStops then fails. Rendering and updating
        // alternate because the stop is emitted from update().
        for (int update = 0; update < 12 * 50 && loopStops == 0; ++update) {
            render(0.02);
            sound->update();
        }
    }

    Soundbank* bank = nullptr;
    int loopStops = 0;
    Counter loopStopCounter{loopStops};
};

TEST_F(SoundInterfaceTest, LoadsTheDescriptionKindByKind) {
    start();
    EXPECT_EQ(bank, sound->getSoundbank(L"Effects"));
    EXPECT_EQ(bank->getUpdateTicks(), 0);
    EXPECT_NE(bank->getPlatformBank(), nullptr);
    EXPECT_NE(bank->getCueIndex(L"BLIP"), Soundbank::NO_CUE);
    // Five SOUND_BANK entries less the repeated name leave four. Banks without usable data are
    // part of that count.
    EXPECT_EQ(sound->getSoundbanks().size(), 4u) << "the second \"Effects\" is skipped";
    // A file that cannot be read is named in the log, as nowhere.ssb is below, so the missing name
    // shows that the duplicate was dropped before its file was touched.
    EXPECT_EQ(log().find("second.ssb"), std::string::npos) << "and not even read";

    for (const wchar_t* name : {L"NoFile", L"Missing", L"Garbled"}) {
        Soundbank* empty = sound->getSoundbank(name);
        ASSERT_NE(empty, nullptr) << "a bank without usable file is still listed";
        EXPECT_EQ(empty->getCueIndex(L"BLIP"), Soundbank::NO_CUE);
        EXPECT_EQ(empty->playCue(L"BLIP", true), nullptr);
    }
    ASSERT_NE(sound->getWavebank(L"Broken"), nullptr);
    EXPECT_EQ(sound->getWavebank(L"Broken")->getPlatformBank(), nullptr);
    const std::string text = log();
    EXPECT_NE(text.find("bank \"Missing\": cannot read \"nowhere.ssb\""), std::string::npos) << text;
    EXPECT_NE(text.find("bank \"Broken\": unknown wave bank version"), std::string::npos) << text;
    EXPECT_NE(text.find("bank \"Garbled\": no SOUND_BANK root tag"), std::string::npos) << text;

    GlobalSoundVariable* volume = sound->getGlobalVariable(L"Sound");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->getVariableName(), "SoundVolume") << "the first \"Sound\" stays";
    EXPECT_FLOAT_EQ(volume->getValue(), 0.5f);
    float engineValue = 0.0f;
    // Asks the engine directly, because the wrapper's own getValue() would not prove that the
    // value had been passed on.
    sound->getEngine()->getGlobalVariable(volume->getIndex(), engineValue);
    EXPECT_FLOAT_EQ(engineValue, 0.5f) << "VAR_VALUE reaches the engine";
    EXPECT_FLOAT_EQ(sound->getGlobalVariable(L"Music")->getValue(), 1.0f) << "read from the engine";
    // A variable the engine lacks still gets its object, so a non-null result does not mean that
    // the variable works; the failure shows in setValue().
    EXPECT_EQ(sound->getGlobalVariable(L"Nothing")->setValue(1.0f), SOUND_E_FAIL);
    ASSERT_NE(sound->getCueVariable(L"Dist"), nullptr);
    EXPECT_EQ(sound->getCueVariable(L"Dist")->getVariableName(), "Distance");
    EXPECT_EQ(sound->getSoundbank(L"effects"), nullptr) << "names are exact";
    // "Ghost" matches no global variable and is listed all the same.
    EXPECT_EQ(sound->getVolumeOffEntries().size(), 3u);
}

TEST_F(SoundInterfaceTest, PlayCueByNamePlaysAndUnknownNamesMakeNoCueObject) {
    start();
    // Named objects draw consecutive numbers, which makes even a short-lived one noticeable. If
    // this one gets 7, the next must get 8; a cue object made and dropped in between would push it
    // to 9.
    const NamedObject before;
    EXPECT_EQ(bank->playCue(L"NO_SUCH_CUE", true), nullptr);
    const NamedObject after;
    EXPECT_EQ(after.getID(), before.getID() + 1) << "no cue object was made";

    PlayingSoundCue* cue = bank->playCue(L"LOOP", true);
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->getName(), L"PlayingSoundCue_" + std::to_wstring(cue->getID()));
    EXPECT_FALSE(cue->isStopped());
    EXPECT_GT(level(), 0.01);
    // Dropping the last reference silences a looping cue, which would otherwise never end. A cue
    // that ends by itself plays on after its release, as a later test shows.
    cue->release();
    level(0.01);
    EXPECT_LT(level(), 1e-4) << "a released looping cue stops";

    PlayingSoundCue* prepared = bank->playCue(L"LOOP", false);
    ASSERT_NE(prepared, nullptr);
    // A cue that was prepared but not started reports stopped and paused at the same time.
    EXPECT_TRUE(prepared->isStopped());
    EXPECT_TRUE(prepared->isPaused());
    EXPECT_LT(level(), 1e-4) << "only prepared";
    prepared->release();
}

TEST_F(SoundInterfaceTest, StopAndPauseEmitOnceEach) {
    start();
    PlayingSoundCue* cue = bank->playCue(L"LOOP", true);
    ASSERT_NE(cue, nullptr);
    int stops = 0, pauses = 0, resumes = 0;
    Counter stopCounter(stops), pauseCounter(pauses), resumeCounter(resumes);
    cue->stopped.connect(&stopCounter, &Counter::on);
    cue->paused.connect(&pauseCounter, &Counter::on);
    cue->resumed.connect(&resumeCounter, &Counter::on);

    cue->setPaused(true);
    // Setting the state it already has must not emit again.
    cue->setPaused(true);
    EXPECT_EQ(pauses, 1);
    level(0.01);
    EXPECT_LT(level(), 1e-4);
    cue->setPaused(false);
    EXPECT_EQ(resumes, 1);
    level(0.01);
    EXPECT_GT(level(), 0.01);

    cue->stop();
    cue->stop();
    EXPECT_EQ(stops, 1);
    // stop() has already emitted. The engine reports the same stop once more, and update() has to
    // swallow that report.
    sound->update();
    EXPECT_EQ(stops, 1) << "the engine's notification does not emit again";
    cue->setPaused(true);
    EXPECT_EQ(pauses, 1) << "a stopped cue does not pause";
    cue->release();
}

TEST_F(SoundInterfaceTest, AnEndedCueIsReportedInUpdateOnly) {
    start();
    PlayingSoundCue* cue = bank->playCue(L"BLIP", true);
    ASSERT_NE(cue, nullptr);
    int stops = 0;
    // This slot drops the only reference while the cue is still emitting, so update() must cope
    // with the cue vanishing during the call. The test must not use cue after that either.
    Counter counter(stops, true);  // holders drop the cue in the slot
    cue->stopped.connect(&counter, &Counter::on);
    level(0.2);
    // Rendering has gone past the end of the sound, but both the signal and isStopped() wait for
    // update(), so slots run inside the caller's update.
    EXPECT_EQ(stops, 0);
    EXPECT_FALSE(cue->isStopped());
    sound->update();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(sound->getEngine()->getFreeVoiceCount(), sound->getEngine()->getVoiceCount());
}

TEST_F(SoundInterfaceTest, FireAndForgetCuesPlayToTheirEndAndFreeTheirVoice) {
    start();
    platform::audio::Engine* engine = sound->getEngine();
    PlayingSoundCue* cue = bank->playCue(L"BLIP", true);
    ASSERT_NE(cue, nullptr);
    cue->release();
    // The cue object is given up, but its voice stays taken until the sound has ended and update()
    // has collected it.
    EXPECT_EQ(engine->getFreeVoiceCount(), engine->getVoiceCount() - 1);
    level(0.005);
    EXPECT_GT(level(0.02), 0.01) << "still audible after the release";
    level(0.2);
    sound->update();
    EXPECT_EQ(engine->getFreeVoiceCount(), engine->getVoiceCount());
}

TEST_F(SoundInterfaceTest, PositionedCuesAreHeldByTheBankUntilTheyStop) {
    start();
    Playing3DSoundCue* cue = bank->play3DCue(L"BLIP", {2.0f, 0.0f, 3.0f});
    ASSERT_NE(cue, nullptr);
    ASSERT_EQ(bank->getPlaying3DCues().size(), 1u);
    // One reference is the caller's, the other belongs to the bank's list, which keeps the cue
    // reachable for position updates.
    EXPECT_EQ(cue->getRefCount(), 2);
    // The z axis is turned round on the way to the engine: 3 becomes -3. The x value is passed on
    // as it is.
    EXPECT_FLOAT_EQ(cue->getPlatformCue()->getVoicePosition().z, -3.0f);

    cue->setPosition({-1.0f, 0.0f, 4.0f});
    // setPosition() only stores the position; the voice keeps the old x of 2 until update() hands
    // over the new one.
    EXPECT_FLOAT_EQ(cue->getPlatformCue()->getVoicePosition().x, 2.0f) << "taken at the next update";
    sound->update();
    EXPECT_FLOAT_EQ(cue->getPlatformCue()->getVoicePosition().x, -1.0f);
    EXPECT_FLOAT_EQ(cue->getPlatformCue()->getVoicePosition().z, -4.0f);

    int stops = 0;
    Counter counter(stops);
    cue->stopped.connect(&counter, &Counter::on);
    level(0.2);
    sound->update();
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(cue->isStopped());
    // The update that reports the stop also takes the cue off the bank's list and drops the bank's
    // reference, so the count falls from 2 to 1 and the caller's remains.
    EXPECT_TRUE(bank->getPlaying3DCues().empty());
    EXPECT_EQ(cue->getRefCount(), 1);
    cue->release();
}

TEST_F(SoundInterfaceTest, PositionedCuesGetTheirDistanceAngleAndDopplerVariablesEveryUpdate) {
    start();
    struct Case {
        const char* what;
        platform::math::Vector3 position;
        float distance, angle;
    };
    // The listener looks along positive z, and the angle is measured from there without a sign, so
    // left and above both give 90. For (3, 0, 4) the distance is the root of 9 + 16, which is 5,
    // and the angle is acos(4 / 5), about 36.87 degrees. At the listener itself there is no
    // direction, and 0 is expected.
    const Case cases[] = {
        {"ahead", {0.0f, 0.0f, 2.0f}, 2.0f, 0.0f},         {"ahead and right", {3.0f, 0.0f, 4.0f}, 5.0f, 36.8699f},
        {"to the left", {-2.0f, 0.0f, 0.0f}, 2.0f, 90.0f}, {"above", {0.0f, 7.0f, 0.0f}, 7.0f, 90.0f},
        {"behind", {0.0f, 0.0f, -1.0f}, 1.0f, 180.0f},     {"at the listener", {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
    };
    // A looping cue is needed here: one that ended would leave the bank's list and get no more
    // updates.
    Playing3DSoundCue* cue = bank->play3DCue(L"LOOP", cases[0].position);
    ASSERT_NE(cue, nullptr);
    platform::audio::Cue* voice = cue->getPlatformCue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cue->setPosition(c.position);
        sound->update();
        // -5 lies below the minimum of all three variables, so a getVariable() that wrote nothing
        // could not pass for a result.
        float distance = -5.0f, doppler = -5.0f, angle = -5.0f;
        ASSERT_EQ(voice->getVariable("Distance", distance), 0);
        ASSERT_EQ(voice->getVariable("DopplerPitchScalar", doppler), 0);
        ASSERT_EQ(voice->getVariable("OrientationAngle", angle), 0);
        EXPECT_NEAR(distance, c.distance, 1e-4);
        EXPECT_NEAR(angle, c.angle, 1e-3);
        EXPECT_FLOAT_EQ(doppler, 1.0f) << "nothing moves, so no Doppler shift";
    }
    cue->stop();
    cue->release();
}

// A normal run logs from priority 200 up (the command line's threshold):
// banks that stay empty must show there.
TEST_F(SoundInterfaceTest, MissingAndDamagedBanksReachTheLogAtTheDefaultThreshold) {
    // Has to come before start(), because the messages are written while the banks load.
    MyLogger_buff::getInstance().setOutputPriority(200, LOG_MASK_ALL);
    start();
    const std::string text = log();
    for (const char* expected :
         {"cannot read \"nowhere.ssb\"", "\"NoFile\": no FILE entry", "\"Garbled\"", "\"Broken\""}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in: " << text;
    }
}

// A long looping track (streamed) whose data breaks off in its middle: what
// decodes plays, then the cue stops like one that ended, and the log names
// the cue and the damage once.
TEST_F(SoundInterfaceTest, AMusicTrackThatBreaksOffStopsAndIsLogged) {
    std::vector<uint8_t> track = audio_test::noisyToneOgg(12.0f);  // 1.1 MB decoded: streamed
    ASSERT_FALSE(track.empty());
    // Garbles only the middle third; of 900 bytes these would be 300 to 599. The beginning stays
    // whole so that the track opens and is heard before it breaks off.
    for (std::size_t i = track.size() / 3; i < track.size() * 2 / 3; ++i) track[i] ^= 0x5A;
    // Replaces the wave bank before start() reads it.
    write("waves.swb", audio_test::waveBank("Waves", {{"tone", track}, {"blip", audio_test::sineWav(880.0f, 0.05f)}}));
    MyLogger_buff::getInstance().setOutputPriority(200, LOG_MASK_ALL);
    start();
    PlayingSoundCue* cue = playCountedLoop();
    ASSERT_NE(cue, nullptr);
    updateUntilStopped();
    EXPECT_EQ(loopStops, 1);
    EXPECT_TRUE(cue->isStopped());
    EXPECT_EQ(sound->getEngine()->getFreeVoiceCount(), sound->getEngine()->getVoiceCount());
    // One more update after the stop gives a repeated message the chance to appear before the log
    // is searched.
    sound->update();
    const std::string text = log();
    const std::size_t first = text.find("Sound: cue \"LOOP\": the sound data ends after");
    EXPECT_NE(first, std::string::npos) << text;
    // Looks for the shorter beginning of the message, so any second line about this cue counts. If
    // the first search found nothing, first + 1 wraps to 0 and the whole text is searched.
    EXPECT_EQ(text.find("Sound: cue \"LOOP\"", first + 1), std::string::npos) << "logged more than once";
    cue->release();
}

// The bank file cut short by another program while its music plays (the
// bytes stay in the file, read as they are used): the track plays what it
// got, then stops like one whose data breaks off, logged; an effect whose
// bytes are gone is refused and logged. Nothing faults.
TEST_F(SoundInterfaceTest, AWaveBankFileCutShortWhileItsMusicPlaysStopsTheTrackAndIsLogged) {
    const std::vector<uint8_t> track = audio_test::noisyToneOgg(12.0f);  // 1.1 MB decoded: streamed
    ASSERT_FALSE(track.empty());
    const std::vector<uint8_t> waves =
        audio_test::waveBank("Waves", {{"tone", track}, {"blip", audio_test::sineWav(880.0f, 0.05f)}});
    write("waves.swb", waves);
    MyLogger_buff::getInstance().setOutputPriority(200, LOG_MASK_ALL);
    start();
    // Half a second has been rendered when this returns, so the track is already playing from the
    // file when the file is cut.
    PlayingSoundCue* cue = playCountedLoop();
    ASSERT_NE(cue, nullptr);

    // A third of the track is left; the effect after it is gone.
    std::filesystem::resize_file(folder / "waves.swb", waves.size() / 3);
    updateUntilStopped();
    EXPECT_EQ(loopStops, 1);
    EXPECT_TRUE(cue->isStopped());
    // The effect's bytes lay behind the track and went with the cut. Its start must fail with null
    // instead of returning a cue that has nothing to play.
    EXPECT_EQ(bank->playCue(L"BLIP", true), nullptr);
    sound->update();
    const std::string text = log();
    EXPECT_NE(text.find("Sound: cue \"LOOP\": the sound data ends after"), std::string::npos) << text;
    EXPECT_NE(text.find("undecodable sound data"), std::string::npos) << text;
    cue->release();
}

TEST_F(SoundInterfaceTest, EngineShutdownClosesTheSoundInterface) {
    OrvoEngine::resetForTests();
    // Creates the engine object, because the reset further down can only shut down one that
    // exists.
    OrvoEngine::getInstance();
    start();
    PlayingSoundCue* cue = bank->playCue(L"LOOP", true);
    ASSERT_NE(cue, nullptr);
    ASSERT_EQ(SoundInterface::existingInstance(), sound);
    OrvoEngine::resetForTests();
    EXPECT_EQ(SoundInterface::existingInstance(), nullptr) << "the engine's shutdown closes the sound device";
    // The cue has outlived the interface, and the test still owes it the release.
    cue->release();
}

TEST_F(SoundInterfaceTest, Without3DPositionedCuesFailAndPlainCuesWork) {
    start(false);
    EXPECT_EQ(bank->play3DCue(L"BLIP", {0.0f, 0.0f, 1.0f}), nullptr);
    PlayingSoundCue* cue = bank->playCue(L"BLIP", true);
    ASSERT_NE(cue, nullptr);
    cue->release();
}

TEST_F(SoundInterfaceTest, VolumeVariablesScaleCuesAndFollowTheWindow) {
    start();
    GlobalSoundVariable* volume = sound->getGlobalVariable(L"Sound");
    GlobalSoundVariable* music = sound->getGlobalVariable(L"Music");
    PlayingSoundCue* cue = bank->playCue(L"LOOP", true);
    ASSERT_NE(cue, nullptr);
    level(0.01);
    // Measured with "Sound" at the 0.5 from the description, so going to 1.0 must double the
    // level: 1.0 / 0.5 = 2.
    const double half = level();
    EXPECT_EQ(volume->setValue(1.0f), 0);
    level(0.01);
    EXPECT_NEAR(level() / half, 2.0, 0.1);

    sound->onWindowActive(false);
    // "Sound" has no VOLUME_OFF and falls to 0, while "Music" falls to the 0.25 given for it.
    EXPECT_FLOAT_EQ(volume->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(music->getValue(), 0.25f);
    level(0.01);
    EXPECT_LT(level(), 1e-4) << "silent while inactive";
    // Changed while inactive, to tell the two possible saves apart. Had the second deactivation
    // saved again, 0.7 would come back on activation instead of 1.0.
    volume->setValue(0.7f);
    sound->onWindowActive(false);
    EXPECT_FLOAT_EQ(volume->getValue(), 0.7f) << "a second deactivation saves nothing";
    sound->onWindowActive(true);
    EXPECT_FLOAT_EQ(volume->getValue(), 1.0f) << "the first saved value comes back";
    EXPECT_FLOAT_EQ(music->getValue(), 1.0f);
    // A repeated activation must not restore anything either.
    sound->onWindowActive(true);
    EXPECT_FLOAT_EQ(volume->getValue(), 1.0f);
    cue->release();
}

TEST_F(SoundInterfaceTest, CuesOutliveTheInterfaceHarmlessly) {
    start();
    PlayingSoundCue* cue = bank->playCue(L"LOOP", true);
    Playing3DSoundCue* positioned = bank->play3DCue(L"LOOP", {1.0f, 0.0f, 0.0f});
    ASSERT_NE(cue, nullptr);
    ASSERT_NE(positioned, nullptr);
    // Takes the engine and the bank away while the test still holds both cues. Stopping and
    // releasing them afterwards has to work without either.
    SoundInterface::resetInstance();
    cue->stop();
    cue->release();
    positioned->release();
}

// Stands outside the fixture because the fixture supplies a loopback engine, and here init()
// itself must fail for want of a device.
TEST(SoundInterfaceSilent, WithoutADeviceInitFailsAndEverythingIsQuiet) {
    SoundInterface::resetInstance();
    SoundInterface::setDeviceName("no such output device");
    SoundInterface* sound = SoundInterface::getInstance();
    SoundInitParams params;
    EXPECT_FALSE(sound->init(nullptr));
    EXPECT_FALSE(sound->init(&params));
    EXPECT_FALSE(sound->hasEngine());
    XMLNode root;
    ASSERT_TRUE(loadConfigText(root, DESCRIPTION));
    sound->loadSounds(root);
    // Without an engine the description is not taken in at all, unlike a bank with a missing file,
    // which is still listed.
    EXPECT_TRUE(sound->getSoundbanks().empty());
    EXPECT_EQ(sound->getDefaultSoundbank(), nullptr);
    // The game loop goes on calling these without sound, so they must return quietly when there is
    // no engine.
    sound->update();
    sound->onWindowActive(false);
    // The device name belongs to the class and would outlast the instance, so it must not stay set
    // for later tests in the same program.
    SoundInterface::setDeviceName("");
    SoundInterface::resetInstance();
}

}  // namespace
