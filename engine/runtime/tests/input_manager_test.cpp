/*
 * Drives single input bindings against a hand-filled DirectInputState and checks when they become
 * active, with what value, and which signals they send. Each test sets raw keys, buttons or axes,
 * then calls update() so that the binding samples them. The fixture's fake clock supplies the
 * ticks that end up in the activation records. The last test hands a binding to the Inputmanager
 * singleton, which passes updates on to it and destroys it on reset.
 */
#include <gtest/gtest.h>

#include "engine/runtime/input/direct_input_state.h"
#include "engine/runtime/input/input_manager.h"
#include "platform/input/key_codes.h"
#include "platform/os/clock.h"

namespace Orvo {
namespace {

// Writes one letter per signal, so a single string comparison checks both the number and the order
// of the signals.
class Signals : public sigslot::has_slots<sigslot::single_threaded> {
public:
    void watch(Input& input) {
        input.onInputStarted.connect(this, &Signals::started);
        input.onInputContinued.connect(this, &Signals::continued);
        input.onInputEnded.connect(this, &Signals::ended);
    }
    void started(Input&) { log += "S"; }
    void continued(Input&) { log += "C"; }
    void ended(Input&) { log += "E"; }
    std::string log;
};

class Bindings : public testing::Test {
protected:
    void SetUp() override {
        platform::os::setTickSource([this] { return now; });
    }
    // The tick source captures the fixture, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override { platform::os::setTickSource({}); }
    // A binding on one controller axis, sampled at the given stick value.
    double controllerAxisValue(int32_t stick) {
        // State and binding are new on each call, so no earlier activation can affect the sample.
        // An inactive binding is reported as 0.0.
        DirectInputState in;
        in.joystickStates.resize(1);
        in.joystickStates[0].valid = true;
        in.joystickStates[0].state.y = stick;
        Input input(&in, nullptr);
        input.controllerAxes.push_back({0, Y_MOVED});
        input.update(INPUT_CLASS_ALL);
        return input.isActive() ? input.getCurrent()->value : 0.0;
    }

