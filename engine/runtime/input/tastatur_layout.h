#pragma once
// A keyboard layout: for each of the 256 key codes the character typed
// without modifier, with Shift and with AltGr, the kind of key per state, and
// up to eight names; also display texts for mouse and controller inputs.
// Built from the session's keyboard layout and corrected by a TASTATUR_LAYOUT
// node of "tastaturlayout.lay".
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/named_object.h"

namespace Orvo {

class KeyState;
class TextInput;
class XMLNode;

// Key types, bit values.
enum KeyType : int32_t {
    KT_LETTER = 1,
    KT_NUMBER = 2,
    // Punctuation.
    KT_SATZ = 4,
    // Any other printable character.
    KT_SONDER = 8,
    // Control keys: cursor, Escape, function keys, modifiers, ...
    KT_STEUER = 16,
    KT_REST = 32,
    KT_BACKSPACE = 64,
    KT_DEL = 128,
};

// "KT_LETTER" or "LETTER" and so on (exact comparison); KT_REST for any
// other text.
int parseKeyType(const std::wstring& text);

class TastaturLayout : public NamedObject {
public:
    static constexpr int KEY_COUNT = 256;
    static constexpr int NAME_SLOTS = 8;
    static constexpr int MOUSE_BUTTONS = 8;
    static constexpr int AXES = 21;
    static constexpr int JOY_BUTTONS = 64;

    // Named after the node's "NAME" attribute (else after its id).
    explicit TastaturLayout(XMLNode& node);

    // The character for the held modifiers: Shift (either Shift key) before
    // AltGr (the right Alt key); without key state the normal one. False when
    // the key has none in that state.
    bool getChar(const unsigned char& key, wchar_t& character, const KeyState* keys) const;
    // The key type for the same modifier choice as getChar.
    int getKeyType(const unsigned char& key, const KeyState* keys) const;
    // The lowest key code, then the lowest slot, with exactly this name.
    bool findKeyByName(const std::wstring& name, unsigned char& key) const;
    // The lowest key code typing the character (normal, Shift, AltGr).
    bool findKeyByChar(wchar_t character, unsigned char& key) const;
    // The same for the text's first character; false for an empty text.
    bool findKeyByChar(const std::wstring& text, unsigned char& key) const;
    // Name slot 1, the display name.
    std::wstring getKeyName(const unsigned char& key) const;
    // Every character of every key and state that is neither KT_STEUER nor
    // KT_REST, by ascending key and state; duplicates stay.
    std::wstring getAllChars() const;
    // Applies one key press to the input; true when the key was handled
    // (also when its character was filtered out).
    bool applyKey(TextInput* input, const unsigned char& key, const KeyState* keys, bool ignoreAttributeChars,
                  bool ignorePipe) const;

    wchar_t getCharacter(unsigned char key, int state) const { return characters[key][static_cast<size_t>(state)]; }
    int32_t getType(unsigned char key, int state) const { return types[key][static_cast<size_t>(state)]; }
    // Slot 0 … 7 (slot 1 … 8 of the description).
    const std::wstring& getNameSlot(unsigned char key, int slot) const { return names[key][static_cast<size_t>(slot)]; }
    const std::wstring& getMouseButtonText(int button) const { return mouseButtonTexts[static_cast<size_t>(button)]; }
    const std::wstring& getMouseAxisText(int axis) const { return mouseAxisTexts[static_cast<size_t>(axis)]; }
    const std::wstring& getJoyButtonText(int button) const { return joyButtonTexts[static_cast<size_t>(button)]; }
    const std::wstring& getJoyAxisText(int axis) const { return joyAxisTexts[static_cast<size_t>(axis)]; }

private:
    // 0 normal, 1 Shift, 2 AltGr.
    static int modifierState(const KeyState* keys);
    void buildDefaults();
    void readKey(XMLNode& node);

    std::array<std::array<wchar_t, 3>, KEY_COUNT> characters{};
    std::array<std::array<std::wstring, NAME_SLOTS>, KEY_COUNT> names;
    std::array<std::array<int32_t, 3>, KEY_COUNT> types{};
    std::array<std::wstring, MOUSE_BUTTONS> mouseButtonTexts;
    std::array<std::wstring, AXES> mouseAxisTexts;
    std::array<std::wstring, JOY_BUTTONS> joyButtonTexts;
    std::array<std::wstring, AXES> joyAxisTexts;
};

}  // namespace Orvo
