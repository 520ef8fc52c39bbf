// The menus file ("menus.mnu"): menus, links of every kind, triggers.
#include "engine/gui/menu/gui_menu_manager.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size, [](Orvo::XMLNode& root) {
        Orvo::GUIMenuManagerN& menus = *Orvo::GUIMenuManagerN::getInstance();
        menus.load(root);
        menus.update(0.05);
        menus.update(1.5);
    });
}
