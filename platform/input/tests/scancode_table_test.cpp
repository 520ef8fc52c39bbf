#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "platform/input/key_codes.h"

namespace platform::input {
namespace {

struct Row {
    SDL_Scancode scancode;
    uint8_t keyCode;
};

// Rows by position on the keyboard, as the key-code numbering defines them.
TEST(ScancodeTable, KeysMapByPosition) {
    const Row rows[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_BACKSPACE, 0x0E},
        {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_L, 0x26},
        {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_CAPSLOCK, 0x3A},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_MINUS, 0x4A},
        {SDL_SCANCODE_KP_PLUS, 0x4E},
        {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_END, 0xCF},
        {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_PAUSE, 0xC5},
        {SDL_SCANCODE_PRINTSCREEN, 0xB7},
        {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_APPLICATION, 0xDD},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        {SDL_SCANCODE_NONUSHASH, 0x2B},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "scancode " << row.scancode);
        EXPECT_EQ(keyCodeFromScancode(row.scancode), row.keyCode);
    }
}

// SDL scancodes name physical positions: on a German keyboard the key
// labelled "Z" sits where the US "Y" is and reports SDL_SCANCODE_Y, so it
// gives DIK_Y. The layout changes labels, never codes.
TEST(ScancodeTable, GermanLayoutDoesNotChangeCodes) {
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_Y), DIK_Y);
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_Z), DIK_Z);
    // The German umlaut keys are US punctuation positions.
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_SEMICOLON), DIK_SEMICOLON);    // Ö
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_APOSTROPHE), DIK_APOSTROPHE);  // Ä
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_LEFTBRACKET), DIK_LBRACKET);   // Ü
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_MINUS), DIK_MINUS);            // ß
}

TEST(ScancodeTable, UnknownAndOutOfRangeScancodesGiveNoKey) {
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_F24), 0);
    EXPECT_EQ(keyCodeFromScancode(-1), 0);
    EXPECT_EQ(keyCodeFromScancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(keyCodeFromScancode(100000), 0);
}

TEST(ScancodeTable, ReverseLookupFindsThePositionOfEveryMappedCode) {
    int mapped = 0;
    for (int code = 1; code < 256; ++code) {
        const int32_t scancode = scancodeFromKeyCode(static_cast<uint8_t>(code));
        if (scancode == 0) continue;
        ++mapped;
        EXPECT_EQ(keyCodeFromScancode(scancode), code) << "code " << code;
    }
    // Every key of a full PC keyboard at least.
    EXPECT_GE(mapped, 104);
    EXPECT_EQ(scancodeFromKeyCode(0), 0);
    EXPECT_EQ(scancodeFromKeyCode(0x54), 0);  // no key has this code
}

}  // namespace
}  // namespace platform::input
