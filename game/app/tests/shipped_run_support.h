#pragma once
// The real program on the shipped archive, driven as a player drives it:
// its clock runs with the steps from a fixed start, the mouse and the keys
// reach it through its input handlers, and each frame it draws can be read
// back from the back buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/ingame_test_support.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "platform/gfx/device.h"
#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layout.h"
#include "platform/os/clock.h"
#include "platform/os/text.h"

namespace shippedrun {

// The program's clock when the run begins, and one step of it, in
// milliseconds.
constexpr uint32_t SHIPPED_RUN_START_TICKS = 5000000;
constexpr uint32_t SHIPPED_RUN_STEP_MS = 50;

class ShippedRunGlTest : public ingametest::IngameGlTest {
protected:
    void SetUp() override {
        IngameGlTest::SetUp();
        if (!useOnlyTheShippedArchive()) GTEST_SKIP() << "no built archive";
        platform::input::setSessionKeyboardLayout(platform::input::KeyboardLayout::builtInUs());
    }

    // The program started; from here its clock runs with the steps.
    void start() {
        startProgram();
        ticks_ = SHIPPED_RUN_START_TICKS;
        platform::os::setTickSource([this] { return ticks_; });
        Orvo::OrvoEngine::getInstance()->getPerfTimer()->update();
    }

