// Menus: reading the GUIMENU node, activation with its propagation to other
// menus, deactivation.
#include "engine/gui/menu/gui_menu.h"

#include <algorithm>

#include "engine/core/xml_node.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu_link.h"
#include "engine/gui/menu/gui_menu_link_factory.h"
#include "engine/gui/menu/gui_menu_manager.h"

namespace Orvo {

namespace {

// Builds a menu from its node and switches it on and off. The constructor takes references on the
// linked windows and makes the inline links; other menus and the manager's links are kept as names
// and looked up when needed, so the order in which they are loaded does not matter. activate sets
// goals, blends the windows, closes and opens other menus and then runs links; deactivate touches
// only the menu's own windows. The busy flag is shared by both and makes a nested call on the same
// menu return at once. These two constants are the last resort of pickGoal.
const std::wstring MENU_DEFAULT_ON_GOAL = L"AN";
const std::wstring MENU_DEFAULT_OFF_GOAL = L"AUS";

// A missing child leaves mask and names as they are, so the member defaults stay in force. For
// INVERT_STATE that default has all bits set: a menu without the node closes every menu with a
// non-zero MENU_ID that it does not ignore.
void menuReadState(XMLNode& node, const wchar_t* child, uint32_t& mask, std::vector<std::wstring>& names) {
    const XMLNode* list = node.getChild(child);
    if (list == nullptr) return;
    readAttribute(*list, L"ID_MASK", mask);
    names = GUIMenuLinkN::readNames(node, child);
}

// The fallback replaces only a missing attribute; one that is present is taken as it stands, even
// when its text is empty.
std::wstring menuAttributeText(const XMLNode& node, const wchar_t* key, const std::wstring& fallback) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getValue().str() : fallback;
}

// The j-th flag is the j-th free value of the list's first child of that
// name; missing values are false.
std::vector<bool> menuReadFlags(const XMLNode* list, const wchar_t* child, size_t count) {
    // With count 3 and the single value true the result is {true, false, false}; values beyond
    // count are not read.
    std::vector<bool> flags(count, false);
    const XMLNode* values = list ? list->getChild(child) : nullptr;
    if (values == nullptr) return flags;
    for (uint32_t j = 0; j < values->getValueCount() && j < count; ++j) flags[j] = values->getValue(j)->getBool();
    return flags;
}

}  // namespace

GUIMenuN::GUIMenuN(XMLNode& node) : NamedObject(node) {
    readAttribute(node, L"MENU_ID", menuId);
    if (const XMLAttribute* attribute = node.findAttribute(L"SPEED")) speed = attribute->getDouble();
    // This only records the flag and blends nothing. The manager calls activate for such menus
    // once the links and events exist, and activate does not skip a menu that is already marked
    // active.
    readAttributeFlag(node, L"ACTIVE", active);
    activateGoal = menuAttributeText(node, L"ACTIVATE_GOAL", activateGoal);
    deactivateGoal = menuAttributeText(node, L"DEACTIVATE_GOAL", deactivateGoal);
    // Copied only after both configured goals are read, so the goals in force start out equal to
    // them until another menu overrides them.
    activateGoalInForce = activateGoal;
    deactivateGoalInForce = deactivateGoal;
    readAttributeFlag(node, L"USE_ONLY_THIS_LINKS", useOnlyThisLinksFlag);
    onActivateLink = menuAttributeText(node, L"ON_ACTIVATE_LINK", L"");

    readLinkedWindows(node);
    menuReadState(node, L"INVERT_STATE", invertMask, invertNames);
    menuReadState(node, L"SAME_STATE", sameMask, sameNames);
    menuReadState(node, L"IGNORE_STATE", ignoreMask, ignoreNames);
    linkNames = GUIMenuLinkN::readNames(node, L"GUIMENULINKS");

    for (const auto& child : node.children) {
        if (child->name == L"GUIMENULINK") {
            inlineLinks.push_back(GUIMenuManagerN::createLink(*child));
        } else if (child->name == L"USE_ACTIVATE_GOAL" || child->name == L"USE_DEACTIVATE_GOAL") {
            // The target menu may come later in the file and not exist yet, so its name is stored
            // and resolved at each activation.
            GoalOverride entry{menuAttributeText(*child, L"MENU", L""), menuAttributeText(*child, L"GOAL", L"")};
            (child->name == L"USE_ACTIVATE_GOAL" ? activateOverrides : deactivateOverrides).push_back(std::move(entry));
        }
    }
}

