/*
 * Plays sound without being heard and measures the result. Most tests use an OpenAL loopback
 * device, which advances only when the test calls render, together with a MusicStream that the
 * test pumps itself; pumping supplies decoded sound and rendering uses it up, so the two calls
 * must alternate. One test lets the stream run on its own thread in real time. Another drives an
 * AudioStream that has no device from a replaced clock, and the last checks the conversion from
 * volume to gain.
 */
#include "platform/media/music_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "testing/media_fixtures.h"
#include "platform/media/audio_output.h"
#include "platform/media/audio_stream.h"
#include "platform/media/media_result.h"
#include "platform/os/clock.h"

namespace platform::media {
namespace {

class MusicStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        output = AudioOutput::openLoopback(44100);
        // Skipping in SetUp keeps the test body from running, so the bodies can use output without
        // a null check.
        if (!output) GTEST_SKIP() << "OpenAL without loopback devices";
        tone = media_test::makeTone(folder, "ogg", 2.0, 2, 0.5);
    }

    // Opens the tone on the loopback device, pumped by the test.
    std::unique_ptr<MusicStream> openTone(const std::string& path) {
        // The open is checked with EXPECT because ASSERT works only in functions that return void.
        // After a failure the caller still gets a stream, though one that is not open.
        auto stream = std::make_unique<MusicStream>(output, MusicStream::Pumping::Manual);
        EXPECT_EQ(stream->open(openFileSource(path)), MEDIA_OK);
        return stream;
    }

    // The peak of the next frames the device mixes, after letting gain
    // changes settle.
    int32_t loudness(MusicStream& stream) {
        // The first 2048 frames are thrown away, about 46 ms in which a new gain or state takes
        // hold. Each call uses up 4096 frames of a playing stream, so the two-second tone lasts
        // for about 21 calls.
        stream.pump();
        output->render(2048);
        stream.pump();
        return media_test::peak(output->render(2048));
    }

    media_test::TempFolder folder;
    std::shared_ptr<AudioOutput> output;
    std::string tone;
};

TEST_F(MusicStreamTest, PlaysPausesAndStops) {
    auto stream = openTone(tone);
    EXPECT_TRUE(stream->isOpen());
    EXPECT_EQ(stream->sampleRate(), 44100);
    EXPECT_EQ(stream->channels(), 2);
    EXPECT_EQ(loudness(*stream), 0) << "opened streams wait for play";

    ASSERT_EQ(stream->play(), MEDIA_OK);
    EXPECT_NEAR(loudness(*stream), 0.5 * 32767, 0.08 * 32767);

    ASSERT_EQ(stream->pause(), MEDIA_OK);
    EXPECT_EQ(loudness(*stream), 0);
    ASSERT_EQ(stream->play(), MEDIA_OK);
    EXPECT_GT(loudness(*stream), 10000);

    // Stopping silences the stream but does not finish it: isFinished is kept for a stream that
    // played to its end.
    ASSERT_EQ(stream->stop(), MEDIA_OK);
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_EQ(loudness(*stream), 0);
    EXPECT_FALSE(stream->isFinished());
}

