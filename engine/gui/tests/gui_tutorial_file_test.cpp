// Reading the tutorials file: strips, pages and points with their keys and
// templates, and starting and stopping strips by name.

#include <functional>
#include <string>
#include <vector>

#include "engine/gui/tests/gui_test_support.h"
#include "engine/gui/tests/gui_tutorial_test_support.h"

namespace {

using namespace Orvo;
using tuttest::TutorialTest;

using TutorialFileTest = TutorialTest;

// The names come back in page order, so one comparison checks both which pages a strip holds and
// their sequence.
std::vector<std::wstring> tutPageNames(const TutorialStrip& strip) {
    std::vector<std::wstring> names;
    for (const Ref<TutorialPage>& page : strip.getPages()) names.push_back(page->getName());
    return names;
}

// A strip that names a template starts from the template's content and then reads its own node on
// top. Lists such as pages, window names and blends grow, while single values are overwritten only
// where the strip has the key itself.
TEST_F(TutorialFileTest, StripTemplatePagesComeBeforeTheStripsOwn) {
    loadTut(
        LR"(<VORLAGEN>
        <STRIP_VORLAGE NAME="Base" BLENDSPEED_SHOW="2" BLENDSPEED_HIDE="3" CAN_RESET="0">"|Bar|"
            <BLEND_ON_SHOW>"|Menu|" "|HALB|"</BLEND_ON_SHOW>
            <PAGE NAME="T1"/><PAGE NAME="T2"/><PAGE NAME="T3"/></STRIP_VORLAGE></VORLAGEN>
        <STRIP NAME="Intro" VORLAGE="Base" BLENDSPEED_SHOW="5">"|Panel|"
            <BLEND_ON_SHOW>"|Board|" "|AN|" "|Odd|"</BLEND_ON_SHOW>
            <PAGE NAME="Own1"/><PAGE NAME="Own2"/></STRIP>)");
    // The template is not counted here: the file declares two strip nodes, but only the STRIP one
    // is listed. The check also guards the index on the next line.
    ASSERT_EQ(tutorials().getStrips().size(), 1u);
    const TutorialStrip& strip = *tutorials().getStrips()[0];
    EXPECT_EQ(strip.getName(), L"Intro");
    EXPECT_EQ(tutPageNames(strip), (std::vector<std::wstring>{L"T1", L"T2", L"T3", L"Own1", L"Own2"}));
    const TutorialStrip& base = *tutorials().findStripVorlage(L"Base");
    // Only indexes 0 to 2 have a counterpart in the template; the strip's pages 3 and 4 are its
    // own.
    for (size_t i = 0; i < 3; ++i) {
        // Copies of the template's pages, owned by the new strip.
        EXPECT_NE(strip.getPages()[i].get(), base.getPages()[i].get());
        // The owner has to be the strip that received the copy, not the template that the page was
        // copied from.
        EXPECT_EQ(strip.getPages()[i]->getOwner(), &strip);
    }
    EXPECT_EQ(strip.getWindowNames(), (std::vector<std::wstring>{L"Bar", L"Panel"}));
    // Blend values are taken two at a time as window and goal. The template gives Menu with HALB,
    // the strip adds Board with AN, and that makes two entries.
    ASSERT_EQ(strip.getShowBlends().size(), 2u);  // the odd last value is left out
    EXPECT_EQ(strip.getShowBlends()[0].window, L"Menu");
    EXPECT_EQ(strip.getShowBlends()[1].goal, L"AN");
    // The strip's own 5 replaces the template's 2. The hide speed of 3 and the CAN_RESET of 0 have
    // no key on the strip, so the template's values remain.
    EXPECT_FLOAT_EQ(strip.getBlendSpeedShow(), 5.0f);
    EXPECT_FLOAT_EQ(strip.getBlendSpeedHide(), 3.0f);
    EXPECT_FALSE(strip.getCanReset());
    EXPECT_TRUE(strip.isFinished());  // idle until started
}

// Two strips use the same page template, so any point shared between the copies would show up as a
// change in the other page.
TEST_F(TutorialFileTest, PagesCopiedFromATemplateOwnTheirPoints) {
    loadTut(
        LR"(<VORLAGEN><PAGE_VORLAGE NAME="Arrow" PFEIL="Pfeil" DARKEN_VALUE="0.5">
            <TUT_POINTS><START NAME="From" OFFSET="10 20"/><GOAL NAME="To" GUIWINDOW="Deck"/></TUT_POINTS>
        </PAGE_VORLAGE></VORLAGEN>
        <STRIP NAME="A"><PAGE NAME="P" VORLAGE="Arrow"/></STRIP>
        <STRIP NAME="B"><PAGE NAME="P" VORLAGE="Arrow" DARKEN_VALUE="0.25">
            <TUT_POINTS><START NAME="Extra"/><GOAL NAME="Deck2" GUIWINDOW="Deck2"/></TUT_POINTS></PAGE></STRIP>)");
    ASSERT_EQ(tutorials().getStrips().size(), 2u);
    TutorialPage& a = *tutorials().getStrips()[0]->getPages()[0];
    TutorialPage& b = *tutorials().getStrips()[1]->getPages()[0];
    TutPoint* fromA = a.findPoint(L"From");
    TutPoint* fromB = b.findPoint(L"From");
    ASSERT_NE(fromA, nullptr);
    ASSERT_NE(fromB, nullptr);
    EXPECT_NE(fromA, fromB);
    // Writing through one copy and reading the other proves that they are separate: B must still
    // have the 10 and 20 from the template's OFFSET.
    fromA->offset.x = 99.0f;
    EXPECT_FLOAT_EQ(fromB->offset.x, 10.0f);
    EXPECT_FLOAT_EQ(fromB->offset.y, 20.0f);
    EXPECT_EQ(a.findPoint(L"To")->guiWindow, L"Deck");

    // The node's own keys overwrite, its pairs are appended.
    EXPECT_EQ(a.settings().pfeil, L"Pfeil");
    EXPECT_FLOAT_EQ(a.settings().darkenValue, 0.5f);
    EXPECT_FLOAT_EQ(b.settings().darkenValue, 0.25f);
    EXPECT_EQ(a.getPointPairs().size(), 1u);
    // B holds the template's pair at index 0 and its own at index 1, while A, which adds none,
    // stays at one pair.
    ASSERT_EQ(b.getPointPairs().size(), 2u);
    EXPECT_EQ(b.getPointPairs()[1].start->getName(), L"Extra");
    // The search covers goal points as well as start points and returns the stored object itself,
    // not a copy.
    EXPECT_EQ(b.findPoint(L"Deck2"), b.getPointPairs()[1].goal.get());
}

// The start point takes a template plus one key of its own; the goal point takes no template, so
// it shows what a point has when keys are absent.
TEST_F(TutorialFileTest, PointTemplatesAndPointKeys) {
    loadTut(
        LR"(<VORLAGEN><PTS_VORLAGE NAME="Corner" GUIWINDOW="Deck" RELATIV="1 0.5" REDRAW="0" SIZE_MULT="2"/>
        </VORLAGEN>
        <STRIP NAME="S"><PAGE NAME="P"><TUT_POINTS>
            <START NAME="S1" VORLAGE="Corner" OFFSET="10"/>
            <GOAL NAME="G1" SIZE="30 40" DRAWPFEIL="0" USE_SIZE="1"/></TUT_POINTS></PAGE></STRIP>)");
    ASSERT_EQ(tutorials().getStrips().size(), 1u);
    const TutorialPage& page = *tutorials().getStrips()[0]->getPages()[0];
    ASSERT_EQ(page.getPointPairs().size(), 1u);
    const TutPoint& start = *page.getPointPairs()[0].start;
    EXPECT_EQ(start.getName(), L"S1");
    // The has-flags record whether a key was given, here through the template. The goal below has
    // neither key, so its flags stay false.
    EXPECT_TRUE(start.hasWindow);
    EXPECT_EQ(start.guiWindow, L"Deck");
    EXPECT_TRUE(start.hasRelativ);
    EXPECT_FLOAT_EQ(start.relativ.x, 1.0f);
    EXPECT_FLOAT_EQ(start.relativ.y, 0.5f);
    EXPECT_TRUE(start.hasOffset);
    EXPECT_FLOAT_EQ(start.offset.x, 10.0f);  // one value sets both
    EXPECT_FLOAT_EQ(start.offset.y, 10.0f);
    EXPECT_FALSE(start.redraw);
    // SIZE_MULT follows the same rule as OFFSET: the single 2 fills x and y.
    EXPECT_FLOAT_EQ(start.sizeMult.x, 2.0f);
    EXPECT_FLOAT_EQ(start.sizeMult.y, 2.0f);
    const TutPoint& goal = *page.getPointPairs()[0].goal;
    EXPECT_FALSE(goal.hasWindow);
    EXPECT_FALSE(goal.hasOffset);
    EXPECT_FALSE(goal.drawPfeil);
    EXPECT_TRUE(goal.useSize);
    EXPECT_FLOAT_EQ(goal.size.x, 30.0f);
    EXPECT_FLOAT_EQ(goal.size.y, 40.0f);
    // Without a SIZE_MULT key the multiplier is 1, even though the goal sets SIZE.
    EXPECT_FLOAT_EQ(goal.sizeMult.x, 1.0f);
}

// One page key (or group of keys) per case, and what it must set.
struct TutPageKeyCase {
    // Used as the trace text, so a failed check names the case it belongs to.
    const char* what;
    // The text is placed inside an open PAGE start tag, so it must supply the closing ">" itself,
    // after any attributes and before any children. The defaults case consists of nothing else.
    std::wstring page;  // attributes and children of a PAGE node
    // An ASSERT that fails in here leaves only this function; the loop then goes on to the next
    // case.
    std::function<void(const TutorialPage&)> check;
};

TEST_F(TutorialFileTest, PageKeys) {
    const std::vector<TutPageKeyCase> cases = {
        {"defaults", L">",
         [](const TutorialPage& p) {
             const TutorialPageSettings& s = p.settings();
             EXPECT_TRUE(s.useTextId);
             EXPECT_TRUE(s.darken);
             EXPECT_EQ(s.darkenTex, L"Co_White");
             EXPECT_FLOAT_EQ(s.darkenValue, 0.75f);
             EXPECT_TRUE(s.inHg);
             EXPECT_EQ(s.pfeilDrawTypeX, uint32_t(SDP_STRETCH));
             EXPECT_DOUBLE_EQ(s.maxTimeShown, -1.0);
             EXPECT_FLOAT_EQ(s.maxMoveRel, 0.2f);
             EXPECT_EQ(s.placementMode, 0);
         }},
        {"ANIMGOAL attribute before the ANIMGOALS children",
         LR"(ANIMGOAL="A"><ANIMGOALS><ANIMGOAL GOALNAME="B">"|1|" "|100000000|"</ANIMGOAL>
             <ANIMGOAL GOALNAME="C"/></ANIMGOALS>)",
         [](const TutorialPage& p) {
             // The attribute gives the first goal and the two children follow, which makes three.
             const auto& goals = p.settings().placementGoals;
             ASSERT_EQ(goals.size(), 3u);
             EXPECT_EQ(goals[0].name, L"A");
             // A goal without a mask list gets a single mask that covers all cells.
             EXPECT_EQ(goals[0].masks, std::vector<uint32_t>{TutorialAnimGoal::ALL_CELLS});
             EXPECT_EQ(goals[1].name, L"B");
             // The digits are bits, not a decimal number: "100000000" has only bit 8 set, which is
             // 256.
             EXPECT_EQ(goals[1].masks, (std::vector<uint32_t>{1u, 256u}));  // base 2: cells 0 and 8
             EXPECT_EQ(goals[2].masks, std::vector<uint32_t>{TutorialAnimGoal::ALL_CELLS});
         }},
        {"MODE is read after AUSWEICHEN",
         LR"(><ANIMGOALS AUSWEICHEN="1" MODE="2" EXTRA_SIZE_OFF="4" EXTRA_SIZE_REL="0.1 0.2"
             ANIM_GOAL_TO_CHANGE="FIT"/>)",
         [](const TutorialPage& p) {
             const TutorialPageSettings& s = p.settings();
             // Both keys act on the same setting, so the 2 from MODE is what remains of the 1 and
             // the 2.
             EXPECT_EQ(s.placementMode, 2);
             EXPECT_FLOAT_EQ(s.extraSizeOff.x, 4.0f);
             EXPECT_FLOAT_EQ(s.extraSizeOff.y, 4.0f);
             EXPECT_FLOAT_EQ(s.extraSizeRel.x, 0.1f);
             EXPECT_FLOAT_EQ(s.extraSizeRel.y, 0.2f);
             EXPECT_EQ(s.animGoalToChange, L"FIT");
         }},
        {"one WOBBLE_FAKTOR value is the length at peak and rest", LR"(><MOVE_PFEIL WOBBLE="1" WOBBLE_FAKTOR="2"/>)",
         [](const TutorialPage& p) {
             const float* f = p.settings().wobbleFaktor;
             // The single value goes to entries 0 and 2, while entries 1 and 3 stay at 1.
             EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{2, 1, 2, 1}));
             EXPECT_TRUE(p.settings().wobble);
         }},
        {"four WOBBLE_FAKTOR values", LR"(><MOVE_PFEIL WOBBLE_FAKTOR="2 3 4 5"/>)",
         [](const TutorialPage& p) {
             const float* f = p.settings().wobbleFaktor;
             // File order and storage order differ: the second and third values change places, so
             // "2 3 4 5" is stored as 2, 4, 3, 5.
             EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{2, 4, 3, 5}));
         }},
        {"arrow motion",
         LR"(><MOVE_PFEIL MOVE_PFEIL="1" SPEED="2" MAX_MOVE_REL="0.5" MAX_MOVE_ABS="7" WOBBLE_SPEED="3"/>)",
         [](const TutorialPage& p) {
             // Each number differs from the others, so two keys stored in each other's fields
             // would fail.
             const TutorialPageSettings& s = p.settings();
             EXPECT_TRUE(s.movePfeil);
             EXPECT_FLOAT_EQ(s.moveSpeed, 2.0f);
             EXPECT_FLOAT_EQ(s.maxMoveRel, 0.5f);
             EXPECT_FLOAT_EQ(s.maxMoveAbs, 7.0f);
             EXPECT_FLOAT_EQ(s.wobbleSpeed, 3.0f);
         }},
        {"TEXT after TEXT_ID clears the text-id flag", LR"(TEXT_ID="T_HELLO" TEXT="Hello">)",
         [](const TutorialPage& p) {
             // Only the flag changes; the id that was read stays stored beside the text.
             EXPECT_FALSE(p.settings().useTextId);
             EXPECT_EQ(p.settings().textId, L"T_HELLO");
             EXPECT_EQ(p.settings().text, L"Hello");
         }},
        {"USE_TEXTID overrides both", LR"(TEXT_ID="T_HELLO" TEXT="Hello" USE_TEXTID="1">)",
         [](const TutorialPage& p) { EXPECT_TRUE(p.settings().useTextId); }},
        {"TEXTUR only without ANIMATION", LR"(ANIMATION="Spin" TEXTUR="Still">)",
         [](const TutorialPage& p) {
             EXPECT_EQ(p.settings().animation, L"Spin");
             EXPECT_EQ(p.settings().texture, L"");
         }},
        {"one draw-mode word sets both axes", LR"(PFEIL_DRAW_TYPE="SDP_REPEAT">)",
         [](const TutorialPage& p) {
             EXPECT_EQ(p.settings().pfeilDrawTypeX, uint32_t(SDP_REPEAT));
             EXPECT_EQ(p.settings().pfeilDrawTypeY, uint32_t(SDP_REPEAT));
         }},
        {"two draw-mode words", LR"(PFEIL_DRAW_TYPE="SCALE clamp">)",
         [](const TutorialPage& p) {
             // The words are accepted without the SDP_ prefix and in lower case; the first sets x
             // and the second y.
             EXPECT_EQ(p.settings().pfeilDrawTypeX, uint32_t(SDP_SCALE));
             EXPECT_EQ(p.settings().pfeilDrawTypeY, uint32_t(SDP_CLAMP));
         }},
        {"page blends need two values",
         LR"(><BLEND_ON_SHOW>"|Lonely|"</BLEND_ON_SHOW><BLEND_ON_HIDE>"|W|" "|AUS|"</BLEND_ON_HIDE>)",
         [](const TutorialPage& p) {
             // A lone window name has no goal to pair with, so it yields no entry at all.
             EXPECT_TRUE(p.settings().showBlends.empty());
             ASSERT_EQ(p.settings().hideBlends.size(), 1u);
             EXPECT_EQ(p.settings().hideBlends[0].goal, L"AUS");
         }},
        {"numbers out of range are refused", LR"(PFEIL_SIZE="1e999" DARKEN_VALUE="0.5" CONSTANT_CHECK="2">)",
         [](const TutorialPage& p) {
             // 1e999 is beyond even the range of a double, so the key has no effect and 25 stays.
             // The other keys of the same node are still read.
             EXPECT_FLOAT_EQ(p.settings().pfeilSize, 25.0f);
             EXPECT_FLOAT_EQ(p.settings().darkenValue, 0.5f);
             EXPECT_EQ(p.settings().constantCheck, 2);
         }},
        {"a pair without GOAL is skipped",
         LR"(><TUT_POINTS><START NAME="Alone"/></TUT_POINTS><TUT_POINTS><START NAME="S"/><GOAL NAME="G"/></TUT_POINTS>)",
         [](const TutorialPage& p) {
             // The incomplete block adds nothing and does not stop the reading: the second
             // TUT_POINTS block still delivers its pair.
             ASSERT_EQ(p.getPointPairs().size(), 1u);
             EXPECT_EQ(p.getPointPairs()[0].start->getName(), L"S");
         }},
    };
    for (const TutPageKeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A later load still sees what earlier ones read, so every case needs an emptied manager;
        // the counts of one and the index 0 below rely on it.
        TutorialManager::resetForTests();
        loadTut(L"<STRIP NAME=\"S\"><PAGE NAME=\"P\" " + c.page + L"</PAGE></STRIP>");
        // Unlike an ASSERT inside a check function, a failure here ends the whole test, including
        // the remaining cases.
        ASSERT_EQ(tutorials().getStrips().size(), 1u);
        ASSERT_EQ(tutorials().getStrips()[0]->getPages().size(), 1u);
        c.check(*tutorials().getStrips()[0]->getPages()[0]);
    }
}

