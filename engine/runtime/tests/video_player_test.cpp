/*
 * Tests playing a video in the engine's window. The fixture makes small videos, packs them into an
 * archive and registers that with the engine's file system, so a VideoPlayer finds them by name.
 * play returns once the video ends, is skipped or the window is closed, and gives back whether it
 * was closed together with the media result; playedToEnd then tells a skip from a full run. User
 * input is simulated by messages queued before play is called. The engine, the window layer and
 * the file system are process-wide, so they are reset around the tests.
 */
#include "engine/runtime/video_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/gob_writer.h"
#include "engine/core/logger.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/media/audio_output.h"
#include "platform/media/decoder_process.h"
#include "platform/media/media_reader.h"
#include "platform/media/media_result.h"
#include "platform/os/folders.h"
#include "testing/media_fixtures.h"
#include "platform/window/window.h"

namespace {

namespace pw = platform::window;
using Orvo::OrvoEngine;
using Orvo::VideoPlayer;

constexpr pw::WParam VK_ESCAPE = 0x1B;

// A headless engine window and an archive holding the videos, so the player
// reads them through the engine's file system.
class VideoPlayerTest : public ::testing::Test {
protected:
    // Global state is reset before anything is built, and headless mode is on before the window is
    // created. Some tests call this again for each of their cases, so it has to work on top of an
    // earlier run.
    void SetUp() override {
        Orvo::MyLogger_buff::resetForTests(folder.path() / "log.txt");
        OrvoEngine::resetForTests();
        pw::resetForTests();
        pw::setHeadlessMode(true);
        Orvo::resetFileSystem();

        // The second argument sets the length: 30 makes the 3 s video, so 3 and 4 make about 0.3 s
        // and 0.4 s, above the 0.25 s that a whole play must last. broken.wmv exists but is no
        // video, and tone.ogg is sound without a picture.
        std::vector<Orvo::gob::ArchiveFile> files = {
            {L"intro.wmv", bytesOf(media_test::makeVideo(folder, 4, true))},
            {L"silent.wmv", bytesOf(media_test::makeVideo(folder, 3, false))},
            {L"long.wmv", bytesOf(media_test::makeVideo(folder, 30, false))},
            {L"broken.wmv", std::string(6000, '\x17')},
            {L"tone.ogg", bytesOf(media_test::makeTone(folder, "ogg", 0.2))},
        };
        std::string archive;
        std::wstring error;
        ASSERT_TRUE(Orvo::gob::buildArchive(files, archive, error));
        const std::string path = folder.file("videos.gob");
        media_test::writeBytes(path, std::vector<uint8_t>(archive.begin(), archive.end()));
        Orvo::getFileSystem().addGOB(new Orvo::GOBFile(L"VIDEOS", std::wstring(path.begin(), path.end()), 0));
        // Built after the archive is added; the last test builds it again after adding a search
        // folder.
        Orvo::getFileSystem().buildDefaultOrder(0);

        engine = OrvoEngine::getInstance();
        engine->getWindow()->setSize(320, 240, false);
        ASSERT_TRUE(engine->getWindow()->createWindow());
        window = engine->getWindow()->getWindowHandle();
        // Hidden at first, so that a visible window later shows that the player got as far as
        // displaying something.
        pw::showWindow(window, pw::SW_HIDE);
        cursorBefore = pw::cursorShowCount();
    }
    // Runs once more after the tests that call it themselves in a loop, so each reset has to bear
    // being repeated.
    void TearDown() override {
        OrvoEngine::resetForTests();
        pw::resetForTests();
        Orvo::resetFileSystem();
    }

    static std::string bytesOf(const std::string& path) {
        const std::vector<uint8_t> bytes = media_test::readBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }

    // What a play did: whether the window was closed, the media layer's
    // result, whether the video ran to its end, and how long it took. Only
    // the least time means something: a busy machine makes any play longer,
    // so a skip is told by the video not running to its end.
    struct Played {
        bool closed = false;
        int32_t result = 0;
        bool toEnd = false;
        double seconds = 0.0;
    };
    Played play(const std::wstring& name) {
        VideoPlayer player(name, platform::media::AudioOutput::shared());
        EXPECT_EQ(player.isPlaying(), 1);
        EXPECT_EQ(player.getFileName(), name);
        const auto start = std::chrono::steady_clock::now();
        Played played;
        std::tie(played.closed, played.result) = player.play();
        played.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        played.toEnd = player.playedToEnd();
        return played;
    }