// Gives back the references taken in readLinkedWindows and those that came with createLink. Links
// named by GUIMENULINKS belong to the manager and are not released here.
GUIMenuN::~GUIMenuN() {
    for (GUIWindow* window : linkedWindows) window->release();
    for (GUIMenuLinkN* link : inlineLinks) link->release();
}

void GUIMenuN::readLinkedWindows(XMLNode& node) {
    const XMLNode* list = node.getChild(L"LINKED_GUI_WINDOWS");
    if (list == nullptr) return;
    GUISystem* gui = GUISystem::getInstance();
    for (uint32_t i = 0; i < list->getValueCount(); ++i) {
        GUIWindow* window = gui->findWindow(list->getValue(i)->getValue());
        if (window == nullptr) continue;
        window->addRef();
        linkedWindows.push_back(window);
    }
    ignoreOnActivate = menuReadFlags(list, L"IGNORE_ON_ACTIVATE", linkedWindows.size());
    ignoreOnDeactivate = menuReadFlags(list, L"IGNORE_ON_DEACTIVATE", linkedWindows.size());
}

// Names are resolved on every call because the manager loads its links after its menus. The
// returned pointers carry no references of their own.
std::vector<GUIMenuLinkN*> GUIMenuN::getLinks() const {
    std::vector<GUIMenuLinkN*> result = inlineLinks;
    if (GUIMenuManagerN* manager = GUIMenuManagerN::peekInstance()) {
        for (const std::wstring& name : linkNames) {
            if (GUIMenuLinkN* link = manager->findLink(name)) result.push_back(link);
        }
    }
    return result;
}

// The manager is searched by name alone, so ON_ACTIVATE_LINK can name a manager link that this
// menu does not list in GUIMENULINKS.
GUIMenuLinkN* GUIMenuN::findLink(const std::wstring& name) const {
    if (GUIMenuLinkN* link = findByName(inlineLinks, name)) return link;
    GUIMenuManagerN* manager = GUIMenuManagerN::peekInstance();
    return manager ? manager->findLink(name) : nullptr;
}

// The goal stays until the next override of this menu; neither activate nor deactivate resets it.
void GUIMenuN::overrideActivateGoal(const std::wstring& goal) {
    activateGoalInForce = goal.empty() ? activateGoal : goal;
}

void GUIMenuN::overrideDeactivateGoal(const std::wstring& goal) {
    deactivateGoalInForce = goal.empty() ? deactivateGoal : goal;
}

// A menu matched by both the mask and a name is in the result twice.
std::vector<GUIMenuN*> GUIMenuN::collectMenus(uint32_t mask, const std::vector<std::wstring>& names) {
    GUIMenuManagerN* manager = GUIMenuManagerN::getInstance();
    std::vector<GUIMenuN*> result = manager->getMenusByMask(mask);
    for (const std::wstring& name : names) {
        if (GUIMenuN* menu = manager->findMenu(name)) result.push_back(menu);
    }
    return result;
}

// Returns a reference to one of its arguments, so they must outlive the use of the result. The
// fallback is handed back without asking the window whether it has that goal.
const std::wstring& GUIMenuN::pickGoal(GUIWindow& window, const std::wstring& inForce, const std::wstring& configured,
                                       const std::wstring& fallback) {
    if (window.hasAnimationGoal(inForce)) return inForce;
    if (window.hasAnimationGoal(configured)) return configured;
    return fallback;
}

