/*
 * Drives the keyboard side of the input interface with fed key events and a clock the tests
 * control, and compares the recorded signals as text. BufferedKeyboard replays the queued events
 * at each poll, so even a key tapped between two polls is reported. ImmediateKeyboard compares the
 * current key state with that of the previous poll and misses such taps. In both modes a poll
 * advances the clock by 10 ms unless told otherwise, and focus loss must release held keys. The
 * last test checks which settings the initialisation publishes.
 */
#include "input_test_support.h"
#include "platform/input/key_codes.h"

namespace Orvo::testing_input {
namespace {

using platform::input::DIK_A;
using platform::input::DIK_B;
using platform::input::InputEvent;
using Log = std::vector<std::string>;

class BufferedKeyboard : public InputFixture {
protected:
    // The recorder is attached after start(), so it sees nothing of the initialisation itself.
    void SetUp() override {
        InputFixture::SetUp();
        start();
        recorder.watch(state().keyState);
    }
};

TEST_F(BufferedKeyboard, KeyPressedAndReleasedBetweenPollsEmitsDownPressedUpAndNoHeld) {
    feed(InputEvent::keyDown(DIK_A));
    feed(InputEvent::keyUp(DIK_A));
    poll();
    // Number 30 is DIK_A. The console signal comes first, then down and pressed; "held" is missing
    // because the key is up again by the end of the poll.
    EXPECT_EQ(recorder.take(), (Log{"console 30", "down 30", "pressed 30", "up 30"}));
    EXPECT_FALSE(state().keyState.isKeyDown(DIK_A));
    EXPECT_EQ(state().keyState.newlyPressed[DIK_A], 0) << "not down now";
}

TEST_F(BufferedKeyboard, HeldKeyEmitsHeldEveryPollAndNewlyPressedOnlyOnce) {
    feed(InputEvent::keyDown(DIK_A));
    poll();
    EXPECT_EQ(recorder.take(), (Log{"console 30", "down 30", "pressed 30", "held 30"}));
    // newlyPressed is 1 only for the poll that saw the press. The next poll clears it even though
    // the key is still down.
    EXPECT_EQ(state().keyState.newlyPressed[DIK_A], 1);
    poll();
    EXPECT_EQ(recorder.take(), (Log{"held 30"}));
    EXPECT_EQ(state().keyState.newlyPressed[DIK_A], 0);
    feed(InputEvent::keyUp(DIK_A));
    poll();
    EXPECT_EQ(recorder.take(), (Log{"up 30"}));
}

TEST_F(BufferedKeyboard, PollsWaitForThePollInterval) {
    feed(InputEvent::keyDown(DIK_A));
    // The interval here is 10 ms: after 9 ms the update does nothing and the event stays queued,
    // and one more millisecond lets it through.
    poll(9);
    EXPECT_TRUE(recorder.take().empty());
    poll(1);
    EXPECT_FALSE(recorder.take().empty());
}

// With the game's values a held key repeats first after 500 ms, then every
// 100 ms, measured at polls.
TEST_F(BufferedKeyboard, HeldKeyRepeatsAfterTheDelayThenAtTheInterval) {
    feed(InputEvent::keyDown(DIK_B));  // stamped at the current time
    poll();
    recorder.take();
    std::vector<uint32_t> repeats;
    // The poll above moved the clock by 10 ms after the press was stamped, so going back 10 gives
    // the time of the press.
    const uint32_t pressedAt = now - 10;
    // Eighty polls end 810 ms after the press, which leaves room for repeats at 500, 600, 700 and
    // 800 but not for the one at 900.
    for (int i = 0; i < 80; ++i) {
        poll();
        for (const std::string& entry : recorder.take())
            if (entry == "pressed 48") repeats.push_back(now - pressedAt);
    }
    EXPECT_EQ(repeats, (std::vector<uint32_t>{500, 600, 700, 800}));
    EXPECT_EQ(state().keyState.repeating[DIK_B], 1);
}

// The repeat time-out compares elapsed time, so it works across the wrap
// of the 32-bit clock.
TEST_F(BufferedKeyboard, RepeatSurvivesTheClockWrap) {
    // 256 ms before the 32-bit clock wraps, so the wrap falls inside the 500 ms delay and the
    // first repeat comes at tick 244.
    now = 0xFFFFFF00u;
    input().update();  // the poll clock starts here
    feed(InputEvent::keyDown(DIK_A));
    poll();
    recorder.take();
    int repeats = 0;
    uint32_t firstRepeat = 0;
    for (int i = 0; i < 60; ++i) {
        poll();
        for (const std::string& entry : recorder.take())
            if (entry == "pressed 30" && repeats++ == 0) firstRepeat = now;
    }
    EXPECT_EQ(firstRepeat, 0xFFFFFF00u + 500u) << "wrapped to " << firstRepeat;
    // The loop ends 610 ms after the press, so there are two repeats, at 500 and 600 ms.
    EXPECT_EQ(repeats, 1 + (600 - 500) / 100);
}

TEST_F(BufferedKeyboard, OpenConsoleOnlyGetsTheConsoleSignal) {
    // With the console open, the game-side signals down, pressed, held and up stay silent, and the
    // ordinary key query answers false. Passing true as the second argument of isKeyDown asks for
    // the real state regardless.
    input().setConsoleOpen(true);
    feed(InputEvent::keyDown(DIK_A));
    poll();
    EXPECT_EQ(recorder.take(), (Log{"console 30"}));
    EXPECT_FALSE(state().keyState.isKeyDown(DIK_A));
    EXPECT_TRUE(state().keyState.isKeyDown(DIK_A, true));
    // These polls reach 510 ms after the press, just past the first repeat and short of the
    // second.
    for (int i = 0; i < 50; ++i) poll();
    Log repeats = recorder.take();
    EXPECT_EQ(repeats, (Log{"console 30"})) << "repeats reach the console too";
    feed(InputEvent::keyUp(DIK_A));
    poll();
    EXPECT_TRUE(recorder.take().empty());
}

// A release that happens while another window has the focus never arrives:
// the key must not stay held.
TEST_F(BufferedKeyboard, FocusLossReleasesHeldKeysAndRegainSyncs) {
    feed(InputEvent::keyDown(DIK_A));
    poll();
    recorder.take();
    feed(InputEvent::focus(false));
    poll();
    // The release is made up by the poll, since no keyUp was fed. It is reported once; the next
    // poll is silent.
    EXPECT_EQ(recorder.take(), (Log{"up 30"}));
    EXPECT_FALSE(state().keyState.isKeyDown(DIK_A));
    poll();
    EXPECT_TRUE(recorder.take().empty()) << "no held while away";

    // Back with B held down (pressed while away): it counts as pressed now.
    feed(InputEvent::focus(true));
    feed(InputEvent::keyDown(DIK_B));
    poll();
    EXPECT_EQ(recorder.take(), (Log{"console 48", "down 48", "pressed 48", "held 48"}));
    EXPECT_TRUE(state().keyState.isKeyDown(DIK_B));
}

TEST_F(BufferedKeyboard, LostReleaseAfterReacquireIsFoundByTheResync) {
    feed(InputEvent::keyDown(DIK_A));
    poll();
    recorder.take();
    // Someone else unacquired the device; the release lands in no buffer.
    platform::input::InputSystem::instance().keyboard().unacquire();
    feed(InputEvent::keyUp(DIK_A));
    poll();
    // No event tells of this release. It is found by comparing the known keys with the actual
    // keyboard state once the device is acquired again.
    EXPECT_EQ(recorder.take(), (Log{"up 30"}));
    EXPECT_FALSE(state().keyState.isKeyDown(DIK_A));
}

TEST_F(BufferedKeyboard, OverflowResyncsOnceTheBufferIsDrained) {
    // Nine events into a buffer of eight: the first press is dropped, its
    // release is kept; B's press and release are inside.
    feed(InputEvent::keyDown(DIK_A));
    for (int i = 0; i < 3; ++i) {
        feed(InputEvent::keyDown(DIK_B));
        feed(InputEvent::keyUp(DIK_B));
    }
    feed(InputEvent::keyUp(DIK_A));
    feed(InputEvent::keyDown(platform::input::DIK_C));
    feed(InputEvent::keyDown(platform::input::DIK_D));
    poll();
    Log log = recorder.take();
    // Only the final state is checked here: A is up, C and D are still held. The recorded signals
    // are taken merely to empty the recorder.
    EXPECT_FALSE(state().keyState.isKeyDown(DIK_A));
    EXPECT_TRUE(state().keyState.isKeyDown(platform::input::DIK_C));
    EXPECT_TRUE(state().keyState.isKeyDown(platform::input::DIK_D));

    // Now hold A and lose its release through an overflow.
    feed(InputEvent::keyDown(DIK_A));
    poll();
    recorder.take();
    feed(InputEvent::keyUp(DIK_A));
    for (int i = 0; i < 5; ++i) {
        feed(InputEvent::keyDown(DIK_B));
        feed(InputEvent::keyUp(DIK_B));
    }
    poll();  // eleven events into eight places, A's release among the lost
    // The queue must be empty before the state is compared, or older events could undo the
    // corrected state at a later poll.
    EXPECT_TRUE(platform::input::InputSystem::instance().keyboard().pendingEvents() == 0);
    EXPECT_FALSE(state().keyState.isKeyDown(DIK_A)) << "resynchronised from the keyboard state";
    log = recorder.take();
    // Searched for anywhere in the log, because the surviving events of B are reported in the same
    // poll.
    EXPECT_NE(std::find(log.begin(), log.end(), "up 30"), log.end());
}

class ImmediateKeyboard : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        // Has to be set before start(), so that the keyboard is set up for immediate reading.
        params.bufferedKeyboard = false;
        start();
        recorder.watch(state().keyState);
    }
};

