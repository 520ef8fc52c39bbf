// The menu manager: loading the menus file, switching and history, candidate
// links and the dispatch of keys and clicks.
#include "engine/gui/menu/gui_menu_manager.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_event.h"
#include "engine/gui/menu/gui_menu_link.h"
#include "engine/gui/menu/gui_menu_link_factory.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

// Owns the loaded menus, links and events, keeps the active menu and a history of switches, and
// passes key presses and clicks on to links. load builds everything in a fixed order and then
// connects the windows' clicks. Input goes through dispatch, which gathers the links of the open
// menus, tests them and fires those that match. The active menu carries a reference of its own,
// while the history holds plain pointers to menus that the menu list keeps alive.
std::unique_ptr<GUIMenuManagerN>& menuManagerSlot() {
    static std::unique_ptr<GUIMenuManagerN> instance;
    return instance;
}

// index + steps kept within [0, count - 1] without overflowing on extreme
// step counts; count must be positive.
int32_t menuClampIndex(int32_t index, int32_t steps, size_t count) {
    // The sum is formed in 64 bits. With index 2 and count 4, a step of -5 gives -3 and is clamped
    // to 0, and the largest 32-bit step is clamped to 3.
    const int64_t last = static_cast<int64_t>(count) - 1;
    return static_cast<int32_t>(std::clamp(static_cast<int64_t>(index) + steps, int64_t{0}, last));
}

}  // namespace

GUIMenuManagerN* GUIMenuManagerN::getInstance() {
    auto& slot = menuManagerSlot();
    if (!slot) slot.reset(new GUIMenuManagerN());
    return slot.get();
}

GUIMenuManagerN* GUIMenuManagerN::peekInstance() { return menuManagerSlot().get(); }

void GUIMenuManagerN::resetForTests() { menuManagerSlot().reset(); }

// Keys are connected for the manager's whole life; clicks follow in load, once there are windows.
GUIMenuManagerN::GUIMenuManagerN() {
    namesChanged();
    DirectInputInterface::getDirectInputState().keyState.onKeyPressed.connect(this, &GUIMenuManagerN::onKey);
}

GUIMenuManagerN::~GUIMenuManagerN() {
    // Disconnected first, so that no signal reaches a manager whose menus are already being
    // released.
    disconnect_all();
    // This is the extra reference from setActiveMenu; the one held by the menu list is released
    // separately below.
    if (activeMenu != nullptr) activeMenu->release();
    activeMenu = nullptr;
    history.clear();
    for (GUIMenuN* menu : menus) menu->release();
    for (GUIMenuLinkN* link : links) link->release();
    for (GUIMenuEventN* event : events) event->release();
}

// Used for the manager's links and for the inline links of menus alike. The new link's single
// reference passes to the caller.
GUIMenuLinkN* GUIMenuManagerN::createLink(XMLNode& node) {
    GUIMenuLinkN* link = createGUIMenuLink(node);
    link->readConfig(node);
    return link;
}

bool GUIMenuManagerN::loadFile(const std::wstring& path) {
    XMLNode root;
    if (!loadConfig(root, path, CONFIG_SOURCE_FILE)) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR, L"Menus file \"" + path + L"\" cannot be read; no menus loaded");
        return false;
    }
    load(root);
    return true;
}

void GUIMenuManagerN::load(XMLNode& node) {
    GUISystem* gui = GUISystem::getInstance();
    // The GUI descriptions are loaded before any menu, because a menu looks up its linked windows
    // while it is constructed. One that cannot be read is logged and the rest still loads.
    for (const auto& child : node.children) {
        if (child->name != L"GUI") continue;
        const XMLAttribute* file = child->findAttribute(L"FILE");
        if (file == nullptr) continue;
        XMLNode description;
        if (loadConfig(description, file->getValue(), CONFIG_SOURCE_FILE)) {
            gui->load(description);
        } else {
            logMessage(LOG_PRIORITY_NOTICE, LOG_KIND_WARNING,
                       L"GUI description \"" + file->getValue() + L"\" named by the menus cannot be read");
        }
    }

    if (XMLNode* graph = node.getChild(L"GUIMENUS")) {
        // Only the menus of this call are activated and bound below; a further load leaves the
        // earlier ones out of that pass.
        std::vector<GUIMenuN*> added;
        for (const auto& child : graph->children) {
            if (child->name != L"GUIMENU") continue;
            auto* menu = new GUIMenuN(*child);
            menu->nameChanged.connect(this, &GUIMenuManagerN::onMenuRenamed);
            menus.push_back(menu);
            namesChanged();
            added.push_back(menu);
        }
        for (const auto& child : graph->children) {
            if (child->name == L"GUIMENULINK") links.push_back(createLink(*child));
        }
        for (const auto& child : graph->children) {
            if (child->name == L"GUIEVENT") events.push_back(new GUIMenuEventN(*child));
        }
        for (GUIMenuN* menu : added) {
            // Waits until all links and events exist, since activation may fire them. The flag is
            // read when the menu's turn comes, so a menu closed by the activation of an earlier
            // one stays closed. Calling activate directly leaves the active menu and the history
            // unchanged.
            if (menu->isActive()) menu->activate(0.0);
            for (GUIMenuLinkN* link : menu->getLinks()) link->bindWindows();
        }
        // Goes through activateMenu, so unlike the menus above the start menu becomes the active
        // one.
        if (const XMLAttribute* name = graph->findAttribute(L"ACTIVE_MENU")) {
            if (GUIMenuN* menu = findMenu(name->getValue())) activateMenu(*menu, 0.0);
        }
        if (const XMLAttribute* startSpeed = graph->findAttribute(L"DEACTIVATE_ACTIVATE_START_SPEED")) {
            if (activeMenu != nullptr) {
                const double speed = startSpeed->getFloat();
                // Jumps the windows to the off-goal first, so that the activation after it has a
                // visible way to blend. Both calls bypass activateMenu and therefore add nothing
                // to the history.
                activeMenu->deactivate(0.0);
                activeMenu->activate(speed < 0.0 ? activeMenu->getSpeed() : speed);
            }
        }
    }
    noteMenusChanged();
    connectWindowClicks();
}

