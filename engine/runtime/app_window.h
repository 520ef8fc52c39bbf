#pragma once
// The program's one top-level window. It keeps a requested and an applied
// state (client size, title, full screen) and applies the requested state on
// demand, so that the device layer can prepare a mode change and carry it out
// in one step. Its window procedure forwards every message to the engine's
// onWindowMessage while the main loop runs and turns activation and title-bar
// clicks into the engine's onWindowActive.
#include <cstdint>
#include <string>

#include "engine/core/sigslot.h"
#include "engine/runtime/window_message_types.h"

namespace Orvo {

class XMLNode;

class AppWindow {
public:
    // The program's module handle; there are no icon resources to load from
    // it here, it is only kept.
    using InstanceHandle = void*;

    // Windowed: visible, caption, system menu, minimise box.
    static constexpr uint32_t WINDOWED_STYLE = 0x10CA0000;

    AppWindow() = default;
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    sigslot::signal1<WindowHandle> onCreated;
    sigslot::signal2<WindowHandle, const std::wstring&> onTitleChanged;
    sigslot::signal3<WindowHandle, const int&, const int&> onSizeChanged;
    sigslot::signal2<WindowHandle, const bool&> onFullscreenChanged;

    void setInstance(const InstanceHandle& instance) { instance_ = instance; }
    InstanceHandle getInstance() const { return instance_; }

    void setSize(const int32_t& width, const int32_t& height, bool apply);
    void setTitle(const std::wstring& title, bool apply);
    void setFullscreen(const bool& fullscreen, bool apply);

    // The desktop size while full screen, otherwise the applied client size.
    int32_t getWidth() const;
    int32_t getHeight() const;
    std::wstring getTitle() const { return title_; }
    bool isFullscreen() const { return fullscreen_; }
    int32_t getRequestedWidth() const { return requestedWidth_; }
    int32_t getRequestedHeight() const { return requestedHeight_; }
    WindowHandle getWindowHandle() const { return window_; }

    // Creates the window centred on the desktop with the requested size and
    // title (true at once when it exists); false when that fails.
    bool createWindow();
    // False without a window.
    bool showWindow();
    // Applies the requested state to the window; false without one.
    bool apply();

    // The WINDOW child of D3DINITPARAMS: SIZE_X and SIZE_Y are the requested
    // size; missing attributes keep the current values.
    bool readConfig(XMLNode* node);
    bool writeConfig(XMLNode* node);

    // The window procedure of every AppWindow.
    static platform::window::LResult windowProcedure(WindowHandle window, uint32_t message,
                                                     platform::window::WParam wParam, platform::window::LParam lParam);
    // The procedure's process-wide state (last activation, title bar held)
    // back to its start values; for tests.
    static void resetProcedureState();

private:
    // x and y that centre an outer size on the desktop (0 when that would be
    // 0 or less).
    static platform::window::Point centreOnDesktop(int32_t outerWidth, int32_t outerHeight);
    static bool hardwareCursorWanted();

    int32_t width_ = 100;
    int32_t height_ = 100;
    std::wstring title_;
    bool fullscreen_ = false;
    WindowHandle window_ = nullptr;
    InstanceHandle instance_ = nullptr;
    uint32_t style_ = WINDOWED_STYLE;
    int32_t requestedWidth_ = 100;
    int32_t requestedHeight_ = 100;
    std::wstring requestedTitle_;
    bool requestedFullscreen_ = false;
};

}  // namespace Orvo
