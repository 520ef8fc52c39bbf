#pragma once
// The program's graphics device and everything that decides the display mode
// it runs in: the mode list and its filter rules, the choice of the mode
// closest to a request, the window the device renders into, the per-pass
// readiness test and the timed confirmation of a mode change. Holders of
// size-dependent device objects release them on onDeviceLost and rebuild
// them on onDeviceReset.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/console_command.h"
#include "engine/core/sigslot.h"
#include "engine/runtime/d3d_init_params.h"

namespace platform::gfx {
class Device;
}

namespace Orvo {

class D3DInterface : public ConsoleCommandReceiver {
public:
    // Constructed on the first call.
    static D3DInterface& getInstance();
    // Destroys the instance (and its device); the next getInstance builds a
    // fresh one. Tests.
    static void resetForTests();
    // The instance when one exists, without making one.
    static D3DInterface* peekInstance();

    ~D3DInterface() override;
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    sigslot::signal0<> onDeviceLost;
    sigslot::signal0<> onDeviceReset;
    sigslot::signal0<> onDeviceCreated;
    sigslot::signal1<const DisplayMode&> onDisplayModeChanged;
    // Back-buffer width and height.
    sigslot::signal2<const uint32_t&, const uint32_t&> onResolutionChanged;
    sigslot::signal0<> onResolutionClamped;
    sigslot::signal0<> onModeConfirmStarted;
    // True: the new mode is kept; false: reverted (also on time-out).
    sigslot::signal1<const bool&> onModeConfirmed;
    // Seconds left to answer.
    sigslot::signal1<const float&> onModeConfirmProgress;

    // Binds the engine's parameters on first use, creates the window and
    // sizes it for the requested mode. Shows "createWindow() schlug fehl" and
    // returns false when the window cannot be made.
    bool createWindow();
    // Binds the parameters, creates the window when needed, picks the mode,
    // creates the device on the window and shows it. Each failed step shows
    // its message box and returns false.
    bool createDevice(D3DInitParams* params);
    // Drops the device while its window still exists: a GL device cannot
    // outlive the window's context.
    void releaseDevice();
    // Asked by the main loop on every pass without a message.
    bool isDeviceReady();
    // Per update step: reverts a confirmed mode change whose time ran out,
    // otherwise reports the seconds left.
    void checkPendingModeChange();
    // Answers a pending confirmation: keep it, or go back to the previous
    // mode.
    void confirmDisplayMode(const bool& keep);

    // Fills and sorts the mode list from the display's modes, the search
    // formats and the filter rules.
    void enumDisplayModes();
    bool isModeAllowed(uint32_t width, uint32_t height) const;
    // Index of the equal mode in the list, -1 when absent.
    int32_t findDisplayMode(const DisplayMode& mode) const;
    // The listed mode closest to the request (null: the largest within the
    // bounds); null only when the list is empty.
    const DisplayMode* findBestMode(const DisplayMode* request) const;
    // "1024x768 32 bit<separator>60 Hz".
    static std::wstring formatDisplayMode(const DisplayMode& mode, const std::wstring& separator);

    platform::gfx::Device* getDevice() const { return device_.get(); }
    D3DInitParams* getInitParams() const { return params_; }
    PresentParams* getPresentParams() const { return params_ ? &params_->presentParams : nullptr; }
    const std::vector<DisplayMode>& getDisplayModes() const { return modes_; }
    uint32_t getWidth() const { return params_ ? params_->displayMode.width : 0; }
    uint32_t getHeight() const { return params_ ? params_->displayMode.height : 0; }
    bool isDeviceCreated() const { return deviceCreated_; }

private:
    D3DInterface();
    // The engine's parameters, or the given ones.
    void bindParams(D3DInitParams* params);
    bool isWithinBounds(const DisplayMode& mode) const;
    void refreshDesktopClientSize();
    // Puts the window to the display mode's size and full-screen flag.
    void applyWindowState();
    void revertToPreviousMode();

    std::vector<DisplayMode> modes_;
    std::unique_ptr<platform::gfx::Device> device_;
    D3DInitParams* params_ = nullptr;
    bool deviceCreated_ = false;
    int32_t desktopClientWidth_ = 0;
    int32_t desktopClientHeight_ = 0;
    bool modeChangeBusy_ = false;
    DisplayMode lastRequestedMode_;
};

}  // namespace Orvo
