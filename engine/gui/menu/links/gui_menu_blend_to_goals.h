#pragma once
// The BLENDGOAL link: blends named windows to named goals, each entry
// either always to its first goal or, with TOGGLE, cycling through its goals
// (a window at one of them moves on to the next).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/menu/gui_menu_link.h"

namespace Orvo {

// One BLENDGOAL child.
struct GUIMenuBlendEntry {
    std::wstring windowName;
    std::vector<std::wstring> goals;
    double speed = 0.0;
    bool toggle = false;
    // Index of the goal used next.
    uint32_t position = 0;
};

class GUIMenuBlendToGoalsN : public GUIMenuLinkN {
public:
    void readConfig(XMLNode& node) override;
    // Blends only; neither ACTIVATE_MENUS nor CALL_EVENTS. An entry without
    // goals does nothing.
    bool execute() override;

    const std::vector<GUIMenuBlendEntry>& getEntries() const { return entries; }

private:
    std::vector<GUIMenuBlendEntry> entries;
};

}  // namespace Orvo
