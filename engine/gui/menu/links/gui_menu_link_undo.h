#pragma once
// The UNDO link: steps through the menu manager's history (back for a
// negative UNDOS, forward for a positive one) without changing it, passes
// over the menus named in SKIP_MENUES, then emits CALL_EVENTS.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/menu/gui_menu_link.h"

namespace Orvo {

class GUIMenuLinkNUndo : public GUIMenuLinkN {
public:
    void readConfig(XMLNode& node) override;
    // A skip menu at either end of the history (or UNDOS 0) ends the
    // stepping there and stays active: the step would not move.
    bool execute() override;

    int32_t getUndos() const { return undos; }
    const std::vector<std::wstring>& getSkipNames() const { return skipNames; }

private:
    int32_t undos = -1;
    std::vector<std::wstring> skipNames;
};

}  // namespace Orvo
