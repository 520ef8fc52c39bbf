// Hints shown on a small table: asked-for hints in turn, counted and
// charged; the free automatic hint onto a goal pile; the tip marks of each
// kind of hint and how long they last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/table/tests/table_powers_support.h"

namespace {

using namespace table_powers_test;

class HintDisplayTest : public PowersFixture {
protected:
    void SetUp() override {
        addClassicPiles();
        t3 = addPile(L"T3",
                     LR"(STAPELTYP="TABLEAU" ACCEPT_KARTEN_FARBE="ROT/SCHWARZ"
                                ACCEPT_KARTEN_WERT="VORHERIGE_MINUS" ACCEPT_KARTEN_WERT_LEER="KÖNIG")");
        for (Kartenstapel* pile : {t1, t2, t3, f1, f2}) {
            pile->setUserName(pile->getName());
            pile->deckeTopkarteAuf = false;
        }
    }

    // T1: a face-down king under the heart queen and the club jack; T2: the
    // club king that takes the queen's run (weight 50); T3, found after T1:
    // the diamond ace, which either foundation takes (weight 100 each).
    void dealMovesOfTwoWeights() {
        put(t1, 12, FARBE_PIK, false, L"kingS");
        queen = put(t1, 11, FARBE_HERZ, true, L"queen");
        jack = put(t1, 10, FARBE_KREUZ, true, L"jack");
        kingC = put(t2, 12, FARBE_KREUZ, true, L"kingC");
        ace = put(t3, 0, FARBE_KARO, true, L"ace");
        manager().buildLegalMoves();
        ASSERT_EQ(manager().legalMoves.size(), 3u);
    }

