// The played time and the money of a running game, on the real program with
// the shipped archive and its own clock: the time counts once the player
// plays under a lesson's box, and the page that asked for a move gives way
// when the move is made; the shop holds time and money while it covers the
// table; a saved game brings its money back; the campaign's evaluation
// names the points the time took, as the free game's does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/solitaire_game2.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/stats/statistik.h"
#include "platform/os/text.h"

namespace {

using Solitaire::Kartenmanager;

class TableTimeGlTest : public shippedrun::ShippedRunGlTest {
protected:
    // The played time of the running game as its statistics count it (the
    // table's "Zeit").
    static double playedTime() {
        const Solitaire::Statistik* stats = Solitaire::SolitaireManager::getInstance().getGameStatistik();
        return stats != nullptr ? stats->getTime() : -1.0;
    }
    static std::string shown(const std::wstring& text) { return platform::os::wideToUtf8(text); }
    // The whole numbers a text shows, in order ("-" before digits is a
    // sign).
    static std::vector<long> numbersIn(const std::wstring& text) {
        std::vector<long> numbers;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] < L'0' || text[i] > L'9') continue;
            const bool negative = i > 0 && text[i - 1] == L'-';
            long value = 0;
            for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) value = value * 10 + (text[i] - L'0');
            numbers.push_back(negative ? -value : value);
        }
        return numbers;
    }

    // The window shows the number as the game writes money and points
    // ("1.234").
    static bool showsNumber(const wchar_t* name, float value) {
        return labelText(name).find(Solitaire::SolitaireGame2::formatNumber(static_cast<int32_t>(value))) !=
               std::wstring::npos;
    }

    // The free-game screen's category chosen by its button.
    void chooseCategory(const wchar_t* name) {
        Solitaire::SolCategorie* category = Solitaire::SolitaireManager::getInstance().findKategorie(name);
        ASSERT_NE(category, nullptr);
        clickEntry(Solitaire::SolitaireManager::getInstance().getKategorieButtons(), L"FG_KategoriePanel", category);
    }

    // The lesson's page in its box over the table.
    void waitForLessonPage(const wchar_t* page) {
        SCOPED_TRACE(shown(page));
        for (int wait = 0;
             wait < 80 && !(activeMenu() == "TUTORIALMENU" && labelText(L"T_HELP_TEXT") == languageText(page)); ++wait)
            frame();
        frames(20);
        ASSERT_EQ(activeMenu(), "TUTORIALMENU");
        ASSERT_TRUE(seen(find(L"T_HELP_TEXT")));
        ASSERT_EQ(labelText(L"T_HELP_TEXT"), languageText(page));
    }

    // The top card of the pile with this user name, clicked.
    void clickPileTop(const std::wstring& userName) {
        for (Solitaire::Kartenstapel* pile : table().getPiles()) {
            const std::vector<Solitaire::Karte*> cards = pile->getCards(true, true);
            if (pile->getUserName() != userName || cards.empty()) continue;
            const Orvo::FRect card = cardRect(*cards.back(), camera());
            const Vec2 at = window({(card.x_min + card.x_max) * 0.5f, (card.y_min + card.y_max) * 0.5f});
            clickAt(at.x, at.y);
            return;
        }
        FAIL() << "no pile " << shown(userName) << " with cards";
    }

    // A free game of a player who brought money from earlier games, dealt
    // and settled, its lesson (if any) read.
    void dealFreeGameWithMoney(float money) {
        ASSERT_NO_FATAL_FAILURE(startAsNewPlayer());
        activeProfile()->setPoints(money);
        ASSERT_NO_FATAL_FAILURE(dealKlondikeReadingItsLesson());
        // The rules panel a deal brings up is put away with a press.
        if (goalOf(L"I_Help") == L"CENTER") clickOn(L"I_Help");
        frames(40);
        ASSERT_EQ(table().getStatus(), Solitaire::GAME_RUNNING);
    }
};

