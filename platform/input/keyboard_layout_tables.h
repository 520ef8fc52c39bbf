#pragma once
// Position tables behind KeyboardLayout; not for use outside platform/input.
#include <cstdint>

namespace platform::input {

class KeyboardLayout;

// Writes the normal, Shift and AltGr characters of the built-in US or German
// table into the layout.
void fillBuiltInCharacters(KeyboardLayout& layout, bool german);
// The virtual-key code of a main-block key on a US keyboard; 0 for none.
uint32_t usVirtualKey(uint8_t keyCode);

}  // namespace platform::input
