// Text as drawn, against golden pictures: one per path text takes to the
// screen (a device font, a style with an outline, a bitmap font). The pixel
// counts of the other font tests say that something was drawn; these say it
// looks as it did. See golden_image.h for regenerating the pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/tests/font_device_test.h"
#include "engine/resources/tests/golden_image.h"
#include "platform/gfx/text/text_layout.h"

namespace Orvo {
namespace {

class TextGoldenGlTest : public resourcetest::FontDeviceTest {};

TEST_F(TextGoldenGlTest, EachTextPathDrawsItsGoldenPicture) {
    XMLNode root;
    ASSERT_TRUE(loadConfigText(root,
                               LR"(<FONTS>
              <FONTSTYLE NAME="White"/>
              <FONTSTYLE NAME="Ring" COLOR_VG="FFFFFFFF" COLOR_HG="FFFF0000" DRAW_HG="1" SAMPLES="8" RINGS="2" RADIUS="2"/>
              <D3DXFONT NAME="Device" HEIGHT="24" SCALE_WITH_SCREEN="0"/>
              <BITMAPFONT NAME="Bitmap" FONT_NAME="Arial" HEIGHT="24" SCALE_WITH_SCREEN="0" CREATE_BITMAP_FONT_DATA="1">
                <CREATE_PARAMS SPACE="1"><RANGE START="32" END="122"/></CREATE_PARAMS>
              </BITMAPFONT>
            </FONTS>)"));
    fonts().loadFonts(root);
    fonts().createAllFonts();

    struct Case {
        const char* golden;
        const wchar_t* font;
        const wchar_t* style;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"text_device_font", L"Device", L"White", L"Golden Text 42"},
        {"text_outlined_style", L"Device", L"Ring", L"Outlined"},
        {"text_bitmap_font", L"Bitmap", L"White", L"Bitmap Text 42"},
    };
    const platform::gfx::Rect area{20, 20, 260, 64};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        device->clear(0, nullptr, platform::gfx::CLEAR_TARGET | platform::gfx::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        EngineSprites* sprites = D3DInterface::getInstance().getEngineSprites();
        ASSERT_TRUE(sprites->Begin(0x10));
        platform::gfx::Rect rect{area.left + 4, area.top + 4, area.right - 4, area.bottom - 4};
        fonts().drawTextWithStyleName(c.font, c.text, rect, 0, c.style);
        ASSERT_TRUE(sprites->End());
        std::vector<uint32_t> pixels;
        ASSERT_GE(device->readPixels(*device->getBackBuffer(), pixels), 0);
        const resourcetest::Picture picture =
            resourcetest::cropPicture(pixels, params->displayMode.width, uint32_t(area.left), uint32_t(area.top),
                                      uint32_t(area.width()), uint32_t(area.height()));
        EXPECT_TRUE(resourcetest::matchesGolden(c.golden, picture));
    }
}

}  // namespace
}  // namespace Orvo