// Spider's lesson as a new player meets it: under the first page's box the
// clock stands until the player moves a card, then the time played counts;
// the third page asks for a click on the stock, and the click, made while
// its box is still open, deals the cards and brings the fourth page.
TEST_F(TableTimeGlTest, PlayUnderALessonsBoxCountsAndThePageThatAskedForTheStockGivesWay) {
    ASSERT_NO_FATAL_FAILURE(startAsNewPlayer());
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    ASSERT_NO_FATAL_FAILURE(chooseCategory(L"Spider"));
    const Solitaire::SolVariant* variant = Solitaire::SolitaireManager::getInstance().getCurrentVariant();
    ASSERT_NE(variant, nullptr);
    ASSERT_EQ(variant->showExtendedTutorial, L"EXT_SPIDER");
    clickOn(L"FG_StartButton");
    frames(10);

    // The first page: nothing played, no time.
    ASSERT_NO_FATAL_FAILURE(waitForLessonPage(L"EXT_SPIDER_1"));
    const double unplayed = playedTime();
    frames(40);
    EXPECT_EQ(playedTime(), unplayed) << "two seconds under the box without a move";

    // A card moved from one column to another under the box.
    table().buildLegalMoves();
    const Kartenmanager::Tipp* move = nullptr;
    for (const Kartenmanager::Tipp& legal : table().legalMoves) {
        if (legal.kind == Kartenmanager::TIPP_MOVE && legal.pile != nullptr && legal.target != nullptr &&
            legal.pile->getUserName() == L"TABLEAU" && legal.target->getUserName() == L"TABLEAU") {
            move = &legal;
            break;
        }
    }
    ASSERT_NE(move, nullptr) << "the deal offers a move between columns";
    const Kartenmanager::Tipp played = *move;
    playByMouse(played, false);
    ASSERT_TRUE(done(played)) << "the table took the move under the box";
    ASSERT_EQ(activeMenu(), "TUTORIALMENU") << "the box is still open";
    const double afterMove = playedTime();
    frames(40);
    EXPECT_NEAR(playedTime() - afterMove, 2.0, 0.2) << "two seconds of play after the move";

    // On to the page that asks for the stock.
    clickOn(L"T_WEITER");
    ASSERT_NO_FATAL_FAILURE(waitForLessonPage(L"EXT_SPIDER_2"));
    clickOn(L"T_WEITER");
    ASSERT_NO_FATAL_FAILURE(waitForLessonPage(L"EXT_SPIDER_3"));
    size_t stockCards = 0;
    for (Solitaire::Kartenstapel* pile : table().getPiles()) {
        if (pile->getUserName() == L"VORRAT") stockCards = pile->getCards(true, true).size();
    }
    ASSERT_GT(stockCards, 0u);
    ASSERT_NO_FATAL_FAILURE(clickPileTop(L"VORRAT"));
    size_t stockAfter = 0;
    for (Solitaire::Kartenstapel* pile : table().getPiles()) {
        if (pile->getUserName() == L"VORRAT") stockAfter = pile->getCards(true, true).size();
    }
    EXPECT_LT(stockAfter, stockCards) << "the stock dealt";
    const double afterStock = playedTime();
    ASSERT_NO_FATAL_FAILURE(waitForLessonPage(L"EXT_SPIDER_4"));
    EXPECT_GT(playedTime(), afterStock + 0.3) << "the clock ran while the next page came";
    const Solitaire::ExtendedTutorial* lesson = Solitaire::ExtendedTutorialManager::getInstance()->getCurrent();
    ASSERT_NE(lesson, nullptr);
    ASSERT_NE(lesson->currentPage, nullptr);
    EXPECT_EQ(lesson->currentPage->getName(), L"EXT_SPIDER_4");

    // The last page's "Weiter" ends the lesson.
    clickOn(L"T_WEITER");
    frames(40);
    EXPECT_EQ(activeMenu(), "INGAMEMENU");
    EXPECT_EQ(lesson->currentPage, nullptr);
}

// The shop opened over a running game with money: while it covers the
// table neither the time nor the money moves, and it names the money there
// is; closed again, the clock and the money's decline go on.
TEST_F(TableTimeGlTest, TheShopHoldsTheClockAndTheMoneyWhileItCoversTheTable) {
    ASSERT_NO_FATAL_FAILURE(dealFreeGameWithMoney(5000.0f));
    const float startMoney = table().getMoney();
    const double startTime = playedTime();
    frames(40);
    ASSERT_LT(table().getMoney(), startMoney) << "the money declines while the game runs";
    ASSERT_GT(playedTime(), startTime);

    clickThrough(L"I_Shop", 30);
    ASSERT_EQ(activeMenu(), "SHOPMENU");
    const float money = table().getMoney();
    const double time = playedTime();
    EXPECT_TRUE(showsNumber(L"S_MONEY", money)) << shown(labelText(L"S_MONEY"));
    frames(160);
    ASSERT_EQ(activeMenu(), "SHOPMENU");
    EXPECT_EQ(table().getMoney(), money) << "eight seconds in the shop";
    EXPECT_EQ(playedTime(), time) << "eight seconds in the shop";
    EXPECT_TRUE(showsNumber(L"S_MONEY", table().getMoney())) << shown(labelText(L"S_MONEY"));
    EXPECT_TRUE(showsNumber(L"I_Points2", table().getMoney()))
        << "the table's money display: " << shown(labelText(L"I_Points2"));

    clickOn(L"S_CLOSE");
    frames(40);
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    EXPECT_GT(playedTime(), time + 1.5) << "the clock runs again";
    EXPECT_LT(table().getMoney(), money) << "and the money declines again";
}

