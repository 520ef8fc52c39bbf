// The rules panel a deal brings up over the table, on the real program with
// the shipped archive: the played time waits while the rules cover the
// cards and starts with the press that puts them away.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/app/tests/shipped_run_support.h"
#include "platform/os/text.h"

namespace {

using RulesPanelClockGlTest = shippedrun::ShippedRunGlTest;

// The shown time reads zero when none of its digits is another.
bool readsZero(const std::wstring& shown) {
    return std::none_of(shown.begin(), shown.end(), [](wchar_t c) { return c >= L'1' && c <= L'9'; });
}

TEST_F(RulesPanelClockGlTest, TheClockWaitsWhileTheDealsRulesCoverTheTable) {
    // A profile's first Klondike game with its tutorial read, then the
    // program ended.
    startAsNewPlayer();
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    ASSERT_NO_FATAL_FAILURE(chooseFreeVariant(L"Klondike", L"Klondike", L"Klondike1"));
    clickOn(L"FG_StartButton");
    frames(40);
    finishLesson(*Solitaire::SolitaireManager::getInstance().getCurrentVariant());
    readOverlays();
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    ASSERT_NO_FATAL_FAILURE(endGameFromPauseMenu());
    ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
    clickOn(L"FG_Back");
    frames(40);
    ASSERT_EQ(activeMenu(), "HAUPTMENU");
    clickOn(L"H_Exit");
    EXPECT_EQ(Orvo::OrvoEngine::getInstance()->run(), -1);
    stopProgram();
    Orvo::OrvoEngine::getInstance()->writeEngineParams(configPath());

    // Its second Klondike game in the next run.
    restartProcess();
    start();
    clickThrough(L"S_StartScreen");
    ASSERT_EQ(activeMenu(), "HAUPTMENU");
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    ASSERT_NO_FATAL_FAILURE(chooseFreeVariant(L"Klondike", L"Klondike", L"Klondike1"));
    clickOn(L"FG_StartButton");
    frames(40);
    ASSERT_EQ(activeMenu(), "INGAMEMENU") << "no tutorial comes up over the second Klondike game";
    ASSERT_EQ(goalOf(L"I_Help"), L"CENTER");
    frames(100);
    ASSERT_TRUE(seen(find(L"I_Help"))) << "the rules still cover the table";
    EXPECT_TRUE(readsZero(labelText(L"I_Time")))
        << "five seconds under the rules: " << platform::os::wideToUtf8(labelText(L"I_Time"));

    const Orvo::FRect panel = find(L"I_Help")->getScreenRect();
    clickAt((panel.x_min + panel.x_max) * 0.5f, (panel.y_min + panel.y_max) * 0.5f);
    frames(60);
    EXPECT_EQ(goalOf(L"I_Help"), L"AUS");
    EXPECT_FALSE(seen(find(L"I_Help"))) << "the press put the rules away";
    EXPECT_FALSE(readsZero(labelText(L"I_Time")))
        << "three seconds of play: " << platform::os::wideToUtf8(labelText(L"I_Time"));
}

}  // namespace
