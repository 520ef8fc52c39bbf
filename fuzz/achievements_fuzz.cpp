// Achievements ("achivement.acv").
#include "game/table/stats/achivement_manager.h"
#include "game_support.h"

// Hands the input to readTree, whose callback loads the tree into the shared AchivementManager
// instance.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size,
                          [](Orvo::XMLNode& root) { Solitaire::AchivementManager::getInstance().load(root); });
}
