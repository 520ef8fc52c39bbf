/*
 * Steps the menu manager's history by the configured count, then goes on one entry at a time in
 * the same direction while the active menu's name is on the skip list.
 */
#include "engine/gui/menu/links/gui_menu_link_undo.h"

#include <algorithm>

#include "engine/core/xml_node.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"

namespace Orvo {

void GUIMenuLinkNUndo::readConfig(XMLNode& node) {
    GUIMenuLinkN::readConfig(node);
    readAttribute(node, L"UNDOS", undos);
    skipNames = readNames(node, L"SKIP_MENUES");
}

bool GUIMenuLinkNUndo::execute() {
    GUIMenuManagerN* manager = GUIMenuManagerN::getInstance();
    manager->stepHistory(undos, -1.0);
    const int32_t direction = undos < 0 ? -1 : (undos > 0 ? 1 : 0);
    for (;;) {
        const GUIMenuN* reached = manager->getActiveMenu();
        if (reached == nullptr || std::find(skipNames.begin(), skipNames.end(), reached->getName()) == skipNames.end())
            break;
        // Stepping on from an end of the history would land on the same
        // entry again, for ever.
        const int64_t next = int64_t{manager->getHistoryIndex()} + direction;
        // The sum is formed in 64 bits, so it cannot overflow. At index 0 with direction -1, next
        // is -1 and the loop ends there.
        if (direction == 0 || next < 0 || next >= static_cast<int64_t>(manager->getHistory().size())) break;
        manager->stepHistory(direction, -1.0);
    }
    callEvents();
    return breakAfterAktion;
}

}  // namespace Orvo
