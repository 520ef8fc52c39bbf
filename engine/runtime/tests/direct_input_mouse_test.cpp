/*
 * Covers the two ways mouse input arrives. WindowMouse passes window messages to the interface,
 * which handles the cursor at once but queues the mouse messages until the next poll. DeviceMouse
 * reads the mouse device, buffered or immediate, and scales its counts by the sensitivity. Both
 * end in the same MouseState, whose signals the recorder writes down as "axis", "bdown", "bup" and
 * "dbl" with a code. Axis codes come in threes of minus, plus and moved: 0 to 2 for X, 3 to 5 for
 * Y and 18 to 20 for the wheel.
 */
#include "input_test_support.h"
#include "platform/window/window.h"

namespace Orvo::testing_input {
namespace {

namespace pw = platform::window;
using platform::input::InputEvent;
using Log = std::vector<std::string>;

class WindowMouse : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        pw::resetForTests();
        start();
        recorder.watch(state().mouseState);
    }
    // The input side is taken down first, while the window layer is still in its used state; only
    // then is that reset for the next test.
    void TearDown() override {
        InputFixture::TearDown();
        pw::resetForTests();
    }
    // Sends with a null window handle: these tests run without a bound window.
    void send(uint32_t code, pw::WParam wParam = 0, pw::LParam lParam = 0) {
        WindowHandle window = nullptr;
        MessageCode message = code;
        input().onWindowMessage(window, message, wParam, lParam);
    }
    void moveTo(int32_t x, int32_t y) { send(pw::WM_MOUSEMOVE, 0, pw::makeLParam(x, y)); }
    MouseState& mouse() { return state().mouseState; }
};

TEST_F(WindowMouse, MovesEmitTheHalfThenTheMovedCode) {
    moveTo(100, 50);
    poll();
    EXPECT_EQ(recorder.take(), (Log{"axis 1", "axis 2", "axis 4", "axis 5"}));
    // The display is 800 by 600, so Y 50 normalises to 50 / 600. The first move counts from 0, 0
    // and is therefore positive on both axes.
    EXPECT_FLOAT_EQ(mouse().pixelX, 100.0f);
    EXPECT_FLOAT_EQ(mouse().normY, 50.0f / 600.0f);
    moveTo(90, 50);
    poll();
    EXPECT_EQ(recorder.take(), (Log{"axis 0", "axis 2"}));
    // Absolute positions become differences: 90 after 100 gives -10, and the total falls from 100
    // to 90.
    EXPECT_EQ(mouse().raw.x, -10);
    EXPECT_FLOAT_EQ(mouse().totalX, 90.0f);
    moveTo(90, 50);
    poll();
    EXPECT_TRUE(recorder.take().empty()) << "no change, no signal";
}

TEST_F(WindowMouse, PositionsAreClampedToTheDisplayIncludingItsSize) {
    struct Case {
        int32_t x, y;
        float pixelX, pixelY;
    };
    // The edge values 800 and 600 are allowed, so the normalised position covers 0 to 1 with both
    // ends included.
    for (const Case& c : {Case{900, 700, 800.0f, 600.0f}, Case{-5, -1, 0.0f, 0.0f}, Case{800, 600, 800.0f, 600.0f}}) {
        moveTo(c.x, c.y);
        poll();
        EXPECT_FLOAT_EQ(mouse().pixelX, c.pixelX) << c.x;
        EXPECT_FLOAT_EQ(mouse().pixelY, c.pixelY) << c.y;
        EXPECT_LE(mouse().normX, 1.0f);
        EXPECT_GE(mouse().normX, 0.0f);
    }
    // Differences to the clamped position: +900, -805, +800.
    EXPECT_FLOAT_EQ(mouse().totalX, 895.0f) << "totals are never limited";
}

