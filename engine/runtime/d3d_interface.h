#pragma once
// The program's graphics device and everything that decides the display mode
// it runs in: the mode list and its filter rules, the choice of the mode
// closest to a request, the window the device renders into, the per-pass
// readiness test, display-mode changes with their timed confirmation, the
// reaction to desktop changes and the D3D_ console commands. Holders of
// size-dependent device objects release them on onDeviceLost and rebuild
// them on onDeviceReset; both are emitted around every reset, the second one
// only when the reset worked.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/console_command.h"
#include "engine/core/sigslot.h"
#include "engine/runtime/d3d_init_params.h"
#include "engine/runtime/window_message_types.h"
#include "platform/gfx/types.h"

namespace platform::gfx {
class Device;
struct DeviceParams;
}  // namespace platform::gfx

namespace Orvo {

class EffectManager;
class EngineSprites;
class MeshStore;
class TextureManager;

class D3DInterface : public ConsoleCommandReceiver {
public:
    // Constructed on the first call, together with the engine's texture
    // manager, mesh store and sprites (those of engineParts()).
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
    // Asked by the main loop on every pass without a message: false while the
    // device waits for a reset (which it then tries).
    bool isDeviceReady();
    // Stores the parameters and resets the device with them (a failed reset
    // is tried once more at once, else on the next isDeviceReady). Emits
    // onDeviceLost first; onDeviceReset and onResolutionChanged only when the
    // device was reset. Returns the stored parameters.
    PresentParams* resetDevice(const PresentParams* present, int32_t unused = 0);
    // Switches to the listed mode closest to the request. windowMode < 0
    // keeps the window state, 0 is windowed, > 0 full screen. With confirm
    // the change has to be answered (confirmDisplayMode) within the
    // confirmation time or it is reverted. True when the device was reset
    // into a new state.
    bool changeDisplayMode(const DisplayMode* request, int32_t windowMode, int32_t unused = 0,
                           const bool* confirm = nullptr);
    // Per update step: reverts a confirmed mode change whose time ran out,
    // otherwise reports the seconds left.
    void checkPendingModeChange();
    // Answers a pending confirmation: keep it, or go back to the previous
    // mode.
    void confirmDisplayMode(const bool& keep);
    // Slot of the engine's window messages: follows desktop resolution
    // changes.
    void onWindowMessage(WindowHandle& window, MessageCode& message, WParam& wParam, LParam& lParam);
    // Both on while windowed: the maximum size follows the desktop at once.
    void setAutoDegrade(const bool& autoDegrade, const bool& onDisplayChange);
    // Swaps clockwise and counter-clockwise culling (mirrored passes).
    void toggleCullMode();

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

    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;

    platform::gfx::Device* getDevice() const { return device_.get(); }
    // Address of the current device pointer, for holders that read it late.
    platform::gfx::Device* const* getDeviceRef() const { return &devicePointer_; }
    D3DInitParams* getInitParams() const { return params_; }
    PresentParams* getPresentParams() const { return params_ ? &params_->presentParams : nullptr; }
    const std::vector<DisplayMode>& getDisplayModes() const { return modes_; }
    uint32_t getWidth() const { return params_ ? params_->displayMode.width : 0; }
    uint32_t getHeight() const { return params_ ? params_->displayMode.height : 0; }
    platform::gfx::Rect* getScreenRect(platform::gfx::Rect& out) const;
    TextureManager* getTextureManager() const { return textureManager_.get(); }
    EffectManager* getEffectManager() const;
    EngineSprites* getEngineSprites() const { return engineSprites_.get(); }
    MeshStore* getMeshStore() const { return meshStore_.get(); }
    bool isDeviceCreated() const { return deviceCreated_; }
    bool isModeChangeBusy() const { return modeChangeBusy_; }
    const DisplayMode& getLastRequestedMode() const { return lastRequestedMode_; }

    // Tests without a GL context: stands in for the device's reset (negative
    // is a failed reset) while no device exists. Null removes it.
    using ResetHook = std::function<int32_t(const PresentParams&)>;
    void setResetHookForTests(ResetHook hook) { resetHook_ = std::move(hook); }

private:
    D3DInterface();
    // The engine's parameters, or the given ones.
    void bindParams(D3DInitParams* params);
    bool isWithinBounds(const DisplayMode& mode) const;
    void refreshDesktopClientSize();
    void useDesktopClientSizeAsMaximum();
    // Puts the window to the given size and the parameters' full-screen flag.
    void applyWindowState(uint32_t width, uint32_t height);
    // One reset of the device with the stored parameters; true on success.
    bool resetOnce();
    // Lost, reset (twice if need be), window, reset signals; true on success.
    bool resetDeviceWithSignals(const PresentParams& present);
    void revertToPreviousMode();
    // Multisampling as far as the device layer can honour it.
    static void chooseMultiSampling(PresentParams& present);
    // Writes the sample count the device applied back into the parameters.
    void takeAppliedMultiSampling();
    static platform::gfx::DeviceParams toDeviceParams(const PresentParams& present);
    // Listens to the engine's window messages (once).
    void connectToEngine();
    void registerCommands();

    std::vector<DisplayMode> modes_;
    std::unique_ptr<platform::gfx::Device> device_;
    platform::gfx::Device* devicePointer_ = nullptr;
    D3DInitParams* params_ = nullptr;
    // Made by the layers above through engineParts(); shared pointers, so
    // this layer can drop them without knowing their types.
    std::shared_ptr<TextureManager> textureManager_;
    std::shared_ptr<EngineSprites> engineSprites_;
    std::unique_ptr<MeshStore> meshStore_;
    bool deviceCreated_ = false;
    int32_t desktopClientWidth_ = 0;
    int32_t desktopClientHeight_ = 0;
    bool modeChangeBusy_ = false;
    DisplayMode lastRequestedMode_;
    ResetHook resetHook_;
};

}  // namespace Orvo
