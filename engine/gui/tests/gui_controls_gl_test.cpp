// One .gui file with every control, its images and font on disk: loaded into
// the GUI system, drawn on the engine's device and driven by scripted mouse
// input, all headless.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_checkbox.h"
#include "engine/gui/controls/gui_frame.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/gui/controls/gui_slider.h"
#include "engine/gui/controls/gui_tooltip.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/tests/gui_folder_gl_support.h"
#include "engine/gui/tests/gui_test_support.h"
#include "engine/resources/fonts/font_interface.h"
#include "platform/gfx/image.h"
#include "platform/os/text.h"
#include "testing/gl_engine_device.h"

namespace {

using namespace Orvo;
namespace gfx = platform::gfx;

// Also the row length used to index the pixels read back, so it must equal the back buffer's
// width.
constexpr uint32_t CONTROLS_SCREEN_WIDTH = 640;
// Opaque colours with alpha in the top byte. pixel() forces that byte to FF, so these compare
// directly with what was read back.
constexpr uint32_t CONTROLS_BLACK = 0xFF000000u;
constexpr uint32_t CONTROLS_GREY = 0xFF404040u;
constexpr uint32_t CONTROLS_GREEN = 0xFF00FF00u;

// The tests below address the controls by fixed screen points, so a rectangle moved here must be
// moved there too. Deal covers 10 to 110 by 50 to 90 and is clicked at (50, 70), Sound covers 120
// to 150 by 50 to 80 and is clicked at (135, 65). The windows do not overlap, and the lower right
// corner is left empty for the tests that need the pointer over nothing.
const wchar_t* const CONTROLS_GUI =
    LR"(<GUI>
    <TEXTURE_2DFILES><TEXTURE_2D_FILE FILENAME="controls.tex"/></TEXTURE_2DFILES>
    <WINDOW NAME="Title" TYPE="LABEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="10" Y_OFF="10"/><SIZE X_OFF="200" Y_OFF="30"/></GUIRECT></WINDOW_PARAMS>
        <LABEL_PARAMS TEXT="Brannik"/></WINDOW>
    <WINDOW NAME="Deal" TYPE="BUTTON"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="10" Y_OFF="50"/><SIZE X_OFF="100" Y_OFF="40"/></GUIRECT>
        <DRAWOPTIONS TEX_NORMAL="GREY"/><TOOLTIP TEXT="Deal the cards"/></WINDOW_PARAMS>
        <BUTTON_PARAMS><LABEL_PARAMS TEXT="Deal"/></BUTTON_PARAMS></WINDOW>
    <WINDOW NAME="Sound" TYPE="CHECKBOX_BUTTON"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="120" Y_OFF="50"/><SIZE X_OFF="30" Y_OFF="30"/></GUIRECT></WINDOW_PARAMS>
        <CHECKBOX_BUTTON_PARAMS/></WINDOW>
    <WINDOW NAME="Music" TYPE="CHECKBOX"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="160" Y_OFF="50"/><SIZE X_OFF="200" Y_OFF="30"/></GUIRECT></WINDOW_PARAMS>
        <CHECKBOX_PARAMS><CHECKBOX_BUTTON_PARAMS/><LABEL_PARAMS TEXT="Music"/></CHECKBOX_PARAMS></WINDOW>
    <WINDOW NAME="Box" TYPE="FRAME"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="380" Y_OFF="10"/><SIZE X_OFF="100" Y_OFF="80"/></GUIRECT></WINDOW_PARAMS></WINDOW>
    <WINDOW NAME="Bar" TYPE="PROGRESSBAR"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="10" Y_OFF="220"/><SIZE X_OFF="200" Y_OFF="20"/></GUIRECT>
        <DRAWOPTIONS TEX_NORMAL="GREY"/></WINDOW_PARAMS>
        <PROGRESSBAR_PARAMS MAX_WERT="100" AKT_WERT="25" CUT_TEXTURE="1" TYP="LEFT_RIGHT">
            <TEXTURES_2D_PROGRESS TEX_NORMAL="GREEN"/></PROGRESSBAR_PARAMS></WINDOW>
    <WINDOW NAME="Panel" TYPE="SCROLL_PANEL"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="300" Y_OFF="100"/><SIZE X_OFF="200" Y_OFF="200"/></GUIRECT></WINDOW_PARAMS>
        <SCROLL_PANEL_PARAMS SIZE_ABSOLUT="20" VERTICAL_SCROLL="1"/></WINDOW>
    <WINDOW NAME="Volume" TYPE="SLIDER"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="10" Y_OFF="320"/><SIZE X_OFF="220" Y_OFF="20"/></GUIRECT></WINDOW_PARAMS>
        <SLIDER_PARAMS><SLIDER_AUSSEN NAME="Track"><WINDOW_PARAMS><GUIRECT><POS_TL/><SIZE X_REL="1" Y_REL="1"/>
            </GUIRECT></WINDOW_PARAMS></SLIDER_AUSSEN><SLIDER_INNEN NAME="Knob"><WINDOW_PARAMS>
            <GUIRECT><POS_TL/><SIZE X_OFF="20" Y_OFF="20"/></GUIRECT><DRAWOPTIONS TEX_NORMAL="GREEN"/>
            </WINDOW_PARAMS></SLIDER_INNEN></SLIDER_PARAMS></WINDOW>
    <WINDOW NAME="Tip" TYPE="TOOLTIP"><WINDOW_PARAMS>
        <OPTIONS INPUT_IGNORE="3"/>
        <GUIRECT><POS_TL X_OFF="400" Y_OFF="400"/><SIZE X_OFF="10" Y_OFF="10"/></GUIRECT>
        <ANIMATION_GOAL NAME="AN" SPEED="0" INTERPOLATE_GUIRECTS="0">
            <DRAWOPTIONS ALPHA="1"/><OPTIONS VISIBLE="1" INPUT_IGNORE="3"/></ANIMATION_GOAL>
        <ANIMATION_GOAL NAME="AUS" SPEED="0" INTERPOLATE_GUIRECTS="0">
            <DRAWOPTIONS ALPHA="0"/><OPTIONS VISIBLE="0" INPUT_IGNORE="3"/></ANIMATION_GOAL></WINDOW_PARAMS>
        <WINDOW NAME="TipLabel" TYPE="LABEL"><WINDOW_PARAMS><MAX_SIZE X_REL="-1" Y_REL="-1"/></WINDOW_PARAMS></WINDOW>
        <TOOLTIP_PARAMS LABEL="TipLabel"/></WINDOW>
</GUI>)";

