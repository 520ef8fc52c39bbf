/*
 * Plays generated clips through VideoPlayback into a window and reads the drawn pixels back from
 * its back buffer. The fixture creates a GL window for each test and replaces the precise clock
 * with the variable now, so playback advances only when a test changes it. The usual order is
 * open, attach, start, move now, then update. The sound goes to a loopback output. The second test
 * passes a headless window instead, where only the return values can be checked.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "testing/media_fixtures.h"
#include "platform/media/audio_output.h"
#include "platform/media/media_result.h"
#include "platform/media/video_playback.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"

namespace platform::media {
namespace {

class VideoRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        window::resetForTests();
        window::WindowParams params;
        params.title = L"video";
        params.rect = {0, 0, 160, 120};
        handle = window::createWindow(params);
        if (handle == nullptr || window::glContext(handle) == nullptr) GTEST_SKIP() << "no GL window";
        // The clock function reads now through this, so TearDown has to remove it before the
        // fixture is destroyed.
        os::setPreciseSource([this] { return now; });
    }
    void TearDown() override {
        os::setPreciseSource({});
        window::resetForTests();
    }

    // The window's pixel at client x, y (top-left origin), as 0xRRGGBB.
    uint32_t pixel(int32_t x, int32_t y) {
        window::makeContextCurrent(handle);
        const window::Size size = window::getDrawableSize(handle);
        uint8_t p[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        // GL counts rows from the bottom: in a drawable 120 pixels high, y = 5 reads row 114.
        glReadPixels(x, size.height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }

    // Each channel may differ by up to 31, which leaves room for colour changes from decoding and
    // scaling.
    static bool near(uint32_t got, media_test::Rgb want) {
        return std::abs(int((got >> 16) & 255) - want.r) < 32 && std::abs(int((got >> 8) & 255) - want.g) < 32 &&
               std::abs(int(got & 255) - want.b) < 32;
    }

    window::WindowHandle handle = nullptr;
    double now = 10.0;
    media_test::TempFolder folder;
};

TEST_F(VideoRendererTest, DrawsThePictureUprightIntoItsArea) {
    VideoPlayback playback(AudioOutput::openLoopback(44100));
    ASSERT_EQ(playback.open(openFileSource(media_test::makeVideo(folder, 3, false))), MEDIA_OK);
    ASSERT_EQ(playback.attach(handle, 40, 30, 80, 60), MEDIA_OK);
    ASSERT_EQ(playback.start(), MEDIA_OK);
    now += 0.15;  // frame 1: green over yellow
    ASSERT_TRUE(playback.update());

    EXPECT_EQ(pixel(5, 5), 0x000000u) << "outside the area stays black";
    EXPECT_EQ(pixel(150, 115), 0x000000u);
    // The area covers rows 30 to 89 with its middle at 60, so y = 40 lies in the upper half and y
    // = 80 in the lower. A picture drawn upside down would swap the two colours.
    EXPECT_TRUE(near(pixel(80, 40), media_test::TOP[1])) << std::hex << pixel(80, 40);
    EXPECT_TRUE(near(pixel(80, 80), media_test::BOTTOM[1])) << std::hex << pixel(80, 80);
}

TEST_F(VideoRendererTest, AHeadlessWindowShowsNothingButPlays) {
    window::WindowParams params;
    params.rect = {0, 0, 64, 48};
    params.headless = true;
    window::WindowHandle headless = window::createWindow(params);
    ASSERT_NE(headless, nullptr);
    VideoPlayback playback(AudioOutput::openLoopback(44100));
    ASSERT_EQ(playback.open(openFileSource(media_test::makeVideo(folder, 2, false))), MEDIA_OK);
    EXPECT_EQ(playback.attach(headless, 0, 0, 64, 48), MEDIA_OK);
    ASSERT_EQ(playback.start(), MEDIA_OK);
    EXPECT_TRUE(playback.update());
    now += 0.2;
    EXPECT_FALSE(playback.update());
}

}  // namespace
}  // namespace platform::media
