// What a layout answers about keys, and one key press applied to a text.
#include "engine/runtime/input/key_state.h"
#include "engine/runtime/input/tastatur_layout.h"
#include "engine/runtime/input/text_input.h"
#include "platform/input/key_codes.h"

namespace Orvo {

namespace {

namespace dik = platform::input;

// The cursor lies between input.before and input.after. Moving it shifts characters from one
// string to the other, so the joined text stays the same. False means that nothing was changed,
// for example at the start or end of the text.
bool applyControlKey(TextInput& input, unsigned char key) {
    switch (key) {
    case dik::DIK_BACK:
        if (input.before.empty()) return false;
        input.before.pop_back();
        return true;
    case dik::DIK_DELETE:
        if (input.after.empty()) return false;
        input.after.erase(0, 1);
        return true;
    case dik::DIK_LEFT:
        if (!input.cursorKeys || input.before.empty()) return false;
        // With before "ab" and after "c" this gives "a" and "bc". The character must be copied
        // before pop_back removes it.
        input.after.insert(input.after.begin(), input.before.back());
        input.before.pop_back();
        return true;
    case dik::DIK_HOME:
        if (!input.cursorKeys || input.before.empty()) return false;
        // The joined text has to be stored before input.before is cleared.
        input.after = input.before + input.after;
        input.before.clear();
        return true;
    case dik::DIK_RIGHT:
        if (!input.cursorKeys || input.after.empty()) return false;
        input.before += input.after.front();
        input.after.erase(0, 1);
        return true;
    case dik::DIK_END:
        if (!input.cursorKeys || input.after.empty()) return false;
        input.before += input.after;
        input.after.clear();
        return true;
    case dik::DIK_RETURN:
        if (input.isFull()) return false;
        input.before += L'\n';
        return true;
    default: return false;
    }
}

bool isAttributeCharacter(wchar_t c) { return c == L'"' || c == L'<' || c == L'=' || c == L'>'; }

}  // namespace

int TastaturLayout::modifierState(const KeyState* keys) {
    if (keys == nullptr) return 0;
    // Passing true makes the modifiers count while the console is open; otherwise isKeyDown would
    // report them as up and each key would give its normal character. Shift is tested first and
    // wins when both are held.
    if (keys->isKeyDown(dik::DIK_LSHIFT, true) || keys->isKeyDown(dik::DIK_RSHIFT, true)) return 1;
    if (keys->isKeyDown(dik::DIK_RMENU, true)) return 2;
    return 0;
}

bool TastaturLayout::getChar(const unsigned char& key, wchar_t& character, const KeyState* keys) const {
    // The caller's variable is overwritten even when the result is false; it then holds the null
    // character.
    character = characters[key][static_cast<size_t>(modifierState(keys))];
    return character != 0;
}

int TastaturLayout::getKeyType(const unsigned char& key, const KeyState* keys) const {
    return types[key][static_cast<size_t>(modifierState(keys))];
}

// Names need not be unique: "Shift" stands at both Shift keys, and the search returns the left one
// because its code is lower. When nothing matches, key is left untouched.
bool TastaturLayout::findKeyByName(const std::wstring& name, unsigned char& key) const {
    for (int k = 0; k < KEY_COUNT; ++k) {
        for (const std::wstring& slot : names[static_cast<size_t>(k)]) {
            if (slot == name) {
                key = static_cast<unsigned char>(k);
                return true;
            }
        }
    }
    return false;
}

bool TastaturLayout::findKeyByChar(wchar_t character, unsigned char& key) const {
    for (int k = 0; k < KEY_COUNT; ++k) {
        for (wchar_t c : characters[static_cast<size_t>(k)]) {
            if (c == character) {
                key = static_cast<unsigned char>(k);
                return true;
            }
        }
    }
    return false;
}

bool TastaturLayout::findKeyByChar(const std::wstring& text, unsigned char& key) const {
    // An empty text would otherwise find the first key without a character.
    return !text.empty() && findKeyByChar(text.front(), key);
}

// Slot 0 is the one that STRING in a KEY node replaces.
std::wstring TastaturLayout::getKeyName(const unsigned char& key) const { return names[key][0]; }

std::wstring TastaturLayout::getAllChars() const {
    std::wstring all;
    for (int k = 0; k < KEY_COUNT; ++k) {
        for (size_t state = 0; state < 3; ++state) {
            const int32_t type = types[static_cast<size_t>(k)][state];
            const wchar_t c = characters[static_cast<size_t>(k)][state];
            // The type decides as well as the character, so a character whose state is marked
            // KT_STEUER or KT_REST is left out.
            if (type != KT_STEUER && type != KT_REST && c != 0) all += c;
        }
    }
    return all;
}

bool TastaturLayout::applyKey(TextInput* input, const unsigned char& key, const KeyState* keys,
                              bool ignoreAttributeChars, bool ignorePipe) const {
    if (input == nullptr) return false;
    // The type is taken for the modifiers held now, so one key can edit the text in one state and
    // insert a character in another.
    switch (getKeyType(key, keys)) {
    case KT_REST: return false;
    case KT_BACKSPACE:
        // The mark alone does not make a key delete: another key marked KT_BACKSPACE is reported
        // as not handled.
        if (key != dik::DIK_BACK || input->before.empty()) return false;
        input->before.pop_back();
        return true;
    case KT_DEL:
        // Delete marked as such (the console needs that mark) still edits,
        // as Backspace marked KT_BACKSPACE does.
        if (key != dik::DIK_DELETE || input->after.empty()) return false;
        input->after.erase(0, 1);
        return true;
    // Backspace and Delete that kept the type KT_STEUER edit the text through this path.
    case KT_STEUER: return applyControlKey(*input, key);
    default: {
        wchar_t c = 0;
        // A full input is tested first, so it reports false even for a character that would be
        // filtered out below.
        if (input->isFull() || !getChar(key, c, keys)) return false;
        const bool refused = (ignoreAttributeChars && isAttributeCharacter(c)) || (ignorePipe && c == L'|');
        // With ignorePipe set, "|" leaves the text as it is, yet the result is true, so the caller
        // sees the key as used.
        if (!refused) input->before += c;
        return true;
    }
    }
}

}  // namespace Orvo
