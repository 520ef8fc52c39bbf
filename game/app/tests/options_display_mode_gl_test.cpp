// The options show the display mode the player sees and keep it: the real
// program on the shipped archive, started for the first time on a
// 1280 x 800 desktop, fills the screen at the desktop's own mode (it used
// to draw a 1024 x 768 picture into the full screen and show that), and
// the options read it back as such, with no refresh rate of 0; leaving
// them changes nothing; a smaller mode the player chooses is the one the
// program then draws at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_slider.h"
#include "engine/runtime/d3d_interface.h"
#include "game/app/tests/shipped_run_support.h"
#include "platform/os/text.h"
#include "platform/window/window.h"

namespace {

class OptionsDisplayModeGlTest : public shippedrun::ShippedRunGlTest {
protected:
    void TearDown() override {
        platform::window::setDesktopSizeOverride(std::nullopt);
        ShippedRunGlTest::TearDown();
    }

    static Orvo::GUISlider* resolutionSlider() { return dynamic_cast<Orvo::GUISlider*>(find(L"AufloesungSlider")); }
    static std::string resolutionText() {
        Orvo::GUISlider* slider = resolutionSlider();
        auto* label = slider != nullptr ? dynamic_cast<Orvo::GUILabel*>(slider->getLabel()) : nullptr;
        return label != nullptr ? platform::os::wideToUtf8(label->getText()) : "(missing)";
    }
    static uint32_t backBufferHeight() {
        platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
        return device != nullptr ? device->getBackBuffer()->height() : 0u;
    }
    void openOptions() {
        clickOn(L"HM_Optionen");
        frames(40);
        ASSERT_EQ(activeMenu(), "OPTIONENMENU");
    }
};

TEST_F(OptionsDisplayModeGlTest, TheOptionsShowAndKeepTheModeOfA1280x800ScreenAndGiveTheChosenOne) {
    platform::window::setDesktopSizeOverride(platform::window::Size{1280, 800});
    // The first start: no configuration yet.
    std::filesystem::remove(userFolder() / "config.cfg");
    startAsNewPlayer();
    if (HasFatalFailure()) return;
    EXPECT_EQ(backBufferWidth(), 1280u) << "the full screen is drawn at the screen's own size";
    EXPECT_EQ(backBufferHeight(), 800u);

    openOptions();
    if (HasFatalFailure()) return;
    const std::string shown = resolutionText();
    EXPECT_EQ(shown.rfind("1280x800", 0), 0u) << shown;
    EXPECT_EQ(shown.find(" 0 Hz"), std::string::npos) << shown;

    // Left untouched: no confirmation, the mode stays.
    clickOn(L"O_Back");
    frames(40);
    EXPECT_EQ(activeMenu(), "HAUPTMENU");
    EXPECT_EQ(backBufferWidth(), 1280u);
    EXPECT_EQ(backBufferHeight(), 800u);

    // The player moves the slider to 1024 x 768, leaves and keeps it.
    openOptions();
    if (HasFatalFailure()) return;
    Orvo::GUISlider* slider = resolutionSlider();
    ASSERT_NE(slider, nullptr);
    const std::vector<Orvo::DisplayMode>& modes = Orvo::D3DInterface::getInstance().getDisplayModes();
    size_t small = modes.size();
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i].width == 1024 && modes[i].height == 768) small = i;
    ASSERT_LT(small, modes.size()) << "1024 x 768 is offered";
    slider->setValue(static_cast<float>(small));
    frames(5);
    EXPECT_EQ(resolutionText().rfind("1024x768", 0), 0u) << resolutionText();
    clickOn(L"O_Back");
    frames(40);
    ASSERT_EQ(activeMenu(), "USE_SETTINGS_MENU");
    clickOn(L"US_OK");
    frames(40);
    EXPECT_EQ(activeMenu(), "HAUPTMENU");
    EXPECT_EQ(backBufferWidth(), 1024u) << "the chosen mode is given";
    EXPECT_EQ(backBufferHeight(), 768u);
    openOptions();
    if (HasFatalFailure()) return;
    EXPECT_EQ(resolutionText().rfind("1024x768", 0), 0u) << resolutionText();
}

}  // namespace
