// A window tree with nothing left to step rests: the GUI's update leaves it
// out until something wakes it. Each way of setting a resting window (deep
// in a hidden branch) moving again must wake it, or the motion would never
// run.
#include <functional>

#include "engine/gui/controls/gui_checkbox.h"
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
        // The pointer away from the tree: a hovered window never rests.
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

}  // namespace
