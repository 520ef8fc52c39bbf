// The card manager's reset to the variant defaults, the money writer, the
// star type guard and the game style it follows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/game_style.h"
#include "game/table/style/style_manager.h"

using Solitaire::GameStyle;
using Solitaire::Kartenmanager;

namespace {

// Keeps each signal's arguments in order of arrival, so a test can compare the whole list and
// catch an extra or a missing emission. The sigslot base disconnects the recorder when it is
// destroyed, so a manager that lives on until TearDown does not call into a recorder that left
// scope with its test.
class KartenmanagerRecorder : public sigslot::has_slots<> {
public:
    void onTooltip(const std::wstring& text, const bool& show) { tooltips.emplace_back(text, show); }
    void onCombo(const uint32_t& combo) { combos.push_back(combo); }
    std::vector<std::pair<std::wstring, bool>> tooltips;
    std::vector<uint32_t> combos;
};

// Both managers are singletons shared by the whole process. They are reset before and after each
// test, so piles, styles or money cannot leak from one test into the next. A reference taken from
// getInstance must not be used after resetForTests.
class KartenmanagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kartenmanager::resetForTests();
        Solitaire::StyleManager::resetForTests();
    }
    void TearDown() override {
        Kartenmanager::resetForTests();
        Solitaire::StyleManager::resetForTests();
    }
};

