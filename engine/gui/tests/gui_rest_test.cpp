// A window tree with nothing left to step rests: the GUI's update leaves it
// out until something wakes it. Each way of setting a resting window (deep
// in a hidden branch) moving again must wake it, or the motion would never
// run.
#include <functional>

#include "engine/core/config_format.h"
#include "engine/core/picture_changes.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_checkbox.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/controls/gui_tooltip.h"
#include "engine/gui/gui_tooltip_param.h"
#include "engine/gui/tests/gui_test_support.h"

namespace {

using namespace guitest;

struct WakeCase {
    const char* name;
    // Starts something on the resting window.
    std::function<void(GUIWindow& window)> start;
    // Whether it ran after one step of a quarter second.
    std::function<bool(GUIWindow& window)> ran;
};

Orvo::GUIAnimationsGoal restGoal(const wchar_t* name, float x) {
    Orvo::GUIAnimationsGoal goal;
    goal.name = name;
    goal.speed = 1.0;
    goal.rect.position.x_off = x;
    goal.rect.size.x_off = 10.0f;
    goal.rect.size.y_off = 10.0f;
    return goal;
}

bool movedRight(GUIWindow& window) {
    return window.getScreenRect().x_min > 10.0f && window.getScreenRect().x_min < 190.0f;
}

class GuiRest : public GuiTest {
protected:
    // A top-level window, a hidden child and the window under test below it;
    // returns once the whole tree rests.
    GUIWindow& restingTree(Ref<GUIWindow> leaf) {
        // The pointer away from the tree: a hovered window rests later.
        Orvo::MouseState away = mouseAt(700, 500);
        gui().mouseMove(away, 0);
        top = addTop(L"TOP", 0, 0, 400, 400);
        GUIWindow* hidden = addChild(*top, L"HIDDEN", 0, 0, 400, 400);
        hidden->getOptions().visible = false;
        hidden->addChild(leaf.get());
        leaf->getGoals().push_back(new Orvo::GUIAnimationsGoal(restGoal(L"A", 0.0f)));
        leaf->getGoals().push_back(new Orvo::GUIAnimationsGoal(restGoal(L"B", 200.0f)));
        leaf->resetGoals();
        for (int i = 0; i < 30 && !top->isAtRest(); ++i) gui().update(0.1);
        EXPECT_TRUE(top->isAtRest());
        return *leaf;
    }
    GUIWindow* top = nullptr;
};

TEST_F(GuiRest, EveryWayOfSettingAWindowMovingWakesIt) {
    const WakeCase cases[] = {
        {"a blend to a goal", [](GUIWindow& w) { w.blendToGoal(L"B"); }, movedRight},
        {"the blend turned back through its interpolation",
         [](GUIWindow& w) {
             w.blendToGoal(L"B");
             for (int i = 0; i < 4; ++i) Orvo::GUISystem::getInstance()->update(0.5);
             w.getBlend().speed = -1.0f;
         },
         movedRight},
        {"the hover's fading set through the input state",
         [](GUIWindow& w) {
             w.getDrawOptions().inactiveBlend = 1.0;
             w.getInputState().hoverBlend = 1.0;
         },
         [](GUIWindow& w) { return w.getInputState().hoverBlend > 0.5 && w.getInputState().hoverBlend < 0.9; }},
        {"a new child that is blending",
         [](GUIWindow& w) {
             Ref<GUIWindow> child = makeWindow(L"NEW", 0, 0, 10, 10);
             child->getGoals().push_back(new Orvo::GUIAnimationsGoal(restGoal(L"B", 200.0f)));
             child->blendToGoal(L"B");
             w.addChild(child.get());
         },
         [](GUIWindow& w) { return w.children().size() == 1 && movedRight(*w.children().front()); }},
    };
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Orvo::GUISystem::resetForTests();
        GUIWindow& leaf = restingTree(makeWindow(L"LEAF", 0, 0, 10, 10));
        c.start(leaf);
        gui().update(0.25);
        EXPECT_TRUE(c.ran(leaf));
        EXPECT_FALSE(top->isAtRest());
    }
    Orvo::GUISystem::resetForTests();
}

