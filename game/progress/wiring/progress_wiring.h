#pragma once
// Connects the game tutorials and the story to the player's profiles: the
// tutorials ask the active profile of the profile manager whether a
// tutorial is due and record it as seen; the story reads and writes unlock
// names through the same profile; the catalogue hands a starting variant's
// tutorials to the game tutorials. The game application calls
// connectProgressSeams once at start-up.
#include <string>

#include "game/progress/profil.h"
#include "game/progress/story/story_part.h"
#include "game/progress/tutorial/tutorial_profile.h"

namespace Solitaire {

// The story's view of a profile: it holds a reference to the profile and
// forwards the unlock questions to it.
class ProfilStoryUnlocks : public StoryUnlocks {
public:
    explicit ProfilStoryUnlocks(Profil* profil = nullptr) { set(profil); }
    ProfilStoryUnlocks(const ProfilStoryUnlocks&) = delete;
    ProfilStoryUnlocks& operator=(const ProfilStoryUnlocks&) = delete;
    ~ProfilStoryUnlocks() override { set(nullptr); }

    // Takes a reference to the new profile and releases the previous one.
    void set(Profil* profil) {
        if (profil) profil->addRef();
        if (profil_) profil_->release();
        profil_ = profil;
    }
    Profil* get() const { return profil_; }

    bool isUnlocked(const std::wstring& name) const override { return profil_ && profil_->isUnlocked(name); }
    void addUnlock(const std::wstring& name, bool temporary) override {
        if (profil_) profil_->addUnlock(name, temporary);
    }

private:
    Profil* profil_ = nullptr;
};

// Points the tutorial lookup at the profile manager's active profile and
// lets the catalogue load and start its variants' game tutorials.
void connectProgressSeams();

// The active profile as the story sees it, null without an active profile.
// Valid until the next call or until the active profile changes.
StoryUnlocks* getActiveStoryUnlocks();

}  // namespace Solitaire
