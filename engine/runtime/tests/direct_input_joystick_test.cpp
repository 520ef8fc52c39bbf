/*
 * Feeds controller events into the input system and checks the joystick states and signals that
 * come out. Two pads are announced before the interface starts, so they are found during its
 * initialisation. Button and axis events take effect at the next poll, whereas arrival and removal
 * are already visible without one. The event ids 11 to 14 name a connection, while the index into
 * joystickStates names a place that outlives it.
 */
#include "input_test_support.h"

namespace Orvo::testing_input {
namespace {

using platform::input::InputEvent;
using Log = std::vector<std::string>;

// Controllers come from an injected event feed: no SDL, no device.
class Joysticks : public InputFixture {
protected:
    // The pads must be fed before start(), because the first test expects them to be found by the
    // initialisation and not as later arrivals.
    void SetUp() override {
        InputFixture::SetUp();
        feed(InputEvent::joystickAdded(11, L"Pad A"));
        feed(InputEvent::joystickAdded(12, L"Pad B"));
        start();
    }
    // Uses at(), so a missing pad ends the test with an exception and not with an invalid access.
    JoystickState& pad(size_t i) { return state().joystickStates.at(i); }
};

TEST_F(Joysticks, EnumeratedAtInitInOrder) {
    ASSERT_EQ(state().joystickStates.size(), 2u);
    EXPECT_EQ(pad(0).name, L"Pad A");
    EXPECT_EQ(pad(1).name, L"Pad B");
    EXPECT_TRUE(pad(0).valid);
    EXPECT_EQ(pad(0).state.x, 0) << "a resting stick sits in the middle of -1000 ... 1000";
}

TEST_F(Joysticks, ButtonsEmitDownHeldUp) {
    recorder.watch(pad(0));
    feed(InputEvent::joystickButton(11, 5, true));
    poll();
    EXPECT_EQ(recorder.take(), (Log{"jdown 5", "jheld 5"}));
    EXPECT_TRUE(pad(0).isButtonDown(5));
    poll();
    EXPECT_EQ(recorder.take(), (Log{"jheld 5"}));
    feed(InputEvent::joystickButton(11, 5, false));
    poll();
    EXPECT_EQ(recorder.take(), (Log{"jup 5"}));
}

TEST_F(Joysticks, DeflectedAxesEmitEveryPollWithTheirCodes) {
    recorder.watch(pad(1));
    feed(InputEvent::joystickAxis(12, 0, -32768));  // X full left
    feed(InputEvent::joystickAxis(12, 4, 16384));   // rotation Y half
    poll();
    // The codes come in threes of minus, plus and moved: full left on X gives 0 and 2, a positive
    // rotation Y gives 13 and 14.
    const Log expected{"jaxis 0", "jaxis 2", "jaxis 13", "jaxis 14"};
    EXPECT_EQ(recorder.take(), expected);
    poll();
    EXPECT_EQ(recorder.take(), expected) << "no dead zone, no comparison with the previous poll";
    // Raw -32768 becomes -1.0 and 16384 becomes 0.5. X_PLUS answers 0 here because the stick is on
    // the minus side.
    EXPECT_DOUBLE_EQ(pad(1).getAxisValue(X_MINUS), -1.0);
    EXPECT_DOUBLE_EQ(pad(1).getAxisValue(X_PLUS), 0.0);
    EXPECT_DOUBLE_EQ(pad(1).getAxisValue(RY_MOVED), 0.5);
    EXPECT_DOUBLE_EQ(pad(1).getAxisValue(WHEEL_MOVED), 0.0);
}

TEST_F(Joysticks, RemovedControllerTurnsInvalidAndSilent) {
    recorder.watch(pad(0));
    feed(InputEvent::joystickAxis(11, 0, 32767));
    feed(InputEvent::joystickButton(11, 1, true));
    poll();
    recorder.take();
    feed(InputEvent::joystickRemoved(11));
    poll();
    // Button 1 was held and X deflected, yet removal produces no "jup 1": listeners get no release
    // and have to look at valid.
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_FALSE(pad(0).valid);
    EXPECT_FALSE(pad(0).isButtonDown(1));
    EXPECT_DOUBLE_EQ(pad(0).getAxisValue(X_MOVED), 0.0);
}

class DeviceListener : public sigslot::has_slots<sigslot::single_threaded> {
public:
    void arrived(platform::input::JoystickDevice*&, const std::wstring& name) { log.push_back(L"+" + name); }
    void removed(platform::input::JoystickDevice*&, const std::wstring& name) { log.push_back(L"-" + name); }
    std::vector<std::wstring> log;
};

TEST_F(Joysticks, ReturningControllerTakesItsOldPlace) {
    DeviceListener listener;
    input().onDeviceArrived.connect(&listener, &DeviceListener::arrived);
    input().onDeviceRemoved.connect(&listener, &DeviceListener::removed);
    feed(InputEvent::joystickRemoved(11));
    feed(InputEvent::joystickAdded(13, L"Pad C"));
    // The name is all that this event shares with the earlier Pad A, and it is enough to get back
    // index 0. Pad C, which arrived in between, was appended at index 2.
    feed(InputEvent::joystickAdded(14, L"Pad A"));  // plugged in again: new id
    EXPECT_EQ(listener.log, (std::vector<std::wstring>{L"-Pad A", L"+Pad C", L"+Pad A"}));
    ASSERT_EQ(state().joystickStates.size(), 3u);
    EXPECT_TRUE(pad(0).valid);
    EXPECT_EQ(pad(2).name, L"Pad C");
    feed(InputEvent::joystickButton(14, 2, true));
    poll();
    EXPECT_TRUE(pad(0).isButtonDown(2));
}

TEST(JoystickState, InvalidStateAnswersZero) {
    JoystickState pad;
    pad.state.x = -500;
    pad.state.buttons[0] = 0x80;
    EXPECT_FALSE(pad.isButtonDown(0));
    EXPECT_DOUBLE_EQ(pad.getAxisValue(X_MOVED), 0.0);
    pad.valid = true;
    EXPECT_TRUE(pad.isButtonDown(0));
    // Button indices run from 0 to 127; the first one past the end answers false.
    EXPECT_FALSE(pad.isButtonDown(128));
    EXPECT_DOUBLE_EQ(pad.getAxisValue(X_MINUS), -0.5);
    // 18 belongs to the mouse wheel codes, for which a joystick has no value.
    EXPECT_DOUBLE_EQ(pad.getAxisValue(static_cast<OrvoAchse>(18)), 0.0);
}

}  // namespace
}  // namespace Orvo::testing_input
