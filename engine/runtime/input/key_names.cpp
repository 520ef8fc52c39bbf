/*
 * Translates key codes into DirectInput names and back, and into virtual-key codes. Both name
 * directions read one pair of lookup tables, which is built from three constant lists on the first
 * call and never changes afterwards. The lists differ in their reach: primary names serve both
 * directions, aliases only the way from name to code, and display names only the way from code to
 * name. The virtual-key translation does not use these tables; it has fixed answers for some keys
 * and asks the session's keyboard layout for the rest.
 */
#include "engine/runtime/input/key_names.h"

#include <array>
#include <map>
#include <utility>

#include "engine/runtime/input/virtual_key_codes.h"
#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layout.h"

namespace Orvo {

namespace {

using namespace platform::input;

// Every named code under its DirectInput 8 name.
constexpr std::pair<unsigned char, const wchar_t*> kNames[] = {
    {DIK_ESCAPE, L"DIK_ESCAPE"},
    {DIK_1, L"DIK_1"},
    {DIK_2, L"DIK_2"},
    {DIK_3, L"DIK_3"},
    {DIK_4, L"DIK_4"},
    {DIK_5, L"DIK_5"},
    {DIK_6, L"DIK_6"},
    {DIK_7, L"DIK_7"},
    {DIK_8, L"DIK_8"},
    {DIK_9, L"DIK_9"},
    {DIK_0, L"DIK_0"},
    {DIK_MINUS, L"DIK_MINUS"},
    {DIK_EQUALS, L"DIK_EQUALS"},
    {DIK_BACK, L"DIK_BACK"},
    {DIK_TAB, L"DIK_TAB"},
    {DIK_Q, L"DIK_Q"},
    {DIK_W, L"DIK_W"},
    {DIK_E, L"DIK_E"},
    {DIK_R, L"DIK_R"},
    {DIK_T, L"DIK_T"},
    {DIK_Y, L"DIK_Y"},
    {DIK_U, L"DIK_U"},
    {DIK_I, L"DIK_I"},
    {DIK_O, L"DIK_O"},
    {DIK_P, L"DIK_P"},
    {DIK_LBRACKET, L"DIK_LBRACKET"},
    {DIK_RBRACKET, L"DIK_RBRACKET"},
    {DIK_RETURN, L"DIK_RETURN"},
    {DIK_LCONTROL, L"DIK_LCONTROL"},
    {DIK_A, L"DIK_A"},
    {DIK_S, L"DIK_S"},
    {DIK_D, L"DIK_D"},
    {DIK_F, L"DIK_F"},
    {DIK_G, L"DIK_G"},
    {DIK_H, L"DIK_H"},
    {DIK_J, L"DIK_J"},
    {DIK_K, L"DIK_K"},
    {DIK_L, L"DIK_L"},
    {DIK_SEMICOLON, L"DIK_SEMICOLON"},
    {DIK_APOSTROPHE, L"DIK_APOSTROPHE"},
    {DIK_GRAVE, L"DIK_GRAVE"},
    {DIK_LSHIFT, L"DIK_LSHIFT"},
    {DIK_BACKSLASH, L"DIK_BACKSLASH"},
    {DIK_Z, L"DIK_Z"},
    {DIK_X, L"DIK_X"},
    {DIK_C, L"DIK_C"},
    {DIK_V, L"DIK_V"},
    {DIK_B, L"DIK_B"},
    {DIK_N, L"DIK_N"},
    {DIK_M, L"DIK_M"},
    {DIK_COMMA, L"DIK_COMMA"},
    {DIK_PERIOD, L"DIK_PERIOD"},
    {DIK_SLASH, L"DIK_SLASH"},
    {DIK_RSHIFT, L"DIK_RSHIFT"},
    {DIK_MULTIPLY, L"DIK_MULTIPLY"},
    {DIK_LMENU, L"DIK_LMENU"},
    {DIK_SPACE, L"DIK_SPACE"},
    {DIK_CAPITAL, L"DIK_CAPITAL"},
    {DIK_F1, L"DIK_F1"},
    {DIK_F2, L"DIK_F2"},
    {DIK_F3, L"DIK_F3"},
    {DIK_F4, L"DIK_F4"},
    {DIK_F5, L"DIK_F5"},
    {DIK_F6, L"DIK_F6"},
    {DIK_F7, L"DIK_F7"},
    {DIK_F8, L"DIK_F8"},
    {DIK_F9, L"DIK_F9"},
    {DIK_F10, L"DIK_F10"},
    {DIK_NUMLOCK, L"DIK_NUMLOCK"},
    {DIK_SCROLL, L"DIK_SCROLL"},
    {DIK_NUMPAD7, L"DIK_NUMPAD7"},
    {DIK_NUMPAD8, L"DIK_NUMPAD8"},
    {DIK_NUMPAD9, L"DIK_NUMPAD9"},
    {DIK_SUBTRACT, L"DIK_SUBTRACT"},
    {DIK_NUMPAD4, L"DIK_NUMPAD4"},
    {DIK_NUMPAD5, L"DIK_NUMPAD5"},
    {DIK_NUMPAD6, L"DIK_NUMPAD6"},
    {DIK_ADD, L"DIK_ADD"},
    {DIK_NUMPAD1, L"DIK_NUMPAD1"},
    {DIK_NUMPAD2, L"DIK_NUMPAD2"},
    {DIK_NUMPAD3, L"DIK_NUMPAD3"},
    {DIK_NUMPAD0, L"DIK_NUMPAD0"},
    {DIK_DECIMAL, L"DIK_DECIMAL"},
    {DIK_OEM_102, L"DIK_OEM_102"},
    {DIK_F11, L"DIK_F11"},
    {DIK_F12, L"DIK_F12"},
    {DIK_F13, L"DIK_F13"},
    {DIK_F14, L"DIK_F14"},
    {DIK_F15, L"DIK_F15"},
    {DIK_KANA, L"DIK_KANA"},
    {DIK_ABNT_C1, L"DIK_ABNT_C1"},
    {DIK_CONVERT, L"DIK_CONVERT"},
    {DIK_NOCONVERT, L"DIK_NOCONVERT"},
    {DIK_YEN, L"DIK_YEN"},
    {DIK_ABNT_C2, L"DIK_ABNT_C2"},
    {DIK_NUMPADEQUALS, L"DIK_NUMPADEQUALS"},
    {DIK_PREVTRACK, L"DIK_PREVTRACK"},
    {DIK_AT, L"DIK_AT"},
    {DIK_COLON, L"DIK_COLON"},
    {DIK_UNDERLINE, L"DIK_UNDERLINE"},
    {DIK_KANJI, L"DIK_KANJI"},
    {DIK_STOP, L"DIK_STOP"},
    {DIK_AX, L"DIK_AX"},
    {DIK_UNLABELED, L"DIK_UNLABELED"},
    {DIK_NEXTTRACK, L"DIK_NEXTTRACK"},
    {DIK_NUMPADENTER, L"DIK_NUMPADENTER"},
    {DIK_RCONTROL, L"DIK_RCONTROL"},
    {DIK_MUTE, L"DIK_MUTE"},
    {DIK_CALCULATOR, L"DIK_CALCULATOR"},
    {DIK_PLAYPAUSE, L"DIK_PLAYPAUSE"},
    {DIK_MEDIASTOP, L"DIK_MEDIASTOP"},
    {DIK_VOLUMEDOWN, L"DIK_VOLUMEDOWN"},
    {DIK_VOLUMEUP, L"DIK_VOLUMEUP"},
    {DIK_WEBHOME, L"DIK_WEBHOME"},
    {DIK_NUMPADCOMMA, L"DIK_NUMPADCOMMA"},
    {DIK_DIVIDE, L"DIK_DIVIDE"},
    {DIK_SYSRQ, L"DIK_SYSRQ"},
    {DIK_RMENU, L"DIK_RMENU"},
    {DIK_PAUSE, L"DIK_PAUSE"},
    {DIK_HOME, L"DIK_HOME"},
    {DIK_UP, L"DIK_UP"},
    {DIK_PRIOR, L"DIK_PRIOR"},
    {DIK_LEFT, L"DIK_LEFT"},
    {DIK_RIGHT, L"DIK_RIGHT"},
    {DIK_END, L"DIK_END"},
    {DIK_DOWN, L"DIK_DOWN"},
    {DIK_NEXT, L"DIK_NEXT"},
    {DIK_INSERT, L"DIK_INSERT"},
    {DIK_DELETE, L"DIK_DELETE"},
    {DIK_LWIN, L"DIK_LWIN"},
    {DIK_RWIN, L"DIK_RWIN"},
    {DIK_APPS, L"DIK_APPS"},
    {DIK_POWER, L"DIK_POWER"},
    {DIK_SLEEP, L"DIK_SLEEP"},
    {DIK_WAKE, L"DIK_WAKE"},
    {DIK_WEBSEARCH, L"DIK_WEBSEARCH"},
    {DIK_WEBFAVORITES, L"DIK_WEBFAVORITES"},
    {DIK_WEBREFRESH, L"DIK_WEBREFRESH"},
    {DIK_WEBSTOP, L"DIK_WEBSTOP"},
    {DIK_WEBFORWARD, L"DIK_WEBFORWARD"},
    {DIK_WEBBACK, L"DIK_WEBBACK"},
    {DIK_MYCOMPUTER, L"DIK_MYCOMPUTER"},
    {DIK_MAIL, L"DIK_MAIL"},
    {DIK_MEDIASELECT, L"DIK_MEDIASELECT"},
};

// Further names accepted by nameToDik alone. "DIK_UPARROW" finds the same code as "DIK_UP", but
// dikToName still answers "DIK_UP" for it. An alias becomes the name given out only if
// kDisplayNames lists it as well.
constexpr std::pair<unsigned char, const wchar_t*> kAliases[] = {
    {DIK_BACK, L"DIK_BACKSPACE"},       {DIK_MULTIPLY, L"DIK_NUMPADSTAR"},
    {DIK_LMENU, L"DIK_LALT"},           {DIK_CAPITAL, L"DIK_CAPSLOCK"},
    {DIK_SUBTRACT, L"DIK_NUMPADMINUS"}, {DIK_ADD, L"DIK_NUMPADPLUS"},
    {DIK_DECIMAL, L"DIK_NUMPADPERIOD"}, {DIK_PREVTRACK, L"DIK_CIRCUMFLEX"},
    {DIK_DIVIDE, L"DIK_NUMPADSLASH"},   {DIK_RMENU, L"DIK_RALT"},
    {DIK_UP, L"DIK_UPARROW"},           {DIK_PRIOR, L"DIK_PGUP"},
    {DIK_LEFT, L"DIK_LEFTARROW"},       {DIK_RIGHT, L"DIK_RIGHTARROW"},
    {DIK_DOWN, L"DIK_DOWNARROW"},       {DIK_NEXT, L"DIK_PGDN"},
};

// The names dikToName gives in place of the primary one.
constexpr std::pair<unsigned char, const wchar_t*> kDisplayNames[] = {
    {DIK_CAPITAL, L"DIK_CAPSLOCK"},
    {DIK_PRIOR, L"DIK_PGUP"},
    {DIK_NEXT, L"DIK_PGDN"},
};

// byCode has an entry for each possible unsigned char, so indexing it with a key code needs no
// range check; codes without a name hold an empty string. byName may hold several names for one
// code.
struct NameTables {
    std::array<std::wstring, 256> byCode;
    std::map<std::wstring, unsigned char> byName;
};

// The function-local static is initialised once, on the first call, even if several threads arrive
// together. Nothing writes to it later, so references into it stay usable between calls.
const NameTables& tables() {
    static const NameTables built = [] {
        NameTables t;
        // The primary names go in first. If a name were listed twice, emplace would keep its first
        // code, whereas a code listed twice would end with its last name in byCode.
        for (const auto& [code, name] : kNames) {
            t.byCode[code] = name;
            t.byName.emplace(name, code);
        }
        // Aliases leave byCode alone, and emplace does not replace a primary name that has the
        // same text.
        for (const auto& [code, name] : kAliases) t.byName.emplace(name, code);
        // This has to follow the loop over kNames, which would otherwise overwrite the display
        // names. DIK_PRIOR first gets "DIK_PRIOR" and here "DIK_PGUP". The text is not entered in
        // byName, so a display name must also stand in kAliases for nameToDik to find it again.
        for (const auto& [code, name] : kDisplayNames) t.byCode[code] = name;
        return t;
    }();
    return built;
}

}  // namespace

std::wstring dikToName(unsigned char key) { return tables().byCode[key]; }

unsigned char nameToDik(const std::wstring& name) {
    const auto& byName = tables().byName;
    const auto found = byName.find(name);
    // The 0 for an unknown name cannot be confused with a hit, because no DirectInput key constant
    // has the value 0. TastaturLayout::readKey relies on this to detect unknown names.
    return found == byName.end() ? 0 : found->second;
}

uint32_t dikToVirtualKey(unsigned char key) {
    // The fixed cases come before the session layout because that gives 0 for codes above 0x7F.
    // DIK_PRIOR, for example, is 201 and would have no virtual-key code without its case.
    // TastaturLayout::buildDefaults would then class it as KT_REST instead of KT_STEUER, and
    // applyKey would ignore a key so classed. A code above 0x7F that has no case here gets 0.
    switch (key) {
    case DIK_LCONTROL: return VK_LCONTROL;
    case DIK_LMENU: return VK_LMENU;
    case DIK_RCONTROL: return VK_RCONTROL;
    case DIK_DIVIDE: return VK_DIVIDE;
    case DIK_RMENU: return VK_RMENU;
    case DIK_HOME: return VK_HOME;
    case DIK_UP: return VK_UP;
    case DIK_PRIOR: return VK_PRIOR;
    case DIK_LEFT: return VK_LEFT;
    case DIK_RIGHT: return VK_RIGHT;
    case DIK_END: return VK_END;
    case DIK_DOWN: return VK_DOWN;
    case DIK_NEXT: return VK_NEXT;
    case DIK_INSERT: return VK_INSERT;
    case DIK_DELETE: return VK_DELETE;
    default: return sessionKeyboardLayout().virtualKey(key);
    }
}

}  // namespace Orvo
