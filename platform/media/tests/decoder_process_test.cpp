#include "platform/media/decoder_process.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/media/ffmpeg/ffmpeg_library.h"
#include "platform/media/media_reader.h"
#include "platform/media/media_result.h"
#include "platform/os/test_reset.h"
#include "testing/media_fixtures.h"

namespace platform::media {
namespace {

class DecoderProcessTest : public ::testing::Test {
protected:
    void SetUp() override { os::resetAllForTests(); }
    void TearDown() override { os::resetAllForTests(); }
    media_test::TempFolder folder;
};

bool processGone(int32_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

struct Decoded {
    std::vector<int16_t> sound;
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<double> times;
};

// Reads both streams to their ends, a picture after every piece of sound, as
// a player does; `during` is called once half way.
Decoded readAll(DecodedStreams& streams, const std::function<void()>& during = {}) {
    Decoded decoded;
    bool soundEnded = !streams.hasAudio();
    bool picturesEnded = !streams.hasVideo();
    while (!soundEnded || !picturesEnded) {
        if (!soundEnded) soundEnded = streams.readAudio(decoded.sound, 3000) == 0;
        std::vector<uint8_t> rgba;
        double time = 0.0;
        if (!picturesEnded) {
            picturesEnded = !streams.readVideo(rgba, streams.width(), streams.height(), time);
            if (!picturesEnded) {
                decoded.pictures.push_back(std::move(rgba));
                decoded.times.push_back(time);
            }
        }
        if (during && decoded.pictures.size() == 3) during();
    }
    return decoded;
}

TEST_F(DecoderProcessTest, GivesWhatTheReaderGivesAndLeavesNothingOfFfmpegInThisProcess) {
    const std::string format = detail::defaultFfmpegLibraries().back();
    for (const bool withSound : {true, false}) {
        SCOPED_TRACE(withSound ? "with sound" : "without sound");
        const std::string path = media_test::makeVideo(folder, 8, withSound);
        Decoded expected;
        {
            MediaReader reader;
            ASSERT_EQ(reader.open(openFileSource(path), true), MEDIA_OK);
            expected = readAll(reader);
        }
        ASSERT_EQ(expected.pictures.size(), 8u);
        ASSERT_EQ(expected.sound.empty(), !withSound);
        // Under AddressSanitizer they stay loaded, and nothing can be told.
        unloadMediaLibrariesIfUnused();
        const bool canUnload = mediaLibrariesCanUnload() && !media_test::libraryMapped(format);

        int32_t child = 0;
        {
            // A descriptor of the game's that is not closed on exec: the
            // child does not hold it (the pipe's end comes when this closes
            // its side).
            int ends[2] = {-1, -1};
            ASSERT_EQ(::pipe(ends), 0);
            DecoderProcess process;
            ASSERT_EQ(process.open(openFileSource(path), true), MEDIA_OK);
            ::close(ends[1]);
            char byte = 0;
            pollfd wait{ends[0], POLLIN, 0};
            EXPECT_EQ(::poll(&wait, 1, 0), 1) << "the child holds the game's descriptors";
            EXPECT_EQ(::read(ends[0], &byte, 1), 0);
            ::close(ends[0]);
            child = process.childForTests();
            ASSERT_GT(child, 0);
            EXPECT_FALSE(process.decodesHereForTests());
            EXPECT_EQ(process.hasAudio(), withSound);
            EXPECT_TRUE(process.hasVideo());
            EXPECT_EQ(process.width(), 64);
            EXPECT_EQ(process.height(), 48);
            EXPECT_DOUBLE_EQ(process.frameRate(), 10.0);
            if (withSound) {
                EXPECT_EQ(process.sampleRate(), 44100);
                EXPECT_EQ(process.channels(), 2);
            }
            // Another size than the stream's is not made.
            std::vector<uint8_t> rgba;
            double time = 0.0;
            EXPECT_FALSE(process.readVideo(rgba, 32, 24, time));

            const Decoded got = readAll(process, [&] {
                if (canUnload) {
                    EXPECT_FALSE(media_test::libraryMapped(format)) << format << " was loaded here";
                }
            });
            EXPECT_EQ(got.sound, expected.sound);
            EXPECT_EQ(got.times, expected.times);
            EXPECT_TRUE(got.pictures == expected.pictures) << "the pictures differ";
            // Ended streams stay ended.
            std::vector<int16_t> more;
            EXPECT_EQ(process.readAudio(more, 100), 0u);
            EXPECT_FALSE(process.readVideo(rgba, 64, 48, time));
        }
        EXPECT_TRUE(processGone(child)) << "the decoding process is left behind";
        if (canUnload) {
            EXPECT_FALSE(media_test::libraryMapped(format)) << format << " was loaded here";
        }
    }
}

// A program that is missing, cannot run, or ends before it tells anything:
// the video is decoded here from the bytes the program was to get, and the
// player sees the same.
TEST_F(DecoderProcessTest, WithoutAWorkingProgramTheDecodingRunsHereAndGivesTheSame) {
    const std::string path = media_test::makeVideo(folder, 5, true);
    Decoded expected;
    {
        MediaReader reader;
        ASSERT_EQ(reader.open(openFileSource(path), true), MEDIA_OK);
        expected = readAll(reader);
    }
    const struct {
        const char* what;
        std::string program;
        bool started;
    } cases[] = {
        {"missing", folder.file("no-such-decoder"), false},
        {"not a program", path, false},
        {"ends at once", "/bin/true", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DecoderProcess::setProgramForTests(c.program);
        const int startedBefore = DecoderProcess::programsStartedForTests();
        DecoderProcess process;
        ASSERT_EQ(process.open(memorySource(media_test::readBytes(path)), true), MEDIA_OK);
        EXPECT_EQ(DecoderProcess::programsStartedForTests() - startedBefore, c.started ? 1 : 0);
        EXPECT_TRUE(process.decodesHereForTests());
        EXPECT_EQ(process.childForTests(), 0);
        EXPECT_TRUE(process.hasAudio());
        EXPECT_EQ(process.width(), 64);
        const Decoded got = readAll(process);
        EXPECT_EQ(got.sound, expected.sound);
        EXPECT_EQ(got.times, expected.times);
        EXPECT_TRUE(got.pictures == expected.pictures) << "the pictures differ";
    }
}

TEST_F(DecoderProcessTest, FailuresComeBackAsTheReaderGivesThemAndNoProcessStays) {
    const std::string tone = media_test::makeTone(folder, "ogg", 0.2);
    const std::string junk = folder.file("junk.wmv");
    media_test::writeBytes(junk, std::vector<uint8_t>(3000, 0x11));
    for (const std::string& path : {tone, junk}) {
        SCOPED_TRACE(path);
        MediaReader reader;
        const int32_t expected = reader.open(openFileSource(path), true);
        ASSERT_TRUE(failed(expected));
        DecoderProcess process;
        EXPECT_EQ(process.open(openFileSource(path), true), expected);
        EXPECT_EQ(process.childForTests(), 0);
        EXPECT_FALSE(process.hasVideo());
        EXPECT_FALSE(process.hasAudio());
        std::vector<uint8_t> rgba;
        double time = 0.0;
        EXPECT_FALSE(process.readVideo(rgba, 0, 0, time));
    }
    DecoderProcess process;
    EXPECT_EQ(process.open(nullptr, true), MEDIA_E_NOT_FOUND);
    EXPECT_EQ(process.childForTests(), 0);
}

// A child that dies, or that stops sending while alive (as on a lock that
// will never come free), ends both streams: what it sent before is still
// read, and the game does not wait for it for good; a silent child is
// ended by the game.
TEST_F(DecoderProcessTest, ADecodingProcessThatDiesOrStopsSendingEndsBothStreams) {
    for (const int signal : {SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(signal == SIGKILL ? "killed" : "stopped");
        DecoderProcess::setSilenceLimitForTests(10000);
        DecoderProcess process;
        // Pictures of 300 KB: the sockets hold a few of them, not all.
        ASSERT_EQ(process.open(openFileSource(media_test::makeVideo(folder, 30, true, 320, 240)), true), MEDIA_OK);
        std::vector<uint8_t> rgba;
        double time = 0.0;
        ASSERT_TRUE(process.readVideo(rgba, 320, 240, time));
        const int32_t child = process.childForTests();
        ASSERT_GT(child, 0) << "decoded here";
        // Short only once the program has started (which takes longer than
        // this under the sanitizers).
        DecoderProcess::setSilenceLimitForTests(300);
        ASSERT_EQ(::kill(child, signal), 0);
        int32_t pictures = 1;
        while (process.readVideo(rgba, 320, 240, time)) ++pictures;
        EXPECT_LT(pictures, 30);
        std::vector<int16_t> sound;
        while (process.readAudio(sound, 4096) > 0) {
        }
        EXPECT_LT(sound.size(), std::size_t(44100 * 2 * 3));
        if (signal != SIGSTOP) continue;
        int status = 0;
        pid_t reaped = 0;
        // A minute only backs up a process that is never ended.
        for (int tries = 0; tries < 6000 && reaped == 0; ++tries) {
            reaped = ::waitpid(child, &status, WNOHANG);
            if (reaped == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (reaped == 0) ::kill(child, SIGKILL);
        ASSERT_EQ(reaped, child) << "the silent process was left";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
}

// The start makes the program before the window, so that it has loaded
// FFmpeg when the intro is opened: the next open takes it (one at a time),
// one no open took is ended, and one that died meanwhile leaves the video
// decoded here.
TEST_F(DecoderProcessTest, AProgramStartedAheadServesTheNextOpen) {
    const std::string path = media_test::makeVideo(folder, 5, true);
    const int startedBefore = DecoderProcess::programsStartedForTests();
    DecoderProcess::startAhead();
    DecoderProcess::startAhead();
    const int32_t waiting = DecoderProcess::aheadForTests();
    ASSERT_GT(waiting, 0);
    EXPECT_EQ(DecoderProcess::programsStartedForTests() - startedBefore, 1) << "one program at a time";
    {
        DecoderProcess process;
        ASSERT_EQ(process.open(openFileSource(path), true), MEDIA_OK);
        EXPECT_EQ(process.childForTests(), waiting);
        EXPECT_EQ(DecoderProcess::aheadForTests(), 0);
        EXPECT_EQ(readAll(process).pictures.size(), 5u);
    }
    EXPECT_EQ(DecoderProcess::programsStartedForTests() - startedBefore, 1);

    DecoderProcess::startAhead();
    const int32_t unused = DecoderProcess::aheadForTests();
    ASSERT_GT(unused, 0);
    DecoderProcess::endAhead();
    EXPECT_TRUE(processGone(unused)) << "the unused program is left";

    DecoderProcess::startAhead();
    const int32_t dead = DecoderProcess::aheadForTests();
    ASSERT_GT(dead, 0);
    ASSERT_EQ(::kill(dead, SIGKILL), 0);
    DecoderProcess process;
    ASSERT_EQ(process.open(openFileSource(path), true), MEDIA_OK);
    EXPECT_TRUE(process.decodesHereForTests());
    EXPECT_EQ(readAll(process).pictures.size(), 5u);
}

// Started as the game starts it (descriptors 3 and 4, the request with the
// video's file) by a parent that is not this test: `sh -c '"$0" $$ & wait'`, or the program itself with a
// process id that is not its parent's. Whatever way its game ends, before
// or after the child asked to follow it, the child ends at once: the video
// socket comes to its end, with nothing sent when the game was gone first.
TEST_F(DecoderProcessTest, TheDecodingProgramEndsWithItsGame) {
    const std::string program = DecoderProcess::programPath();
    ASSERT_FALSE(program.empty()) << "the decoding program was not built";
    // Big pictures: the sockets fill and the child waits on them, alive.
    const std::string video = media_test::makeVideo(folder, 30, true, 320, 240);
    for (const bool gameGoneFirst : {false, true}) {
        SCOPED_TRACE(gameGoneFirst ? "the game was gone before the child asked" : "the game ends while it decodes");
        const int source = ::open(video.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(source, 0);
        int pictures[2] = {-1, -1};
        int sound[2] = {-1, -1};
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pictures), 0);
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sound), 0);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, pictures[1], 3);
        ::posix_spawn_file_actions_adddup2(&actions, sound[1], 4);
        std::string shell = "/bin/sh";
        std::string script = "-c";
        std::string line = "\"$0\" $$ & wait";
        std::string self = program;
        std::string notParent = "1";
        char* viaShell[] = {shell.data(), script.data(), line.data(), self.data(), nullptr};
        char* direct[] = {self.data(), notParent.data(), nullptr};
        pid_t game = 0;
        ASSERT_EQ(::posix_spawn(&game, gameGoneFirst ? self.c_str() : shell.c_str(), &actions, nullptr,
                                gameGoneFirst ? direct : viaShell, environ),
                  0);
        ::posix_spawn_file_actions_destroy(&actions);
        for (int fd : {pictures[1], sound[1]}) ::close(fd);
        // The request: pictures wanted, the video's file attached (the
        // program may have gone already).
        (void)sendDecoderRequest(pictures[0], true, source);
        ::close(source);

        DecoderProcess::Info info;
        const bool told = ::recv(pictures[0], &info, sizeof info, MSG_WAITALL) == ssize_t(sizeof info);
        if (gameGoneFirst) {
            EXPECT_FALSE(told) << "a child whose game was gone decoded";
        } else {
            ASSERT_TRUE(told);
            EXPECT_EQ(info.result, MEDIA_OK);
            EXPECT_EQ(info.width, 320);
            ASSERT_EQ(::kill(game, SIGKILL), 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(game, &status, 0), game);
        // The end of the socket: every holder of its other side has gone.
        bool ended = false;
        std::vector<uint8_t> buffer(1 << 16);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ended && std::chrono::steady_clock::now() < limit) {
            pollfd wait{pictures[0], POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0) continue;
            ended = ::recv(pictures[0], buffer.data(), buffer.size(), 0) <= 0;
        }
        EXPECT_TRUE(ended) << "the decoding program outlived its game";
        for (int fd : {pictures[0], sound[0]}) ::close(fd);
    }
}

}  // namespace
}  // namespace platform::media
