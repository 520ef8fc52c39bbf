// Splash frames on the real device (offscreen): the image fills the screen,
// tinted by the fade, and the frame is black where the fade starts.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/gob_file.h"
#include "engine/core/gob_writer.h"
#include "engine/runtime/app_window.h"
#include "testing/engine_test_support.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"

using enginetest::EngineTest;
namespace pw = platform::window;

namespace {

constexpr uint32_t WIDTH = 640;
constexpr uint32_t HEIGHT = 480;
constexpr uint32_t IMAGE_COLOR = 0xFFF08040u;

struct Frame {
    uint32_t time;
    std::vector<uint32_t> pixels;
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * WIDTH + x] & 0xFFFFFFu; }
};

class SplashGlTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        pw::setHeadlessMode(false);
        window = std::make_unique<Orvo::AppWindow>();
        params = std::make_unique<Orvo::D3DInitParams>(window.get());
        params->displayMode = {WIDTH, HEIGHT, 0, Orvo::D3DFMT_X8R8G8B8};
        params->presentParams.windowed = true;
        ASSERT_TRUE(Orvo::D3DInterface::getInstance().createDevice(params.get()));
        device = Orvo::D3DInterface::getInstance().getDevice();
        ASSERT_NE(device, nullptr);

        // One 16 x 8 image of one colour in the archive's "branding\".
        std::vector<uint8_t> png;
        ASSERT_TRUE(platform::gfx::encodePng(16, 8, std::vector<uint32_t>(16 * 8, IMAGE_COLOR), png));
        std::string archive;
        std::wstring error;
        ASSERT_TRUE(
            Orvo::gob::buildArchive({{L"branding\\logo.png", std::string(png.begin(), png.end())}}, archive, error));
        const std::filesystem::path path = tempDir() / "splash.gob";
        std::ofstream(path, std::ios::binary).write(archive.data(), static_cast<std::streamsize>(archive.size()));
        Orvo::getFileSystem().addGOB(new Orvo::GOBFile(L"SPLASH", path.wstring(), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);

        // Each pass moves the clock on by a quarter second and reads back
        // the frame it drew.
        platform::os::setTickSource([this] { return now; });
        Orvo::OrvoEngine::getInstance()->sleepFunction = [this](uint32_t) {
            Frame frame{now - start, {}};
            EXPECT_EQ(device->readPixels(*device->getBackBuffer(), frame.pixels), 0);
            frames.push_back(std::move(frame));
            now += 250;
        };
    }

    void TearDown() override {
        // The device goes before its window's context.
        Orvo::D3DInterface::resetForTests();
        window.reset();
        EngineTest::TearDown();
    }

    const Frame* frameAt(uint32_t time) const {
        for (const Frame& frame : frames)
            if (frame.time == time) return &frame;
        return nullptr;
    }

    std::unique_ptr<Orvo::AppWindow> window;
    std::unique_ptr<Orvo::D3DInitParams> params;
    platform::gfx::Device* device = nullptr;
    uint32_t now = 10000;
    uint32_t start = 10000;
    std::vector<Frame> frames;
};

TEST_F(SplashGlTest, ImageFillsTheScreenTintedByTheFade) {
    Orvo::OrvoEngine::getInstance()->showSplashScreens(L"branding\\", 3000, 500, 500);
    ASSERT_EQ(frames.size(), 12u);

    // The fade starts from black: nothing of the image shows.
    const Frame* first = frameAt(0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->pixels.size(), size_t(WIDTH) * HEIGHT);
    for (uint32_t pixel : first->pixels) ASSERT_EQ(pixel & 0xFFFFFFu, 0u);

    // At full brightness the image covers the whole screen rectangle.
    const Frame* full = frameAt(1000);
    ASSERT_NE(full, nullptr);
    for (auto [x, y] : {std::pair<uint32_t, uint32_t>{0, 0},
                        {WIDTH - 1, 0},
                        {0, HEIGHT - 1},
                        {WIDTH - 1, HEIGHT - 1},
                        {WIDTH / 2, HEIGHT / 2}})
        EXPECT_EQ(full->at(x, y), IMAGE_COLOR & 0xFFFFFFu) << x << "," << y;

    // Halfway through the fade-in the image shows at half strength.
    const Frame* half = frameAt(250);
    ASSERT_NE(half, nullptr);
    const uint32_t red = (half->at(WIDTH / 2, HEIGHT / 2) >> 16) & 0xFF;
    EXPECT_NEAR(static_cast<int>(red), 0xF0 / 2, 3);
}

// Every frame read back is the one just drawn, also after the back buffer
// was rebuilt for other sizes (llvmpipe handed out frames drawn earlier when
// a read did not wait for the drawing).
TEST_F(SplashGlTest, FramesAfterBackBufferRebuildsAreCurrent) {
    Orvo::D3DInterface& d3d = Orvo::D3DInterface::getInstance();
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{800, 600}, {WIDTH, HEIGHT}, {800, 600}, {WIDTH, HEIGHT}}) {
        const Orvo::DisplayMode mode{w, h, 60, Orvo::D3DFMT_X8R8G8B8};
        ASSERT_TRUE(d3d.changeDisplayMode(&mode, -1));
    }
    for (int run = 0; run < 3; ++run) {
        frames.clear();
        start = now;
        Orvo::OrvoEngine::getInstance()->showSplashScreens(L"branding\\", 1000, 500, 500);
        ASSERT_EQ(frames.size(), 4u);
        const uint32_t expected[] = {0, 0x784020u, 0xF08040u, 0x784020u};
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_NEAR(static_cast<int>(frames[i].at(WIDTH / 2, HEIGHT / 2) >> 16),
                        static_cast<int>(expected[i] >> 16), 3)
                << "run " << run << " frame " << i;
    }
}

}  // namespace
