/*
 * Feeds hand-made events into the input system and checks what the keyboard, mouse and joystick
 * devices report. Events enter through feed and come back in two ways: getState gives the
 * condition now, getData the buffered changes in order. The devices hang off one shared
 * InputSystem, so the fixture resets it around each test and puts its own counter in place of the
 * clock. A device has to be acquired before it can be read, and its buffer size has to be set
 * before that.
 */
#include <gtest/gtest.h>

#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "platform/os/clock.h"

namespace platform::input {
namespace {

class InputDevices : public testing::Test {
protected:
    void SetUp() override {
        InputSystem::reset();
        // The lambda reads the member when it is called, so a test moves time on by assigning to
        // now.
        os::setTickSource([this] { return now; });
    }
    void TearDown() override {
        // The tick source holds a pointer to this fixture, so it has to go before the fixture is
        // destroyed.
        os::setTickSource({});
        InputSystem::reset();
    }
    InputSystem& system() { return InputSystem::instance(); }
    void feed(const InputEvent& event) { system().feed(event); }

    uint32_t now = 1000;
};

TEST_F(InputDevices, BufferedKeyEventsCarryOffsetDataAndTimestamp) {
    KeyboardDevice& keyboard = system().keyboard();
    ASSERT_EQ(keyboard.setBufferSize(8), INPUT_OK);
    ASSERT_EQ(keyboard.acquire(), INPUT_OK);
    feed(InputEvent::keyDown(DIK_A));
    now = 1010;
    feed(InputEvent::keyDown(DIK_A));  // a repeat from the source is no change
    feed(InputEvent::keyUp(DIK_A));

    std::vector<BufferedEvent> events;
    EXPECT_EQ(keyboard.getData(events, 8), INPUT_OK);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].offset, DIK_A);
    EXPECT_EQ(events[0].data, 0x80u);
    EXPECT_EQ(events[0].timestamp, 1000u);
    EXPECT_EQ(events[1].data, 0u);
    EXPECT_EQ(events[1].timestamp, 1010u);
    // Order does not rest on timestamps alone, which can be equal for events fed in the same tick.
    EXPECT_LT(events[0].sequence, events[1].sequence);
}

TEST_F(InputDevices, ReadsTakeAtMostTheAskedNumberAndReportOverflow) {
    KeyboardDevice& keyboard = system().keyboard();
    keyboard.setBufferSize(4);
    keyboard.acquire();
    // The codes of a letter row follow one another, so this presses Q, W, E, R and T, and the
    // buffer ends up with the last four.
    for (uint8_t key = DIK_Q; key < DIK_Q + 5; ++key) feed(InputEvent::keyDown(key));
    std::vector<BufferedEvent> events;
    // Five events into four places: the oldest is gone.
    EXPECT_EQ(keyboard.getData(events, 3), INPUT_BUFFER_OVERFLOW);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].offset, DIK_W);
    // The overflow is reported by one read and then cleared. getData appends: three events already
    // in the vector plus the one left over make four.
    EXPECT_EQ(keyboard.getData(events, 3), INPUT_OK);
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(keyboard.pendingEvents(), 0u);
}

TEST_F(InputDevices, ReadingNeedsAcquisition) {
    KeyboardDevice& keyboard = system().keyboard();
    KeyBytes keys{};
    std::vector<BufferedEvent> events;
    EXPECT_EQ(keyboard.getState(keys), INPUT_ERR_NOT_ACQUIRED);
    keyboard.setBufferSize(8);
    // A buffer exists by now, but the missing acquisition still decides the result.
    EXPECT_EQ(keyboard.getData(events, 8), INPUT_ERR_NOT_ACQUIRED);
    keyboard.acquire();
    EXPECT_EQ(keyboard.setBufferSize(16), INPUT_ERR_INVALID_PARAM) << "only while unacquired";
    feed(InputEvent::keyDown(DIK_SPACE));
    EXPECT_EQ(keyboard.getState(keys), INPUT_OK);
    EXPECT_EQ(keys[DIK_SPACE], 0x80);
    keyboard.unacquire();
    EXPECT_EQ(keyboard.getState(keys), INPUT_ERR_NOT_ACQUIRED);
    // Size 0 turns buffering off. The getData below then fails with an error of its own although
    // the device is acquired.
    EXPECT_EQ(keyboard.setBufferSize(0), INPUT_OK);
    keyboard.acquire();
    EXPECT_EQ(keyboard.getData(events, 8), INPUT_ERR_NOT_BUFFERED);
}

