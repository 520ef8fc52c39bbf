// Running tutorial strips and showing their pages: blends and jumps of the
// windows, texts, placement by occupied cells and the fitted goal, the
// per-step update, darkening and arrows (recorded, not drawn).

#include <cmath>
#include <string>
#include <vector>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/gui/tests/gui_test_support.h"
#include "engine/gui/tests/gui_texture_test_support.h"
#include "engine/gui/tests/gui_tutorial_test_support.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/textures/texture_manager.h"
#include "testing/recording_sprite.h"

namespace {

using namespace Orvo;
using tuttest::goal;
using tuttest::window;

// Records every textured rectangle the tutorial asks for, in order.
class TutorialSprite : public orvo::testing::RecordingSprite {
public:
    struct Draw {
        std::wstring texture;
        platform::gfx::Rect source;
        SpriteDrawParams params;
        uint32_t modeX, modeY, color;
    };
    bool drawTexture(Texture2D* texture, const platform::gfx::Rect* source, const SpriteDrawParams* params,
                     uint32_t modeX, uint32_t modeY, const uint32_t* color) override {
        draws.push_back({texture->getName(), source ? *source : texture->getRect(), *params, modeX, modeY,
                         color ? *color : 0xFFFFFFFFu});
        return true;
    }
    std::vector<Draw> draws;
};

class TutorialDisplayTest : public tuttest::TutorialTest {
protected:
    void SetUp() override {
        TutorialTest::SetUp();
        setGUISprite(&sprite);
    }
    void TearDown() override { setGUISprite(nullptr); }

    // The one page of a strip "S" read from the page node's attributes and
    // children.
    TutorialPage& page(const std::wstring& attributesAndChildren) {
        loadTut(L"<STRIP NAME=\"S\"><PAGE NAME=\"P\" " + attributesAndChildren + L"</PAGE></STRIP>");
        return *tutorials().getStrips().back()->getPages().back();
    }

    // "Spin": four 16 x 16 frames of the 64 x 16 texture "strip", one a
    // second, read through the tutorials file.
    Texture2D* loadSpin() {
        auto* strip = new Texture2D();
        strip->setName(L"strip");
        strip->suspend();
        EXPECT_TRUE(strip->create(64, 16, 1, 0, 21, 1));
        TextureManager::getInstance()->addTexture(strip, true);
        folder.write("spin.ani", R"(<ANIMATIONS><ANIMATION_2D NAME="Spin" ANIMSPEED="1">
            <FRAMES TEXTUR="strip"><FRAME_PARAMS ANZ_FRAMES="4" SPALTEN="4"/></FRAMES></ANIMATION_2D></ANIMATIONS>)");
        loadTut(L"<ANIMATIONEN FILE=\"" + folder.engine("spin.ani") + L"\"/><ANIMATIONEN/>");
        return strip;
    }

    std::vector<std::string> goalEvents() {
        std::vector<std::string> out;
        for (const std::string& e : recorder.events)
            if (e.rfind("goalChanged", 0) == 0) out.push_back(e.substr(12));
        recorder.events.clear();
        return out;
    }

