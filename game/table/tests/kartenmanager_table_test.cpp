// The card manager's render list, lock report and per-frame update on a
// small table of real piles and cards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/game_style.h"
#include "pile_fixture.h"

namespace {

using platform::math::Vector2;
using platform::math::Vector4;
using Solitaire::Kartenmanager;

class TableRecorder : public sigslot::has_slots<> {
public:
    void onLocks(const Vector4& locks) { shown.push_back(locks); }
    void onTooltip(const std::wstring& text, const bool& show) { tooltips.emplace_back(text, show); }
    std::vector<Vector4> shown;
    std::vector<std::pair<std::wstring, bool>> tooltips;
};

class KartenmanagerTableTest : public pile_test::PileFixture {
protected:
    void SetUp() override {
        setUpTable();
        manager = Kartenmanager::getInstance();
        manager->camera = &camera;
    }
    void TearDown() override {
        manager->camera = nullptr;
        manager->removeAllCards();
    }
    // Piles and cards the manager lists (it shares the fixture's).
    Solitaire::Kartenstapel* pile(const std::wstring& text) {
        Solitaire::Kartenstapel* p = readPile(text);
        registerPile(p);
        return p;
    }
    Solitaire::Karte* managedCard(int32_t rank) {
        Solitaire::Karte* c = card(rank, 0);
        manager->addCard(Orvo::Ref<Solitaire::Karte>(c));
        return c;
    }
    std::vector<std::wstring> names(const Solitaire::RenderList& list) {
        std::vector<std::wstring> out;
        for (const auto& entry : list.getEntries()) out.push_back(entry.object->getName());
        return out;
    }

    Kartenmanager* manager = nullptr;
    Solitaire::SolitaireCamera camera{2.0f, 0.5f};
};

TEST_F(KartenmanagerTableTest, RenderListFollowsTheFlagsAndTheViewFixedRules) {
    pile(LR"(<STAPEL NAME="PLAIN"> <ANORDNUNG/> </STAPEL>)");
    pile(LR"(<STAPEL NAME="HIDDEN" DRAW_STAPEL="0"> <ANORDNUNG/> </STAPEL>)");
    Solitaire::Kartenstapel* fixed = pile(LR"(<STAPEL NAME="FIXED"> <ANORDNUNG/> </STAPEL>)");
    pile(LR"(<STAPEL NAME="FIXED_CLICK" CLICK_ON_LEER="STAPEL_MISCHEN"> <ANORDNUNG/> </STAPEL>)");
    manager->dynamicPiles = {{L"FIXED", {}, 0.5f, 1.0f, false, false}, {L"FIXED_CLICK", {}, 0.5f, 1.0f, false, false}};
    Solitaire::Karte* shown = managedCard(0);
    Solitaire::Karte* faded = managedCard(1);
    faded->setAlpha(0.0f, 0.0f, 0.0f);

    Solitaire::RenderParams params(nullptr, &camera);
    Solitaire::RenderList list;
    manager->buildRenderList(params, list);
    // An empty view-fixed pile that may not be drawn empty and has nothing
    // to do on a click stays off; a pile without DRAW_STAPEL never enters.
    EXPECT_EQ(names(list), (std::vector<std::wstring>{L"PLAIN", L"FIXED_CLICK", shown->getName()}));

    fixed->addCard(managedCard(2), nullptr, true, false);
    params.flags = Solitaire::RENDER_PILES;
    list.clear();
    manager->buildRenderList(params, list);
    EXPECT_EQ(names(list), (std::vector<std::wstring>{L"PLAIN", L"FIXED", L"FIXED_CLICK"}));
}

// Two builds in the same millisecond must not share the depths: a card lifted
// between them is drawn above the rest at once.
TEST_F(KartenmanagerTableTest, EveryBuildComputesDepthsAfresh) {
    Solitaire::Karte* c = managedCard(0);
    c->moveTo(Vector2(10.0f, 10.0f), 0.0f, 0.0f);
    Solitaire::RenderParams params(nullptr, &camera);
    params.flags = Solitaire::RENDER_CARDS;
    Solitaire::RenderList first, second;
    manager->buildRenderList(params, first);
    c->setSelectionLevel(1);
    manager->buildRenderList(params, second);
    EXPECT_NE(first.getStamp(), second.getStamp());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FLOAT_EQ(second.getEntries()[0].depth, first.getEntries()[0].depth + 1000.0f);
}

TEST_F(KartenmanagerTableTest, LockReportTakesTheLargestOfEachLock) {
    TableRecorder recorder;
    manager->locksShown.connect(&recorder, &TableRecorder::onLocks);
    managedCard(0);
    manager->reportLockedCards();
    EXPECT_TRUE(recorder.shown.empty()) << "no card locked, no report";

    managedCard(1)->setLocks(Vector4(0.5f, 0.0f, 1.0f, 0.0f), 0.0f, 0.0f);
    // A lock change that waits for its delay counts with its target.
    managedCard(2)->setLocks(Vector4(1.0f, 0.25f, 0.0f, 0.0f), 1.0f, 3.0f);
    manager->reportLockedCards();
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0], Vector4(1.0f, 0.25f, 1.0f, 0.0f));
}

