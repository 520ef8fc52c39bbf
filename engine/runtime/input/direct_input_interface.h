#pragma once
// Keyboard, mouse and game controllers: reads the input devices (or the
// window's mouse messages), turns what they report into the state records
// and their signals, repeats held keys, turns double-click messages into
// double-click signals and hides the system cursor over the client area.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/runtime/input/dinput_init_params.h"
#include "engine/runtime/input/direct_input_state.h"
#include "engine/runtime/window_message_types.h"

namespace platform::input {
class Device;
class InputSystem;
class JoystickDevice;
class KeyboardDevice;
class MouseDevice;
struct JoystickInfo;
}  // namespace platform::input

namespace Orvo {

class DirectInputInterface : public sigslot::has_slots<sigslot::single_threaded> {
public:
    // The process-wide interface, constructed on first use.
    static DirectInputInterface& getInstance();
    // The state block of the singleton (constructs it on first use).
    static DirectInputState& getDirectInputState();
    static DirectInputState& currentDirectInputState() { return getDirectInputState(); }
    // Tests: destroys the singleton; the next getInstance builds a new one.
    // Tests: destroys the singleton and gives the input system a fresh,
    // SDL-free start; the next getInstance builds a new interface.
    static void resetForTests();
    static bool hasInstance();

    ~DirectInputInterface() override;
    DirectInputInterface(const DirectInputInterface&) = delete;
    DirectInputInterface& operator=(const DirectInputInterface&) = delete;

    // A controller arrived or went away while running (its device, its name).
    sigslot::signal2<platform::input::JoystickDevice*&, const std::wstring&> onDeviceArrived;
    sigslot::signal2<platform::input::JoystickDevice*&, const std::wstring&> onDeviceRemoved;

    // Binds the parameters, creates the devices and lists the controllers;
    // false for a null argument or when a device cannot be set up.
    bool init(DInputInitParams* params);
    // Polls the mouse, the keyboard, then the controllers.
    void update();
    void pollKeyboard();
    void pollMouse();
    void pollJoysticks();

    // Slot on the engine's window-message signal: queues the mouse messages
    // and keeps the cursor hidden over the client area.
    void onWindowMessage(WindowHandle& window, MessageCode& message, WParam& wParam, LParam& lParam);
    // Slot on the engine's console signal.
    void setConsoleOpen(const bool& open);
    // Slots on the device interface: the display size follows the mode.
    void onDeviceReset();
    void onDeviceLost() {}

    // Pixel position and totals to the middle of the window.
    void centerMouse();
    bool isMouseInClient() const { return !pointerOutside; }
    // Negative follows the system setting; otherwise off (0) or on.
    void setSwapMouse(int32_t swap);
    bool isSwapMouse() const;

    DirectInputState& getState() { return state; }
    DInputInitParams* getParams() const { return params; }
    uint32_t getDisplayWidth() const { return displayWidth; }
    uint32_t getDisplayHeight() const { return displayHeight; }
    // The size mouse positions are kept within (taken from the device).
    void setDisplaySize(uint32_t width, uint32_t height);
    size_t getQueuedMessageCount() const { return messages.size(); }

private:
    DirectInputInterface();

    struct QueuedMessage {
        WindowHandle window;
        MessageCode message;
        WParam wParam;
        LParam lParam;
    };
    struct Controller {
        platform::input::JoystickDevice* device = nullptr;
        uint32_t id = 0;
    };

    void pollKeyboardBuffered(uint32_t now, const std::array<uint8_t, 256>& before);
    void pollKeyboardImmediate(uint32_t now, const std::array<uint8_t, 256>& before);
    void resyncKeyboard(uint32_t now);
    void releaseAllKeys();
    void keyWentDown(unsigned char key, uint32_t time, bool setFlagUnlessConsole);
    void repeatStep(unsigned char key, uint32_t now);
    void pollMouseMessages();
    void pollMouseBuffered();
    void pollMouseImmediate();
    void moveMouseAxis(bool xAxis, float delta, int32_t raw);
    void clampMouse();
    void recordMotion(uint32_t now);
    void pollController(size_t index);
    void addController(const platform::input::JoystickInfo& info);
    void deviceChanged(const platform::input::JoystickInfo& info, bool arrived);
    void clearMotion();
    // Reads again after re-acquiring when the first read failed.
    static int32_t readWithReacquire(platform::input::Device& device, const std::function<int32_t()>& read);

    DirectInputState state;
    DInputInitParams* params = nullptr;
    uint32_t displayWidth = 0;
    uint32_t displayHeight = 0;
    uint32_t lastMousePoll = 0;
    uint32_t lastKeyboardPoll = 0;
    platform::input::InputSystem* system = nullptr;
    platform::input::KeyboardDevice* keyboard = nullptr;
    platform::input::MouseDevice* mouse = nullptr;
    std::vector<Controller> controllers;
    std::vector<std::wstring> controllerNames;
    std::vector<QueuedMessage> messages;
    bool consoleOpen = false;
    bool pointerOutside = true;
    // Key releases may have been lost: match the key bytes to the keyboard
    // once its buffer is drained.
    bool keyboardResyncPending = false;
};

}  // namespace Orvo
