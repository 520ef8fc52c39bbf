#pragma once
// The DINPUTINITPARAMS record of "config.cfg": how keyboard, mouse and
// controllers are read, polled and repeated.
#include <cstdint>

namespace Orvo {

class AppWindow;
class XMLNode;

struct DInputInitParams {
    // The window the devices belong to; set by the engine.
    AppWindow* window = nullptr;
    float mouseSensitivity = 1.0f;
    bool bufferedKeyboard = false;
    bool bufferedMouse = false;
    // Minimum milliseconds between two polls of the device.
    uint32_t mousePollInterval = 20;
    uint32_t keyboardPollInterval = 20;
    uint32_t keyRepeatDelay = 500;
    uint32_t keyRepeatInterval = 200;
    // -1 follows the system setting, 0 off, 1 on.
    int32_t swapMouse = -1;
    // Read the mouse from the window's messages instead of the device.
    bool useWinApi = false;
    bool scanDoubleClicks = true;
    bool useHardwareCursor = false;

    // Both read or write the attributes of the DINPUTINITPARAMS node and
    // return true; absent attributes keep their values.
    bool readConfig(XMLNode* node);
    bool writeConfig(XMLNode* node);
};

}  // namespace Orvo
