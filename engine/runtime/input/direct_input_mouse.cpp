// Mouse polling of DirectInputInterface: the window's mouse messages or the
// mouse device (buffered or immediate), position, deltas, signals, history.
#include <algorithm>

#include "engine/runtime/input/direct_input_interface.h"
#include "platform/input/input_system.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"

namespace Orvo {

namespace pw = platform::window;

namespace {
// Upper limit of device events fetched by one buffered poll.
constexpr uint32_t kMouseEventsPerPoll = 256;
// Bound for the cursor counter loops: a counter that never reaches its
// goal must not hang the message pump.
constexpr int kMaxCursorSteps = 1000;
}  // namespace

// The message path has priority and needs no mouse device. The tick difference holds across the
// clock's wrap: a last poll at 0xFFFFFFF6 and a now of 4 give 14, which is past an interval of 10.
void DirectInputInterface::pollMouse() {
    if (!params) return;
    const uint32_t now = platform::os::tickCount();
    if (now - lastMousePoll < state.mousePollInterval) return;
    lastMousePoll = now;
    if (params->useWinApi)
        pollMouseMessages();
    else if (mouse && params->bufferedMouse)
        pollMouseBuffered();
    else if (mouse)
        pollMouseImmediate();
    recordMotion(now);
}

// Zeroes what belongs to a single poll. Buttons, position and totals carry over, because the next
// poll builds on them. The message and buffered readers need this first since they add to the
// sums; the immediate reader assigns them instead.
void DirectInputInterface::clearMotion() {
    MouseState& m = state.mouseState;
    m.lastDeltaX = m.lastDeltaY = 0.0f;
    m.wheelDelta = 0.0f;
    m.pollSumX = m.pollSumY = m.pollSumWheel = 0.0f;
    m.raw.x = m.raw.y = m.raw.z = 0;
}

// Keeps the pointer within 0 and the display size, both ends included, so the normalized position
// can reach exactly 1. With a width of 800, a pixelX of 830 becomes 800 and normX 1.0. While a
// size is 0 that axis has no upper bound, and its normalized value is set to 0 rather than divided
// by zero.
void DirectInputInterface::clampMouse() {
    MouseState& m = state.mouseState;
    m.pixelX = std::max(0.0f, m.pixelX);
    m.pixelY = std::max(0.0f, m.pixelY);
    if (displayWidth > 0) m.pixelX = std::min(m.pixelX, static_cast<float>(displayWidth));
    if (displayHeight > 0) m.pixelY = std::min(m.pixelY, static_cast<float>(displayHeight));
    m.normX = displayWidth > 0 ? m.pixelX / static_cast<float>(displayWidth) : 0.0f;
    m.normY = displayHeight > 0 ? m.pixelY / static_cast<float>(displayHeight) : 0.0f;
}

// Applies one step along one axis: the last deltas describe this step alone, while the sums
// collect the whole poll. The raw value only picks the direction. Only the position is clamped: at
// 795 of 800, a delta of 10 moves pixelX to 800 but adds the full 10 to pollSumX and totalX.
void DirectInputInterface::moveMouseAxis(bool xAxis, float delta, int32_t raw) {
    MouseState& m = state.mouseState;
    if (xAxis) {
        m.lastDeltaX = delta;
        m.lastDeltaY = 0.0f;
        m.pollSumX += delta;
        m.pixelX += delta;
        m.totalX += delta;
    } else {
        m.lastDeltaX = 0.0f;
        m.lastDeltaY = delta;
        m.pollSumY += delta;
        m.pixelY += delta;
        m.totalY += delta;
    }
    m.wheelDelta = 0.0f;
    // Must precede the signals, so that their slots read a position inside the display.
    clampMouse();
    const OrvoAchse half = xAxis ? (raw > 0 ? X_PLUS : X_MINUS) : (raw > 0 ? Y_PLUS : Y_MINUS);
    const OrvoAchse moved = xAxis ? X_MOVED : Y_MOVED;
    m.onAxisMoved(m, half);
    m.onAxisMoved(m, moved);
}

// Replays the messages queued by onWindowMessage. They carry absolute positions, so deltas are
// differences from the stored position and sensitivity is not applied.
void DirectInputInterface::pollMouseMessages() {
    MouseState& m = state.mouseState;
    clearMotion();
    std::vector<QueuedMessage> pending;
    // Swapping empties the queue in one step. A message that arrives while a slot runs lands in
    // the new queue and waits for the next poll, without disturbing this loop.
    pending.swap(messages);
    for (const QueuedMessage& message : pending) {
        switch (message.message) {
        case pw::WM_MOUSEMOVE:
        case pw::WM_NCMOUSEMOVE: {
            const float x = static_cast<float>(pw::xFromLParam(message.lParam));
            const float y = static_cast<float>(pw::yFromLParam(message.lParam));
            // A diagonal move becomes two steps, X before Y. Going from (100, 50) to (110, 45)
            // signals X_PLUS and X_MOVED with a delta of 10, then Y_MINUS and Y_MOVED with -5.
            if (x != m.pixelX) {
                const float diff = x - m.pixelX;
                m.raw.x = static_cast<int32_t>(diff);
                moveMouseAxis(true, diff, diff > 0.0f ? 1 : -1);
            }
            if (y != m.pixelY) {
                const float diff = y - m.pixelY;
                m.raw.y = static_cast<int32_t>(diff);
                moveMouseAxis(false, diff, diff > 0.0f ? 1 : -1);
            }
            break;
        }
        case pw::WM_MOUSEWHEEL: {
            const int32_t wheel = pw::wheelDeltaFromWParam(message.wParam);
            // A zero would otherwise be signalled as a movement of the minus half.
            if (wheel == 0) break;
            m.raw.z = wheel;
            m.raw.x = m.raw.y = 0;
            m.lastDeltaX = m.lastDeltaY = 0.0f;
            m.wheelDelta = static_cast<float>(wheel);
            m.pollSumWheel += static_cast<float>(wheel);
            const OrvoAchse half = wheel > 0 ? WHEEL_PLUS : WHEEL_MINUS;
            const OrvoAchse moved = WHEEL_MOVED;
            m.onAxisMoved(m, half);
            m.onAxisMoved(m, moved);
            break;
        }
        default: {
            // Stays -1 for a message that is no button message, and the check below then skips it.
            int32_t index = -1;
            int kind = 0;  // 0 down, 1 up, 2 double click
            switch (message.message) {
            case pw::WM_LBUTTONDOWN:
                index = 0;
                kind = 0;
                break;
            case pw::WM_LBUTTONUP:
                index = 0;
                kind = 1;
                break;
            case pw::WM_LBUTTONDBLCLK:
                index = 0;
                kind = 2;
                break;
            case pw::WM_RBUTTONDOWN:
                index = 1;
                kind = 0;
                break;
            case pw::WM_RBUTTONUP:
                index = 1;
                kind = 1;
                break;
            case pw::WM_RBUTTONDBLCLK:
                index = 1;
                kind = 2;
                break;
            case pw::WM_MBUTTONDOWN:
                index = 2;
                kind = 0;
                break;
            case pw::WM_MBUTTONUP:
                index = 2;
                kind = 1;
                break;
            case pw::WM_MBUTTONDBLCLK:
                index = 2;
                kind = 2;
                break;
            default: break;
            }
            if (index < 0) break;
            m.lastDeltaX = m.lastDeltaY = 0.0f;
            m.wheelDelta = 0.0f;
            m.raw.x = m.raw.y = m.raw.z = 0;
            // A double click message takes the place of the second down message, so it also marks
            // the button as held until its up message arrives. It sends onDoubleClick only, not
            // onButtonDown.
            m.raw.buttons[static_cast<size_t>(index)] = kind == 1 ? 0 : 0x80;
            const OrvoMouseButton button = static_cast<OrvoMouseButton>(index);
            if (kind == 0)
                m.onButtonDown(m, button);
            else if (kind == 1)
                m.onButtonUp(m, button);
            else
                m.onDoubleClick(m, button);
            break;
        }
        }
    }
}

// Replays the device's events in order, so that several clicks or moves within one poll each get
// their signals. Sensitivity scales X and Y but not the wheel.
void DirectInputInterface::pollMouseBuffered() {
    MouseState& m = state.mouseState;
    clearMotion();
    std::vector<platform::input::BufferedEvent> events;
    if (readWithReacquire(*mouse, [&] { return mouse->getData(events, kMouseEventsPerPoll); }) < 0) events.clear();
    const float sensitivity = state.effectiveSensitivity;
    for (const platform::input::BufferedEvent& event : events) {
        const int32_t data = static_cast<int32_t>(event.data);
        if (event.offset == platform::input::MOUSE_OFFSET_X || event.offset == platform::input::MOUSE_OFFSET_Y) {
            const bool xAxis = event.offset == platform::input::MOUSE_OFFSET_X;
            // An event carries a single axis, so the others are zeroed while its slots run. With a
            // sensitivity of 1.5, an X event of -4 moves the pointer by -6 and signals X_MINUS.
            m.raw.x = xAxis ? data : 0;
            m.raw.y = xAxis ? 0 : data;
            m.raw.z = 0;
            moveMouseAxis(xAxis, static_cast<float>(data) * sensitivity, data);
        } else if (event.offset == platform::input::MOUSE_OFFSET_Z) {
            m.raw.z = data;
            m.lastDeltaX = m.lastDeltaY = 0.0f;
            m.wheelDelta = static_cast<float>(data);
            m.pollSumWheel += static_cast<float>(data);
            // Only counts above 0 are the plus half, as the device reports.
            const OrvoAchse half = data > 0 ? WHEEL_PLUS : WHEEL_MINUS;
            const OrvoAchse moved = WHEEL_MOVED;
            m.onAxisMoved(m, half);
            m.onAxisMoved(m, moved);
        } else if (event.offset >= platform::input::MOUSE_OFFSET_BUTTON0 &&
                   event.offset <= platform::input::MOUSE_OFFSET_BUTTON7) {
            m.lastDeltaX = m.lastDeltaY = 0.0f;
            m.wheelDelta = 0.0f;
            m.raw.x = m.raw.y = m.raw.z = 0;
            int32_t index = static_cast<int32_t>(event.offset - platform::input::MOUSE_OFFSET_BUTTON0);
            const uint8_t byte = static_cast<uint8_t>(event.data & 0xFF);
            // The raw state is stored under the device's own button number; the swap below affects
            // only the number that is signalled.
            m.raw.buttons[static_cast<size_t>(index)] = byte;
            // Flipping the lowest bit exchanges 0 and 1. Buttons from 2 up keep their number.
            if (index < 2 && isSwapMouse()) index ^= 1;
            const OrvoMouseButton button = static_cast<OrvoMouseButton>(index);
            if (byte & 0x80)
                m.onButtonDown(m, button);
            else
                m.onButtonUp(m, button);
        }
    }
    // Without events the zeros from clearMotion stand. Otherwise the device state replaces the
    // last event's values in raw and in the last deltas. Position, totals and sums keep what the
    // events gave, so no movement is added twice.
    if (events.empty()) return;
    platform::input::MouseData raw;
    if (readWithReacquire(*mouse, [&] { return mouse->getState(raw); }) >= 0) {
        m.raw = raw;
        m.lastDeltaX = static_cast<float>(raw.x) * sensitivity;
        m.lastDeltaY = static_cast<float>(raw.y) * sensitivity;
        m.wheelDelta = static_cast<float>(raw.z);
    }
}

// Compares one device snapshot with the previous one. The whole poll counts as a single step, so
// the last deltas and the poll sums are equal, and a click that begins and ends between two polls
// is not noticed.
void DirectInputInterface::pollMouseImmediate() {
    MouseState& m = state.mouseState;
    // Copied before m.raw is overwritten, since the button edges at the end need the old bytes.
    const std::array<uint8_t, 8> previousButtons = m.raw.buttons;
    platform::input::MouseData raw;
    if (readWithReacquire(*mouse, [&] { return mouse->getState(raw); }) < 0) {
        // Out of reach: no movement, and held buttons are released (their
        // releases would never arrive).
        raw = platform::input::MouseData{};
        // The device is still acquired and only this read failed, so the buttons keep their old
        // state and no false release is signalled.
        if (mouse->isAcquired()) raw.buttons = previousButtons;
    }
    m.raw = raw;
    const float sensitivity = state.effectiveSensitivity;
    m.lastDeltaX = m.pollSumX = static_cast<float>(raw.x) * sensitivity;
    m.lastDeltaY = m.pollSumY = static_cast<float>(raw.y) * sensitivity;
    m.wheelDelta = m.pollSumWheel = static_cast<float>(raw.z);
    m.pixelX += m.lastDeltaX;
    m.pixelY += m.lastDeltaY;
    m.totalX += m.lastDeltaX;
    m.totalY += m.lastDeltaY;
    clampMouse();
    // Directions come from the unscaled counts. For {5, 0, -120} the signals are X_PLUS, X_MOVED,
    // WHEEL_MINUS and WHEEL_MOVED; the axis with 0 sends none. Position and totals are already
    // final at this point.
    const int32_t counts[] = {raw.x, raw.y, raw.z};
    const OrvoAchse codes[][3] = {
        {X_MINUS, X_PLUS, X_MOVED}, {Y_MINUS, Y_PLUS, Y_MOVED}, {WHEEL_MINUS, WHEEL_PLUS, WHEEL_MOVED}};
    for (int axis = 0; axis < 3; ++axis) {
        if (counts[axis] < 0) m.onAxisMoved(m, codes[axis][0]);
        if (counts[axis] > 0) m.onAxisMoved(m, codes[axis][1]);
        if (counts[axis] != 0) m.onAxisMoved(m, codes[axis][2]);
    }
    for (int32_t i = 0; i < 8; ++i) {
        const bool wasDown = previousButtons[static_cast<size_t>(i)] & 0x80;
        const bool isDown = raw.buttons[static_cast<size_t>(i)] & 0x80;
        if (wasDown == isDown) continue;
        // Edges are found by the device's number, and only the signalled button is swapped, as in
        // the buffered reader.
        const OrvoMouseButton button = static_cast<OrvoMouseButton>(i < 2 && isSwapMouse() ? i ^ 1 : i);
        if (isDown)
            m.onButtonDown(m, button);
        else
            m.onButtonUp(m, button);
    }
}

// Appends this poll's sums and drops entries that are too old. Entries stand in time order, so the
// scan from the front can stop at the first one young enough. With a historyLength of 100 and now
// at 1000, tick 899 goes and tick 900 stays. The new entry has age 0 and is kept.
void DirectInputInterface::recordMotion(uint32_t now) {
    MouseState& m = state.mouseState;
    m.history.push_back({now, m.pollSumX, m.pollSumY, m.pollSumWheel});
    auto firstKept = m.history.begin();
    while (firstKept != m.history.end() && now - firstKept->tick > m.historyLength) ++firstKept;
    m.history.erase(m.history.begin(), firstKept);
}

// Runs as messages arrive and only queues them; position, buttons and signals change later, when a
// poll is due. The cursor is switched here at once.
void DirectInputInterface::onWindowMessage(WindowHandle& window, MessageCode& message, WParam& wParam, LParam& lParam) {
    // Controllers come and go through the input system's own notices; the
    // broadcast needs no answer here.
    if (message == pw::WM_DEVICECHANGE || !params || !params->useWinApi) return;
    // Acts only on the crossing, not on each move. The system shows the cursor while its counter
    // is 0 or more, so hiding repeats until the result is negative: from 1, two calls lead to -1.
    if (message == pw::WM_MOUSEMOVE && pointerOutside) {
        // With the hardware cursor the window's own arrow stays; otherwise
        // the game draws the pointer and the system one hides.
        if (!params->useHardwareCursor)
            for (int step = 0; step < kMaxCursorSteps && pw::showCursor(false) >= 0; ++step) {
            }
        // The flag also follows the pointer with the hardware cursor, where the counter is left
        // alone.
        pointerOutside = false;
    } else if (message == pw::WM_NCMOUSEMOVE && !pointerOutside) {
        // The reverse step: counts up until the result is at least 0, which from -1 takes one
        // call.
        if (!params->useHardwareCursor)
            for (int step = 0; step < kMaxCursorSteps && pw::showCursor(true) < 0; ++step) {
            }
        pointerOutside = true;
    }
    switch (message) {
    case pw::WM_NCMOUSEMOVE:
    case pw::WM_MOUSEMOVE:
    case pw::WM_MOUSEWHEEL:
    case pw::WM_LBUTTONDOWN:
    case pw::WM_LBUTTONUP:
    case pw::WM_RBUTTONDOWN:
    case pw::WM_RBUTTONUP:
    case pw::WM_MBUTTONDOWN:
    case pw::WM_MBUTTONUP: messages.push_back({window, message, wParam, lParam}); break;
    case pw::WM_LBUTTONDBLCLK:
    case pw::WM_RBUTTONDBLCLK:
    case pw::WM_MBUTTONDBLCLK:
        if (params->scanDoubleClicks) {
            messages.push_back({window, message, wParam, lParam});
        } else {
            // Without double clicks the second click is an ordinary one.
            const MessageCode up = message - 1;
            // Relies on the system numbering each button's messages as down, up, double click in a
            // row: 0x0203 for the left button gives 0x0202 and 0x0201.
            const MessageCode down = message - 2;
            // Up goes before down, so the replay ends with the button held until the real up
            // message follows.
            messages.push_back({window, up, wParam, lParam});
            messages.push_back({window, down, wParam, lParam});
        }
        break;
    default: break;
    }
}

}  // namespace Orvo
