// The card table's per-frame upkeep: hover marks and tooltips under a still
// pointer, the marks of a dragged run's target, the camera fitted to a new
// deal and the piles kept at a place of the view.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/table/tests/dealt_table_support.h"
#include "game/table/tests/table_input_support.h"
#include "game/table/tests/table_moves_support.h"

namespace {

using namespace table_moves_test;
using table_input_test::TablePointer;
using table_input_test::Vector2;

class TableUpdateTest : public TableMovesFixture, public sigslot::has_slots<> {
protected:
    void SetUp() override {
        t1 = addPile(L"T1", CLASSIC_COLUMN + LR"( POSITION_REL="0 2")");
        t2 = addPile(L"T2", CLASSIC_COLUMN + LR"( POSITION_REL="3 2")");
        f1 = addPile(L"F1", CLASSIC_FOUNDATION + LR"( POSITION_REL="6 2")");
        Kartenmanager& m = manager();
        m.status = GAME_RUNNING;
        m.autoCheckEnd = false;
        m.cardsNotInGoal = -1;
        m.styleReactions.hooks.playCue = [](const std::wstring&) {};
        m.tooltipChanged.connect(this, &TableUpdateTest::onTooltip);
    }
    void TearDown() override {
        manager().tooltipChanged.disconnect(this);
        manager().styleReactions.hooks = TableReactionHooks{};
    }

    void onTooltip(const std::wstring& text, const bool& shown) { tooltips.emplace_back(text, shown); }

    void layOut() {
        for (Kartenstapel* p : manager().getPiles()) p->relayout(nullptr, nullptr);
    }
    // One frame after the pointer rested for ms milliseconds.
    void frameAfter(uint32_t ms, const Vector2& at) {
        pointer.pointer = at;
        pointer.wait(ms);
        manager().update(1.0 / 60.0, 1.0 / 60.0, at);
    }

