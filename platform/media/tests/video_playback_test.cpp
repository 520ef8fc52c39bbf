/*
 * Runs VideoPlayback against a clock the test sets by hand and sound that moves only when the test
 * renders it. Picture time and sound time can thus be driven apart to see which one the player
 * waits for. After open and start, each update brings the picture up to the current time and
 * returns whether playback is still going on. The suite runs once for each place of decoding, with
 * the same expectations for both.
 */
#include "platform/media/video_playback.h"

#include <gtest/gtest.h>

#include "testing/media_fixtures.h"
#include "platform/media/audio_output.h"
#include "platform/media/media_result.h"
#include "platform/os/clock.h"

namespace platform::media {
namespace {

// The top half's colour of the picture shown last (frame of paintHalves).
int32_t shownFrame(const VideoPlayback& playback) {
    // Returns an index into the table of four colours, not the picture's number, so pictures 1 and
    // 5 both give 1; -1 means that no colour matched. Needs a picture to have been shown, since an
    // empty buffer has no pixel to read. The pixel lies at a quarter of the height: for 64x48 that
    // is byte (12 * 64 + 2) * 4 = 3080.
    const std::vector<uint8_t>& rgba = playback.currentFrame();
    const uint8_t* p = &rgba[(static_cast<std::size_t>(playback.height() / 4) * playback.width() + 2) * 4];
    for (int32_t i = 0; i < 4; ++i) {
        const media_test::Rgb c = media_test::TOP[i];
        if (std::abs(p[0] - c.r) < 24 && std::abs(p[1] - c.g) < 24 && std::abs(p[2] - c.b) < 24) return i;
    }
    return -1;
}

// Every case runs with the decoding here and in a process of its own: the
// player must not see the difference.
class VideoPlaybackTest : public ::testing::TestWithParam<VideoPlayback::Decoding> {
protected:
    void SetUp() override {
        // The lambda reads the fixture's own field, so TearDown has to take it out before the
        // fixture is destroyed.
        os::setPreciseSource([this] { return now; });
    }
    void TearDown() override { os::setPreciseSource({}); }

