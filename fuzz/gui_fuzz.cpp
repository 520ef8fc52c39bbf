// GUI descriptions (".gui"): windows, templates and controls built, laid
// out, updated, hit and drawn without a device.
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size, [](Orvo::XMLNode& root) {
        Orvo::GUISystem& gui = *Orvo::GUISystem::getInstance();
        gui.load(root);
        gui.update(0.05);
        gui.windowAt(100.0f, 100.0f, 6);
        Orvo::GUIWindowList top;
        gui.getTopLevelWindows(top);
        for (Orvo::GUIWindow* w : top) w->render(false);
    });
}