    TablePointer pointer;
    std::vector<std::pair<std::wstring, bool>> tooltips;
};

TEST_F(TableUpdateTest, AHoveredCardIsMarkedByWhatItMayDo) {
    struct Case {
        const char* name;
        int32_t expected;
    };
    for (const Case& c : {Case{"a card with a move onto a goal", SELECT_HASGOALMOVE},
                          Case{"a card with a move onto another column", SELECT_HASLEGALMOVE},
                          Case{"a card that may be picked up but goes nowhere", SELECT_MOVEABLE},
                          Case{"a card that may not be picked up", SELECT_NOT_MOVEABLE}}) {
        SCOPED_TRACE(c.name);
        for (Kartenstapel* p : manager().getPiles()) p->setAllFaceUp(true, 0.0f);
        Karte* hovered = nullptr;
        if (c.expected == SELECT_HASGOALMOVE) {
            hovered = lay(t1, 0, FARBE_HERZ);  // an ace, the foundation is empty
        } else if (c.expected == SELECT_HASLEGALMOVE) {
            hovered = lay(t1, 6, FARBE_PIK);
            lay(t2, 7, FARBE_HERZ);
        } else if (c.expected == SELECT_MOVEABLE) {
            hovered = lay(t1, 6, FARBE_PIK);
            lay(t2, 3, FARBE_HERZ);
        } else {
            // A column that lets nothing go.
            t1->rules.canMoveRun = false;
            hovered = lay(t1, 8, FARBE_HERZ);
        }
        layOut();
        manager().buildLegalMoves();

        frameAfter(200, TablePointer::grip(hovered));

        EXPECT_EQ(hovered->getMouseState(), c.expected);
        EXPECT_EQ(hovered->getMouseStateTime(), MOUSE_STATE_FOREVER);
        EXPECT_EQ(manager().hoverLiftedCard, hovered);

        // The pointer moves to another card: the first one loses its mark.
        Karte* other = lay(f1, 12, FARBE_KARO);
        layOut();
        frameAfter(200, TablePointer::at(other));
        EXPECT_EQ(hovered->getMouseState(), SELECT_NONE);
        EXPECT_EQ(manager().hoverLiftedCard, other);

        // And off to empty table: the lifted card comes down.
        frameAfter(200, Vector2(-1.0e6f, -1.0e6f));
        EXPECT_EQ(other->getMouseState(), SELECT_NONE);
        EXPECT_EQ(manager().hoverLiftedCard, nullptr);

        for (Kartenstapel* p : manager().getPiles())
            for (Karte* k : p->getCards(true, true)) p->removeCard(k);
        manager().removeAllCards();
        t1->rules.canMoveRun = true;
        manager().hoverLiftedCard = nullptr;
        manager().tooltipObject = nullptr;
    }
}

TEST_F(TableUpdateTest, TooltipShowsOnceThePointerRestsAndHidesWhenARunIsLifted) {
    lay(t1, 7, FARBE_HERZ);
    Karte* seven = lay(t1, 6, FARBE_PIK);
    layOut();
    const Vector2 over = TablePointer::grip(seven);
    manager().lastInputTick = pointer.now;  // a release just now

    frameAfter(50, over);
    EXPECT_TRUE(tooltips.empty()) << "no hover right after an input";
    frameAfter(60, over);
    ASSERT_EQ(tooltips.size(), 1u);
    EXPECT_TRUE(tooltips[0].second);
    EXPECT_FALSE(tooltips[0].first.empty());
    EXPECT_EQ(manager().tooltipObject, seven);

    frameAfter(200, over);
    EXPECT_EQ(tooltips.size(), 1u) << "an unchanged tooltip is not shown again";

    // A press lifts the card; the drag hover over the card beneath it on its
    // own pile hides the tip.
    pointer.press(over);
    ASSERT_EQ(manager().dragCard, seven);
    frameAfter(50, over);
    EXPECT_EQ(tooltips.size(), 1u);
    frameAfter(60, over);
    ASSERT_EQ(tooltips.size(), 2u);
    EXPECT_EQ(tooltips[1], (std::pair<std::wstring, bool>(L"", false)));

    // Over empty table nothing is shown either.
    pointer.release(over);
    frameAfter(200, Vector2(-5000.0f, -5000.0f));
    EXPECT_EQ(tooltips.size(), 2u);
}

TEST_F(TableUpdateTest, ADraggedRunMarksThePileAimedAtAsAcceptingOrRefusing) {
    Karte* seven = lay(t1, 6, FARBE_PIK);
    Karte* redEight = lay(t2, 7, FARBE_HERZ);
    layOut();
    pointer.press(TablePointer::grip(seven));
    ASSERT_EQ(manager().dragCard, seven);

    pointer.moveTo(TablePointer::at(redEight));
    frameAfter(200, TablePointer::at(redEight));
    EXPECT_EQ(redEight->getMouseState(), SELECT_ACCEPT);
    EXPECT_EQ(manager().hoverPile, t2);
    EXPECT_EQ(manager().hoverCard, redEight);
    ASSERT_FALSE(tooltips.empty());
    EXPECT_TRUE(tooltips.back().second);

    // The empty foundation takes only an ace: its mark says no.
    pointer.moveTo(TablePointer::at(f1));
    frameAfter(200, TablePointer::at(f1));
    EXPECT_EQ(redEight->getMouseState(), SELECT_NONE) << "the old target loses its mark";
    EXPECT_EQ(f1->getMouseState(), SELECT_NACCEPT);
    EXPECT_EQ(manager().hoverPile, f1);
    EXPECT_EQ(manager().hoverCard, nullptr);

    // Over empty table the marks go.
    pointer.moveTo(Vector2(-5000.0f, -5000.0f));
    frameAfter(200, Vector2(-5000.0f, -5000.0f));
    EXPECT_EQ(f1->getMouseState(), SELECT_NONE);
    EXPECT_EQ(manager().hoverPile, nullptr);
    pointer.release(TablePointer::at(seven));
}

TEST_F(TableUpdateTest, PlayTimeIsCountedWhileTheGameRuns) {
    double counted = 0.0;
    manager().styleReactions.hooks.addPlayTime = [&counted](double s) { counted += s; };
    manager().update(0.5, 0.5, Vector2());
    manager().update(0.0, 0.25, Vector2());  // a tutorial menu stops the clock
    EXPECT_DOUBLE_EQ(counted, 0.5);
    EXPECT_FLOAT_EQ(manager().getTime(), 0.5f);
    manager().status = GAME_WON;
    manager().update(0.5, 0.5, Vector2());
    EXPECT_DOUBLE_EQ(counted, 0.5);
}

// A dealt table with a pile kept at the bottom centre of the view.
class TableUpdateDealtTest : public dealt_table_test::DealtTableFixture {
protected:
    void deal(bool withViewFixedPile) {
        std::wstring variant =
            LR"(<V ANZAHL_KARTEN="12" EXTRA_SPACE="0.1 0.1 0.1 0.1">
                  <STAPEL NAME="A" POSITION_REL="0 0" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG/></STAPEL>
                  <STAPEL NAME="B" POSITION_REL="6 3" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG/></STAPEL>
                  <STAPEL NAME="HAND" POSITION_REL="2 1" INIT_KARTEN_SICHTBAR="2"><ANORDNUNG/></STAPEL>)";
        if (withViewFixedPile)
            variant +=
                LR"(<DYNAMIC_STAPEL_POSES>
                             <STAPEL_POS NAME="HAND" POSITION_REL="0.5 1" RENDER_INDEX="7" SCALE="0.5"/>
                           </DYNAMIC_STAPEL_POSES>)";
        readVariant(variant + L"</V>");
        startGame(L"99");
    }
};

