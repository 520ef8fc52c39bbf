// Keyboard polling of DirectInputInterface: buffered or immediate reading,
// key signals and auto-repeat.
#include "engine/runtime/input/direct_input_interface.h"
#include "platform/input/input_system.h"
#include "platform/os/clock.h"

namespace Orvo {

namespace {
// A longer burst is spread over several polls, and a pending resync waits until the backlog is
// drained.
constexpr uint32_t kKeyboardEventsPerPoll = 8;
// The high bit of a key byte means down, so 0x80 counts as held and 0x01 does not.
bool held(uint8_t byte) { return (byte & 0x80) != 0; }
}  // namespace

void DirectInputInterface::pollKeyboard() {
    if (!keyboard || !params) return;
    const uint32_t now = platform::os::tickCount();
    // Unsigned difference: correct across the wrap of the 32-bit clock.
    if (now - lastKeyboardPoll < state.keyboardPollInterval) return;
    lastKeyboardPoll = now;
    // Both readers overwrite the key bytes, so the copy must be taken first; press edges come from
    // comparing it with the new bytes.
    const std::array<uint8_t, 256> before = state.keyState.keys;
    if (params->bufferedKeyboard)
        pollKeyboardBuffered(now, before);
    else
        pollKeyboardImmediate(now, before);
}

// Replays the events in order, so a key tapped between two polls still sends its down and up
// signals. A resync, if due, comes next, and the last loop compares the bytes before the poll with
// the final ones.
void DirectInputInterface::pollKeyboardBuffered(uint32_t now, const std::array<uint8_t, 256>& before) {
    KeyState& keys = state.keyState;
    std::vector<platform::input::BufferedEvent> events;
    int32_t result = keyboard->getData(events, kKeyboardEventsPerPoll);
    if (result < 0) {
        // Whatever the failed read left behind must not be replayed together with the retry's
        // events.
        events.clear();
        result = readWithReacquire(*keyboard, [&] { return keyboard->getData(events, kKeyboardEventsPerPoll); });
        if (result < 0) {
            events.clear();
            // The keyboard is out of reach (another window has the focus):
            // releases will never arrive, so nothing stays held.
            if (!keyboard->isAcquired()) releaseAllKeys();
        } else {
            // Acquiring emptied the buffer: releases in between are gone.
            keyboardResyncPending = true;
        }
    }
    // The events that were fetched are still processed; the resync makes up for the dropped ones.
    if (result == platform::input::INPUT_BUFFER_OVERFLOW) keyboardResyncPending = true;

    for (const platform::input::BufferedEvent& event : events) {
        const unsigned char key = static_cast<unsigned char>(event.offset & 0xFF);
        const uint8_t data = static_cast<uint8_t>(event.data & 0xFF);
        keys.keys[key] = data;
        if (data != 0) {
            keyWentDown(key, event.timestamp, true);
        } else if (!consoleOpen) {
            keys.onKeyUp(keys, key);
        }
    }
    // The device state is newer than events still queued. Comparing too early would signal a
    // change that the queued events then report a second time.
    if (keyboardResyncPending && keyboard->isAcquired() && keyboard->pendingEvents() == 0) {
        keyboardResyncPending = false;
        resyncKeyboard(now);
    }

    for (int k = 0; k < 256; ++k) {
        const unsigned char key = static_cast<unsigned char>(k);
        const bool down = held(keys.keys[key]);
        keys.newlyPressed[key] = !held(before[key]) && down;
        if (down) {
            if (!consoleOpen) keys.onKeyHeld(keys, key);
            repeatStep(key, now);
        }
    }
}

// Takes one snapshot per poll, so a tap that starts and ends between two polls goes unseen. If the
// read fails while the keyboard is still acquired, the old bytes stay and no edge arises.
void DirectInputInterface::pollKeyboardImmediate(uint32_t now, const std::array<uint8_t, 256>& before) {
    KeyState& keys = state.keyState;
    platform::input::KeyBytes bytes;
    if (readWithReacquire(*keyboard, [&] { return keyboard->getState(bytes); }) >= 0)
        keys.keys = bytes;
    else if (!keyboard->isAcquired())
        // Out of reach: the loop below releases every held key.
        keys.keys.fill(0);

    for (int k = 0; k < 256; ++k) {
        const unsigned char key = static_cast<unsigned char>(k);
        const bool wasDown = held(before[key]);
        const bool down = held(keys.keys[key]);
        if (wasDown && !down && !consoleOpen) keys.onKeyUp(keys, key);
        keys.newlyPressed[key] = !wasDown && down;
        if (keys.newlyPressed[key]) keyWentDown(key, now, false);
        if (down) {
            if (!consoleOpen) keys.onKeyHeld(keys, key);
            repeatStep(key, now);
        }
    }
}

// Restarts the repeat timing and signals the press. The console signal comes first and consoleOpen
// is read after it, so a slot that opens the console keeps this same press from the game. The
// immediate reader has already stored newlyPressed and passes false.
void DirectInputInterface::keyWentDown(unsigned char key, uint32_t time, bool setFlagUnlessConsole) {
    KeyState& keys = state.keyState;
    keys.repeatTimes[key] = time;
    keys.repeating[key] = 0;
    keys.onKeyPressedConsole(keys, key);
    if (consoleOpen) return;
    if (setFlagUnlessConsole) keys.newlyPressed[key] = 1;
    keys.onKeyDown(keys, key);
    keys.onKeyPressed(keys, key);
}

// With a delay of 500 and an interval of 100, a press at 1000 repeats at 1500 and then 1600. The
// wait restarts from the actual poll: a repeat at 1507 puts the next at 1607 or later, and a long
// gap gives one repeat, not several.
void DirectInputInterface::repeatStep(unsigned char key, uint32_t now) {
    KeyState& keys = state.keyState;
    const uint32_t wait = keys.repeating[key] ? params->keyRepeatInterval : params->keyRepeatDelay;
    // Elapsed time as an unsigned difference: a sum of start and wait could
    // wrap and make the key repeat at once, or never.
    if (now - keys.repeatTimes[key] < wait) return;
    keys.repeatTimes[key] = now;
    keys.repeating[key] = 1;
    keys.onKeyPressedConsole(keys, key);
    if (!consoleOpen) keys.onKeyPressed(keys, key);
}

// Signals only keys whose held bit differs from the device. A press found here is stamped with
// now, as its real time is unknown.
void DirectInputInterface::resyncKeyboard(uint32_t now) {
    KeyState& keys = state.keyState;
    platform::input::KeyBytes actual;
    if (keyboard->getState(actual) < 0) return;
    for (int k = 0; k < 256; ++k) {
        const unsigned char key = static_cast<unsigned char>(k);
        if (held(keys.keys[key]) == held(actual[key])) continue;
        keys.keys[key] = actual[key];
        if (held(actual[key]))
            keyWentDown(key, now, true);
        else if (!consoleOpen)
            keys.onKeyUp(keys, key);
    }
}

// Each byte is cleared before its signal, so slots already see the key as up. With the console
// open the bytes are cleared silently.
void DirectInputInterface::releaseAllKeys() {
    KeyState& keys = state.keyState;
    for (int k = 0; k < 256; ++k) {
        const unsigned char key = static_cast<unsigned char>(k);
        if (!held(keys.keys[key])) continue;
        keys.keys[key] = 0;
        if (!consoleOpen) keys.onKeyUp(keys, key);
    }
}

}  // namespace Orvo