// What a VORLAGE key can find depends on the reading order of the template kinds, not just on the
// position in the file. An unknown template name is tolerated: the page or point is still created,
// just without the template's values.
TEST_F(TutorialFileTest, TemplatesSeeOnlyWhatWasReadBefore) {
    // Pages of strip templates cannot use page templates of the same file,
    // page templates not the point templates of the same file.
    loadTut(
        LR"(<VORLAGEN><STRIP_VORLAGE NAME="SV"><PAGE NAME="P" VORLAGE="PV"/></STRIP_VORLAGE>
        <PAGE_VORLAGE NAME="PV" PFEIL="Pfeil"><TUT_POINTS><START VORLAGE="Pt"/><GOAL/></TUT_POINTS></PAGE_VORLAGE>
        <PAGE_VORLAGE NAME="PV2" VORLAGE="PV"/>
        <PTS_VORLAGE NAME="Pt" GUIWINDOW="Deck"/></VORLAGEN>)");
    EXPECT_EQ(tutorials().findStripVorlage(L"SV")->getPages()[0]->settings().pfeil, L"");
    EXPECT_FALSE(tutorials().findPageVorlage(L"PV")->getPointPairs()[0].start->hasWindow);
    // Templates of one kind are available as soon as they are read, so PV2 can build on PV, which
    // stands before it.
    EXPECT_EQ(tutorials().findPageVorlage(L"PV2")->settings().pfeil, L"Pfeil");
    EXPECT_EQ(tutorials().findPageVorlage(L"Nothing"), nullptr);
    // A second load sees the templates of the first.
    loadTut(
        LR"(<VORLAGEN><PAGE_VORLAGE NAME="PV3"><TUT_POINTS><START VORLAGE="Pt"/><GOAL/></TUT_POINTS>
        </PAGE_VORLAGE></VORLAGEN>)");
    // There was no reset between the two loads, so Pt is already known when PV3 is read.
    EXPECT_TRUE(tutorials().findPageVorlage(L"PV3")->getPointPairs()[0].start->hasWindow);
}

