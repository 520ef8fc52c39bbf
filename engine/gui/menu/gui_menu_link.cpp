// The plain menu link: reading, trigger tests, conditions, delays and the
// base action.
#include "engine/gui/menu/gui_menu_link.h"

#include <algorithm>

#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_event.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/runtime/input/key_state.h"
#include "engine/runtime/input/tastatur_layout.h"
#include "engine/runtime/input/tastatur_layout_manager.h"

namespace Orvo {

namespace {

// Decides whether a key press or click triggers a link and carries out its action, at once or
// after a delay. readConfig stores triggers, conditions and targets; the trigger tests end in
// testConditions; fire and the timers run down by update both reach execute through
// executeGuarded. Menus, windows and events are kept as names and looked up at each use, so they
// may be loaded after the link and unknown ones are passed over.
void menuLinkReadMask(const XMLNode& node, const wchar_t* child, uint32_t& mask, std::vector<std::wstring>& names) {
    const XMLNode* list = node.getChild(child);
    if (list == nullptr) return;
    readAttribute(*list, L"ID_MASK", mask);
    names = GUIMenuLinkN::readNames(node, child);
}

// The label a name stands for: the window itself when it is a label, a
// button's label, else null.
GUILabel* menuLinkFindLabel(const std::wstring& name) {
    GUISystem* gui = GUISystem::peekInstance();
    GUIWindow* window = gui ? gui->findWindow(name) : nullptr;
    if (window == nullptr) return nullptr;
    if (auto* label = dynamic_cast<GUILabel*>(window)) return label;
    if (auto* button = dynamic_cast<GUIButton*>(window)) return button->getLabel();
    return nullptr;
}

}  // namespace

GUIMenuLinkN::GUIMenuLinkN() = default;

GUIMenuLinkN::~GUIMenuLinkN() = default;

std::vector<std::wstring> GUIMenuLinkN::readNames(const XMLNode& node, const wchar_t* child) {
    std::vector<std::wstring> names;
    const XMLNode* list = node.getChild(child);
    if (list == nullptr) return names;
    for (uint32_t i = 0; i < list->getValueCount(); ++i) names.push_back(list->getValue(i)->getValue());
    return names;
}

void GUIMenuLinkN::readConfig(XMLNode& node) {
    NamedObject::readConfig(node);
    readAttributeFlag(node, L"BREAK_AFTER_AKTION", breakAfterAktion);
    readAttribute(node, L"PRIORITY", priority);
    readAttributeFlag(node, L"CONTINUOUS_KEY_TRIGGER", continuousKeyTrigger);
    readAttribute(node, L"WAITTIMER", waitTimer);
    readAttribute(node, L"MAX_PARALLEL", maxParallel);
    menuLinkReadMask(node, L"CAN_TRIGGER_IF_ACTIVE", canMask, canNames);
    menuLinkReadMask(node, L"CANT_TRIGGER_IF_ACTIVE", cantMask, cantNames);

    if (const XMLNode* keys = node.getChild(L"TRIGGER_KEYS")) {
        // Key names become codes once, with the layout active during reading; a later change of
        // layout does not alter them.
        const TastaturLayout* layout = TastaturLayoutManager::getInstance().getActiveLayout();
        for (const auto& child : keys->children) {
            if (child->name != L"TRIGGER_KEYCOMBO") continue;
            GUIMenuKeyCombo combo;
            for (uint32_t i = 0; i < child->getValueCount(); ++i) {
                const std::wstring& text = child->getValue(i)->getValue();
                unsigned char code = 0;
                // A value that names no key is kept as a window name for resolveCombo. Without an
                // active layout that happens to every value.
                if (layout != nullptr && layout->findKeyByName(text, code)) {
                    combo.keys.push_back(code);
                } else {
                    combo.names.push_back(text);
                }
            }
            keyCombos.push_back(std::move(combo));
        }
    }
    leftClickIds = readNames(node, L"TRIGGER_WINDOW_LCLICK");
    rightClickIds = readNames(node, L"TRIGGER_WINDOW_RCLICK");
    menusToActivate = readNames(node, L"ACTIVATE_MENUS");
    eventsToCall = readNames(node, L"CALL_EVENTS");
    hoverWindows = readNames(node, L"MOUSE_OVER");
}

// Named labels are looked up anew at each test, so a changed label text or another active layout
// changes the key without reading the link again.
std::vector<unsigned char> GUIMenuLinkN::resolveCombo(const GUIMenuKeyCombo& combo) const {
    std::vector<unsigned char> keys = combo.keys;
    const TastaturLayout* layout = TastaturLayoutManager::getInstance().getActiveLayout();
    for (const std::wstring& name : combo.names) {
        const GUILabel* label = menuLinkFindLabel(name);
        if (label == nullptr || layout == nullptr) continue;
        const std::wstring text = label->getText();
        unsigned char code = 0;
        if (!text.empty() && layout->findKeyByChar(text, code)) keys.push_back(code);
    }
    return keys;
}

// The combination is judged from the key state alone, not from the key that raised the call. The
// first combination that is down decides the result, since the conditions do not depend on which
// one it was.
bool GUIMenuLinkN::testKeyTrigger(KeyState& keys, unsigned char /*key*/) {
    for (const GUIMenuKeyCombo& combo : keyCombos) {
        const std::vector<unsigned char> resolved = resolveCombo(combo);
        if (!keys.isCombinationDown(resolved, true)) continue;
        // While a combination is merely held no key counts as newly pressed, so it is passed over
        // unless CONTINUOUS_KEY_TRIGGER is set.
        if (continuousKeyTrigger || keys.countNewlyPressed(resolved) > 0) return testConditions();
    }
    return false;
}

// Clicks are matched by the window's user ID, whereas MOUSE_OVER looks its windows up by name. An
// empty ID list matches no window.
bool GUIMenuLinkN::testLeftClick(GUIWindow& window) {
    if (std::find(leftClickIds.begin(), leftClickIds.end(), window.getUserId()) == leftClickIds.end()) return false;
    return testConditions();
}

bool GUIMenuLinkN::testRightClick(GUIWindow& window) {
    if (std::find(rightClickIds.begin(), rightClickIds.end(), window.getUserId()) == rightClickIds.end()) return false;
    return testConditions();
}

// All conditions must hold together. A listed name that matches no menu neither blocks nor permits
// the link.
bool GUIMenuLinkN::testConditions() {
    GUIMenuManagerN* manager = GUIMenuManagerN::getInstance();
    for (const std::wstring& name : canNames) {
        const GUIMenuN* menu = manager->findMenu(name);
        if (menu != nullptr && !menu->isActive()) return false;
    }
    for (const std::wstring& name : cantNames) {
        const GUIMenuN* menu = manager->findMenu(name);
        if (menu != nullptr && menu->isActive()) return false;
    }
    // Every menu sharing a bit with the mask must be active: with mask 3, the menus with IDs 1, 2
    // and 3 all have to be open. A mask of 0 selects no menu and demands nothing.
    for (const GUIMenuN* menu : manager->getMenusByMask(canMask)) {
        if (!menu->isActive()) return false;
    }
    for (const GUIMenuN* menu : manager->getMenusByMask(cantMask)) {
        if (menu->isActive()) return false;
    }
    // One hovered window is enough here, unlike the menu lists above. Unknown windows count as not
    // hovered, so a list made up only of those fails.
    if (!hoverWindows.empty()) {
        GUISystem* gui = GUISystem::peekInstance();
        bool hovered = false;
        for (const std::wstring& name : hoverWindows) {
            GUIWindow* window = gui ? gui->findWindow(name) : nullptr;
            if (window != nullptr && window->getInputState().hovered) {
                hovered = true;
                break;
            }
        }
        if (!hovered) return false;
    }
    return true;
}

// The result tells the dispatcher whether to stop and is the same whether the action ran, was
// queued or was dropped. With WAITTIMER 0.5 and MAX_PARALLEL 1, a second firing before the first
// delay ends is dropped.
bool GUIMenuLinkN::fire() {
    // Written as a negated comparison so that a NaN delay also executes at once instead of
    // entering the queue.
    if (!(waitTimer > 0.0f)) {
        executeGuarded();
    } else if (queuedTimers.size() < maxParallel) {
        queuedTimers.push_back(waitTimer);
    }
    return breakAfterAktion;
}

void GUIMenuLinkN::update(double dt) {
    // Only the timers queued before this step run down; executing may queue
    // new ones (a delayed link reached again through a click), so the queue
    // is walked by position.
    size_t pending = queuedTimers.size();
    size_t i = 0;
    // Timers {0.1, 0.5} with dt 0.2: the first ends, is erased and executed, and i stays 0; the
    // second moves to position 0 and drops to 0.3. A delay queued meanwhile lies behind them and
    // waits for the next step. The size is tested too because a nested update may have shortened
    // the queue.
    while (pending > 0 && i < queuedTimers.size()) {
        --pending;
        queuedTimers[i] -= static_cast<float>(dt);
        if (queuedTimers[i] <= 0.0f) {
            // Erased before executing, so the ended delay no longer counts towards MAX_PARALLEL if
            // the action fires this link again.
            queuedTimers.erase(queuedTimers.begin() + static_cast<std::ptrdiff_t>(i));
            executeGuarded();
        } else {
            ++i;
        }
    }
}

// A nested request is dropped, not postponed. fire with a delay can still queue during the action,
// since it gets here only when the timer ends.
void GUIMenuLinkN::executeGuarded() {
    if (executing) return;
    executing = true;
    // The link may be destroyed by what it does only together with its
    // owner, which outlives every dispatch; a reference keeps it safe anyway.
    addRef();
    execute();
    // Reset before release, which may destroy the link.
    executing = false;
    release();
}

void GUIMenuLinkN::activateMenus() {
    GUIMenuManagerN* manager = GUIMenuManagerN::getInstance();
    for (auto it = menusToActivate.rbegin(); it != menusToActivate.rend(); ++it) {
        // For the names {A, B}, B is activated and then A, which also makes A the newest history
        // entry. The speed of -1 makes the manager use each menu's own SPEED.
        if (GUIMenuN* menu = manager->findMenu(*it)) manager->activateMenu(*menu, -1.0);
    }
}

void GUIMenuLinkN::callEvents() {
    GUIMenuManagerN* manager = GUIMenuManagerN::getInstance();
    for (const std::wstring& name : eventsToCall) {
        if (GUIMenuEventN* event = manager->findEvent(name)) event->called(*this);
    }
}

// Events come second, so their handlers find the menus already switched.
bool GUIMenuLinkN::execute() {
    activateMenus();
    callEvents();
    return breakAfterAktion;
}

}  // namespace Orvo
