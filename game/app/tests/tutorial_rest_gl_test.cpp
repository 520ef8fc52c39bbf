// The real program on the shipped archive rests again after its tutorial
// boxes: once a box is read to its end, ended from its first page, or left
// with the menu it explains, a menu below marks no change of the picture,
// so the main loop draws nothing, and a table only the changes of its own
// parts (the clock's label, a sparkle), drawn where they are.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/picture_changes.h"
#include "engine/gui/controls/gui_checkbox.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "game/app/tests/shipped_run_support.h"

namespace {

class TutorialRestGlTest : public shippedrun::ShippedRunGlTest {
protected:
    // Five seconds left alone, each update followed by a frame only when it
    // marked a change, as the main loop does: the updates that marked one,
    // and the frames among them that drew the whole screen (a change that
    // told its place, as the clock's label or a sparkle, is drawn there
    // only).
    struct Rest {
        int changed = 0;
        int whole = 0;
    };
    Rest rest() {
        // The pointer rests off the window, as a player's hand leaves the
        // mouse; what it left moving settles first.
        mouseAt(-1.0f, -1.0f);
        frames(60);
        drawn();
        Rest seen;
        for (int i = 0; i < 100; ++i) {
            const uint64_t before = Orvo::pictureChangeCount();
            frame();
            if (Orvo::pictureChangeCount() == before) continue;
            ++seen.changed;
            const uint64_t partial = program().getPartialFramesDrawn();
            drawn();
            if (program().getPartialFramesDrawn() == partial) ++seen.whole;
        }
        return seen;
    }

    // A new player at the main menu, the first tutorial box over it on the
    // screen.
    void newPlayerBeforeTheMainMenusBox() {
        start();
        ASSERT_EQ(activeMenu(), "STARTMENU");
        ASSERT_NO_FATAL_FAILURE(makeNewProfile());
        for (int i = 0; i < 80 && activeMenu() != "TUTORIALMENU"; ++i) frame();
        ASSERT_EQ(activeMenu(), "TUTORIALMENU") << "no tutorial box over the main menu";
        frames(30);
    }
};

// On a settled menu nothing moves.
constexpr int MENU_CHANGES_AT_REST = 1;

TEST_F(TutorialRestGlTest, MenusAndTheTableRestAfterTheirBoxesAreReadOrLeft) {
    ASSERT_NO_FATAL_FAILURE(newPlayerBeforeTheMainMenusBox());
    readOverlays();
    ASSERT_EQ(activeMenu(), "HAUPTMENU");
    EXPECT_LE(rest().changed, MENU_CHANGES_AT_REST) << "the main menu after its box read to the end";

    // Profile, "Neues Profil" (its box opens over it), "Abbrechen", Escape.
    clickOn(L"HM_Profile");
    frames(40);
    ASSERT_EQ(activeMenu(), "PROFILMENU");
    clickOn(L"P_NEUButton");
    frames(40);
    ASSERT_EQ(activeMenu(), "TUTORIALMENU") << "no tutorial box over the new profile";
    clickOn(L"NP_CancelButton");
    frames(40);
    ASSERT_EQ(activeMenu(), "PROFILMENU");
    typeKey(platform::input::DIK_ESCAPE);
    frames(40);
    ASSERT_EQ(activeMenu(), "HAUPTMENU");
    EXPECT_LE(rest().changed, MENU_CHANGES_AT_REST) << "the main menu after a box closed with its menu";

    // A free game dealt, the boxes over the free-game screen and the table
    // read to their end.
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    ASSERT_NO_FATAL_FAILURE(dealChosenFreeGame(100));
    for (int box = 0; box < 10 && Orvo::TutorialManager::getInstance()->getActiveStrip() != nullptr &&
                      Orvo::TutorialManager::getInstance()->getActiveStrip()->getCurrentPage() != nullptr;
         ++box) {
        ASSERT_TRUE(seen(find(L"T_WEITER"))) << "a box on the table without its button";
        clickOn(L"T_WEITER");
        settle(40);
    }
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    // The clock's label and the tip button's sparkles change their parts of
    // the table now and then.
    const Rest table = rest();
    EXPECT_LE(table.changed, 40) << "the table after its boxes read to the end";
    EXPECT_EQ(table.whole, 0) << "the table after its boxes read to the end";
}

// "Tipps zeigen" unchecked on the box's first page ends the box at once.
TEST_F(TutorialRestGlTest, TheMainMenuRestsAfterTipsAreSwitchedOffOnTheFirstPage) {
    ASSERT_NO_FATAL_FAILURE(newPlayerBeforeTheMainMenusBox());
    auto* tips = dynamic_cast<Orvo::GUICheckbox*>(find(L"T_HELP_CHECKBOX_1"));
    ASSERT_NE(tips, nullptr);
    ASSERT_NE(tips->getButton(), nullptr);
    ASSERT_TRUE(seen(tips));
    if (tips->getButton()->isChecked()) clickOn(L"T_HELP_CHECKBOX_1");
    frames(5);
    ASSERT_FALSE(tips->getButton()->isChecked());
    clickOn(L"T_WEITER");
    frames(40);
    ASSERT_EQ(activeMenu(), "HAUPTMENU");
    EXPECT_LE(rest().changed, MENU_CHANGES_AT_REST);
}

}  // namespace
