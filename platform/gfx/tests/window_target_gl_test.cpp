// The device on an application window: it draws with the window's context
// and tells the window where the back buffer is shown, so mouse positions
// come out in back-buffer pixels.

#include <gtest/gtest.h>

#include "platform/gfx/device.h"
#include "platform/gfx/window_target.h"
#include "platform/window/window.h"

namespace platform::gfx {
namespace {

namespace pw = platform::window;

// A fresh 64x48 window, the only one.
pw::WindowParams testWindowParams() {
    pw::resetForTests();
    pw::WindowParams params;
    params.title = L"gfx";
    params.rect = pw::Rect{0, 0, 64, 48};
    return params;
}

TEST(WindowTarget, PresentMapsMouseIntoLetterBoxedBackBuffer) {
    pw::WindowParams params = testWindowParams();
    pw::WindowHandle window = pw::createWindow(params);
    ASSERT_NE(window, nullptr);
    auto target = makeWindowPresentTarget(window);
    ASSERT_TRUE(target);
    DeviceParams deviceParams;
    deviceParams.backBufferWidth = 32;
    deviceParams.backBufferHeight = 16;
    std::unique_ptr<Device> device;
    std::string error;
    ASSERT_EQ(Device::create(std::move(target), deviceParams, device, &error), RESULT_OK) << error;
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->present(), RESULT_OK);
    pw::Size drawable = pw::getDrawableSize(window);
    EXPECT_EQ(device->presentRect(), Device::letterBox(32, 16, uint32_t(drawable.width), uint32_t(drawable.height)));
    if (drawable.width == 64 && drawable.height == 48) {
        // Letter box (0, 8)-(64, 40): the window's centre is back-buffer (16, 8).
        EXPECT_EQ(pw::clientToBackBuffer(window, 32.0f, 24.0f), (pw::Point{16, 8}));
    }
    device.reset();
    pw::destroyWindow(window);

    // A headless window has no context to draw with.
    params.headless = true;
    pw::WindowHandle headless = pw::createWindow(params);
    EXPECT_FALSE(makeWindowPresentTarget(headless));
    pw::destroyWindow(headless);
    pw::resetForTests();
}

TEST(WindowTarget, APictureShownByAnotherInBetweenIsCopiedOverWhole) {
    pw::WindowParams params = testWindowParams();
    pw::WindowHandle window = pw::createWindow(params);
    ASSERT_NE(window, nullptr);
    std::unique_ptr<Device> device;
    ASSERT_EQ(Device::create(makeWindowPresentTarget(window), DeviceParams{}, device), RESULT_OK);
    const Rect whole{0, 0, int32_t(device->params().backBufferWidth), int32_t(device->params().backBufferHeight)};
    const Rect clip{4, 4, 12, 12};
    auto partialFrame = [&] {
        device->setFrameClip(&clip);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
        device->setFrameClip(nullptr);
        ASSERT_EQ(device->present(), RESULT_OK);
    };
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000080u, 1.0f, 0);
    ASSERT_EQ(device->present(), RESULT_OK);
    partialFrame();
    EXPECT_EQ(device->lastPresentCopy(), std::vector<Rect>{clip});
    // Black shown in the window by someone else (as before the intro).
    pw::presentBlack(window);
    partialFrame();
    EXPECT_EQ(device->lastPresentCopy(), std::vector<Rect>{whole});
    partialFrame();
    EXPECT_EQ(device->lastPresentCopy(), std::vector<Rect>{clip});
    device.reset();
    pw::destroyWindow(window);
    pw::resetForTests();
}

}  // namespace
}  // namespace platform::gfx