    // One pass of the program's update with the engine clock moved on.
    void frame() {
        ticks_ += SHIPPED_RUN_STEP_MS;
        Orvo::OrvoEngine::getInstance()->getPerfTimer()->update();
        program().update();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    static std::string activeMenu() {
        const Orvo::GUIMenuN* menu = Orvo::GUIMenuManagerN::getInstance()->getActiveMenu();
        return menu != nullptr ? platform::os::wideToUtf8(menu->getName()) : std::string("-");
    }

    void mouseAt(float x, float y) {
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.lastDeltaX = x - mouse.pixelX;
        mouse.lastDeltaY = y - mouse.pixelY;
        mouse.pixelX = x;
        mouse.pixelY = y;
        program().onMouseAxis(mouse, Orvo::X_MOVED);
    }
    // The left button's state as the device reports it, then its signal.
    void pressMouse() {
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.raw.buttons[0] = 0x80;
        program().onMouseButtonDown(mouse, Orvo::MOUSE_LEFT);
    }
    void releaseMouse() {
        Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
        mouse.raw.buttons[0] = 0;
        program().onMouseButtonUp(mouse, Orvo::MOUSE_LEFT);
    }
    void clickAt(float x, float y) {
        mouseAt(x, y);
        frame();
        pressMouse();
        frame();
        releaseMouse();
        frame();
    }
    // A left click on the middle of the named window.
    void clickOn(const wchar_t* name) {
        Orvo::GUIWindow* target = find(name);
        ASSERT_NE(target, nullptr) << platform::os::wideToUtf8(name);
        const Orvo::FRect rect = target->getScreenRect();
        clickAt((rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f);
    }

    // A key pressed and let go: the keyboard's state, its pressed signal
    // (the menu links follow it) and the program's key handler.
    void typeKey(unsigned char code) {
        Orvo::KeyState& keys = Orvo::DirectInputInterface::getDirectInputState().keyState;
        keys.keys[code] = 0x80;
        keys.newlyPressed[code] = 1;
        keys.onKeyPressed(keys, code);
        program().onKeyDown(keys, code);
        keys.keys[code] = 0;
        keys.newlyPressed[code] = 0;
        frame();
    }

    // The window is on the screen: it and every window above it are
    // visible, with all but no transparency.
    static bool seen(const Orvo::GUIWindow* w) {
        if (w == nullptr || w->getAbsoluteAlpha() <= 0.99f) return false;
        for (const Orvo::GUIWindow* up = w; up != nullptr; up = up->getParent())
            if (!up->getOptions().visible) return false;
        return true;
    }

    // The game tutorials and story pages shown over the menus, read to
    // their end as a player does.
    void readOverlays() {
        for (int page = 0; page < 40 && activeMenu() == "TUTORIALMENU"; ++page) {
            frames(30);
            if (seen(find(L"T_WEITER"))) {
                clickOn(L"T_WEITER");
            } else if (seen(find(L"T_END_STORY_CLICK"))) {
                clickOn(L"T_END_STORY_CLICK");
            } else {
                clickOn(L"T_STORY_CLICK");
            }
        }
        frames(30);
        EXPECT_NE(activeMenu(), "TUTORIALMENU");
    }

    // The goal a window moves to or rests in.
    static std::wstring goalOf(const wchar_t* name) {
        const Orvo::GUIWindow* w = find(name);
        return w != nullptr ? w->getTargetGoal().name : L"(missing)";
    }
    // The text of a label, or of a button's label.
    static std::wstring labelText(const wchar_t* name) {
        Orvo::GUIWindow* window = find(name);
        auto* label = dynamic_cast<Orvo::GUILabel*>(window);
        if (auto* button = dynamic_cast<Orvo::GUIButton*>(window)) label = button->getLabel();
        return label != nullptr ? label->getText() : L"(missing)";
    }

    // The first start as far as the main menu (in the language, when one is
    // given): a profile with the typed name "lena", every page shown over
    // the menus read.
    void startAsNewPlayer(const std::string& language = {}) {
        start();
        if (!language.empty()) {
            Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
            ASSERT_NE(texts, nullptr);
            ASSERT_TRUE(texts->setLanguage(platform::os::utf8ToWide(language))) << language;
        }
        ASSERT_EQ(activeMenu(), "STARTMENU");
        clickOn(L"S_StartScreen");
        frames(40);
        ASSERT_EQ(activeMenu(), "NEUESPROFIL");
        for (const uint8_t key :
             {platform::input::DIK_L, platform::input::DIK_E, platform::input::DIK_N, platform::input::DIK_A}) {
            typeKey(key);
        }
        readOverlays();
        clickOn(L"NP_OKButton");
        readOverlays();
        ASSERT_NE(Solitaire::ProfilManager::getInstance().getActiveProfil(), nullptr);
        ASSERT_EQ(activeMenu(), "HAUPTMENU");
    }

    // The campaign map opened from the main menu with the first chapter's
    // building (and its level buttons) in place.
    void openCampaignMap() {
        clickOn(L"HM_Kampagne");
        frames(40);
        readOverlays();
        ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
        Solitaire::Profil& player = *Solitaire::ProfilManager::getInstance().getActiveProfil();
        if (!player.isUnlocked(L"BUILDING_00")) {
            player.addUnlock(L"BUILDING_00", false);
            program().refreshCampaignProgress();
            frames(40);
        }
    }

    // The back buffer after the program drew a frame (0xAARRGGBB, row 0
    // on top).
    std::vector<uint32_t> drawn() {
        program().render();
        platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
        std::vector<uint32_t> pixels;
        EXPECT_NE(device, nullptr);
        if (device != nullptr) {
            EXPECT_EQ(device->readPixels(*device->getBackBuffer(), pixels), 0);
        }
        return pixels;
    }
    static uint32_t backBufferWidth() {
        platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
        return device != nullptr ? device->getBackBuffer()->width() : 0u;
    }

    // Two colours differ by more than the tolerance in a channel.
    static bool farApart(uint32_t a, uint32_t b, int tolerance) {
        for (int shift = 0; shift < 24; shift += 8) {
            if (std::abs(int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu)) > tolerance) return true;
        }
        return false;
    }
    // The pixels of the rectangle that differ from the colour.
    static size_t differingIn(const std::vector<uint32_t>& pixels, uint32_t width, const Orvo::FRect& rect,
                              uint32_t colour, int tolerance) {
        size_t count = 0;
        for (int y = int(rect.y_min); y < int(rect.y_max); ++y)
            for (int x = int(rect.x_min); x < int(rect.x_max); ++x)
                if (farApart(pixels[size_t(y) * width + size_t(x)], colour, tolerance)) ++count;
        return count;
    }
    // The pixels of the rectangle that differ between two pictures.
    static size_t changedIn(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t width,
                            const Orvo::FRect& rect) {
        size_t count = 0;
        for (int y = int(rect.y_min); y < int(rect.y_max); ++y)
            for (int x = int(rect.x_min); x < int(rect.x_max); ++x) {
                const size_t i = size_t(y) * width + size_t(x);
                if (farApart(a[i], b[i], 24)) ++count;
            }
        return count;
    }

    uint32_t ticks_ = 0;
};

}  // namespace shippedrun