void GUIMenuManagerN::connectWindowClicks() {
    GUIWindowList windows;
    GUISystem::getInstance()->getAllWindows(windows);
    for (GUIWindow* window : windows) {
        // Disconnecting first keeps a single connection per window when load runs again; otherwise
        // one click would be dispatched several times.
        window->leftClicked.disconnect(this);
        window->rightClicked.disconnect(this);
        window->leftClicked.connect(this, &GUIMenuManagerN::onLeftClick);
        window->rightClicked.connect(this, &GUIMenuManagerN::onRightClick);
    }
}

void GUIMenuManagerN::namesChanged() {
    // Counted over every manager of the process: a kept look-up of a
    // manager that is gone never passes for one of a later manager.
    static uint64_t stamps = 0;
    namesStamp = ++stamps;
    menuIndexValid = false;
}

// The index is rebuilt at the first look-up after namesChanged, so adding many menus in a row
// costs one rebuild. Code that adds a menu must call namesChanged, or the menu is not found.
GUIMenuN* GUIMenuManagerN::findMenu(std::wstring_view name) const {
    if (!menuIndexValid) {
        menuIndex.clear();
        // The first of equal names wins, as in a walk of the list.
        for (GUIMenuN* menu : menus) {
            if (menu != nullptr) menuIndex.try_emplace(menu->getName(), menu);
        }
        menuIndexValid = true;
    }
    const auto found = menuIndex.find(name);
    return found != menuIndex.end() ? found->second : nullptr;
}

GUIMenuLinkN* GUIMenuManagerN::findLink(const std::wstring& name) const { return findByName(links, name); }

GUIMenuEventN* GUIMenuManagerN::findEvent(const std::wstring& name) const { return findByName(events, name); }

// One common bit is enough: ID 6 matches mask 2, while ID 0 matches no mask at all.
std::vector<GUIMenuN*> GUIMenuManagerN::getMenusByMask(uint32_t mask) const {
    std::vector<GUIMenuN*> result;
    if (mask == 0) return result;
    for (GUIMenuN* menu : menus) {
        if ((menu->getMenuId() & mask) != 0) result.push_back(menu);
    }
    return result;
}

// Does not release the menu it replaces. The caller must keep that pointer and release it when the
// switch is done.
void GUIMenuManagerN::setActiveMenu(GUIMenuN* menu) {
    if (menu != nullptr) menu->addRef();
    activeMenu = menu;
    noteMenusChanged();
}

bool GUIMenuManagerN::activateMenu(GUIMenuN& menu, double speed) {
    GUIMenuN* previous = activeMenu;
    setActiveMenu(&menu);
    menu.activate(speed < 0.0 ? menu.getSpeed() : speed);
    // Activating the active menu again adds no entry. Otherwise everything after the current
    // position is cut off: with {A, B, C} at index 1, activating D moves the index to 2, shortens
    // the list to {A, B} and appends D.
    if (&menu != previous) {
        ++historyIndex;
        history.resize(static_cast<size_t>(historyIndex));
        history.push_back(&menu);
    }
    menuChanged(menu, previous);
    // Released last, because menuChanged still receives the previous menu.
    if (previous != nullptr) previous->release();
    return activeMenu != nullptr;
}

bool GUIMenuManagerN::activateMenuByName(const std::wstring& name, double speed) {
    GUIMenuN* menu = findMenu(name);
    return menu != nullptr && activateMenu(*menu, speed);
}

