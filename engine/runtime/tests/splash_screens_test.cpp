// The splash screens under a fake clock: which images are shown in which
// order, how bright each drawn frame is, how key and mouse presses skip,
// and how a quit or a closed window ends them and the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/file.h"
#include "engine/core/gob_file.h"
#include "engine/core/gob_writer.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/app_window.h"
#include "testing/engine_test_support.h"
#include "platform/gfx/image.h"
#include "platform/os/folders.h"

using enginetest::EngineTest;
using Orvo::OrvoEngine;
namespace pw = platform::window;

namespace {

struct Drawn {
    uint32_t time;      // ms since the call began
    std::wstring file;  // the image's file name
    uint32_t color;
    uint32_t brightness() const { return color & 0xFFu; }
};

// The fake device layer, also drawing splash frames into a list.
class SplashSteps : public enginetest::FakeDeviceSteps {
public:
    using FakeDeviceSteps::FakeDeviceSteps;
    std::function<void(Orvo::Texture2D&, uint32_t)> onDraw;
    void drawSplashFrame(Orvo::Texture2D& image, uint32_t color) override {
        if (onDraw) onDraw(image, color);
    }
};

std::string pngBytes(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(
        platform::gfx::encodePng(width, height, std::vector<uint32_t>(size_t(width) * height, 0xFFFFFFFFu), bytes));
    return std::string(bytes.begin(), bytes.end());
}

class SplashTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Without a device an image loads its size only while suspended.
        Orvo::TextureDefaults::get().suspendOnCreate = true;
        platform::os::setTickSource([this] { return now; });
        engine = OrvoEngine::getInstance();
        auto fake = std::make_unique<SplashSteps>(log);
        steps = fake.get();
        engine->setDeviceSteps(std::move(fake));
        steps->onDraw = [this](Orvo::Texture2D& image, uint32_t color) {
            drawn.push_back({now - start, image.getFileName(), color});
        };
        engine->sleepFunction = [this](uint32_t ms) {
            sleeps.push_back(ms);
            // As the engine's own sleep, a message arriving ends the wait.
            const uint32_t due = script.empty() ? 0 : start + script.front().first;
            now = due > now && due < now + ms ? due : now + ms;
            // Messages due by now arrive before the next pass.
            while (!script.empty() && script.front().first <= now - start) {
                script.front().second();
                script.erase(script.begin());
            }
        };
    }

    // An archive of the given entries (PNG images unless bytes are given).
    void archive(const std::vector<Orvo::gob::ArchiveFile>& files) {
        std::string bytes;
        std::wstring error;
        ASSERT_TRUE(Orvo::gob::buildArchive(files, bytes, error));
        const std::filesystem::path path = tempDir() / "splash.gob";
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        Orvo::getFileSystem().addGOB(new Orvo::GOBFile(L"SPLASH", path.wstring(), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);
    }
    void images(const std::vector<std::wstring>& names) {
        std::vector<Orvo::gob::ArchiveFile> files;
        for (const std::wstring& name : names) files.push_back({name, pngBytes(8, 4)});
        archive(files);
    }

    // Posts a message at the given ms after the call began.
    void at(uint32_t time, uint32_t message, pw::WParam wParam = 0, pw::WindowHandle window = nullptr) {
        script.emplace_back(time, [=] { pw::postMessage(window, message, wParam, 0); });
    }

    void show(uint32_t time, uint32_t fadeIn, uint32_t fadeOut, const std::wstring& folder = L"branding\\") {
        start = now;
        engine->showSplashScreens(folder, time, fadeIn, fadeOut);
        elapsed = now - start;
    }

    // The brightness on the screen at a time (the last frame drawn then or
    // before: a still picture is not drawn again).
    int brightnessAt(uint32_t time) const {
        int found = -1;
        for (const Drawn& d : drawn)
            if (d.time <= time) found = static_cast<int>(d.brightness());
        return found;
    }
    std::vector<std::wstring> filesShown() const {
        std::vector<std::wstring> out;
        for (const Drawn& d : drawn)
            if (out.empty() || out.back() != d.file) out.push_back(d.file);
        return out;
    }

    uint32_t now = 5000;
    uint32_t start = 0;
    uint32_t elapsed = 0;
    OrvoEngine* engine = nullptr;
    SplashSteps* steps = nullptr;
    std::vector<Drawn> drawn;
    std::vector<uint32_t> sleeps;
    std::vector<std::pair<uint32_t, std::function<void()>>> script;
};

