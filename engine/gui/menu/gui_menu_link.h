#pragma once
// One rule of the menu graph: a trigger (a key combination, or a left or
// right click on a window with a given USER_ID), conditions on which menus
// are active and which windows are hovered, an optional delay with a limit on
// queued firings, and an action. The plain link switches menus
// (ACTIVATE_MENUS) and emits menu events (CALL_EVENTS); the other kinds
// derive from it, read their own keys after the base ones and replace the
// action.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/named_object.h"

namespace Orvo {

class GUIWindow;
class KeyState;
class XMLNode;

// One TRIGGER_KEYCOMBO: the key codes named by the node (DirectInput codes,
// as the key state is indexed) and the values that were no key names; those
// name labels or buttons whose text gives one key each time the combination
// is tested.
struct GUIMenuKeyCombo {
    std::vector<unsigned char> keys;
    std::vector<std::wstring> names;
};

class GUIMenuLinkN : public NamedObject {
public:
    // All defaults; the factory's caller then hands the node to readConfig.
    GUIMenuLinkN();
    ~GUIMenuLinkN() override;

    // The base keys; every kind calls this first and then reads its own.
    void readConfig(XMLNode& node) override;

    // Key combination (exact, with a newly pressed key unless
    // CONTINUOUS_KEY_TRIGGER), then the conditions.
    virtual bool testKeyTrigger(KeyState& keys, unsigned char key);
    // USER_ID of the window in TRIGGER_WINDOW_LCLICK / _RCLICK, then the
    // conditions.
    virtual bool testLeftClick(GUIWindow& window);
    virtual bool testRightClick(GUIWindow& window);
    // Executes at once, or queues a WAITTIMER delay (at most MAX_PARALLEL
    // queued, further firings are dropped). Returns BREAK_AFTER_AKTION.
    virtual bool fire();
    // A menu that lists the link was activated.
    virtual void onMenuActivated() {}
    // Runs the queued delays down, oldest first, executing each that ends.
    virtual void update(double dt);
    // Called once per menu that lists the link, after loading.
    virtual void bindWindows() {}
    // CAN / CANT_TRIGGER_IF_ACTIVE names and masks, then MOUSE_OVER.
    virtual bool testConditions();
    // The action. The base switches to ACTIVATE_MENUS (last name first, so
    // the first stays active) and emits CALL_EVENTS. Returns
    // BREAK_AFTER_AKTION.
    virtual bool execute();

    // The combination's codes followed by the keys of its named labels'
    // first characters in the active keyboard layout.
    std::vector<unsigned char> resolveCombo(const GUIMenuKeyCombo& combo) const;

    uint32_t getPriority() const { return priority; }
    bool getBreakAfterAktion() const { return breakAfterAktion; }
    bool isContinuousKeyTrigger() const { return continuousKeyTrigger; }
    float getWaitTimer() const { return waitTimer; }
    uint32_t getMaxParallel() const { return maxParallel; }
    const std::vector<float>& getQueuedTimers() const { return queuedTimers; }
    const std::vector<GUIMenuKeyCombo>& getKeyCombos() const { return keyCombos; }
    const std::vector<std::wstring>& getMenusToActivate() const { return menusToActivate; }
    const std::vector<std::wstring>& getEventsToCall() const { return eventsToCall; }
    // True while execute runs for this link.
    bool isExecuting() const { return executing; }

    // The free values of the node's first child named child, in order
    // (empty without such a child); the kinds read their name lists so.
    static std::vector<std::wstring> readNames(const XMLNode& node, const wchar_t* child);

protected:
    // The base action's two steps, for kinds that keep them after their own.
    void activateMenus();
    void callEvents();
    // execute() behind the guard that refuses to run it again while it
    // already runs for this link (a synthesised click that reaches the link
    // that made it would otherwise recurse without end). fire() and the
    // timers use it.
    void executeGuarded();

    std::vector<std::wstring> canNames;
    uint32_t canMask = 0;
    std::vector<std::wstring> cantNames;
    uint32_t cantMask = 0;
    std::vector<GUIMenuKeyCombo> keyCombos;
    std::vector<std::wstring> leftClickIds;
    std::vector<std::wstring> rightClickIds;
    std::vector<std::wstring> menusToActivate;
    std::vector<std::wstring> hoverWindows;
    bool breakAfterAktion = true;
    std::vector<std::wstring> eventsToCall;
    bool continuousKeyTrigger = false;
    uint32_t priority = 0;
    uint32_t maxParallel = 4294967295u;
    float waitTimer = 0.0f;
    std::vector<float> queuedTimers;

private:
    bool executing = false;
};

}  // namespace Orvo
