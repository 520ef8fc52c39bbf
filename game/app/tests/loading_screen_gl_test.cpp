// The loading screen of the program on the built archive, as the game draws
// it at a loading step: the splash picture with its progress bar filled to
// the step, and the dark felt of the border fills beside it; nothing grey.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/gui/gui_window.h"
#include "engine/runtime/d3d_interface.h"
#include "game/app/tests/ingame_test_support.h"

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

}  // namespace