TEST_F(KartenmanagerTest, ResetWritesTheVariantDefaultsAndKeepsMoneyAndNames) {
    Kartenmanager& manager = *Kartenmanager::getInstance();
    KartenmanagerRecorder recorder;
    // Connected before the fields are filled, so a signal sent at any point up to the end of the
    // reset lands in the list, which is compared with exactly one entry.
    manager.tooltipChanged.connect(&recorder, &KartenmanagerRecorder::onTooltip);

    // A game in progress.
    for (int step = 0; step < 2; ++step) {
        manager.save();
        manager.addStep(std::make_unique<Solitaire::UndoData>());
    }
    // The index counts from 0, so two steps end at 1. Without this check the empty history
    // expected below could pass on a history that was never filled.
    ASSERT_EQ(manager.getIndex(), 1);
    // A field already holding its default here would pass below even if the reset skipped it, so
    // the values are set apart from the defaults: 104 cards against 52, an auto move number of 3
    // against -1. A newly added field needs the same treatment.
    manager.deckSize = 104;
    manager.suitFilter = Solitaire::FARBE_ROT;
    manager.rankFilterLow = 3;
    manager.rankFilterHigh = 4;
    manager.rankMajorDeck = true;
    manager.starCount = 3;
    // This setter can refuse a value, so its result is asserted; otherwise the 0 expected after
    // the reset could simply mean that 7 was never stored.
    ASSERT_TRUE(manager.setStarType(7));
    manager.extraSpace = {1, 2, 3, 4};
    manager.newBorderCalc = true;
    manager.scorePlus = manager.shownScorePlus = 5.0f;
    manager.scoreMinus = manager.shownScoreMinus = -7.0f;
    manager.time = 99.0f;
    manager.extraCardsFound = 2;
    manager.revealChance = manager.wildcardChance = manager.jokerChance = 0.5f;
    manager.goalCount1 = manager.goalCount2 = manager.goalCountAll = 8;
    manager.cardsNotInGoal = 4;
    manager.useRightMouse = false;
    manager.autoCheckEnd = false;
    manager.dblClickGoalOnly = true;
    manager.specialPileName = L"SPEZIAL";
    manager.specialPileEmpty = true;
    manager.removeTargetName = L"A";
    manager.shufflePileName = L"B";
    manager.showPileType = 0;
    manager.removeSourceType = 1;
    manager.clickMode = Solitaire::CLICK_MODE_SHUFFLE;
    manager.autoMoveNumber = 3;
    manager.pendingSounds.push_back({1.0f, L"MOVE"});
    manager.legalMoves.emplace_back();
    manager.hintIndex = 5;
    // Written straight to the field, not through a call that might signal, so the recorder stays
    // empty until the reset.
    manager.tooltipText = L"alt";
    manager.boughtWildcards.emplace_back(1, 2);
    manager.boughtJokers.emplace_back(3, 4);
    manager.dynamicPiles.emplace_back();
    manager.getAllowedCardNames().push_back(L"K");
    manager.getAllowedPileNames().push_back(L"P");
    // What the reset leaves alone.
    manager.setMoney(321.0f, true);
    manager.status = Solitaire::GAME_WON;
    manager.settlePending = true;
    manager.settleDelay = 2.0f;
    manager.layoutChanged = true;
    manager.variantName = L"Klondike";
    manager.gameNumber = L"4711";

    manager.reset();

    EXPECT_EQ(manager.getStepCount(), 0u);
    EXPECT_EQ(manager.getIndex(), -1);
    EXPECT_EQ(manager.deckSize, 52u);
    EXPECT_EQ(manager.suitFilter, Solitaire::FARBE_ALLES);
    EXPECT_EQ(manager.rankFilterLow, Solitaire::WERT_ALLES);
    EXPECT_EQ(manager.rankFilterHigh, Solitaire::WERT_ALLES);
    EXPECT_FALSE(manager.rankMajorDeck);
    EXPECT_EQ(manager.starCount, 0u);
    EXPECT_EQ(manager.getStarType(), 0u);
    EXPECT_EQ(manager.extraSpace, (std::array<float, 4>{0.05f, 0.05f, 0.05f, 0.05f}));
    EXPECT_FALSE(manager.newBorderCalc);
    EXPECT_FLOAT_EQ(manager.getScorePlus(), 1000.0f);
    EXPECT_FLOAT_EQ(manager.getShownScorePlus(), 1000.0f);
    EXPECT_FLOAT_EQ(manager.getScoreMinus(), 0.0f);
    EXPECT_FLOAT_EQ(manager.shownScoreMinus, 0.0f);
    EXPECT_FLOAT_EQ(manager.getTime(), 0.0f);
    EXPECT_EQ(manager.getExtraCardsFound(), 0u);
    // One sum covers three fields: it was 1.5 before the reset, and a single chance left at 0.5
    // would fail it.
    EXPECT_FLOAT_EQ(manager.revealChance + manager.wildcardChance + manager.jokerChance, 0.0f);
    EXPECT_EQ(manager.goalCount1 + manager.goalCount2 + manager.goalCountAll, 0u);
    EXPECT_EQ(manager.cardsNotInGoal, 0);
    EXPECT_TRUE(manager.useRightMouse);
    EXPECT_TRUE(manager.autoCheckEnd);
    EXPECT_FALSE(manager.dblClickGoalOnly);
    EXPECT_EQ(manager.specialPileName, L"");
    EXPECT_FALSE(manager.specialPileEmpty);
    EXPECT_EQ(manager.removeTargetName, L"STAPEL_ABLAGE");
    EXPECT_EQ(manager.shufflePileName, L"STAPEL_ABLAGE");
    EXPECT_EQ(manager.showPileType, Solitaire::STAPELTYP_TABLEAU);
    EXPECT_EQ(manager.removeSourceType, Solitaire::STAPELTYP_TABLEAU);
    EXPECT_EQ(manager.getClickMode(), Solitaire::CLICK_MODE_NONE);
    EXPECT_EQ(manager.autoMoveNumber, -1);
    EXPECT_TRUE(manager.pendingSounds.empty());
    EXPECT_TRUE(manager.legalMoves.empty());
    EXPECT_EQ(manager.hintIndex, 0u);
    EXPECT_TRUE(manager.boughtWildcards.empty());
    EXPECT_TRUE(manager.boughtJokers.empty());
    EXPECT_TRUE(manager.dynamicPiles.empty());
    EXPECT_TRUE(manager.getAllowedCardNames().empty());
    EXPECT_TRUE(manager.getAllowedPileNames().empty());
    // These three lists were not filled in this test, so the checks only show that the reset
    // leaves them empty. The next test fills them first.
    EXPECT_TRUE(manager.getCards().empty());
    EXPECT_TRUE(manager.getPiles().empty());
    EXPECT_TRUE(manager.getPileTemplates().empty());
    EXPECT_EQ(manager.tooltipText, L"");
    // The reset signals the cleared tooltip exactly once, as empty text with the show flag off.
    EXPECT_EQ(recorder.tooltips, (std::vector<std::pair<std::wstring, bool>>{{L"", false}}));

    EXPECT_FLOAT_EQ(manager.getMoney(), 321.0f);
    EXPECT_FLOAT_EQ(manager.getShownMoney(), 321.0f);
    EXPECT_EQ(manager.getStatus(), Solitaire::GAME_WON);
    EXPECT_TRUE(manager.settlePending);
    EXPECT_FLOAT_EQ(manager.settleDelay, 2.0f);
    EXPECT_TRUE(manager.layoutChanged);
    EXPECT_EQ(manager.variantName, L"Klondike");
    EXPECT_EQ(manager.getGameName(), L"4711");
}

TEST_F(KartenmanagerTest, ResetLetsGoOfCardsPilesAndTemplates) {
    Kartenmanager& manager = *Kartenmanager::getInstance();
    // Someone else still holds each of them.
    auto card = Orvo::makeRef<Solitaire::Karte>(3, Solitaire::FARBE_HERZ, uint8_t{0}, 0u);
    auto pile = Orvo::makeRef<Solitaire::Kartenstapel>(0u);
    auto pileTemplate = Orvo::makeRef<Solitaire::Kartenstapel>(0u);
    pile->setName(L"BASIS");
    manager.addCard(card);
    // Unlike the first card, this one has no holder in the test: the temporary reference is gone
    // after the call.
    manager.addCard(Orvo::makeRef<Solitaire::Karte>(4, Solitaire::FARBE_PIK, uint8_t{0}, 1u));
    manager.addPile(pile);
    manager.addPileTemplate(pileTemplate);
    EXPECT_EQ(manager.findPile(L"BASIS"), pile.get());
    // The lookup matches the name exactly, including case, and gives null when no pile fits.
    EXPECT_EQ(manager.findPile(L"basis"), nullptr);

    manager.reset();
    EXPECT_TRUE(manager.getCards().empty());
    EXPECT_TRUE(manager.getPiles().empty());
    EXPECT_TRUE(manager.getPileTemplates().empty());
    // The pile itself is still alive through the local reference, so finding it here would mean
    // the manager still knew it.
    EXPECT_EQ(manager.findPile(L"BASIS"), nullptr);
    // A count of 1 is the local reference alone. A higher count would mean the manager kept one
    // and would leak the object.
    EXPECT_EQ(card->getRefCount(), 1);
    EXPECT_EQ(pile->getRefCount(), 1);
    EXPECT_EQ(pileTemplate->getRefCount(), 1);
}

