// User tutorials read from a game tutorial file: strips copied from engine
// templates, repeated loads, USE_MODE, assembled texts, the texts shown on
// the engine pages, arrows on the piles and positions of USER_COORDS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/gui_window.h"
#include "engine/gui/tutorial/tutorial_page.h"
#include "engine/gui/tutorial/tutorial_point.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "game_tutorial_support.h"

namespace {

using gametut::GameTutorialTest;
using Solitaire::SolTutorialManager;

constexpr const wchar_t* gameTutFileTemplates =
    LR"(<VORLAGEN><STRIP_VORLAGE NAME="SV"><PAGE NAME="Intro"/></STRIP_VORLAGE>
        <PAGE_VORLAGE NAME="PV" DARKEN_VALUE="0.5"/>
        <PTS_VORLAGE NAME="From" OFFSET="5 6"/><PTS_VORLAGE NAME="To"/></VORLAGEN>
        <STRIP NAME="Engine"><PAGE NAME="E1"/></STRIP>)";

// One user tutorial with a short-only page, a long-only page and a page for
// both; its texts use parts.
constexpr const wchar_t* gameTutFileBody =
    LR"(<NEXT_ON_CLICK>"|ok|"</NEXT_ON_CLICK>
        <USER_TUTORIAL NAME="UT" STRIP="SV">
          <TUTORIAL_PAGE NAME="Short" PAGE="PV" USE_MODE="SHORT"><TEXT TEXT_ID="T_PLAIN"/></TUTORIAL_PAGE>
          <TUTORIAL_PAGE NAME="Long" PAGE="PV" USE_MODE="LONG"><TEXT TEXT_ID="T_PLAIN"/></TUTORIAL_PAGE>
          <TUTORIAL_PAGE NAME="Both" PAGE="PV" USE_MODE="ALL LONG">
            <TEXT TEXT_ID="T_TWO"><TEXT_PART TEXT="lit"/><TEXT_PART TEXT_ID="T_WORD"/></TEXT>
            <TEXT TEXT_ID="T_PLAIN" USE_MODE="SHORT"/>
            <TEXT TEXT_ID="NO_SUCH_TEXT"/>
            <TEXT TEXT_ID="T_TWO"><TEXT_PART TEXT="x" TEXT_ID="T_WORD"/><TEXT_PART TEXT_ID="NO_SUCH_TEXT"/></TEXT>
            <TEXT TEXT_ID="T_TWO"><TEXT_PART TEXT="1"/><TEXT_PART TEXT="2"/><TEXT_PART TEXT="3"/>
                                  <TEXT_PART TEXT="4"/><TEXT_PART TEXT="5"/></TEXT>
          </TUTORIAL_PAGE>
          <TUTORIAL_PAGE NAME="NoTemplate" PAGE="NoSuchPage"/>
        </USER_TUTORIAL>
        <USER_TUTORIAL NAME="Engine" STRIP="SV"/>
        <USER_TUTORIAL NAME="NoStrip" STRIP="NoSuchStrip"><TUTORIAL_PAGE NAME="P" PAGE="PV"/></USER_TUTORIAL>
        <USER_COORDS STRIP="UT" PAGE="Both" POINT="Goal"/>)";

class GameTutorialFileTest : public GameTutorialTest {
protected:
    void SetUp() override {
        GameTutorialTest::SetUp();
        loadTexts({{L"T_PLAIN", L"plain"}, {L"T_TWO", L"%s and %s"}, {L"T_WORD", L"word"}});
        loadEngineTut(gameTutFileTemplates);
    }
    static Orvo::TutorialStrip* strip(const std::wstring& name) {
        for (const auto& s : engine().getStrips())
            if (s->getName() == name) return s.get();
        return nullptr;
    }
    static std::vector<std::wstring> pageNames(const Orvo::TutorialStrip& s) {
        std::vector<std::wstring> out;
        for (const auto& page : s.getPages()) out.push_back(page->getName());
        return out;
    }
};

