// Resets of the device, display-mode changes with their timed confirmation
// and the reaction to desktop changes.
#include <optional>

#include "engine/core/logger.h"
#include "engine/core/picture_changes.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"
#include "platform/os/clock.h"
#include "platform/os/numbers.h"

namespace Orvo {

bool D3DInterface::resetOnce() {
    if (device_) {
        const bool reset = device_->reset(toDeviceParams(params_->presentParams)) >= 0;
        if (reset) takeAppliedMultiSampling();
        return reset;
    }
    if (resetHook_) return resetHook_(params_->presentParams) >= 0;
    return false;
}

bool D3DInterface::resetDeviceWithSignals(const PresentParams& present) {
    if (!params_) return false;
    onDeviceLost();
    params_->presentParams = present;
    // A failed reset is tried once more at once.
    if (!resetOnce() && !resetOnce()) {
        const PresentParams& failed = params_->presentParams;
        logMessage(200, LOG_KIND_ERROR,
                   L"Resetting the graphics device to " + platform::os::formatUInt(failed.backBufferWidth) + L"x" +
                       platform::os::formatUInt(failed.backBufferHeight) + L" failed\n");
        // The device stays lost; the loop's readiness test tries again.
        if (device_) device_->requestReset();
        return false;
    }
    const uint32_t width = params_->presentParams.backBufferWidth;
    const uint32_t height = params_->presentParams.backBufferHeight;
    applyWindowState(width, height);
    // The back buffer's contents are gone: the next frame is drawn whatever
    // else changed.
    markPictureChanged();
    onDeviceReset();
    onResolutionChanged(width, height);
    return true;
}

PresentParams* D3DInterface::resetDevice(const PresentParams* present, int32_t /*unused*/) {
    if (params_) resetDeviceWithSignals(present ? *present : params_->presentParams);
    return getPresentParams();
}

bool D3DInterface::changeDisplayMode(const DisplayMode* request, int32_t windowMode, int32_t /*unused*/,
                                     const bool* confirm) {
    if (!params_) return false;
    // A revert started from a slot runs inside another change; the outer
    // one stays busy until it ends.
    const bool wasBusy = modeChangeBusy_;
    modeChangeBusy_ = true;
    const bool confirmed = confirm && *confirm;
    if (confirmed) {
        // A second change while one waits keeps the mode last answered, so
        // that a revert never lands on an unconfirmed mode.
        if (!params_->confirmPending) {
            params_->previousPresentParams = params_->presentParams;
            params_->previousDisplayMode = params_->displayMode;
        }
        params_->confirmPending = true;
        params_->confirmStart = platform::os::tickCount();
    }
    if (params_->autoDegrade) {
        const bool targetWindowed = windowMode == 0 || (windowMode < 0 && params_->presentParams.windowed);
        if (targetWindowed) {
            useDesktopClientSizeAsMaximum();
        } else {
            params_->maxWidth = NO_SIZE_LIMIT;
            params_->maxHeight = NO_SIZE_LIMIT;
        }
    }
    if (request) lastRequestedMode_ = *request;
    std::optional<DisplayMode> chosen;
    if (const DisplayMode* best = findBestMode(request)) chosen = *best;

    bool changed = false;
    if (chosen && (*chosen != params_->displayMode || windowMode >= 0)) {
        const DisplayMode oldMode = params_->displayMode;
        const PresentParams oldPresent = params_->presentParams;
        PresentParams present = params_->presentParams;
        present.backBufferWidth = chosen->width;
        present.backBufferHeight = chosen->height;
        present.backBufferFormat = chosen->format;
        if (windowMode == 0)
            present.windowed = true;
        else if (windowMode > 0)
            present.windowed = false;
        present.fullScreenRefreshRate = present.windowed ? 0 : chosen->refreshRate;
        params_->displayMode = *chosen;
        if (resetDeviceWithSignals(present)) {
            changed = true;
            onDisplayModeChanged(params_->displayMode);
        } else {
            // The mode that worked stays, and the next readiness test brings
            // the device back with it.
            params_->displayMode = oldMode;
            params_->presentParams = oldPresent;
        }
    }

    if (!confirmed) {
        if (params_->autoDegrade && chosen && request &&
            (chosen->width < request->width || chosen->height < request->height))
            onResolutionClamped();
    } else {
        params_->confirmStart = platform::os::tickCount();
        onModeConfirmStarted();
    }
    modeChangeBusy_ = wasBusy;
    return changed;
}

void D3DInterface::revertToPreviousMode() {
    const DisplayMode previous = params_->previousDisplayMode;
    changeDisplayMode(&previous, params_->previousPresentParams.windowed ? 0 : 1, 0, nullptr);
}

void D3DInterface::checkPendingModeChange() {
    if (!params_ || !params_->confirmPending) return;
    // Unsigned difference: the tick count may wrap during the wait.
    const uint32_t elapsed = platform::os::tickCount() - params_->confirmStart;
    if (elapsed > params_->confirmTime) {
        params_->confirmPending = false;
        revertToPreviousMode();
        onModeConfirmed(false);
        return;
    }
    const float secondsLeft = static_cast<float>(params_->confirmTime - elapsed) / 1000.0f;
    onModeConfirmProgress(secondsLeft);
}

void D3DInterface::confirmDisplayMode(const bool& keep) {
    if (!params_ || !params_->confirmPending) return;
    params_->confirmPending = false;
    if (!keep) revertToPreviousMode();
    onModeConfirmed(keep);
}

void D3DInterface::onWindowMessage(WindowHandle& /*window*/, MessageCode& message, WParam& /*wParam*/,
                                   LParam& /*lParam*/) {
    // Our own mode change may make the desktop report a change; that one is
    // not answered with another.
    if (message != platform::window::WM_DISPLAYCHANGE || modeChangeBusy_ || !params_) return;
    if (params_->presentParams.windowed) refreshDesktopClientSize();
    if (!params_->autoDegrade) return;
    useDesktopClientSizeAsMaximum();
    if (params_->degradeOnDisplayChange) {
        const DisplayMode current = params_->displayMode;
        changeDisplayMode(&current, -1, 0, nullptr);
    }
}

void D3DInterface::setAutoDegrade(const bool& autoDegrade, const bool& onDisplayChange) {
    if (!params_) return;
    params_->autoDegrade = autoDegrade;
    params_->degradeOnDisplayChange = onDisplayChange;
    if (!autoDegrade || !onDisplayChange || !params_->presentParams.windowed) return;
    refreshDesktopClientSize();
    useDesktopClientSizeAsMaximum();
    const DisplayMode current = params_->displayMode;
    changeDisplayMode(&current, -1, 0, nullptr);
}

}  // namespace Orvo
