/*
 * Checks the two classes that move a GUIAnimationsGoal over time: InterpolationUser runs between
 * two values by progress, MultiInterpolationUser along a list of keys by time. Neither can blend
 * goals itself; each emits interpolate with a factor, and a connected receiver writes the result.
 * The Receiver here does that blending and logs each signal, so the tests compare both values and
 * call order. In the results checked here, step returns 0 when nothing happened, 1 for a change
 * and 3 when an end was reached as well. The two classes differ in signal order and in what a copy
 * takes along.
 */
#include "engine/core/interpolation_user.h"
#include "engine/core/multi_interpolation_user.h"
#include "engine/gui/gui_animations_goal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The program's instances compile in full.
template class Orvo::InterpolationUser<Orvo::GUIAnimationsGoal, float>;
template class Orvo::MultiInterpolationUser<Orvo::GUIAnimationsGoal, float>;

namespace {

using Orvo::GUIAnimationsGoal;
using User = Orvo::InterpolationUser<GUIAnimationsGoal, float>;
using MultiUser = Orvo::MultiInterpolationUser<GUIAnimationsGoal, float>;
using Events = std::vector<std::string>;

GUIAnimationsGoal goal(const wchar_t* name, float speed) {
    GUIAnimationsGoal g;
    g.setName(name);
    g.setSpeed(speed);
    return g;
}

// Converts character by character, which is right only for plain ASCII names such as those used
// here.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// %g drops trailing zeros, so events read 1 or 0.25 rather than 1.000000 and can be compared with
// short literals.
std::string show(float x) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}

// Stands in for a window: blends the goals' speeds, names the result after
// its inputs, and records every call in order.
struct Receiver : sigslot::has_slots<sigslot::single_threaded> {
    Events events;

    // The factor is used as it comes, without clamping. Speeds 1 and 3 with factor 0.25 give 1.5;
    // a factor of 4 would give 9.
    void blend(const GUIAnimationsGoal& start, const GUIAnimationsGoal& end, float factor, GUIAnimationsGoal& current) {
        events.push_back("interpolate " + narrow(start.getName()) + " " + narrow(end.getName()) + " " + show(factor));
        current.setName(start.getName() + L"-" + end.getName());
        current.setSpeed(start.getSpeed() + (end.getSpeed() - start.getSpeed()) * factor);
    }

    // Only signals sent after this call are logged, so most tests set up the keys first and watch
    // afterwards.
    void watch(MultiUser& m) {
        m.interpolate.connect(this, &Receiver::onMultiInterpolate);
        m.reachedEnd.connect(this, &Receiver::onMultiEnd);
        m.reachedStart.connect(this, &Receiver::onMultiStart);
        m.passedEnd.connect(this, &Receiver::onPassedEnd);
        m.passedStart.connect(this, &Receiver::onPassedStart);
        m.changed.connect(this, &Receiver::onMultiChanged);
    }
    void onMultiInterpolate(MultiUser&, const GUIAnimationsGoal& s, const GUIAnimationsGoal& e, const float& f,
                            GUIAnimationsGoal& current) {
        blend(s, e, f, current);
    }
    void onMultiEnd(MultiUser&) { events.push_back("end"); }
    void onMultiStart(MultiUser&) { events.push_back("start"); }
    void onPassedEnd(MultiUser&, const float& left) { events.push_back("passedEnd " + show(left)); }
    void onPassedStart(MultiUser&, const float& left) { events.push_back("passedStart " + show(left)); }
    void onMultiChanged(MultiUser&) { events.push_back("changed"); }

    void watch(User& u) {
        u.interpolate.connect(this, &Receiver::onInterpolate);
        u.reachedEnd.connect(this, &Receiver::onEnd);
        u.reachedStart.connect(this, &Receiver::onStart);
        u.changed.connect(this, &Receiver::onChanged);
    }
    void onInterpolate(User&, const GUIAnimationsGoal& s, const GUIAnimationsGoal& e, const float& f,
                       GUIAnimationsGoal& current) {
        blend(s, e, f, current);
    }
    void onEnd(User&) { events.push_back("end"); }
    void onStart(User&) { events.push_back("start"); }
    void onChanged(User&) { events.push_back("changed"); }
};

