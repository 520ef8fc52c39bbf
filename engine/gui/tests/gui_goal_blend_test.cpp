/*
 * Checks how two animation goals are mixed, first as plain values through interpolateGoals and
 * then on a window driven by blendToGoal, update and retargetBlend. The goals differ mainly in
 * their x offset, so the left edge of the window's screen rectangle tells how far a blend has
 * come: going from 0 to 100 at speed factor 1, 0.5 s of updates puts it at 50. Time passes only
 * through the dt handed to update, so no test depends on a real clock. Goals are pushed into a
 * window first and resetGoals follows, before a blend starts.
 */
#include <limits>

#include "engine/gui/tests/gui_test_support.h"

namespace {

using namespace guitest;
using Orvo::GUIAnimationsGoal;

// Sets just the name, the x offset and a 10 by 10 size and leaves the other fields at their
// defaults, so a difference seen in a mix comes from a field the test itself has set.
GUIAnimationsGoal goalAt(const wchar_t* name, float xOff) {
    GUIAnimationsGoal g;
    g.name = name;
    g.rect.position.x_off = xOff;
    g.rect.size.x_off = 10.0f;
    g.rect.size.y_off = 10.0f;
    return g;
}

// A window with goals "A" at X_OFF 0 (current) and "B" at X_OFF 100.
Ref<GUIWindow> windowWithGoals(const GUIAnimationsGoal& b) {
    Ref<GUIWindow> w = makeWindow(L"W", 0, 0, 10, 10);
    // The goal list holds pointers, so the window gets heap copies. A caller may change its own
    // goal afterwards without touching a window built earlier.
    w->getGoals().push_back(new GUIAnimationsGoal(goalAt(L"A", 0.0f)));
    w->getGoals().push_back(new GUIAnimationsGoal(b));
    w->resetGoals();
    return w;
}

using GuiBlend = GuiTest;

// The factor 0.5 is chosen because the fields disagree there: the anchor and ENABLED have already
// gone over to B, while the name, part bits and texture modes are still A's.
TEST_F(GuiBlend, GoalsMixPartByPartWithTheirSwitchPoints) {
    GUIAnimationsGoal a = goalAt(L"A", 0.0f), b = goalAt(L"B", 100.0f);
    a.speed = 1.0;
    b.speed = 3.0;
    a.rectMode = GUIAnimationsGoal::RECT_ALL;
    b.rectMode = GUIAnimationsGoal::RECT_SIZE;  // B selects only the size
    a.textureModes[0] = Orvo::GUITextureMode::START_GOAL;
    b.rect.anchor = Orvo::GUIAnchor::TOP | Orvo::GUIAnchor::RIGHT;
    a.drawOptions.ebene = 10;
    b.drawOptions.ebene = 4;
    a.drawOptions.alpha = 0.0;
    b.drawOptions.alpha = 1.0;
    a.options.enabled = true;
    b.options.enabled = false;
    a.options.textureCheckValue = 16;
    b.options.textureCheckValue = 200;
    b.interpolateOptions = true;
    // The live state stands in for parts that a goal does not select.
    GUIAnimationsGoal live = goalAt(L"", 50.0f);

    const GUIAnimationsGoal half = Orvo::interpolateGoals(a, b, live, live, 0.5);
    EXPECT_EQ(half.name, L"A") << "name, part bits and texture modes switch after 0.5";
    EXPECT_EQ(half.rectMode, GUIAnimationsGoal::RECT_ALL);
    EXPECT_EQ(half.textureModes[0], Orvo::GUITextureMode::START_GOAL);
    EXPECT_EQ(half.rect.anchor, b.rect.anchor) << "rect modes and anchor switch at 0.5";
    EXPECT_FLOAT_EQ(half.rect.position.x_off, 50.0f);
    // The level falls here and is compared as unsigned, so the mix has to cope with a negative
    // difference: 10 + (4 - 10) * 0.5 = 7.
    EXPECT_EQ(half.drawOptions.ebene, 7u) << "EBENE 10 to 4 passes 7";
    EXPECT_DOUBLE_EQ(half.drawOptions.alpha, 0.5);
    EXPECT_FALSE(half.options.enabled) << "ENABLED switches at 0.5";
    EXPECT_EQ(half.options.textureCheckValue, 16) << "TEXTURE_CHECK_VALUE switches only at 0.6";
    EXPECT_EQ(Orvo::interpolateGoals(a, b, live, live, 0.6).options.textureCheckValue, 200);
    EXPECT_EQ(half.overshootPerc, 0.0f);

    // SPEED and the interpolation flags run the other way: B's at 0, A's at 1.
    EXPECT_DOUBLE_EQ(Orvo::interpolateGoals(a, b, live, live, 0.0).speed, 3.0);
    EXPECT_DOUBLE_EQ(Orvo::interpolateGoals(a, b, live, live, 1.0).speed, 1.0);
    GUIAnimationsGoal noRect = b;
    // With the flag off in B only, the result shows which goal it was read from: false at 0.2 is
    // B's, true at 0.8 is A's.
    noRect.interpolateRect = false;
    EXPECT_FALSE(Orvo::interpolateGoals(a, noRect, live, live, 0.2).interpolateRect);
    EXPECT_TRUE(Orvo::interpolateGoals(a, noRect, live, live, 0.8).interpolateRect);

    // Past 0.5 B's part bits select: the position stays the live one.
    const GUIAnimationsGoal late = Orvo::interpolateGoals(a, b, live, live, 0.75);
    // A plain mix would give 75 here, so 50 can only be the live value.
    EXPECT_FLOAT_EQ(late.rect.position.x_off, 50.0f);
}

// The three x values 20, 100 and 50 are all different, so the result names its source: A, B or the
// live state.
TEST_F(GuiBlend, APartOnlyOneGoalCarriesNeverMoves) {
    GUIAnimationsGoal a = goalAt(L"A", 20.0f), b = goalAt(L"B", 100.0f);
    b.interpolateRect = false;
    GUIAnimationsGoal live = goalAt(L"", 50.0f);
    for (double t : {0.0, 0.3, 0.9, 1.0}) {
        // Only A carries the rectangle: the live rect with A's selected parts.
        EXPECT_FLOAT_EQ(Orvo::interpolateGoals(a, b, live, live, t).rect.position.x_off, 20.0f) << t;
    }
    // Now neither goal carries the rectangle, and the live one comes through unchanged.
    a.interpolateRect = false;
    EXPECT_FLOAT_EQ(Orvo::interpolateGoals(a, b, live, live, 0.5).rect.position.x_off, 50.0f);
}

// An overshoot run has four keys: start, goal, the point past the goal, and the goal again. The
// overshoot time of 0.4 is split into two legs of 0.2, so the total is 1 + 0.4 = 1.4 s, and 20
// percent past a move from 0 to 100 is 120.
TEST_F(GuiBlend, OvershootRunPassesThePointPastTheGoalAtItsKeyTimes) {
    GUIAnimationsGoal b = goalAt(L"B", 100.0f);
    b.overshootPerc = 20.0f;
    b.overshootTime = 0.4f;
    Ref<GUIWindow> w = windowWithGoals(b);
    w->blendToGoal(L"B", 1.0, false);

    const auto keys = w->getBlend().getKeys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_FLOAT_EQ(keys[0].duration, 1.0f);
    EXPECT_FLOAT_EQ(keys[1].duration, 0.2f);
    EXPECT_FLOAT_EQ(keys[2].duration, 0.2f);
    EXPECT_FLOAT_EQ(keys[2].value.rect.position.x_off, 120.0f);
    EXPECT_FLOAT_EQ(w->getBlend().totalTime, 1.4f);

    const struct {
        double dt;
        float x;
    } steps[] = {{0.5, 50.0f}, {0.5, 100.0f}, {0.2, 120.0f}, {0.1, 110.0f}, {0.1, 100.0f}};
    // The steps add up to 0.5, 1.0, 1.2, 1.3 and 1.4 s. Values such as 0.1 have no exact binary
    // form, hence the tolerance.
    for (const auto& s : steps) {
        w->update(s.dt);
        EXPECT_NEAR(w->getScreenRect().x_min, s.x, 1e-3) << "after +" << s.dt;
    }
    EXPECT_FALSE(w->isBlending());

    // Speed factor 2 halves the run.
    Ref<GUIWindow> fast = windowWithGoals(b);
    fast->blendToGoal(L"B", 2.0, false);
    // The run now takes 1.4 / 2 = 0.7 s. The two steps end at 0.69 and 0.701, just before and just
    // after it.
    fast->update(0.69);
    EXPECT_TRUE(fast->isBlending());
    fast->update(0.011);
    EXPECT_FALSE(fast->isBlending());
    EXPECT_FLOAT_EQ(fast->getScreenRect().x_min, 100.0f);
}

TEST_F(GuiBlend, BlendSignalsRestartRulesAndJumps) {
    Ref<GUIWindow> w = windowWithGoals(goalAt(L"B", 100.0f));
    Recorder rec;
    rec.watch(*w);

    w->blendToGoal(L"B", 1.0, false);
    w->update(0.0);  // evaluates the start, reaches nothing
    w->update(0.5);
    // A restart at this point would leave the window at 75 after the next half second and raise
    // goalChanged a second time.
    w->blendToGoal(L"B", 1.0, false);  // already on its way: untouched
    w->update(0.5);
    EXPECT_FLOAT_EQ(w->getScreenRect().x_min, 100.0f);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"goalChanged W B", "goalReached W B"}));

    rec.events.clear();
    // Both signals come from within the call; no update is needed.
    w->blendToGoal(L"A", 0.0, false);  // factor 0 jumps
    EXPECT_EQ(rec.events, (std::vector<std::string>{"goalChanged W A", "goalReached W A"}));
    EXPECT_FLOAT_EQ(w->getScreenRect().x_min, 0.0f);

    // A name the window lacks falls back to the start goal.
    rec.events.clear();
    // Going to B first puts the window at 100, so the 0 below proves a move back to A and not a
    // name that was ignored.
    w->setGoal(L"B");
    w->setGoal(L"NOPE");
    EXPECT_FLOAT_EQ(w->getScreenRect().x_min, 0.0f);

    // With force a running blend restarts from the current goal.
    w->blendToGoal(L"B", 1.0, false);
    w->update(0.5);
    // The window stands at 50 and gets a full second for the rest of the way, so half a second
    // later it is at 75. Without force it would have arrived at 100.
    w->blendToGoal(L"B", 1.0, true);
    w->update(0.5);
    EXPECT_FLOAT_EQ(w->getScreenRect().x_min, 75.0f);
}

