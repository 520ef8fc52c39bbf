/*
 * Simulates mouse clicks on windows listed by name. readConfig reads the two name lists and the
 * bounded round count; execute goes through both lists once a round, and createClickOn looks the
 * window up again for every click, since an earlier one may have changed the window tree.
 */
#include "engine/gui/menu/links/gui_menu_create_click.h"

#include <string>

#include "engine/core/logger.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/runtime/input/mouse_state.h"

namespace Orvo {

namespace {

// Does nothing without a GUI system or when no window has the name.
void createClickOn(const std::wstring& name, bool left) {
    GUISystem* gui = GUISystem::peekInstance();
    if (gui == nullptr) return;
    // What the click sets off may take the window out of the tree.
    Ref<GUIWindow> window(gui->findWindow(name));
    if (!window) return;
    MouseState noMouse;
    if (left) {
        window->leftButtonDown(noMouse);
        window->leftButtonUp(noMouse);
    } else {
        window->rightButtonDown(noMouse);
        window->rightButtonUp(noMouse);
    }
}

}  // namespace

void GUIMenuCreateClickN::readConfig(XMLNode& node) {
    GUIMenuLinkN::readConfig(node);
    leftClickWindows = readNames(node, L"CREATE_LCLICK");
    rightClickWindows = readNames(node, L"CREATE_RCLICK");
    readAttribute(node, L"N_TIMES", times);
    if (times > MAX_TIMES) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                   L"Menu link " + getName() + L": N_TIMES " + std::to_wstring(times) + L" is too large, " +
                       std::to_wstring(MAX_TIMES) + L" used\n");
        times = MAX_TIMES;
    }
}

bool GUIMenuCreateClickN::execute() {
    // With left windows A and B, right window C and N_TIMES 2 the order is A, B, C, A, B, C;
    // N_TIMES 0 clicks nothing.
    for (uint32_t round = 0; round < times; ++round) {
        for (const std::wstring& name : leftClickWindows) createClickOn(name, true);
        for (const std::wstring& name : rightClickWindows) createClickOn(name, false);
    }
    return breakAfterAktion;
}

}  // namespace Orvo