// Keys {A, 1}, {B, 0}, as a window sends itself to a goal.
void sendToGoal(MultiUser& m) {
    m.keys.clear();
    // Keys are added by their time, but each stores the duration up to the next one: times 0 and 1
    // leave 1 on A and 0 on B.
    m.addKey(goal(L"A", 1.0f), 0.0f, true);
    m.addKey(goal(L"B", 3.0f), 1.0f, true);
    m.setTime(0.0f);
}

TEST(GUIAnimationsGoal, NeutralDefaultAndIndependentCopies) {
    const GUIAnimationsGoal neutral;
    EXPECT_EQ(neutral.getName(), L"");
    EXPECT_EQ(neutral.options.layoutManager, nullptr);
    EXPECT_FLOAT_EQ(neutral.getSpeed(), 1.0f);

    GUIAnimationsGoal source = goal(L"OPEN", 2.0f);
    source.options.setLayoutManager(L"DEFAULT");
    GUIAnimationsGoal copy(source);
    GUIAnimationsGoal assigned;
    assigned = source;
    source.setName(L"CLOSED");
    source.setSpeed(5.0f);
    // Both ways of copying must give each goal a layout manager of its own, not a shared pointer.
    // The source is changed beforehand to show that later edits do not reach the copies.
    for (const GUIAnimationsGoal* g : {&copy, &assigned}) {
        EXPECT_EQ(g->getName(), L"OPEN");
        EXPECT_NE(g->options.layoutManager, nullptr);
        EXPECT_NE(g->options.layoutManager, source.options.layoutManager);
        EXPECT_FLOAT_EQ(g->getSpeed(), 2.0f);
    }
}

TEST(MultiInterpolationUser, SetTimeAsksTheReceiverOnceThenReportsTheChange) {
    MultiUser m;
    Receiver receiver;
    sendToGoal(m);
    receiver.watch(m);
    m.setTime(0.25f);
    EXPECT_EQ(receiver.events, (Events{"interpolate A B 0.25", "changed"}));
    EXPECT_EQ(m.getValue().getName(), L"A-B");
    EXPECT_FLOAT_EQ(m.getValue().getSpeed(), 1.5f);
}

TEST(MultiInterpolationUser, StepPastTheEndSignalsBeforeTheEndValueIsAskedFor) {
    MultiUser m;
    Receiver receiver;
    sendToGoal(m);
    m.setTime(0.5f);
    receiver.watch(m);
    // 0.5 + 0.75 = 1.25 runs past the end at 1, and passedEnd reports what is left, 1 - 1.25 =
    // -0.25. Time then stops at 1. Since the value is asked for last, a listener to the end signal
    // still finds the old value.
    EXPECT_EQ(m.step(0.75f), 3);
    EXPECT_EQ(receiver.events, (Events{"passedEnd -0.25", "end", "interpolate A B 1", "changed"}));
    EXPECT_FLOAT_EQ(m.getValue().getSpeed(), 3.0f);

    receiver.events.clear();
    // 1 - 2 = -1 lies before the start, so passedStart reports 0 - (-1) = 1.
    EXPECT_EQ(m.step(-2.0f), 3);
    EXPECT_EQ(receiver.events, (Events{"passedStart 1", "start", "interpolate A B 0", "changed"}));
}

TEST(MultiInterpolationUser, FactorIsEasedButNotClamped) {
    MultiUser m;
    Receiver receiver;
    sendToGoal(m);
    receiver.watch(m);
    // The factor is the position raised to the exponent: 0.5 squared is 0.25, and 0.25 to the
    // power of -1 is 4, which is passed on although it lies beyond the end.
    m.segment.exponent = 2.0f;
    m.setTime(0.5f);
    m.segment.exponent = -1.0f;
    m.setTime(0.25f);
    EXPECT_EQ(receiver.events, (Events{"interpolate A B 0.25", "changed", "interpolate A B 4", "changed"}));
}

