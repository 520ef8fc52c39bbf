// The table's features as the shipped campaign brings them, each met by a
// player on the built archive: the level that brings the feature is opened
// from the campaign map and played with the mouse. The feature's game
// tutorial shows when the level starts or the feature first turns up; a
// star is found, a lock opened by its key, a wildcard bought in the shop
// laid on a column, and a gift granted by the campaign used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/gui/controls/gui_progress_bar.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/stats/achivement.h"
#include "game/table/stats/achivement_manager.h"
#include "platform/os/text.h"

namespace {

using Solitaire::Karte;
using Solitaire::Kartenstapel;
using Solitaire::Profil;

// The suit whose cards laid home fill each gift's bar: hearts, clubs,
// spades, diamonds.
constexpr int32_t SUIT_OF_GIFT[4] = {3, 0, 2, 1};

class CampaignFeaturesGlTest : public shippedrun::ShippedRunGlTest {
protected:
    static Profil& player() { return *Solitaire::ProfilManager::getInstance().getActiveProfil(); }

    bool wasShown(const std::string& tutorial) const { return tutorialsShown.count(tutorial) > 0; }

    // A new player whose campaign has reached the level: the chapters before
    // it finished, the levels before it in its chapter won; then the level
    // opened by a click on its button on the map, past a story part that
    // comes first.
    void openLevel(uint32_t chapter, uint32_t level, const std::function<void()>& before = {}) {
        ASSERT_NO_FATAL_FAILURE(startAsNewPlayer());
        if (before) before();
        ASSERT_NO_FATAL_FAILURE(openCampaignMap());
        for (uint32_t c = 0; c <= chapter; ++c) {
            player().addUnlock(std::wstring(L"BUILDING_0") + std::to_wstring(c), false);
            Profil::Kapitel* record = player().findKapitel(c);
            ASSERT_NE(record, nullptr) << "no record of chapter " << c;
            record->result = c < chapter ? 4 : std::max(record->result, 1);
            if (c < chapter) player().addUnlock(L"KAPITEL_" + std::to_wstring(c) + L"_FINISHED", false);
            for (Profil::Level& l : record->levels) {
                if (c < chapter || l.number < level) l.result = 5;
                if (c == chapter && l.number == level) l.result = 1;
            }
        }
        program().refreshCampaignProgress();
        program().buildLevelSelect();
        frames(40);
        const std::wstring button = L"LA_KAP_" + std::to_wstring(chapter) + L"_LEVEL_" + std::to_wstring(level);
        for (int tries = 0; tries < 4 && activeMenu() != "INGAMEMENU"; ++tries) {
            ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
            clickThrough(button.c_str());
        }
        ASSERT_EQ(activeMenu(), "INGAMEMENU");
        settle(100);
        ASSERT_EQ(table().getStatus(), Solitaire::GAME_RUNNING);
    }