// Writes the images, the texture list and the GUI description into the test's folder, then loads
// the description as a program would, from the file. Tests draw a frame into back and look at
// single pixels, or send mouse states straight to the GUI system.
class GuiControlsGlTest : public guitest::GuiFolderGlTest {
protected:
    GuiControlsGlTest() : GuiFolderGlTest("orvo-controls") {}

    void SetUp() override {
        GuiFolderGlTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so it has to be
        // asked for here before the device or folder is used. The same goes for the font call
        // below.
        if (HasFatalFailure()) return;
        useDefaultDeviceFont();
        if (HasFatalFailure()) return;

        // The files go from the inside out: the description names controls.tex, and that names the
        // two images, so all of them must be on disk before the load.
        writePng("grey.png", CONTROLS_GREY);
        writePng("green.png", CONTROLS_GREEN);
        std::ofstream(folder / "controls.tex", std::ios::binary) << R"(<TEXTURES>
            <TEXTUR2D NAME="GREY"><FILE FILENAME="grey.png"/></TEXTUR2D>
            <TEXTUR2D NAME="GREEN"><FILE FILENAME="green.png"/></TEXTUR2D></TEXTURES>)";
        // The description is a wide literal and is stored as UTF-8.
        std::ofstream(folder / "controls.gui", std::ios::binary) << platform::os::wideToUtf8(CONTROLS_GUI);
        XMLNode root;
        ASSERT_TRUE(loadConfig(root, L"controls.gui", CONFIG_SOURCE_FILE));
        gui().load(root);
    }
    void TearDown() override {
        // Windows go first, then fonts, and the base class with the device last, so that nothing
        // is released after what it was made from.
        GUISystem::resetForTests();
        D3DXFontInterface::resetForTests();
        GuiFolderGlTest::TearDown();
    }

    static GUISystem& gui() { return *GUISystem::getInstance(); }

    template <class T>
    static T* control(const std::wstring& name) {
        // Null when the name is unknown or belongs to another kind of control.
        return dynamic_cast<T*>(gui().findWindow(name));
    }

    void drawControls() {
        // Colour, depth and stencil are all cleared, so one frame cannot show through in the next
        // when a test draws several times.
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, CONTROLS_BLACK, 1.0f, 0);
        gui().draw();
        // The read returns 0 on success and replaces the earlier frame in back. Calls to pixel()
        // are meaningful after this alone.
        ASSERT_EQ(device->readPixels(*device->getBackBuffer(), back), 0);
    }
    // Row by row, without a bounds check: x must stay below 640 and y below the height. Alpha is
    // overwritten because the comparison is about colour.
    uint32_t pixel(uint32_t x, uint32_t y) const { return back[size_t(y) * CONTROLS_SCREEN_WIDTH + x] | 0xFF000000u; }
    // Pixels other than black inside [x0, x1) x [y0, y1).
    uint32_t litIn(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const {
        uint32_t lit = 0;
        // The upper bounds are left out, so a control's position and position plus size can be
        // passed as they are.
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) lit += pixel(x, y) != CONTROLS_BLACK;
        return lit;
    }

    // The mouse at (x, y), the left button held or not.
    static MouseState mouse(float x, float y, bool leftHeld = false) {
        MouseState state = guitest::mouseAt(x, y);
        // The position is given a second time as a fraction of the 640 x 480 screen; both forms
        // must agree.
        state.normX = x / 640.0f;
        state.normY = y / 480.0f;
        state.setSwapSetting(0);
        // The high bit of the button's byte marks it as held.
        state.raw.buttons[0] = leftHeld ? 0x80 : 0;
        return state;
    }
    static void clickAt(float x, float y) {
        MouseState up = mouse(x, y), down = mouse(x, y, true);
        // The move puts the pointer over the target before the press. The update between press and
        // release lets a tenth of a second pass, so the button is held across a frame as with a
        // real click.
        gui().mouseMove(up, OrvoAchse::X_PLUS);
        gui().mouseDown(down, 0);
        gui().update(0.1);
        gui().mouseUp(up, 0);
    }
    static void center(const GUIWindow& w, float& x, float& y) {
        const FRect r = w.getScreenRect();
        x = (r.x_min + r.x_max) / 2;
        y = (r.y_min + r.y_max) / 2;
    }

    std::vector<uint32_t> back;
};

