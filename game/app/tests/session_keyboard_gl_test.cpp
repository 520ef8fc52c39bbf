// The program on an X server whose keymap the desktop set, in a session that
// names no layout anywhere else (no XKB_DEFAULT_* variable): the keys type
// what the server's keymap puts on them. session_keyboard_test.sh starts a
// server whose keymap is German and runs these cases on it (SDL's x11
// driver); anywhere else they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/runtime/input/direct_input_interface.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/progress/profil_manager.h"
#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layout.h"
#include "platform/os/text.h"

namespace {

namespace dik = platform::input;

class SessionKeyboardGlTest : public shippedrun::ShippedRunGlTest {
protected:
    void SetUp() override {
        ShippedRunGlTest::SetUp();
        if (IsSkipped()) return;
        if (std::getenv("ORVO_GERMAN_X_KEYMAP") == nullptr)
            GTEST_SKIP() << "runs on the German X server of session_keyboard_test.sh";
        // The session's own layout, not the fixed one of the other runs.
        dik::resetSessionKeyboardLayout();
    }

    // A key typed with the left Shift held.
    void typeShifted(uint8_t key) {
        Orvo::KeyState& keys = Orvo::DirectInputInterface::getDirectInputState().keyState;
        keys.keys[dik::DIK_LSHIFT] = 0x80;
        typeKey(key);
        keys.keys[dik::DIK_LSHIFT] = 0;
    }
};

// "Jürgen" typed on a German keyboard becomes the new player's name, "ü"
// from the key right of "P" as the server's keymap has it.
TEST_F(SessionKeyboardGlTest, TheXServersGermanKeymapTypesUmlautsIntoTheProfileName) {
    start();
    const dik::KeyboardLayout& layout = dik::sessionKeyboardLayout();
    EXPECT_EQ(layout.getSource(), dik::KeyboardLayout::Source::XServer) << layout.getName();
    EXPECT_EQ(layout.character(dik::DIK_LBRACKET, dik::KeyLevel::Normal), L'\u00FC');
    EXPECT_EQ(layout.character(dik::DIK_LBRACKET, dik::KeyLevel::Shift), L'\u00DC');
    EXPECT_EQ(layout.character(dik::DIK_Y, dik::KeyLevel::Normal), L'z');

    ASSERT_EQ(activeMenu(), "STARTMENU");
    clickOn(L"S_StartScreen");
    frames(40);
    ASSERT_EQ(activeMenu(), "NEUESPROFIL");
    readOverlays();
    typeShifted(dik::DIK_J);
    typeText({dik::DIK_LBRACKET, dik::DIK_R, dik::DIK_G, dik::DIK_E, dik::DIK_N});
    frames(5);
    EXPECT_EQ(platform::os::wideToUtf8(labelText(L"NP_ProfilName_LABEL")).substr(0, 7), "J\u00FCrgen");
    clickOn(L"NP_OKButton");
    readOverlays();
    const Solitaire::Profil* player = Solitaire::ProfilManager::getInstance().getActiveProfil();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(platform::os::wideToUtf8(player->getName()), "J\u00FCrgen");
}

}  // namespace