    // A gift granted by the level, its bar filled by a card of its suit
    // laid home, used with the mouse on the level's table: (free undo) a
    // move made, then the bar clicked takes it back; (remove) the bar
    // clicked, then a column's face-up card, which goes to the goal
    // "STAPEL_ABLAGE";
    // (shuffle) the bar clicked, and the stock's bottom cards are traded for
    // others at once. Either empties its bar and is counted.
    void useGiftOnTheLevelThatGrantsIt(uint32_t chapter, uint32_t level, uint32_t god) {
        const std::wstring barName = L"I_GODS_" + std::to_wstring(god + 1);
        const std::wstring achievement = L"GOD" + std::to_wstring(god) + L"_USED";
        ASSERT_NO_FATAL_FAILURE(openLevel(chapter, level));
        EXPECT_TRUE(player().isUnlocked(L"GOD" + std::to_wstring(god))) << "the level grants the gift";
        auto* bar = dynamic_cast<Orvo::GUIProgressBar*>(find(barName.c_str()));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(seen(bar));
        EXPECT_LT(bar->getFraction(), 1.0f) << "a new player's bar starts empty";
        // A deal where a card of the gift's suit may go to a foundation at
        // once; laid there with the mouse, it fills the bar, which brings up
        // the gift's page.
        Kartenmanager::Tipp fill;
        dealUntil(
            [&fill, god] {
                table().buildLegalMoves();
                for (const Kartenmanager::Tipp& move : table().legalMoves) {
                    if (move.kind == Kartenmanager::TIPP_MOVE && move.target != nullptr &&
                        move.target->rules.type == Solitaire::STAPELTYP_BASIS &&
                        static_cast<const Karte*>(move.object)->getFarbe() == SUIT_OF_GIFT[god]) {
                        fill = move;
                        return true;
                    }
                }
                return false;
            },
            "a deal with a card of the gift's suit free to go home");
        playByMouse(fill, false);
        if (!done(fill)) playByMouse(fill, true);
        ASSERT_TRUE(done(fill));
        settle(40);
        ASSERT_GE(bar->getFraction(), 1.0f) << "the card home filled the bar";
        EXPECT_TRUE(wasShown("GOD_" + std::to_string(god) + "_READY")) << "the full bar's page";
        const Solitaire::Achivement* used = Solitaire::AchivementManager::getInstance().find(achievement);
        ASSERT_NE(used, nullptr);
        const double usedBefore = used->getValue();

        if (god == 1) {
            table().buildLegalMoves();
            const auto first =
                std::find_if(table().legalMoves.begin(), table().legalMoves.end(),
                             [](const Kartenmanager::Tipp& m) { return m.kind == Kartenmanager::TIPP_MOVE; });
            ASSERT_NE(first, table().legalMoves.end()) << "no move to take back";
            const Kartenmanager::Tipp move = *first;
            auto* card = static_cast<Karte*>(move.object);
            playByMouse(move, false);
            if (!done(move)) playByMouse(move, true);
            ASSERT_TRUE(done(move));
            clickOn(barName.c_str());
            frames(20);
            EXPECT_EQ(card->getPile(), move.pile) << "the move was taken back";
        } else if (god == 3) {
            Kartenstapel* discard = table().findPile(L"STAPEL_ABLAGE");
            ASSERT_NE(discard, nullptr);
            Kartenstapel* column = nullptr;
            for (Kartenstapel* pile : table().getPilesOfType(Solitaire::STAPELTYP_TABLEAU))
                if (column == nullptr && !pile->getCards(false, true).empty()) column = pile;
            ASSERT_NE(column, nullptr);
            Karte* card = column->getCards(false, true).back();
            clickOn(barName.c_str());
            ASSERT_EQ(table().getClickMode(), Solitaire::CLICK_MODE_REMOVE) << "the gift waits for a card";
            const Orvo::FRect rect = cardRect(*card, camera());
            const Vec2 at = window({(rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f});
            clickAt(at.x, at.y);
            frames(20);
            EXPECT_EQ(card->getPile(), discard) << "the card lies on the removal pile";
        } else {
            Kartenstapel* stock = table().findPile(L"STOCK");
            ASSERT_NE(stock, nullptr);
            const std::vector<Karte*> bottom = stock->getRootCards();
            const size_t cards = stock->getCards(true, true).size();
            ASSERT_FALSE(bottom.empty());
            ASSERT_LT(bottom.size(), cards);
            clickOn(barName.c_str());
            frames(20);
            EXPECT_NE(stock->getRootCards(), bottom) << "the stock's bottom cards were traded";
            EXPECT_EQ(stock->getCards(true, true).size(), cards) << "the stock keeps its cards";
        }
        EXPECT_EQ(table().getClickMode(), Solitaire::CLICK_MODE_NONE);
        EXPECT_LT(bar->getFraction(), 1.0f) << "the bar starts again";
        EXPECT_EQ(player().getPercentGod(god), 0.0f);
        EXPECT_EQ(used->getValue(), usedBefore + 1.0);
    }

    // The locks of one colour (channel 0 gold, 1 silver, 2 red, 3 blue) on
    // the level that deals them: two cards carry the lock, an ace the key
    // of that colour. The locks explain themselves when the level deals
    // them (after the level's own tutorial, when it has one); the ace laid
    // on a foundation by the mouse opens both, which is explained too.
    void openTheLocksWithTheirKey(uint32_t chapter, uint32_t level, uint32_t colour, const char* lesson) {
        ASSERT_NO_FATAL_FAILURE(openLevel(chapter, level));
        if (lesson != nullptr) {
            EXPECT_TRUE(wasShown(lesson)) << "the level's tutorial at its start";
        }
        const std::string suffix = std::to_string(colour);
        EXPECT_TRUE(wasShown("LOCKED_CARDS_FOUND_" + suffix)) << "the locks reported";
        const auto ofColour = [colour](const Karte::Vec4& v) {
            const float values[4] = {v.x, v.y, v.z, v.w};
            return values[colour];
        };
        std::vector<Karte*> keys, locked;
        for (Kartenstapel* pile : table().getPiles()) {
            for (Karte* card : pile->getCards(true, true)) {
                if (ofColour(card->getKeys(false)) > 0.0f) keys.push_back(card);
                if (ofColour(card->getLocks(false)) > 0.0f) locked.push_back(card);
            }
        }
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0]->getWert(), 0) << "the key is an ace";
        ASSERT_EQ(locked.size(), 2u);
        for (const Karte* card : locked) EXPECT_TRUE(card->hasLocks());