TEST_F(TableUpdateDealtTest, TheCameraIsBoundedToTheNewDealAndShowsIt) {
    deal(false);
    ASSERT_TRUE(manager().refitCamera);

    manager().update(0.0, 0.0, Vector2());

    // The table measured again once its cards were sized to the view.
    const std::array<float, 4> area = manager().tableRect;
    ASSERT_LT(area[0], area[2]);
    ASSERT_LT(area[1], area[3]);
    EXPECT_FALSE(manager().refitCamera);
    EXPECT_TRUE(camera.isBounded());
    EXPECT_EQ(camera.getArea(), area);
    // The view is filled with the table and shows nothing beyond it.
    const platform::gfx::Rect& view = camera.getViewRect();
    const auto topLeft = camera.tableToView(Vector2(float(view.left), float(view.top)), false);
    const auto bottomRight = camera.tableToView(Vector2(float(view.right), float(view.bottom)), false);
    EXPECT_GE(topLeft.x, area[0] - 0.01f);
    EXPECT_GE(topLeft.y, area[1] - 0.01f);
    EXPECT_LE(bottomRight.x, area[2] + 0.01f);
    EXPECT_LE(bottomRight.y, area[3] + 0.01f);
    const bool fillsWidth = std::abs(topLeft.x - area[0]) < 0.01f && std::abs(bottomRight.x - area[2]) < 0.01f;
    const bool fillsHeight = std::abs(topLeft.y - area[1]) < 0.01f && std::abs(bottomRight.y - area[3]) < 0.01f;
    EXPECT_TRUE(fillsWidth || fillsHeight);
}

TEST_F(TableUpdateDealtTest, ALayoutChangeMeasuresTheTableAgain) {
    deal(false);
    manager().update(0.0, 0.0, Vector2());
    // Pile B moves far to the right.
    Kartenstapel* b = manager().findPile(L"B");
    b->setPosition(b->getPosition() + Vector2(2000.0f, 0.0f));
    manager().layoutChanged = true;

    manager().update(0.0, 0.0, Vector2());

    EXPECT_FALSE(manager().layoutChanged);
    std::array<float, 4> bounds;
    manager().getTableBounds(bounds);
    const float w = bounds[1] - bounds[0];
    EXPECT_FLOAT_EQ(camera.getArea()[2], bounds[1] + 0.1f * w);
    EXPECT_FLOAT_EQ(camera.getArea()[0], bounds[0] - 0.1f * w);
}

