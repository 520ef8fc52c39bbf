// The catalogue of games ("Level.dat"): categories, variants, prices and
// medal rules.
#include "game/progress/catalogue/solitaire_manager.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size,
                          [](Orvo::XMLNode& root) { Solitaire::SolitaireManager::getInstance().loadCatalogue(root); });
}