TEST_F(InputDevices, FocusLossLosesInputAndReleasesEverything) {
    KeyboardDevice& keyboard = system().keyboard();
    MouseDevice& mouse = system().mouse();
    keyboard.setBufferSize(8);
    keyboard.acquire();
    mouse.acquire();
    feed(InputEvent::keyDown(DIK_LSHIFT));
    feed(InputEvent::mouseButton(0, true));
    feed(InputEvent::focus(false));

    KeyBytes keys{};
    // The error differs from INPUT_ERR_NOT_ACQUIRED, so a caller can tell an acquisition that was
    // taken away from one given up by unacquire.
    EXPECT_EQ(keyboard.getState(keys), INPUT_ERR_INPUT_LOST);
    EXPECT_FALSE(keyboard.isAcquired());
    EXPECT_EQ(keyboard.acquire(), INPUT_ERR_NO_FOCUS);
    MouseData mouseData;
    EXPECT_EQ(mouse.getState(mouseData), INPUT_ERR_INPUT_LOST);

    feed(InputEvent::focus(true));
    EXPECT_EQ(keyboard.acquire(), INPUT_OK);
    EXPECT_EQ(keyboard.getState(keys), INPUT_OK);
    EXPECT_EQ(keys[DIK_LSHIFT], 0) << "the release happened elsewhere";
    std::vector<BufferedEvent> events;
    // The Shift press was buffered before the focus went and nobody read it. It must not turn up
    // now as if it were new.
    EXPECT_EQ(keyboard.getData(events, 8), INPUT_OK);
    EXPECT_TRUE(events.empty()) << "acquiring starts with an empty buffer";
    mouse.acquire();
    EXPECT_EQ(mouse.getState(mouseData), INPUT_OK);
    // MouseDevice::onAcquired clears only the counts, so the released button cannot be its doing.
    EXPECT_EQ(mouseData.buttons[0], 0);
}

TEST_F(InputDevices, MouseCountsAreRelativeToThePreviousRead) {
    MouseDevice& mouse = system().mouse();
    feed(InputEvent::mouseMotion(50, 50));  // before acquisition: not ours
    mouse.setBufferSize(16);
    mouse.acquire();
    feed(InputEvent::mouseMotion(3, -2));
    feed(InputEvent::mouseMotion(4, 0));
    feed(InputEvent::mouseWheel(-120));
    feed(InputEvent::mouseButton(1, true));
    MouseData data;
    ASSERT_EQ(mouse.getState(data), INPUT_OK);
    // Both motions add up: 3 + 4 = 7 across, -2 + 0 = -2 down.
    EXPECT_EQ(data.x, 7);
    EXPECT_EQ(data.y, -2);
    EXPECT_EQ(data.z, -120);
    EXPECT_EQ(data.buttons[1], 0x80);
    ASSERT_EQ(mouse.getState(data), INPUT_OK);
    EXPECT_EQ(data.x, 0);
    EXPECT_EQ(data.buttons[1], 0x80) << "buttons are the state, not a delta";

    std::vector<BufferedEvent> events;
    mouse.getData(events, 16);
    // getState cleared the counts but took nothing from the buffer. The first motion pushed X and
    // Y, the second only X because a zero part is skipped; wheel and button make five.
    ASSERT_EQ(events.size(), 5u);
    const uint32_t offsets[] = {MOUSE_OFFSET_X, MOUSE_OFFSET_Y, MOUSE_OFFSET_X, MOUSE_OFFSET_Z,
                                MOUSE_OFFSET_BUTTON0 + 1};
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].offset, offsets[i]) << i;
    // Event data is unsigned: -2 travels as 0xFFFFFFFE, and the cast brings the sign back.
    EXPECT_EQ(static_cast<int32_t>(events[1].data), -2);
    EXPECT_EQ(static_cast<int32_t>(events[3].data), -120);
}