        const Kartenmanager::Tipp* home = moveOnto(keys[0], Solitaire::STAPELTYP_BASIS);
        ASSERT_NE(home, nullptr) << "the key ace lies free and may go home";
        playByMouse(*home, false);
        ASSERT_EQ(keys[0]->getPile()->rules.type, Solitaire::STAPELTYP_BASIS);
        settle(60);
        for (const Karte* card : locked) EXPECT_FALSE(card->hasLocks()) << "the key opened the lock";
        EXPECT_TRUE(wasShown("CARD_UNLOCKED_" + suffix)) << "the opened locks reported";
    }

    // The legal move of the card onto a pile of that type.
    static const Kartenmanager::Tipp* moveOnto(const Karte* card, int32_t pileType) {
        table().buildLegalMoves();
        for (const Kartenmanager::Tipp& move : table().legalMoves)
            if (move.kind == Kartenmanager::TIPP_MOVE && move.object == card && move.target != nullptr &&
                move.target->rules.type == pileType)
                return &move;
        return nullptr;
    }

    // The card dragged by its top edge onto the middle of the target card.
    void drag(const Karte& card, const Karte& onto) {
        const Orvo::FRect from = cardRect(card, camera());
        const Orvo::FRect to = cardRect(onto, camera());
        const Vec2 grab = window({(from.x_min + from.x_max) * 0.5f, from.y_min + 5.0f});
        const Vec2 drop = window({(to.x_min + to.x_max) * 0.5f, (to.y_min + to.y_max) * 0.5f});
        mouseAt(grab.x, grab.y);
        frame();
        pressMouse();
        frame();
        mouseAt(grab.x + 10.0f, grab.y + 10.0f);
        frame();
        mouseAt(drop.x, drop.y);
        frame();
        releaseMouse();
        frame();
    }
};

// The village's market day: three columns hide a star under their face-up
// card. The level explains them when it starts; the first star found is
// counted for the level and explained where it lies, and the stars found
// in the won level count for the stars' achievement.
TEST_F(CampaignFeaturesGlTest, AStarUnderAColumnsCardIsFoundOnceTheCardLeaves) {
    ASSERT_NO_FATAL_FAILURE(openLevel(0, 2));
    EXPECT_TRUE(wasShown("STERNE")) << "the stars' tutorial at the level's start";
    EXPECT_EQ(table().getExtraCardsFound(), 0u);
    // A deal where a card lying on a star may move at once.
    const Kartenmanager::Tipp* uncover = nullptr;
    dealUntil(
        [this, &uncover] {
            uncover = nullptr;
            // The search plays its line and takes it back, so it comes
            // before the move is picked from the legal moves.
            if (findWinningLine().empty()) return false;
            table().buildLegalMoves();
            for (const Kartenmanager::Tipp& move : table().legalMoves) {
                if (move.kind != Kartenmanager::TIPP_MOVE || move.run.size() != 1) continue;
                const std::vector<Karte*> up = move.pile->getCards(false, true);
                if (up.size() >= 2 && up.back() == move.object && up[up.size() - 2]->isExtra()) uncover = &move;
            }
            return uncover != nullptr;
        },
        "deal the search can win with a card on a star that may move");
    ASSERT_NE(uncover, nullptr);
    playByMouse(*uncover, false);
    frames(40);
    EXPECT_EQ(table().getExtraCardsFound(), 1u) << "the star lay free and was found";
    readOverlays();
    EXPECT_TRUE(wasShown("EXTRACARD_FOUND")) << "the found star's page";
    const Profil::Level* record = player().findKapitel(0)->findLevel(2);
    ASSERT_NE(record, nullptr);
    EXPECT_GE(record->starsFound, 1u) << "the star counts for the level";

    // The level played to its end: the stars found count for the stars'
    // achievement, and the level as played.
    const Solitaire::AchivementManager& achievements = Solitaire::AchivementManager::getInstance();
    ASSERT_NE(achievements.find(L"EXTRACARDS"), nullptr);
    ASSERT_NE(achievements.find(L"LEVEL_PLAYED"), nullptr);
    const double stars = achievements.find(L"EXTRACARDS")->getValue();
    const double played = achievements.find(L"LEVEL_PLAYED")->getValue();
    playToWin();
    settle(200);
    ASSERT_EQ(table().getStatus(), Solitaire::GAME_WON);
    EXPECT_EQ(achievements.find(L"EXTRACARDS")->getValue(), stars + table().getExtraCardsFound());
    EXPECT_GE(table().getExtraCardsFound(), 1u);
    EXPECT_EQ(achievements.find(L"LEVEL_PLAYED")->getValue(), played + 1.0);
}

