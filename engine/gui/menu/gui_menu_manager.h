#pragma once
// The owner of the menu graph read from the menus file: every menu, the
// links and events defined under GUIMENUS, the active menu and the browsing
// history. It turns key presses and window clicks into link firings,
// advances the links' wait timers once per frame and reports every menu
// switch through menuChanged.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/sigslot.h"

namespace Orvo {

class GUIMenuEventN;
class GUIMenuLinkN;
class GUIMenuN;
class GUIWindow;
class KeyState;
class NamedObject;
class XMLNode;

class GUIMenuManagerN : public sigslot::has_slots<sigslot::single_threaded> {
public:
    // Constructed on the first call; construction connects onKey to the
    // keyboard's key-pressed signal.
    static GUIMenuManagerN* getInstance();
    // The instance when one exists.
    static GUIMenuManagerN* peekInstance();
    // Destroys the instance; the next getInstance builds a fresh one. Tests.
    static void resetForTests();

    GUIMenuManagerN(const GUIMenuManagerN&) = delete;
    GUIMenuManagerN& operator=(const GUIMenuManagerN&) = delete;
    ~GUIMenuManagerN() override;

    // (new active menu, previous active menu or null), after every switch.
    sigslot::signal2<GUIMenuN&, GUIMenuN*> menuChanged;

    // Reads a menus description: its GUI files first, then the menus, links
    // and events of its first GUIMENUS, the menus marked ACTIVE, ACTIVE_MENU,
    // DEACTIVATE_ACTIVATE_START_SPEED; last it connects every window's
    // clicks (once each, however often load runs). Each call appends.
    void load(XMLNode& node);
    // Reads the file through the default search order and loads it; false,
    // with a log line, when the file cannot be read.
    bool loadFile(const std::wstring& path = L"data\\GUI\\menus.mnu");

    // The first of the manager's own entries with exactly that name, or
    // null; findLink knows only the links defined under GUIMENUS. Menus
    // are found through an index by name, made again after a load or a
    // menu's renaming: the game asks for menus by name at every update.
    GUIMenuN* findMenu(std::wstring_view name) const;
    GUIMenuLinkN* findLink(const std::wstring& name) const;
    GUIMenuEventN* findEvent(const std::wstring& name) const;
    // Every menu, in list order, whose MENU_ID shares a bit with the mask.
    std::vector<GUIMenuN*> getMenusByMask(uint32_t mask) const;

    GUIMenuN* getActiveMenu() const { return activeMenu; }
    // Activates the menu (a negative speed stands for its own SPEED) and
    // emits menuChanged; a menu other than the active one also cuts the
    // history behind the current entry and appends itself. True when a
    // menu is active afterwards.
    bool activateMenu(GUIMenuN& menu, double speed);
    // False, doing nothing, when no menu has the name.
    bool activateMenuByName(const std::wstring& name, double speed);
    // Moves the history index by steps (clamped to the list) and activates
    // that entry, emitting menuChanged; the history stays as it is. With an
    // empty history nothing happens. Returns the active menu.
    GUIMenuN* stepHistory(int32_t steps, double speed);
    // The entry at the clamped position index + offset; null with an empty
    // history.
    GUIMenuN* getHistoryMenu(int32_t offset) const;
    int32_t getHistoryIndex() const { return historyIndex; }
    const std::vector<GUIMenuN*>& getHistory() const { return history; }

    // The links that may fire now: the active menu's first, then those of
    // the other active menus, stably sorted by PRIORITY (unsigned, highest
    // first); only the active menu's, unsorted, with its
    // USE_ONLY_THIS_LINKS.
    std::vector<GUIMenuLinkN*> getCandidateLinks() const;
    // The candidates that keys and clicks may fire: while a modal menu is
    // active only the links of the active menu and of the active modal
    // menus, in candidate order (the menus under the overlay take no input);
    // otherwise every candidate.
    std::vector<GUIMenuLinkN*> getInputLinks() const;

    // Input slots: every candidate's trigger is tested before any fires;
    // the matching links then fire in order until one asks to stop.
    void onKey(KeyState& keys, const unsigned char& key);
    void onLeftClick(GUIWindow& window);
    void onRightClick(GUIWindow& window);

    // Advances the candidate links' wait timers. The candidates are listed
    // again only after a menu opened or closed (noteMenusChanged) or a load.
    void update(double dt);
    // A menu opened or closed: the candidates change.
    void noteMenusChanged() { ++menusGeneration; }
    // Moves on whenever a look-up by name might find another menu (a load,
    // a renaming); no two managers, even one made after another is gone,
    // share a value.
    uint64_t getNamesStamp() const { return namesStamp; }

    // A new link of the kind the node's TYPE names, already read.
    static GUIMenuLinkN* createLink(XMLNode& node);

    const std::vector<GUIMenuN*>& getMenus() const { return menus; }
    const std::vector<GUIMenuLinkN*>& getLinks() const { return links; }
    const std::vector<GUIMenuEventN*>& getEvents() const { return events; }

protected:
    GUIMenuManagerN();

private:
    template <class Test>
    void dispatch(Test test);
    void connectWindowClicks();
    void setActiveMenu(GUIMenuN* menu);
    void onMenuRenamed(NamedObject*, const std::wstring&, const std::wstring&) { namesChanged(); }
    void namesChanged();

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::wstring_view name) const noexcept { return std::hash<std::wstring_view>{}(name); }
    };

    std::vector<GUIMenuN*> menus;
    std::vector<GUIMenuLinkN*> links;
    std::vector<GUIMenuEventN*> events;
    GUIMenuN* activeMenu = nullptr;
    int32_t historyIndex = -1;
    // Entries hold no reference: every menu lives as long as the manager.
    std::vector<GUIMenuN*> history;
    // The candidates update steps, listed at the generation they were made
    // for; every menu and link lives as long as the manager.
    uint64_t menusGeneration = 0;
    uint64_t updateLinksGeneration = UINT64_MAX;
    std::vector<GUIMenuLinkN*> updateLinks;
    bool updating = false;
    // Each name's first menu in list order; made when first asked for after
    // a load or a renaming.
    mutable std::unordered_map<std::wstring, GUIMenuN*, NameHash, std::equal_to<>> menuIndex;
    mutable bool menuIndexValid = false;
    uint64_t namesStamp = 0;
};

// A look-up of a menu by a fixed name, kept while the manager's names
// stand: for names asked for at every update.
class KeptMenu {
public:
    explicit KeptMenu(const wchar_t* name) : name(name) {}
    // The manager's first menu of that name, or null (also without a
    // manager).
    GUIMenuN* find(const GUIMenuManagerN* manager) {
        if (manager == nullptr) return nullptr;
        if (manager->getNamesStamp() != stamp) {
            menu = manager->findMenu(name);
            stamp = manager->getNamesStamp();
        }
        return menu;
    }

private:
    const wchar_t* name;
    uint64_t stamp = 0;
    GUIMenuN* menu = nullptr;
};

}  // namespace Orvo
