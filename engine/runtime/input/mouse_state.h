#pragma once
// The mouse as the program sees it: position in display pixels and
// normalised, deltas, the raw device counts and buttons, a short motion
// history and the mouse signals. Filled and emitted by DirectInputInterface.
#include <cstdint>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/runtime/input/input_codes.h"
#include "platform/input/mouse_device.h"

namespace Orvo {

class MouseState {
public:
    struct Motion {
        uint32_t tick = 0;
        float x = 0.0f;
        float y = 0.0f;
        float wheel = 0.0f;
    };

    sigslot::signal2<MouseState&, const OrvoMouseButton&> onButtonDown;
    sigslot::signal2<MouseState&, const OrvoMouseButton&> onButtonUp;
    // For each moved axis first its minus or plus code, then its moved code.
    sigslot::signal2<MouseState&, const OrvoAchse&> onAxisMoved;
    sigslot::signal2<MouseState&, const OrvoMouseButton&> onDoubleClick;

    // Buttons 0 and 1 exchanged when the swap setting says so.
    bool isButtonDown(const OrvoMouseButton& button) const;
    // From the raw counts / 1000: X codes raw x, Y codes raw y, Z codes the
    // wheel; anything else 0.
    double getAxisValue(const OrvoAchse& axis) const;

    // -1 follow the system, 0 off, 1 on (kept by DirectInputInterface).
    void setSwapSetting(int32_t swap) { swapSetting = swap; }
    bool swapsButtons() const;

    float normX = 0.0f;
    float normY = 0.0f;
    float pixelX = 0.0f;
    float pixelY = 0.0f;
    float totalX = 0.0f;
    float totalY = 0.0f;
    float lastDeltaX = 0.0f;
    float lastDeltaY = 0.0f;
    float wheelDelta = 0.0f;
    float pollSumX = 0.0f;
    float pollSumY = 0.0f;
    float pollSumWheel = 0.0f;
    platform::input::MouseData raw;
    uint32_t historyLength = 5000;
    std::vector<Motion> history;

private:
    int32_t swapSetting = 0;
};

}  // namespace Orvo
