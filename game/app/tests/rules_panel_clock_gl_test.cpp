// The rules panel a deal brings up over the table, on the real program with
// the shipped archive: the played time waits while the rules cover the
// cards and starts with the press that puts them away; the table then plays
// as it does without the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/app/tests/shipped_run_support.h"
#include "platform/os/text.h"

namespace {

class RulesPanelClockGlTest : public shippedrun::ShippedRunGlTest {
protected:
    // A profile's first Klondike game with its tutorial read, then the
    // program ended and started again: the main menu of the next run, where
    // Klondike deals with its rules over the table.
    void startAgainAfterTheKlondikeLesson() {
        startAsNewPlayer();
        ASSERT_NO_FATAL_FAILURE(dealKlondikeReadingItsLesson());
        ASSERT_NO_FATAL_FAILURE(endGameFromPauseMenu());
        ASSERT_EQ(activeMenu(), "FREIESSPIELMENU");
        clickOn(L"FG_Back");
        frames(40);
        ASSERT_EQ(activeMenu(), "HAUPTMENU");
        clickOn(L"H_Exit");
        EXPECT_EQ(Orvo::OrvoEngine::getInstance()->run(), -1);
        stopProgram();
        Orvo::OrvoEngine::getInstance()->writeEngineParams(configPath());

        restartProcess();
        start();
        clickThrough(L"S_StartScreen");
        ASSERT_EQ(activeMenu(), "HAUPTMENU");
    }

    // Klondike dealt from the free-game screen (with the game number typed,
    // when one is given) and shown under its rules for a while.
    void dealKlondikeUnderItsRules(std::initializer_list<uint8_t> number = {}) {
        ASSERT_NO_FATAL_FAILURE(openFreeGames());
        ASSERT_NO_FATAL_FAILURE(chooseFreeVariant(L"Klondike", L"Klondike", L"Klondike1"));
        if (number.size() != 0) chooseGameNumber(number);
        clickOn(L"FG_StartButton");
        frames(40);
        ASSERT_EQ(activeMenu(), "INGAMEMENU") << "no tutorial comes up over the second Klondike game";
        ASSERT_EQ(goalOf(L"I_Help"), L"CENTER");
        frames(100);
        ASSERT_TRUE(seen(find(L"I_Help"))) << "the rules still cover the table";
    }

    // A press on the rules puts them away.
    void putTheRulesAway() {
        const Orvo::FRect panel = find(L"I_Help")->getScreenRect();
        clickAt((panel.x_min + panel.x_max) * 0.5f, (panel.y_min + panel.y_max) * 0.5f);
        frames(60);
        EXPECT_EQ(goalOf(L"I_Help"), L"AUS");
    }

    // The second column's open card and the move that takes it onto a
    // fitting card, when the table offers one.
    static const Kartenmanager::Tipp* moveOfColumnTwo() {
        Solitaire::Kartenstapel* column = table().findPile(L"T2");
        if (column == nullptr) return nullptr;
        const std::vector<Solitaire::Karte*> open = column->getCards(false, true);
        if (open.size() != 1) return nullptr;
        table().buildLegalMoves();
        for (const Kartenmanager::Tipp& move : table().legalMoves) {
            if (move.kind == Kartenmanager::TIPP_MOVE && move.object == open.front() && move.targetCard != nullptr)
                return &move;
        }
        return nullptr;
    }

    // The share of the card's picture, inside its edges, that differs from
    // the picture of the stock's top card, which shows its back.
    double shareUnlikeABack(const Solitaire::Karte& card) {
        Solitaire::Kartenstapel* stock = table().findPile(L"STOCK");
        const std::vector<Solitaire::Karte*> backs =
            stock != nullptr ? stock->getCards(true, false) : std::vector<Solitaire::Karte*>();
        EXPECT_FALSE(backs.empty()) << "a card lies face down on the stock";
        if (backs.empty()) return 0.0;
        const std::vector<uint32_t> picture = drawn();
        const uint32_t width = backBufferWidth();
        const Orvo::FRect a = cardRect(card, camera());
        const Orvo::FRect b = cardRect(*backs.back(), camera());
        const Vec2 a0 = window({a.x_min, a.y_min}), a1 = window({a.x_max, a.y_max});
        const Vec2 b0 = window({b.x_min, b.y_min});
        size_t differing = 0, all = 0;
        for (int y = 6; y < int(a1.y - a0.y) - 6; ++y)
            for (int x = 6; x < int(a1.x - a0.x) - 6; ++x) {
                ++all;
                const uint32_t p = picture[size_t(int(a0.y) + y) * width + size_t(int(a0.x) + x)];
                const uint32_t q = picture[size_t(int(b0.y) + y) * width + size_t(int(b0.x) + x)];
                if (farApart(p, q, 40)) ++differing;
            }
        EXPECT_GT(all, 1000u) << "the card is drawn large enough to read";
        return all != 0 ? double(differing) / double(all) : 0.0;
    }