TEST_F(KartenmanagerTest, MoneyIsSetWithOrWithoutItsDisplay) {
    Kartenmanager& manager = *Kartenmanager::getInstance();
    manager.setMoney(500.0f, true);
    manager.setMoney(200.0f, false);  // the shop: the display runs after it
    EXPECT_FLOAT_EQ(manager.getMoney(), 200.0f);
    EXPECT_FLOAT_EQ(manager.getShownMoney(), 500.0f);
    // A negative amount is stored as 0, and with the flag set the display follows the clamped
    // value, not the -50 passed in.
    manager.setMoney(-50.0f, true);
    EXPECT_FLOAT_EQ(manager.getMoney(), 0.0f);
    EXPECT_FLOAT_EQ(manager.getShownMoney(), 0.0f);
}

TEST_F(KartenmanagerTest, StarTypesWithoutAFaceAreRefused) {
    Kartenmanager& manager = *Kartenmanager::getInstance();
    // 19 is the last type accepted and 20 the first refused. 4294967295 is the largest 32-bit
    // value, which is also what -1 becomes when converted to unsigned. A refused call keeps the
    // type set before, hence 19 at the end.
    EXPECT_TRUE(manager.setStarType(19));
    EXPECT_FALSE(manager.setStarType(20));
    EXPECT_FALSE(manager.setStarType(4294967295u));
    EXPECT_EQ(manager.getStarType(), 19u);
}

TEST_F(KartenmanagerTest, FollowsTheCombosOfTheGameStyleItHolds) {
    Kartenmanager& manager = *Kartenmanager::getInstance();
    KartenmanagerRecorder recorder;
    manager.comboChanged.connect(&recorder, &KartenmanagerRecorder::onCombo);
    // A style made with new starts with one reference, owned by the test and given back by release
    // at the end. The manager adds its own, which makes 2 while it holds the style.
    auto* first = new GameStyle(L"A");
    auto* second = new GameStyle(L"B");

    manager.useGameStyle(first);
    EXPECT_EQ(first->getRefCount(), 2);
    first->increaseMultiplier();
    first->increaseMultiplier();
    EXPECT_EQ(recorder.combos, (std::vector<uint32_t>{1, 2}));

    manager.useGameStyle(second);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 2);
    first->increaseMultiplier();  // no longer followed
    second->increaseMultiplier();
    // The last 1 is the second style's own first combo. The first style's third increase would
    // have added a 3 had the manager stayed connected to it.
    EXPECT_EQ(recorder.combos, (std::vector<uint32_t>{1, 2, 1}));
    EXPECT_EQ(manager.getGameStyle(), second);

    // Destroying the manager lets go of its style.
    Kartenmanager::resetForTests();
    // Asked of the style, because the manager reference above is dangling once the manager is
    // destroyed.
    EXPECT_EQ(second->getRefCount(), 1);
    first->release();
    second->release();
}

}  // namespace

namespace {

TEST_F(KartenmanagerTest, AdoptsTheStyleManagersGameStyle) {
    Solitaire::StyleManager& styles = Solitaire::StyleManager::getInstance();
    // The manager exists before any style is added, so the null here and the style found later
    // show that its game style is not fixed when it is created.
    Kartenmanager& manager = *Kartenmanager::getInstance();
    EXPECT_EQ(manager.getGameStyle(), nullptr);  // none read yet

    auto* easy = new GameStyle(L"LEICHT");
    auto* hard = new GameStyle(L"SCHWER");
    styles.addGameStyle(easy);  // the first becomes current
    styles.addGameStyle(hard);
    EXPECT_EQ(manager.getGameStyle(), easy);

    styles.selectGameStyle(L"SCHWER");
    EXPECT_EQ(manager.getGameStyle(), hard);
    manager.useGameStyle(easy);
    manager.reset();  // back to the style manager's choice
    EXPECT_EQ(manager.getGameStyle(), hard);
    EXPECT_EQ(hard->getRefCount(), 4);  // ours, the list's, the current slot's, the manager's

    // The manager keeps its style alive when the style manager goes first.
    Solitaire::StyleManager::resetForTests();
    // The list's and the current slot's references went with the style manager; the test's and the
    // card manager's remain.
    EXPECT_EQ(hard->getRefCount(), 2);
    Kartenmanager::resetForTests();
    EXPECT_EQ(hard->getRefCount(), 1);
    easy->release();
    hard->release();
}

}  // namespace
