// The loading screen of the program on the built archive, as the game draws
// it at a loading step: the splash picture with its progress bar filled to
// the step, and the dark felt of the border fills beside it; nothing grey.
// The game's own pictures over the GUI (the loading screen's borders, the
// drawn cursor, the pause shade) go through the GUI's sprite, so no effect
// program is built on the way to the menu.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/gui/gui_window.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/ingame_test_support.h"
#include "game/table/my_globals.h"
#include "platform/gfx/effect/effect.h"
#include "platform/window/window.h"

namespace {

class LoadingScreenShippedGlTest : public ingametest::IngameGlTest {
protected:
    void SetUp() override {
        IngameGlTest::SetUp();
        if (!useOnlyTheShippedArchive()) GTEST_SKIP() << "no built archive";
    }
    // Within a tolerance per channel of an RGB colour.
    static bool near(uint32_t argb, uint32_t rgb, int tolerance) {
        for (int shift : {0, 8, 16}) {
            const int a = int(argb >> shift & 0xFF), e = int(rgb >> shift & 0xFF);
            if (a - e > tolerance || e - a > tolerance) return false;
        }
        return true;
    }
    // The back buffer as the last frame left it.
    static std::vector<uint32_t> backBuffer() {
        std::vector<uint32_t> pixels;
        platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
        if (device != nullptr) device->readPixels(*device->getBackBuffer(), pixels);
        return pixels;
    }
};

TEST_F(LoadingScreenShippedGlTest, ShowsThePictureAndTheProgressOnDarkFelt) {
    startProgram();
    ASSERT_NE(program().getLoadingScreen(), nullptr);
    // The step's fraction without its drawing, then the drawing read back
    // (the presented picture stays in the offscreen back buffer).
    program().stepLoadingProgress(0.3f, false);
    program().renderLoadingScreen();
    platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
    ASSERT_NE(device, nullptr);
    std::vector<uint32_t> pixels;
    ASSERT_GE(device->readPixels(*device->getBackBuffer(), pixels), 0);
    const uint32_t width = Orvo::D3DInterface::getInstance().getWidth();
    ASSERT_EQ(pixels.size(), size_t(width) * Orvo::D3DInterface::getInstance().getHeight());
    const auto pixel = [&](float x, float y) { return pixels[size_t(y) * width + size_t(x)]; };

    Orvo::GUIWindow* picture = program().getLoadingScreen()->findWindow(Solitaire::LOADING_PICTURE_WINDOW);
    Orvo::GUIWindow* bar = program().getLoadingScreen()->findWindow(Solitaire::LOADING_PROGRESS_WINDOW);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(bar, nullptr);
    const Orvo::FRect p = picture->getScreenRect();
    size_t felt = 0, grey = 0, all = 0;
    for (float y = p.y_min + 4; y < p.y_max - 4; y += 4)
        for (float x = p.x_min + 4; x < p.x_max - 4; x += 4, ++all) {
            felt += near(pixel(x, y), 0x17573Au, 40) || near(pixel(x, y), 0x0F3B24u, 40) ? 1 : 0;
            grey += near(pixel(x, y), 0x808080u, 8) ? 1 : 0;
        }
    EXPECT_GT(felt, all / 2) << "the splash picture's table";
    // A few grey pixels belong to the picture (the cards' shading).
    EXPECT_LT(grey, all / 100) << "grey shows through the picture";
    const Orvo::FRect b = bar->getScreenRect();
    const float mid = (b.y_min + b.y_max) / 2, w = b.x_max - b.x_min;
    EXPECT_TRUE(near(pixel(b.x_min + w * 0.15f, mid), 0x3FA66Au, 24)) << "filled to the step";
    EXPECT_TRUE(near(pixel(b.x_min + w * 0.85f, mid), 0x0E1620u, 24)) << "empty beyond it";
    // Beside the 16:9 picture on the 4:3 screen: the border fill's felt.
    ASSERT_GT(p.y_min, 8.0f);
    EXPECT_TRUE(near(pixel(float(width) / 2, p.y_min / 2), 0x0C2416u, 24)) << "the band above the picture";
    stopProgram();
}

TEST_F(LoadingScreenShippedGlTest, TheLoadingAndTheGamesCursorAndPauseShadeBuildNoEffectProgram) {
    const uint64_t programsBefore = platform::gfx::Effect::programsMade();
    startProgram();
    program().renderLoadingScreen();
    auto* globals = dynamic_cast<Solitaire::MyGlobals*>(Orvo::OrvoEngine::getInstance()->getUserGlobals());
    ASSERT_NE(globals, nullptr);
    const uint32_t width = Orvo::D3DInterface::getInstance().getWidth();
    const float at = 300.0f;
    Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
    mouse.pixelX = at;
    mouse.pixelY = at;
    // The menu with the system's cursor, then with the game's drawn one
    // (the pointer in the window), then with the game's window inactive.
    program().render();
    const std::vector<uint32_t> plain = backBuffer();
    globals->setMouseCursor(1);
    program().applyMouseCursorSetting();
    Orvo::WindowHandle window{};
    Orvo::MessageCode move = platform::window::WM_MOUSEMOVE;
    Orvo::WParam wParam = 0;
    Orvo::LParam lParam = platform::window::makeLParam(int32_t(at), int32_t(at));
    Orvo::DirectInputInterface::getInstance().onWindowMessage(window, move, wParam, lParam);
    ASSERT_TRUE(Orvo::DirectInputInterface::getInstance().isMouseInClient());
    program().render();
    const std::vector<uint32_t> withCursor = backBuffer();
    program().onWindowActive(false);
    program().render();
    const std::vector<uint32_t> paused = backBuffer();
    program().onWindowActive(true);
    ASSERT_EQ(plain.size(), size_t(width) * Orvo::D3DInterface::getInstance().getHeight());
    ASSERT_EQ(withCursor.size(), plain.size());
    ASSERT_EQ(paused.size(), plain.size());

    // The cursor's picture lies below and right of the pointer, a 32nd of
    // the screen wide.
    const size_t size = width / 32;
    size_t changed = 0;
    for (size_t y = size_t(at); y < size_t(at) + size; ++y)
        for (size_t x = size_t(at); x < size_t(at) + size; ++x)
            changed += withCursor[y * width + x] != plain[y * width + x];
    EXPECT_GT(changed, size * size / 8) << "the game's cursor was not drawn";
    // Far from the pointer and the screen's middle (the pause text), the
    // shade darkens every channel.
    const size_t corner = size_t(width) * 20 + 20;
    for (int shift : {0, 8, 16}) {
        EXPECT_LT(paused[corner] >> shift & 0xFF, (plain[corner] >> shift & 0xFF) + 1);
    }
    EXPECT_NE(paused[corner] & 0xFFFFFFu, plain[corner] & 0xFFFFFFu) << "the pause shade was not drawn";
    EXPECT_EQ(platform::gfx::Effect::programsMade(), programsBefore) << "an effect program was built";
    stopProgram();
}

}  // namespace