    media_test::TempFolder folder;
    OrvoEngine* engine = nullptr;
    pw::WindowHandle window = nullptr;
    int32_t cursorBefore = 0;
};

// Whether FFmpeg's container library is mapped into this process.
bool videoLibrariesMapped() {
    // Linux lists the mapped files of a process here, with their paths. If the list cannot be
    // opened, the text stays empty and the answer is false.
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find("libavformat") != std::string::npos;
}

TEST_F(VideoPlayerTest, PlaysToTheEndAndTheStartUpContinues) {
    for (const wchar_t* name : {L"intro.wmv", L"silent.wmv"}) {
        SCOPED_TRACE(std::wstring(name).size());
        const Played played = play(name);
        EXPECT_FALSE(played.closed);
        EXPECT_EQ(played.result, platform::media::MEDIA_OK);
        EXPECT_TRUE(played.toEnd);
        EXPECT_GE(played.seconds, 0.25) << "the whole video was waited for";
        EXPECT_TRUE(pw::isWindowVisible(window)) << "the window is shown for the video";
        EXPECT_EQ(pw::cursorShowCount(), cursorBefore) << "the cursor is shown again";
        EXPECT_EQ(engine->getState(), 0) << "no quit";
        EXPECT_TRUE(pw::isWindow(window));
        // The intro plays once: its decoder libraries are not kept mapped
        // for the rest of the run.
        if (platform::media::mediaLibrariesCanUnload()) {
            EXPECT_FALSE(videoLibrariesMapped());
        }
    }
}

TEST_F(VideoPlayerTest, WhatCannotPlayIsSkippedSilently) {
    for (const wchar_t* name : {L"missing.wmv", L"broken.wmv", L"tone.ogg"}) {
        SCOPED_TRACE(std::wstring(name).size());
        VideoPlayer player(name);
        const auto [closed, result] = player.play();
        EXPECT_FALSE(closed);
        EXPECT_TRUE(platform::media::failed(result));
        EXPECT_FALSE(player.playedToEnd());
        // SetUp hid the window, so this shows that the player did not show it for a video that
        // fails. closed is false, which lets a caller tell a failure from a quit.
        EXPECT_FALSE(pw::isWindowVisible(window)) << "nothing is shown";
        EXPECT_EQ(pw::cursorShowCount(), cursorBefore);
        EXPECT_EQ(engine->getState(), 0);
    }
}

TEST_F(VideoPlayerTest, EscapePressedBeforeTheStartSkipsAndOtherKeysDoNot) {
    struct Message {
        uint32_t message;
        pw::WParam key;
    };
    struct Case {
        const char* what;
        std::vector<Message> before;
        bool skipped;
    };
    const Case cases[] = {
        {"Escape held", {{pw::WM_KEYDOWN, VK_ESCAPE}}, true},
        // Pressed and let go before the video started: still a press.
        {"Escape tapped", {{pw::WM_KEYDOWN, VK_ESCAPE}, {pw::WM_KEYUP, VK_ESCAPE}}, true},
        {"Escape tapped after another key",
         {{pw::WM_KEYDOWN, 0x20}, {pw::WM_KEYDOWN, VK_ESCAPE}, {pw::WM_KEYUP, VK_ESCAPE}},
         true},
        {"only Escape let go", {{pw::WM_KEYUP, VK_ESCAPE}}, false},
        {"other keys", {{pw::WM_KEYDOWN, 0x20}, {pw::WM_KEYDOWN, 0x0D}, {pw::WM_KEYUP, 0x0D}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new engine, window and message queue; window is set again here, so the
        // messages below go to the new one.
        SetUp();
        for (const Message& m : c.before) pw::postMessage(window, m.message, m.key, 1);
        // The 3 s video leaves room to see a skip; where no skip is expected, the short one plays
        // through.
        const Played played = play(c.skipped ? L"long.wmv" : L"silent.wmv");
        EXPECT_FALSE(played.closed);
        EXPECT_EQ(played.result, platform::media::MEDIA_OK);
        EXPECT_EQ(played.toEnd, !c.skipped) << "the 3 s video was skipped, the other played whole";
        if (!c.skipped) {
            EXPECT_GE(played.seconds, 0.25) << "the whole video was played";
        }
        EXPECT_EQ(engine->getState(), 0);
        EXPECT_EQ(pw::cursorShowCount(), cursorBefore);
        // play must take all waiting messages out, including the key-up after the Escape press, so
        // none reaches what runs next.
        EXPECT_EQ(pw::queuedMessageCount(), 0u);
        TearDown();
    }
}

TEST_F(VideoPlayerTest, ClosingTheWindowQuits) {
    struct Case {
        const char* what;
        pw::WindowHandle target;
        uint32_t message;
        pw::WParam wParam;
    };
    // Windows uses the four low bits of a WM_SYSCOMMAND wParam internally, so the command has to
    // be compared with those bits masked off: SC_CLOSE | 0x3 still means close.
    const Case cases[] = {
        {"close box", nullptr, pw::WM_SYSCOMMAND, pw::SC_CLOSE},
        {"close from the system menu (low bits set)", nullptr, pw::WM_SYSCOMMAND, pw::SC_CLOSE | 0x3},
        {"quit message", nullptr, pw::WM_QUIT, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.message == pw::WM_QUIT) {
            pw::postQuitMessage(static_cast<int32_t>(c.wParam));
        } else {
            pw::postMessage(window, c.message, c.wParam, 0);
        }
        const Played played = play(L"long.wmv");
        // Closing is no media error: the result stays MEDIA_OK, and the closed flag reports it.
        EXPECT_TRUE(played.closed);
        EXPECT_EQ(played.result, platform::media::MEDIA_OK);
        EXPECT_FALSE(played.toEnd) << "the 3 s video was cut short";
        EXPECT_EQ(engine->getState(), -1) << "the engine will not run";
        // The 7 posted with the quit message is not taken over as the engine's exit code.
        EXPECT_EQ(engine->getExitCode(), 0);
        EXPECT_EQ(pw::cursorShowCount(), cursorBefore);
        if (c.message == pw::WM_SYSCOMMAND) {
            EXPECT_FALSE(pw::isWindow(window)) << "closing destroyed the window";
        }
        TearDown();
    }
}

}  // namespace

// The intro the data build makes (run/intro.wmv, next to the archive), found
// through the engine's search folders as the game finds it.
TEST_F(VideoPlayerTest, ShippedIntroPlaysWholeAndEscapeSkipsIt) {
    const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
    ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(*run) / "intro.wmv")) << "the data build made no intro";
    // The archive holds an intro.wmv of about 0.4 s as well, so a play of at least 2.5 s shows
    // that the file in this folder was chosen over it.
    Orvo::searchFolders().push_back(platform::os::fromNativePath(*run));
    Orvo::getFileSystem().buildDefaultOrder(0);