TEST_F(WindowMouse, DoubleClicksAreScannedOrReplaced) {
    struct Case {
        bool scan;
        Log expected;
    };
    const Case cases[] = {
        {true, {"bdown 0", "bup 0", "dbl 0", "bup 0"}},
        // Without scanning the double click becomes up, down.
        {false, {"bdown 0", "bup 0", "bup 0", "bdown 0", "bup 0"}},
    };
    for (const Case& c : cases) {
        // Changed after start(): the interface reads this parameter when it handles the messages,
        // not just once at initialisation.
        params.scanDoubleClicks = c.scan;
        send(pw::WM_LBUTTONDOWN);
        send(pw::WM_LBUTTONUP);
        send(pw::WM_LBUTTONDBLCLK);
        send(pw::WM_LBUTTONUP);
        poll();
        EXPECT_EQ(recorder.take(), c.expected) << c.scan;
    }
    params.scanDoubleClicks = false;
    send(pw::WM_RBUTTONDBLCLK);
    send(pw::WM_MBUTTONDBLCLK);
    poll();
    // A double click implies that the button was released before, so the replacement is a release
    // followed by a new press. No up message follows here, which is why the middle button counts
    // as down afterwards.
    EXPECT_EQ(recorder.take(), (Log{"bup 1", "bdown 1", "bup 2", "bdown 2"}));
    EXPECT_TRUE(mouse().isButtonDown(MOUSE_MIDDLE));
}