// Low is added first and starts below Mid, so the order Mid, Low can only come from the blend
// lifting Low to 9, past Mid's 5. Updating the child alone is enough to reorder the parent's list.
TEST_F(GuiBlend, EbeneStepReordersTheParentsChildren) {
    Ref<GUIWindow> parent = makeWindow(L"P", 0, 0, 100, 100);
    GUIWindow* low = addChild(*parent, L"Low", 0, 0, 10, 10);
    addChild(*parent, L"Mid", 0, 0, 10, 10)->getDrawOptions().ebene = 5;
    parent->calcScreenRect();
    GUIAnimationsGoal up = goalAt(L"UP", 0.0f);
    up.drawOptions.ebene = 9;
    low->getGoals().push_back(new GUIAnimationsGoal(up));
    low->resetGoals();
    low->blendToGoal(L"UP", 1.0, false);
    low->update(1.0);
    EXPECT_EQ(names(parent->children()), (std::vector<std::string>{"Mid", "Low"}));
}

TEST_F(GuiBlend, RetargetReplacesTheEndKeysWithoutEvaluating) {
    GUIAnimationsGoal b = goalAt(L"B", 100.0f);
    Ref<GUIWindow> w = windowWithGoals(b);

    // No keys: applied at once.
    w->retargetBlend(goalAt(L"C", 40.0f));
    EXPECT_FLOAT_EQ(w->getScreenRect().x_min, 40.0f);

    w->setGoal(L"A");
    w->blendToGoal(L"B", 1.0, false);
    w->update(0.5);
    w->retargetBlend(goalAt(L"C", 200.0f));
    EXPECT_FLOAT_EQ(w->getScreenRect().x_min, 50.0f) << "nothing is evaluated now";
    // The start key and the elapsed time are kept: 0.75 of the way from 0 to 200 is 150.
    w->update(0.25);
    EXPECT_FLOAT_EQ(w->getScreenRect().x_min, 150.0f);

    // With an overshoot run all three later keys follow the new goal.
    b.overshootPerc = 50.0f;
    b.overshootTime = 1.0f;
    Ref<GUIWindow> o = windowWithGoals(b);
    o->blendToGoal(L"B", 1.0, false);
    GUIAnimationsGoal c = goalAt(L"C", 40.0f);
    // The point past the goal is worked out again from the new goal's percentage: 40 plus 100
    // percent of the way from 0 is 80. The legs keep the 0.5 s they got from B's overshoot time of
    // 1.
    c.overshootPerc = 100.0f;
    o->retargetBlend(c);
    const auto keys = o->getBlend().getKeys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_FLOAT_EQ(keys[1].value.rect.position.x_off, 40.0f);
    EXPECT_FLOAT_EQ(keys[2].value.rect.position.x_off, 80.0f);
    EXPECT_FLOAT_EQ(keys[3].value.rect.position.x_off, 40.0f);
    EXPECT_FLOAT_EQ(keys[2].duration, 0.5f) << "durations stay";
}

