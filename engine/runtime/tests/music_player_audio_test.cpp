/*
 * Drives the music player through its states with tracks read from an archive, and listens to the
 * result on a loopback output that mixes only when a test asks for frames. The fixture packs two
 * tones and one undecodable entry, registers the archive and opens the output. The tests then
 * open, play, pause and stop, checking result codes, states and the peak of the mixed sound. One
 * test runs on the default device in real time instead, and the last checks the conversion of a
 * setting to a volume without any player.
 */
#include "engine/runtime/sound/music_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/gob_writer.h"
#include "engine/core/logger.h"
#include "platform/media/audio_output.h"
#include "platform/media/media_result.h"
#include "testing/media_fixtures.h"

namespace {

using Solitaire::MusicPlayer;

// The tracks live in a .gob archive of the test's own, so the player reads
// them through the engine's file system.
class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orvo::MyLogger_buff::resetForTests(folder.path() / "log.txt");
        Orvo::resetFileSystem();
        // The broken entry exists but holds one repeated byte, so opening it fails at decoding,
        // unlike a name that is not in the archive at all.
        std::vector<Orvo::gob::ArchiveFile> files = {
            {L"musik\\long.mp3", bytesOf(media_test::makeTone(folder, "mp3", 3.0))},
            {L"musik\\short.ogg", bytesOf(media_test::makeTone(folder, "ogg", 0.2))},
            {L"musik\\broken.mp3", std::string(4000, '\x42')},
        };
        std::string archive;
        std::wstring error;
        ASSERT_TRUE(Orvo::gob::buildArchive(files, archive, error));
        const std::string archivePath = folder.file("music.gob");
        media_test::writeBytes(archivePath, std::vector<uint8_t>(archive.begin(), archive.end()));
        Orvo::getFileSystem().addGOB(
            new Orvo::GOBFile(L"MUSIC", std::wstring(archivePath.begin(), archivePath.end()), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);
        output = platform::media::AudioOutput::openLoopback(44100);
        // A skip in SetUp keeps the test body from running, so the bodies can use output without
        // testing it for null.
        if (!output) GTEST_SKIP() << "OpenAL without loopback devices";
    }
    // Runs before the fixture's members are destroyed, so the file system is reset while the
    // folder holding the archive still exists.
    void TearDown() override { Orvo::resetFileSystem(); }

    static std::string bytesOf(const std::string& path) {
        const std::vector<uint8_t> bytes = media_test::readBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }

    // Peak of the next mixed frames; the player's thread keeps the queue full.
    int32_t loudness() {
        // The first block is thrown away so that sound mixed before a change of state does not
        // count. Each call moves the output on by 4096 frames, about 93 ms at 44100 Hz.
        output->render(2048);
        return media_test::peak(output->render(2048));
    }

    media_test::TempFolder folder;
    std::shared_ptr<platform::media::AudioOutput> output;
};

TEST_F(MusicPlayerTest, StreamsATrackFromTheArchive) {
    MusicPlayer player(output);
    ASSERT_EQ(player.open(L"musik\\long.mp3"), 0);
    EXPECT_EQ(player.getState(), MusicPlayer::STATE_STOPPED);
    EXPECT_EQ(player.getFileName(), L"musik\\long.mp3");
    // Opening leaves the track stopped and silent; only play makes it audible.
    EXPECT_EQ(loudness(), 0);
    ASSERT_EQ(player.play(), 0);
    EXPECT_EQ(player.getState(), MusicPlayer::STATE_PLAYING);
    EXPECT_GT(loudness(), 10000);
    EXPECT_FALSE(player.isFinished());
}

