/*
 * Lets input tests feed device events, move time by hand and compare the resulting signals as a
 * list of strings. A test may adjust the parameters after SetUp, then calls start() and connects
 * the recorder to the states it wants to observe. After that it alternates feed() and poll(), and
 * reads the outcome with take(). The clock, the parameters and the recorder belong to the fixture,
 * while the interface and the input system are singletons reached through their accessors.
 */
#pragma once
// Shared by the input tests: a fresh input singleton with a fake clock, and
// a recorder of every key, mouse and controller signal as readable text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/input/direct_input_interface.h"
#include "platform/input/input_system.h"
#include "platform/os/clock.h"

namespace Orvo::testing_input {

// Nothing is recorded until watch() has been called for a state; the overloads can be combined,
// and all signals then share one log in the order they arrive.
class Recorder : public sigslot::has_slots<sigslot::single_threaded> {
public:
    void watch(KeyState& keys) {
        keys.onKeyDown.connect(this, &Recorder::keyDown);
        keys.onKeyUp.connect(this, &Recorder::keyUp);
        keys.onKeyHeld.connect(this, &Recorder::keyHeld);
        keys.onKeyPressed.connect(this, &Recorder::keyPressed);
        keys.onKeyPressedConsole.connect(this, &Recorder::keyConsole);
    }
    void watch(MouseState& mouse) {
        mouse.onButtonDown.connect(this, &Recorder::buttonDown);
        mouse.onButtonUp.connect(this, &Recorder::buttonUp);
        mouse.onDoubleClick.connect(this, &Recorder::doubleClick);
        mouse.onAxisMoved.connect(this, &Recorder::axis);
    }
    void watch(JoystickState& joystick) {
        joystick.onButtonDown.connect(this, &Recorder::joyDown);
        joystick.onButtonUp.connect(this, &Recorder::joyUp);
        joystick.onButtonHeld.connect(this, &Recorder::joyHeld);
        joystick.onAxis.connect(this, &Recorder::joyAxis);
    }
    // The recorded signals since the previous take.
    std::vector<std::string> take() {
        // Swapping with an empty vector returns the log and clears it in one step, so each take
        // covers only what came after the last one.
        std::vector<std::string> result;
        result.swap(log);
        return result;
    }

    std::vector<std::string> log;

private:
    // Codes pass through int, so they are written as numbers and not as characters: key 30 going
    // down becomes "down 30".
    void add(const char* what, int value) { log.push_back(std::string(what) + " " + std::to_string(value)); }
    void keyDown(KeyState&, const unsigned char& key) { add("down", key); }
    void keyUp(KeyState&, const unsigned char& key) { add("up", key); }
    void keyHeld(KeyState&, const unsigned char& key) { add("held", key); }
    void keyPressed(KeyState&, const unsigned char& key) { add("pressed", key); }
    void keyConsole(KeyState&, const unsigned char& key) { add("console", key); }
    // Mouse and controller entries have their own prefixes, so key 1, mouse button 1 and
    // controller button 1 stay apart as "up 1", "bup 1" and "jup 1".
    void buttonDown(MouseState&, const OrvoMouseButton& b) { add("bdown", b); }
    void buttonUp(MouseState&, const OrvoMouseButton& b) { add("bup", b); }
    void doubleClick(MouseState&, const OrvoMouseButton& b) { add("dbl", b); }
    void axis(MouseState&, const OrvoAchse& a) { add("axis", a); }
    void joyDown(JoystickState&, const int& b) { add("jdown", b); }
    void joyUp(JoystickState&, const int& b) { add("jup", b); }
    void joyHeld(JoystickState&, const int& b) { add("jheld", b); }
    void joyAxis(JoystickState&, const OrvoAchse& a) { add("jaxis", a); }
};

// A fresh interface over a fresh input system, a fake clock and the
// program's usual settings (buffered, 10 ms polls, repeat 500/100).
class InputFixture : public testing::Test {
protected:
    void SetUp() override {
        DirectInputInterface::resetForTests();
        platform::os::setTickSource([this] { return now; });
        params.bufferedKeyboard = true;
        params.bufferedMouse = true;
        params.keyboardPollInterval = 10;
        params.mousePollInterval = 10;
        params.keyRepeatDelay = 500;
        params.keyRepeatInterval = 100;
        params.useWinApi = true;
        params.scanDoubleClicks = true;
    }
    void TearDown() override {
        // The interface goes first, while the fake clock is still in place; the clock captures
        // this fixture and must not outlast it.
        DirectInputInterface::resetForTests();
        platform::os::setTickSource({});
    }
    DirectInputInterface& input() { return DirectInputInterface::getInstance(); }
    DirectInputState& state() { return input().getState(); }
    void start() {
        // A failed init ends only start(), not the test that called it.
        ASSERT_TRUE(input().init(&params));
        input().setDisplaySize(800, 600);
    }
    void feed(const platform::input::InputEvent& event) { platform::input::InputSystem::instance().feed(event); }
    // Advances the clock past the poll interval and polls everything.
    void poll(uint32_t ms = 10) {
        // The default step equals the two poll intervals of 10 from SetUp, so a test that raises
        // them must pass a larger step. The first default poll runs at 100010.
        now += ms;
        input().update();
    }

    uint32_t now = 100000;
    DInputInitParams params;
    Recorder recorder;
};

}  // namespace Orvo::testing_input
