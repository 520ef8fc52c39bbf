#pragma once
// The CREATE_CLICK link: presses and at once releases the named windows,
// N_TIMES rounds per execution, so each reports a click to every receiver,
// the menu manager's dispatch included. Right clicks made so report press
// and release but no click (a right click needs time between them).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/menu/gui_menu_link.h"

namespace Orvo {

class GUIMenuCreateClickN : public GUIMenuLinkN {
public:
    // N_TIMES above it is logged and read as it: every round clicks at once,
    // within one frame.
    static constexpr uint32_t MAX_TIMES = 100;

    void readConfig(XMLNode& node) override;
    // Clicks only; neither ACTIVATE_MENUS nor CALL_EVENTS. A click that
    // reaches this link again while it clicks is refused by the base's
    // execution guard, so a link that triggers itself ends.
    bool execute() override;

    const std::vector<std::wstring>& getLeftClickWindows() const { return leftClickWindows; }
    const std::vector<std::wstring>& getRightClickWindows() const { return rightClickWindows; }
    uint32_t getTimes() const { return times; }

private:
    std::vector<std::wstring> leftClickWindows;
    std::vector<std::wstring> rightClickWindows;
    uint32_t times = 1;
};

}  // namespace Orvo