    TutorialSprite sprite;
    guitest::Recorder recorder;
};

const std::wstring TUT_ON_OFF = goal(L"AN", 0, 0, 100, 50) + goal(L"AUS", 0, 0, 0, 0);

TEST_F(TutorialDisplayTest, StripShowsItsPagesInTurnAndSwitchesItsWindows) {
    loadGui(window(L"Bar", 0, 0, 10, 10, TUT_ON_OFF) +
            window(L"Menu", 0, 0, 10, 10, goal(L"HALB", 0, 0, 5, 5) + goal(L"AN", 0, 0, 10, 10)) +
            window(L"Box", 0, 0, 10, 10, TUT_ON_OFF));
    for (const wchar_t* name : {L"Bar", L"Menu", L"Box"}) recorder.watch(*find(name));
    loadTut(
        LR"(<STRIP NAME="S">"|Bar|" "|Missing|"
        <BLEND_ON_SHOW>"|Menu|" "|HALB|"</BLEND_ON_SHOW><BLEND_ON_HIDE>"|Menu|" "|AN|"</BLEND_ON_HIDE>
        <PAGE NAME="P1" GUIWINDOW="Box" MAX_TIME_SHOWN="3"/><PAGE NAME="P2" GUIWINDOW="Box" MAX_TIME_SHOWN="3"/>
        </STRIP>)");
    TutorialStrip* strip = tutorials().startStrip(L"S");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(goalEvents(), (std::vector<std::string>{"Menu HALB", "Box AN", "Bar AN"}));
    EXPECT_EQ(strip->getCurrentPage()->getName(), L"P1");
    EXPECT_TRUE(strip->getCurrentPage()->isShown());

    tutorials().update(2.0);
    EXPECT_EQ(strip->getCurrentPageIndex(), 0);
    tutorials().update(1.0);  // three seconds: the next page
    EXPECT_EQ(goalEvents(), (std::vector<std::string>{"Box AUS", "Box AN"}));
    EXPECT_FALSE(strip->getPages()[0]->isShown());
    EXPECT_EQ(strip->getCurrentPage()->getName(), L"P2");

    tutorials().update(3.0);  // six seconds: run out
    EXPECT_TRUE(strip->isFinished());
    EXPECT_EQ(strip->getCurrentPage(), nullptr);
    EXPECT_EQ(goalEvents(), (std::vector<std::string>{"Box AUS", "Bar AUS", "Menu AN"}));
    tutorials().update(3.0);  // a finished strip has no page to update
    EXPECT_TRUE(goalEvents().empty());

    // Started again and stopped half way.
    tutorials().startStrip(L"S");
    goalEvents();
    tutorials().stopStrip();
    EXPECT_TRUE(strip->isFinished());
    EXPECT_EQ(strip->getCurrentPageIndex(), TutorialStrip::NO_PAGE);
    EXPECT_EQ(goalEvents(), (std::vector<std::string>{"Box AUS", "Bar AUS", "Menu AN"}));
}

// The tutorials' update steps no strip while none shows a page; every way
// a strip comes to show a page (a start, a page added to a finished strip)
// or stops (run out, stopped, gone) is counted.
TEST_F(TutorialDisplayTest, OnlyStripsShowingAPageAreCountedForTheUpdate) {
    loadGui(window(L"Box", 0, 0, 10, 10, TUT_ON_OFF));
    loadTut(
        LR"(<STRIP NAME="S"><PAGE NAME="P1" GUIWINDOW="Box" MAX_TIME_SHOWN="1"/></STRIP>
        <STRIP NAME="T"><PAGE NAME="Q1" GUIWINDOW="Box" MAX_TIME_SHOWN="1"/></STRIP>)");
    const size_t before = TutorialStrip::countShowingAPage();
    TutorialStrip* strip = tutorials().startStrip(L"S");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(TutorialStrip::countShowingAPage(), before + 1);
    tutorials().update(1.0);  // run out
    EXPECT_TRUE(strip->isFinished());
    EXPECT_EQ(TutorialStrip::countShowingAPage(), before);

    // The finished strip's index now lies on a new page: it shows it, and
    // the update runs that page out again.
    strip->addPage(new TutorialPage(*strip->getPages().front(), strip));
    ASSERT_NE(strip->getCurrentPage(), nullptr);
    EXPECT_EQ(TutorialStrip::countShowingAPage(), before + 1);
    tutorials().update(1.0);
    EXPECT_TRUE(strip->isFinished());
    EXPECT_EQ(TutorialStrip::countShowingAPage(), before);

    tutorials().startStrip(L"T");
    tutorials().stopStrip();
    EXPECT_EQ(TutorialStrip::countShowingAPage(), before);
    {
        auto alone = Ref<TutorialStrip>::adopt(new TutorialStrip(*strip));
        alone->start();
        EXPECT_EQ(TutorialStrip::countShowingAPage(), before + 1);
    }
    EXPECT_EQ(TutorialStrip::countShowingAPage(), before);
}

struct TutTextRewriter : sigslot::has_slots<> {
    void on(TutorialPage&, const std::wstring& id, std::wstring& text, bool& useId) {
        seen.push_back(id + L"|" + text);
        text = L"Rewritten";
        useId = false;
    }
    std::vector<std::wstring> seen;
};

TEST_F(TutorialDisplayTest, TextGoesIntoTheLabelOrTheButtonsLabel) {
    loadGui(window(L"Text", 0, 0, 200, 50, L"", L"LABEL") + window(L"Key", 300, 0, 120, 40, L"", L"BUTTON"));
    TutorialPage& p = page(LR"(TEXT_ID="T_HELLO" TEXT_LABEL="Text">)");
    p.show(true);
    auto* label = dynamic_cast<GUILabel*>(find(L"Text"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isTextIdMode());
    EXPECT_EQ(label->getTextId(), L"T_HELLO");
    // Without a font the text takes the label's whole rectangle.
    EXPECT_FLOAT_EQ(p.getTextRect().getWidth(), 200.0f);
    EXPECT_FLOAT_EQ(p.getTextRect().getHeight(), 50.0f);
    p.show(false);
    EXPECT_FLOAT_EQ(p.getTextRect().getWidth(), 0.0f);

    TutTextRewriter rewriter;
    TutorialPage& q = page(LR"(TEXT_ID="T_KEY" TEXT="Press" USE_TEXTID="1" TEXT_LABEL="Key">)");
    q.textRequested.connect(&rewriter, &TutTextRewriter::on);
    q.show(true);
    EXPECT_EQ(rewriter.seen, std::vector<std::wstring>{L"T_KEY|Press"});
    GUILabel* caption = dynamic_cast<GUIButton*>(find(L"Key"))->getLabel();
    EXPECT_FALSE(caption->isTextIdMode());
    EXPECT_EQ(caption->getText(), L"Rewritten");
}

struct TutPlacementCase {
    const char* what;
    std::wstring pageKeys;
    std::wstring goalPoint;  // attributes of the GOAL point
    const char* expected;
};

TEST_F(TutorialDisplayTest, PlacementAvoidsTheCellsOfTheGoalPoints) {
    const std::wstring goalsAB =
        LR"(<ANIMGOAL GOALNAME="A">"|1|"</ANIMGOAL><ANIMGOAL GOALNAME="B">"|100000000|"</ANIMGOAL>)";
    const std::vector<TutPlacementCase> cases = {
        {"point top left: A is covered", L"AUSWEICHEN=\"1\">" + goalsAB, L"OFFSET=\"10 10\" SIZE=\"20 20\"", "B"},
        {"point bottom right", L"AUSWEICHEN=\"1\">" + goalsAB, L"OFFSET=\"800 500\" SIZE=\"20 20\"", "A"},
        {"nothing fits", L"AUSWEICHEN=\"1\">" + goalsAB, L"OFFSET=\"0 0\" SIZE=\"900 600\"", "AN"},
        {"only corners count", LR"(AUSWEICHEN="1">)" + goalsAB + LR"(<ANIMGOAL GOALNAME="C">"|10000|"</ANIMGOAL>)",
         L"OFFSET=\"0 0\" SIZE=\"900 600\"", "C"},
        {"mode 0 takes the first goal", L">" + goalsAB, L"OFFSET=\"10 10\" SIZE=\"20 20\"", "A"},
        {"a missing window marks nothing", L"AUSWEICHEN=\"1\">" + goalsAB, L"GUIWINDOW=\"Nope\"", "A"},
        // Deck (0, 0, 100, 100) scaled 10 times about its centre: -450 .. 550.
        {"window rectangle scaled about its centre",
         LR"(AUSWEICHEN="1"><ANIMGOAL GOALNAME="A">"|10|"</ANIMGOAL><ANIMGOAL GOALNAME="B">"|100|"</ANIMGOAL>)",
         L"GUIWINDOW=\"Deck\" SIZE_MULT=\"10\"", "B"},
    };
    for (const TutPlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        GUISystem::resetForTests();
        TutorialManager::resetForTests();
        loadGui(window(L"Deck", 0, 0, 100, 100) + window(L"Box", 0, 0, 10, 10,
                                                         goal(L"AN", 0, 0, 10, 10) + goal(L"A", 1, 0, 10, 10) +
                                                             goal(L"B", 2, 0, 10, 10) + goal(L"C", 3, 0, 10, 10)));
        TutorialPage& p = page(L"GUIWINDOW=\"Box\"><TUT_POINTS><START/><GOAL " + c.goalPoint +
                               L"/></TUT_POINTS><ANIMGOALS " + c.pageKeys + L"</ANIMGOALS>");
        p.show(true);
        EXPECT_EQ(guitest::narrow(p.getLastGoal()), c.expected);
        EXPECT_EQ(guitest::narrow(find(L"Box")->getCurrentGoal().getName()), c.expected);
    }
}

TEST_F(TutorialDisplayTest, ConstantCheckFollowsMovingPointsAndBlendsOnlyOnChange) {
    loadGui(
        window(L"Deck", 10, 10, 20, 20) +
        window(L"Box", 0, 0, 10, 10, goal(L"AN", 0, 0, 10, 10) + goal(L"A", 1, 0, 10, 10) + goal(L"B", 2, 0, 10, 10)));
    recorder.watch(*find(L"Box"));
    TutorialPage& p = page(
        LR"(GUIWINDOW="Box" CONSTANT_CHECK="1"><TUT_POINTS><START/><GOAL GUIWINDOW="Deck"/>
        </TUT_POINTS><ANIMGOALS AUSWEICHEN="1"><ANIMGOAL GOALNAME="A">"|1|"</ANIMGOAL>
        <ANIMGOAL GOALNAME="B">"|100000000|"</ANIMGOAL></ANIMGOALS>)");
    p.show(true);
    EXPECT_EQ(goalEvents(), std::vector<std::string>{"Box B"});
    p.update(0.1);
    EXPECT_TRUE(goalEvents().empty());  // same goal, not forced
    GUIWindow* deck = find(L"Deck");
    deck->getRectParams().position.x_off = 800;
    deck->getRectParams().position.y_off = 500;
    deck->calcScreenRect();
    p.update(0.1);
    EXPECT_EQ(goalEvents(), std::vector<std::string>{"Box A"});
    p.settings().constantCheck = 2;  // forced every update
    p.update(0.1);
    EXPECT_EQ(goalEvents(), std::vector<std::string>{"Box A"});
    p.show(false);
    goalEvents();
    p.update(0.1);  // hidden pages are not placed
    EXPECT_TRUE(goalEvents().empty());
}

struct TutFitCase {
    const char* what;
    std::wstring extra;  // ANIMGOALS attributes
    FRect chosen;        // the chosen goal's rectangle
    FRect expected;      // the fitted goal's rectangle
};

TEST_F(TutorialDisplayTest, ModeTwoFitsTheGoalToTheText) {
    // The text is 200 x 50 pixels (the label's rectangle, as no font is
    // loaded): 10000 square pixels.
    const std::vector<TutFitCase> cases = {
        {"the text's area in the goal's proportions", L"", {250, 100, 650, 500}, {400, 250, 500, 350}},
        {"extra pixels and screen shares",
         LR"(EXTRA_SIZE_OFF="10" EXTRA_SIZE_REL="0.1")",
         {250, 100, 650, 500},
         {350, 215, 550, 385}},
        {"capped by the goal", LR"(EXTRA_SIZE_OFF="1000 0")", {250, 100, 650, 500}, {250, 250, 650, 350}},
        // 632.456 x 15.811: the same area, forty times as wide as high.
        {"a wide flat goal", L"", {0, 0, 800, 20}, {83.772f, 2.094f, 716.228f, 17.906f}},
        {"a text larger than the goal takes all of it", L"", {400, 250, 480, 350}, {400, 250, 480, 350}},
        {"a goal without extent", LR"(EXTRA_SIZE_OFF="10")", {300, 300, 300, 300}, {300, 300, 300, 300}},
    };
    for (const TutFitCase& c : cases) {
        SCOPED_TRACE(c.what);
        GUISystem::resetForTests();
        TutorialManager::resetForTests();
        const FRect& g = c.chosen;
        loadGui(window(L"Text", 0, 0, 200, 50, L"", L"LABEL") +
                window(L"Box", 0, 0, 10, 10,
                       goal(L"AN", 0, 0, 10, 10) + goal(L"FIT", 0, 0, 10, 10) +
                           goal(L"BIG", g.x_min, g.y_min, g.getWidth(), g.getHeight())));
        TutorialPage& p = page(
            LR"(GUIWINDOW="Box" TEXT="x" TEXT_LABEL="Text"><ANIMGOALS MODE="2"
            ANIM_GOAL_TO_CHANGE="FIT" )" +
            c.extra + LR"(><ANIMGOAL GOALNAME="BIG"/></ANIMGOALS>)");
        p.show(true);
        GUIWindow* box = find(L"Box");
        EXPECT_EQ(p.getLastGoal(), L"FIT");
        const FRect r = box->getScreenRect();
        EXPECT_NEAR(r.x_min, c.expected.x_min, 1e-3);
        EXPECT_NEAR(r.y_min, c.expected.y_min, 1e-3);
        EXPECT_NEAR(r.x_max, c.expected.x_max, 1e-3);
        EXPECT_NEAR(r.y_max, c.expected.y_max, 1e-3);
        EXPECT_EQ(box->getAnimationGoal(L"FIT").rect.anchor, GUIAnchor::VCENTER | GUIAnchor::HCENTER);
    }
}

TEST_F(TutorialDisplayTest, ArrowMotionAndPulseAdvanceWithTime) {
    TutorialPage& p = page(LR"(><MOVE_PFEIL MOVE_PFEIL="1" SPEED="2" WOBBLE="1" WOBBLE_SPEED="1"/>)");
    std::vector<float> moves, pulses;
    for (int i = 0; i < 5; ++i) {
        p.update(0.25);
        moves.push_back(p.settings().movePhase);
        pulses.push_back(p.settings().wobblePhase);
    }
    EXPECT_EQ(moves, (std::vector<float>{0.5f, 1.0f, 0.5f, 0.0f, 0.5f}));
    EXPECT_EQ(pulses, (std::vector<float>{0.5f, 1.0f, 1.5f, 0.0f, 0.5f}));
}

TEST_F(TutorialDisplayTest, AnimationWindowShowsThePagesOwnCopy) {
    Texture2D* strip = loadSpin();
    ASSERT_NE(TextureManager::getInstance()->getAnimation(L"Spin"), nullptr);
    loadGui(window(L"Pic", 0, 0, 50, 50));
    TutorialPage& p = page(LR"(ANIMATION="Spin" ANIM_WINDOW="Pic">)");
    GUIWindow* pic = find(L"Pic");
    const int32_t refs = pic->getRefCount();
    p.show(true);
    const GUIDrawOptions& d = pic->getDrawOptions();
    EXPECT_EQ(d.texBackground.get(), strip);
    EXPECT_TRUE(d.backRect.inUse);
    EXPECT_EQ(d.backRect.rect.left, 0);
    EXPECT_EQ(d.backRect.rect.right, 16);
    p.update(1.0);
    EXPECT_EQ(d.backRect.rect.left, 16);
    EXPECT_EQ(d.backRect.rect.right, 32);
    EXPECT_EQ(TextureManager::getInstance()->getAnimation(L"Spin")->getCurrentFrameIndex(), 0);
    // The shown page holds the window it animates: the GUI may let go of it
    // meanwhile.
    EXPECT_EQ(pic->getRefCount(), refs + 1);
    p.show(false);
    EXPECT_EQ(pic->getRefCount(), refs);
    EXPECT_EQ(p.getAnimation(), nullptr);
}

struct TutPreDrawWatch : sigslot::has_slots<> {
    void on(GUIWindow& w, bool&, bool& redrawn, bool&) {
        events.push_back(guitest::narrow(w.getName()) + (redrawn ? " redrawn" : ""));
    }
    std::vector<std::string> events;
};

TEST_F(TutorialDisplayTest, DarkeningCoversTheScreenAndRedrawsThePointWindows) {
    guitest::addNamedTexture(L"Co_White");
    loadGui(window(L"Deck", 10, 10, 50, 50) + window(L"Pile", 100, 10, 50, 50) +
            window(L"Root", 0, 0, 900, 600, L"", L"WINDOW", window(L"Box", 300, 200, 100, 50)));
    sprite.recordRects = true;
    TutorialPage& p = page(
        LR"(GUIWINDOW="Box" DARKEN_VALUE="0.5"><TUT_POINTS><START GUIWINDOW="Deck"/>
        <GOAL GUIWINDOW="Pile" REDRAW="0"/></TUT_POINTS>
        <TUT_POINTS><START GUIWINDOW="Root"/><GOAL GUIWINDOW="Gone"/></TUT_POINTS>)");
    p.show(true);
    TutPreDrawWatch watch;
    for (const wchar_t* name : {L"Deck", L"Pile", L"Root", L"Box"})
        find(name)->preDraw.connect(&watch, &TutPreDrawWatch::on);
    GUIWindow* box = find(L"Box");
    box->getDrawOptions().alpha = 0.5;
    box->draw(guiScreenRect());
    ASSERT_EQ(sprite.rectDraws.size(), 1u);
    const auto& dark = sprite.rectDraws[0];
    EXPECT_EQ(dark.texture->getName(), L"Co_White");
    EXPECT_FLOAT_EQ(dark.target.x_max, 900.0f);
    EXPECT_FLOAT_EQ(dark.target.y_max, 600.0f);
    EXPECT_EQ(dark.modeX, uint32_t(SDP_SCALE));
    EXPECT_EQ(dark.color, 0x40000000u);  // 0.5 x 0.5 of 255, rounded
    // Deck is drawn again over the darkening, inside Box's pre-draw; Pile
    // does not want it and Root holds the page window (it would draw the
    // page again from inside its own draw).
    EXPECT_EQ(watch.events, (std::vector<std::string>{"Deck", "Box redrawn"}));

    // Without any pair nothing darkens.
    sprite.rectDraws.clear();
    p.clearPointPairs();
    box->draw(guiScreenRect());
    EXPECT_TRUE(sprite.rectDraws.empty());
}

TEST_F(TutorialDisplayTest, PagesExplainingEachOthersWindowsDrawEachOtherOnce) {
    guitest::addNamedTexture(L"Co_White");
    sprite.recordRects = true;
    loadGui(window(L"RootA", 0, 0, 400, 600, L"", L"WINDOW", window(L"BoxA", 10, 10, 100, 50)) +
            window(L"RootB", 450, 0, 400, 600, L"", L"WINDOW", window(L"BoxB", 10, 10, 100, 50)));
    loadTut(
        LR"(<STRIP NAME="A"><PAGE NAME="PA" GUIWINDOW="BoxA"><TUT_POINTS><START GUIWINDOW="RootB"/><GOAL/>
        </TUT_POINTS></PAGE></STRIP>
        <STRIP NAME="B"><PAGE NAME="PB" GUIWINDOW="BoxB"><TUT_POINTS><START GUIWINDOW="RootA"/><GOAL/>
        </TUT_POINTS></PAGE></STRIP>)");
    tutorials().startStrip(L"A");
    tutorials().startStrip(L"B");
    // BoxA darkens and draws RootB, whose BoxB darkens and draws RootA,
    // whose BoxA is already darkening: there it ends.
    find(L"RootA")->draw(guiScreenRect());
    EXPECT_EQ(sprite.rectDraws.size(), 2u);
    sprite.rectDraws.clear();
    find(L"RootA")->draw(guiScreenRect());  // and the next frame alike
    EXPECT_EQ(sprite.rectDraws.size(), 2u);
}

TEST_F(TutorialDisplayTest, ShownPageDrawsOnceAndHiddenPageNotAtAll) {
    loadGui(window(L"Box", 0, 0, 100, 50));
    TutorialPage& p = page(LR"(GUIWINDOW="Box">)");
    GUIWindow* box = find(L"Box");
    p.show(true);
    p.show(true);
    EXPECT_EQ(box->preDraw.connection_count(), 1u);
    EXPECT_EQ(box->drawnSelf.connection_count(), 1u);
    p.show(false);
    EXPECT_EQ(box->preDraw.connection_count(), 0u);
    EXPECT_EQ(box->drawnSelf.connection_count(), 0u);

    // The window was renamed while the page was shown: hiding still lets go.
    p.show(true);
    box->setName(L"Renamed");
    p.show(false);
    EXPECT_EQ(box->preDraw.connection_count(), 0u);
    EXPECT_EQ(box->drawnSelf.connection_count(), 0u);
}

class TutorialArrowTest : public TutorialDisplayTest {
protected:
    void SetUp() override {
        TutorialDisplayTest::SetUp();
        guitest::addNamedTexture(L"Pfeil");
    }
    // A page whose arrow runs between two screen positions; PFEIL_SIZE 0.01
    // of 900 pixels gives a half thickness of 9.
    TutorialPage& arrow(float sx, float sy, float ex, float ey, const std::wstring& keys = L">") {
        return page(L"PFEIL=\"Pfeil\" PFEIL_SIZE=\"0.01\" " + keys + L"<TUT_POINTS><START OFFSET=\"" +
                    tuttest::num(sx) + L" " + tuttest::num(sy) + L"\"/><GOAL OFFSET=\"" + tuttest::num(ex) + L" " +
                    tuttest::num(ey) + L"\"/></TUT_POINTS>");
    }
    static void expectRect(const SpriteDrawParams& p, float x, float y, float w, float h) {
        EXPECT_FLOAT_EQ(p.x, x);
        EXPECT_FLOAT_EQ(p.y, y);
        EXPECT_FLOAT_EQ(p.width, w);
        EXPECT_FLOAT_EQ(p.height, h);
    }
};

TEST_F(TutorialArrowTest, ArrowRunsFromTheStartPointToTheGoalPoint) {
    loadGui(window(L"From", 100, 100, 50, 50) + window(L"To", 300, 100, 50, 50));
    TutorialPage& p = page(
        LR"(PFEIL="Pfeil" PFEIL_SIZE="0.01" PFEIL_DRAW_TYPE="REPEAT SCALE"><TUT_POINTS>
        <START GUIWINDOW="From" RELATIV="1 0.5"/><GOAL GUIWINDOW="To" OFFSET="0 25"/></TUT_POINTS>)");
    p.drawArrows(0.5);
    ASSERT_EQ(sprite.draws.size(), 1u);
    const TutorialSprite::Draw& d = sprite.draws[0];
    EXPECT_EQ(d.texture, L"Pfeil");
    EXPECT_EQ(d.source.right, 4);
    expectRect(d.params, 150, 116, 150, 18);  // (150, 125) to (300, 125), 9 pixels either side
    EXPECT_FLOAT_EQ(d.params.rotation, 0.0f);
    EXPECT_FLOAT_EQ(d.params.centerX, 0.0f);
    EXPECT_FLOAT_EQ(d.params.centerY, 0.5f);
    EXPECT_EQ(d.params.flags, SpriteDrawParams::FLAG_CENTER_RELATIVE);
    EXPECT_EQ(d.modeX, uint32_t(SDP_REPEAT));
    EXPECT_EQ(d.modeY, uint32_t(SDP_SCALE));
    EXPECT_EQ(d.color, 0x80FFFFFFu);
}

TEST_F(TutorialArrowTest, AnimatedArrowDrawsItsCurrentFrame) {
    loadSpin();
    TextureManager::getInstance()->getAnimation(L"Spin")->setPosition(2.0f);
    TutorialPage& p = page(
        LR"(PFEIL="Spin" PFEIL_SIZE="0.01"><TUT_POINTS><START OFFSET="100 100"/>
        <GOAL OFFSET="200 100"/></TUT_POINTS><MOVE_PFEIL WOBBLE="1"/>)");
    p.drawArrows(1.0);
    ASSERT_EQ(sprite.draws.size(), 1u);
    EXPECT_EQ(sprite.draws[0].texture, L"strip");
    EXPECT_EQ(sprite.draws[0].source.left, 32);
    EXPECT_EQ(sprite.draws[0].source.right, 48);
    // A square frame at rest: as long as the arrow is thick.
    expectRect(sprite.draws[0].params, 182, 91, -18, 18);
}

TEST_F(TutorialArrowTest, AngleFollowsTheDirection) {
    const struct {
        float dx, dy, degrees;
    } cases[] = {{100, 0, 0}, {-100, 0, 180}, {0, 100, 90}, {0, -100, 270}, {100, 100, 45}, {-100, -100, 225}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + " " + std::to_string(c.dy));
        TutorialManager::resetForTests();
        sprite.draws.clear();
        arrow(400, 300, 400 + c.dx, 300 + c.dy).drawArrows(1.0);
        ASSERT_EQ(sprite.draws.size(), 1u);
        EXPECT_NEAR(sprite.draws[0].params.rotation, c.degrees, 1e-3);
        EXPECT_FLOAT_EQ(sprite.draws[0].params.width, std::trunc(400 + std::hypot(c.dx, c.dy)) - 400);
    }
}