// The rope bridge brings the golden lock with the locks' own lesson.
TEST_F(CampaignFeaturesGlTest, TheGoldenKeyLaidOnAFoundationOpensTheGoldenLocks) {
    openTheLocksWithTheirKey(2, 1, 0, "SCHLOSS");
}

// The castle keeps the other colours: silver at the gate, blue in the
// courtyard, red in the guardroom.
TEST_F(CampaignFeaturesGlTest, TheSilverKeyAtTheCastleGateOpensTheSilverLocks) {
    openTheLocksWithTheirKey(3, 0, 1, nullptr);
}

TEST_F(CampaignFeaturesGlTest, TheBlueKeyInTheCourtyardOpensTheBlueLocks) {
    openTheLocksWithTheirKey(3, 1, 3, "EIGHTOFF");
}

TEST_F(CampaignFeaturesGlTest, TheRedKeyInTheGuardroomOpensTheRedLocks) { openTheLocksWithTheirKey(3, 2, 2, nullptr); }

// The forest path: a wildcard bought in the shop with the player's money
// lies on the table's joker pile (the level explains the pile when it
// starts); dragged onto a column, whatever the column's rules, it stays
// there as the card it shows.
TEST_F(CampaignFeaturesGlTest, AWildcardBoughtInTheShopIsLaidOnAColumn) {
    // The money of the levels before.
    ASSERT_NO_FATAL_FAILURE(openLevel(1, 0, [] { player().setPoints(20000.0f); }));
    EXPECT_TRUE(wasShown("JOKERSTAPEL")) << "the joker pile's tutorial at the level's start";
    Kartenstapel* jokerPile = table().findPile(L"JOKER");
    ASSERT_NE(jokerPile, nullptr);
    ASSERT_EQ(table().findWildcardPile(), jokerPile);
    EXPECT_TRUE(jokerPile->getCards(true, true).empty());

    clickThrough(L"I_Shop", 30);
    ASSERT_EQ(activeMenu(), "SHOPMENU");
    EXPECT_FALSE(player().needsTutorial(L"SHOPMENU")) << "the shop's tutorial shown";
    ASSERT_GT(table().getMoney(), 10000.0f);
    clickThrough(L"S_WILDCARD", 30);
    ASSERT_EQ(activeMenu(), "INGAMEMENU") << "a purchase closes the shop";
    EXPECT_TRUE(wasShown("WILDCARD_FOUND")) << "the bought wildcard's page";
    const std::vector<Karte*> bought = jokerPile->getCards(true, true);
    ASSERT_EQ(bought.size(), 1u) << "the bought wildcard lies on the joker pile";
    Karte* wildcard = bought[0];
    EXPECT_TRUE(wildcard->getIsWildcard());
    EXPECT_EQ(wildcard->getFarbe(), 3);
    EXPECT_EQ(wildcard->getWert(), 0) << "the shop's first choice, the ace of hearts";

    // Onto the first column's uncovered card, whatever the column's rules.
    Kartenstapel* column = table().findPile(L"T1");
    ASSERT_NE(column, nullptr);
    const std::vector<Karte*> onColumn = column->getCards(false, true);
    ASSERT_FALSE(onColumn.empty());
    drag(*wildcard, *onColumn.back());
    frames(80);
    EXPECT_EQ(wildcard->getPile(), column) << "the wildcard lies on the column";
    EXPECT_EQ(column->getCards(false, true).back(), wildcard) << "as its uncovered card";
    EXPECT_FALSE(wildcard->getIsWildcard()) << "laid on the column it plays as the ace of hearts";
    EXPECT_TRUE(jokerPile->getCards(true, true).empty());
}