    double now = 50.0;
    media_test::TempFolder folder;
};

TEST_P(VideoPlaybackTest, ShowsEachPictureWhenItIsDue) {
    // No check for a missing loopback device is needed here, because this video is made without
    // sound.
    VideoPlayback playback(AudioOutput::openLoopback(44100), GetParam());
    ASSERT_EQ(playback.open(openFileSource(media_test::makeVideo(folder, 6, false))), MEDIA_OK);
    EXPECT_FALSE(playback.hasAudio());
    ASSERT_EQ(playback.attach(nullptr, 0, 0, 640, 480), MEDIA_OK);
    ASSERT_EQ(playback.start(), MEDIA_OK);
    // start only sets the clock going; the first picture appears with the first update.
    EXPECT_EQ(playback.framesShown(), 0);

    struct Step {
        double at;
        int32_t frame;  // index into the colour table
        int32_t shown;
        bool running;
    };
    // The shown count includes pictures passed over: at 0.35 s pictures 0 to 3 are due, so it is 4
    // although picture 2 was never seen. Picture 5 uses colour 5 % 4 = 1. It keeps its own 0.1 s,
    // so playback ends at 0.6 s and not at 0.5 s.
    const Step steps[] = {
        {0.0, 0, 1, true},  {0.05, 0, 1, true}, {0.1, 1, 2, true},
        {0.35, 3, 4, true},  // frame 2 came too late to be seen
        {0.5, 1, 6, true},  {0.59, 1, 6, true}, {0.6, 1, 6, false},
    };
    const double start = now;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        // Worked out from the start each time, so rounding errors do not add up from step to step.
        now = start + step.at;
        EXPECT_EQ(playback.update(), step.running);
        EXPECT_EQ(shownFrame(playback), step.frame);
        EXPECT_EQ(playback.framesShown(), step.shown);
    }
    EXPECT_TRUE(playback.isFinished());
    EXPECT_FALSE(playback.update());
}

TEST_P(VideoPlaybackTest, WaitsForTheSoundBeforeItEnds) {
    std::shared_ptr<AudioOutput> output = AudioOutput::openLoopback(44100);
    if (!output) GTEST_SKIP() << "OpenAL without loopback devices";
    VideoPlayback playback(output, GetParam());
    ASSERT_EQ(playback.open(openFileSource(media_test::makeVideo(folder, 4, true))), MEDIA_OK);
    ASSERT_TRUE(playback.hasAudio());
    ASSERT_EQ(playback.start(), MEDIA_OK);
    EXPECT_GT(media_test::peak(output->render(4410)), 10000) << "the sound plays";

    now += 1.0;  // every picture is due, but the device has mixed 0.1 s only
    EXPECT_TRUE(playback.update());
    EXPECT_EQ(shownFrame(playback), 3);
    // Begins with the 0.1 s rendered above. The loop ends when the player does, or after two
    // seconds of sound if it never does.
    int32_t rendered = 4410;
    while (playback.update() && rendered < 44100 * 2) {
        output->render(2048);
        rendered += 2048;
    }
    EXPECT_TRUE(playback.isFinished());
    // Four pictures come with 0.4 s of sound. At least 0.35 s (15435 frames) must have been mixed
    // before the end, which leaves some room for coding and buffering.
    EXPECT_GE(rendered, 44100 * 35 / 100);
}

TEST_P(VideoPlaybackTest, StopEndsPictureAndSound) {
    std::shared_ptr<AudioOutput> output = AudioOutput::openLoopback(44100);
    if (!output) GTEST_SKIP() << "OpenAL without loopback devices";
    VideoPlayback playback(output, GetParam());
    ASSERT_EQ(playback.open(openFileSource(media_test::makeVideo(folder, 10, true))), MEDIA_OK);
    ASSERT_EQ(playback.start(), MEDIA_OK);
    EXPECT_TRUE(playback.update());
    playback.stop();
    // No update comes between stop and this render, so stop itself has to silence the device.
    EXPECT_EQ(media_test::peak(output->render(2048)), 0);
    EXPECT_TRUE(playback.isFinished());
    now += 0.5;
    EXPECT_FALSE(playback.update());
    // The clock has moved on by five pictures, but a stopped player keeps the one it showed last.
    EXPECT_EQ(shownFrame(playback), 0);
}

TEST_P(VideoPlaybackTest, RefusesWhatHoldsNoVideo) {
    const std::string tone = media_test::makeTone(folder, "ogg", 0.2);
    const std::string junk = folder.file("junk.wmv");
    media_test::writeBytes(junk, std::vector<uint8_t>(3000, 0x11));
    // One file is valid but holds only sound, the other is no media at all; both must leave the
    // player not open, so the later calls report that.
    for (const std::string& path : {tone, junk}) {
        SCOPED_TRACE(path);
        VideoPlayback playback(nullptr, GetParam());
        EXPECT_TRUE(failed(playback.open(openFileSource(path))));
        EXPECT_EQ(playback.attach(nullptr, 0, 0, 10, 10), MEDIA_E_NOT_OPEN);
        EXPECT_EQ(playback.start(), MEDIA_E_NOT_OPEN);
        EXPECT_FALSE(playback.update());
    }
    VideoPlayback playback(nullptr, GetParam());
    EXPECT_EQ(playback.open(nullptr), MEDIA_E_NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(Decoding, VideoPlaybackTest,
                         ::testing::Values(VideoPlayback::Decoding::HERE, VideoPlayback::Decoding::SEPARATE_PROCESS),
                         [](const ::testing::TestParamInfo<VideoPlayback::Decoding>& info) {
                             // Gives the two runs readable names in place of the index that gtest
                             // would use.
                             return info.param == VideoPlayback::Decoding::HERE ? "Here" : "SeparateProcess";
                         });

}  // namespace
}  // namespace platform::media