TEST_F(MusicPlayerTest, TransitionsAndTheirResultCodes) {
    MusicPlayer player(output);
    struct Step {
        const char* what;
        int32_t (MusicPlayer::*call)();
        int32_t result;
        int32_t state;
    };
    using P = MusicPlayer;
    const Step steps[] = {
        {"play while closed", &P::play, P::E_PLAY_REFUSED, P::STATE_CLOSED},
        {"pause while closed", &P::pause, P::E_PAUSE_REFUSED, P::STATE_CLOSED},
        {"stop while closed", &P::stop, P::E_STOP_REFUSED, P::STATE_CLOSED},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ((player.*step.call)(), step.result);
        EXPECT_EQ(player.getState(), step.state);
    }
    ASSERT_EQ(player.open(L"musik\\long.mp3"), 0);
    // The rows share one player and run in order, each starting in the state the row before left.
    // "pause while paused", for example, needs the pause above it, so a row cannot be moved or
    // removed on its own. A refused call leaves the state as it was.
    const Step afterOpen[] = {
        {"stop while stopped", &P::stop, P::E_STOP_REFUSED, P::STATE_STOPPED},
        {"pause right after open", &P::pause, 0, P::STATE_PAUSED},
        {"pause while paused", &P::pause, P::E_PAUSE_REFUSED, P::STATE_PAUSED},
        {"play after pause", &P::play, 0, P::STATE_PLAYING},
        {"play while playing", &P::play, P::E_PLAY_REFUSED, P::STATE_PLAYING},
        {"pause while playing", &P::pause, 0, P::STATE_PAUSED},
        {"stop while paused", &P::stop, 0, P::STATE_STOPPED},
        {"play while stopped", &P::play, 0, P::STATE_PLAYING},
        {"stop while playing", &P::stop, 0, P::STATE_STOPPED},
    };
    for (const Step& step : afterOpen) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ((player.*step.call)(), step.result);
        EXPECT_EQ(player.getState(), step.state);
    }
}

TEST_F(MusicPlayerTest, PauseRightAfterOpenThenPlayRuns) {
    MusicPlayer player(output);
    ASSERT_EQ(player.open(L"musik\\long.mp3"), 0);
    ASSERT_EQ(player.pause(), 0);
    EXPECT_EQ(player.getState(), MusicPlayer::STATE_PAUSED);
    EXPECT_EQ(loudness(), 0);
    ASSERT_EQ(player.play(), 0);
    // Checks the sound as well as the state, since a track paused before it ever played must
    // really start.
    EXPECT_GT(loudness(), 10000);
}