TEST_F(GuiBlend, HoverBlendRisesAndFallsWithItsTimes) {
    Ref<GUIWindow> w = makeWindow(L"W", 0, 0, 10, 10);
    auto& in = w->getInputState();
    in.hovered = true;
    w->update(0.1);
    EXPECT_DOUBLE_EQ(in.hoverBlend, 1.0) << "ACTIVE_BLEND 0 jumps";
    w->getDrawOptions().inactiveBlend = 0.4;
    in.hovered = false;
    w->update(0.1);
    // Falling takes 0.4 s from full, so 0.1 s removes a quarter. The long step after it must stop
    // at 0 and not run below.
    EXPECT_DOUBLE_EQ(in.hoverBlend, 0.75);
    w->update(1.0);
    EXPECT_DOUBLE_EQ(in.hoverBlend, 0.0);
    w->getOptions().visible = false;
    in.hovered = true;
    in.hoverTime = 0.0;
    w->update(0.25);
    EXPECT_DOUBLE_EQ(in.hoverTime, 0.25) << "an invisible window still runs its timers";
}

TEST_F(GuiBlend, CloneKeepsStateButNoTreeOrConnections) {
    Ref<GUIWindow> w = windowWithGoals(goalAt(L"B", 100.0f));
    addChild(*w, L"Kid", 0, 0, 1, 1);
    Recorder rec;
    rec.watch(*w);
    w->blendToGoal(L"B", 1.0, false);
    w->update(0.5);
    // Drops the goalChanged raised by the source's own blend, so whatever is recorded later would
    // have to come from the copy.
    rec.events.clear();

    auto copy = Ref<GUIWindow>::adopt(w->clone());
    EXPECT_EQ(copy->getName(), L"W");
    EXPECT_NE(copy->getID(), w->getID());
    EXPECT_TRUE(copy->children().empty());
    EXPECT_EQ(copy->getGoals().size(), 2u);
    EXPECT_NE(copy->getGoals()[0], w->getGoals()[0]) << "goals are copied, not shared";
    copy->calcScreenRect();
    copy->update(0.5);  // the copied blend runs on in the copy
    EXPECT_FLOAT_EQ(copy->getScreenRect().x_min, 100.0f);
    EXPECT_TRUE(rec.events.empty()) << "the source's listeners hear nothing of the copy";
    // The copy's update must leave the source where it was, halfway.
    EXPECT_FLOAT_EQ(w->getScreenRect().x_min, 50.0f);
}

