/*
 * Writes raw device values straight into key and mouse state objects and checks what their query
 * methods answer. The key tests set bytes in the held and newly pressed arrays, then ask for
 * single keys, combinations and counts, with the console closed and open. The mouse tests fill the
 * raw counts and buttons and compare scaled axis values and button answers. Every test builds its
 * own state, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include "engine/runtime/input/key_state.h"
#include "engine/runtime/input/mouse_state.h"
#include "platform/input/key_codes.h"

namespace Orvo {
namespace {

using namespace platform::input;

// Sets only the held byte; a test that counts new presses has to fill newlyPressed itself.
KeyState withHeld(std::initializer_list<unsigned char> keys) {
    KeyState state;
    for (unsigned char key : keys) state.keys[key] = 0x80;
    return state;
}

TEST(KeyState, CombinationsTable) {
    struct Case {
        const char* name;
        std::vector<unsigned char> held;
        std::vector<unsigned char> asked;
        bool exact;
        bool expected;
    };
    const Case cases[] = {
        {"all held", {DIK_LCONTROL, DIK_S}, {DIK_LCONTROL, DIK_S}, false, true},
        {"one missing", {DIK_LCONTROL}, {DIK_LCONTROL, DIK_S}, false, false},
        {"extra key, not exact", {DIK_LCONTROL, DIK_LSHIFT, DIK_S}, {DIK_LCONTROL, DIK_S}, false, true},
        {"extra key, exact", {DIK_LCONTROL, DIK_LSHIFT, DIK_S}, {DIK_LCONTROL, DIK_S}, true, false},
        {"exact match", {DIK_LCONTROL, DIK_S}, {DIK_S, DIK_LCONTROL}, true, true},
        {"empty list, exact, nothing held", {}, {}, true, true},
        {"empty list, exact, a key held", {DIK_A}, {}, true, false},
        {"empty list, not exact", {DIK_A}, {}, false, true},
        // A key listed twice counts twice against the held keys.
        {"listed twice, exact", {DIK_A}, {DIK_A, DIK_A}, true, false},
        {"listed twice, two held", {DIK_A, DIK_B}, {DIK_A, DIK_A}, true, true},
    };
    for (const Case& c : cases) {
        const KeyState state = [&] {
            KeyState s;
            for (unsigned char key : c.held) s.keys[key] = 0x80;
            return s;
        }();
        // Exact comes down to comparing counts once the asked keys are down: {A, A} against held
        // {A} fails as 2 to 1, but against held {A, B} it passes as 2 to 2, although B was not
        // asked for.
        EXPECT_EQ(state.isCombinationDown(c.asked, c.exact), c.expected) << c.name;
    }
}

TEST(KeyState, OnlyBitSevenMeansHeld) {
    KeyState state;
    // 0x7F sets the seven lower bits, so a query that merely tested for non-zero would fail here.
    state.keys[DIK_A] = 0x7F;
    EXPECT_FALSE(state.isKeyDown(DIK_A));
    state.keys[DIK_A] = 0x80;
    EXPECT_TRUE(state.isKeyDown(DIK_A));
}

TEST(KeyState, OpenConsoleSilencesQueriesUnlessAskedAlsoInConsole) {
    KeyState state = withHeld({DIK_A, DIK_B});
    state.newlyPressed[DIK_A] = 1;
    state.newlyPressed[DIK_B] = 1;
    const std::vector<unsigned char> both{DIK_A, DIK_B};
    EXPECT_EQ(state.countNewlyPressed(both), 2);
    state.setConsoleOpen(true);
    EXPECT_FALSE(state.isKeyDown(DIK_A));
    // Both keys are held and nothing else is, so with the console closed this exact query would be
    // true; the flag alone turns it false.
    EXPECT_FALSE(state.isCombinationDown(both, true));
    EXPECT_EQ(state.countNewlyPressed(both), 0);
    // The console hides the arrays without clearing them: the same state counts 2, then 0, then 2
    // again once the last argument is true.
    EXPECT_TRUE(state.isKeyDown(DIK_A, true));
    EXPECT_TRUE(state.isCombinationDown(both, true, true));
    EXPECT_EQ(state.countNewlyPressed(both, true), 2);
}

class Counter : public sigslot::has_slots<sigslot::single_threaded> {
public:
    void key(KeyState&, const unsigned char&) { ++calls; }
    int calls = 0;
};

TEST(KeyState, CopiesCarryValuesAndConnections) {
    Counter counter;
    KeyState original = withHeld({DIK_A});
    original.onKeyDown.connect(&counter, &Counter::key);
    KeyState copy(original);
    EXPECT_TRUE(copy.isKeyDown(DIK_A));
    const unsigned char key = DIK_A;
    // The counter was connected to the original only. One call shows that the copy took the
    // connection over and that emitting on it does not also go through the original.
    copy.onKeyDown(copy, key);
    EXPECT_EQ(counter.calls, 1);
}

TEST(MouseState, AxisCodesReadTheirRawCount) {
    MouseState mouse;
    mouse.raw.x = 5;
    mouse.raw.y = -250;
    mouse.raw.z = 120;
    struct Case {
        OrvoAchse axis;
        double value;
    };
    // Values are the raw count divided by 1000, so -250 reads as -0.25. A minus code answers only
    // to a negative count and a plus code only to a positive one; otherwise the result is 0. The
    // wheel codes stay at 0 although raw.z is 120.
    for (const Case& c :
         {Case{X_MINUS, 0.0}, Case{X_PLUS, 0.005}, Case{X_MOVED, 0.005}, Case{Y_MINUS, -0.25}, Case{Y_PLUS, 0.0},
          Case{Z_PLUS, 0.12}, Case{Z_MOVED, 0.12}, Case{RX_MOVED, 0.0}, Case{WHEEL_MOVED, 0.0}, Case{WHEEL_PLUS, 0.0}})
        EXPECT_DOUBLE_EQ(mouse.getAxisValue(c.axis), c.value) << c.axis;
}

TEST(MouseState, ButtonsBeyondEightAreNeverDown) {
    MouseState mouse;
    // With every button byte set, a false answer for 8 or -1 can only come from the range check.
    mouse.raw.buttons.fill(0x80);
    EXPECT_TRUE(mouse.isButtonDown(static_cast<OrvoMouseButton>(7)));
    EXPECT_FALSE(mouse.isButtonDown(static_cast<OrvoMouseButton>(8)));
    EXPECT_FALSE(mouse.isButtonDown(static_cast<OrvoMouseButton>(-1)));
}

}  // namespace
}  // namespace Orvo
