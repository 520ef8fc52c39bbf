// Building a layout: the defaults from the session's keyboard layout, then
// the corrections of the TASTATUR_LAYOUT node.
#include "engine/runtime/input/tastatur_layout.h"

#include <iterator>
#include <string>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/input/key_names.h"
#include "engine/runtime/input/virtual_key_codes.h"
#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layout.h"

namespace Orvo {

namespace {

using platform::input::CharacterClass;
using platform::input::KeyLevel;

// A key code with its names for slot indices 0 to 4. An empty text means that the slot keeps what
// buildDefaults put there before.
struct LayoutKeyNames {
    unsigned char key;
    const wchar_t* names[5];
};

// Slots 1 … 5 of the keys whose characters say nothing about them.
constexpr LayoutKeyNames kLayoutKeyNames[] = {
    {platform::input::DIK_ESCAPE, {L"ESCAPE", L"ESC", L"Escape", L"", L""}},
    {platform::input::DIK_BACK, {L"BACKSPACE", L"Backspace", L"", L"", L""}},
    {platform::input::DIK_TAB, {L"TABULATOR", L"TAB", L"", L"", L""}},
    {platform::input::DIK_RETURN, {L"ENTER", L"Enter", L"", L"", L""}},
    {platform::input::DIK_LCONTROL, {L"LCONTROL", L"L CRTL", L"L Strg", L"CRTL", L"Strg"}},
    {platform::input::DIK_LSHIFT, {L"LSHIFT", L"L Shift", L"Shift", L"", L""}},
    {platform::input::DIK_RSHIFT, {L"RSHIFT", L"R Shift", L"Shift", L"", L""}},
    {platform::input::DIK_LMENU, {L"LMENU", L"L ALT", L"L Alt", L"ALT", L"Alt"}},
    {platform::input::DIK_SPACE, {L"SPACE", L"SPC", L"", L"", L""}},
    {platform::input::DIK_CAPITAL, {L"CAPSLOCK", L"CAPS", L"Caps", L"", L""}},
    {platform::input::DIK_RCONTROL, {L"RCONTROL", L"R CRTL", L"R Strg", L"CRTL", L"Strg"}},
    {platform::input::DIK_RMENU, {L"RMENU", L"R ALT", L"R Alt", L"ALT GR", L"Alt Gr"}},
    {platform::input::DIK_UP, {L"UP", L"Up", L"Hoch", L"", L""}},
    {platform::input::DIK_PRIOR, {L"PGUP", L"Page Up", L"Bild_Hoch", L"", L""}},
    {platform::input::DIK_LEFT, {L"LEFT", L"Left", L"Links", L"", L""}},
    {platform::input::DIK_RIGHT, {L"RIGHT", L"Right", L"Rechts", L"", L""}},
    {platform::input::DIK_DOWN, {L"DOWN", L"Down", L"Runter", L"", L""}},
    {platform::input::DIK_NEXT, {L"PGDN", L"Page Down", L"Bild_Runter", L"", L""}},
    {platform::input::DIK_INSERT, {L"INSERT", L"INS", L"Insert", L"", L""}},
    {platform::input::DIK_DELETE, {L"DELETE", L"DEL", L"Delete", L"", L""}},
};

// "X-" … "W" name the 21 axis codes in order.
constexpr const wchar_t* kAxisNames[TastaturLayout::AXES] = {
    L"X-", L"X+",  L"X",   L"Y-", L"Y+",  L"Y",   L"Z-", L"Z+", L"Z",  L"X2-", L"X2+",
    L"X2", L"Y2-", L"Y2+", L"Y2", L"Z2-", L"Z2+", L"Z2", L"W-", L"W+", L"W",
};

// Decides the type of a key state that types no character. The range VK_PRIOR to VK_DOWN takes in
// the paging keys, End, Home and the four arrows; VK_LSHIFT to VK_RMENU takes in the left and
// right Shift, Control and Alt keys.
bool isControlKey(uint32_t vk) {
    return vk == VK_BACK || vk == VK_CAPITAL || vk == VK_ESCAPE || (vk >= VK_PRIOR && vk <= VK_DOWN) ||
           vk == VK_DELETE || (vk >= VK_F1 && vk <= VK_F12) || (vk >= VK_LSHIFT && vk <= VK_RMENU);
}

// Gives a typed character its key type. A control character becomes KT_STEUER, so applyKey hands
// the key to applyControlKey instead of inserting the character.
int32_t typeOfCharacter(wchar_t c) {
    switch (platform::input::classifyCharacter(c)) {
    case CharacterClass::Letter: return KT_LETTER;
    case CharacterClass::Digit: return KT_NUMBER;
    case CharacterClass::Control: return KT_STEUER;
    case CharacterClass::Punctuation: return KT_SATZ;
    default: return KT_SONDER;
    }
}

// Upper case as the layouts' names need it: Latin-1, Latin Extended-A,
// Greek and Cyrillic; "ß" has no single capital and stays.
wchar_t upperCase(wchar_t c) {
    const uint32_t u = static_cast<uint32_t>(c);
    if (u >= 'a' && u <= 'z') return static_cast<wchar_t>(u - 0x20);
    // In this block small letters lie 0x20 above their capitals: "ä" 0xE4 becomes 0xC4. 0xF7 is
    // the division sign and would turn into the multiplication sign.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<wchar_t>(u - 0x20);
    if (u == 0xFF) return static_cast<wchar_t>(0x178);
    // The excluded codes do not form a pair with their neighbour. The dotless i, 0x131, would
    // otherwise become 0x130, the capital of the dotted i.
    if (u >= 0x100 && u <= 0x17F && u != 0x130 && u != 0x131 && u != 0x138 && u != 0x149 && u != 0x17F) {
        // Pairs are capital-first, except 0x139 … 0x148 and 0x179 … 0x17E.
        const bool oddPairs = (u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E);
        // Outside the two exceptional ranges the small letter is odd: 0x101 becomes 0x100. Inside
        // them it is even: 0x17E becomes 0x17D. Capitals fail the test and are returned unchanged.
        if (oddPairs ? (u % 2 == 0) : (u % 2 == 1)) return static_cast<wchar_t>(u - 1);
        return c;
    }
    // 0x3C2 is the final sigma; 0x20 below it there is no letter.
    if (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2) return static_cast<wchar_t>(u - 0x20);
    if (u >= 0x430 && u <= 0x44F) return static_cast<wchar_t>(u - 0x20);
    // These Cyrillic letters lie 0x50 above their capitals, not 0x20: 0x451 becomes 0x401.
    if (u >= 0x450 && u <= 0x45F) return static_cast<wchar_t>(u - 0x50);
    return c;
}

// The null character stands for "types nothing" in the layout, so an empty text in a KEY node
// removes the character of that state.
wchar_t firstCharacter(const std::wstring& text) { return text.empty() ? L'\0' : text.front(); }

// The position in kAxisNames is also the index into the axis text arrays: "Y+" gives 4. A missing
// or unknown name gives 0, so such a node acts on "X-".
int axisCode(const XMLAttribute* name) {
    if (name == nullptr) return 0;
    for (int i = 0; i < TastaturLayout::AXES; ++i) {
        if (name->getValue() == kAxisNames[i]) return i;
    }
    return 0;
}

// Compares the whole text with prefix and plain decimal number, so "JOY_12" gives 12 while
// "JOY_012" matches nothing. A missing name, an unknown one or a number from count upwards gives
// 0.
int numberedCode(const XMLAttribute* name, const wchar_t* prefix, int count) {
    if (name == nullptr) return 0;
    for (int i = 0; i < count; ++i) {
        if (name->getValue() == prefix + std::to_wstring(i)) return i;
    }
    return 0;
}

// Without a STRING attribute the text keeps its present value.
void readText(const XMLNode& node, std::wstring& text) {
    if (const XMLAttribute* string = node.findAttribute(L"STRING")) text = string->getValue();
}

}  // namespace

int parseKeyType(const std::wstring& text) {
    struct Entry {
        const wchar_t* longName;
        const wchar_t* shortName;
        int value;
    };
    static constexpr Entry kTypes[] = {
        {L"KT_LETTER", L"LETTER", KT_LETTER}, {L"KT_NUMBER", L"NUMBER", KT_NUMBER},
        {L"KT_SONDER", L"SONDER", KT_SONDER}, {L"KT_STEUER", L"STEUER", KT_STEUER},
        {L"KT_REST", L"REST", KT_REST},       {L"KT_BACKSPACE", L"BACKSPACE", KT_BACKSPACE},
        {L"KT_DEL", L"DEL", KT_DEL},          {L"KT_SATZ", L"SATZ", KT_SATZ},
    };
    for (const Entry& entry : kTypes) {
        if (text == entry.longName || text == entry.shortName) return entry.value;
    }
    return KT_REST;
}

// The session's defaults must be in place before any node is read, since the nodes only overlay
// them. Each kind of node gets its own pass over the children; if two nodes of one kind address
// the same entry, the later one wins.
TastaturLayout::TastaturLayout(XMLNode& node) : NamedObject(node) {
    buildDefaults();
    for (const auto& child : node.children) {
        if (child->name == L"MOUSE_AXIS")
            readText(*child, mouseAxisTexts[static_cast<size_t>(axisCode(child->findAttribute(L"AXIS_NAME")))]);
    }
    for (const auto& child : node.children) {
        if (child->name == L"JOY_AXIS")
            readText(*child, joyAxisTexts[static_cast<size_t>(axisCode(child->findAttribute(L"AXIS_NAME")))]);
    }
    for (const auto& child : node.children) {
        if (child->name == L"JOY_BUTTON") {
            const int button = numberedCode(child->findAttribute(L"BUTTON_NAME"), L"JOY_", JOY_BUTTONS);
            readText(*child, joyButtonTexts[static_cast<size_t>(button)]);
        }
    }
    for (const auto& child : node.children) {
        if (child->name == L"MOUSE_BUTTON") {
            const int button = numberedCode(child->findAttribute(L"BUTTON_NAME"), L"MB_", MOUSE_BUTTONS);
            readText(*child, mouseButtonTexts[static_cast<size_t>(button)]);
        }
    }
    // Types by character first, so that a layout that names no key (the one
    // that follows the system's keyboard) can still mark "-" or "." for the
    // console wherever the system puts them; KEY entries come after and win.
    for (const auto& child : node.children) {
        if (child->name == L"CHAR_TYPE") readCharType(*child);
    }
    for (const auto& child : node.children) {
        if (child->name == L"KEY") readKey(*child);
    }
}

// Sets the type of each key state whose present character occurs in CHARS. It sees the session's
// characters, because the KEY nodes are read afterwards; a character that a KEY node brings in is
// not matched here. A node lacking either attribute does nothing.
void TastaturLayout::readCharType(const XMLNode& node) {
    const XMLAttribute* chars = node.findAttribute(L"CHARS");
    const XMLAttribute* type = node.findAttribute(L"KEY_TYPE");
    if (chars == nullptr || type == nullptr) return;
    const int32_t value = parseKeyType(type->getValue());
    for (int key = 0; key < KEY_COUNT; ++key) {
        for (size_t state = 0; state < 3; ++state) {
            const wchar_t c = characters[static_cast<size_t>(key)][state];
            // States are matched separately: if a key types "-" normally and "_" with Shift, CHARS
            // "-" changes only its normal type.
            if (c != 0 && chars->getValue().find(c) != std::wstring::npos)
                types[static_cast<size_t>(key)][state] = value;
        }
    }
}

void TastaturLayout::buildDefaults() {
    const platform::input::KeyboardLayout& session = platform::input::sessionKeyboardLayout();
    for (int k = 0; k < KEY_COUNT; ++k) {
        const unsigned char key = static_cast<unsigned char>(k);
        const uint32_t vk = dikToVirtualKey(key);
        // Used only for states without a character; the others are typed by what they produce.
        const int32_t defaultType = isControlKey(vk) ? KT_STEUER : KT_REST;
        for (int state = 0; state < 3; ++state) {
            // A key without a virtual-key code types nothing.
            const wchar_t c = vk == 0 ? L'\0' : session.character(key, static_cast<KeyLevel>(state));
            characters[key][static_cast<size_t>(state)] = c;
            types[key][static_cast<size_t>(state)] = c == 0 ? defaultType : typeOfCharacter(c);
        }
        const wchar_t upper = upperCase(characters[key][0]);
        // The capital of the unmodified character fills all slots first, and the assignments below
        // replace some of them.
        names[key].fill(std::wstring(1, upper));
        // Slot 6 names the key by its position and slot 7 by what it types. With a German layout
        // the DIK_Y key types "z", so the slots hold "DIK_Y" and "DIK_Z".
        names[key][6] = dikToName(key);
        names[key][7] = std::wstring(L"DIK_") + upper;
    }
    // This runs after the loop above, which would otherwise overwrite these names.
    for (const LayoutKeyNames& entry : kLayoutKeyNames) {
        for (size_t slot = 0; slot < 5; ++slot) {
            if (entry.names[slot][0] != L'\0') names[entry.key][slot] = entry.names[slot];
        }
    }
}

// Overlays one key's entry; whatever the node does not mention keeps its value. Attributes are
// applied before child nodes, so a child wins where both set the same state or the display name.
void TastaturLayout::readKey(XMLNode& node) {
    const XMLAttribute* keyName = node.findAttribute(L"KEY_NAME");
    // A missing KEY_NAME also selects key code 0, but without the warning below.
    const unsigned char key = keyName == nullptr ? 0 : nameToDik(keyName->getValue());
    if (keyName != nullptr && key == 0) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                   L"Keyboard layout " + NamedObject::getName() + L": unknown key \"" + keyName->getValue() +
                       L"\" acts on key code 0\n");
    }
    auto& keyNames = names[key];
    if (keyName != nullptr) {
        // Only empty slots are filled, so names set by buildDefaults stay. Slot 0 is left out
        // because STRING sets it.
        for (size_t slot = 1; slot < NAME_SLOTS; ++slot) {
            if (keyNames[slot].empty()) keyNames[slot] = keyName->getValue();
        }
    }

    static constexpr const wchar_t* kStateNames[3] = {L"CHAR_NORMAL", L"CHAR_SHIFT", L"CHAR_ALTGR"};
    for (size_t state = 0; state < 3; ++state) {
        // A new character does not change the type of the state, which was derived from the
        // earlier character; a different type has to come from KEY_TYPE.
        if (const XMLAttribute* c = node.findAttribute(kStateNames[state]))
            characters[key][state] = firstCharacter(c->getValue());
    }
    if (const XMLAttribute* string = node.findAttribute(L"STRING")) keyNames[0] = string->getValue();
    // As an attribute of KEY the type covers all three states; on a child node it covers only the
    // state that the child names.
    if (const XMLAttribute* type = node.findAttribute(L"KEY_TYPE")) types[key].fill(parseKeyType(type->getValue()));

    for (const auto& child : node.children) {
        for (size_t state = 0; state < 3; ++state) {
            if (child->name != kStateNames[state]) continue;
            if (const XMLProperty* value = child->getValue(0))
                characters[key][state] = firstCharacter(value->getValue());
            if (const XMLAttribute* type = child->findAttribute(L"KEY_TYPE"))
                types[key][state] = parseKeyType(type->getValue());
        }
        if (child->name == L"STRING") {
            if (const XMLProperty* value = child->getValue(0)) keyNames[0] = value->getValue();
        }
    }
}

}  // namespace Orvo
