#pragma once
// A menu: one named state of the user interface. Its linked windows blend to
// the on-goal when it is activated and to the off-goal when it is
// deactivated; activating it also switches other menus by ID bit masks and
// name lists (INVERT_STATE deactivates, SAME_STATE activates, IGNORE_STATE
// exempts), changes the goals other menus will use, tells its links and
// fires its ON_ACTIVATE_LINK. A modal menu is an overlay that takes the
// input while it is active: its linked windows (top-level windows) stop the
// GUI's hit test, and the menu manager lets keys and clicks fire only its
// links and the active menu's. Menus are made by the menu manager only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/named_object.h"

namespace Orvo {

class GUIMenuLinkN;
class GUIWindow;
class XMLNode;

class GUIMenuN : public NamedObject {
public:
    // Reads every key of the GUIMENU node; linked windows are looked up in
    // the GUI system now, inline links are made and read now.
    explicit GUIMenuN(XMLNode& node);
    // Releases the linked windows and the inline links.
    ~GUIMenuN() override;

    GUIMenuN(const GUIMenuN&) = delete;
    GUIMenuN& operator=(const GUIMenuN&) = delete;

    // The speed goes to the windows' blends unchanged (0 jumps); the manager
    // resolves a negative speed to SPEED first. Both return at once while
    // the menu is already switching, which is what ends activation cycles.
    void activate(double speed);
    void deactivate(double speed);
    bool isActive() const { return active; }
    bool isBusy() const { return busy; }

    // Inline links in file order, then the manager links named by
    // GUIMENULINKS (names that match no link are skipped).
    std::vector<GUIMenuLinkN*> getLinks() const;
    // The first inline link of that name, else the manager's, else null.
    GUIMenuLinkN* findLink(const std::wstring& name) const;

    double getSpeed() const { return speed; }
    uint32_t getMenuId() const { return menuId; }
    bool useOnlyThisLinks() const { return useOnlyThisLinksFlag; }
    // The program decides when an overlay takes the input; an active menu
    // marks or frees its windows at once, a closed one when it opens.
    void setModal(bool on);
    bool isModal() const { return modal; }
    const std::wstring& getOnActivateLink() const { return onActivateLink; }
    const std::vector<GUIWindow*>& getLinkedWindows() const { return linkedWindows; }
    const std::vector<GUIMenuLinkN*>& getInlineLinks() const { return inlineLinks; }

    // The goals the windows blend to now; other menus' USE_ACTIVATE_GOAL
    // and USE_DEACTIVATE_GOAL change them, an empty goal restores the
    // configured one.
    const std::wstring& getActivateGoal() const { return activateGoalInForce; }
    const std::wstring& getDeactivateGoal() const { return deactivateGoalInForce; }
    void overrideActivateGoal(const std::wstring& goal);
    void overrideDeactivateGoal(const std::wstring& goal);
    const std::wstring& getConfiguredActivateGoal() const { return activateGoal; }
    const std::wstring& getConfiguredDeactivateGoal() const { return deactivateGoal; }

private:
    using GoalOverride = std::pair<std::wstring, std::wstring>;  // menu name, goal name

    void readLinkedWindows(XMLNode& node);
    // The menus of the mask followed by those found for the names.
    static std::vector<GUIMenuN*> collectMenus(uint32_t mask, const std::vector<std::wstring>& names);
    static const std::wstring& pickGoal(GUIWindow& window, const std::wstring& inForce, const std::wstring& configured,
                                        const std::wstring& fallback);

    bool active = false;
    std::vector<std::wstring> invertNames;
    uint32_t invertMask = 4294967295u;
    std::vector<std::wstring> sameNames;
    uint32_t sameMask = 0;
    std::vector<std::wstring> ignoreNames;
    uint32_t ignoreMask = 0;
    uint32_t menuId = 0;
    std::vector<GUIWindow*> linkedWindows;
    std::vector<bool> ignoreOnActivate;
    std::vector<bool> ignoreOnDeactivate;
    std::vector<std::wstring> linkNames;
    std::vector<GUIMenuLinkN*> inlineLinks;
    std::vector<GoalOverride> activateOverrides;
    std::vector<GoalOverride> deactivateOverrides;
    bool busy = false;
    double speed = 1.0;
    std::wstring activateGoalInForce;
    std::wstring activateGoal = L"AN";
    std::wstring deactivateGoalInForce;
    std::wstring deactivateGoal = L"AUS";
    bool useOnlyThisLinksFlag = false;
    bool modal = false;
    std::wstring onActivateLink;
};

}  // namespace Orvo
