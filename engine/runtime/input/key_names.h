#pragma once
// The DirectInput names of the key codes ("DIK_RETURN") and the virtual-key
// code of a key code in the session's keyboard layout.
#include <cstdint>
#include <string>

namespace Orvo {

// The key code's name: the DirectInput constant's, except DIK_CAPSLOCK (58),
// DIK_PGUP (201) and DIK_PGDN (209); "" for codes without a name.
std::wstring dikToName(unsigned char key);
// The key code of a name or one of its aliases (exact comparison); 0 for any
// other text.
unsigned char nameToDik(const std::wstring& name);
// The virtual-key code: fixed for the keys of the extended block the engine
// edits with, else the session layout's code of the key as a scan code (0 for
// codes above 0x7F).
uint32_t dikToVirtualKey(unsigned char key);

}  // namespace Orvo
