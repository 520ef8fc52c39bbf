// A .gui file with its texture description and images on disk: loaded into
// the GUI system, drawn with clipping on the engine's device, and answering
// the mouse, all headless.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/tests/gui_test_support.h"
#include "engine/resources/textures/texture_2d.h"
#include "platform/gfx/image.h"
#include "platform/os/text.h"
#include "engine/gui/tests/gui_folder_gl_support.h"
#include "testing/gl_engine_device.h"

namespace {

using namespace Orvo;
namespace gfx = platform::gfx;

// Row length of the back buffer in pixels, needed to turn a point into an index into the read-back
// data.
constexpr uint32_t SCREEN_WIDTH = 640;
constexpr uint32_t CLEARED_BLACK = 0xFF000000u;

class GuiDescriptionGlTest : public guitest::GuiFolderGlTest {
protected:
    GuiDescriptionGlTest() : GuiFolderGlTest("orvo-gui") {}
};

TEST_F(GuiDescriptionGlTest, ALoadedDescriptionDrawsClippedAndAnswersTheMouse) {
    // Textures are linked by name in steps: panel.gui names gui.tex, gui.tex maps RED and GREEN to
    // the images, and the windows use those names. All the files must exist before the load below.
    writePng("red.png", 0xFFFF0000u);
    writePng("green.png", 0xFF00FF00u);
    write("gui.tex",
          LR"(<TEXTURES>
        <TEXTUR2D NAME="RED"><FILE FILENAME="red.png"/></TEXTUR2D>
        <TEXTUR2D NAME="GREEN"><FILE FILENAME="green.png"/></TEXTUR2D>
    </TEXTURES>)");
    // INNER has no texture of its own and gets GREEN only through VORLAGE_POST, where the word
    // TEXTURES selects what is copied.
    write("panel.gui",
          LR"(<GUI>
    <TEXTURE_2DFILES><TEXTURE_2D_FILE FILENAME="gui.tex"/></TEXTURE_2DFILES>
    <VORLAGEN>
        <WINDOW NAME="GreenTpl"><WINDOW_PARAMS><DRAWOPTIONS TEX_NORMAL="GREEN"/></WINDOW_PARAMS></WINDOW>
    </VORLAGEN>
    <WINDOW NAME="PANEL">
        <WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="100" Y_OFF="100"/><POS_BR X_OFF="200" Y_OFF="200"/></GUIRECT>
            <OPTIONS DRAW_IN_CLIENT_ONLY="1"/>
            <DRAWOPTIONS TEX_NORMAL="RED"/>
        </WINDOW_PARAMS>
        <WINDOW NAME="INNER" VORLAGE_POST="GreenTpl TEXTURES">
            <WINDOW_PARAMS><GUIRECT><POS_TL X_OFF="50" Y_OFF="50"/><SIZE X_OFF="100" Y_OFF="100"/></GUIRECT></WINDOW_PARAMS>
        </WINDOW>
    </WINDOW>
    </GUI>)");

    XMLNode root;
    ASSERT_TRUE(loadConfig(root, L"panel.gui", CONFIG_SOURCE_FILE));
    GUISystem& gui = *GUISystem::getInstance();
    gui.load(root);
    GUIWindow* panel = gui.findWindow(L"PANEL");
    GUIWindow* inner = gui.findWindow(L"INNER");
    ASSERT_TRUE(panel && inner);
    ASSERT_TRUE(inner->getDrawOptions().texNormal);
    // INNER's offsets count from PANEL's top left corner: 100 + 50 = 150, and 150 + 100 = 250 on
    // both axes.
    EXPECT_EQ(inner->getScreenRect(), FRect(150, 150, 250, 250));

    device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_STENCIL, CLEARED_BLACK, 1.0f, 0);
    gui.draw();
    std::vector<uint32_t> back;
    ASSERT_EQ(device->readPixels(*device->getBackBuffer(), back), 0);
    // Alpha is forced to opaque so that only the colour is compared. Point (120, 120) is index 120
    // * 640 + 120 = 76920.
    auto at = [&](uint32_t x, uint32_t y) { return back[size_t(y) * SCREEN_WIDTH + x] | 0xFF000000u; };
    // Three points on the diagonal: 120 lies in PANEL alone, 175 in both windows, and 225 in INNER
    // but past PANEL's edge at 200.
    EXPECT_EQ(at(120, 120), 0xFFFF0000u);
    EXPECT_EQ(at(175, 175), 0xFF00FF00u);
    EXPECT_EQ(at(225, 225), CLEARED_BLACK);  // the part of INNER outside PANEL is cut

    guitest::Recorder recorder;
    // Only INNER is watched, though (175, 175) also lies in PANEL.
    recorder.watch(*inner);
    MouseState onInner = guitest::mouseAt(175, 175);
    gui.mouseMove(onInner, 0);
    gui.mouseDown(onInner, 0);
    gui.update(0.1);
    gui.mouseUp(onInner, 0);
    // The whole list is compared, so order counts: the click is reported before the release.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"entered INNER", "leftPressed INNER true", "leftClicked INNER",
                                                         "leftReleased INNER true"}));
}

}  // namespace
