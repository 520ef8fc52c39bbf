// How the card table follows the appearance settings and the game style:
// combo and multiplier cues, particles and counters, the game style taken
// over from the style manager, card-back and card-set changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style_manager.h"
#include "game/table/table_style_reactions.h"
#include "testing/reset.h"

namespace {

using platform::math::Vector2;
using Solitaire::GameStyle;
using Solitaire::Kartenmanager;
using Solitaire::StyleManager;

// All hooks write into one list, so a test can check the order across cues, emitters and counters
// and not just within one kind.
class TableStyleReactionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the hooks are set, so it cannot undo them.
        orvo::testing::resetAllForTests();
        manager = Kartenmanager::getInstance();
        Solitaire::TableReactionHooks& hooks = manager->styleReactions.hooks;
        // The hooks capture the fixture and may only be called while it exists.
        hooks.playCue = [this](const std::wstring& cue) { events.push_back(L"cue " + cue); };
        hooks.spawnEmitterOnPath = [this](const std::wstring& emitter, const Vector2& from, const Vector2& to,
                                          float amplitude, int32_t waves) {
            // Start and end of the path are the same point, so the emitter stays in one place.
            // These checks run for each emitter spawned in a test, and the event text therefore
            // needs only one x value.
            EXPECT_EQ(from, to);
            EXPECT_FLOAT_EQ(amplitude, 0.25f);
            EXPECT_EQ(waves, 2);
            events.push_back(L"emitter " + emitter + L" " + std::to_wstring(int(from.x)));
        };
        hooks.addStatistic = [this](const std::wstring& counter, uint32_t n) {
            events.push_back(L"add " + counter + L" " + std::to_wstring(n));
        };
        hooks.raiseStatistic = [this](const std::wstring& counter, uint32_t n) {
            events.push_back(L"max " + counter + L" " + std::to_wstring(n));
        };
        // The multiplier is noted in whole tenths to keep float digits out of the text: 1.1
        // becomes "best 11".
        hooks.raiseBestMultiplier = [this](float m) { events.push_back(L"best " + std::to_wstring(int(m * 10))); };
        manager->comboChanged.connect(&comboListener, &ComboListener::onCombo);
    }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    // Only the events whose text starts with the prefix.
    std::vector<std::wstring> only(const std::wstring& prefix) const {
        std::vector<std::wstring> result;
        for (const auto& e : events) {
            // With a start position of 0, rfind can match only at the very beginning, so "cue"
            // finds "cue COMBO" but not a text that has the word further on.
            if (e.rfind(prefix, 0) == 0) result.push_back(e);
        }
        return result;
    }

    // The has_slots base is what sigslot needs to connect a member function, and it cuts the
    // connection when the listener is destroyed.
    struct ComboListener : sigslot::has_slots<> {
        void onCombo(const uint32_t& n) { combos.push_back(n); }
        std::vector<uint32_t> combos;
    };

    Kartenmanager* manager = nullptr;
    std::vector<std::wstring> events;
    ComboListener comboListener;
};

TEST_F(TableStyleReactionsTest, TheCardManagerTakesTheStyleManagersGameStyle) {
    // The built-in game style after reading nothing.
    Orvo::XMLNode empty;
    StyleManager::getInstance().readConfig(empty);
    ASSERT_NE(StyleManager::getInstance().getGameStyle(), nullptr);
    // The card manager was not called here; it has to pick up the new style from the style manager
    // by itself.
    EXPECT_EQ(manager->getGameStyle(), StyleManager::getInstance().getGameStyle());

    auto other = Orvo::Ref<GameStyle>::adopt(new GameStyle(std::wstring(L"Profi")));
    // The style is selected by name, so it must have been added first.
    StyleManager::getInstance().addGameStyle(other.get());
    StyleManager::getInstance().selectGameStyle(L"Profi");
    EXPECT_EQ(manager->getGameStyle(), other.get());
    EXPECT_EQ(manager->styleReactions.getGameStyle(), other.get());
    // A reset adopts the style manager's current game style again.
    manager->reset();
    EXPECT_EQ(manager->getGameStyle(), other.get());
}