TEST_F(InputDevices, JoystickAxesScaleToTheRangeAndHatsToAngles) {
    feed(InputEvent::joystickAdded(7, L"Pad", 6, 16, 1));
    JoystickDevice* pad = system().openJoystick(7);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->getInfo().name, L"Pad");
    ASSERT_EQ(pad->setAxisRange(-1000, 1000), INPUT_OK);
    // A range whose ends are equal is refused, and the one set before stays in force for the cases
    // below.
    EXPECT_EQ(pad->setAxisRange(5, 5), INPUT_ERR_INVALID_PARAM);
    pad->acquire();
    struct Case {
        int32_t raw;
        int32_t scaled;
    };
    // The raw range has 32768 steps below zero and 32767 above, yet both ends and the middle must
    // come out exact. 16384 is a hair over half of 32767 and still reads 500.
    for (const Case& c : {Case{-32768, -1000}, Case{0, 0}, Case{32767, 1000}, Case{16384, 500}, Case{-16384, -500}}) {
        feed(InputEvent::joystickAxis(7, 0, c.raw));
        JoystickData data;
        ASSERT_EQ(pad->getState(data), INPUT_OK);
        EXPECT_EQ(data.x, c.scaled) << c.raw;
    }
    struct HatCase {
        int32_t bits;
        uint32_t angle;
    };
    // Angles are hundredths of a degree, clockwise from up, so down and left together give 22500.
    // A released hat needs HAT_CENTRED because 0 already means up.
    for (const HatCase& c :
         {HatCase{HAT_UP, 0}, HatCase{HAT_RIGHT, 9000}, HatCase{HAT_DOWN | HAT_LEFT, 22500}, HatCase{0, HAT_CENTRED}}) {
        feed(InputEvent::joystickHat(7, 0, c.bits));
        JoystickData data;
        pad->getState(data);
        EXPECT_EQ(data.hats[0], c.angle) << c.bits;
    }
    feed(InputEvent::joystickButton(7, 3, true));
    JoystickData data;
    pad->getState(data);
    EXPECT_EQ(data.buttons[3], 0x80);
    // Events of an unknown controller reach nobody.
    feed(InputEvent::joystickButton(8, 3, true));
}

TEST_F(InputDevices, ControllersArriveAndGo) {
    std::vector<std::pair<uint32_t, bool>> changes;
    system().setDeviceChangeListener(
        [&](const JoystickInfo& info, bool arrived) { changes.emplace_back(info.id, arrived); });
    feed(InputEvent::joystickAdded(1, L"One"));
    feed(InputEvent::joystickAdded(2, L"Two"));
    feed(InputEvent::joystickAdded(2, L"Two"));  // announced twice: one controller
    ASSERT_EQ(system().attachedJoysticks().size(), 2u);
    JoystickDevice* one = system().openJoystick(1);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->acquire(), INPUT_OK);

    feed(InputEvent::joystickRemoved(1));
    EXPECT_FALSE(system().isJoystickAttached(1));
    // The id no longer finds the controller, but the pointer obtained earlier has to stay valid:
    // the calls below still go through it.
    EXPECT_EQ(system().openJoystick(1), nullptr);
    JoystickData data;
    EXPECT_EQ(one->getState(data), INPUT_ERR_INPUT_LOST);
    EXPECT_EQ(one->acquire(), INPUT_ERR_UNPLUGGED);
    ASSERT_EQ(system().attachedJoysticks().size(), 1u);
    EXPECT_EQ(system().attachedJoysticks()[0].id, 2u);

    // The repeated announcement of controller 2 leaves no entry, so the listener hears of changes
    // and not of every event.
    const std::vector<std::pair<uint32_t, bool>> expected = {{1, true}, {2, true}, {1, false}};
    EXPECT_EQ(changes, expected);
}

}  // namespace
}  // namespace platform::input
