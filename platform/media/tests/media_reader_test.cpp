/*
 * Decodes small generated files through MediaReader and compares what comes out with what the
 * fixtures put in. After a successful open, the tests pull pictures with readVideo and sound with
 * readAudio until these report the end. Pictures are judged by the flat colours of their upper and
 * lower halves and by their times, sound by its length and peak. Both kinds of data come from one
 * source, so reading one ahead makes the other wait, and one test mixes the reads for that reason.
 * The rest covers custom sources, refused input and a file cut short.
 */
#include "platform/media/media_reader.h"

#include <gtest/gtest.h>

#include "testing/media_fixtures.h"
#include "platform/media/media_result.h"

namespace platform::media {
namespace {

using media_test::BOTTOM;
using media_test::Rgb;
using media_test::TOP;

// The pixel's colour, allowing for what YUV 4:2:0 and lossy coding do to a
// flat colour.
::testing::AssertionResult near(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y, Rgb want) {
    // Rows follow each other without padding, four bytes to a pixel: at width 64, pixel 32,12
    // starts at byte (12 * 64 + 32) * 4 = 3200. The cast makes the product a size_t before it can
    // overflow 32 bits.
    const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    // Applies to each colour channel by itself; alpha has no leeway and must be exactly 255.
    const int tolerance = 24;
    if (std::abs(p[0] - want.r) <= tolerance && std::abs(p[1] - want.g) <= tolerance &&
        std::abs(p[2] - want.b) <= tolerance && p[3] == 255) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(p[0]) << "," << int(p[1]) << ","
                                         << int(p[2]) << "," << int(p[3]) << " not " << int(want.r) << ","
                                         << int(want.g) << "," << int(want.b);
}

class MediaReaderTest : public ::testing::Test {
protected:
    media_test::TempFolder folder;
};

TEST_F(MediaReaderTest, DecodesEveryPictureWithItsColoursTimeAndOrientation) {
    const std::string path = media_test::makeVideo(folder, 6);
    MediaReader reader;
    ASSERT_EQ(reader.open(openFileSource(path), true), MEDIA_OK);
    EXPECT_TRUE(reader.hasVideo());
    EXPECT_TRUE(reader.hasAudio());
    EXPECT_EQ(reader.width(), 64);
    EXPECT_EQ(reader.height(), 48);
    EXPECT_NEAR(reader.frameRate(), 10.0, 0.01);

    // Native size and a larger texture size (stretched) alike.
    struct Size {
        int32_t width, height;
    };
    // Each size gets a new reader, because the loop reads the file to its end. 128x128 has another
    // aspect ratio than 64x48, so the checks near the corners would catch a picture fitted in with
    // bars instead of stretched.
    for (Size size : {Size{64, 48}, Size{128, 128}}) {
        SCOPED_TRACE(size.width);
        MediaReader sized;
        ASSERT_EQ(sized.open(openFileSource(path), true), MEDIA_OK);
        std::vector<uint8_t> rgba;
        double time = -1.0;
        int32_t frame = 0;
        while (sized.readVideo(rgba, size.width, size.height, time)) {
            SCOPED_TRACE(frame);
            ASSERT_EQ(rgba.size(), std::size_t(size.width) * size.height * 4);
            // Pictures come ten to the second, so the third one (frame 2) is due at 0.2 s.
            EXPECT_NEAR(time, frame / 10.0, 0.001);
            // The points lie at a quarter and three quarters of the height, away from the edge in
            // the middle where the colours blend. Having the top colour above also proves that the
            // picture is not upside down. The colour table has four entries, so frame 5 uses entry
            // 1.
            EXPECT_TRUE(near(rgba, size.width, size.width / 2, size.height / 4, TOP[frame % 4]));
            EXPECT_TRUE(near(rgba, size.width, 1, 1, TOP[frame % 4]));
            EXPECT_TRUE(near(rgba, size.width, size.width / 2, size.height * 3 / 4, BOTTOM[frame % 4]));
            EXPECT_TRUE(near(rgba, size.width, size.width - 2, size.height - 2, BOTTOM[frame % 4]));
            ++frame;
        }
        EXPECT_EQ(frame, 6);
        // The end is lasting: asking again after the last picture still returns false.
        EXPECT_FALSE(sized.readVideo(rgba, size.width, size.height, time));
    }
}

// A player reads the sound about a second ahead of the pictures. The
// pictures passed on the way wait undecoded: decoded, each would hold a
// whole YUV picture until shown (about twenty at the intro's 640x480).
// Interleaving the reads must not change what is shown or when.
TEST_F(MediaReaderTest, SoundReadAheadLeavesThePicturesUndecodedUntilAskedFor) {
    const int32_t frames = 12;
    const std::string path = media_test::makeVideo(folder, frames);
    MediaReader reader;
    ASSERT_EQ(reader.open(openFileSource(path), true), MEDIA_OK);
    // readAudio appends, so this vector gathers the whole track and is never cleared. Its size is
    // halved to count stereo frames: the first loop stops at 44100 * 12 / 20 = 26460 frames, 0.6 s
    // of the 1.2 s.
    std::vector<int16_t> samples;
    // Half the sound first, then pictures and sound by turns, then the rest.
    while (samples.size() / 2 < 44100 * frames / 20 && reader.readAudio(samples, 4096) > 0) {
    }
    EXPECT_EQ(reader.picturesWaiting(), 0u);
    std::vector<uint8_t> rgba;
    double time = -1.0;
    int32_t frame = 0;
    while (reader.readVideo(rgba, 64, 48, time)) {
        SCOPED_TRACE(frame);
        // Decoding for the picture just returned may leave one more ready, but no queue may build
        // up.
        EXPECT_LE(reader.picturesWaiting(), 1u);
        EXPECT_NEAR(time, frame / 10.0, 0.001);
        EXPECT_TRUE(near(rgba, 64, 32, 12, TOP[frame % 4]));
        EXPECT_TRUE(near(rgba, 64, 32, 36, BOTTOM[frame % 4]));
        ++frame;
        // Three pictures are out by now. Draining the sound here runs through the rest of the
        // file, so the nine remaining pictures must be kept, still undecoded, for the outer loop
        // to show.
        if (frame == 3) {
            while (reader.readAudio(samples, 4096) > 0) {
            }
            EXPECT_EQ(reader.picturesWaiting(), 0u);
        }
    }
    EXPECT_EQ(frame, frames);
    // Twelve pictures last 1.2 s, which makes 52920 frames, give or take 4410.
    EXPECT_NEAR(double(samples.size() / 2), 44100.0 * frames / 10.0, 44100.0 * 0.1);
}

struct ToneCase {
    const char* container;
    int32_t channels;
};

// Takes the temporary folder from the fixture and adds the container and channel count as a
// parameter.
class ToneTest : public MediaReaderTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(ToneTest, DecodesTheWholeToneAsSixteenBitSamples) {
    const ToneCase c = GetParam();
    const std::string path = media_test::makeTone(folder, c.container, 1.0, c.channels, 0.5);
    MediaReader reader;
    ASSERT_EQ(reader.open(openFileSource(path), false), MEDIA_OK);
    EXPECT_FALSE(reader.hasVideo());
    EXPECT_EQ(reader.sampleRate(), 44100);
    EXPECT_EQ(reader.channels(), c.channels);
    std::vector<int16_t> samples;
    std::size_t frames = 0;
    // The result counts frames, one sample for each channel, and 0 marks the end. The samples are
    // appended, so the vector must end up with frames times channels: about 88200 values for a
    // second of stereo, half of that for mono.
    while (std::size_t got = reader.readAudio(samples, 4096)) {
        EXPECT_LE(got, 4096u);
        frames += got;
    }
    EXPECT_EQ(samples.size(), frames * c.channels);
    // Encoders add priming and padding; the length stays within a few blocks.
    EXPECT_NEAR(double(frames), 44100.0, 44100.0 * 0.06);
    // The tone was made at half of full scale, about 16384. Lossy coding moves the peak, so
    // anything from about 13107 to 19660 passes.
    EXPECT_NEAR(media_test::peak(samples), 0.5 * 32767, 0.1 * 32767);
    EXPECT_EQ(reader.readAudio(samples, 4096), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, ToneTest,
                         ::testing::Values(ToneCase{"ogg", 2}, ToneCase{"ogg", 1}, ToneCase{"mp3", 2},
                                           ToneCase{"mp3", 1}),
                         [](const auto& info) {
                             // Joins container and channel count, so "mp31" is the mono mp3. Test
                             // names may hold only letters, digits and underscores and must differ
                             // within the suite.
                             return std::string(info.param.container) + std::to_string(info.param.channels);
                         });

// Reads through the interface only, counting what the decoder asks for.
class CountingSource : public MediaSource {
public:
    explicit CountingSource(std::vector<uint8_t> bytes) : inner_(memorySource(std::move(bytes))) {}
    // Counts the call before passing it on, so reads at the end of the data or that fail are
    // counted too.
    int64_t read(uint8_t* buffer, int64_t size) override {
        ++reads;
        return inner_->read(buffer, size);
    }
    bool seek(int64_t position) override {
        ++seeks;
        return inner_->seek(position);
    }
    int64_t size() const override { return inner_->size(); }
    int reads = 0;
    int seeks = 0;

private:
    std::unique_ptr<MediaSource> inner_;
};

TEST_F(MediaReaderTest, ReadsThroughTheSourceInterface) {
    const std::string path = media_test::makeTone(folder, "mp3", 0.5);
    auto source = std::make_unique<CountingSource>(media_test::readBytes(path));
    // Taken before the source is moved into the reader, which owns it from then on. The pointer is
    // good only as long as the reader keeps the source.
    CountingSource* counting = source.get();
    MediaReader reader;
    ASSERT_EQ(reader.open(std::move(source), false), MEDIA_OK);
    std::vector<int16_t> samples;
    while (reader.readAudio(samples, 4096) > 0) {
    }
    EXPECT_GT(counting->reads, 0);
    EXPECT_NEAR(double(samples.size() / 2), 22050.0, 22050.0 * 0.1);
}

TEST_F(MediaReaderTest, RefusesWhatItCannotPlay) {
    const std::vector<uint8_t> ogg = media_test::readBytes(media_test::makeTone(folder, "ogg", 0.5));
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'n', 'g', '\n'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool wantVideo;
    };
    // The last case is a sound file that is valid in itself; only the wish for pictures makes it
    // fail.
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"text", text, false},
        {"ogg header only", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 40), false},
        {"music asked for pictures", ogg, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaReader reader;
        EXPECT_TRUE(failed(reader.open(memorySource(c.bytes), c.wantVideo)));
        std::vector<int16_t> samples;
        std::vector<uint8_t> rgba;
        double time = 0.0;
        // After a refused open both reads must report the end at once instead of touching a
        // decoder that was never set up.
        EXPECT_EQ(reader.readAudio(samples, 100), 0u);
        EXPECT_FALSE(reader.readVideo(rgba, 4, 4, time));
    }
    MediaReader reader;
    // openFileSource returns null for a file it cannot open, so a caller may pass its result
    // straight to open and gets "not found" from there.
    EXPECT_EQ(reader.open(nullptr, false), MEDIA_E_NOT_FOUND);
    EXPECT_EQ(openFileSource(folder.file("missing.ogg")), nullptr);
    // Linux lets a directory be opened for reading much like a file, so it needs a refusal of its
    // own.
    EXPECT_EQ(openFileSource(folder.path().string()), nullptr);
}

TEST_F(MediaReaderTest, ATruncatedTrackPlaysWhatIsThere) {
    const std::vector<uint8_t> mp3 = media_test::readBytes(media_test::makeTone(folder, "mp3", 1.0));
    MediaReader reader;
    // An mp3 is a row of short frames with no index needed at the end, so the first half of the
    // bytes plays about half of the second: some 22050 frames, with 11025 to 33075 accepted.
    ASSERT_EQ(reader.open(memorySource(std::vector<uint8_t>(mp3.begin(), mp3.begin() + mp3.size() / 2)), false),
              MEDIA_OK);
    std::vector<int16_t> samples;
    while (reader.readAudio(samples, 4096) > 0) {
    }
    EXPECT_GT(samples.size() / 2, 44100u / 4);
    EXPECT_LT(samples.size() / 2, 44100u * 3 / 4);
}

}  // namespace
}  // namespace platform::media