TEST_F(TableUpdateDealtTest, AViewFixedPileFollowsTheCameraWithItsCards) {
    deal(true);
    manager().update(0.0, 0.0, Vector2());
    Kartenstapel* hand = manager().findPile(L"HAND");
    ASSERT_NE(hand, nullptr);

    auto expectedPlace = [&]() {
        Orvo::FRect rect;
        hand->getScreenRect(rect, nullptr);
        Vector2 place = camera.relativeToView(Vector2(0.5f, 1.0f), false);
        place.y -= rect.getHeight() * 0.5f;
        return place;
    };
    EXPECT_FLOAT_EQ(hand->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(hand->renderIndex, 7.0f);
    EXPECT_NEAR(hand->getPosition().x, expectedPlace().x, 1e-3f);
    EXPECT_NEAR(hand->getPosition().y, expectedPlace().y, 1e-3f);

    const std::vector<Karte*> cards = hand->getCards(true, true);
    ASSERT_FALSE(cards.empty());
    const Vector2 offset = cards.front()->getPosition(false) - hand->getPosition();

    // The camera pans: the pile keeps its place in the view, and its cards
    // stay on it.
    camera.setBounded(false);
    camera.setView(camera.getPanOffset() + Vector2(120.0f, -40.0f), camera.getZoom());
    manager().update(0.0, 0.0, Vector2());
    EXPECT_NEAR(hand->getPosition().x, expectedPlace().x, 1e-3f);
    EXPECT_NEAR(hand->getPosition().y, expectedPlace().y, 1e-3f);
    const Vector2 after = cards.front()->getPosition(false) - hand->getPosition();
    EXPECT_NEAR(after.x, offset.x, 1e-3f);
    EXPECT_NEAR(after.y, offset.y, 1e-3f);
}

// The cards are sized so that the dealt table fills the view at the game's
// fixed zoom: its area fits the view and fills it on one axis. A table that
// grows past the view gets smaller cards; shrunk again, its cards grow back
// to the dealt size and no further.
TEST_F(TableUpdateDealtTest, TheCardsAreSizedSoThatTheTableFillsTheView) {
    camera.setMinZoom(1.0f);
    camera.setMaxZoom(1.0f);
    camera.setViewRect({0, 100, 1280, 700});
    deal(false);
    manager().update(0.0, 0.0, Vector2());
    const platform::gfx::Rect& view = camera.getViewRect();
    const auto viewWidth = float(view.width()), viewHeight = float(view.height());
    const auto areaSize = [] {
        const std::array<float, 4>& a = manager().tableRect;
        return Vector2(a[2] - a[0], a[3] - a[1]);
    };
    const Vector2 dealt = areaSize();
    EXPECT_LE(dealt.x, viewWidth * 1.01f);
    EXPECT_LE(dealt.y, viewHeight * 1.01f);
    EXPECT_GT(std::max(dealt.x / viewWidth, dealt.y / viewHeight), 0.98f) << dealt.x << " x " << dealt.y;
    const float dealtCard = StyleManager::getInstance().getKartenset()->getCardWidth();

    // The small table has no move left; it is played on all the same.
    manager().status = GAME_RUNNING;
    Kartenstapel* b = manager().findPile(L"B");
    b->setPosition(b->getPosition() + Vector2(dealt.x, 0.0f));
    manager().layoutChanged = true;
    manager().update(0.0, 0.0, Vector2());
    const Vector2 grown = areaSize();
    EXPECT_LE(grown.x, viewWidth * 1.01f) << "the grown table stays in view";
    EXPECT_LT(StyleManager::getInstance().getKartenset()->getCardWidth(), dealtCard * 0.9f);

    b->setPosition(Vector2(6.0f * b->getCardWidth(), 3.0f * b->getCardHeight()));
    manager().layoutChanged = true;
    manager().update(0.0, 0.0, Vector2());
    EXPECT_NEAR(StyleManager::getInstance().getKartenset()->getCardWidth(), dealtCard, dealtCard * 0.011f);
}

}  // namespace