TEST_F(MusicStreamTest, VolumeIsHundredthsOfADecibel) {
    auto reference = openTone(tone);
    reference->play();
    const double full = loudness(*reference);
    ASSERT_GT(full, 10000.0);
    // The streams share one output and would be mixed together, so the reference has to go before
    // the others are measured.
    reference.reset();

    struct Case {
        int32_t volume;
        int32_t applied;
        double ratio;
    };
    // The ratio is 10 to the power of volume / 2000: -600 gives 10^-0.3 = 0.501. Volumes above 0
    // are stored as 0 and those below -10000 as -10000.
    const Case cases[] = {
        {0, 0, 1.0},   {-600, -600, 0.501},   {-2000, -2000, 0.1},
        {500, 0, 1.0}, {-10000, -10000, 0.0}, {-20000, -10000, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        auto stream = openTone(tone);
        EXPECT_EQ(stream->setVolume(c.volume), MEDIA_OK);
        EXPECT_EQ(stream->getVolume(), c.applied);
        stream->play();
        const int32_t heard = loudness(*stream);
        // Silence is compared exactly, because the leeway of 0.03 used for the other ratios would
        // also let a faint sound pass.
        if (c.ratio == 0.0) {
            EXPECT_EQ(heard, 0) << "-10000 is silence";
        } else {
            EXPECT_NEAR(heard / full, c.ratio, 0.03);
        }
    }
}

TEST_F(MusicStreamTest, VolumeChangesWhilePlaying) {
    auto stream = openTone(tone);
    stream->play();
    EXPECT_GT(loudness(*stream), 10000);
    stream->setVolume(-10000);
    EXPECT_EQ(loudness(*stream), 0);
    stream->setVolume(0);
    EXPECT_GT(loudness(*stream), 10000);
}

TEST_F(MusicStreamTest, FinishesAfterTheLastSampleWasPlayed) {
    const std::string shortTone = media_test::makeTone(folder, "mp3", 0.5, 1, 0.5);
    auto stream = openTone(shortTone);
    EXPECT_EQ(stream->channels(), 1);
    stream->play();
    int32_t rendered = 0;
    // The limit of three seconds turns a stream that never finishes into a failed test instead of
    // an endless loop.
    while (!stream->isFinished() && rendered < 44100 * 3) {
        stream->pump();
        output->render(1024);
        rendered += 1024;
    }
    EXPECT_TRUE(stream->isFinished());
    // Half a second is 22050 frames. Finishing before 20002 would mean that sound was cut off; the
    // upper limit leaves room for encoder padding and for buffers running out.
    EXPECT_GE(rendered, 44100 / 2 - 2048);
    EXPECT_LT(rendered, 44100);
    EXPECT_EQ(media_test::peak(output->render(1024)), 0);
}

TEST_F(MusicStreamTest, RefusesBytesThatAreNoMusic) {
    MusicStream stream(output, MusicStream::Pumping::Manual);
    const std::string junk = folder.file("junk.mp3");
    // The file exists and can be read, so the refusal must come from its content, unlike the null
    // source below.
    media_test::writeBytes(junk, std::vector<uint8_t>(5000, 0x5A));
    EXPECT_TRUE(failed(stream.open(openFileSource(junk))));
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.open(nullptr), MEDIA_E_NOT_FOUND);
    EXPECT_EQ(stream.play(), MEDIA_E_NOT_OPEN);
    EXPECT_EQ(stream.pause(), MEDIA_E_NOT_OPEN);
    EXPECT_EQ(stream.stop(), MEDIA_E_NOT_OPEN);
    EXPECT_EQ(stream.setVolume(-100), MEDIA_E_NOT_OPEN);
    EXPECT_FALSE(stream.isFinished());

    // A failed open after a good one leaves nothing playing.
    ASSERT_EQ(stream.open(openFileSource(tone)), MEDIA_OK);
    stream.play();
    // Opening gives up the earlier tone even though the new source is refused; the stream does not
    // fall back to it.
    EXPECT_TRUE(failed(stream.open(openFileSource(junk))));
    EXPECT_EQ(loudness(stream), 0);
}

TEST(MusicStreamThreadTest, PlaysToTheEndOnItsOwnThread) {
    media_test::TempFolder folder;
    const std::string path = media_test::makeTone(folder, "ogg", 0.3);
    MusicStream stream;  // the default device (the null driver in tests)
    ASSERT_EQ(stream.open(openFileSource(path)), MEDIA_OK);
    ASSERT_EQ(stream.play(), MEDIA_OK);
    // The wait only backs up a stream that never finishes; the least time is
    // what the test means.
    const auto start = std::chrono::steady_clock::now();
    while (!stream.isFinished() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(stream.isFinished());
    // The tone lasts 0.3 s; 50 ms are allowed for its length changing in coding. A stream that
    // finished when decoding was done, not playing, would end far sooner.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

TEST(AudioStreamTest, WithoutADeviceQueuedSoundPlaysByTheClock) {
    double now = 100.0;
    os::setPreciseSource([&now] { return now; });
    // At 1000 frames a second a block of 500 lasts 0.5 s and holds 1000 values for two channels.
    // The loop below queues blocks until every buffer is taken.
    AudioStream stream(nullptr, 1000, 2);
    const std::vector<int16_t> block(2 * 500, 7);
    while (stream.wantsData()) stream.queue(block.data(), 500);
    EXPECT_FALSE(stream.drained());

    now += 10.0;  // not playing: nothing is used up
    stream.update();
    EXPECT_FALSE(stream.wantsData());

    stream.play();
    now += 1.2;  // 1200 frames: two blocks played, the third begun
    stream.update();
    EXPECT_TRUE(stream.wantsData());
    // After 1.2 s the third block has 0.3 s left, and each block behind it lasts 0.5 s, so this
    // step lands at the end of the queue.
    now += 0.3 + (AudioStream::BUFFER_COUNT - 3) * 0.5;
    stream.update();
    EXPECT_TRUE(stream.drained());
    // The clock source refers to a local variable and must be gone before that is. Only EXPECT is
    // used above, since a failed ASSERT would return without reaching this line.
    os::setPreciseSource({});
}

TEST(VolumeTest, HundredthsOfADecibelToGain) {
    EXPECT_FLOAT_EQ(gainFromVolume(0), 1.0f);
    EXPECT_FLOAT_EQ(gainFromVolume(300), 1.0f);
    EXPECT_FLOAT_EQ(gainFromVolume(-2000), 0.1f);
    EXPECT_FLOAT_EQ(gainFromVolume(-4000), 0.01f);
    // The formula would still give 0.00001 here; -10000 and below are set to exactly 0 instead,
    // while -9999 keeps a tiny gain.
    EXPECT_EQ(gainFromVolume(-10000), 0.0f);
    EXPECT_EQ(gainFromVolume(-12000), 0.0f);
    EXPECT_GT(gainFromVolume(-9999), 0.0f);
}

}  // namespace
}  // namespace platform::media
