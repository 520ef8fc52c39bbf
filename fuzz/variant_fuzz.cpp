// Variant descriptions (".var"): piles, arrangements, rules and the
// settings, then a game dealt from them.
#include "game/table/kartenmanager.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size, [](Orvo::XMLNode& root) {
        Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
        table.readVariant(root);
        table.startGame(nullptr, L"7", true, {}, {}, 0.0f);
        table.reset();
    });
}
