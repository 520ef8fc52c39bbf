#pragma once
// The common behaviour of keyboard, mouse and controllers: acquisition,
// "input lost" when the window loses the focus, and a bounded buffer of
// time-stamped events.
#include <cstdint>
#include <deque>
#include <vector>

namespace platform::input {

class InputSystem;

// Results: 0 and above succeed, negative values fail.
inline constexpr int32_t INPUT_OK = 0;
// Success, but the buffer overflowed since the last read: events were lost.
inline constexpr int32_t INPUT_BUFFER_OVERFLOW = 1;
// The device was acquired but lost the input (focus loss, removal); it is
// now unacquired and must be acquired again.
inline constexpr int32_t INPUT_ERR_INPUT_LOST = -1;
inline constexpr int32_t INPUT_ERR_NOT_ACQUIRED = -2;
// Acquiring while the window does not have the focus.
inline constexpr int32_t INPUT_ERR_NO_FOCUS = -3;
inline constexpr int32_t INPUT_ERR_UNPLUGGED = -4;
inline constexpr int32_t INPUT_ERR_NOT_BUFFERED = -5;
inline constexpr int32_t INPUT_ERR_INVALID_PARAM = -6;

// One buffered event: what changed (the device's offset of the field),
// its new value or delta, and when (platform::os::tickCount milliseconds).
struct BufferedEvent {
    uint32_t offset = 0;
    uint32_t data = 0;
    uint32_t timestamp = 0;
    uint32_t sequence = 0;
};

class Device {
public:
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Fails with INPUT_ERR_NO_FOCUS while the window lacks the focus and with
    // INPUT_ERR_UNPLUGGED for a removed controller. Acquiring empties the
    // buffer: what happened before belongs to nobody.
    int32_t acquire();
    int32_t unacquire();
    bool isAcquired() const { return acquired; }

    // The number of events the buffer keeps (0: no buffering). Only while
    // not acquired; larger values than 4096 are refused.
    int32_t setBufferSize(uint32_t events);
    uint32_t getBufferSize() const { return bufferSize; }

    // Appends up to maxEvents of the oldest buffered events to out and
    // removes them. INPUT_BUFFER_OVERFLOW tells that older events were
    // dropped since the previous read.
    int32_t getData(std::vector<BufferedEvent>& out, uint32_t maxEvents);

    // The number of buffered events waiting.
    uint32_t pendingEvents() const { return static_cast<uint32_t>(buffer.size()); }

protected:
    explicit Device(InputSystem& system) : system(system) {}

    // Appends an event when acquired and buffered; drops the oldest and
    // remembers the overflow when the buffer is full.
    void push(uint32_t offset, uint32_t data);
    // INPUT_OK when a read may proceed, else the failure to report.
    int32_t readStatus() const;
    virtual void onAcquired() {}
    virtual bool isPresent() const { return true; }

    // The window lost the focus or the device went away.
    void loseInput();

    InputSystem& system;

private:
    friend class InputSystem;

    bool acquired = false;
    bool lost = false;
    bool overflowed = false;
    uint32_t bufferSize = 0;
    uint32_t nextSequence = 0;
    std::deque<BufferedEvent> buffer;
};

}  // namespace platform::input