void GUIMenuN::activate(double blendSpeed) {
    // If A and B name each other in SAME_STATE, A activates B and B's call back to A ends here.
    // The same test in deactivate keeps A open when B's INVERT_STATE matches it meanwhile.
    if (busy) return;
    busy = true;
    active = true;
    // Held for the whole activation: a link fired below may not take the
    // menu away under it.
    addRef();

    GUIMenuManagerN* manager = GUIMenuManagerN::getInstance();
    manager->noteMenusChanged();
    // Overrides come before any blend: one that names this menu already applies to the windows
    // below, and a menu closed further down fades to the off-goal just set for it.
    for (const GoalOverride& entry : activateOverrides) {
        if (GUIMenuN* menu = manager->findMenu(entry.first)) menu->overrideActivateGoal(entry.second);
    }
    for (const GoalOverride& entry : deactivateOverrides) {
        if (GUIMenuN* menu = manager->findMenu(entry.first)) menu->overrideDeactivateGoal(entry.second);
    }
    for (size_t i = 0; i < linkedWindows.size(); ++i) {
        if (ignoreOnActivate[i]) continue;
        GUIWindow& window = *linkedWindows[i];
        window.blendToGoal(pickGoal(window, activateGoalInForce, activateGoal, MENU_DEFAULT_ON_GOAL), blendSpeed,
                           false);
    }
    // Every linked window is marked, including those whose blend was skipped by
    // IGNORE_ON_ACTIVATE.
    if (modal) {
        for (GUIWindow* window : linkedWindows) window->setModal(true);
    }

    // The exemption covers both lists below. This menu is left out as well, since its own ID may
    // match its masks.
    const std::vector<GUIMenuN*> ignored = collectMenus(ignoreMask, ignoreNames);
    const auto switchable = [&](const GUIMenuN* menu) {
        return menu != this && std::find(ignored.begin(), ignored.end(), menu) == ignored.end();
    };
    // Closing comes before opening, so a menu on both lists ends up active. With the invert mask
    // at all bits, same mask 4 and ignore mask 2, a menu with ID 1 is closed, ID 2 is left alone,
    // and ID 4 is closed and then opened.
    for (GUIMenuN* menu : collectMenus(invertMask, invertNames)) {
        if (switchable(menu)) menu->deactivate(blendSpeed);
    }
    for (GUIMenuN* menu : collectMenus(sameMask, sameNames)) {
        if (switchable(menu)) menu->activate(blendSpeed);
    }

    // Links are told only now, when the other menus have already switched. ON_ACTIVATE_LINK is
    // then fired directly, without testing its trigger or conditions.
    for (GUIMenuLinkN* link : getLinks()) link->onMenuActivated();
    if (!onActivateLink.empty()) {
        if (GUIMenuLinkN* link = findLink(onActivateLink)) link->fire();
    }
    // The flag is cleared before the reference is given up, because release may destroy the menu
    // and no member may be touched after it.
    busy = false;
    release();
}

void GUIMenuN::setModal(bool on) {
    modal = on;
    if (!active) return;
    for (GUIWindow* window : linkedWindows) window->setModal(on);
}

// Closing does not spread: no other menu is switched and no link is told or fired, so no extra
// reference is held here. The manager is only peeked at, so closing a menu does not create one.
void GUIMenuN::deactivate(double blendSpeed) {
    if (busy) return;
    busy = true;
    active = false;
    if (GUIMenuManagerN* manager = GUIMenuManagerN::peekInstance()) manager->noteMenusChanged();
    // The overlay lets the input go at once, while its windows still fade.
    if (modal) {
        for (GUIWindow* window : linkedWindows) window->setModal(false);
    }
    for (size_t i = 0; i < linkedWindows.size(); ++i) {
        if (ignoreOnDeactivate[i]) continue;
        GUIWindow& window = *linkedWindows[i];
        window.blendToGoal(pickGoal(window, deactivateGoalInForce, deactivateGoal, MENU_DEFAULT_OFF_GOAL), blendSpeed,
                           false);
    }
    busy = false;
}

}  // namespace Orvo