TEST(MultiInterpolationUser, NoReceiverKeepsTheValueAndFewKeysAskNothing) {
    MultiUser m;
    Receiver receiver;
    receiver.watch(m);
    // A single key leaves nothing to blend between, so neither setTime nor step asks or signals.
    m.addKey(goal(L"ONLY", 1.0f), 1.0f, true);
    m.setTime(0.5f);
    EXPECT_EQ(m.step(0.5f), 0);
    EXPECT_TRUE(receiver.events.empty());

    MultiUser silent;
    sendToGoal(silent);
    // With nobody connected to interpolate, no one writes the value. The step still counts as a
    // change, but the value set here stays.
    silent.segment.value = goal(L"KEPT", 7.0f);
    EXPECT_EQ(silent.step(0.5f), 1);
    EXPECT_EQ(silent.getValue().getName(), L"KEPT");
}

TEST(MultiInterpolationUser, GetKeysReturnsIndependentCopies) {
    MultiUser m;
    sendToGoal(m);
    auto keys = m.getKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FLOAT_EQ(keys[0].duration, 1.0f);
    EXPECT_EQ(keys[1].value.getName(), L"B");
    // Editing the returned list must not reach the keys inside, which are read directly through
    // the keys member below.
    keys[1].value.setName(L"CHANGED");
    EXPECT_EQ(m.keys[1].value.getName(), L"B");
}

TEST(MultiInterpolationUser, CopyRelaysOnlyToItsOwnReceiver) {
    MultiUser source;
    Receiver sourceReceiver;
    sendToGoal(source);
    source.setTime(0.5f);
    sourceReceiver.watch(source);

    // The copy takes over keys and time but not the receivers: its first step changes it without
    // anyone hearing of it.
    MultiUser copy(source);
    EXPECT_FLOAT_EQ(copy.time, 0.5f);
    EXPECT_EQ(copy.keys.size(), 2u);
    EXPECT_EQ(copy.step(0.25f), 1);
    EXPECT_TRUE(sourceReceiver.events.empty());

    Receiver copyReceiver;
    copyReceiver.watch(copy);
    // 0.75 + 0.25 lands exactly on the end. passedEnd is sent all the same, with 0 left over.
    EXPECT_EQ(copy.step(0.25f), 3);
    EXPECT_EQ(copyReceiver.events, (Events{"passedEnd 0", "end", "interpolate A B 1", "changed"}));
    EXPECT_TRUE(sourceReceiver.events.empty());

    // The source still relays to its own receiver only.
    EXPECT_EQ(source.step(0.25f), 1);
    EXPECT_EQ(sourceReceiver.events, (Events{"interpolate A B 0.75", "changed"}));
    EXPECT_EQ(copyReceiver.events.size(), 4u);
}

TEST(MultiInterpolationUser, AssignmentCopiesValuesAndKeepsConnections) {
    MultiUser source;
    sendToGoal(source);
    source.setTime(0.5f);
    Receiver sourceReceiver;
    sourceReceiver.watch(source);

    MultiUser target;
    Receiver targetReceiver;
    // Connected before the assignment, since it is this connection that has to survive. Keys and
    // time come from the source: 0.5 + 0.25 gives the factor 0.75.
    targetReceiver.watch(target);
    target = source;
    EXPECT_EQ(target.step(0.25f), 1);
    EXPECT_EQ(targetReceiver.events, (Events{"interpolate A B 0.75", "changed"}));
    EXPECT_TRUE(sourceReceiver.events.empty());
}

