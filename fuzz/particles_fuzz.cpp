// Particle descriptions ("Partikel.par"): particles and emitters, then run
// for a few steps.
#include "game/table/particles/sol_partikel_manager.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size, [](Orvo::XMLNode& root) {
        Solitaire::SolPartikelManager& particles = Solitaire::SolPartikelManager::getInstance();
        particles.load(root);
        for (int16_t layer = 0; layer < 3; ++layer) particles.update(0.05f, layer);
    });
}