TEST_F(WindowMouse, WheelUsesTheSignedHighWord) {
    // The wheel count sits in the upper 16 bits of wParam. Read as unsigned, -120 would turn into
    // 65416 and the wheel would go the wrong way.
    send(pw::WM_MOUSEWHEEL, pw::makeWParam(0, -120));
    poll();
    EXPECT_EQ(recorder.take(), (Log{"axis 18", "axis 20"}));
    EXPECT_FLOAT_EQ(mouse().wheelDelta, -120.0f);
    // Axis values are raw counts divided by 1000.
    EXPECT_DOUBLE_EQ(mouse().getAxisValue(Z_MOVED), -0.12);
    EXPECT_DOUBLE_EQ(mouse().getAxisValue(WHEEL_MOVED), 0.0) << "the wheel is read with the Z codes";
    // A zero count is dropped on this route, while the device route below reports it.
    send(pw::WM_MOUSEWHEEL, pw::makeWParam(0, 0));
    poll();
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(WindowMouse, CursorHidesInTheClientAndShowsOverTheFrame) {
    ASSERT_EQ(pw::cursorShowCount(), 0);
    EXPECT_FALSE(input().isMouseInClient());
    moveTo(10, 10);
    // No poll is needed: the cursor reacts as soon as the message comes in. A negative show count
    // means hidden.
    EXPECT_LT(pw::cursorShowCount(), 0);
    EXPECT_TRUE(input().isMouseInClient());
    // A mouse move over the caption counts as leaving the client area, which brings the cursor
    // back.
    send(pw::WM_NCMOUSEMOVE, pw::HTCAPTION, pw::makeLParam(10, -5));
    EXPECT_GE(pw::cursorShowCount(), 0);
    EXPECT_FALSE(input().isMouseInClient());
    moveTo(10, 10);
    EXPECT_LT(pw::cursorShowCount(), 0);
}

TEST_F(WindowMouse, HardwareCursorStaysVisible) {
    params.useHardwareCursor = true;
    moveTo(10, 10);
    EXPECT_EQ(pw::cursorShowCount(), 0);
    EXPECT_TRUE(input().isMouseInClient());
}

TEST_F(WindowMouse, MessagesWaitForThePoll) {
    moveTo(10, 10);
    send(pw::WM_KEYDOWN);
    // Of the two messages sent, WM_KEYDOWN is not kept.
    EXPECT_EQ(input().getQueuedMessageCount(), 1u) << "only mouse messages are queued";
    EXPECT_TRUE(recorder.take().empty());
    poll();
    EXPECT_EQ(input().getQueuedMessageCount(), 0u);
}

TEST_F(WindowMouse, AxisValuesFollowTheRawCounts) {
    moveTo(100, 100);
    poll();
    moveTo(105, 100);
    poll();
    EXPECT_DOUBLE_EQ(mouse().getAxisValue(X_MINUS), 0.0);
    // Five pixels to the right give 5 / 1000. The half code of the other direction answers 0, and
    // X_MOVED carries the signed value.
    EXPECT_DOUBLE_EQ(mouse().getAxisValue(X_PLUS), 0.005);
    EXPECT_DOUBLE_EQ(mouse().getAxisValue(X_MOVED), 0.005);
    moveTo(100, 100);
    poll();
    EXPECT_DOUBLE_EQ(mouse().getAxisValue(X_MINUS), -0.005);
    EXPECT_DOUBLE_EQ(mouse().getAxisValue(X_PLUS), 0.0);
    // 21 is the first code past the wheel group and has no value.
    EXPECT_DOUBLE_EQ(mouse().getAxisValue(static_cast<OrvoAchse>(21)), 0.0);
}

TEST_F(WindowMouse, HistoryKeepsFiveSeconds) {
    for (int i = 0; i < 700; ++i) {
        moveTo(i % 2 ? 10 : 20, 10);
        poll(10);
        const auto& history = mouse().history;
        ASSERT_FALSE(history.empty());
        EXPECT_LE(history.back().tick - history.front().tick, 5000u);
    }
    // Both ends of the 5000 ms span are kept: at one entry per 10 ms that makes 5000 / 10 + 1 =
    // 501.
    EXPECT_EQ(mouse().history.size(), 501u);
    // Entries hold movements, not positions: the last step goes from 20 to 10.
    EXPECT_FLOAT_EQ(mouse().history.back().x, -10.0f);
}

TEST_F(WindowMouse, CenterMouseNeedsAWindow) {
    mouse().pixelX = 3.0f;
    input().centerMouse();  // no window bound: nothing
    EXPECT_FLOAT_EQ(mouse().pixelX, 3.0f);
}

class DeviceMouse : public InputFixture {
protected:
    // Does not call start(), so each test can still change the parameters that matter at
    // initialisation.
    void SetUp() override {
        InputFixture::SetUp();
        params.useWinApi = false;
        params.mouseSensitivity = 2.0f;
    }
    MouseState& mouse() { return state().mouseState; }
};

TEST_F(DeviceMouse, BufferedEventsScaleBySensitivity) {
    start();
    recorder.watch(mouse());
    mouse().pixelX = 100.0f;
    poll();  // acquires the mouse
    feed(InputEvent::mouseMotion(5, 0));
    feed(InputEvent::mouseMotion(0, -3));
    feed(InputEvent::mouseButton(0, true));
    poll();
    EXPECT_EQ(recorder.take(), (Log{"axis 1", "axis 2", "axis 3", "axis 5", "bdown 0"}));
    // The sensitivity of 2 turns 5 counts into 10 pixels, so 100 becomes 110. The -3 counts on Y
    // become -6 and are clamped at 0.
    EXPECT_FLOAT_EQ(mouse().pixelX, 110.0f);
    EXPECT_FLOAT_EQ(mouse().pixelY, 0.0f) << "clamped";
    EXPECT_FLOAT_EQ(mouse().pollSumX, 10.0f);
    EXPECT_TRUE(mouse().isButtonDown(MOUSE_LEFT));
    // The state read after the events gives the poll's whole movement.
    EXPECT_FLOAT_EQ(mouse().lastDeltaX, 10.0f);
    // The movement itself is not clamped, although pixelY stayed at 0.
    EXPECT_FLOAT_EQ(mouse().lastDeltaY, -6.0f);
}

TEST_F(DeviceMouse, ZeroWheelCountEmitsMinus) {
    start();
    recorder.watch(mouse());
    poll();
    feed(InputEvent::mouseWheel(0));
    feed(InputEvent::mouseWheel(120));
    poll();
    // Only a count above zero is plus (19); zero falls on the minus side (18). Each event is
    // followed by the moved code 20.
    EXPECT_EQ(recorder.take(), (Log{"axis 18", "axis 20", "axis 19", "axis 20"}));
}

TEST_F(DeviceMouse, SwappedButtonsExchangeLeftAndRight) {
    params.swapMouse = 1;
    start();
    recorder.watch(mouse());
    poll();
    feed(InputEvent::mouseButton(1, true));
    poll();
    // Device button 1 is reported as 0: the exchange happens before the signal and before the
    // state, so both agree.
    EXPECT_EQ(recorder.take(), (Log{"bdown 0"}));
    EXPECT_TRUE(mouse().isButtonDown(MOUSE_LEFT));
    EXPECT_FALSE(mouse().isButtonDown(MOUSE_RIGHT));
}

TEST_F(DeviceMouse, ImmediateReadingComparesButtonsAndReleasesOnFocusLoss) {
    params.bufferedMouse = false;
    start();
    recorder.watch(mouse());
    poll();
    feed(InputEvent::mouseMotion(-4, 0));
    feed(InputEvent::mouseButton(2, true));
    poll();
    EXPECT_EQ(recorder.take(), (Log{"axis 0", "axis 2", "bdown 2"}));
    EXPECT_FLOAT_EQ(mouse().pollSumX, -8.0f);
    feed(InputEvent::focus(false));
    poll();
    // The button is released by the focus loss; no release event was fed.
    EXPECT_EQ(recorder.take(), (Log{"bup 2"}));
}

}  // namespace
}  // namespace Orvo::testing_input
