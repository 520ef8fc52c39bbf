// The real program on the shipped archive rests again after its tutorial
// boxes: once a box is read to its end, ended from its first page, or left
// with the menu it explains, a menu below marks no change of the picture,
// so the main loop draws nothing, and a table only the changes of its own
// parts (the clock's label, a sparkle), drawn where they are. A hint's
// marks on the table end in the same rest.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/picture_changes.h"
#include "engine/gui/controls/gui_checkbox.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/table/cards/karte.h"
#include "game/table/cards/karten_objekt.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"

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

    // The boxes over a table just dealt read to their end, its menu left
    // in charge.
    void readTheTablesBoxes() {
        for (int box = 0; box < 10 && Orvo::TutorialManager::getInstance()->getActiveStrip() != nullptr &&
                          Orvo::TutorialManager::getInstance()->getActiveStrip()->getCurrentPage() != nullptr;
             ++box) {
            ASSERT_TRUE(seen(find(L"T_WEITER"))) << "a box on the table without its button";
            clickOn(L"T_WEITER");
            settle(40);
        }
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
    }

    // The piles and cards that wear a hint's mark.
    static int hintMarks() {
        auto marked = [](const Solitaire::KartenObjekt& object) {
            return (object.getMouseState() & (Solitaire::SELECT_TIP1 | Solitaire::SELECT_TIP2)) != 0;
        };
        int count = 0;
        for (const Solitaire::Kartenstapel* pile : table().getPiles()) {
            count += marked(*pile) ? 1 : 0;
            for (const Solitaire::Karte* card : pile->getCards(true, true)) count += marked(*card) ? 1 : 0;
        }
        return count;
    }
};

// On a settled menu nothing moves.
constexpr int MENU_CHANGES_AT_REST = 1;
// On a settled table the clock's label and the tip button's sparkles change
// their parts now and then.
constexpr int TABLE_CHANGES_AT_REST = 40;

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
    ASSERT_NO_FATAL_FAILURE(readTheTablesBoxes());
    // The clock's label and the tip button's sparkles change their parts of
    // the table now and then.
    const Rest table = rest();
    EXPECT_LE(table.changed, TABLE_CHANGES_AT_REST) << "the table after its boxes read to the end";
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

// A hint asked for with the tip button marks its cards and sends its
// sparkles, and the button fills again; once both have ended the table
// rests as before it.
TEST_F(TutorialRestGlTest, TheTableRestsAfterAHintHasShownAndEnded) {
    ASSERT_NO_FATAL_FAILURE(newPlayerBeforeTheMainMenusBox());
    readOverlays();
    ASSERT_EQ(activeMenu(), "HAUPTMENU");
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    ASSERT_NO_FATAL_FAILURE(dealChosenFreeGame(100));
    ASSERT_NO_FATAL_FAILURE(readTheTablesBoxes());

    // The tip button is free once its cooldown has filled it.
    Orvo::GUIWindow* tip = find(L"I_TIPP");
    ASSERT_NE(tip, nullptr);
    for (int wait = 0; wait < 4000 && !tip->getOptions().enabled; ++wait) frame();
    ASSERT_TRUE(tip->getOptions().enabled);
    const uint64_t beforeTheHint = Orvo::pictureChangeCount();
    ASSERT_EQ(hintMarks(), 0);
    clickOn(L"I_TIPP");
    frames(2);
    ASSERT_FALSE(tip->getOptions().enabled) << "the hint was not given";
    EXPECT_GT(hintMarks(), 0) << "the hint marked nothing on the table";
    EXPECT_GT(Orvo::pictureChangeCount(), beforeTheHint) << "the hint's marks were not drawn";
    // Its marks end, and the button fills again.
    for (int wait = 0; wait < 4000 && !tip->getOptions().enabled; ++wait) frame();
    ASSERT_TRUE(tip->getOptions().enabled);
    EXPECT_EQ(hintMarks(), 0) << "the hint's marks outlast it";

    const Rest table = rest();
    EXPECT_LE(table.changed, TABLE_CHANGES_AT_REST) << "the table after a hint";
    EXPECT_EQ(table.whole, 0) << "the table after a hint";
}

}  // namespace