    // The second column's open card dragged with the mouse onto a fitting
    // card: within a second of play the card it lay on shows its face.
    void moveColumnTwosCardAndSeeTheFreedCardTurn() {
        const Kartenmanager::Tipp* offeredMove = moveOfColumnTwo();
        ASSERT_NE(offeredMove, nullptr) << "the deal lets column 2's open card go onto a card";
        const Kartenmanager::Tipp move = *offeredMove;
        Solitaire::Kartenstapel* column = table().findPile(L"T2");
        const std::vector<Solitaire::Karte*> down = column->getCards(true, false);
        ASSERT_EQ(down.size(), 1u);
        Solitaire::Karte& freed = *down.front();

        playByMouse(move, false);
        ASSERT_TRUE(done(move)) << "the drag laid the card on its target";
        // playByMouse waits 20 frames of 50 ms after the drop: a second.
        EXPECT_TRUE(freed.isFaceUp()) << "the freed card turned within a second";
        frames(10);
        const double unlike = shareUnlikeABack(freed);
        EXPECT_GT(unlike, 0.5) << "the freed card shows its face";
    }
};

// The shown time reads zero when none of its digits is another.
bool readsZero(const std::wstring& shown) {
    return std::none_of(shown.begin(), shown.end(), [](wchar_t c) { return c >= L'1' && c <= L'9'; });
}

TEST_F(RulesPanelClockGlTest, TheClockWaitsWhileTheDealsRulesCoverTheTable) {
    ASSERT_NO_FATAL_FAILURE(startAgainAfterTheKlondikeLesson());
    ASSERT_NO_FATAL_FAILURE(dealKlondikeUnderItsRules());
    EXPECT_TRUE(readsZero(labelText(L"I_Time")))
        << "five seconds under the rules: " << platform::os::wideToUtf8(labelText(L"I_Time"));

    ASSERT_NO_FATAL_FAILURE(putTheRulesAway());
    EXPECT_FALSE(seen(find(L"I_Help"))) << "the press put the rules away";
    EXPECT_FALSE(readsZero(labelText(L"I_Time")))
        << "three seconds of play: " << platform::os::wideToUtf8(labelText(L"I_Time"));
}

// A card a move leaves free turns face up by itself on a table dealt under
// its rules, and again on the next deal.
TEST_F(RulesPanelClockGlTest, AFreedCardTurnsAfterTheRulesWerePutAway) {
    ASSERT_NO_FATAL_FAILURE(startAgainAfterTheKlondikeLesson());
    // Game 6 lets column 2's open card go onto column 1's.
    ASSERT_NO_FATAL_FAILURE(dealKlondikeUnderItsRules({platform::input::DIK_6}));
    ASSERT_NO_FATAL_FAILURE(putTheRulesAway());
    ASSERT_NO_FATAL_FAILURE(moveColumnTwosCardAndSeeTheFreedCardTurn());

    clickOn(L"I_Menu");
    frames(30);
    ASSERT_EQ(activeMenu(), "PAUSEMENU");
    clickThrough(L"P_NEUSTART", 100);
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    if (goalOf(L"I_Help") == L"CENTER") {
        ASSERT_NO_FATAL_FAILURE(putTheRulesAway());
    }
    ASSERT_NO_FATAL_FAILURE(dealUntil([] { return moveOfColumnTwo() != nullptr; }, "a deal that frees column 2"));
    ASSERT_NO_FATAL_FAILURE(moveColumnTwosCardAndSeeTheFreedCardTurn());
}

}  // namespace