TEST_F(KartenmanagerTableTest, UpdateRunsClocksCuesAndTheSettleWait) {
    Solitaire::Karte* c = managedCard(0);
    c->moveTo(Vector2(100.0f, 0.0f), 1.0f, 0.0f);
    manager->pendingSounds = {{0.5f, L"A"}, {0.25f, L"B"}};
    manager->money = 1.0f;
    manager->scoreMinus = 0.0f;
    manager->settlePending = true;
    manager->settleDelay = 0.5f;
    // The settlement must not end the game, or the clocks stop: one card is
    // allowed off the goals, and no move left is no loss.
    manager->cardsNotInGoal = 1;
    manager->autoCheckEnd = false;
    const float decay = manager->getGameStyle() ? manager->getGameStyle()->scoreDownMultiplier : 1.0f;

    // A tutorial menu: the game step is 0, the clocks and the settle wait
    // stand still while the card moves and the cues count down.
    manager->update(0.0, 0.25, Vector2());
    EXPECT_EQ(manager->getTime(), 0.0f);
    EXPECT_EQ(manager->getScoreMinus(), 0.0f);
    EXPECT_EQ(manager->settleDelay, 0.5f);
    EXPECT_GT(c->getPosition(true).x, 0.0f);
    // A cue whose delay is exactly 0 waits for the next step.
    ASSERT_EQ(manager->pendingSounds.size(), 2u);
    EXPECT_EQ(manager->pendingSounds[1].delay, 0.0f);

    manager->update(0.25, 0.25, Vector2());
    ASSERT_EQ(manager->pendingSounds.size(), 1u);
    EXPECT_EQ(manager->pendingSounds[0].cue, L"A");
    EXPECT_FLOAT_EQ(manager->getTime(), 0.25f);
    EXPECT_FLOAT_EQ(manager->getScoreMinus(), -0.25f * decay);
    EXPECT_TRUE(manager->settlePending);

    // Money stops at 0; the time part of the score keeps falling.
    for (int i = 0; i < 40; ++i) manager->update(0.25, 0.25, Vector2());
    EXPECT_EQ(manager->getMoney(), 0.0f);
    EXPECT_FLOAT_EQ(manager->getScoreMinus(), -10.25f * decay);
    EXPECT_FALSE(manager->settlePending);
    EXPECT_EQ(manager->settleDelay, -1.0f);
    EXPECT_NEAR(manager->getShownMoney(), 0.0f, 1e-3f);
}

TEST_F(KartenmanagerTableTest, UpdateWaitsForACameraAndHidesTheTooltipAfterTheGame) {
    TableRecorder recorder;
    manager->tooltipChanged.connect(&recorder, &TableRecorder::onTooltip);
    manager->camera = nullptr;
    manager->update(1.0, 1.0, Vector2());
    EXPECT_EQ(manager->getTime(), 0.0f);

    manager->camera = &camera;
    manager->tooltipText = L"shown";
    manager->status = Solitaire::GAME_WON;
    manager->update(1.0, 1.0, Vector2());
    EXPECT_EQ(manager->getTime(), 0.0f);
    ASSERT_EQ(recorder.tooltips.size(), 1u);
    EXPECT_EQ(recorder.tooltips[0], std::make_pair(std::wstring(), false));
}

}  // namespace

namespace {

TEST_F(KartenmanagerTableTest, HintMarkTellsWhetherAnObjectHasAMoveAndOneToAGoal) {
    Solitaire::Karte* a = managedCard(0);
    Solitaire::Karte* b = managedCard(1);
    Solitaire::Karte* c = managedCard(2);
    manager->legalMoves.resize(3);
    manager->legalMoves[0].object = b;
    manager->legalMoves[1].object = c;
    manager->legalMoves[2].object = c;
    manager->legalMoves[2].goalCount = 1;
    EXPECT_EQ(manager->getHintMark(a), Solitaire::SELECT_MOVEABLE);
    EXPECT_EQ(manager->getHintMark(b), Solitaire::SELECT_HASLEGALMOVE);
    EXPECT_EQ(manager->getHintMark(c), Solitaire::SELECT_HASGOALMOVE);
}

}  // namespace
