// A wrapped, vertically centred label drawn with a real font on the engine's
// device, read back from the back buffer.

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/gui/tests/gui_caption_test_support.h"
#include "testing/gl_engine_device.h"

namespace {

using namespace Orvo;
namespace gfx = platform::gfx;

// Text drawing here needs a live device and a loaded font, so the fixture builds one 16-high font
// named default on top of the device set up by the base class.
class LabelGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function, so without this
        // check the font code would run on a device that failed to start.
        if (HasFatalFailure()) return;
        // The font interface is a singleton that outlives a test, so fonts left by an earlier one
        // are dropped before loading.
        D3DXFontInterface::resetForTests();
        XMLNode root;
        ASSERT_TRUE(loadConfigText(root,
                                   L"<FONTS><D3DXFONT NAME=\"default\" HEIGHT=\"16\" SCALE_WITH_SCREEN=\"0\"/>"
                                   L"</FONTS>"));
        D3DXFontInterface::getInstance()->loadFonts(root);
        D3DXFontInterface::getInstance()->createAllFonts();
    }
    void TearDown() override {
        // Fonts go before the device they were created on, the reverse of the order in SetUp.
        D3DXFontInterface::resetForTests();
        EngineDeviceTest::TearDown();
    }
};

TEST_F(LabelGlTest, WrappedCentredTextStaysInsideItsRectangle) {
    constexpr int32_t left = 100, top = 100, size = 140;
    Ref<GUILabel> label = captiontest::labelAt(left, top, size, size);
    label->setText(L"several words that cannot share one line here");

    gfx::Rect measured;
    label->getTextRect(measured);
    ASSERT_GT(measured.bottom - measured.top, 32);  // at least two lines

    // Clearing to opaque black means that a pixel with any colour bits was drawn by the label; the
    // loop masks the alpha byte off for the same reason.
    device->clear(0, nullptr, gfx::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    label->render(true);
    std::vector<uint32_t> pixels;
    ASSERT_GE(device->readPixels(*device->getBackBuffer(), pixels), 0);
    const int32_t width = static_cast<int32_t>(params->displayMode.width);
    // The start values are inverted so that the first lit pixel sets both. If nothing is lit, maxY
    // - minY is hugely negative and the height check fails as well.
    int32_t minY = 1 << 30, maxY = -1;
    uint32_t lit = 0, astray = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if ((pixels[i] & 0xFFFFFFu) == 0) continue;
        // Pixels are stored row by row: at a width of 640, index 64100 is x 100, y 100.
        const int32_t x = static_cast<int32_t>(i) % width, y = static_cast<int32_t>(i) / width;
        if (x < left || x >= left + size || y < top || y >= top + size) {
            ++astray;
            continue;
        }
        ++lit;
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    EXPECT_GT(lit, 100u);
    EXPECT_EQ(astray, 0u);
    // Several lines, centred as a block: the margins above and below match
    // within a line.
    EXPECT_GT(maxY - minY, 24);
    // The last row inside the rectangle is 100 + 140 - 1 = 239, so text on rows 120 to 220 has
    // margins of 20 and 19.
    EXPECT_NEAR(minY - top, top + size - 1 - maxY, 16);
}

}  // namespace
