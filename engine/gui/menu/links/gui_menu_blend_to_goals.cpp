/*
 * Sends named windows to named goals when the link executes. readConfig turns each BLENDGOAL child
 * into an entry; execute looks the window up afresh by name each time, and the position kept in
 * the entry between executions is where a toggling entry goes on.
 */
#include "engine/gui/menu/links/gui_menu_blend_to_goals.h"

#include <algorithm>

#include "engine/core/xml_node.h"
#include "engine/gui/gui_animations_goal.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"

namespace Orvo {

void GUIMenuBlendToGoalsN::readConfig(XMLNode& node) {
    GUIMenuLinkN::readConfig(node);
    for (const auto& child : node.children) {
        if (child->name != L"BLENDGOAL") continue;
        GUIMenuBlendEntry entry;
        if (const XMLAttribute* window = child->findAttribute(L"GUIWINDOW")) entry.windowName = window->getValue();
        // The attribute's goal goes in before the child's values, so it is the one used without
        // TOGGLE, where position stays 0.
        if (const XMLAttribute* goal = child->findAttribute(L"BLENDGOAL")) entry.goals.push_back(goal->getValue());
        for (uint32_t i = 0; i < child->getValueCount(); ++i) entry.goals.push_back(child->getValue(i)->getValue());
        if (const XMLAttribute* speed = child->findAttribute(L"SPEED")) entry.speed = speed->getDouble();
        readAttributeFlag(*child, L"TOGGLE", entry.toggle);
        entries.push_back(std::move(entry));
    }
}

bool GUIMenuBlendToGoalsN::execute() {
    GUISystem* gui = GUISystem::peekInstance();
    for (GUIMenuBlendEntry& entry : entries) {
        if (entry.goals.empty()) continue;
        const auto count = static_cast<uint32_t>(entry.goals.size());
        if (GUIWindow* window = gui ? gui->findWindow(entry.windowName) : nullptr) {
            // The window's current goal outranks the stored position: with goals A, B, C and the
            // window at B, position becomes (1 + 1) % 3 = 2, so C is next.
            if (entry.toggle) {
                const auto at = std::find(entry.goals.begin(), entry.goals.end(), window->getCurrentGoal().getName());
                if (at != entry.goals.end())
                    entry.position = (static_cast<uint32_t>(at - entry.goals.begin()) + 1) % count;
            }
            window->blendToGoal(entry.goals[entry.position % count], entry.speed, false);
        }
        // Moves on even when the window was not found.
        if (entry.toggle) entry.position = (entry.position + 1) % count;
    }
    return breakAfterAktion;
}

}  // namespace Orvo
