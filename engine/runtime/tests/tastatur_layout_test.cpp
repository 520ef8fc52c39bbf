/*
 * Tests a keyboard layout that is built in two steps: characters, types and names of the keys
 * first come from the session keyboard, then entries of a TASTATUR_LAYOUT text correct them. A
 * SessionKeyboard is therefore constructed before makeLayout is called; true gives the German
 * keyboard and false the US one. Lookups take a DirectInput key code and a state, 0 for normal, 1
 * for Shift and 2 for AltGr, given directly or worked out from the held keys.
 */
#include <gtest/gtest.h>

#include "engine/runtime/input/key_names.h"
#include "layout_test_support.h"
#include "platform/input/key_codes.h"

namespace Orvo {
namespace {

using namespace platform::input;
using testing_layout::held;
using testing_layout::makeLayout;
using testing_layout::SessionKeyboard;

struct DefaultRow {
    unsigned char key;
    int state;
    wchar_t character;
    int type;
};

// DIK codes name key positions by their US label, so on the German keyboard DIK_Y types z and
// DIK_Z types y. The type is decided per state: DIK_7 is KT_NUMBER for its 7 but KT_SATZ for its
// shifted slash, and DIK_2 with AltGr is KT_NUMBER for the superscript two.
TEST(TastaturLayoutDefaults, ComeFromTheSessionKeyboard) {
    SessionKeyboard german(true);
    const auto layout = makeLayout();
    const DefaultRow rows[] = {
        {DIK_Y, 0, L'z', KT_LETTER},
        {DIK_Z, 0, L'y', KT_LETTER},
        {DIK_Q, 2, L'@', KT_SATZ},
        {DIK_7, 1, L'/', KT_SATZ},
        {DIK_7, 0, L'7', KT_NUMBER},
        {DIK_2, 2, L'\u00B2', KT_NUMBER},
        {DIK_SEMICOLON, 0, L'\u00F6', KT_LETTER},
        {DIK_SPACE, 0, L' ', KT_SONDER},
        {DIK_SLASH, 1, L'_', KT_SATZ},
        {DIK_E, 2, L'\u20AC', KT_SATZ},
        {DIK_ESCAPE, 0, 0x1B, KT_STEUER},
        {DIK_RETURN, 0, 0x0D, KT_STEUER},
        {DIK_BACK, 0, 0x08, KT_STEUER},
        // No character: the type of the key's virtual-key code.
        {DIK_Q, 1, L'Q', KT_LETTER},
        {DIK_A, 2, 0, KT_REST},
        {DIK_EQUALS, 0, 0, KT_REST},
        {DIK_F1, 0, 0, KT_STEUER},
        {DIK_F12, 1, 0, KT_STEUER},
        {DIK_CAPITAL, 0, 0, KT_STEUER},
        {DIK_LEFT, 0, 0, KT_STEUER},
        {DIK_DELETE, 0, 0, KT_STEUER},
        {DIK_NUMPAD7, 0, 0, KT_STEUER},
        {DIK_LCONTROL, 0, 0, KT_STEUER},
        {DIK_RMENU, 2, 0, KT_STEUER},
        // The Shift keys map to VK_SHIFT, which is not among the control keys.
        {DIK_LSHIFT, 0, 0, KT_REST},
        {DIK_INSERT, 0, 0, KT_REST},
        {DIK_F13, 0, 0, KT_REST},
        // Keys without a virtual-key code type nothing.
        {DIK_NUMPADENTER, 0, 0, KT_REST},
        {DIK_DIVIDE, 0, L'/', KT_SATZ},
        {0, 0, 0, KT_REST},
    };
    for (const DefaultRow& row : rows) {
        EXPECT_EQ(layout->getCharacter(row.key, row.state), row.character) << "key " << int(row.key);
        EXPECT_EQ(layout->getType(row.key, row.state), row.type) << "key " << int(row.key);
    }
    EXPECT_EQ(layout->getName(), std::to_wstring(layout->getID()));
}

// getNameSlot counts from 0 while the comments here count slots from 1: index 6 is slot 7, the
// DirectInput name, and index 7 is slot 8, built from the typed character. getKeyName reads slot
// 1, which is index 0.
TEST(TastaturLayoutDefaults, NameKeysAfterTheirCharacters) {
    SessionKeyboard german(true);
    const auto layout = makeLayout();
    // A letter key: its upper-case letter in every slot but 7 and 8.
    EXPECT_EQ(layout->getKeyName(DIK_Y), L"Z");
    EXPECT_EQ(layout->getNameSlot(DIK_Y, 5), L"Z");
    EXPECT_EQ(layout->getNameSlot(DIK_Y, 6), L"DIK_Y");
    EXPECT_EQ(layout->getNameSlot(DIK_Y, 7), L"DIK_Z");
    EXPECT_EQ(layout->getKeyName(DIK_SEMICOLON), L"\u00D6");
    // A key without a character: one character 0.
    EXPECT_EQ(layout->getKeyName(DIK_F1), std::wstring(1, L'\0'));
    EXPECT_EQ(layout->getNameSlot(DIK_F1, 6), L"DIK_F1");
    // The zero is appended as a single wchar_t, which makes a five-character string; inside a
    // literal it would end the text after four.
    EXPECT_EQ(layout->getNameSlot(DIK_F1, 7), std::wstring(L"DIK_") + L'\0');
    // Codes without a DirectInput name have an empty slot 7.
    EXPECT_EQ(layout->getNameSlot(0x54, 6), L"");

    // The display names of the listed keys, slots 1 to 5.
    EXPECT_EQ(layout->getKeyName(DIK_ESCAPE), L"ESCAPE");
    EXPECT_EQ(layout->getNameSlot(DIK_ESCAPE, 2), L"Escape");
    EXPECT_EQ(layout->getNameSlot(DIK_ESCAPE, 3), std::wstring(1, wchar_t(0x1B)));
    EXPECT_EQ(layout->getNameSlot(DIK_RMENU, 4), L"Alt Gr");
    EXPECT_EQ(layout->getNameSlot(DIK_PRIOR, 2), L"Bild_Hoch");
    EXPECT_EQ(layout->getNameSlot(DIK_PRIOR, 6), L"DIK_PGUP");
    EXPECT_EQ(layout->getKeyName(DIK_SPACE), L"SPACE");
    EXPECT_EQ(layout->getNameSlot(DIK_SPACE, 2), L" ");
}

// getChar and getKeyType derive the state from the held keys: a Shift key gives 1, the right Alt
// without Shift gives 2, and the left Alt or no key gives 0.
TEST(TastaturLayoutKeys, ModifiersChooseTheState) {
    SessionKeyboard german(true);
    const auto layout = makeLayout();
    struct Row {
        std::initializer_list<unsigned char> keys;
        wchar_t expected;
        int type;
    };
    const Row rows[] = {
        {{}, L'q', KT_LETTER},
        {{DIK_LSHIFT}, L'Q', KT_LETTER},
        {{DIK_RSHIFT}, L'Q', KT_LETTER},
        {{DIK_RMENU}, L'@', KT_SATZ},
        // Shift wins over AltGr.
        {{DIK_LSHIFT, DIK_RMENU}, L'Q', KT_LETTER},
        // The left Alt is no AltGr.
        {{DIK_LMENU}, L'q', KT_LETTER},
    };
    for (const Row& row : rows) {
        const KeyState keys = held(row.keys);
        wchar_t c = 0;
        EXPECT_TRUE(layout->getChar(DIK_Q, c, &keys));
        EXPECT_EQ(c, row.expected);
        EXPECT_EQ(layout->getKeyType(DIK_Q, &keys), row.type);
    }
    // Without key state: the normal character.
    wchar_t c = 0;
    EXPECT_TRUE(layout->getChar(DIK_Q, c, nullptr));
    EXPECT_EQ(c, L'q');
    // Held keys count also while the console is open.
    KeyState console = held({DIK_LSHIFT});
    console.setConsoleOpen(true);
    EXPECT_TRUE(layout->getChar(DIK_Q, c, &console));
    EXPECT_EQ(c, L'Q');
    // No character in that state.
    const KeyState altGr = held({DIK_RMENU});
    // c still holds Q from the console check, so the 0 below shows that getChar clears its output
    // when it fails.
    EXPECT_FALSE(layout->getChar(DIK_A, c, &altGr));
    EXPECT_EQ(c, 0);
}

// Both searches return the key code alone, not the state that types the character. Shifted
// characters are found too: on the US keyboard the ampersand is Shift+7.
TEST(TastaturLayoutKeys, FindKeysByNameAndCharacter) {
    SessionKeyboard us(false);
    const auto layout = makeLayout();
    unsigned char key = 0;
    EXPECT_TRUE(layout->findKeyByName(L"A", key));
    EXPECT_EQ(key, DIK_A);
    EXPECT_TRUE(layout->findKeyByName(L"DIK_RETURN", key));
    EXPECT_EQ(key, DIK_RETURN);
    // "Shift" is slot 3 of both Shift keys: the lower code wins.
    EXPECT_TRUE(layout->findKeyByName(L"Shift", key));
    EXPECT_EQ(key, DIK_LSHIFT);
    EXPECT_TRUE(layout->findKeyByName(L"Strg", key));
    EXPECT_EQ(key, DIK_LCONTROL);
    // A marker value, to show that a failed name search leaves key as it was. The name differs
    // from Shift in case alone, so names are compared case-sensitively.
    key = 99;
    EXPECT_FALSE(layout->findKeyByName(L"shift", key));
    EXPECT_EQ(key, 99);

    EXPECT_TRUE(layout->findKeyByChar(L'&', key));
    EXPECT_EQ(key, DIK_7);
    // '*' is Shift+8 and the keypad's: the lower code wins.
    EXPECT_TRUE(layout->findKeyByChar(L'*', key));
    EXPECT_EQ(key, DIK_8);
    // The string form searches for the first character, here P, which DIK_P types with Shift; an
    // empty string finds nothing.
    EXPECT_TRUE(layout->findKeyByChar(std::wstring(L"P wie Pause"), key));
    EXPECT_EQ(key, DIK_P);
    EXPECT_FALSE(layout->findKeyByChar(std::wstring(), key));
    EXPECT_FALSE(layout->findKeyByChar(L'\u20AC', key));
}

// The list runs by ascending key code and, within a key, through normal, Shift and AltGr. The type
// decides whether a character is taken, so a control character can appear if its type counts as
// printable.
TEST(TastaturLayoutKeys, AllCharsListsPrintableStatesInKeyOrder) {
    SessionKeyboard us(false);
    const auto layout = makeLayout(
        LR"(<TASTATUR_LAYOUT>
        <KEY KEY_NAME="DIK_ESCAPE" KEY_TYPE="SONDER"/>
        <KEY KEY_NAME="DIK_2" CHAR_ALTGR="2" KEY_TYPE="NUMBER"/>
        <KEY KEY_NAME="DIK_3" CHAR_ALTGR="3"/>
    </TASTATUR_LAYOUT>)");
    // Escape gives 0x1B twice, for normal and Shift; then come 1! from the 1 key, 2@2 from the 2
    // key with its AltGr entry, 3# from the 3 key without its AltGr 3, and 4: ten characters in
    // all. The expected literal is split because the digit 1 would otherwise be read as part of
    // the hex escape.
    const std::wstring all = layout->getAllChars();
    // Escape made printable by its type comes first; duplicates stay; the
    // AltGr "3" keeps the type of a key state without character (KT_REST).
    EXPECT_EQ(all.substr(0, 10), std::wstring(L"\x1B\x1B"
                                              L"1!2@23#4"));
    EXPECT_NE(all.find(L"qQ"), std::wstring::npos);
    // Control characters of control keys and keys typing nothing are left out.
    EXPECT_EQ(all.find(L'\r'), std::wstring::npos);
    EXPECT_EQ(all.find(L'\t'), std::wstring::npos);
    EXPECT_EQ(all.find(L'\0'), std::wstring::npos);
}

// A KEY entry sets characters by attribute, of which the first character counts (zebra gives z),
// or by child element. KEY_TYPE on the KEY holds for all three states, and one on a child
// overrides it for that state: DIK_2 is NUMBER but SATZ with Shift. The value of a child stands
// between an opening quote and bar and a closing bar and quote, so it can be a quote itself, as
// for DIK_2 with Shift.
TEST(TastaturLayoutReading, KeyEntriesCorrectTheDefaults) {
    SessionKeyboard us(false);
    const auto layout = makeLayout(
        LR"(<TASTATUR_LAYOUT NAME="DE">
        <KEY KEY_NAME="DIK_Y" CHAR_NORMAL="zebra" CHAR_SHIFT="Z" STRING="Zett" KEY_TYPE="KT_LETTER"/>
        <KEY KEY_NAME="DIK_SLASH" KEY_TYPE="SONDER" CHAR_NORMAL="-" CHAR_SHIFT="_" CHAR_ALTGR="">
            <CHAR_SHIFT> "|_|" </CHAR_SHIFT>
        </KEY>
        <KEY KEY_NAME="DIK_2" KEY_TYPE="NUMBER">
            <CHAR_SHIFT KEY_TYPE="SATZ"> "|"|" </CHAR_SHIFT>
            <CHAR_ALTGR KEY_TYPE="NUMBER"> "|²|" </CHAR_ALTGR>
            <STRING> "|Zwei|" </STRING>
        </KEY>
        <KEY KEY_NAME="DIK_PERIOD">
            <CHAR_SHIFT KEY_TYPE="SATZ"> "|>|" </CHAR_SHIFT>
            <CHAR_ALTGR KEY_TYPE="WHATEVER"/>
            <STRING/>
        </KEY>
        <KEY KEY_NAME="DIK_BACK" KEY_TYPE="BACKSPACE"/>
        <KEY KEY_NAME="DIK_DELETE" KEY_TYPE="KT_DEL"/>
        <KEY KEY_NAME="DIK_UNLABELED" STRING="Sonder"/>
    </TASTATUR_LAYOUT>)");
    EXPECT_EQ(layout->getName(), L"DE");

    EXPECT_EQ(layout->getCharacter(DIK_Y, 0), L'z');
    EXPECT_EQ(layout->getCharacter(DIK_Y, 1), L'Z');
    EXPECT_EQ(layout->getCharacter(DIK_Y, 2), 0);
    EXPECT_EQ(layout->getKeyName(DIK_Y), L"Zett");
    // The other slots keep their defaults (none was empty).
    EXPECT_EQ(layout->getNameSlot(DIK_Y, 1), L"Y");

    EXPECT_EQ(layout->getType(DIK_SLASH, 0), KT_SONDER);
    EXPECT_EQ(layout->getType(DIK_SLASH, 1), KT_SONDER);
    EXPECT_EQ(layout->getCharacter(DIK_SLASH, 1), L'_');
    // An empty value takes the character away.
    EXPECT_EQ(layout->getCharacter(DIK_SLASH, 2), 0);

    EXPECT_EQ(layout->getCharacter(DIK_2, 1), L'"');
    EXPECT_EQ(layout->getType(DIK_2, 0), KT_NUMBER);
    EXPECT_EQ(layout->getType(DIK_2, 1), KT_SATZ);
    EXPECT_EQ(layout->getCharacter(DIK_2, 2), L'\u00B2');
    EXPECT_EQ(layout->getKeyName(DIK_2), L"Zwei");

    EXPECT_EQ(layout->getCharacter(DIK_PERIOD, 1), L'>');
    // A child without value keeps the character; an unknown type is KT_REST.
    EXPECT_EQ(layout->getCharacter(DIK_PERIOD, 0), L'.');
    EXPECT_EQ(layout->getType(DIK_PERIOD, 2), KT_REST);
    EXPECT_EQ(layout->getKeyName(DIK_PERIOD), L".");

    // The type holds for the Shift state too, and KEY_TYPE is accepted with or without the KT_
    // prefix.
    EXPECT_EQ(layout->getType(DIK_BACK, 1), KT_BACKSPACE);
    EXPECT_EQ(layout->getType(DIK_DELETE, 2), KT_DEL);

    // STRING replaces slot 1; KEY_NAME finds no empty slot to fill.
    EXPECT_EQ(layout->getKeyName(DIK_UNLABELED), L"Sonder");
    EXPECT_EQ(layout->getNameSlot(DIK_UNLABELED, 6), L"DIK_UNLABELED");
    unsigned char key = 0;
    EXPECT_TRUE(layout->findKeyByName(L"Sonder", key));
    EXPECT_EQ(key, DIK_UNLABELED);
}

// Both entries end up at code 0, one for want of a name and one because its name is unknown, and
// they add up: the first gives the normal character and slot 1, the second the Shift character and
// slot 7.
TEST(TastaturLayoutReading, KeyWithoutOrWithUnknownNameChangesCodeZero) {
    SessionKeyboard us(false);
    const auto layout = makeLayout(
        LR"(<TASTATUR_LAYOUT>
        <KEY CHAR_NORMAL="x" STRING="Null"/>
        <KEY KEY_NAME="DIK_NOSUCHKEY" CHAR_SHIFT="X"/>
    </TASTATUR_LAYOUT>)");
    EXPECT_EQ(layout->getCharacter(0, 0), L'x');
    EXPECT_EQ(layout->getCharacter(0, 1), L'X');
    EXPECT_EQ(layout->getKeyName(0), L"Null");
    // Code 0 has no DirectInput name: the unknown name fills slot 7.
    EXPECT_EQ(layout->getNameSlot(0, 6), L"DIK_NOSUCHKEY");
    // Nothing else changed.
    EXPECT_EQ(layout->getCharacter(DIK_X, 0), L'x');
    EXPECT_EQ(layout->getCharacter(DIK_X, 1), L'X');
}

// Each kind of axis has its own codes: the mouse has Y2 at 14 and W+ at 19, the controller X- at 0
// and Z at 8. Buttons take their code from the number in the name.
TEST(TastaturLayoutReading, MouseAndControllerTexts) {
    SessionKeyboard us(false);
    const auto layout = makeLayout(
        LR"(<TASTATUR_LAYOUT>
        <MOUSE_AXIS AXIS_NAME="W+" STRING="Wheel up"/>
        <MOUSE_AXIS AXIS_NAME="Y2" STRING="Rotation Y"/>
        <MOUSE_AXIS AXIS_NAME="sideways" STRING="Fallback"/>
        <JOY_AXIS AXIS_NAME="X-" STRING="Stick left"/>
        <JOY_AXIS AXIS_NAME="Z" STRING="Throttle"/>
        <JOY_BUTTON BUTTON_NAME="JOY_63" STRING="Last"/>
        <JOY_BUTTON BUTTON_NAME="JOY_64" STRING="Too far"/>
        <MOUSE_BUTTON BUTTON_NAME="MB_7" STRING="Extra"/>
        <MOUSE_BUTTON STRING="Left"/>
    </TASTATUR_LAYOUT>)");
    EXPECT_EQ(layout->getMouseAxisText(19), L"Wheel up");
    EXPECT_EQ(layout->getMouseAxisText(14), L"Rotation Y");
    // Unknown axis names select code 0.
    EXPECT_EQ(layout->getMouseAxisText(0), L"Fallback");
    EXPECT_EQ(layout->getJoyAxisText(0), L"Stick left");
    EXPECT_EQ(layout->getJoyAxisText(8), L"Throttle");
    EXPECT_EQ(layout->getJoyButtonText(63), L"Last");
    // 63 is the highest controller button accepted here; JOY_64 falls back to code 0, like the
    // mouse button entry without a name.
    EXPECT_EQ(layout->getJoyButtonText(0), L"Too far");
    EXPECT_EQ(layout->getMouseButtonText(7), L"Extra");
    EXPECT_EQ(layout->getMouseButtonText(0), L"Left");
    EXPECT_EQ(layout->getMouseButtonText(1), L"");
}

// The match is exact: upper case, no trailing space, with or without KT_. What fails to match
// gives 32, the value of KT_REST, so a caller cannot tell a misspelt type from REST. The values
// are single bits.
TEST(TastaturLayoutReading, ParseKeyType) {
    const std::pair<const wchar_t*, int> rows[] = {
        {L"KT_LETTER", 1}, {L"LETTER", 1},    {L"KT_NUMBER", 2},     {L"NUMBER", 2},     {L"KT_SATZ", 4},
        {L"SATZ", 4},      {L"KT_SONDER", 8}, {L"SONDER", 8},        {L"KT_STEUER", 16}, {L"STEUER", 16},
        {L"KT_REST", 32},  {L"REST", 32},     {L"KT_BACKSPACE", 64}, {L"BACKSPACE", 64}, {L"KT_DEL", 128},
        {L"DEL", 128},     {L"letter", 32},   {L"KT_LETTER ", 32},   {L"", 32},          {L"1", 32},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(parseKeyType(text), expected) << testing::PrintToString(std::wstring(text));
}

}  // namespace
}  // namespace Orvo
