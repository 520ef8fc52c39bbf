// The application window on a real window (SDL's offscreen driver): apply
// reaches the window, and closing it ends with the quit message.

#include <gtest/gtest.h>

#include "engine/runtime/app_window.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/window/window.h"

namespace pw = platform::window;
using Orvo::AppWindow;

namespace {

class AppWindowGlTest : public ::testing::Test {
protected:
    // No headless mode is switched on here, so createWindow has to produce a native window; the
    // last assertion stops each test early if there is none.
    void SetUp() override {
        Orvo::OrvoEngine::resetForTests();
        pw::resetForTests();
        AppWindow::resetProcedureState();
        window = std::make_unique<AppWindow>();
        window->setSize(640, 480, false);
        window->setTitle(L"Solit\u00e4r", false);
        ASSERT_TRUE(window->createWindow());
        handle = window->getWindowHandle();
        ASSERT_NE(pw::nativeWindow(handle), nullptr);
    }
    void TearDown() override {
        // The window goes first, while the platform state its destructor works on still exists.
        window.reset();
        pw::resetForTests();
    }

    std::unique_ptr<AppWindow> window;
    pw::WindowHandle handle = nullptr;
};

TEST_F(AppWindowGlTest, CreatedCentredWithContext) {
    pw::Size desktop = pw::desktopSize();
    pw::Rect rect = pw::getWindowRect(handle);
    EXPECT_EQ(rect.left, (desktop.width - 640) / 2);
    EXPECT_EQ(rect.top, (desktop.height - 480) / 2);
    EXPECT_EQ(pw::getClientSize(handle), (pw::Size{640, 480}));
    EXPECT_NE(pw::glContext(handle), nullptr);
    EXPECT_TRUE(window->showWindow());
}

TEST_F(AppWindowGlTest, ApplyResizesGoesFullscreenAndBack) {
    window->setTitle(L"Neu", false);
    // The title was only requested above; the apply that comes with the new size carries it to the
    // window too.
    window->setSize(320, 240, true);
    EXPECT_EQ(pw::getClientSize(handle), (pw::Size{320, 240}));
    EXPECT_EQ(pw::getWindowTitle(handle), L"Neu");

    window->setFullscreen(true, true);
    EXPECT_TRUE(pw::isDesktopFullscreen(handle));
    // While full screen the reported width is the desktop's, not the 320 requested before.
    EXPECT_EQ(window->getWidth(), pw::desktopSize().width);

    window->setFullscreen(false, true);
    EXPECT_FALSE(pw::isDesktopFullscreen(handle));
    // The 320 x 240 from before the switch is restored, and the window is centred anew for that
    // size.
    EXPECT_EQ(pw::getClientSize(handle), (pw::Size{320, 240}));
    EXPECT_EQ(pw::getWindowStyle(handle), AppWindow::WINDOWED_STYLE);
    pw::Size desktop = pw::desktopSize();
    pw::Rect rect = pw::getWindowRect(handle);
    EXPECT_EQ(rect.left, (desktop.width - 320) / 2);
    EXPECT_EQ(rect.top, (desktop.height - 240) / 2);
}

TEST_F(AppWindowGlTest, ClosingTheRealWindowQuitsWithZero) {
    // The command waits in the queue until the loop below dispatches it; handling it destroys the
    // window, and the quit message follows.
    pw::postMessage(handle, pw::WM_SYSCOMMAND, pw::SC_CLOSE, 0);
    pw::Message message;
    // getMessage returns 0 for the quit message, which ends the loop. Starting from 1 means that
    // the 0 expected below can only come from getMessage, and a negative result would fail the
    // test.
    int32_t result = 1;
    while ((result = pw::getMessage(message, nullptr, 0, 0)) > 0) pw::dispatchMessage(message);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_FALSE(pw::isWindow(handle));
}

}  // namespace