// A game saved with its money, played on while the money declines, and
// loaded: the money is the money at saving, on the table and its display.
TEST_F(TableTimeGlTest, LoadingASavedGameBringsBackTheMoneyOfTheSave) {
    ASSERT_NO_FATAL_FAILURE(dealFreeGameWithMoney(5000.0f));
    clickOn(L"I_Save");
    const float saved = table().getMoney();
    frames(20);
    ASSERT_EQ(activeMenu(), "GAME_SAVED_MENU");
    clickOn(L"GS_OK");
    frames(200);
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    ASSERT_LT(table().getMoney(), saved - 5.0f) << "ten seconds played on";

    clickOn(L"I_Load");
    const float loaded = table().getMoney();
    frames(20);
    ASSERT_EQ(activeMenu(), "GAME_LOADED_MENU");
    EXPECT_NEAR(loaded, saved, 0.5f) << "the money at saving";
    EXPECT_TRUE(showsNumber(L"I_Points2", table().getMoney())) << shown(labelText(L"I_Points2"));
}

// The first campaign level played until it has points, then a while on and
// given up: the evaluation names the points the table earned and the points
// the time took, and counts up to the one less the other, as the free
// game's evaluation does.
TEST_F(TableTimeGlTest, TheCampaignsEvaluationNamesThePointsTheTimeTook) {
    ASSERT_NO_FATAL_FAILURE(startAsNewPlayer());
    ASSERT_NO_FATAL_FAILURE(openCampaignMap());
    clickThrough(L"LA_KAP_0_LEVEL_0");
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    settle(100);
    ASSERT_NO_FATAL_FAILURE(dealUntilWinnable());
    playUntil([] { return table().getScorePlus() > 0.0f; }, "points on the table");
    settle(200);
    ASSERT_EQ(table().getStatus(), Solitaire::GAME_RUNNING);
    const float earned = table().getScorePlus();
    const float taken = table().getScoreMinus();
    ASSERT_GT(earned, 0.0f);
    ASSERT_LT(taken, -10.0f) << "the time took points";

    ASSERT_TRUE(seen(find(L"I_END_GAME"))) << "the level can be given up";
    clickOn(L"I_END_GAME");
    frames(30);
    ASSERT_EQ(activeMenu(), "GAME_LOST_MENU");
    clickThrough(L"GL_WEITER", 200);
    ASSERT_EQ(activeMenu(), "AUSWERTUNGMENU");
    EXPECT_EQ(goalOf(L"A_STORY"), L"AN");

    EXPECT_NEAR(table().getScorePlus(), earned, 0.01f) << "no points after the game";
    ASSERT_TRUE(seen(find(L"A_ST_Time_Pen"))) << "the evaluation has a line for the time";
    const std::vector<long> line = numbersIn(labelText(L"A_ST_Time_Pen"));
    ASSERT_EQ(line.size(), 2u) << shown(labelText(L"A_ST_Time_Pen"));
    const std::vector<long> tablePoints = numbersIn(labelText(L"I_Points"));
    ASSERT_FALSE(tablePoints.empty()) << shown(labelText(L"I_Points"));
    EXPECT_EQ(line[0], tablePoints.front()) << "the points the table showed";
    EXPECT_LT(line[1], -10) << "the points the time took";
    EXPECT_NEAR(static_cast<double>(line[1]), taken, 1.0);
    const wchar_t* total = seen(find(L"A_ST_Points")) ? L"A_ST_Points" : L"A_ST_Points_Lose";
    EXPECT_TRUE(showsNumber(total, static_cast<float>(line[0] + line[1])))
        << "the points counted up: " << shown(labelText(total)) << " for the line "
        << shown(labelText(L"A_ST_Time_Pen"));
}

}  // namespace