// The manager remembers one active strip, the last one started, but running or finished is a state
// of each strip. Replacing the active strip therefore does not stop the earlier one.
TEST_F(TutorialFileTest, StartingASecondStripLeavesTheFirstRunning) {
    loadTut(
        LR"(<STRIP NAME="One"><PAGE NAME="1a" MAX_TIME_SHOWN="1"/><PAGE NAME="1b"/></STRIP>
        <STRIP NAME="Two"><PAGE NAME="2a" MAX_TIME_SHOWN="1"/><PAGE NAME="2b"/></STRIP>)");
    TutorialStrip* one = tutorials().startStrip(L"One");
    TutorialStrip* two = tutorials().startStrip(L"Two");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(tutorials().getActiveStrip(), two);
    // An unknown name returns null and leaves the active strip as it was.
    EXPECT_EQ(tutorials().startStrip(L"Three"), nullptr);
    EXPECT_EQ(tutorials().getActiveStrip(), two);
    EXPECT_EQ(one->getCurrentPageIndex(), 0);

    // The update reaches both running strips, not just the active one. A step of 1.0 equals
    // MAX_TIME_SHOWN, so reaching the limit exactly is enough to turn the page.
    tutorials().update(1.0);  // both time out
    EXPECT_EQ(one->getCurrentPageIndex(), 1);
    EXPECT_EQ(two->getCurrentPageIndex(), 1);

    // Only the active strip is stopped, and the manager does not fall back to the one started
    // earlier, which keeps showing its page.
    tutorials().stopStrip();
    EXPECT_EQ(tutorials().getActiveStrip(), nullptr);
    EXPECT_TRUE(two->isFinished());
    EXPECT_FALSE(one->isFinished());
    EXPECT_TRUE(one->getCurrentPage()->isShown());
    tutorials().stopStrip();  // nothing active: nothing happens
    EXPECT_FALSE(one->isFinished());
}