TEST_F(GameTutorialFileTest, UserTutorialsCopyTheirStripAndPagesFromTemplates) {
    loadGameTut(gameTutFileBody);
    // "Engine" names a strip the engine already holds and adds nothing.
    ASSERT_EQ(manager().getUserTutorials().size(), 2u);
    const SolTutorialManager::UserTutorial& ut = *manager().getUserTutorials()[0];
    EXPECT_EQ(ut.getName(), L"UT");
    ASSERT_EQ(ut.pages.size(), 4u);
    EXPECT_EQ(ut.pages[3]->enginePage, nullptr);

    Orvo::TutorialStrip* copied = strip(L"UT");
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(pageNames(*copied), (std::vector<std::wstring>{L"Intro", L"Short", L"Long", L"Both"}));
    EXPECT_EQ(ut.pages[0]->enginePage.get(), copied->getPages()[1].get());
    EXPECT_FLOAT_EQ(copied->getPages()[1]->settings().darkenValue, 0.5f);

    // Without a strip template the user tutorial has neither strip nor pages.
    EXPECT_EQ(manager().getUserTutorials()[1]->getName(), L"NoStrip");
    EXPECT_TRUE(manager().getUserTutorials()[1]->pages.empty());
    EXPECT_EQ(strip(L"NoStrip"), nullptr);
    EXPECT_EQ(engine().getStrips().size(), 2u);
}

TEST_F(GameTutorialFileTest, ASecondLoadAddsNoTutorialButAppendsClickNamesAndCoordinates) {
    loadGameTut(gameTutFileBody, LR"(TUTORIAL_MENU="Tut")");
    loadGameTut(gameTutFileBody);
    // UT's strip exists now; NoStrip made none, so it is read again.
    ASSERT_EQ(manager().getUserTutorials().size(), 3u);
    EXPECT_EQ(manager().getUserTutorials()[2]->getName(), L"NoStrip");
    EXPECT_EQ(engine().getStrips().size(), 2u);
    EXPECT_EQ(manager().getNextOnClickNames(), (std::vector<std::wstring>{L"ok", L"ok"}));
    EXPECT_EQ(manager().getUserCoords().size(), 2u);
    EXPECT_EQ(manager().getTutorialMenu(), L"Tut");  // kept when the root does not give it

    loadGameTut(L"", LR"(TUTORIAL_MENU="Tut2")");
    EXPECT_EQ(manager().getTutorialMenu(), L"Tut2");
}

TEST_F(GameTutorialFileTest, TextsFollowTheUseModesOfPagesAndTexts) {
    loadGameTut(gameTutFileBody);
    // Short: page Short and, of page Both, the texts for short use. The two
    // parts fill the format (an id part gives its text, a literal TEXT wins
    // over TEXT_ID, an unknown id part is empty); unknown text ids and five
    // parts give nothing.
    EXPECT_EQ(manager().getUserTutorialText(L"UT", false), L"plain\n\nlit and word\nplain\nx and \n\n");
    EXPECT_EQ(manager().getUserTutorialText(L"UT", true), L"plain\n\nlit and word\nx and \n\n");
    EXPECT_EQ(manager().getUserTutorialText(L"Nobody", true), L"");
}

TEST_F(GameTutorialFileTest, EnginePagesShowTheLongTextsOfTheirOwnUserPage) {
    loadGameTut(gameTutFileBody);
    const SolTutorialManager::UserTutorial& ut = *manager().getUserTutorials()[0];
    Orvo::TutorialPage& both = *ut.pages[2]->enginePage;
    std::wstring text = L"before";
    bool useId = true;
    both.textRequested.emit(both, L"ID", text, useId);
    // A text without the long bit leaves an empty line; the page's own mode
    // is not consulted.
    EXPECT_EQ(text, L"lit and word\n\n\nx and \n\n");
    EXPECT_FALSE(useId);

    Orvo::TutorialPage& shortPage = *ut.pages[0]->enginePage;
    text = L"before";
    useId = true;
    shortPage.textRequested.emit(shortPage, L"ID", text, useId);
    EXPECT_EQ(text, L"plain\n");

    // Another page's request is left alone.
    text = L"kept";
    useId = true;
    ut.pages[0]->onTextRequested(both, L"ID", text, useId);
    EXPECT_EQ(text, L"kept");
    EXPECT_TRUE(useId);
}

struct GameTutArrowLog : sigslot::has_slots<> {
    std::vector<platform::math::Vector2> asked;
    void onArrow(platform::math::Vector2& position) {
        asked.push_back(position);
        position.x += 1000.0f;  // into "screen" coordinates
    }
};

