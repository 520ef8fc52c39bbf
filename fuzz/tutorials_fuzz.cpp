// Tutorial files: the engine's ("tutorial.tut"), the extended ones
// ("exttutorial.tut") and the game's ("loctutorials.tut"), each reader given
// the same tree.
#include "engine/gui/tutorial/tutorial_manager.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size, [](Orvo::XMLNode& root) {
        Orvo::TutorialManager::getInstance()->load(root);
        Orvo::TutorialManager::getInstance()->update(0.05);
        Solitaire::ExtendedTutorialManager::getInstance()->loadTutorials(root);
        Solitaire::SolTutorialManager::getInstance()->loadTutorials(root);
    });
}
