/*
 * Answers from the tutorial manager's current strip whether a story must wait.
 */
#include "game/app/story_waiting.h"

#include "engine/gui/tutorial/tutorial_strip.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"

namespace Solitaire {

bool storyWaitsForItsPicture() {
    const SolTutorialManager* tutorials = SolTutorialManager::getInstance();
    // Null when nothing runs, which makes the result false: no wait.
    const Orvo::TutorialStrip* strip = tutorials->isRunning() ? tutorials->getCurrentStrip() : nullptr;
    return strip != nullptr && strip->getName() != STORY_TUTORIAL;
}

}  // namespace Solitaire
