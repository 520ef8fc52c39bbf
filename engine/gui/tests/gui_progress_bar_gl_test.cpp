// A cut progress bar drawn on the engine's device and read back: the image
// is cut at the fraction, not squeezed into the filled part.

#include <cwchar>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/gui_system.h"
#include "engine/resources/textures/texture_2d.h"
#include "testing/gl_engine_device.h"

namespace {

using namespace Orvo;
namespace gfx = platform::gfx;

constexpr uint32_t PROGRESS_WIDTH = 640;
constexpr uint32_t PROGRESS_BLACK = 0xFF000000u;
constexpr uint32_t PROGRESS_GREY = 0xFF404040u;

class GuiProgressBarGlTest : public resourcetest::EngineDeviceTest {
protected:
    void TearDown() override {
        GUISystem::resetForTests();
        EngineDeviceTest::TearDown();
    }

    // Eight columns in four colours, two columns each.
    Ref<Texture2D> stripes(const uint32_t (&colours)[4]) {
        auto t = Ref<Texture2D>::adopt(new Texture2D());
        EXPECT_TRUE(t->create(8, 2, 1, 0, gfx::FMT_A8R8G8B8, gfx::POOL_MANAGED));
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 8; ++x) EXPECT_TRUE(t->writePixel(platform::math::Color(colours[x / 2]), x, y));
        return t;
    }

    // A 200 x 20 bar at (100, 100) with its value of 100.
    GUIProgressBar* bar(const std::wstring& type, float value) {
        const std::wstring text =
            LR"(<GUI><WINDOW NAME="Bar" TYPE="PROGRESSBAR"><WINDOW_PARAMS>
              <GUIRECT><POS_TL X_OFF="100" Y_OFF="100"/><SIZE X_OFF="200" Y_OFF="20"/></GUIRECT>
            </WINDOW_PARAMS><PROGRESSBAR_PARAMS MAX_WERT="100" CUT_TEXTURE="1" TYP=")" +
            type + L"\"/></WINDOW></GUI>";
        XMLNode root;
        EXPECT_TRUE(loadConfigText(root, text));
        GUISystem::getInstance()->load(root);
        auto* b = dynamic_cast<GUIProgressBar*>(GUISystem::getInstance()->findWindow(L"Bar"));
        EXPECT_NE(b, nullptr);
        if (!b) return nullptr;
        // The bar's own image is its clip shape and the unfilled look.
        b->getDrawOptions().texNormal = stripes({PROGRESS_GREY, PROGRESS_GREY, PROGRESS_GREY, PROGRESS_GREY});
        b->getProgressWindow()->getDrawOptions().texNormal =
            stripes({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
        b->setValue(value);
        return b;
    }

    void render(GUIWindow& root) {
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, PROGRESS_BLACK, 1.0f, 0);
        root.calcScreenRect();
        root.render(true);
        ASSERT_EQ(device->readPixels(*device->getBackBuffer(), back), 0);
    }
    uint32_t at(uint32_t x, uint32_t y) const { return back[size_t(y) * PROGRESS_WIDTH + x] | 0xFF000000u; }

    std::vector<uint32_t> back;
};

TEST_F(GuiProgressBarGlTest, TheCutImageShowsOnlyTheFilledShare) {
    // A quarter: the two red columns fill the first 50 pixels (sampled
    // between texel centres, where filtering cannot blend in a neighbour).
    GUIProgressBar* left = bar(L"LEFT_RIGHT", 25);
    ASSERT_NE(left, nullptr);
    render(*left);
    EXPECT_EQ(at(125, 110), 0xFFFF0000u);
    EXPECT_EQ(at(160, 110), PROGRESS_GREY);
    EXPECT_EQ(at(290, 110), PROGRESS_GREY);
    EXPECT_EQ(at(310, 110), PROGRESS_BLACK);
    GUISystem::resetForTests();

    // Three quarters from the right: green, blue, white over the last 150.
    GUIProgressBar* right = bar(L"RIGHT_LEFT", 75);
    ASSERT_NE(right, nullptr);
    render(*right);
    EXPECT_EQ(at(140, 110), PROGRESS_GREY);
    EXPECT_EQ(at(175, 110), 0xFF00FF00u);
    EXPECT_EQ(at(225, 110), 0xFF0000FFu);
    EXPECT_EQ(at(275, 110), 0xFFFFFFFFu);
}

// Drawing a bar leaves it and its filled part at rest, in each way of
// drawing it: a woken window would have the GUI step and stamp its whole
// tree at the next update, after every frame that shows the bar.
TEST_F(GuiProgressBarGlTest, DrawingABarLeavesItAtRest) {
    for (const wchar_t* type : {L"LEFT_RIGHT", L"MODULATE"}) {
        GUIProgressBar* b = bar(type, 40);
        ASSERT_NE(b, nullptr);
        render(*b);
        for (int i = 0; i < 30 && !b->isAtRest(); ++i) GUISystem::getInstance()->update(0.1);
        ASSERT_TRUE(b->isAtRest());
        // Frames as the game draws them, its windows placed already.
        b->render(true);
        b->render(true);
        EXPECT_TRUE(b->isAtRest()) << "drawn as " << std::string(type, type + std::wcslen(type));
        EXPECT_TRUE(b->getProgressWindow()->isAtRest());
        GUISystem::resetForTests();
    }
}

}  // namespace