GUIMenuN* GUIMenuManagerN::stepHistory(int32_t steps, double speed) {
    // Before the first switch there is nothing to step to.
    if (history.empty()) return activeMenu;
    // Only the position moves and the list stays whole, so one can step forward again. With {A, B,
    // C} at index 2, -1 leads to B and -9 to A. A step that stays on the same entry still
    // activates its menu again.
    historyIndex = menuClampIndex(historyIndex, steps, history.size());
    GUIMenuN* previous = activeMenu;
    GUIMenuN& menu = *history[static_cast<size_t>(historyIndex)];
    setActiveMenu(&menu);
    menu.activate(speed < 0.0 ? menu.getSpeed() : speed);
    menuChanged(menu, previous);
    if (previous != nullptr) previous->release();
    return activeMenu;
}

// Looks without switching. An offset past either end gives the first or last entry; null means the
// history is empty.
GUIMenuN* GUIMenuManagerN::getHistoryMenu(int32_t offset) const {
    if (history.empty()) return nullptr;
    return history[static_cast<size_t>(menuClampIndex(historyIndex, offset, history.size()))];
}

std::vector<GUIMenuLinkN*> GUIMenuManagerN::getCandidateLinks() const {
    std::vector<GUIMenuLinkN*> result;
    if (activeMenu != nullptr) {
        result = activeMenu->getLinks();
        // These links keep the order of the menu's own list, as the sort by priority below is not
        // reached.
        if (activeMenu->useOnlyThisLinks()) return result;
    }
    for (GUIMenuN* menu : menus) {
        if (menu == activeMenu || !menu->isActive()) continue;
        const std::vector<GUIMenuLinkN*> own = menu->getLinks();
        result.insert(result.end(), own.begin(), own.end());
    }
    // The stable sort keeps equal priorities in the order gathered: the active menu's links first,
    // then those of the other open menus in loading order. Priorities 0, 5, 0 become 5 followed by
    // the two zeros in their old order.
    std::stable_sort(result.begin(), result.end(),
                     [](const GUIMenuLinkN* a, const GUIMenuLinkN* b) { return a->getPriority() > b->getPriority(); });
    return result;
}

std::vector<GUIMenuLinkN*> GUIMenuManagerN::getInputLinks() const {
    std::vector<GUIMenuLinkN*> candidates = getCandidateLinks();
    std::vector<GUIMenuLinkN*> allowed;
    bool overlay = false;
    for (GUIMenuN* menu : menus) {
        if (!menu->isActive() || !menu->isModal()) continue;
        overlay = true;
        const std::vector<GUIMenuLinkN*> own = menu->getLinks();
        allowed.insert(allowed.end(), own.begin(), own.end());
    }
    if (!overlay) return candidates;
    if (activeMenu != nullptr) {
        const std::vector<GUIMenuLinkN*> own = activeMenu->getLinks();
        allowed.insert(allowed.end(), own.begin(), own.end());
    }
    // The candidates are filtered, rather than the allowed list returned, so that their order of
    // priority is kept.
    std::erase_if(candidates, [&](const GUIMenuLinkN* link) {
        return std::find(allowed.begin(), allowed.end(), link) == allowed.end();
    });
    return candidates;
}

// Tests every link before firing the first, because an action may switch menus and change the
// conditions of the rest. A link that needs menu B open is therefore not triggered by the same key
// press whose earlier link opens B. A firing that returns true ends the round.
template <class Test>
void GUIMenuManagerN::dispatch(Test test) {
    std::vector<GUIMenuLinkN*> matching;
    for (GUIMenuLinkN* link : getInputLinks()) {
        if (test(*link)) matching.push_back(link);
    }
    for (GUIMenuLinkN* link : matching) {
        if (link->fire()) break;
    }
}

void GUIMenuManagerN::onKey(KeyState& keys, const unsigned char& key) {
    const unsigned char code = key;
    dispatch([&](GUIMenuLinkN& link) { return link.testKeyTrigger(keys, code); });
}

void GUIMenuManagerN::onLeftClick(GUIWindow& window) {
    dispatch([&](GUIMenuLinkN& link) { return link.testLeftClick(window); });
}

void GUIMenuManagerN::onRightClick(GUIWindow& window) {
    dispatch([&](GUIMenuLinkN& link) { return link.testRightClick(window); });
}

void GUIMenuManagerN::update(double dt) {
    // A link's step may open or close menus: the rest of this step goes on
    // with the list it started with, and a step run inside it lists its own.
    if (updating) {
        for (GUIMenuLinkN* link : getCandidateLinks()) link->update(dt);
        return;
    }
    // The list is gathered again only after the menus have changed, not on every step.
    if (updateLinksGeneration != menusGeneration) {
        updateLinks = getCandidateLinks();
        updateLinksGeneration = menusGeneration;
    }
    // While this is set, a nested step leaves updateLinks alone; reassigning it would invalidate
    // the loop below.
    updating = true;
    for (GUIMenuLinkN* link : updateLinks) link->update(dt);
    updating = false;
}

}  // namespace Orvo

// Before the GUI system: the menus hold on to its windows.
ORVO_REGISTER_TEST_RESET(EngineObject, Orvo::GUIMenuManagerN::resetForTests)