TEST_F(TutorialFileTest, GameBuiltStripsFromTemplates) {
    // What the game's own tutorials do: copy templates, add points, start.
    loadTut(
        LR"(<VORLAGEN><STRIP_VORLAGE NAME="SV" BLENDSPEED_HIDE="2"/><PAGE_VORLAGE NAME="PV" TEXT="Hi"/>
        <PTS_VORLAGE NAME="Pt" DRAWPFEIL="0"/></VORLAGEN>)");
    // adopt takes over the reference that comes with the new object instead of adding one; the
    // reference counts checked below depend on this.
    auto strip = Ref<TutorialStrip>::adopt(new TutorialStrip(*tutorials().findStripVorlage(L"SV")));
    tutorials().addStrip(strip.get());
    // The second argument becomes the owner of the copy, since the template's page does not belong
    // to this strip.
    auto* page = new TutorialPage(*tutorials().findPageVorlage(L"PV"), strip.get());
    strip->addPage(page);
    auto start = Ref<TutPoint>::adopt(new TutPoint(*tutorials().findPointVorlage(L"Pt")));
    auto goal = Ref<TutPoint>::adopt(new TutPoint(*tutorials().findPointVorlage(L"Pt")));
    start->offset = {5.0f, 6.0f};
    // The flag is separate from the value, so code that fills in a point by hand sets both, as
    // reading an OFFSET key does.
    start->hasOffset = true;
    page->addPointPair(start.get(), goal.get());
    // One reference is the test's own and the other is held by the page through the pair.
    EXPECT_EQ(start->getRefCount(), 2);
    // Both points keep the template's name, so the search has two matches and must return the
    // start.
    EXPECT_EQ(page->findPoint(L"Pt"), start.get());  // the start point of the first pair first
    EXPECT_EQ(page->getName(), L"PV");
    EXPECT_EQ(page->getOwner(), strip.get());
    // The copied strip kept the name SV and was added to the manager, so starting by name finds
    // this very object rather than making another copy from the template.
    EXPECT_EQ(tutorials().startStrip(L"SV"), strip.get());
    EXPECT_TRUE(page->isShown());
    // Clearing works while the page is shown. The page gives up its references, and the start
    // point lives on only through the test's own.
    page->clearPointPairs();
    EXPECT_EQ(start->getRefCount(), 1);
    EXPECT_EQ(page->findPoint(L"Pt"), nullptr);
}

}  // namespace