// The forest path stays winnable with a bought wildcard laid out: on a deal
// with an ace free on a column, the shop's wildcard of that ace is laid on
// another column. The deck's ace laid on a foundation leaves the copy on
// the column without a goal; it goes back to the joker pile as a used card,
// and a win is still in reach.
TEST_F(CampaignFeaturesGlTest, ALaidWildcardLeavesTheForestPathWinnable) {
    ASSERT_NO_FATAL_FAILURE(openLevel(1, 0, [] { player().setPoints(20000.0f); }));
    Kartenstapel* jokerPile = table().findPile(L"JOKER");
    ASSERT_NE(jokerPile, nullptr);
    Karte* ace = nullptr;
    dealUntil(
        [this, &ace] {
            ace = nullptr;
            for (Kartenstapel* column : table().getPilesOfType(Solitaire::STAPELTYP_TABLEAU)) {
                const std::vector<Karte*> up = column->getCards(false, true);
                if (!up.empty() && up.back()->getWert() == 0) ace = up.back();
            }
            return ace != nullptr && !findWinningLine().empty();
        },
        "a deal the search can win with an ace free on a column");
    ASSERT_NE(ace, nullptr);
    jokerPile = table().findPile(L"JOKER");
    ASSERT_NE(jokerPile, nullptr);
    Kartenstapel* aceColumn = ace->getPile();

    // The shop's choice starts at the ace of hearts; each suit further on
    // is thirteen steps away (clubs, diamonds, spades follow hearts).
    clickThrough(L"I_Shop", 30);
    ASSERT_EQ(activeMenu(), "SHOPMENU");
    for (int step = 0; step < 13 * ((ace->getFarbe() + 1) % 4); ++step) {
        clickOn(L"S_WILDCARD_NEXT");
        frames(2);
    }
    clickThrough(L"S_WILDCARD", 30);
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    ASSERT_EQ(jokerPile->getCards(true, true).size(), 1u);
    Karte* wildcard = jokerPile->getCards(true, true)[0];
    ASSERT_EQ(wildcard->getFarbe(), ace->getFarbe());
    ASSERT_EQ(wildcard->getWert(), 0);

    Kartenstapel* column = nullptr;
    for (Kartenstapel* pile : table().getPilesOfType(Solitaire::STAPELTYP_TABLEAU))
        if (pile != aceColumn && !pile->getCards(false, true).empty() && column == nullptr) column = pile;
    ASSERT_NE(column, nullptr);
    drag(*wildcard, *column->getCards(false, true).back());
    frames(80);
    ASSERT_EQ(wildcard->getPile(), column) << "the wildcard lies on the column";
    EXPECT_EQ(ace->getPile(), aceColumn) << "with no ace on a goal both stay in play";

    const Kartenmanager::Tipp* home = moveOnto(ace, Solitaire::STAPELTYP_BASIS);
    ASSERT_NE(home, nullptr);
    playByMouse(*home, false);
    frames(80);
    ASSERT_EQ(ace->getPile()->rules.type, Solitaire::STAPELTYP_BASIS);
    EXPECT_EQ(wildcard->getPile(), jokerPile) << "the copy no goal takes is put away";
    EXPECT_FALSE(wildcard->getIsWildcard()) << "as a used card";
    readOverlays();
    EXPECT_FALSE(findWinningLine().empty()) << "the level can still be won";
}