TEST_F(GuiRest, ACheckboxRestsOnlyOnceItsCheckHasBlendedIn) {
    Ref<GUIWindow> box = Ref<GUIWindow>::adopt(new Orvo::GUICheckboxButton(std::wstring(L"BOX")));
    auto& checkbox = static_cast<Orvo::GUICheckboxButton&>(restingTree(box));
    checkbox.setChecked(true);
    gui().update(0.25);
    EXPECT_DOUBLE_EQ(checkbox.getCheckTime(), 0.25);
    for (int i = 0; i < 3; ++i) gui().update(0.25);
    EXPECT_FALSE(top->isAtRest()) << "rests before the check has blended in";
    for (int i = 0; i < 3; ++i) gui().update(0.25);
    EXPECT_DOUBLE_EQ(checkbox.getCheckTime(), 1.0);
    EXPECT_TRUE(top->isAtRest());
    Orvo::GUISystem::resetForTests();
}

// A press or release starts the press time, which only a release within the
// longest click reads: past it the window rests again. (Every button a
// player had clicked stayed awake, with its whole tree, for good.)
TEST_F(GuiRest, AClickedWindowRestsOnceTheLongestClickIsPast) {
    GUIWindow& leaf = restingTree(makeWindow(L"LEAF", 0, 0, 10, 10));
    Orvo::MouseState mouse = mouseAt(5, 5);
    leaf.leftButtonDown(mouse);
    gui().update(0.5);
    leaf.leftButtonUp(mouse);
    EXPECT_FALSE(top->isAtRest());
    for (int i = 0; i < 4; ++i) gui().update(0.5);
    EXPECT_FALSE(top->isAtRest()) << "rested while a release could still be a click";
    gui().update(0.5);
    EXPECT_TRUE(top->isAtRest()) << "a clicked window never rests";
    Orvo::GUISystem::resetForTests();
}

