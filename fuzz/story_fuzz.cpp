// The story ("Story.str"): parts, their pictures, texts and triggers.
#include "game/progress/story/story_manager.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size,
                          [](Orvo::XMLNode& root) { Solitaire::StoryManager::getInstance().loadStory(root); });
}