TEST_F(SplashTest, WithoutFadesEachImageIsFullyBrightForItsTime) {
    images({L"branding\\a.png", L"branding\\b.png"});
    show(2000, 0, 0);
    EXPECT_EQ(elapsed, 4000u);
    EXPECT_EQ(filesShown(), (std::vector<std::wstring>{L"branding\\a.png", L"branding\\b.png"}));
    // A still picture is drawn once, and each pass then waits 10 ms: the
    // pump neither spins nor draws the same frame again.
    ASSERT_EQ(drawn.size(), 2u);
    for (const Drawn& d : drawn) ASSERT_EQ(d.color, 0xFFFFFFFFu) << d.time;
    EXPECT_EQ(drawn[1].time, 2000u);
    EXPECT_EQ(sleeps, std::vector<uint32_t>(400, 10));
}

TEST_F(SplashTest, AStillPictureIsDrawnAgainAfterAMessageOrTheDevicesReturn) {
    images({L"branding\\a.png"});
    // A mouse move at 700 ms (the window may have been uncovered or resized
    // with it); the device lost from 1000 to 1200 ms.
    at(700, pw::WM_MOUSEMOVE);
    steps->onReadyCheck = [this] { return now - start < 1000 || now - start >= 1200; };
    show(2000, 0, 0);
    EXPECT_EQ(elapsed, 2000u);
    std::vector<uint32_t> times;
    for (const Drawn& d : drawn) times.push_back(d.time);
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 700, 1200}));
    // The short waits only while the device was away.
    for (size_t i = 0; i < sleeps.size(); ++i) EXPECT_TRUE(sleeps[i] == 10 || sleeps[i] == 1) << i;
    EXPECT_LT(sleeps.size(), 400u);
}

TEST_F(SplashTest, FadesAreDrawnAtEveryChangeOfBrightnessAndNotBetween) {
    images({L"branding\\a.png"});
    show(1400, 200, 200);
    EXPECT_EQ(elapsed, 1400u);
    // No two frames alike one after the other; every level of the fades
    // shown (the last pass of the fade-out ends at 1399 ms, brightness 1).
    for (size_t i = 1; i < drawn.size(); ++i) ASSERT_NE(drawn[i].color, drawn[i - 1].color) << drawn[i].time;
    EXPECT_EQ(brightnessAt(100), 128);
    EXPECT_EQ(brightnessAt(1000), 255);
    EXPECT_EQ(brightnessAt(1300), 128);
    EXPECT_EQ(brightnessAt(1399), 1);
    // The steady second waits 10 ms a pass, the fades 1 ms.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 10u), 100);
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1u), 400);
}