TEST_F(GameTutorialFileTest, ArrowsPointAtEveryPileOfTheTypeAndListenersMayMoveThem) {
    loadGameTut(
        LR"(<USER_TUTORIAL NAME="Piles" STRIP="SV">
              <TUTORIAL_PAGE NAME="Ablage" PAGE="PV" STAPEL_TYP="ABLAGE" PFEIL_VORLAGE_START="From"
                             PFEIL_VORLAGE_GOAL="To"/>
              <TUTORIAL_PAGE NAME="NoGoal" PAGE="PV" STAPEL_TYP="ABLAGE" PFEIL_VORLAGE_START="From"
                             PFEIL_VORLAGE_GOAL="Nowhere"/>
              <TUTORIAL_PAGE NAME="NoType" PAGE="PV" PFEIL_VORLAGE_START="From" PFEIL_VORLAGE_GOAL="To"/>
            </USER_TUTORIAL>)");
    const int32_t ablage = Solitaire::stringToStapelTyp(L"ABLAGE");
    addPile(ablage, {10.0f, 20.0f});
    addPile(ablage + 1, {99.0f, 99.0f});
    addPile(ablage, {30.0f, 40.0f});
    GameTutArrowLog log;
    manager().arrowTargetRequested.connect(&log, &GameTutArrowLog::onArrow);

    ASSERT_TRUE(start(L"Piles"));
    const SolTutorialManager::UserTutorial& ut = *manager().getUserTutorials()[0];
    const auto& pairs = ut.pages[0]->enginePage->getPointPairs();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_FLOAT_EQ(pairs[0].goal->offset.x, 1010.0f);
    EXPECT_FLOAT_EQ(pairs[0].goal->offset.y, 20.0f);
    // The goal template has no OFFSET: the copy's is set with its flag, or
    // the arrow would end at the screen's corner.
    EXPECT_TRUE(pairs[0].goal->hasOffset);
    EXPECT_FLOAT_EQ(pairs[1].goal->offset.x, 1030.0f);
    EXPECT_FLOAT_EQ(pairs[1].start->offset.x, 5.0f);  // the start template's own place
    // Copies, not the templates themselves.
    EXPECT_NE(pairs[0].goal.get(), engine().findPointVorlage(L"To"));
    EXPECT_NE(pairs[0].goal.get(), pairs[1].goal.get());
    ASSERT_EQ(log.asked.size(), 2u);
    EXPECT_FLOAT_EQ(log.asked[1].x, 30.0f);

    EXPECT_TRUE(ut.pages[1]->enginePage->getPointPairs().empty());
    EXPECT_TRUE(ut.pages[2]->enginePage->getPointPairs().empty());

    // Placed again (on a click) the pairs are replaced, not added.
    loadGameTut(LR"(<NEXT_ON_CLICK>"|ok|"</NEXT_ON_CLICK>)");
    auto ok = Orvo::Ref<Orvo::GUIWindow>::adopt(new Orvo::GUIWindow(L"ok"));
    EXPECT_TRUE(manager().onGuiClick(*ok));
    EXPECT_EQ(ut.pages[0]->enginePage->getPointPairs().size(), 2u);
}

TEST_F(GameTutorialFileTest, AGivenPositionMovesThePointsNamedByUserCoords) {
    loadEngineTut(
        LR"(<STRIP NAME="Placed"><PAGE NAME="P"><TUT_POINTS><START NAME="S" OFFSET="1 1"/>
              <GOAL NAME="G" OFFSET="2 2"/></TUT_POINTS><TUT_POINTS><START NAME="S2"/><GOAL NAME="Card"/></TUT_POINTS>
              </PAGE></STRIP>)");
    loadGameTut(
        LR"(<USER_COORDS STRIP="Placed" PAGE="P" POINT="G"/><USER_COORDS STRIP="Placed" PAGE="P" POINT="None"/>
            <USER_COORDS STRIP="Placed" PAGE="P" POINT="Card"/>
            <USER_COORDS STRIP="Placed" PAGE="Q" POINT="S"/><USER_COORDS STRIP="Other" PAGE="P" POINT="S"/>)");
    const Orvo::TutorialPage& page = *strip(L"Placed")->getPages()[0];

    ASSERT_TRUE(manager().startTutorial(L"Placed", true, false, platform::math::Vector2{50.0f, 60.0f}));
    EXPECT_FLOAT_EQ(page.findPoint(L"G")->offset.x, 2.0f);  // no position given
    manager().endTutorial();

    ASSERT_TRUE(manager().startTutorial(L"Placed", true, true, platform::math::Vector2{50.0f, 60.0f}));
    EXPECT_FLOAT_EQ(page.findPoint(L"G")->offset.x, 50.0f);
    EXPECT_FLOAT_EQ(page.findPoint(L"G")->offset.y, 60.0f);
    EXPECT_FLOAT_EQ(page.findPoint(L"S")->offset.x, 1.0f);
    // A point the file gives no OFFSET gets the position with its flag: an
    // offset without the flag is not drawn.
    EXPECT_TRUE(page.findPoint(L"Card")->hasOffset);
    EXPECT_FLOAT_EQ(page.findPoint(L"Card")->offset.x, 50.0f);
}

}  // namespace