// The fifth step gives the start cue, and each later step the running one. The reset gives the end
// cue from a length of two on. Seven steps thus give the start at step 5, COMBO at steps 6 and 7,
// and the end at the reset; a single step stays silent.
TEST_F(TableStyleReactionsTest, ComboCuesByLength) {
    // Steps taken before the reset, and the cues heard.
    const struct {
        int steps;
        std::vector<std::wstring> cues;
    } cases[] = {
        {1, {}},
        {2, {L"cue COMBO_END"}},
        {4, {L"cue COMBO_END"}},
        {5, {L"cue COMBO_START", L"cue COMBO_END"}},
        {7, {L"cue COMBO_START", L"cue COMBO", L"cue COMBO", L"cue COMBO_END"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        // Each case gets its own style, so its combo starts at zero.
        auto style = Orvo::Ref<GameStyle>::adopt(new GameStyle(std::wstring(L"S")));
        manager->useGameStyle(style.get());
        // The list still holds the cues of the case before.
        events.clear();
        for (int i = 0; i < c.steps; ++i) style->increaseMultiplier();
        style->resetMultiplier();
        EXPECT_EQ(only(L"cue"), c.cues);
    }
}

TEST_F(TableStyleReactionsTest, CuesFollowTheGameStylesSoundNames) {
    Orvo::XMLNode node;
    ASSERT_TRUE(Orvo::loadConfigText(node, L"<GAMESTYLE NAME=\"S\"><SOUNDS COMBO_START=\"FANFARE\"/></GAMESTYLE>"));
    auto style = Orvo::Ref<GameStyle>::adopt(new GameStyle(node));
    manager->useGameStyle(style.get());
    // Five steps are just enough for the start cue, which now carries the name from the SOUNDS
    // element. Without a reset there is no end cue to expect.
    for (int i = 0; i < 5; ++i) style->increaseMultiplier();
    EXPECT_EQ(only(L"cue"), (std::vector<std::wstring>{L"cue FANFARE"}));
}

TEST_F(TableStyleReactionsTest, AnUnchangedMultiplierResetEndsTheComboSilently) {
    Orvo::XMLNode node;
    // With a minimum of 3, two steps leave the multiplier where it was, so the reset has nothing
    // to take back. Two steps under a style without this attribute would end with COMBO_END, as
    // the table of lengths above shows.
    ASSERT_TRUE(Orvo::loadConfigText(node, L"<GAMESTYLE NAME=\"S\" MIN_MULTIPLIERS_FOR_BONUS=\"3\"/>"));
    auto style = Orvo::Ref<GameStyle>::adopt(new GameStyle(node));
    manager->useGameStyle(style.get());
    style->increaseMultiplier();
    style->increaseMultiplier();
    events.clear();
    style->resetMultiplier();
    EXPECT_TRUE(events.empty());
    // The combo is counted back to zero even though nothing was reported.
    EXPECT_EQ(style->getCombo(), 0u);
}

TEST_F(TableStyleReactionsTest, ParticlesAndCountersOfAStepAndAReset) {
    Orvo::XMLNode setNode;
    // The card set names its own emitter for a combo step, so STERNE must show up in the events
    // for that step.
    ASSERT_TRUE(Orvo::loadConfigText(setNode, L"<KARTENSET NAME=\"K\" ADDCOMBO_EMITTER=\"STERNE\"/>"));
    auto kartenset = Orvo::Ref<Solitaire::Kartenset>::adopt(new Solitaire::Kartenset(setNode));
    StyleManager::getInstance().setKartenset(kartenset.get());
    // The two points differ in x, so 100 or 200 in an event tells at which of them the emitter was
    // spawned.
    manager->styleReactions.multiplierPoint = Vector2(100.0f, 10.0f);
    manager->styleReactions.comboPoint = Vector2(200.0f, 20.0f);
    auto style = Orvo::Ref<GameStyle>::adopt(new GameStyle(std::wstring(L"S")));
    manager->useGameStyle(style.get());
    events.clear();

    style->increaseMultiplier();
    // The whole list is compared, so the order matters as well as the content. MAX_COMBO is raised
    // twice in the first step: once for the new highest combo and once for the step itself.
    EXPECT_EQ(events, (std::vector<std::wstring>{
                          // A new highest combo, then the step, then the multiplier.
                          L"emitter MAXCOMBO_EMITTER 200",
                          L"max MAX_COMBO 1",
                          L"add ANZ_COMBOS 1",
                          L"max MAX_COMBO 1",
                          L"add COMBOS 1",
                          L"emitter STERNE 200",
                          L"best 11",
                          L"emitter ADDMULTIPLIER_EMITTER 100",
                      }));
    // The second step makes the combo long enough for an end cue. Its own events are cleared, so
    // that only those of the reset remain.
    style->increaseMultiplier();
    events.clear();
    style->resetMultiplier();
    EXPECT_EQ(events, (std::vector<std::wstring>{
                          L"emitter REMOVEMULTIPLIER_EMITTER 100",
                          L"max MAX_COMBO 2",
                          L"emitter ENDCOMBO_EMITTER 200",
                          L"cue COMBO_END",
                      }));
    // The listener hears the two steps but no 0 for the reset.
    EXPECT_EQ(comboListener.combos, (std::vector<uint32_t>{1, 2}));
}

TEST_F(TableStyleReactionsTest, AFinishedGameCountsButShowsNothing) {
    Orvo::XMLNode setNode;
    ASSERT_TRUE(Orvo::loadConfigText(setNode, L"<KARTENSET NAME=\"K\"/>"));
    auto kartenset = Orvo::Ref<Solitaire::Kartenset>::adopt(new Solitaire::Kartenset(setNode));
    StyleManager::getInstance().setKartenset(kartenset.get());
    auto style = Orvo::Ref<GameStyle>::adopt(new GameStyle(std::wstring(L"S")));
    manager->useGameStyle(style.get());
    // The status is set after the style is taken over and before the first step, so the whole
    // combo falls into a finished game.
    manager->status = Solitaire::GAME_WON;
    // In a running game six steps and a reset would give the start cue, one COMBO and the end cue.
    for (int i = 0; i < 6; ++i) style->increaseMultiplier();
    style->resetMultiplier();
    EXPECT_TRUE(only(L"cue").empty());
    EXPECT_TRUE(only(L"emitter ADDCOMBO").empty());
    EXPECT_TRUE(only(L"emitter ENDCOMBO").empty());
    // Counters and the combo signal do not depend on the status: six steps, six entries in each.
    EXPECT_EQ(only(L"add COMBOS").size(), 6u);
    EXPECT_EQ(comboListener.combos.size(), 6u);
}

TEST_F(TableStyleReactionsTest, ALeftGameStyleIsNoLongerHeardOrHeld) {
    auto first = Orvo::Ref<GameStyle>::adopt(new GameStyle(std::wstring(L"A")));
    manager->useGameStyle(first.get());
    // One reference is the test's own, the other is the manager's.
    EXPECT_EQ(first->getRefCount(), 2);
    // Null is a valid argument and leaves the manager without a game style; the old one is
    // released.
    manager->useGameStyle(nullptr);
    EXPECT_EQ(first->getRefCount(), 1);
    // Five steps and a reset would be heard as a start and an end cue if the manager were still
    // connected.
    for (int i = 0; i < 5; ++i) first->increaseMultiplier();
    first->resetMultiplier();
    EXPECT_TRUE(events.empty());
}

TEST_F(TableStyleReactionsTest, CardBackNumberReachesTheCardsOnlyWithTheStyleBackground) {
    Orvo::XMLNode styles;
    ASSERT_TRUE(Orvo::loadConfigText(
        styles,
        L"<STYLES><STYLE NAME=\"Eigen\"><KARTEN USE_STYLE_BACKGROUND=\"1\"/></STYLE><STYLE NAME=\"Frei\"/></STYLES>"));
    StyleManager& styleManager = StyleManager::getInstance();
    styleManager.readConfig(styles);
    manager->addCard(Orvo::makeRef<Solitaire::Karte>(0, 0, uint8_t{1}, 0u));
    manager->addCard(Orvo::makeRef<Solitaire::Karte>(1, 0, uint8_t{1}, 1u));

    // This style has no KARTEN element and so does not ask for the style background; the number 3
    // must not reach the cards, which keep design 1.
    styleManager.selectStyle(L"Frei");
    styleManager.setCardBackNr(3);
    for (auto* card : manager->getCards()) EXPECT_EQ(card->getBackDesign(), 1);

    styleManager.selectStyle(L"Eigen");
    // The number 2 differs from both the cards' design 1 and the 3 set before, so a match can only
    // come from this call.
    styleManager.setCardBackNr(2);
    for (auto* card : manager->getCards()) EXPECT_EQ(card->getBackDesign(), 2);
    // The setter keeps the number within the four designs.
    styleManager.setCardBackNr(9);
    for (auto* card : manager->getCards()) EXPECT_EQ(card->getBackDesign(), 3);
}

TEST_F(TableStyleReactionsTest, ANewCardSetMarksTheLayoutChanged) {
    Orvo::XMLNode setNode;
    ASSERT_TRUE(Orvo::loadConfigText(setNode, L"<KARTENSET NAME=\"K\"/>"));
    auto kartenset = Orvo::Ref<Solitaire::Kartenset>::adopt(new Solitaire::Kartenset(setNode));
    // The flag is cleared first, so that finding it set afterwards can only be the work of the new
    // card set. The set is given to the style manager, and the card manager has to notice it from
    // there.
    manager->layoutChanged = false;
    StyleManager::getInstance().setKartenset(kartenset.get());
    EXPECT_TRUE(manager->layoutChanged);
}

}  // namespace