TEST(MultiInterpolationUser, DestroyedBeforeOrAfterItsReceiverLeavesNothingBehind) {
    // Run under the address sanitizer: a stale sender entry or connection
    // would be touched by the later destruction or emission.
    {
        // On the heap, so that it outlives the inner scope and is destroyed after the object it
        // was connected to.
        auto receiver = std::make_unique<Receiver>();
        {
            MultiUser m;
            sendToGoal(m);
            receiver->watch(m);
            m.setTime(0.5f);
        }
        receiver.reset();
    }
    {
        MultiUser m;
        sendToGoal(m);
        {
            // The opposite order: the receiver goes first, and the sender must have dropped the
            // connection before it steps and is copied.
            Receiver receiver;
            receiver.watch(m);
        }
        EXPECT_EQ(m.step(0.25f), 1);
        MultiUser copy(m);
        EXPECT_EQ(copy.step(1.0f), 3);
    }
}

TEST(InterpolationUser, StepToTheEndAsksForTheValueBeforeReachedEnd) {
    User u;
    Receiver receiver;
    receiver.watch(u);
    u.startValue = goal(L"A", 0.0f);
    u.endValue = goal(L"B", 4.0f);
    // Set directly, which sends no signal. The step of 0 that follows changes nothing and sends
    // none either.
    u.progress = 0.5f;
    EXPECT_EQ(u.step(0.0f), 0);
    // 0.5 + 2 is held at 1. Here the value is asked for before reachedEnd, the reverse of
    // MultiInterpolationUser, so a listener finds the end value in place. Another step forward
    // from the end returns 0.
    EXPECT_EQ(u.step(2.0f), 3);
    EXPECT_EQ(receiver.events, (Events{"interpolate A B 1", "end", "changed"}));
    EXPECT_FLOAT_EQ(u.value.getSpeed(), 4.0f);
    EXPECT_EQ(u.step(1.0f), 0);

    receiver.events.clear();
    u.exponent = 2.0f;
    // Progress falls from 1 to 0.5, and the exponent of 2 turns that into 0.25. The next step
    // would reach -0.5 and is held at 0.
    EXPECT_EQ(u.step(-0.5f), 1);
    EXPECT_EQ(u.step(-1.0f), 3);
    EXPECT_EQ(receiver.events, (Events{"interpolate A B 0.25", "changed", "interpolate A B 0", "start", "changed"}));
}

TEST(InterpolationUser, UpdateAndSetRange) {
    User u;
    Receiver receiver;
    receiver.watch(u);
    // Not active yet, so update does nothing, however much time is passed. Once active it steps by
    // speed times time, 0.5 * 0.5 = 0.25.
    EXPECT_EQ(u.update(0.5f), 0);
    u.active = true;
    u.speed = 0.5f;
    EXPECT_EQ(u.update(0.5f), 1);
    EXPECT_FLOAT_EQ(u.progress, 0.25f);

    receiver.events.clear();
    // The sign of the last argument picks the side: 1 goes straight to the end value, -1 to the
    // start value. The repeated call shows that an unchanged range is signalled again.
    u.setRange(goal(L"C", 0.0f), goal(L"D", 1.0f), 1.0f);
    u.setRange(goal(L"C", 0.0f), goal(L"D", 1.0f), 1.0f);
    u.setRange(goal(L"C", 0.0f), goal(L"D", 1.0f), -1.0f);
    EXPECT_EQ(receiver.events, (Events{"interpolate C D 1", "end", "changed", "interpolate C D 1", "end", "changed",
                                       "interpolate C D 0", "start", "changed"}));
}

TEST(InterpolationUser, CopyCallsTheSameReceivers) {
    User u;
    Receiver receiver;
    receiver.watch(u);
    u.startValue = goal(L"A", 0.0f);
    u.endValue = goal(L"B", 1.0f);
    // Unlike MultiInterpolationUser, this copy takes the connections along, so the receiver hears
    // it without a watch of its own. Progress is separate, and the original stays at 0.
    User copy(u);
    EXPECT_EQ(copy.step(0.5f), 1);
    EXPECT_EQ(receiver.events, (Events{"interpolate A B 0.5", "changed"}));
    EXPECT_FLOAT_EQ(u.progress, 0.0f);
}

}  // namespace
