#pragma once
// A picture that a screen of the start keeps up with its own message pump
// (the splash screens, the publisher's card): drawn when it is not on the
// screen yet or its colour changed, and again after a window message (the
// window may have been uncovered or resized) or once the device is back
// after a loss; nothing is drawn while it stands.
#include <cstdint>

namespace Orvo {

// A pass of such a pump waits this long while the picture is not on the
// screen yet or changes (a fade), so that the pump does not keep a core busy.
inline constexpr uint32_t PICTURE_PASS_WAIT_MS = 1;
// A pass waits up to this long while a still picture stands (a message ends
// the engine's wait early).
inline constexpr uint32_t STILL_PICTURE_WAIT_MS = 10;

class StillPicture {
public:
    // After a window message.
    void messageSeen() { onScreen_ = false; }
    // Draws the picture in `color` through `draw(color)` when the device is
    // ready and the screen does not show it so; true while it is on the
    // screen.
    template <class Draw>
    bool show(bool deviceReady, uint32_t color, Draw&& draw) {
        if (!deviceReady) {
            onScreen_ = false;
            return false;
        }
        if (!onScreen_ || color != color_) {
            draw(color);
            color_ = color;
            onScreen_ = true;
        }
        return true;
    }

private:
    bool onScreen_ = false;
    uint32_t color_ = 0;
};

}  // namespace Orvo
