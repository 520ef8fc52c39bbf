/*
 * Joins the profile manager to the tutorials and the story through two long-lived adapters. Each
 * lookup compares the adapter's profile with the active one and changes it when they differ. The
 * catalogue's hooks forward to the tutorial manager, which they fetch when called rather than when
 * connected.
 */
#include "game/progress/wiring/progress_wiring.h"

#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/profil_manager.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {
// The adapters follow the active profile: each lookup points them at the
// profile active now, so a switch of profiles needs no notice.
TutorialProfileOf<Profil>& progressWiringTutorialAdapter() {
    static TutorialProfileOf<Profil> adapter;
    return adapter;
}

ProfilStoryUnlocks& progressWiringStoryAdapter() {
    static ProfilStoryUnlocks adapter;
    return adapter;
}

// The adapters are statics and hold references, so without this the last active profile would stay
// alive from one test to the next.
void progressWiringRelease() {
    progressWiringTutorialAdapter().set(nullptr);
    progressWiringStoryAdapter().set(nullptr);
}
}  // namespace

void connectProgressSeams() {
    setActiveTutorialProfileHook([]() -> TutorialProfile* {
        TutorialProfileOf<Profil>& adapter = progressWiringTutorialAdapter();
        Profil* active = ProfilManager::getInstance().getActiveProfil();
        if (adapter.get() != active) adapter.set(active);
        // With no active profile the adapter has just been emptied, so the old profile is released
        // and the caller gets null instead of an adapter that answers no to everything.
        return active ? &adapter : nullptr;
    });

    SolitaireManagerHooks& hooks = SolitaireManager::getInstance().hooks;
    hooks.loadTutorials = [](Orvo::XMLNode& tutorials) { SolTutorialManager::getInstance()->loadTutorials(tutorials); };
    // The catalogue supplies just the name and force; the other two arguments are fixed here.
    hooks.startTutorial = [](const std::wstring& name, bool force) {
        return SolTutorialManager::getInstance()->startTutorial(name, force, false, platform::math::Vector2{});
    };
}

StoryUnlocks* getActiveStoryUnlocks() {
    ProfilStoryUnlocks& adapter = progressWiringStoryAdapter();
    Profil* active = ProfilManager::getInstance().getActiveProfil();
    if (adapter.get() != active) adapter.set(active);
    return active ? &adapter : nullptr;
}

}  // namespace Solitaire

ORVO_REGISTER_TEST_RESET(EngineState, [] { Solitaire::progressWiringRelease(); })