TEST_F(TutorialArrowTest, ArrowsThatCannotBeDrawn) {
    loadGui(window(L"From", 100, 100, 50, 50));
    const struct {
        const char* what;
        std::wstring points;
    } cases[] = {
        {"start on the goal", LR"(<START OFFSET="10 10"/><GOAL OFFSET="10 10"/>)"},
        {"goal window missing", LR"(<START GUIWINDOW="From"/><GOAL GUIWINDOW="Gone"/>)"},
        {"start without arrow", LR"(<START DRAWPFEIL="0"/><GOAL OFFSET="10 10"/>)"},
        {"goal without arrow", LR"(<START/><GOAL OFFSET="10 10" DRAWPFEIL="0"/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TutorialManager::resetForTests();
        page(L"PFEIL=\"Pfeil\" PFEIL_SIZE=\"0.01\"><TUT_POINTS>" + c.points + L"</TUT_POINTS>").drawArrows(1.0);
        EXPECT_TRUE(sprite.draws.empty());
    }
    TutorialManager::resetForTests();
    page(LR"(PFEIL="NoSuchImage"><TUT_POINTS><START/><GOAL OFFSET="10 10"/></TUT_POINTS>)").drawArrows(1.0);
    EXPECT_TRUE(sprite.draws.empty());
}

TEST_F(TutorialArrowTest, MovingArrowIsPulledBackAlongItself) {
    TutorialPage& p =
        arrow(400, 300, 500, 300, LR"(><MOVE_PFEIL MOVE_PFEIL="1" MAX_MOVE_REL="0.5" MAX_MOVE_ABS="10"/>)");
    p.settings().movePhase = 1.0f;
    p.drawArrows(1.0);
    ASSERT_EQ(sprite.draws.size(), 1u);
    expectRect(sprite.draws[0].params, 340, 291, 100, 18);  // 50 + 10 pixels back
    sprite.draws.clear();
    p.settings().movePhase = 0.0f;
    p.drawArrows(1.0);
    expectRect(sprite.draws[0].params, 400, 291, 100, 18);
}

TEST_F(TutorialArrowTest, PulsingArrowKeepsItsTipOnTheGoal) {
    // Peak length factor 2, rest 1; peak thickness 3, rest 1; a square image.
    TutorialPage& p = arrow(400, 300, 500, 300, LR"(><MOVE_PFEIL WOBBLE="1" WOBBLE_FAKTOR="2 1 3 1"/>)");
    p.settings().wobblePhase = 1.0f;  // the peak
    p.drawArrows(1.0);
    ASSERT_EQ(sprite.draws.size(), 1u);
    // L = 1 x 18 x 2 = 36, K = 9 x 3 = 27; P = 500 - 36 and the rectangle
    // reaches back from P, turned half round about P.
    expectRect(sprite.draws[0].params, 464, 273, -36, 54);
    EXPECT_FLOAT_EQ(sprite.draws[0].params.rotation, 180.0f);
    EXPECT_EQ(sprite.draws[0].modeX, uint32_t(SDP_SCALE));
    sprite.draws.clear();
    p.settings().wobblePhase = 1.5f;  // half way back to rest
    p.drawArrows(1.0);
    expectRect(sprite.draws[0].params, 473, 282, -27, 36);  // L = 27, K = 18
}

// Arrows from the box below onto two windows side by side: each stops at
// the edge of its window, leaves the box at the box's edge and comes in at
// right angles through the edge its way enters, so none lies over the box,
// its own window or the neighbour. A window just above the box leaves its
// arrow no room on the way from the box: it comes in through another edge,
// still over neither the box nor any window.
TEST_F(TutorialArrowTest, ArrowsLieBetweenTheBoxAndTheirWindows) {
    loadGui(window(L"Box", 600, 400, 200, 150) + window(L"Left", 100, 100, 100, 40) +
            window(L"Right", 220, 100, 100, 40) + window(L"Near", 650, 380, 100, 15));
    std::wstring pairs;
    for (const wchar_t* name : {L"Left", L"Right", L"Near"})
        pairs += std::wstring(LR"(<TUT_POINTS><START GUIWINDOW="Box" RELATIV="0.5 0.5"/><GOAL GUIWINDOW=")") + name +
                 LR"(" RELATIV="0.5 1"/></TUT_POINTS>)";
    TutorialPage& p = page(LR"(GUIWINDOW="Box" PFEIL="Pfeil" PFEIL_SIZE="0.02" IN_HG="0">)" + pairs +
                           LR"(<MOVE_PFEIL MOVE_PFEIL="1" MAX_MOVE_REL="0" MAX_MOVE_ABS="6" WOBBLE="1"/>)");
    const std::vector<TutArrow> arrows = p.getArrows();
    ASSERT_EQ(arrows.size(), 3u);
    for (const TutArrow& a : arrows)
        for (const wchar_t* name : {L"Box", L"Left", L"Right", L"Near"})
            EXPECT_FALSE(a.overlaps(find(name)->getScreenRect())) << guitest::narrow(name);
    const platform::math::Vector2 nearTip = arrows[2].tip();
    EXPECT_TRUE(nearTip.x >= 648.0f && nearTip.x <= 752.0f && nearTip.y >= 378.0f && nearTip.y <= 396.0f)
        << "the arrow ends at Near: " << nearTip.x << ", " << nearTip.y;
    const float centres[2] = {150.0f, 270.0f};
    for (size_t i = 0; i < 2; ++i) {
        const TutArrow& a = arrows[i];
        EXPECT_FLOAT_EQ(a.direction.x, 0.0f);
        EXPECT_FLOAT_EQ(a.direction.y, -1.0f);
        EXPECT_FLOAT_EQ(a.tip().x, centres[i]);
        EXPECT_NEAR(a.tip().y, 141.0f, 0.01f);
        EXPECT_FLOAT_EQ(a.length, 36.0f);  // 2 x 18: the square image at its size
    }
    p.drawArrows(1.0);
    EXPECT_EQ(sprite.draws.size(), 3u);
}