// A joker bought in the shop for the forest path and laid on a column stays
// there, a joker that takes any card: an ace free on another column laid on
// it stays on it. Once the ace goes home, the joker lies free again and goes
// back to the joker pile, and a win is still in reach.
TEST_F(CampaignFeaturesGlTest, ALaidJokerCarriesACardAndThenGoesBack) {
    ASSERT_NO_FATAL_FAILURE(openLevel(1, 0, [] { player().setPoints(30000.0f); }));
    Kartenstapel* jokerPile = table().findPile(L"JOKER");
    ASSERT_NE(jokerPile, nullptr);
    ASSERT_EQ(table().findJokerPile(), jokerPile);
    Karte* ace = nullptr;
    dealUntil(
        [this, &ace] {
            ace = nullptr;
            for (Kartenstapel* column : table().getPilesOfType(Solitaire::STAPELTYP_TABLEAU)) {
                const std::vector<Karte*> up = column->getCards(false, true);
                if (!up.empty() && up.back()->getWert() == 0 && column->getName() != L"T1") ace = up.back();
            }
            return ace != nullptr && !findWinningLine().empty();
        },
        "a deal the search can win with an ace free on a column other than the first");
    ASSERT_NE(ace, nullptr);
    jokerPile = table().findPile(L"JOKER");
    ASSERT_NE(jokerPile, nullptr);

    clickThrough(L"I_Shop", 30);
    ASSERT_EQ(activeMenu(), "SHOPMENU");
    ASSERT_GT(table().getMoney(), 25000.0f);
    clickThrough(L"S_JOKER", 30);
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    EXPECT_TRUE(wasShown("JOKER_FOUND")) << "the bought joker's page";
    ASSERT_EQ(jokerPile->getCards(true, true).size(), 1u);
    Karte* joker = jokerPile->getCards(true, true)[0];
    ASSERT_TRUE(joker->getIsJoker());

    Kartenstapel* column = table().findPile(L"T1");
    ASSERT_NE(column, nullptr);
    drag(*joker, *column->getCards(false, true).back());
    settle(80);
    EXPECT_EQ(joker->getPile(), column) << "laid on the column, the joker stays";
    EXPECT_EQ(column->getCards(false, true).back(), joker);
    EXPECT_TRUE(joker->getIsJoker());

    drag(*ace, *joker);
    frames(80);
    ASSERT_EQ(ace->getPile(), column) << "the joker takes any card";
    EXPECT_EQ(joker->getPile(), column);

    const Kartenmanager::Tipp* home = moveOnto(ace, Solitaire::STAPELTYP_BASIS);
    ASSERT_NE(home, nullptr);
    playByMouse(*home, false);
    settle(80);
    ASSERT_EQ(ace->getPile()->rules.type, Solitaire::STAPELTYP_BASIS);
    EXPECT_EQ(joker->getPile(), jokerPile) << "free again, the joker went back";
    EXPECT_TRUE(joker->getIsJoker());
    EXPECT_FALSE(findWinningLine().empty()) << "the level can still be won";
}