// A GUI whose trees all rest is not stamped at every update, only now and
// then; what a control shows (a label's text, a bar's value) wakes its
// window, so the very next update finds the change and asks for a frame.
TEST_F(GuiRest, AStillGUIIsStampedOnlyNowAndThenAndAControlsChangeIsSeenAtOnce) {
    Orvo::MouseState away = mouseAt(700, 500);
    gui().mouseMove(away, 0);
    Orvo::XMLNode root;
    ASSERT_TRUE(Orvo::loadConfigText(root,
                                     LR"(<GUI><WINDOW NAME="PANEL"><WINDOW_PARAMS>
          <GUIRECT><POS_TL X_OFF="0" Y_OFF="0"/><SIZE X_OFF="400" Y_OFF="300"/></GUIRECT></WINDOW_PARAMS>
        <WINDOW NAME="L" TYPE="LABEL"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF="0" Y_OFF="0"/><SIZE X_OFF="100" Y_OFF="20"/></GUIRECT></WINDOW_PARAMS>
          <LABEL_PARAMS TEXT="one"/></WINDOW>
        <WINDOW NAME="B" TYPE="PROGRESSBAR"><WINDOW_PARAMS>
          <GUIRECT><POS_TL Y_OFF="50"/><SIZE X_OFF="200" Y_OFF="20"/></GUIRECT></WINDOW_PARAMS></WINDOW>
      </WINDOW></GUI>)"));
    gui().load(root);
    auto* label = dynamic_cast<Orvo::GUILabel*>(gui().findWindow(L"L"));
    auto* bar = dynamic_cast<Orvo::GUIProgressBar*>(gui().findWindow(L"B"));
    GUIWindow* panel = gui().findWindow(L"PANEL");
    ASSERT_TRUE(label && bar && panel);
    for (int i = 0; i < 30 && !panel->isAtRest(); ++i) gui().update(0.1);
    ASSERT_TRUE(panel->isAtRest());
    gui().update(0.1);

    const uint32_t interval = Orvo::GUISystem::PICTURE_WALK_INTERVAL;
    uint64_t walks = gui().pictureWalkCount();
    for (uint32_t i = 0; i < 2 * interval; ++i) gui().update(1.0 / 60.0);
    EXPECT_EQ(gui().pictureWalkCount() - walks, 2u) << "a resting GUI was stamped at every update";

    struct ChangeCase {
        const char* name;
        std::function<void()> change;
        bool seen;
    };
    const ChangeCase cases[] = {
        {"the label's new text", [&] { label->setText(L"two"); }, true},
        {"the label's text as it is", [&] { label->setText(L"two"); }, false},
        {"the label's format", [&] { label->setFormatFlags(label->getFormatFlags() ^ 1u); }, true},
        {"the bar's new value", [&] { bar->setFraction(0.5f); }, true},
        {"the bar's value as it is", [&] { bar->setFraction(0.5f); }, false},
        {"the bar's value moved by less than a pixel of its fill", [&] { bar->setFraction(0.501f); }, false},
        {"the text of the bar's label", [&] { bar->getLabel()->setText(L"ready"); }, true},
        {"the bar's new maximum", [&] { bar->setMaxValue(bar->getMaxValue() * 2.0f); }, true},
        {"a window hidden", [&] { gui().findWindow(L"L")->getOptions().visible = false; }, true},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Just after a look of the safety interval: the next look is far.
        while (gui().pictureWalkCount() == walks) gui().update(1.0 / 60.0);
        walks = gui().pictureWalkCount();
        const uint64_t changes = Orvo::pictureChangeCount();
        c.change();
        gui().update(1.0 / 60.0);
        EXPECT_EQ(Orvo::pictureChangeCount() != changes, c.seen);
        if (c.seen) {
            EXPECT_NE(gui().pictureWalkCount(), walks);
        }
        for (int i = 0; i < 5 && !panel->isAtRest(); ++i) gui().update(1.0 / 60.0);
        EXPECT_TRUE(panel->isAtRest());
        walks = gui().pictureWalkCount();
    }
    Orvo::GUISystem::resetForTests();
}

// A window "TIP_ME" carrying a tip after one second, a window "PLAIN"
// without one, and the tooltip window "TIP".
class GuiHoverRest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfigText(root,
                                         LR"(<GUI>
            <WINDOW NAME="TIP_ME"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF="0" Y_OFF="0"/><SIZE X_OFF="100" Y_OFF="100"/></GUIRECT>
              <TOOLTIP TEXT="hello"/></WINDOW_PARAMS></WINDOW>
            <WINDOW NAME="PLAIN"><WINDOW_PARAMS>
              <GUIRECT><POS_TL X_OFF="200" Y_OFF="0"/><SIZE X_OFF="100" Y_OFF="100"/></GUIRECT></WINDOW_PARAMS></WINDOW>
          )" + guitest::tooltipWindow(L"TIP", LR"(TIMER="1">)") +
                                             L"</GUI>"));
        gui().load(root);
        tipMe = gui().findWindow(L"TIP_ME");
        plain = gui().findWindow(L"PLAIN");
        tip = dynamic_cast<Orvo::GUITooltip*>(gui().findWindow(L"TIP"));
        ASSERT_TRUE(tipMe && plain && tip);
    }
    void TearDown() override { Orvo::GUISystem::resetForTests(); }

    void moveTo(float x, float y) {
        Orvo::MouseState state = mouseAt(x, y);
        state.normX = x / 800.0f;
        state.normY = y / 600.0f;
        gui().mouseMove(state, 0);
    }
    bool allRest() const { return tipMe->isAtRest() && plain->isAtRest() && tip->isAtRest(); }
    // Steps a sixtieth of a second at a time until every tree rests (at
    // most `seconds`); returns the time it took.
    double settle(double seconds) {
        double t = 0.0;
        for (; t < seconds && !allRest(); t += 1.0 / 60.0) gui().update(1.0 / 60.0);
        return t;
    }
    // Stamp walks over twice the safety interval.
    uint64_t walksWhileStill() {
        const uint64_t walks = gui().pictureWalkCount();
        for (uint32_t i = 0; i < 2 * Orvo::GUISystem::PICTURE_WALK_INTERVAL; ++i) gui().update(1.0 / 60.0);
        return gui().pictureWalkCount() - walks;
    }

    GUIWindow* tipMe = nullptr;
    GUIWindow* plain = nullptr;
    Orvo::GUITooltip* tip = nullptr;
};

// The hover time is read only by a tooltip waiting to show: past its mark
// it stops, so a pointer resting over a window lets the GUI rest (a hovered
// window stepped and was stamped at every update for as long as the pointer
// stayed). A move that restarts the tip's delay keeps the time counting.
TEST_F(GuiHoverRest, APointerRestingOverAWindowLetsTheGUIRest) {
    moveTo(250, 50);
    ASSERT_EQ(gui().getHoverWindow(), gui().findWindow(L"PLAIN"));
    settle(1.0);
    EXPECT_TRUE(allRest()) << "a hovered window without a tip never rests";
    EXPECT_EQ(walksWhileStill(), 2u);
    EXPECT_TRUE(gui().findWindow(L"PLAIN")->getInputState().hovered);

    moveTo(50, 50);
    ASSERT_EQ(tip->getTarget(), gui().findWindow(L"TIP_ME"));
    const double waited = settle(5.0);
    EXPECT_TRUE(allRest()) << "a pointer resting over a window with a tip keeps the GUI stepping";
    EXPECT_GE(waited, 1.0) << "the GUI rested before the tip showed";
    EXPECT_LT(waited, 1.2);
    EXPECT_TRUE(tip->isShown());
    EXPECT_EQ(walksWhileStill(), 2u);

    // Within the tip's circle: it follows and rests again. Further: it hides
    // and waits its whole delay again, from the stopped hover time.
    moveTo(52, 50);
    EXPECT_TRUE(tip->isShown());
    settle(1.0);
    EXPECT_TRUE(allRest());
    moveTo(80, 50);
    EXPECT_FALSE(tip->isShown());
    settle(0.9);
    EXPECT_FALSE(allRest());
    EXPECT_FALSE(tip->isShown());
    const double rewaited = settle(5.0);
    EXPECT_TRUE(tip->isShown()) << "a delay restarted after the hover time stopped never ends";
    EXPECT_LT(rewaited, 0.3);
    EXPECT_TRUE(allRest());
}

