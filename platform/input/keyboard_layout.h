#pragma once
// What the keys of a keyboard layout type: per key code (the DirectInput
// numbering of key_codes.h, by position) the character without modifier,
// with Shift and with AltGr. Layouts come from xkbcommon; when it or its
// data cannot give one (headless machines without XKB data), from the
// built-in US and German tables. This layer also answers the two questions
// the engine asks of a layout beside the characters: the virtual-key code of
// a key and the character class of a character.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::input {

// The modifier states a layout knows characters for.
enum class KeyLevel : int32_t {
    Normal = 0,
    Shift = 1,
    AltGr = 2,
};

// The names that select an XKB keymap ("evdev", "pc105", "de", "nodeadkeys").
// Empty fields take the defaults of the session (see sessionKeymapNames).
struct KeymapNames {
    std::string rules;
    std::string model;
    std::string layout;
    std::string variant;
    std::string options;
};

class KeyboardLayout {
public:
    enum class Source : int32_t {
        BuiltIn = 0,
        Xkb = 1,
        XServer = 2,
    };

    static KeyboardLayout builtInUs();
    static KeyboardLayout builtInGerman();
    // The built-in table for an XKB layout name: German for "de" (also the
    // first group of "de,us"), US for anything else.
    static KeyboardLayout builtIn(const std::string& layoutName);
    // Compiled by xkbcommon for exactly these names (no field is filled in);
    // nothing when xkbcommon or its data cannot compile the keymap.
    static std::optional<KeyboardLayout> fromXkb(const KeymapNames& names);
    // The keymap of the X server's core keyboard, as the server holds it
    // (what the desktop's own layout setting or setxkbmap put there), read
    // over a connection of its own to the display (nullptr: $DISPLAY);
    // nothing when no server answers or it has no XKB keymap to give.
    static std::optional<KeyboardLayout> fromXServer(const char* displayName);

    // The character the key types in that state; 0 for none. Dead keys and
    // keys that type no character (modifiers, cursor keys, Delete) have none,
    // and AltGr gives only characters that the AltGr level itself defines.
    wchar_t character(uint8_t keyCode, KeyLevel level) const;
    // The virtual-key code of the key as a scan code of the main block, the
    // answer a Windows layout gives: the letter for letter keys (so the key
    // at the US "Y" is 'Z' on a German layout), VK_SHIFT/VK_CONTROL/VK_MENU
    // without side for the modifiers, 0 for codes above 0x7F and unknown keys.
    uint32_t virtualKey(uint8_t keyCode) const;

    // The XKB layout name ("de", "us") the layout stands for; for one from
    // the X server the name its keymap gives its first group ("German").
    const std::string& getName() const { return name; }
    Source getSource() const { return source; }

    void setCharacter(uint8_t keyCode, KeyLevel level, wchar_t c);

private:
    // Fills a layout from a keymap compiled by xkbcommon (keyboard_layout.cpp).
    friend struct XkbKeymapReader;

    KeyboardLayout(std::string layoutName, Source from);
    void deriveVirtualKeys();

    std::string name;
    Source source;
    std::array<std::array<wchar_t, 3>, 256> characters{};
    std::array<uint32_t, 256> virtualKeys{};
};

// The XKB keycode of the key at that position (the evdev code + 8); 0 for
// key codes no PC keyboard has.
uint32_t xkbKeycodeFromKeyCode(uint8_t keyCode);

// The keymap names of the session, field by field: the names set with
// setSessionKeymapNames, else XKB_DEFAULT_RULES / _MODEL / _LAYOUT / _VARIANT
// / _OPTIONS, else XKBMODEL / XKBLAYOUT / XKBVARIANT / XKBOPTIONS of
// /etc/default/keyboard, else "evdev", "pc105", "us".
KeymapNames sessionKeymapNames();
// Names that take precedence over the environment (empty fields do not).
void setSessionKeymapNames(const KeymapNames& names);

// The layout in effect for the program: built on first use, from the X
// server's keymap when the program's video runs on an X server (SDL's x11
// driver) and no layout was named with setSessionKeymapNames; else from the
// session's names, through xkbcommon or else the built-in table of the
// layout name. A later change of the session's layout does not alter it
// until resetSessionKeyboardLayout.
const KeyboardLayout& sessionKeyboardLayout();
// Puts this layout in effect in place of the session's (tests, or a program
// that lets the player choose).
void setSessionKeyboardLayout(const KeyboardLayout& layout);
// Forgets the session layout and any names set; for tests.
void resetSessionKeyboardLayout();

// The character classes the engine sorts typed characters into.
enum class CharacterClass : int32_t {
    Letter = 0,
    Digit = 1,
    Control = 2,
    Punctuation = 3,
    Other = 4,
};

// Letters of every script, decimal digits (and the superscripts ¹ ² ³),
// control characters, punctuation and symbols, and everything else (blanks,
// marks, unassigned) as Other.
CharacterClass classifyCharacter(wchar_t c);

}  // namespace platform::input
