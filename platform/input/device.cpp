/*
 * Keeps the acquisition state and the bounded event queue that the input devices share. Derived
 * devices push events in, and callers take them out with getData() while the device is acquired.
 * Losing the input ends the acquisition but leaves a mark, so reads report the loss until
 * acquire() or unacquire() clears it.
 */
#include "platform/input/device.h"

#include "platform/input/input_system.h"
#include "platform/os/clock.h"

namespace platform::input {

namespace {
constexpr uint32_t kMaxBufferSize = 4096;
}

int32_t Device::acquire() {
    if (!isPresent()) return INPUT_ERR_UNPLUGGED;
    if (!system.hasFocus()) return INPUT_ERR_NO_FOCUS;
    // Acquiring twice succeeds without emptying the buffer or clearing the overflow mark.
    if (acquired) return INPUT_OK;
    acquired = true;
    lost = false;
    overflowed = false;
    buffer.clear();
    onAcquired();
    return INPUT_OK;
}

int32_t Device::unacquire() {
    acquired = false;
    lost = false;
    buffer.clear();
    return INPUT_OK;
}

int32_t Device::setBufferSize(uint32_t events) {
    // While unacquired the buffer is empty, so a smaller size never leaves too many events queued.
    if (acquired || events > kMaxBufferSize) return INPUT_ERR_INVALID_PARAM;
    bufferSize = events;
    return INPUT_OK;
}

int32_t Device::getData(std::vector<BufferedEvent>& out, uint32_t maxEvents) {
    const int32_t status = readStatus();
    if (status < 0) return status;
    if (bufferSize == 0) return INPUT_ERR_NOT_BUFFERED;
    while (maxEvents > 0 && !buffer.empty()) {
        out.push_back(buffer.front());
        buffer.pop_front();
        --maxEvents;
    }
    const bool dropped = overflowed;
    overflowed = false;
    return dropped ? INPUT_BUFFER_OVERFLOW : INPUT_OK;
}

void Device::push(uint32_t offset, uint32_t data) {
    if (!acquired || bufferSize == 0) return;
    // With a size of 2 and A, B waiting, C pushes out A and the next read reports the overflow.
    if (buffer.size() >= bufferSize) {
        buffer.pop_front();
        overflowed = true;
    }
    buffer.push_back({offset, data, platform::os::tickCount(), nextSequence++});
}

int32_t Device::readStatus() const {
    if (acquired) return INPUT_OK;
    return lost ? INPUT_ERR_INPUT_LOST : INPUT_ERR_NOT_ACQUIRED;
}

void Device::loseInput() {
    // A device that was not acquired has nothing to lose and keeps reporting its earlier status.
    if (!acquired) return;
    acquired = false;
    lost = true;
    buffer.clear();
}

}  // namespace platform::input
