#pragma once
// What the game tutorials need of a player profile: whether a tutorial is
// still to be shown, whether tutorials are allowed at all, and recording a
// tutorial as seen. The profile (or an adapter around it) implements it;
// the active one is found through a hook that the game application sets
// when it wires the profile manager in.
#include <functional>
#include <string>

namespace Solitaire {

class TutorialProfile {
public:
    virtual ~TutorialProfile() = default;
    virtual bool needsTutorial(const std::wstring& name) const = 0;
    virtual bool isTutorialAllowed(const std::wstring& name) const = 0;
    virtual void setTutorialSeen(const std::wstring& name) = 0;
};

// The active profile, or null when none is active (or no hook is set).
using ActiveTutorialProfileHook = std::function<TutorialProfile*()>;
void setActiveTutorialProfileHook(ActiveTutorialProfileHook hook);
TutorialProfile* getActiveTutorialProfile();

}  // namespace Solitaire
