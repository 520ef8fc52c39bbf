/*
 * Keeps one hook for the whole program and calls it anew at each lookup, so no profile pointer is
 * cached here.
 */
#include "game/progress/tutorial/tutorial_profile.h"

#include <utility>

#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {
ActiveTutorialProfileHook& activeTutorialProfileHookSlot() {
    // Built on first use, so the hook can be set even during another file's static initialisation.
    static ActiveTutorialProfileHook hook;
    return hook;
}
}  // namespace

void setActiveTutorialProfileHook(ActiveTutorialProfileHook hook) { activeTutorialProfileHookSlot() = std::move(hook); }

TutorialProfile* getActiveTutorialProfile() {
    const ActiveTutorialProfileHook& hook = activeTutorialProfileHookSlot();
    return hook ? hook() : nullptr;
}

}  // namespace Solitaire

ORVO_REGISTER_TEST_RESET(EngineState, [] { Solitaire::setActiveTutorialProfileHook(nullptr); })
