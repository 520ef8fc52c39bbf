/*
 * Fixes the numbers that index the per-key arrays and tables of the input layer. Because a code is
 * a uint8_t, it can index the 256-entry arrays of KeyboardDevice and KeyboardLayout without a
 * range check. The values are more than labels: usVirtualKey and xkbKeycodeFromKeyCode do
 * arithmetic on runs of them, so a changed value also changes the virtual keys and XKB keycodes
 * derived from it. The two functions at the end convert between these codes and SDL scancodes,
 * with 0 meaning no key in both directions.
 */
#pragma once
// The key codes every key of the program is known by: the DirectInput
// numbering (0 to 255, by position on the keyboard, independent of the
// layout), written out here from its public key-code list.
#include <cstdint>

namespace platform::input {

// Lower end of the range that xkbKeycodeFromKeyCode maps by adding 8, so 0x01 gives keycode 9.
// Code 0 stays free because keyEvent drops it as no key.
inline constexpr uint8_t DIK_ESCAPE = 0x01;
// DIK_1 to DIK_9 must stay consecutive: usVirtualKey returns '1' plus the distance from DIK_1, so
// 0x06 gives '1' + 4 = '5'.
inline constexpr uint8_t DIK_1 = 0x02;
inline constexpr uint8_t DIK_2 = 0x03;
inline constexpr uint8_t DIK_3 = 0x04;
inline constexpr uint8_t DIK_4 = 0x05;
inline constexpr uint8_t DIK_5 = 0x06;
inline constexpr uint8_t DIK_6 = 0x07;
inline constexpr uint8_t DIK_7 = 0x08;
inline constexpr uint8_t DIK_8 = 0x09;
inline constexpr uint8_t DIK_9 = 0x0A;
// Sits after DIK_9, not before DIK_1, so usVirtualKey tests it separately; the digit formula would
// give '1' + 9, which is ':'.
inline constexpr uint8_t DIK_0 = 0x0B;
inline constexpr uint8_t DIK_MINUS = 0x0C;
inline constexpr uint8_t DIK_EQUALS = 0x0D;
inline constexpr uint8_t DIK_BACK = 0x0E;
inline constexpr uint8_t DIK_TAB = 0x0F;
// Letter codes run along the keyboard rows, not the alphabet, so usVirtualKey finds letters
// through a table instead of by subtraction.
inline constexpr uint8_t DIK_Q = 0x10;
inline constexpr uint8_t DIK_W = 0x11;
inline constexpr uint8_t DIK_E = 0x12;
inline constexpr uint8_t DIK_R = 0x13;
inline constexpr uint8_t DIK_T = 0x14;
inline constexpr uint8_t DIK_Y = 0x15;
inline constexpr uint8_t DIK_U = 0x16;
inline constexpr uint8_t DIK_I = 0x17;
inline constexpr uint8_t DIK_O = 0x18;
inline constexpr uint8_t DIK_P = 0x19;
// The German table types a letter outside a to z here, so deriveVirtualKeys keeps the US code
// 0xDB.
inline constexpr uint8_t DIK_LBRACKET = 0x1A;
inline constexpr uint8_t DIK_RBRACKET = 0x1B;
inline constexpr uint8_t DIK_RETURN = 0x1C;
inline constexpr uint8_t DIK_LCONTROL = 0x1D;
inline constexpr uint8_t DIK_A = 0x1E;
inline constexpr uint8_t DIK_S = 0x1F;
inline constexpr uint8_t DIK_D = 0x20;
inline constexpr uint8_t DIK_F = 0x21;
inline constexpr uint8_t DIK_G = 0x22;
inline constexpr uint8_t DIK_H = 0x23;
inline constexpr uint8_t DIK_J = 0x24;
inline constexpr uint8_t DIK_K = 0x25;
inline constexpr uint8_t DIK_L = 0x26;
inline constexpr uint8_t DIK_SEMICOLON = 0x27;
inline constexpr uint8_t DIK_APOSTROPHE = 0x28;
inline constexpr uint8_t DIK_GRAVE = 0x29;
// Shares virtual key 0x10 with DIK_RSHIFT; only the key code tells the two sides apart.
inline constexpr uint8_t DIK_LSHIFT = 0x2A;
inline constexpr uint8_t DIK_BACKSLASH = 0x2B;
// Names the US position: the German table types 'y' here, and deriveVirtualKeys turns that into
// 'Y'.
inline constexpr uint8_t DIK_Z = 0x2C;
inline constexpr uint8_t DIK_X = 0x2D;
inline constexpr uint8_t DIK_C = 0x2E;
inline constexpr uint8_t DIK_V = 0x2F;
inline constexpr uint8_t DIK_B = 0x30;
inline constexpr uint8_t DIK_N = 0x31;
inline constexpr uint8_t DIK_M = 0x32;
inline constexpr uint8_t DIK_COMMA = 0x33;
inline constexpr uint8_t DIK_PERIOD = 0x34;
inline constexpr uint8_t DIK_SLASH = 0x35;
inline constexpr uint8_t DIK_RSHIFT = 0x36;
inline constexpr uint8_t DIK_MULTIPLY = 0x37;
inline constexpr uint8_t DIK_LMENU = 0x38;
inline constexpr uint8_t DIK_SPACE = 0x39;
inline constexpr uint8_t DIK_CAPITAL = 0x3A;
// F1 to F10 must stay consecutive, as usVirtualKey adds the distance from DIK_F1 to 0x70: 0x3F
// gives 0x74.
inline constexpr uint8_t DIK_F1 = 0x3B;
inline constexpr uint8_t DIK_F2 = 0x3C;
inline constexpr uint8_t DIK_F3 = 0x3D;
inline constexpr uint8_t DIK_F4 = 0x3E;
inline constexpr uint8_t DIK_F5 = 0x3F;
inline constexpr uint8_t DIK_F6 = 0x40;
inline constexpr uint8_t DIK_F7 = 0x41;
inline constexpr uint8_t DIK_F8 = 0x42;
inline constexpr uint8_t DIK_F9 = 0x43;
inline constexpr uint8_t DIK_F10 = 0x44;
inline constexpr uint8_t DIK_NUMLOCK = 0x45;
inline constexpr uint8_t DIK_SCROLL = 0x46;
// Keypad codes follow the rows 7-8-9, 4-5-6, 1-2-3, so the digit cannot be computed from the code
// and the virtual keys come from a table.
inline constexpr uint8_t DIK_NUMPAD7 = 0x47;
inline constexpr uint8_t DIK_NUMPAD8 = 0x48;
inline constexpr uint8_t DIK_NUMPAD9 = 0x49;
inline constexpr uint8_t DIK_SUBTRACT = 0x4A;
inline constexpr uint8_t DIK_NUMPAD4 = 0x4B;
inline constexpr uint8_t DIK_NUMPAD5 = 0x4C;
inline constexpr uint8_t DIK_NUMPAD6 = 0x4D;
inline constexpr uint8_t DIK_ADD = 0x4E;
inline constexpr uint8_t DIK_NUMPAD1 = 0x4F;
inline constexpr uint8_t DIK_NUMPAD2 = 0x50;
inline constexpr uint8_t DIK_NUMPAD3 = 0x51;
inline constexpr uint8_t DIK_NUMPAD0 = 0x52;
inline constexpr uint8_t DIK_DECIMAL = 0x53;
// Follows a gap: xkbKeycodeFromKeyCode excludes 0x54 and 0x55 from its add-8 range.
inline constexpr uint8_t DIK_OEM_102 = 0x56;
// Not adjacent to DIK_F10, so F11 and F12 take their virtual keys from the table, not the F1
// formula.
inline constexpr uint8_t DIK_F11 = 0x57;
inline constexpr uint8_t DIK_F12 = 0x58;
// F13 to F15 have a keycode run of their own, 191 to 193, computed from the distance to DIK_F13.
inline constexpr uint8_t DIK_F13 = 0x64;
inline constexpr uint8_t DIK_F14 = 0x65;
inline constexpr uint8_t DIK_F15 = 0x66;
// From here to DIK_ABNT_C2, xkbKeycodeFromKeyCode returns 0, so XkbKeymapReader::fill skips these
// keys.
inline constexpr uint8_t DIK_KANA = 0x70;
inline constexpr uint8_t DIK_ABNT_C1 = 0x73;
inline constexpr uint8_t DIK_CONVERT = 0x79;
inline constexpr uint8_t DIK_NOCONVERT = 0x7B;
inline constexpr uint8_t DIK_YEN = 0x7D;
inline constexpr uint8_t DIK_ABNT_C2 = 0x7E;
inline constexpr uint8_t DIK_NUMPADEQUALS = 0x8D;
inline constexpr uint8_t DIK_PREVTRACK = 0x90;
inline constexpr uint8_t DIK_AT = 0x91;
inline constexpr uint8_t DIK_COLON = 0x92;
inline constexpr uint8_t DIK_UNDERLINE = 0x93;
inline constexpr uint8_t DIK_KANJI = 0x94;
inline constexpr uint8_t DIK_STOP = 0x95;
inline constexpr uint8_t DIK_AX = 0x96;
inline constexpr uint8_t DIK_UNLABELED = 0x97;
inline constexpr uint8_t DIK_NEXTTRACK = 0x99;
// DIK_RETURN plus 0x80. Both type 0x0D in the built-in tables, but virtualKey gives 0 here because
// deriveVirtualKeys stops below 0x80.
inline constexpr uint8_t DIK_NUMPADENTER = 0x9C;
inline constexpr uint8_t DIK_RCONTROL = 0x9D;
inline constexpr uint8_t DIK_MUTE = 0xA0;
inline constexpr uint8_t DIK_CALCULATOR = 0xA1;
inline constexpr uint8_t DIK_PLAYPAUSE = 0xA2;
inline constexpr uint8_t DIK_MEDIASTOP = 0xA4;
inline constexpr uint8_t DIK_VOLUMEDOWN = 0xAE;
inline constexpr uint8_t DIK_VOLUMEUP = 0xB0;
inline constexpr uint8_t DIK_WEBHOME = 0xB2;
inline constexpr uint8_t DIK_NUMPADCOMMA = 0xB3;
inline constexpr uint8_t DIK_DIVIDE = 0xB5;
inline constexpr uint8_t DIK_SYSRQ = 0xB7;
inline constexpr uint8_t DIK_RMENU = 0xB8;
inline constexpr uint8_t DIK_PAUSE = 0xC5;
// The cursor block repeats the keypad codes plus 0x80: DIK_NUMPAD7 is 0x47, this is 0xC7. Its XKB
// keycodes need a table, here 102 + 8 = 110.
inline constexpr uint8_t DIK_HOME = 0xC7;
inline constexpr uint8_t DIK_UP = 0xC8;
inline constexpr uint8_t DIK_PRIOR = 0xC9;
inline constexpr uint8_t DIK_LEFT = 0xCB;
inline constexpr uint8_t DIK_RIGHT = 0xCD;
inline constexpr uint8_t DIK_END = 0xCF;
inline constexpr uint8_t DIK_DOWN = 0xD0;
inline constexpr uint8_t DIK_NEXT = 0xD1;
inline constexpr uint8_t DIK_INSERT = 0xD2;
inline constexpr uint8_t DIK_DELETE = 0xD3;
inline constexpr uint8_t DIK_LWIN = 0xDB;
inline constexpr uint8_t DIK_RWIN = 0xDC;
inline constexpr uint8_t DIK_APPS = 0xDD;
inline constexpr uint8_t DIK_POWER = 0xDE;
inline constexpr uint8_t DIK_SLEEP = 0xDF;
inline constexpr uint8_t DIK_WAKE = 0xE3;
inline constexpr uint8_t DIK_WEBSEARCH = 0xE5;
inline constexpr uint8_t DIK_WEBFAVORITES = 0xE6;
inline constexpr uint8_t DIK_WEBREFRESH = 0xE7;
inline constexpr uint8_t DIK_WEBSTOP = 0xE8;
inline constexpr uint8_t DIK_WEBFORWARD = 0xE9;
inline constexpr uint8_t DIK_WEBBACK = 0xEA;
inline constexpr uint8_t DIK_MYCOMPUTER = 0xEB;
inline constexpr uint8_t DIK_MAIL = 0xEC;
inline constexpr uint8_t DIK_MEDIASELECT = 0xED;

// The key code of a physical key, given as an SDL scancode (the USB usage
// number); 0 for keys without a code. The mapping goes by position only,
// so the keyboard layout in effect changes no code.
uint8_t keyCodeFromScancode(int32_t scancode);

// The scancode of the key at that position; 0 when no key has the code.
int32_t scancodeFromKeyCode(uint8_t keyCode);

}  // namespace platform::input
