/*
 * Checks how the FFmpeg functions are found at run time, shared within the process and released
 * again. The first two tests call the loader with a table and a handle list of their own; the
 * others go through the process-wide table, either directly or by way of readers and writers. That
 * table and the list of libraries behind it are shared state that outlives a test body, so the
 * fixture resets them around each test. A test can therefore swap the list and leave the cleaning
 * up to the fixture.
 */
#include "platform/media/ffmpeg/ffmpeg_library.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/media/media_reader.h"
#include "platform/media/media_result.h"
#include "platform/media/media_writer.h"
#include "platform/os/test_reset.h"
#include "testing/media_fixtures.h"

namespace platform::media {
namespace {

class FfmpegLibraryTest : public ::testing::Test {
protected:
    // The reset runs before the test as well as after it, because a test of another suite in the
    // same process may have left a table loaded.
    void SetUp() override { os::resetAllForTests(); }
    void TearDown() override { os::resetAllForTests(); }
    media_test::TempFolder folder;
};

// Counts matches that do not overlap, since the search goes on behind the end of the last match:
// "aa" is found twice in "aaaa". The word must not be empty, or the search would stay at one place
// for ever.
int ffmpegLibraryCount(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
    return count;
}

TEST_F(FfmpegLibraryTest, TheShippedLibrariesGiveACompleteTable) {
    detail::FfmpegApi api;
    std::vector<void*> handles;
    std::string error;
    ASSERT_TRUE(detail::loadFfmpeg(detail::defaultFfmpegLibraries(), api, handles, error)) << error;
    EXPECT_EQ(handles.size(), detail::defaultFfmpegLibraries().size());
    // Names are gathered first and judged together. Calling front() in the message below is fine
    // with an empty list, because gtest evaluates a streamed message only when the check fails.
    std::vector<std::string> unresolved;
// Expanded once for each name in the function list, so a function added to that list is checked
// here without a change to the test.
#define ORVO_FFMPEG_TEST_CHECK(name) \
    if (api.name == nullptr) unresolved.push_back(#name);
    ORVO_FFMPEG_FUNCTIONS(ORVO_FFMPEG_TEST_CHECK)
#undef ORVO_FFMPEG_TEST_CHECK
    EXPECT_TRUE(unresolved.empty()) << unresolved.front();
    // The process's table is the same set of functions.
    const detail::FfmpegApi* shared = detail::ffmpeg();
    ASSERT_NE(shared, nullptr);
    // A shared library that is opened twice is mapped once, so two separate loads must find the
    // same addresses.
    EXPECT_EQ(shared->avformat_open_input, api.avformat_open_input);
    EXPECT_EQ(shared->sws_scale, api.sws_scale);
    // Comes after the last use of api, whose pointers are not to be relied on once the handles
    // behind them are given back.
    detail::unloadFfmpeg(handles);
    EXPECT_TRUE(handles.empty());
}

TEST_F(FfmpegLibraryTest, AMissingLibraryOrFunctionIsAFailureThatSaysWhat) {
    struct Case {
        const char* name;
        std::vector<std::string> libraries;
        const char* named;  // what the error must mention
    };
    std::vector<std::string> withMissing = detail::defaultFfmpegLibraries();
    // Put last, so the real libraries are opened before the failure. The empty handle list
    // expected below shows that a partial load leaves the caller nothing to release.
    withMissing.push_back("libavformat.so.0-not-installed");
    // In the last two cases no library fails to open, so the error has to come from looking up the
    // functions and must name one of them.
    const std::vector<Case> cases = {
        {"missing library", {"libavformat.so.0-not-installed"}, "libavformat.so.0-not-installed"},
        {"one of several missing", withMissing, "libavformat.so.0-not-installed"},
        // A library that opens but holds none of the functions.
        {"wrong library", {"libc.so.6"}, "avformat_open_input"},
        {"no library at all", {}, "av_malloc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detail::FfmpegApi api;
        std::vector<void*> handles;
        std::string error;
        EXPECT_FALSE(detail::loadFfmpeg(c.libraries, api, handles, error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_TRUE(handles.empty());
    }
}

TEST_F(FfmpegLibraryTest, WithoutFfmpegReadingAndWritingFailOnceLoggedAndTheResetBringsThemBack) {
    // Made while the real libraries are still in the list, because encoding fails after the swap
    // below.
    const std::string path = media_test::makeTone(folder, "ogg", 0.3);

    detail::setFfmpegLibrariesForTests({"libavformat.so.0-not-installed"});
    ::testing::internal::CaptureStderr();
    // Each round tries one reader and one writer, six tries in all, yet the log may name the
    // missing library only once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        MediaReader reader;
        EXPECT_EQ(reader.open(openFileSource(path), false), MEDIA_E_DECODER);
        // A reader whose open failed can still be asked for data: it reports no sound and hands
        // out nothing.
        EXPECT_FALSE(reader.hasAudio());
        std::vector<int16_t> samples;
        EXPECT_EQ(reader.readAudio(samples, 100), 0u);
        std::vector<uint8_t> rgba;
        double time = 0.0;
        EXPECT_FALSE(reader.readVideo(rgba, 4, 4, time));

        ClipDescription clip;
        clip.container = "ogg";
        clip.audioCodec = "libvorbis";
        clip.samples = sineTone(44100, 2, 0.1, 440.0, 0.5);
        std::string error;
        EXPECT_FALSE(writeClip(folder.file("written.ogg"), clip, error));
        EXPECT_FALSE(error.empty());
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ffmpegLibraryCount(log, "libavformat.so.0-not-installed"), 1) << log;

    // Drops both the swapped list and the failure met with it. The same path then opens, which
    // shows that the file was never the problem.
    os::resetAllForTests();
    MediaReader reader;
    ASSERT_EQ(reader.open(openFileSource(path), false), MEDIA_OK);
    std::vector<int16_t> samples;
    EXPECT_GT(reader.readAudio(samples, 1024), 0u);
}

TEST_F(FfmpegLibraryTest, TheLibrariesAreLetGoOnlyWhenNoReaderHoldsThemAndComeBackForTheNextFile) {
    if (!mediaLibrariesCanUnload()) GTEST_SKIP() << "the libraries stay loaded under AddressSanitizer";
    const std::string path = media_test::makeTone(folder, "ogg", 0.5);
    const std::string format = detail::defaultFfmpegLibraries().back();
    {
        // The inner scope matters: the reader's hold ends with its destruction at the closing
        // brace, and only then can the unload below succeed.
        MediaReader reader;
        ASSERT_EQ(reader.open(openFileSource(path), false), MEDIA_OK);
        std::vector<int16_t> samples;
        ASSERT_GT(reader.readAudio(samples, 256), 0u);
        // An open reader keeps them: letting them go now would pull its
        // decoder's code from under it.
        EXPECT_FALSE(unloadMediaLibrariesIfUnused());
        EXPECT_TRUE(media_test::libraryMapped(format));
        // Reading on after the refused unload shows that the decoder still works, not merely that
        // the library is still mapped.
        samples.clear();
        EXPECT_GT(reader.readAudio(samples, 4096), 0u);
    }
    // The result tells whether something was let go, not whether the libraries are gone: the first
    // call returns true, the second finds nothing loaded and returns false.
    EXPECT_TRUE(unloadMediaLibrariesIfUnused());
    EXPECT_FALSE(media_test::libraryMapped(format)) << format << " is still mapped";
    EXPECT_FALSE(unloadMediaLibrariesIfUnused()) << "nothing left to let go";

    // The next file loads them again; a writer that ends gives back its own
    // hold only.
    MediaReader reader;
    // This reader stays open while the writer below comes and goes, so the writer's end must not
    // count as the last hold.
    ASSERT_EQ(reader.open(openFileSource(path), false), MEDIA_OK);
    std::vector<int16_t> samples;
    EXPECT_GT(reader.readAudio(samples, 4096), 0u);
    ClipDescription clip;
    clip.container = "ogg";
    clip.audioCodec = "libvorbis";
    clip.samples = sineTone(44100, 2, 0.1, 440.0, 0.5);
    std::string error;
    EXPECT_TRUE(writeClip(folder.file("again.ogg"), clip, error)) << error;
    EXPECT_FALSE(unloadMediaLibrariesIfUnused()) << "a writer's end let go of the reader's hold";
}

TEST_F(FfmpegLibraryTest, ThreadsAskingAtOnceShareOneTable) {
    // Forget the table so the threads race for the first load.
    detail::setFfmpegLibrariesForTests({});
    // An empty list stands for the default libraries, so a real table is expected. Each thread
    // writes only its own slot and the vector keeps its size, so no lock is needed.
    std::vector<const detail::FfmpegApi*> seen(6, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = detail::ffmpeg(); });
    for (std::thread& thread : threads) thread.join();
    // Equal pointers collapse into one entry. Null is checked apart, because six threads that all
    // got null would also leave one entry.
    const std::set<const detail::FfmpegApi*> distinct(seen.begin(), seen.end());
    ASSERT_EQ(distinct.size(), 1u);
    EXPECT_NE(*distinct.begin(), nullptr);
}

}  // namespace
}  // namespace platform::media