TEST_F(MusicPlayerTest, VolumeIsLimitedAndNeedsATrack) {
    MusicPlayer player(output);
    // The value is within the range; it is refused because no track is open.
    EXPECT_EQ(player.setVolume(-100), MusicPlayer::E_VOLUME_REFUSED);
    ASSERT_EQ(player.open(L"musik\\long.mp3"), 0);
    ASSERT_EQ(player.play(), 0);
    struct Case {
        int32_t volume;
        int32_t applied;
        bool audible;
    };
    // Volumes are limited to -10000 up to 0, and a value outside still returns 0 as success: 500
    // is applied as 0, -20000 as -10000. The rows alternate between audible and silent on one
    // playing track, which shows that the lowest volume mutes it without ending playback.
    const Case cases[] = {
        {500, 0, true}, {-20000, -10000, false}, {0, 0, true}, {-10000, -10000, false}, {-1000, -1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(player.setVolume(c.volume), 0);
        EXPECT_EQ(player.getVolume(), c.applied);
        if (c.audible) {
            // The limit is lower than the 10000 used elsewhere because the -1000 row is quieter
            // but must still be heard.
            EXPECT_GT(loudness(), 2000);
        } else {
            EXPECT_EQ(loudness(), 0);
        }
    }
    // Every state but closed takes a volume.
    ASSERT_EQ(player.pause(), 0);
    EXPECT_EQ(player.setVolume(-300), 0);
    ASSERT_EQ(player.stop(), 0);
    EXPECT_EQ(player.setVolume(-400), 0);
    // The paused and the stopped call use different values, so reading -400 proves that the later
    // one took effect.
    EXPECT_EQ(player.getVolume(), -400);
}

TEST_F(MusicPlayerTest, FinishedOnlyWhilePlaying) {
    MusicPlayer player(output);
    ASSERT_EQ(player.open(L"musik\\short.ogg"), 0);
    EXPECT_FALSE(player.isFinished()) << "stopped";
    ASSERT_EQ(player.play(), 0);
    // Rendering uses up the queued sound, and the sleep gives the player's thread time to refill
    // it and notice the end. The loop stops after 200 rounds, 204800 frames or about 4.6 s of
    // sound, so a player that never finishes fails the assertion below instead of hanging.
    for (int i = 0; i < 200 && !player.isFinished(); ++i) {
        output->render(1024);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(player.isFinished());
    EXPECT_EQ(player.getState(), MusicPlayer::STATE_PLAYING) << "a finished track stays playing";
    ASSERT_EQ(player.pause(), 0);
    EXPECT_FALSE(player.isFinished()) << "paused, although the track has ended";
    // Playing again after the end is accepted but does not rewind: the track counts as finished at
    // once.
    ASSERT_EQ(player.play(), 0);
    EXPECT_TRUE(player.isFinished());
}

TEST_F(MusicPlayerTest, OpenStartsOverAndFailuresLeaveItClosed) {
    MusicPlayer player(output);
    ASSERT_EQ(player.open(L"musik\\long.mp3"), 0);
    ASSERT_EQ(player.play(), 0);
    // No stop is needed before opening another track. The name differs from the archive's entry in
    // case and slash and is still found, and getFileName gives it back as it was passed.
    ASSERT_EQ(player.open(L"MUSIK/SHORT.OGG"), 0);
    EXPECT_EQ(player.getState(), MusicPlayer::STATE_STOPPED);
    EXPECT_EQ(player.getFileName(), L"MUSIK/SHORT.OGG");
    EXPECT_EQ(loudness(), 0) << "the previous track was released";

    const std::wstring failing[] = {L"musik\\missing.mp3", L"musik\\broken.mp3", L"", std::wstring(260, L'a')};
    for (const std::wstring& name : failing) {
        // The four names have different lengths (17, 16, 0 and 260), so the length is enough to
        // tell which one failed.
        SCOPED_TRACE(name.size());
        // Each round starts from a playing track, so the checks below show that a failed open also
        // gives up the track before it, rather than going back to it.
        ASSERT_EQ(player.open(L"musik\\long.mp3"), 0);
        ASSERT_EQ(player.play(), 0);
        EXPECT_TRUE(platform::media::failed(player.open(name)));
        EXPECT_EQ(player.getState(), MusicPlayer::STATE_CLOSED);
        EXPECT_EQ(player.getFileName(), L"");
        EXPECT_EQ(player.play(), MusicPlayer::E_PLAY_REFUSED);
        EXPECT_EQ(player.setVolume(0), MusicPlayer::E_VOLUME_REFUSED);
        EXPECT_FALSE(player.isFinished());
        EXPECT_EQ(loudness(), 0);
    }
}

TEST_F(MusicPlayerTest, PlaysOnTheDefaultDevice) {
    MusicPlayer player;  // the null driver in tests
    ASSERT_EQ(player.open(L"musik\\short.ogg"), 0);
    ASSERT_EQ(player.play(), 0);
    // A short piece: the wait only backs up a player that never finishes.
    const auto start = std::chrono::steady_clock::now();
    // Nothing is rendered by hand here; the device takes the sound at its own pace, so the test
    // can only poll.
    while (!player.isFinished() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(player.isFinished());
}

TEST(MusicVolumeTest, TheGameSettingAsAVolume) {
    struct Case {
        int32_t setting;
        int32_t volume;
    };
    // Settings are limited to 0 up to 100: -5 gives the same as 0, and 150 the same as 100. The
    // scale is not linear: going from 100 to 50 takes off 669, from 10 to 1 another 1634, and 0
    // drops to the player's lowest volume.
    const Case cases[] = {{100, 0}, {50, -669}, {10, -2056}, {1, -3690}, {0, -10000}, {-5, -10000}, {150, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(MusicPlayer::volumeFromSetting(c.setting), c.volume) << c.setting;
    }
}

}  // namespace
