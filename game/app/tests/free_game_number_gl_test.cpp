// The game number typed into the free-game screen, on the shipped archive
// and through the screen's input: it deals the one game it was typed for;
// the next deal from the screen is a new one.
#include <gtest/gtest.h>

#include <string>

#include "game/app/tests/shipped_run_support.h"
#include "game/table/kartenmanager.h"
#include "platform/input/key_codes.h"
#include "platform/os/text.h"

namespace {

namespace dik = platform::input;

class FreeGameNumberGlTest : public shippedrun::ShippedRunGlTest {};

TEST_F(FreeGameNumberGlTest, ATypedNumberDealsOneGameThenTheDealsAreNewAgain) {
    ASSERT_NO_FATAL_FAILURE(startAsNewPlayer());
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    const std::wstring placeholder = labelText(L"FG_SEED");
    chooseGameNumber({dik::DIK_4, dik::DIK_2});
    ASSERT_EQ(labelText(L"FG_SEED"), L"42");
    ASSERT_NO_FATAL_FAILURE(dealChosenFreeGame());
    EXPECT_EQ(platform::os::wideToUtf8(table().getGameName()), "42");

    // Left through the pause menu: the screen offers a new deal, and its
    // start button deals one.
    ASSERT_NO_FATAL_FAILURE(endGameFromPauseMenu());
    ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
    EXPECT_EQ(platform::os::wideToUtf8(labelText(L"FG_SEED")), platform::os::wideToUtf8(placeholder));
    ASSERT_NO_FATAL_FAILURE(dealChosenFreeGame());
    EXPECT_NE(platform::os::wideToUtf8(table().getGameName()), "42") << "the typed number was dealt again";
    EXPECT_FALSE(table().getGameName().empty());

    // A number typed again is taken again.
    ASSERT_NO_FATAL_FAILURE(endGameFromPauseMenu());
    chooseGameNumber({dik::DIK_7});
    ASSERT_NO_FATAL_FAILURE(dealChosenFreeGame());
    EXPECT_EQ(platform::os::wideToUtf8(table().getGameName()), "7");
}

}  // namespace