TEST_F(SplashTest, FadesRampTheBrightness) {
    images({L"branding\\a.png"});
    show(3000, 500, 500);
    EXPECT_EQ(elapsed, 3000u);
    struct Case {
        uint32_t time;
        int brightness;
    };
    const std::vector<Case> cases = {
        {0, 0}, {250, 128}, {499, 254}, {500, 255}, {1500, 255}, {2499, 255}, {2500, 255}, {2750, 128}, {2999, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(brightnessAt(c.time), c.brightness) << c.time;
    // Alpha stays opaque throughout.
    for (const Drawn& d : drawn) ASSERT_EQ(d.color >> 24, 0xFFu) << d.time;
}

TEST_F(SplashTest, SkipsByKeyAndMouseButtons) {
    struct Case {
        const char* what;
        uint32_t time, fadeIn, fadeOut;
        uint32_t clickAt;
        uint32_t message;
        uint32_t expectedEnd;  // ms when the image is over
        std::vector<std::pair<uint32_t, int>> brightness;
    };
    const std::vector<Case> cases = {
        {"no fades: a click ends the image at once", 2000, 0, 0, 700, pw::WM_LBUTTONDOWN, 700, {{699, 255}}},
        // 250 ms into the fade-in jumps to the middle of the fade-out: the
        // brightness carries on from 128 and falls for the other 250 ms.
        {"during the fade-in",
         3000,
         500,
         500,
         250,
         pw::WM_KEYDOWN,
         500,
         {{249, 127}, {250, 128}, {251, 127}, {499, 1}}},
        {"during the steady part", 3000, 500, 500, 1000, pw::WM_RBUTTONDOWN, 1500, {{1000, 255}, {1250, 128}}},
        {"during the fade-out starts it again",
         3000,
         500,
         500,
         2750,
         pw::WM_MBUTTONDOWN,
         3250,
         {{2749, 128}, {2750, 255}, {3000, 128}}},
        {"a double click skips too", 2000, 0, 0, 10, pw::WM_LBUTTONDBLCLK, 10, {}},
        {"other messages do not skip", 2000, 0, 0, 10, pw::WM_MOUSEMOVE, 2000, {}},
        {"neither do key releases", 2000, 0, 0, 10, pw::WM_KEYUP, 2000, {}},
    };
    images({L"branding\\a.png"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawn.clear();
        script.clear();
        at(c.clickAt, c.message);
        show(c.time, c.fadeIn, c.fadeOut);
        EXPECT_EQ(elapsed, c.expectedEnd);
        for (const auto& [time, level] : c.brightness) EXPECT_EQ(brightnessAt(time), level) << time;
    }
}

TEST_F(SplashTest, ImagesAreSortedAsOneListAndUnloadableOnesSkipped) {
    // PNG content under a ".jpg" name: only the name decides the order.
    archive({{L"branding\\b.jpg", pngBytes(8, 4)},
             {L"branding\\a.png", pngBytes(8, 4)},
             {L"branding\\c.png", pngBytes(8, 4)},
             {L"branding\\broken.png", "not an image"},
             {L"branding\\notes.txt", "text"},
             {L"data\\other.png", pngBytes(8, 4)}});
    // A click skips each image at once.
    for (uint32_t t : {5u, 10u, 15u}) at(t, pw::WM_LBUTTONDOWN);
    show(2000, 0, 0);
    EXPECT_EQ(filesShown(), (std::vector<std::wstring>{L"branding\\a.png", L"branding\\b.jpg", L"branding\\c.png"}));
    EXPECT_EQ(elapsed, 15u);
}

TEST_F(SplashTest, NothingToShowReturnsAtOnce) {
    images({L"data\\menu\\a.png"});
    show(2000, 500, 500);
    show(2000, 0, 0, L"nowhere\\");
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(elapsed, 0u);
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(SplashTest, TimeRunsOnWhileTheDeviceIsNotReady) {
    images({L"branding\\a.png"});
    steps->onReadyCheck = [this] { return now - start >= 1500; };
    show(2000, 0, 0);
    EXPECT_EQ(elapsed, 2000u);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().time, 1500u);
}

TEST_F(SplashTest, FadesLongerThanTheImageLeaveNoSteadyPart) {
    images({L"branding\\a.png"});
    show(600, 500, 500);
    EXPECT_EQ(elapsed, 1000u);
    EXPECT_EQ(brightnessAt(499), 254);
    EXPECT_EQ(brightnessAt(500), 255);
    EXPECT_EQ(brightnessAt(750), 128);
}

TEST_F(SplashTest, QuitMessageQuitsTheEngineAndEndsTheSplashScreens) {
    images({L"branding\\a.png", L"branding\\b.png"});
    script.emplace_back(100, [] { pw::postQuitMessage(7); });
    show(2000, 0, 0);
    EXPECT_EQ(elapsed, 100u);
    EXPECT_EQ(filesShown(), std::vector<std::wstring>{L"branding\\a.png"});
    EXPECT_EQ(engine->getExitCode(), 7);
    EXPECT_EQ(pw::queuedMessageCount(), 0u);
    // Once the engine quits, later splash screens show nothing.
    show(2000, 0, 0);
    EXPECT_EQ(elapsed, 0u);
}

// The start's timing takes the splash screens' time from the log: one line
// for the whole folder with the time actually shown, skips and quits
// included, and none when nothing was shown.
TEST_F(SplashTest, TheTimeShownIsLoggedOnceForTheFolder) {
    const auto logText = [this] {
        std::ifstream in(tempDir() / "logfile.log", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    images({L"branding\\a.png", L"branding\\b.png"});
    show(0, 0, 0, L"nowhere\\");
    EXPECT_EQ(logText().find("shown for"), std::string::npos);
    at(500, pw::WM_KEYDOWN);
    show(2000, 0, 0);
    EXPECT_EQ(elapsed, 2500u);
    script.emplace_back(100, [] { pw::postQuitMessage(0); });
    show(2000, 0, 0);
    const std::string log = logText();
    EXPECT_NE(log.find("Splash screens \"branding\\\" shown for 2500 ms\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Splash screens \"branding\\\" shown for 100 ms\n"), std::string::npos) << log;
    size_t lines = 0;
    for (size_t pos = log.find("shown for"); pos != std::string::npos; pos = log.find("shown for", pos + 1)) ++lines;
    EXPECT_EQ(lines, 2u);
}

TEST_F(SplashTest, ClosingTheWindowEndsTheSplashScreens) {
    images({L"branding\\a.png", L"branding\\b.png"});
    ASSERT_TRUE(engine->getWindow()->createWindow());
    const pw::WindowHandle window = engine->getWindow()->getWindowHandle();
    at(300, pw::WM_SYSCOMMAND, pw::SC_CLOSE, window);
    show(2000, 0, 0);
    EXPECT_EQ(elapsed, 300u);
    EXPECT_FALSE(pw::isWindow(window));
    EXPECT_EQ(engine->getExitCode(), 0);
    EXPECT_EQ(filesShown(), std::vector<std::wstring>{L"branding\\a.png"});
}

TEST_F(SplashTest, TheBuiltArchiveHoldsTheSplashImageAtItsRoot) {
    const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
    ASSERT_TRUE(run.has_value());
    Orvo::getFileSystem().addGOB(new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
    Orvo::getFileSystem().buildDefaultOrder(0);
    at(10, pw::WM_KEYDOWN);
    show(2000, 0, 0);
    EXPECT_EQ(filesShown(), std::vector<std::wstring>{L"branding\\brannik.png"});
    EXPECT_EQ(elapsed, 10u);
    Orvo::File file(L"branding\\brannik.png");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(file.open(L"branding\\brannik.png", nullptr) && file.readAll(bytes));
    platform::gfx::ImageInfo info;
    ASSERT_EQ(platform::gfx::getImageInfo(bytes.data(), bytes.size(), info), 0);
    EXPECT_EQ(info.width, 1024u);
    EXPECT_EQ(info.height, 576u);
    EXPECT_LT(bytes.size(), 200u * 1024u);
}

// The game shows its splash screens while it loads, inside init; a quit
// there keeps the main loop from starting.
class SplashingGlobals : public enginetest::RecordingGlobals {
public:
    using RecordingGlobals::RecordingGlobals;
    bool postInit(Orvo::EngineInitParams& params) override {
        OrvoEngine::getInstance()->showSplashScreens(L"branding\\", 2000, 0, 0);
        return RecordingGlobals::postInit(params);
    }
};

struct FrameCounter : sigslot::has_slots<> {
    int frames = 0;
    int quits = 0;
    void frame() {
        // A loop that should not run ends at once instead of hanging.
        ++frames;
        OrvoEngine::getInstance()->quit(99);
    }
    void quit(const uint32_t&) { ++quits; }
};

TEST_F(SplashTest, QuitDuringStartUpKeepsTheMainLoopFromStarting) {
    images({L"branding\\a.png"});
    engine->setUserGlobals(new SplashingGlobals(log));
    // init puts the engine's texture defaults in place.
    engine->initParams.getTexParams().suspendOnCreate = true;
    FrameCounter counter;
    engine->onFrame.connect(&counter, &FrameCounter::frame);
    engine->onQuit.connect(&counter, &FrameCounter::quit);
    start = now;
    script.emplace_back(50, [] { pw::postQuitMessage(3); });
    EXPECT_EQ(engine->run(), -1);
    EXPECT_EQ(engine->getExitCode(), 3);
    EXPECT_EQ(counter.frames, 0);
    EXPECT_EQ(counter.quits, 0);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(now - start, 50u);
}

}  // namespace