TEST_F(ImmediateKeyboard, ComparesWithThePreviousPoll) {
    feed(InputEvent::keyDown(DIK_A));
    poll();
    EXPECT_EQ(recorder.take(), (Log{"console 30", "down 30", "pressed 30", "held 30"}));
    feed(InputEvent::keyUp(DIK_A));
    poll();
    EXPECT_EQ(recorder.take(), (Log{"up 30"}));
    // Pressed and released between two polls: never seen.
    feed(InputEvent::keyDown(DIK_A));
    feed(InputEvent::keyUp(DIK_A));
    poll();
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(ImmediateKeyboard, FocusLossReleasesHeldKeys) {
    feed(InputEvent::keyDown(DIK_A));
    poll();
    recorder.take();
    feed(InputEvent::focus(false));
    poll();
    // Losing the focus counts as a release here too, although the reading is a plain comparison of
    // states.
    EXPECT_EQ(recorder.take(), (Log{"up 30"}));
}

TEST_F(ImmediateKeyboard, RepeatUsesThePollTime) {
    feed(InputEvent::keyDown(DIK_A));
    poll();
    recorder.take();
    int repeats = 0;
    // 500 ms of polls reach the first repeat but not the second, which needs another 100 ms. So
    // "pressed 30" is counted exactly once.
    for (int i = 0; i < 50; ++i) {  // 500 ms
        poll();
        for (const std::string& entry : recorder.take()) repeats += entry == "pressed 30";
    }
    EXPECT_EQ(repeats, 1);
}

TEST(DirectInputInit, NullParametersFail) {
    DirectInputInterface::resetForTests();
    EXPECT_FALSE(DirectInputInterface::getInstance().init(nullptr));
    DirectInputInterface::resetForTests();
}

// Writes each settings signal as one line of text, so that the values and the order of the signals
// can be compared together. The slots take const references because sigslot needs their signatures
// to match the signals exactly.
class SettingsListener : public sigslot::has_slots<sigslot::single_threaded> {
public:
    void repeat(const unsigned long& d, const unsigned long& i) {
        log.push_back("repeat " + std::to_string(d) + " " + std::to_string(i));
    }
    void keyboardRate(const unsigned long& v) { log.push_back("keyboard " + std::to_string(v)); }
    void mouseRate(const unsigned long& v) { log.push_back("mouse " + std::to_string(v)); }
    // Tenths as a whole number keep the text short: 2.5 becomes 25, where std::to_string of the
    // float would print six decimals.
    void sensitivity(const float& v) { log.push_back("sensitivity " + std::to_string(static_cast<int>(v * 10))); }
    void swap(const bool& v) { log.push_back(std::string("swap ") + (v ? "1" : "0")); }
    Log log;
};

TEST_F(InputFixture, InitPublishesTheSettings) {
    SettingsListener listener;
    DirectInputState& s = state();
    // Connected before start(), because the signals are sent during the initialisation and a later
    // listener would miss them.
    s.onKeyRepeatChanged.connect(&listener, &SettingsListener::repeat);
    s.onKeyboardPollRateChanged.connect(&listener, &SettingsListener::keyboardRate);
    s.onMousePollRateChanged.connect(&listener, &SettingsListener::mouseRate);
    s.onSensitivityChanged.connect(&listener, &SettingsListener::sensitivity);
    s.onSwapMouseChanged.connect(&listener, &SettingsListener::swap);
    params.swapMouse = 1;
    params.mouseSensitivity = 2.5f;
    params.keyboardPollInterval = 15;
    start();
    EXPECT_EQ(listener.log, (Log{"swap 1", "repeat 500 100", "keyboard 15", "mouse 10", "sensitivity 25"}));
    EXPECT_FLOAT_EQ(s.effectiveSensitivity, 2.5f);
    EXPECT_TRUE(input().isSwapMouse());
    // -1 hands the decision back to the desktop, so the explicit 1 from the parameters no longer
    // applies.
    input().setSwapMouse(-1);
    EXPECT_FALSE(input().isSwapMouse()) << "this desktop has no swap setting";
}

}  // namespace
}  // namespace Orvo::testing_input