// Placement mode 1: a goal whose cells fit but whose rectangle covers what
// a point stands for gives way to the next goal that covers nothing.
TEST_F(TutorialDisplayTest, PlacementSkipsAGoalWhoseRectangleCoversAnExplainedWindow) {
    // Wide's corners lie in cells 3 and 5; goal A keeps clear of cell 0 only.
    loadGui(window(L"Wide", 250, 250, 400, 40) +
            window(L"Box", 0, 0, 10, 10,
                   goal(L"AN", 0, 0, 10, 10) + goal(L"A", 0, 0, 300, 300) + goal(L"B", 600, 400, 200, 150)));
    TutorialPage& p = page(
        LR"(GUIWINDOW="Box"><TUT_POINTS><START/><GOAL GUIWINDOW="Wide"/></TUT_POINTS>
        <ANIMGOALS AUSWEICHEN="1"><ANIMGOAL GOALNAME="A">"|1|"</ANIMGOAL><ANIMGOAL GOALNAME="B">"|100000000|"</ANIMGOAL></ANIMGOALS>)");
    p.show(true);
    EXPECT_EQ(guitest::narrow(p.getLastGoal()), "B");
}

TEST_F(TutorialArrowTest, ArrowsUnderOrOverThePageWindow) {
    loadGui(window(L"Box", 0, 0, 100, 50));
    guitest::addNamedTexture(L"Look");
    for (bool behind : {true, false}) {
        SCOPED_TRACE(behind);
        TutorialManager::resetForTests();
        sprite.draws.clear();
        TutorialPage& p = arrow(
            10, 10, 50, 10, std::wstring(L"GUIWINDOW=\"Box\" DARKEN=\"0\" IN_HG=\"") + (behind ? L"1" : L"0") + L"\">");
        p.show(true);
        Texture2D* look = nullptr;
        D3DInterface::getInstance().getTextureManager()->findTexture2D(L"Look", look);
        find(L"Box")->getDrawOptions().texNormal = Ref<Texture2D>(look);
        find(L"Box")->draw(guiScreenRect());
        std::vector<std::wstring> order;
        for (const auto& d : sprite.draws) order.push_back(d.texture);
        EXPECT_EQ(order, behind ? (std::vector<std::wstring>{L"Pfeil", L"Look"})
                                : (std::vector<std::wstring>{L"Look", L"Pfeil"}));
        p.show(false);
    }
}

}  // namespace