TEST_F(GuiControlsGlTest, EveryControlLoadsFromOneFileAndDraws) {
    ASSERT_NE(control<GUILabel>(L"Title"), nullptr);
    ASSERT_NE(control<GUIButton>(L"Deal"), nullptr);
    ASSERT_NE(control<GUICheckboxButton>(L"Sound"), nullptr);
    ASSERT_NE(control<GUICheckbox>(L"Music"), nullptr);
    ASSERT_NE(control<GUIFrame>(L"Box"), nullptr);
    ASSERT_NE(control<GUIProgressBar>(L"Bar"), nullptr);
    ASSERT_NE(control<GUIScrollPanel>(L"Panel"), nullptr);
    ASSERT_NE(control<GUISlider>(L"Volume"), nullptr);
    ASSERT_NE(control<GUITooltip>(L"Tip"), nullptr);

    drawControls();
    // A threshold instead of an exact count, so the check does not hang on the font's exact
    // shapes.
    EXPECT_GT(litIn(10, 10, 210, 40), 20u);   // the title's glyphs
    EXPECT_EQ(pixel(15, 55), CONTROLS_GREY);  // the button's image
    // A quarter of the bar is filled: its green image is cut there.
    EXPECT_EQ(pixel(30, 230), CONTROLS_GREEN);
    // The bar runs from x 10 to 210. At 25 of 100 it is filled for 50 pixels, up to 60, so 30 is
    // green and 150 still shows the grey background; 215 lies past its right end.
    EXPECT_EQ(pixel(150, 230), CONTROLS_GREY);
    EXPECT_EQ(pixel(215, 230), CONTROLS_BLACK);

    // Now 150 pixels are filled, up to x 160: the point at 150 changes to green while 200 stays
    // grey.
    control<GUIProgressBar>(L"Bar")->setValue(75);  // present: asserted above
    drawControls();
    EXPECT_EQ(pixel(150, 230), CONTROLS_GREEN);
    EXPECT_EQ(pixel(200, 230), CONTROLS_GREY);
}

