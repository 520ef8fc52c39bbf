// The built-in layouts and the position tables: what a PC105 keyboard types
// in the US and German layouts (the characters xkbcommon gives for "us" and
// "de" without and with Shift, and the AltGr characters a German keyboard
// prints on its keys), the XKB keycode and the virtual-key code by position.
#include <iterator>
#include <span>
#include <utility>

#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layout.h"
#include "platform/input/keyboard_layout_tables.h"

namespace platform::input {

namespace {

struct KeyChars {
    uint8_t key;
    wchar_t normal;
    wchar_t shift;
};

struct AltGrChar {
    uint8_t key;
    wchar_t altGr;
};

// Keys that type the same in both layouts.
constexpr KeyChars kCommonKeys[] = {
    {DIK_ESCAPE, 0x1B, 0x1B},
    {DIK_BACK, 0x08, 0x08},
    // Shift+Tab is a "left tab", which types nothing.
    {DIK_TAB, 0x09, 0},
    {DIK_RETURN, 0x0D, 0x0D},
    {DIK_SPACE, L' ', L' '},
    {DIK_MULTIPLY, L'*', L'*'},
    {DIK_SUBTRACT, L'-', L'-'},
    {DIK_ADD, L'+', L'+'},
    {DIK_NUMPADENTER, 0x0D, 0x0D},
    {DIK_DIVIDE, L'/', L'/'},
    {DIK_OEM_102, L'<', L'>'},
    {DIK_Q, L'q', L'Q'},
    {DIK_W, L'w', L'W'},
    {DIK_E, L'e', L'E'},
    {DIK_R, L'r', L'R'},
    {DIK_T, L't', L'T'},
    {DIK_U, L'u', L'U'},
    {DIK_I, L'i', L'I'},
    {DIK_O, L'o', L'O'},
    {DIK_P, L'p', L'P'},
    {DIK_A, L'a', L'A'},
    {DIK_S, L's', L'S'},
    {DIK_D, L'd', L'D'},
    {DIK_F, L'f', L'F'},
    {DIK_G, L'g', L'G'},
    {DIK_H, L'h', L'H'},
    {DIK_J, L'j', L'J'},
    {DIK_K, L'k', L'K'},
    {DIK_L, L'l', L'L'},
    {DIK_X, L'x', L'X'},
    {DIK_C, L'c', L'C'},
    {DIK_V, L'v', L'V'},
    {DIK_B, L'b', L'B'},
    {DIK_N, L'n', L'N'},
    {DIK_M, L'm', L'M'},
};

constexpr KeyChars kUsKeys[] = {
    {DIK_1, L'1', L'!'},           {DIK_2, L'2', L'@'},        {DIK_3, L'3', L'#'},
    {DIK_4, L'4', L'$'},           {DIK_5, L'5', L'%'},        {DIK_6, L'6', L'^'},
    {DIK_7, L'7', L'&'},           {DIK_8, L'8', L'*'},        {DIK_9, L'9', L'('},
    {DIK_0, L'0', L')'},           {DIK_MINUS, L'-', L'_'},    {DIK_EQUALS, L'=', L'+'},
    {DIK_LBRACKET, L'[', L'{'},    {DIK_RBRACKET, L']', L'}'}, {DIK_SEMICOLON, L';', L':'},
    {DIK_APOSTROPHE, L'\'', L'"'}, {DIK_GRAVE, L'`', L'~'},    {DIK_BACKSLASH, L'\\', L'|'},
    {DIK_Y, L'y', L'Y'},           {DIK_Z, L'z', L'Z'},        {DIK_COMMA, L',', L'<'},
    {DIK_PERIOD, L'.', L'>'},      {DIK_SLASH, L'/', L'?'},
};

// The accent keys right of "ß" and left of "1" are dead keys: no character
// of their own (the degree sign on Shift+^ is not dead).
constexpr KeyChars kGermanKeys[] = {
    {DIK_1, L'1', L'!'},
    {DIK_2, L'2', L'"'},
    {DIK_3, L'3', L'\u00A7'},
    {DIK_4, L'4', L'$'},
    {DIK_5, L'5', L'%'},
    {DIK_6, L'6', L'&'},
    {DIK_7, L'7', L'/'},
    {DIK_8, L'8', L'('},
    {DIK_9, L'9', L')'},
    {DIK_0, L'0', L'='},
    {DIK_MINUS, L'\u00DF', L'?'},
    {DIK_EQUALS, 0, 0},
    {DIK_LBRACKET, L'\u00FC', L'\u00DC'},
    {DIK_RBRACKET, L'+', L'*'},
    {DIK_SEMICOLON, L'\u00F6', L'\u00D6'},
    {DIK_APOSTROPHE, L'\u00E4', L'\u00C4'},
    {DIK_GRAVE, 0, L'\u00B0'},
    {DIK_BACKSLASH, L'#', L'\''},
    {DIK_Y, L'z', L'Z'},
    {DIK_Z, L'y', L'Y'},
    {DIK_COMMA, L',', L';'},
    {DIK_PERIOD, L'.', L':'},
    {DIK_SLASH, L'-', L'_'},
};

constexpr AltGrChar kGermanAltGr[] = {
    {DIK_2, L'\u00B2'}, {DIK_3, L'\u00B3'},   {DIK_7, L'{'},      {DIK_8, L'['},
    {DIK_9, L']'},      {DIK_0, L'}'},        {DIK_MINUS, L'\\'}, {DIK_Q, L'@'},
    {DIK_E, L'\u20AC'}, {DIK_RBRACKET, L'~'}, {DIK_M, L'\u00B5'}, {DIK_OEM_102, L'|'},
};

// Keys above 0x7F sit in the extended block; their XKB keycodes do not follow
// the scan code.
constexpr std::pair<uint8_t, uint32_t> kExtendedKeycodes[] = {
    {DIK_NUMPADENTER, 96}, {DIK_RCONTROL, 97}, {DIK_DIVIDE, 98}, {DIK_SYSRQ, 99},   {DIK_RMENU, 100},
    {DIK_HOME, 102},       {DIK_UP, 103},      {DIK_PRIOR, 104}, {DIK_LEFT, 105},   {DIK_RIGHT, 106},
    {DIK_END, 107},        {DIK_DOWN, 108},    {DIK_NEXT, 109},  {DIK_INSERT, 110}, {DIK_DELETE, 111},
    {DIK_PAUSE, 119},      {DIK_LWIN, 125},    {DIK_RWIN, 126},  {DIK_APPS, 127},
};

// Virtual-key codes of the main block by scan code on a US keyboard.
constexpr std::pair<uint8_t, uint32_t> kUsVirtualKeys[] = {
    {DIK_ESCAPE, 0x1B},
    {DIK_MINUS, 0xBD},
    {DIK_EQUALS, 0xBB},
    {DIK_BACK, 0x08},
    {DIK_TAB, 0x09},
    {DIK_LBRACKET, 0xDB},
    {DIK_RBRACKET, 0xDD},
    {DIK_RETURN, 0x0D},
    {DIK_LCONTROL, 0x11},
    {DIK_SEMICOLON, 0xBA},
    {DIK_APOSTROPHE, 0xDE},
    {DIK_GRAVE, 0xC0},
    {DIK_LSHIFT, 0x10},
    {DIK_BACKSLASH, 0xDC},
    {DIK_COMMA, 0xBC},
    {DIK_PERIOD, 0xBE},
    {DIK_SLASH, 0xBF},
    {DIK_RSHIFT, 0x10},
    {DIK_MULTIPLY, 0x6A},
    {DIK_LMENU, 0x12},
    {DIK_SPACE, 0x20},
    {DIK_CAPITAL, 0x14},
    {DIK_NUMLOCK, 0x90},
    {DIK_SCROLL, 0x91},
    // Without Num Lock the keypad keys are the cursor block's.
    {DIK_NUMPAD7, 0x24},
    {DIK_NUMPAD8, 0x26},
    {DIK_NUMPAD9, 0x21},
    {DIK_SUBTRACT, 0x6D},
    {DIK_NUMPAD4, 0x25},
    {DIK_NUMPAD5, 0x0C},
    {DIK_NUMPAD6, 0x27},
    {DIK_ADD, 0x6B},
    {DIK_NUMPAD1, 0x23},
    {DIK_NUMPAD2, 0x28},
    {DIK_NUMPAD3, 0x22},
    {DIK_NUMPAD0, 0x2D},
    {DIK_DECIMAL, 0x2E},
    {DIK_OEM_102, 0xE2},
    {DIK_F11, 0x7A},
    {DIK_F12, 0x7B},
    {DIK_F13, 0x7C},
    {DIK_F14, 0x7D},
    {DIK_F15, 0x7E},
};

constexpr uint8_t kLetterRows[] = {
    DIK_Q, DIK_W, DIK_E, DIK_R, DIK_T, DIK_Y, DIK_U, DIK_I, DIK_O, DIK_P, DIK_A, DIK_S, DIK_D,
    DIK_F, DIK_G, DIK_H, DIK_J, DIK_K, DIK_L, DIK_Z, DIK_X, DIK_C, DIK_V, DIK_B, DIK_N, DIK_M,
};

}  // namespace

void fillBuiltInCharacters(KeyboardLayout& layout, bool german) {
    for (const KeyChars& k : kCommonKeys) {
        layout.setCharacter(k.key, KeyLevel::Normal, k.normal);
        layout.setCharacter(k.key, KeyLevel::Shift, k.shift);
    }
    for (const KeyChars& k : german ? std::span<const KeyChars>(kGermanKeys) : std::span<const KeyChars>(kUsKeys)) {
        layout.setCharacter(k.key, KeyLevel::Normal, k.normal);
        layout.setCharacter(k.key, KeyLevel::Shift, k.shift);
    }
    if (german) {
        for (const AltGrChar& k : kGermanAltGr) layout.setCharacter(k.key, KeyLevel::AltGr, k.altGr);
    }
}

uint32_t usVirtualKey(uint8_t keyCode) {
    if (keyCode >= DIK_1 && keyCode <= DIK_9) return static_cast<uint32_t>('1' + (keyCode - DIK_1));
    if (keyCode == DIK_0) return '0';
    if (keyCode >= DIK_F1 && keyCode <= DIK_F10) return static_cast<uint32_t>(0x70 + (keyCode - DIK_F1));
    constexpr const char* kLetters = "QWERTYUIOPASDFGHJKLZXCVBNM";
    for (size_t i = 0; i < std::size(kLetterRows); ++i) {
        if (kLetterRows[i] == keyCode) return static_cast<uint32_t>(kLetters[i]);
    }
    for (const auto& [key, vk] : kUsVirtualKeys) {
        if (key == keyCode) return vk;
    }
    return 0;
}

uint32_t xkbKeycodeFromKeyCode(uint8_t keyCode) {
    // The main block's evdev codes equal its scan codes.
    if (keyCode >= DIK_ESCAPE && keyCode <= DIK_F12 && keyCode != 0x54 && keyCode != 0x55) return keyCode + 8u;
    if (keyCode >= DIK_F13 && keyCode <= DIK_F15) return 183u + (keyCode - DIK_F13) + 8u;
    for (const auto& [key, evdev] : kExtendedKeycodes) {
        if (key == keyCode) return evdev + 8u;
    }
    return 0;
}

}  // namespace platform::input
