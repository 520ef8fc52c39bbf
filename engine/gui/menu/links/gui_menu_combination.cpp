/*
 * Passes its own execution and its timer updates on to the sub-links it owns.
 */
#include "engine/gui/menu/links/gui_menu_combination.h"

#include "engine/core/xml_node.h"
#include "engine/gui/menu/gui_menu_manager.h"

namespace Orvo {

GUIMenuCombinationN::~GUIMenuCombinationN() {
    for (GUIMenuLinkN* link : subLinks) link->release();
}

void GUIMenuCombinationN::readConfig(XMLNode& node) {
    GUIMenuLinkN::readConfig(node);
    for (const auto& child : node.children) {
        if (child->name == L"GUIMENULINK") subLinks.push_back(GUIMenuManagerN::createLink(*child));
    }
}

void GUIMenuCombinationN::update(double dt) {
    GUIMenuLinkN::update(dt);
    for (GUIMenuLinkN* link : subLinks) link->update(dt);
}

bool GUIMenuCombinationN::execute() {
    // Goes through fire, not execute, so that each sub-link's own delay and limit count. Their
    // results are dropped; only this link's breakAfterAktion is returned.
    for (GUIMenuLinkN* link : subLinks) link->fire();
    activateMenus();
    callEvents();
    return breakAfterAktion;
}

}  // namespace Orvo