    // The count may already include programs started by earlier tests, so the difference is
    // compared and not the value itself.
    const int programsBefore = platform::media::DecoderProcess::programsStartedForTests();
    Played played = play(L"intro.wmv");
    EXPECT_FALSE(played.closed);
    EXPECT_EQ(played.result, platform::media::MEDIA_OK);
    EXPECT_TRUE(played.toEnd);
    EXPECT_GE(played.seconds, 2.5) << "the 3 s intro was played to its end";
    // Decoded by the program built beside the game, not in this process.
    EXPECT_EQ(platform::media::DecoderProcess::programsStartedForTests() - programsBefore, 1);
    EXPECT_TRUE(pw::isWindowVisible(window));

    // Sent after the first play, which it would otherwise have skipped; the second play uses the
    // same engine and window.
    pw::postMessage(window, pw::WM_KEYDOWN, VK_ESCAPE, 1);
    pw::postMessage(window, pw::WM_KEYUP, VK_ESCAPE, 1);
    played = play(L"intro.wmv");
    EXPECT_FALSE(played.closed);
    EXPECT_EQ(played.result, platform::media::MEDIA_OK);
    EXPECT_FALSE(played.toEnd) << "Escape skipped the intro";
    EXPECT_EQ(engine->getState(), 0);
}
