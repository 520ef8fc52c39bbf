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

// A TutorialProfile over a reference-counted profile object that has
// needsTutorial, isTutorialAllowed and setTutorialSeen of its own (the
// player's profile): it holds a reference to the profile and forwards.
template <class Profile>
class TutorialProfileOf : public TutorialProfile {
public:
    explicit TutorialProfileOf(Profile* profile = nullptr) { set(profile); }
    TutorialProfileOf(const TutorialProfileOf&) = delete;
    TutorialProfileOf& operator=(const TutorialProfileOf&) = delete;
    ~TutorialProfileOf() override { set(nullptr); }

    // Takes a reference to the new profile and releases the previous one.
    void set(Profile* profile) {
        if (profile) profile->addRef();
        if (profile_) profile_->release();
        profile_ = profile;
    }
    Profile* get() const { return profile_; }

    bool needsTutorial(const std::wstring& name) const override { return profile_ && profile_->needsTutorial(name); }
    bool isTutorialAllowed(const std::wstring& name) const override {
        return profile_ && profile_->isTutorialAllowed(name);
    }
    void setTutorialSeen(const std::wstring& name) override {
        if (profile_) profile_->setTutorialSeen(name);
    }

private:
    Profile* profile_ = nullptr;
};

// The active profile, or null when none is active (or no hook is set).
using ActiveTutorialProfileHook = std::function<TutorialProfile*()>;
void setActiveTutorialProfileHook(ActiveTutorialProfileHook hook);
TutorialProfile* getActiveTutorialProfile();

}  // namespace Solitaire
