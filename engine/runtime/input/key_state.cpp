/*
 * Answers key queries from byte arrays indexed by key code; while the console is open they give
 * false or 0 unless the caller asks otherwise.
 */
#include "engine/runtime/input/key_state.h"

namespace Orvo {

KeyState::KeyState() = default;

bool KeyState::isKeyDown(unsigned char key, const bool& alsoInConsole) const {
    if (consoleOpen && !alsoInConsole) return false;
    return (keys[key] & 0x80) != 0;
}

bool KeyState::isCombinationDown(const std::vector<unsigned char>& list, const bool& exact,
                                 const bool& alsoInConsole) const {
    if (consoleOpen && !alsoInConsole) return false;
    // Comparing the number of all held keys with the list length rejects extra keys: two listed,
    // three held fails.
    if (exact) {
        size_t held = 0;
        for (uint8_t byte : keys)
            if (byte & 0x80) ++held;
        if (held != list.size()) return false;
    }
    // An empty list passes this loop and gives true.
    for (unsigned char key : list)
        if (!(keys[key] & 0x80)) return false;
    return true;
}

int KeyState::countNewlyPressed(const std::vector<unsigned char>& list, const bool& alsoInConsole) const {
    if (consoleOpen && !alsoInConsole) return 0;
    int count = 0;
    for (unsigned char key : list)
        if (newlyPressed[key]) ++count;
    return count;
}

}  // namespace Orvo
