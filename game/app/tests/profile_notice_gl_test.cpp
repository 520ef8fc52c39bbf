// The player is told about the profile file: the real program on the
// shipped archive, started on a user folder whose "profile.prf" is damaged
// (with a good backup, without one) or is a folder, so that every save
// fails. Each time the notice shows its text over the menu, takes the
// clicks beside it, and closes with a click on its OK button.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/solitaire_game2.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/progress/profil.h"
#include "game/progress/profil_file.h"
#include "game/progress/profil_manager.h"
#include "platform/os/text.h"

namespace {

class ProfileNoticeGlTest : public shippedrun::ShippedRunGlTest {
protected:
    std::filesystem::path profileFile() const { return userFolder() / "profile.prf"; }

    // A sound "profile.prf" with the one profile "lena", as the game
    // writes it.
    void writeGoodProfile() {
        std::filesystem::create_directories(userFolder());
        Orvo::XMLNode root(Solitaire::ProfilFile::ROOT_NAME);
        auto* lena = new Solitaire::Profil(L"lena");
        lena->writeConfig(root.addChild(L"PROFIL"));
        lena->release();
        root.addAttribute(L"ACTIVE_PROFIL", L"lena");
        std::ofstream(profileFile(), std::ios::binary) << Solitaire::ProfilFile::encode(root);
    }
    // One byte in the middle of the file changed, as a failing disk does.
    void damageProfile() {
        std::string bytes;
        {
            std::ifstream in(profileFile(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ASSERT_GT(bytes.size(), 100u);
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
        std::ofstream(profileFile(), std::ios::binary | std::ios::trunc) << bytes;
    }

    // The notice is the open menu with its text, and its panel's pixels
    // differ from the menu below as it shows once the notice is gone; a
    // click beside the panel leaves it open and the menu below as it was,
    // a click on OK closes it.
    void expectNoticeClosesByMouse(const wchar_t* textId, const std::string& below) {
        ASSERT_EQ(activeMenu(), "PROFILE_NOTICE_MENU");
        EXPECT_EQ(labelText(L"PN_Text"), languageText(textId));
        EXPECT_NE(languageText(textId).find(L' '), std::wstring::npos) << "a text of the language file";
        EXPECT_TRUE(seen(find(L"PN_Text")));
        EXPECT_TRUE(seen(find(L"PN_OK")));
        const uint32_t width = backBufferWidth();
        const Orvo::FRect panel = find(L"PN_Panel")->getScreenRect();
        const size_t area = size_t(panel.x_max - panel.x_min) * size_t(panel.y_max - panel.y_min);
        const std::vector<uint32_t> withNotice = drawn();

        // Beside the panel: the dim takes the click.
        clickAt(panel.x_min / 2.0f, panel.y_min / 2.0f);
        frames(10);
        EXPECT_EQ(activeMenu(), "PROFILE_NOTICE_MENU");
        EXPECT_TRUE(menuActive(platform::os::utf8ToWide(below).c_str())) << below;

        clickOn(L"PN_OK");
        frames(40);
        EXPECT_EQ(activeMenu(), below);
        EXPECT_FALSE(seen(find(L"PN_Frame")));
        EXPECT_GT(changedIn(withNotice, drawn(), width, panel), area / 2) << "the panel over the menu";
    }
};

// Restored from the backup: told over the start screen; the player's
// profile is back and the start screen leads to the main menu.
TEST_F(ProfileNoticeGlTest, ADamagedProfileRestoredFromItsBackupIsTold) {
    writeGoodProfile();
    std::filesystem::copy_file(profileFile(), userFolder() / "profile.prf.bak");
    damageProfile();
    start();
    ASSERT_EQ(activeMenu(), "STARTMENU");
    frames(40);
    expectNoticeClosesByMouse(L"PROFILE_RESTORED_TEXT", "STARTMENU");

    clickThrough(L"S_StartScreen");
    EXPECT_EQ(activeMenu(), "HAUPTMENU");
    ASSERT_NE(Solitaire::ProfilManager::getInstance().getActiveProfil(), nullptr);
    EXPECT_EQ(Solitaire::ProfilManager::getInstance().getActiveProfil()->getName(), L"lena");
}

// Damaged without a backup: told over the start screen, the file kept
// aside; the start screen then leads to a new profile.
TEST_F(ProfileNoticeGlTest, ADamagedProfileWithoutBackupIsTold) {
    writeGoodProfile();
    damageProfile();
    start();
    ASSERT_EQ(activeMenu(), "STARTMENU");
    frames(40);
    expectNoticeClosesByMouse(L"PROFILE_DAMAGED_TEXT", "STARTMENU");
    size_t keptAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(userFolder()))
        if (entry.path().filename().string().starts_with("profile.prf.corrupt")) ++keptAside;
    EXPECT_EQ(keptAside, 1u) << "the damaged file kept";

    clickOn(L"S_StartScreen");
    frames(40);
    EXPECT_EQ(activeMenu(), "NEUESPROFIL");
}

// A folder in the file's place: the first start goes on as usual, the save
// of the new profile fails and is told over the main menu, once; a quick
// save in a game is told again (the player asked for it), the save on
// leaving the game is not.
TEST_F(ProfileNoticeGlTest, AFailingSaveIsToldOnce) {
    std::filesystem::create_directories(profileFile());
    start();
    ASSERT_EQ(activeMenu(), "STARTMENU");
    frames(40);
    EXPECT_EQ(activeMenu(), "STARTMENU") << "nothing to tell at start";
    ASSERT_NO_FATAL_FAILURE(makeNewProfile());
    // The main menu's tutorials come first; the notice waits for them.
    for (int step = 0; step < 10 && activeMenu() != "PROFILE_NOTICE_MENU"; ++step) {
        readOverlays();
        frames(10);
    }
    ASSERT_EQ(activeMenu(), "PROFILE_NOTICE_MENU");
    expectNoticeClosesByMouse(L"PROFILE_SAVE_FAILED_TEXT", "HAUPTMENU");
    ASSERT_NE(Solitaire::ProfilManager::getInstance().getActiveProfil(), nullptr);

    // A quick save the player asks for is never reported as saved when
    // the file could not be written: the notice tells it again.
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    ASSERT_NO_FATAL_FAILURE(dealChosenFreeGame());
    clickOn(L"I_Save");
    frames(40);
    EXPECT_FALSE(menuActive(L"GAME_SAVED_MENU"));
    expectNoticeClosesByMouse(L"PROFILE_SAVE_FAILED_TEXT", "INGAMEMENU");

    // The save on leaving the game fails as well and is not told again.
    ASSERT_NO_FATAL_FAILURE(endGameFromPauseMenu());
    frames(40);
    EXPECT_EQ(activeMenu(), "FREIESSPIELMENU");
}

}  // namespace