// A shown tip at rest still shows its set's new text: a listener may change
// it at any time (such a tip keeps stepping), and a set given a new text or
// switched off wakes the tips.
TEST_F(GuiHoverRest, AShownTipAtRestStillShowsItsSetsNewText) {
    Orvo::GUITooltipParam* set = gui().findWindow(L"TIP_ME")->getTooltipParam();
    ASSERT_NE(set, nullptr);
    struct Listener : sigslot::has_slots<> {
        std::wstring text = L"first";
        void onText(GUIWindow&, Orvo::GUITooltipParam&, std::wstring& out) { out = text; }
    } listener;
    moveTo(50, 50);
    settle(5.0);
    ASSERT_TRUE(tip->isShown());
    EXPECT_TRUE(allRest());

    set->setText(L"second");
    gui().update(1.0 / 60.0);
    EXPECT_EQ(tip->getLabel()->getText(), L"second");

    set->textRequested.connect(&listener, &Listener::onText);
    set->setText(L"third");
    gui().update(1.0 / 60.0);
    EXPECT_EQ(tip->getLabel()->getText(), L"first");
    listener.text = L"fourth";
    settle(1.0);
    EXPECT_EQ(tip->getLabel()->getText(), L"fourth");
    EXPECT_FALSE(tip->isAtRest()) << "a tip whose text a listener writes rested";
    set->textRequested.disconnect(&listener);
}

}  // namespace

namespace {

// The hover test looks for the window under the pointer only when that may
// have changed: a still pointer over a resting GUI is not looked up again at
// every update (it was, over every window), yet a move, a change of the
// windows and even a window shown without a word are still followed.
TEST_F(GuiRest, TheHoverTestRunsOnlyWhenTheWindowUnderThePointerMayHaveChanged) {
    GUIWindow* below = addTop(L"BELOW", 0, 0, 200, 200);
    GUIWindow* above = addTop(L"ABOVE", 0, 0, 100, 100);
    above->getOptions().visible = false;
    Orvo::MouseState at = mouseAt(50, 50);
    gui().mouseMove(at, 0);
    for (int i = 0; i < 120 && !(below->isAtRest() && above->isAtRest()); ++i) gui().update(1.0 / 60.0);
    ASSERT_EQ(gui().getHoverWindow(), below);
    for (int i = 0; i < 5; ++i) gui().update(1.0 / 60.0);

    const uint32_t updates = 2 * Orvo::GUISystem::PICTURE_WALK_INTERVAL;
    uint64_t tests = gui().hoverTestCount();
    for (uint32_t i = 0; i < updates; ++i) gui().update(1.0 / 60.0);
    EXPECT_LE(gui().hoverTestCount() - tests, 3u) << "a still pointer is looked up at every update";
    EXPECT_EQ(gui().getHoverWindow(), below);

    // A window shown under the pointer by a plain write of its flag wakes
    // nothing; the interval still finds it.
    above->getOptions().visible = true;
    for (uint32_t i = 0; i < Orvo::GUISystem::PICTURE_WALK_INTERVAL; ++i) gui().update(1.0 / 60.0);
    EXPECT_EQ(gui().getHoverWindow(), above);

    // Hidden and the picture told: found at the next update.
    for (int i = 0; i < 120 && !(below->isAtRest() && above->isAtRest()); ++i) gui().update(1.0 / 60.0);
    above->getOptions().visible = false;
    Orvo::markPictureChanged();
    tests = gui().hoverTestCount();
    gui().update(1.0 / 60.0);
    EXPECT_EQ(gui().hoverTestCount() - tests, 1u);
    EXPECT_EQ(gui().getHoverWindow(), below);

    // The pointer left the windows: the hover goes.
    Orvo::MouseState away = mouseAt(500, 400);
    gui().mouseMove(away, 0);
    gui().update(1.0 / 60.0);
    EXPECT_EQ(gui().getHoverWindow(), nullptr);
}

}  // namespace