// The mountain hut grants the reveal gift when it starts: its bar shows.
// A heart laid on a foundation fills it, which brings up the gift's page; a
// click on the full bar and one on a face-down card turns that card, and
// the bar starts again. The deal is one whose winning line lays its first
// heart while a column still hides a card: the line turns the columns'
// cards before it goes through the stock, so a heart found in the stock
// may come up only once nothing is left to reveal.
TEST_F(CampaignFeaturesGlTest, TheRevealGiftGrantedByTheCampaignTurnsAFaceDownCard) {
    ASSERT_NO_FATAL_FAILURE(openLevel(2, 2));
    EXPECT_TRUE(player().isUnlocked(L"GOD0")) << "the level grants the gift";
    auto* bar = dynamic_cast<Orvo::GUIProgressBar*>(find(L"I_GODS_1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(seen(bar)) << "the granted gift's bar shows";
    EXPECT_FALSE(seen(find(L"I_GODS_4"))) << "a gift not granted stays hidden";
    constexpr int32_t HEARTS = 3;
    dealUntil(
        [this] {
            std::set<const Solitaire::KartenObjekt*> hidden;
            for (Kartenstapel* pile : table().getPilesOfType(Solitaire::STAPELTYP_TABLEAU))
                for (Karte* card : pile->getCards(true, false)) hidden.insert(card);
            for (const Kartenmanager::Tipp& move : findWinningLine()) {
                if (move.kind == Kartenmanager::TIPP_FLIP) hidden.erase(move.object);
                if (move.kind != Kartenmanager::TIPP_MOVE || move.target->isZielstapel == 0) continue;
                for (const Kartenmanager::RunEntry& entry : move.run) {
                    hidden.erase(entry.first);
                    if (entry.first->getFarbe() == HEARTS) return !hidden.empty();
                }
            }
            return false;
        },
        "a deal the search can win that lays a heart while a card lies face down");
    playUntil([bar] { return bar->getFraction() >= 1.0f; }, "the gift's bar full");
    readOverlays();
    EXPECT_TRUE(wasShown("GOD_0_READY")) << "the full bar's page";
    ASSERT_EQ(table().getStatus(), Solitaire::GAME_RUNNING);

    clickOn(L"I_GODS_1");
    ASSERT_EQ(table().getClickMode(), Solitaire::CLICK_MODE_REVEAL) << "the gift waits for a card";
    // The last face-down card of the column that holds most.
    Karte* hidden = nullptr;
    size_t most = 0;
    for (Kartenstapel* pile : table().getPilesOfType(Solitaire::STAPELTYP_TABLEAU)) {
        const std::vector<Karte*> down = pile->getCards(true, false);
        if (down.size() > most) {
            most = down.size();
            hidden = down.back();
        }
    }
    ASSERT_NE(hidden, nullptr) << "no face-down card left";
    const Orvo::FRect rect = cardRect(*hidden, camera());
    const Vec2 at = window({(rect.x_min + rect.x_max) * 0.5f, rect.y_min + 4.0f});
    const double usedBefore = Solitaire::AchivementManager::getInstance().find(L"GOD0_USED") != nullptr
                                  ? Solitaire::AchivementManager::getInstance().find(L"GOD0_USED")->getValue()
                                  : 0.0;
    clickAt(at.x, at.y);
    frames(20);
    EXPECT_TRUE(hidden->isFaceUp()) << "the gift turned the card";
    EXPECT_EQ(table().getClickMode(), Solitaire::CLICK_MODE_NONE);
    EXPECT_LT(bar->getFraction(), 1.0f) << "the bar starts again";
    EXPECT_EQ(player().getPercentGod(0), 0.0f);
    const Solitaire::Achivement* used = Solitaire::AchivementManager::getInstance().find(L"GOD0_USED");
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->getValue(), usedBefore + 1.0);
}

// The remove gift, granted by the castle's kitchen, lays a column's card on
// the kitchen's removal pile.
TEST_F(CampaignFeaturesGlTest, TheRemoveGiftLaysACardOnTheRemovalPileOfTheLevelThatGrantsIt) {
    useGiftOnTheLevelThatGrantsIt(3, 3, 3);
}

// The free undo, granted by the mountain lake, takes the last move back.
TEST_F(CampaignFeaturesGlTest, TheFreeUndoGiftTakesTheLastMoveBackOnTheLevelThatGrantsIt) {
    useGiftOnTheLevelThatGrantsIt(2, 4, 1);
}

// The shuffle gift, granted by the treasury, mixes the treasury's stock.
TEST_F(CampaignFeaturesGlTest, TheShuffleGiftMixesTheStockOfTheLevelThatGrantsIt) {
    useGiftOnTheLevelThatGrantsIt(3, 4, 2);
}

// Over the pass: two free cards of the same rank, the first dragged onto
// the pair pile and the second onto it, leave together for the discard. The
// level explains the pile when it starts.
TEST_F(CampaignFeaturesGlTest, TwoCardsOfARankLaidOnThePairPileLeaveForTheDiscard) {
    ASSERT_NO_FATAL_FAILURE(openLevel(2, 3));
    EXPECT_TRUE(wasShown("PAARE")) << "the pairs' tutorial at the level's start";
    Kartenstapel* pairPile = table().findPile(L"PAAR");
    Kartenstapel* discard = table().findPile(L"ABLAGE");
    ASSERT_NE(pairPile, nullptr);
    ASSERT_NE(discard, nullptr);
    // A deal where two columns show cards of the same rank.
    Karte* first = nullptr;
    Karte* second = nullptr;
    dealUntil(
        [&] {
            first = second = nullptr;
            std::vector<Karte*> tops;
            for (Kartenstapel* pile : table().getPilesOfType(Solitaire::STAPELTYP_TABLEAU))
                if (!pile->getCards(false, true).empty()) tops.push_back(pile->getCards(false, true).back());
            for (size_t a = 0; a < tops.size() && first == nullptr; ++a)
                for (size_t b = a + 1; b < tops.size(); ++b)
                    if (tops[a]->getWert() == tops[b]->getWert()) {
                        first = tops[a];
                        second = tops[b];
                        break;
                    }
            return first != nullptr;
        },
        "deal with two free cards of a rank");
    ASSERT_NE(first, nullptr);
    pairPile = table().findPile(L"PAAR");
    discard = table().findPile(L"ABLAGE");
    ASSERT_TRUE(pairPile != nullptr && discard != nullptr);
    const Kartenmanager::Tipp* onPile = moveOnto(first, Solitaire::STAPELTYP_ABLAGE);
    ASSERT_NE(onPile, nullptr);
    playByMouse(*onPile, false);
    ASSERT_EQ(first->getPile(), pairPile);
    drag(*second, *first);
    frames(40);
    EXPECT_EQ(first->getPile(), discard) << "the pair left for the discard";
    EXPECT_EQ(second->getPile(), discard);
    EXPECT_TRUE(pairPile->getCards(true, true).empty());
}

// The clearing: a column's only card laid elsewhere leaves the column
// empty, and the reserve's top card moves into it by itself (the level's
// Canfield tutorial says so on its last page).
TEST_F(CampaignFeaturesGlTest, TheReserveFillsAColumnThatBecomesEmpty) {
    ASSERT_NO_FATAL_FAILURE(openLevel(1, 4));
    EXPECT_TRUE(wasShown("CANFIELD"));
    Kartenstapel* reserve = table().findPile(L"RESERVE");
    ASSERT_NE(reserve, nullptr);
    const Kartenmanager::Tipp* emptying = nullptr;
    dealUntil(
        [&emptying] {
            emptying = nullptr;
            table().buildLegalMoves();
            for (const Kartenmanager::Tipp& move : table().legalMoves)
                if (move.kind == Kartenmanager::TIPP_MOVE && move.pile->rules.type == Solitaire::STAPELTYP_TABLEAU &&
                    move.pile->getCards(true, true).size() == move.run.size())
                    emptying = &move;
            return emptying != nullptr;
        },
        "deal where a column can be emptied");
    ASSERT_NE(emptying, nullptr);
    reserve = table().findPile(L"RESERVE");
    ASSERT_NE(reserve, nullptr);
    Kartenstapel* column = emptying->pile;
    const std::vector<Karte*> reserveUp = reserve->getCards(false, true);
    ASSERT_FALSE(reserveUp.empty()) << "a new deal's reserve shows no card";
    Karte* next = reserveUp.back();
    const size_t reserveBefore = reserve->getCards(true, true).size();
    const Kartenmanager::Tipp move = *emptying;
    playByMouse(move, false);
    if (!done(move)) playByMouse(move, true);
    ASSERT_TRUE(done(move));
    frames(40);
    EXPECT_EQ(next->getPile(), column) << "the reserve's top card filled the column";
    EXPECT_EQ(reserve->getCards(true, true).size(), reserveBefore - 1);
}

// The first level's lesson points at the chapter's star bar while it is
// still empty (the chapter's stars lie under extra cards of a later level,
// and a medal adds none): the page says what fills it, in both languages.
class CampaignStarBarLessonGlTest : public CampaignFeaturesGlTest,
                                    public ::testing::WithParamInterface<std::pair<const char*, const wchar_t*>> {};

TEST_P(CampaignStarBarLessonGlTest, TheFirstLevelsLessonSaysTheBarCountsOnlyExtraCardStars) {
    const auto& [language, says] = GetParam();
    ASSERT_NO_FATAL_FAILURE(startAsNewPlayer(language));
    ASSERT_NO_FATAL_FAILURE(openCampaignMap());
    std::wstring pages;
    float barWhileItsPageShows = -1.0f;
    const auto onPage = [&] {
        const std::wstring text = labelText(L"T_HELP_TEXT");
        pages += text + L"\n";
        if (text.find(says) == std::wstring::npos) return;
        if (const auto* bar = dynamic_cast<const Orvo::GUIProgressBar*>(find(L"I_PROGRESS_BAR")))
            barWhileItsPageShows = bar->getValue();
    };
    for (int tries = 0; tries < 4 && activeMenu() != "INGAMEMENU"; ++tries) {
        ASSERT_EQ(activeMenu(), "LEVELAUSWAHLMENU");
        clickOn(L"LA_KAP_0_LEVEL_0");
        frames(40);
        readOverlays(onPage);
    }
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    frames(100);
    readOverlays(onPage);
    EXPECT_NE(pages.find(says), std::wstring::npos) << platform::os::wideToUtf8(pages);
    EXPECT_EQ(barWhileItsPageShows, 0.0f) << "the page about the bar shows with the bar empty";
}

INSTANTIATE_TEST_SUITE_P(Languages, CampaignStarBarLessonGlTest,
                         ::testing::Values(std::make_pair("DE", L"nur die Sterne der Extrakarten"),
                                           std::make_pair("EN", L"only the stars of the extra cards")));

}  // namespace