TEST_F(GuiControlsGlTest, ScriptedMouseDrivesTheControls) {
    GUIButton* deal = control<GUIButton>(L"Deal");
    GUICheckboxButton* sound = control<GUICheckboxButton>(L"Sound");
    GUICheckbox* music = control<GUICheckbox>(L"Music");
    GUISlider* volume = control<GUISlider>(L"Volume");
    GUIScrollPanel* panel = control<GUIScrollPanel>(L"Panel");
    ASSERT_TRUE(deal && sound && music && volume && panel);

    guitest::Recorder recorder;
    recorder.watch(*deal);
    clickAt(50, 70);
    EXPECT_NE(std::find(recorder.events.begin(), recorder.events.end(), "leftClicked Deal"), recorder.events.end());

    // Compared with the state found here, so the test does not depend on what the description sets
    // as the default.
    const bool soundBefore = sound->isChecked();
    clickAt(135, 65);
    EXPECT_NE(sound->isChecked(), soundBefore);
    clickAt(135, 65);
    EXPECT_EQ(sound->isChecked(), soundBefore);

    float x = 0, y = 0;
    // The position of the box inside the control follows from its layout, so it is asked for
    // instead of written down.
    center(*music->getButton(), x, y);
    const bool musicBefore = music->getButton()->isChecked();
    clickAt(x, y);
    EXPECT_NE(music->getButton()->isChecked(), musicBefore);

    // Dragging the knob from the track's start to 100 pixels along it.
    const float valueBefore = volume->getValue();
    // The knob is taken at its centre and the pointer goes 60 pixels to the right with the button
    // held; the release happens at the new place.
    center(*volume->getKnob(), x, y);
    MouseState hover = mouse(x, y), held = mouse(x, y, true), moved = mouse(x + 60, y, true);
    gui().mouseMove(hover, OrvoAchse::X_PLUS);
    gui().mouseDown(held, 0);
    gui().mouseMove(moved, OrvoAchse::X_PLUS);
    gui().mouseUp(moved, 0);
    EXPECT_NE(volume->getValue(), valueBefore);
    // The track is 220 wide and the knob 20, which leaves 200 pixels of travel. The knob's
    // distance from the track's start must be the value's share of the range times 200; a share of
    // 0.3 stands for 60 pixels.
    EXPECT_NEAR(volume->getKnob()->getScreenRect().x_min - volume->getTrack()->getScreenRect().x_min,
                (volume->getValue() - volume->getMin()) / (volume->getMax() - volume->getMin()) * 200.0f, 1e-3);

    // The wheel over a panel taller than it shows scrolls its content.
    std::vector<Ref<GUIWindow>> items;
    // Five items of 100 pixels make 500, more than the panel's 200, so there is something to
    // scroll. The references in items keep the windows valid for the test.
    for (int i = 0; i < 5; ++i) {
        items.push_back(guitest::makeWindow(L"PanelItem" + std::to_wstring(i), 0, 100.0f * i, 100, 100));
        panel->addChild(items.back().get());
    }
    const float top = items[0]->getScreenRect().y_min;
    MouseState over = mouse(350, 150);
    // The pointer has to be over the panel first; the wheel step then comes as a move at the same
    // place on the wheel axis.
    gui().mouseMove(over, OrvoAchse::X_PLUS);
    gui().mouseMove(over, OrvoAchse::WHEEL_MINUS);
    // Turning this way moves the content up, which means a smaller y on the screen.
    EXPECT_LT(items[0]->getScreenRect().y_min, top);
}

TEST_F(GuiControlsGlTest, TheTooltipShowsAfterItsDelayOverAWindowWithATip) {
    GUITooltip* tip = control<GUITooltip>(L"Tip");
    ASSERT_NE(tip, nullptr);
    MouseState onDeal = mouse(50, 70);
    gui().mouseMove(onDeal, OrvoAchse::X_PLUS);
    // The delay lies between the two checks: after 0.2 seconds nothing may show yet, after 1.2
    // seconds in all the tip must be there.
    gui().update(0.2);
    EXPECT_FALSE(tip->isShown());
    gui().update(1.0);
    EXPECT_TRUE(tip->isShown());
    // The text belongs to the hovered button and is put into the tip's own label, which the
    // description leaves without one.
    EXPECT_EQ(tip->getLabel()->getText(), L"Deal the cards");

    // Over a window without a tip it goes.
    MouseState elsewhere = mouse(600, 450);
    // This point is outside all the windows of the description, so nothing under the pointer
    // offers a tip.
    gui().mouseMove(elsewhere, OrvoAchse::X_PLUS);
    gui().update(2.0);
    EXPECT_FALSE(tip->isShown());
}

// Drawing reads the windows without waking them: after a frame of every
// control the trees at rest stay at rest, so the next update neither steps
// nor stamps them.
TEST_F(GuiControlsGlTest, DrawingLeavesTheRestingControlsAtRest) {
    // Parked in the empty corner, so that neither hovering nor a pending tooltip keeps a window
    // busy.
    MouseState away = mouse(630.0f, 470.0f);
    gui().mouseMove(away, OrvoAchse::X_PLUS);
    // Returns names rather than a count, so a failure prints which windows were still awake.
    const auto awake = [] {
        std::vector<std::string> names;
        GUIWindowList tops;
        gui().getTopLevelWindows(tops);
        for (const GUIWindow* w : tops)
            if (!w->isAtRest()) names.push_back(platform::os::wideToUtf8(w->getName()));
        return names;
    };
    drawControls();
    // Settles for at most 100 steps of 0.1, ten seconds of GUI time, so a window that does not
    // come to rest fails the test instead of hanging it.
    for (int i = 0; i < 100 && !awake().empty(); ++i) gui().update(0.1);
    // The precondition of the real check: if something were awake already, the last comparison
    // would say nothing about drawing.
    ASSERT_EQ(awake(), std::vector<std::string>{});
    // No update runs between these frames and the check, so a window found awake was woken by
    // drawing.
    drawControls();
    drawControls();
    EXPECT_EQ(awake(), std::vector<std::string>{});
}

}  // namespace
