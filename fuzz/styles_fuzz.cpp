// The styles file ("Styles.sty"): card sets, backgrounds, table styles and
// game styles (the files they name are read when they exist).
#include "game/table/style/style_manager.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size,
                          [](Orvo::XMLNode& root) { Solitaire::StyleManager::getInstance().readConfig(root); });
}