// Most windows never blend: a window holds a blend's state only from its
// first blend on, and behaves without one as with an empty blend.
TEST_F(GuiBlend, AWindowHoldsABlendOnlyFromItsFirstBlendOn) {
    Ref<GUIWindow> w = windowWithGoals(goalAt(L"B", 100.0f));
    w->setGoal(L"B");
    w->update(0.5);
    w->update(0.5);
    EXPECT_FLOAT_EQ(w->getScreenRect().x_min, 100.0f);
    EXPECT_FALSE(w->isBlending());
    EXPECT_TRUE(w->isAtRest());
    EXPECT_EQ(w->getTargetGoal().name, L"B");
    auto copy = Ref<GUIWindow>::adopt(w->clone());
    // Checked after the queries and the clone above, so it also proves that none of them creates a
    // blend as a side effect.
    EXPECT_FALSE(w->holdsBlend()) << "a jump to a goal, steps and rest need no blend";
    EXPECT_FALSE(copy->holdsBlend()) << "nor does a copy of such a window";

    w->blendToGoal(L"A", 1.0, false);
    EXPECT_TRUE(w->holdsBlend());
    EXPECT_EQ(w->getTargetGoal().name, L"A");
    w->update(0.5);
    EXPECT_FLOAT_EQ(w->getScreenRect().x_min, 50.0f);
    EXPECT_FALSE(w->isAtRest());
    w->update(0.5);
    w->update(0.0);
    EXPECT_FLOAT_EQ(w->getScreenRect().x_min, 0.0f);
    EXPECT_TRUE(w->isAtRest());
}

TEST_F(GuiBlend, NonFiniteSpeedsAndFactorsNeverReachAnInteger) {
    Ref<GUIWindow> w = windowWithGoals(goalAt(L"B", 100.0f));
    w->blendToGoal(L"B", std::numeric_limits<double>::infinity(), false);
    EXPECT_FALSE(w->isBlending()) << "an endless speed jumps";
    EXPECT_FLOAT_EQ(w->getScreenRect().x_min, 100.0f);

    GUIAnimationsGoal a = goalAt(L"A", 0.0f), b = goalAt(L"B", 100.0f);
    a.drawOptions.ebene = 3;
    b.drawOptions.ebene = 9;
    GUIAnimationsGoal base = goalAt(L"", 0.0f);
    base.drawOptions.ebene = 5;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Converting a NaN to an integer is undefined in C++, so the level must come from the base, 5,
    // and not from a mix of 3 and 9.
    EXPECT_EQ(Orvo::interpolateDrawOptions(a.drawOptions, b.drawOptions, base.drawOptions, nan, 0, 0).ebene, 5u);
}

}  // namespace
