// A tutorial page on the engine's device, read back from the 640 x 480 back
// buffer: the screen darkens under the page window, the explained window is
// drawn again on top of the darkening, and the page window over all of it.

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/tests/gui_test_support.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "testing/gl_engine_device.h"

namespace {

using namespace Orvo;
namespace gfx = platform::gfx;

constexpr uint32_t TUT_GL_WIDTH = 640;
constexpr uint32_t TUT_GL_BLACK = 0xFF000000u;

// Fixture for tests that compare pixels. It adds solid-colour windows and a CPU copy of the back
// buffer, which drawGui refreshes and at() reads, so a pixel checked after a change to the GUI
// needs another drawGui first.
class TutorialGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, TUT_GL_BLACK, 1.0f, 0);
    }

    // The single colour lets a window stretch the 4 x 4 texture to any size and still show exactly
    // that colour. The checks are EXPECT because ASSERT needs a function that returns void.
    Ref<Texture2D> solid(const std::wstring& name, uint32_t argb) {
        auto t = Ref<Texture2D>::adopt(new Texture2D());
        t->setName(name);
        EXPECT_TRUE(t->create(4, 4, 1, 0, gfx::FMT_A8R8G8B8, gfx::POOL_MANAGED));
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) EXPECT_TRUE(t->writePixel(platform::math::Color(argb), x, y));
        return t;
    }

    GUIWindow* top(const std::wstring& name, float x, float y, float w, float h, uint32_t argb) {
        GUIWindow* window = guitest::addTop(name, x, y, w, h);
        window->getDrawOptions().texNormal = solid(name, argb);
        return window;
    }

    void drawGui() {
        GUISystem::getInstance()->draw();
        ASSERT_EQ(device->readPixels(*device->getBackBuffer(), back), 0);
    }
    // Rows are TUT_GL_WIDTH pixels long, so (20, 20) is entry 20 * 640 + 20 = 12820. Alpha is
    // forced to opaque, which leaves only the colour to compare.
    uint32_t at(uint32_t x, uint32_t y) const { return back[size_t(y) * TUT_GL_WIDTH + x] | 0xFF000000u; }

    std::vector<uint32_t> back;
};

// Channel by channel within one step of rounding.
::testing::AssertionResult tutNear(uint32_t actual, uint32_t expected) {
    // Shifts 0, 8 and 16 cover blue, green and red. The step of tolerance matters for the
    // darkening: half of 255 is 127.5, which may arrive as 0x7F or 0x80.
    for (int shift : {0, 8, 16}) {
        const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > 1)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(TutorialGlTest, DarkeningLeavesTheExplainedWindowAndThePageWindowOnTop) {
    for (bool redraw : {true, false}) {
        SCOPED_TRACE(redraw);
        GUISystem::resetForTests();
        TutorialManager::resetForTests();
        D3DInterface::getInstance().getTextureManager()->addTexture(solid(L"Co_White", 0xFFFFFFFFu).get());
        // Later windows lie over earlier ones. The sample points used below are (20, 20), where
        // only Board lies, (90, 90), the middle of Deck, and (400, 250), the middle of Box.
        top(L"Board", 0, 0, 640, 480, 0xFFFF0000u);
        top(L"Deck", 40, 40, 100, 100, 0xFF00FF00u);
        top(L"Box", 300, 200, 200, 100, 0xFF0000FFu);
        XMLNode root;
        ASSERT_TRUE(loadConfigText(root, std::wstring(LR"(<TUTORIAL><STRIP NAME="Help">
            <PAGE NAME="P" GUIWINDOW="Box" DARKEN_VALUE="0.5"><TUT_POINTS>
            <START GUIWINDOW="Deck" REDRAW=")") +
                                             (redraw ? L"1" : L"0") + LR"("/><GOAL OFFSET="600 20"/></TUT_POINTS></PAGE>
            </STRIP></TUTORIAL>)"));
        TutorialManager::getInstance()->load(root);
        ASSERT_NE(TutorialManager::getInstance()->startStrip(L"Help"), nullptr);
        drawGui();
        EXPECT_TRUE(tutNear(at(20, 20), 0xFF7F0000u));                         // the board, half dark
        // With REDRAW 0 Deck stays under the darkening and loses half its green, just as Board
        // loses half its red.
        EXPECT_TRUE(tutNear(at(90, 90), redraw ? 0xFF00FF00u : 0xFF007F00u));  // the explained window
        EXPECT_TRUE(tutNear(at(400, 250), 0xFF0000FFu));                       // the page window

        // Hidden, the page no longer darkens.
        TutorialManager::getInstance()->stopStrip();
        // The test does not clear between the two draws; the opaque, full-screen Board replaces
        // the dark pixels.
        drawGui();
        EXPECT_TRUE(tutNear(at(20, 20), 0xFFFF0000u));
        EXPECT_TRUE(tutNear(at(90, 90), 0xFF00FF00u));
    }
}

}  // namespace