    uint32_t now = 5000;
};

TEST_F(Bindings, ControllerAxisDeadZone) {
    struct Case {
        int32_t stick;  // -1000 ... 1000
        double value;
    };
    // The expected values fit (|stick| - 250) / 750 with the stick's sign: 625 gives 375 / 750 =
    // 0.5, while 250 itself still counts as rest.
    for (const Case& c : {Case{0, 0.0}, Case{250, 0.0}, Case{-250, 0.0}, Case{1000, 1.0}, Case{-625, -0.5},
                          Case{625, 0.5}, Case{-1000, -1.0}})
        EXPECT_DOUBLE_EQ(controllerAxisValue(c.stick), c.value) << c.stick;
    EXPECT_GT(controllerAxisValue(251), 0.0);
}

TEST_F(Bindings, ControllerEntriesBeyondTheListAreIgnored) {
    // The joystick list is not resized here, so even the button entry for controller 0 points past
    // its end.
    DirectInputState in;
    Input input(&in, nullptr);
    input.controllerAxes.push_back({3, X_MOVED});
    input.controllerButtons.push_back({0, 1});
    input.update(INPUT_CLASS_ALL);
    EXPECT_FALSE(input.isActive());
}

TEST_F(Bindings, ActivationStartsContinuesAndEnds) {
    DirectInputState in;
    Input input(&in, nullptr);
    Signals signals;
    signals.watch(input);
    input.keys.push_back(platform::input::DIK_SPACE);
    input.update(INPUT_CLASS_ALL);
    EXPECT_EQ(signals.log, "");
    // The high bit, 0x80, marks a key as down in DirectInput's key state.
    in.keyState.keys[platform::input::DIK_SPACE] = 0x80;
    input.update(INPUT_CLASS_ALL);
    now += 40;
    input.update(INPUT_CLASS_ALL);
    in.keyState.keys[platform::input::DIK_SPACE] = 0;
    now += 40;
    input.update(INPUT_CLASS_ALL);
    // Start at 5000, continue at 5040, end at 5080: one letter for each of the three updates.
    EXPECT_EQ(signals.log, "SCE");
    ASSERT_EQ(input.getActivations().size(), 1u);
    const InputActivation& record = input.getActivations()[0];
    // The record stays in the list after the end: the active classes are cleared, but the classes
    // that started it are kept.
    EXPECT_EQ(record.activeClasses, 0);
    EXPECT_EQ(record.startClasses, INPUT_CLASS_KEYS);
    EXPECT_EQ(record.tick, 5080u) << "the end tick replaces the start";
    EXPECT_DOUBLE_EQ(record.value, 0.0);
    EXPECT_EQ(record.owner, &input);

    // Disabled keys are not polled.
    input.keysDisabled = true;
    // The key goes down again, so an unchanged log proves that no second start was sent.
    in.keyState.keys[platform::input::DIK_SPACE] = 0x80;
    input.update(INPUT_CLASS_ALL);
    EXPECT_EQ(signals.log, "SCE");
    // Nor while the console is open.
    input.keysDisabled = false;
    // The key is still down from the step before and keys are enabled again, so only the open
    // console can hold the binding back.
    in.keyState.setConsoleOpen(true);
    input.update(INPUT_CLASS_ALL);
    EXPECT_EQ(signals.log, "SCE");
}

TEST_F(Bindings, MouseAxisIsActiveOnlyWhileTheMouseMoves) {
    DirectInputState in;
    Input input(&in, nullptr);
    input.mouseAxes.push_back(X_MINUS);
    in.mouseState.raw.x = 40;  // moving right: not the minus half
    input.update(INPUT_CLASS_ALL);
    EXPECT_FALSE(input.isActive());
    in.mouseState.raw.x = -40;
    input.update(INPUT_CLASS_ALL);
    ASSERT_TRUE(input.isActive());
    // A raw movement of 40 gives 0.04, so the value is the distance divided by 1000, without its
    // sign.
    EXPECT_DOUBLE_EQ(input.getCurrent()->value, 0.04) << "the magnitude";
    EXPECT_TRUE(input.getCurrent()->analog);
    in.mouseState.raw.x = 0;
    input.update(INPUT_CLASS_ALL);
    EXPECT_FALSE(input.isActive());
}

TEST_F(Bindings, EleventhActivationDropsTheFirst) {
    DirectInputState in;
    Input input(&in, nullptr);
    input.mouseButtons.push_back(MOUSE_LEFT);
    for (int i = 0; i < 11; ++i) {
        // Press and release share one tick, so the spans carry the ticks 1000, 2000 and so on up
        // to 11000. With room for ten, the record of 1000 is the one to go.
        now = 1000u * static_cast<uint32_t>(i + 1);
        in.mouseState.raw.buttons[0] = 0x80;
        input.update(INPUT_CLASS_ALL);
        in.mouseState.raw.buttons[0] = 0;
        input.update(INPUT_CLASS_ALL);
    }
    ASSERT_EQ(input.getActivations().size(), 10u);
    EXPECT_EQ(input.getActivations().front().tick, 2000u) << "the first span (ended at 1000) is gone";
}

TEST_F(Bindings, ManagerUpdatesAndReleasesItsBindings) {
    Inputmanager::resetForTests();
    Inputmanager* manager = Inputmanager::getInstance();
    DirectInputState in;
    Input* input = new Input(L"jump", &in, nullptr);
    Signals signals;
    signals.watch(*input);
    input->keys.push_back(platform::input::DIK_J);
    // The manager owns the binding from here on, so the test must not delete it.
    manager->addInput(input);
    in.keyState.keys[platform::input::DIK_J] = 0x80;
    manager->onUpdate();
    EXPECT_EQ(signals.log, "S");
    bool destroyed = false;
    struct Watch : sigslot::has_slots<sigslot::single_threaded> {
        bool* flag;
        void gone(NamedObject*) { *flag = true; }
    } watch;
    watch.flag = &destroyed;
    input->destroyed.connect(&watch, &Watch::gone);
    // The reset has to come while the state is still in scope, because the binding holds a pointer
    // to it.
    Inputmanager::resetForTests();
    EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace Orvo