    // The objects each hint pointed at, from the emitter lines.
    std::vector<std::wstring> tipTargets() const {
        std::vector<std::wstring> out;
        const std::wstring prefix = L"emitter TIPP_EMITTER on ";
        for (const std::wstring& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
        return out;
    }

    Kartenstapel* t3 = nullptr;
    Karte* queen = nullptr;
    Karte* jack = nullptr;
    Karte* kingC = nullptr;
    Karte* ace = nullptr;
};

TEST_F(HintDisplayTest, AskedHintsCycleInWeightOrderAndEachIsCountedAndCharged) {
    dealMovesOfTwoWeights();
    style->increaseMultiplier();
    events.clear();

    manager().showHint(false);
    EXPECT_EQ(events, (std::vector<std::wstring>{
                          L"cue TIPP", L"emitter TIPP_EMITTER on ace", L"emitter TIPP_EMITTER on F1", L"count TIPPS 1",
                          L"emitter REMOVEMULTIPLIER_EMITTER at -1000", L"emitter REMOVEPOINTS_EMITTER at -1000"}));
    EXPECT_EQ(style->getMultiplierCount(), 0u);
    EXPECT_FLOAT_EQ(manager().scorePlus, 900.0f);

    events.clear();
    for (int i = 0; i < 3; ++i) manager().showHint(false);
    // The heavier moves first (both found after the queen's), then the
    // queen's run, then the top of the list again.
    EXPECT_EQ(tipTargets(), (std::vector<std::wstring>{L"ace", L"F2", L"queen", L"kingC", L"ace", L"F1"}));
    EXPECT_FLOAT_EQ(manager().scorePlus, 600.0f);
    EXPECT_FLOAT_EQ(manager().money, 600.0f);

    // Free hints are counted but cost nothing.
    style->hintPenalty = 0.0f;
    events.clear();
    manager().showHint(false);
    EXPECT_EQ(events, (std::vector<std::wstring>{L"cue TIPP", L"emitter TIPP_EMITTER on ace",
                                                 L"emitter TIPP_EMITTER on F2", L"count TIPPS 1"}));
    EXPECT_FLOAT_EQ(manager().scorePlus, 600.0f);
}

TEST_F(HintDisplayTest, AHintPositionBeyondAShortenedListStartsAgainAtTheTop) {
    dealMovesOfTwoWeights();
    manager().hintIndex = 7;
    manager().showHint(false);
    EXPECT_EQ(tipTargets(), (std::vector<std::wstring>{L"ace", L"F1"}));
    EXPECT_EQ(manager().hintIndex, 1u);
}

TEST_F(HintDisplayTest, NoHintWhileTheGameIsOverOrNoMoveIsListed) {
    manager().showHint(false);
    manager().showHint(true);
    EXPECT_TRUE(events.empty()) << "empty list";

    dealMovesOfTwoWeights();
    for (uint8_t status : {GAME_WON, GAME_LOST}) {
        manager().status = status;
        manager().showHint(false);
        manager().showHint(true);
    }
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(manager().scorePlus, 1000.0f);
    EXPECT_EQ(manager().hintIndex, 0u);
}

TEST_F(HintDisplayTest, AutomaticHintShowsTheFirstGoalMoveForFreeOrNothing) {
    // The queen's run onto the club king, the club king onto the empty T3:
    // no goal move, so nothing at all.
    put(t1, 12, FARBE_PIK, false, L"kingS");
    queen = put(t1, 11, FARBE_HERZ, true, L"queen");
    kingC = put(t2, 12, FARBE_KREUZ, true, L"kingC");
    manager().buildLegalMoves();
    ASSERT_EQ(manager().legalMoves.size(), 2u);
    for (const Kartenmanager::Tipp& move : manager().legalMoves) ASSERT_EQ(move.goalCount, 0u);
    manager().showHint(true);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(queen->getMouseState(), SELECT_NONE);

    // A face-down card on T2 (a flip of the same weight, listed earlier)
    // and the ace on T3: the automatic hint passes the flip by.
    Karte* down = put(t2, 4, FARBE_PIK, false, L"down");
    ace = put(t3, 0, FARBE_KARO, true, L"ace");
    manager().buildLegalMoves();
    ASSERT_EQ(manager().legalMoves.front().object, down);
    manager().showHint(true);
    EXPECT_EQ(events,
              (std::vector<std::wstring>{L"cue TIPP", L"emitter TIPP_EMITTER on ace", L"emitter TIPP_EMITTER on F1"}));
    EXPECT_EQ(down->getMouseState(), SELECT_NONE);
    EXPECT_FLOAT_EQ(manager().scorePlus, 1000.0f);
    EXPECT_EQ(manager().hintIndex, 0u);

    // A pile whose face-down click asks for an automatic hint reaches it.
    events.clear();
    Kartenstapel* stock = addPile(L"STOCK", LR"(STAPELTYP="VORRAT" CLICK_ON_VERDECKT="MAKE_AUTOTIP")");
    Karte* hidden = lay(stock, 7, FARBE_PIK, false);
    EXPECT_TRUE(stock->clickFaceDown(hidden));
    EXPECT_EQ(tipTargets(), (std::vector<std::wstring>{L"ace", L"F1"}));
}

TEST_F(HintDisplayTest, AMoveHintMarksTheCardPrimaryItsRunSecondaryAndTheTargetPrimaryForTipDauer) {
    dealMovesOfTwoWeights();
    const Kartenmanager::Tipp& runMove = manager().legalMoves[2];
    ASSERT_EQ(runMove.object, queen);
    manager().showHintEntry(runMove);
    EXPECT_EQ(queen->getMouseState(), SELECT_TIP1);
    EXPECT_EQ(jack->getMouseState(), SELECT_TIP2);
    EXPECT_EQ(kingC->getMouseState(), SELECT_TIP1);
    EXPECT_EQ(ace->getMouseState(), SELECT_NONE);
    EXPECT_EQ(tipTargets(), (std::vector<std::wstring>{L"queen", L"kingC"}));

    // The marks last the style's TIP_DAUER.
    const float tipDauer = StyleManager::getInstance().getStyle()->hintDuration;
    ASSERT_GT(tipDauer, 0.2f);
    for (Karte* c : {queen, jack, kingC}) c->update(tipDauer - 0.1f);
    EXPECT_EQ(queen->getMouseState(), SELECT_TIP1);
    for (Karte* c : {queen, jack, kingC}) c->update(0.2f);
    EXPECT_EQ(queen->getMouseState(), SELECT_NONE);
    EXPECT_EQ(jack->getMouseState(), SELECT_NONE);
    EXPECT_EQ(kingC->getMouseState(), SELECT_NONE);
}

TEST_F(HintDisplayTest, ClickHintsMarkTheCardToTurnOrTheEmptyPileToClick) {
    Karte* down = put(t1, 4, FARBE_PIK, false, L"down");
    struct Case {
        const char* what;
        uint32_t kind;
        Kartenstapel* pile;
        KartenObjekt* object;
        KartenObjekt* marked;
        int32_t state;
        const wchar_t* emitterOn;
    };
    const Case cases[] = {
        {"turn a card", Kartenmanager::TIPP_FLIP, t1, down, down, SELECT_TIP1, L"down"},
        {"click an empty pile", Kartenmanager::TIPP_CLICK_EMPTY, f2, nullptr, f2, SELECT_TIP2, L"F2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        Kartenmanager::Tipp entry;
        entry.kind = c.kind;
        entry.pile = c.pile;
        entry.object = c.object;
        manager().showHintEntry(entry);
        EXPECT_EQ(c.marked->getMouseState(), c.state);
        EXPECT_EQ(tipTargets(), (std::vector<std::wstring>{c.emitterOn}));
    }
}

TEST_F(HintDisplayTest, ShowingTheSameHintAgainRenewsTheMarkWithoutRestartingItsMotion) {
    dealMovesOfTwoWeights();
    const Kartenmanager::Tipp& toGoal = manager().legalMoves.front();
    manager().showHintEntry(toGoal);
    ace->update(0.1f);
    const Karte::Vec2 heading = ace->getOffset(false);
    const Karte::Vec2 reached = ace->getOffset(true);
    ASSERT_NE(heading, (Karte::Vec2{0.0f, 0.0f}));

    manager().showHintEntry(toGoal);
    EXPECT_EQ(ace->getMouseState(), SELECT_TIP1);
    EXPECT_EQ(ace->getOffset(false), heading) << "the nudge keeps its side";
    EXPECT_EQ(ace->getOffset(true), reached);
    const float tipDauer = StyleManager::getInstance().getStyle()->hintDuration;
    EXPECT_FLOAT_EQ(ace->getMouseStateTime(), tipDauer) << "the time starts again";
}

TEST_F(HintDisplayTest, ALastingMarkStaysAndTheNotMovableMarkShowsNothing) {
    Karte* c = put(t1, 4, FARBE_PIK, true, L"c");
    c->setMouseState(SELECT_TIP1, MOUSE_STATE_FOREVER);
    c->update(100.0f);
    EXPECT_EQ(c->getMouseState(), SELECT_TIP1);

    c->setMouseState(SELECT_NOT_MOVEABLE, MOUSE_STATE_FOREVER);
    for (int i = 0; i < 10; ++i) c->update(0.1f);
    EXPECT_EQ(c->getMouseState(), SELECT_NOT_MOVEABLE);
    EXPECT_EQ(c->getOffset(false), (Karte::Vec2{0.0f, 0.0f}));
    EXPECT_EQ(c->getOffset(true), (Karte::Vec2{0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(c->getRotationOffset(true), 0.0f);
    EXPECT_FLOAT_EQ(c->getHighlightColour().a, 0.0f);
}

}  // namespace
