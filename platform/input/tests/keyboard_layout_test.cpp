/*
 * Checks how key codes, which name positions, turn into characters, virtual keys and XKB keycodes,
 * and how the session's layout is chosen. The built-in US and German tables are tested alone and
 * then against keymaps compiled by xkbcommon; tests that need its data skip where it is missing.
 * The session tests work on state shared by the whole process: given names go before environment
 * variables, and the layout, once built, stays until replaced or reset. Their fixture answers
 * environment lookups from a map, so the machine's own settings do not count.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/input/key_codes.h"
#include "platform/input/keyboard_layout.h"
#include "platform/os/folders.h"

namespace platform::input {
namespace {

// One key to look up: german picks the table, and an expected 0 means the key types nothing at
// that level.
struct CharRow {
    bool german;
    uint8_t key;
    KeyLevel level;
    wchar_t expected;
};

TEST(BuiltInLayouts, TypeTheCharactersOfTheirKeyboards) {
    // The DIK names follow US labels, so German rows have to be read by position: DIK_MINUS is the
    // key of the sharp s, DIK_SEMICOLON that of the O umlaut, and DIK_SLASH the one that types a
    // minus.
    const CharRow rows[] = {
        // Y and Z swap places; the codes stay with the positions.
        {false, DIK_Y, KeyLevel::Normal, L'y'},
        {false, DIK_Z, KeyLevel::Normal, L'z'},
        {true, DIK_Y, KeyLevel::Normal, L'z'},
        {true, DIK_Z, KeyLevel::Normal, L'y'},
        {true, DIK_Y, KeyLevel::Shift, L'Z'},
        {false, DIK_7, KeyLevel::Shift, L'&'},
        {true, DIK_7, KeyLevel::Shift, L'/'},
        {true, DIK_7, KeyLevel::AltGr, L'{'},
        {true, DIK_Q, KeyLevel::AltGr, L'@'},
        {false, DIK_Q, KeyLevel::AltGr, 0},
        {false, DIK_2, KeyLevel::Shift, L'@'},
        {true, DIK_2, KeyLevel::Shift, L'"'},
        {true, DIK_E, KeyLevel::AltGr, L'\u20AC'},
        {true, DIK_MINUS, KeyLevel::Normal, L'\u00DF'},
        {true, DIK_MINUS, KeyLevel::AltGr, L'\\'},
        {true, DIK_SEMICOLON, KeyLevel::Shift, L'\u00D6'},
        {true, DIK_SLASH, KeyLevel::Normal, L'-'},
        {true, DIK_SLASH, KeyLevel::Shift, L'_'},
        {false, DIK_MINUS, KeyLevel::Shift, L'_'},
        {true, DIK_OEM_102, KeyLevel::AltGr, L'|'},
        // Dead keys type nothing; the degree sign beside the circumflex does.
        {true, DIK_EQUALS, KeyLevel::Normal, 0},
        {true, DIK_GRAVE, KeyLevel::Normal, 0},
        {true, DIK_GRAVE, KeyLevel::Shift, L'\u00B0'},
        {false, DIK_ESCAPE, KeyLevel::Normal, 0x1B},
        {false, DIK_RETURN, KeyLevel::Shift, 0x0D},
        {false, DIK_SPACE, KeyLevel::Shift, L' '},
        {true, DIK_DIVIDE, KeyLevel::Normal, L'/'},
        {false, DIK_DELETE, KeyLevel::Normal, 0},
        {false, DIK_NUMPAD7, KeyLevel::Normal, 0},
        {false, DIK_LSHIFT, KeyLevel::Normal, 0},
    };
    const KeyboardLayout us = KeyboardLayout::builtInUs();
    const KeyboardLayout german = KeyboardLayout::builtInGerman();
    for (const CharRow& row : rows) {
        const KeyboardLayout& layout = row.german ? german : us;
        // The key is cast to int for the message because a uint8_t would be printed as a
        // character.
        EXPECT_EQ(layout.character(row.key, row.level), row.expected)
            << layout.getName() << " key " << int(row.key) << " level " << int(row.level);
    }
    EXPECT_EQ(us.getSource(), KeyboardLayout::Source::BuiltIn);
    // The list gives the table of its first entry. There is no table for fr, so the US one stands
    // in and the name says so.
    EXPECT_EQ(KeyboardLayout::builtIn("de,us").getName(), "de");
    EXPECT_EQ(KeyboardLayout::builtIn("fr").getName(), "us");
}

TEST(BuiltInLayouts, VirtualKeysFollowTheLettersNotThePositions) {
    const KeyboardLayout us = KeyboardLayout::builtInUs();
    const KeyboardLayout german = KeyboardLayout::builtInGerman();
    // Expected values are Windows virtual-key codes, where letters and digits equal their ASCII
    // capitals and figures. The German table therefore swaps Y and Z here just as it does for
    // characters.
    EXPECT_EQ(us.virtualKey(DIK_Y), uint32_t('Y'));
    EXPECT_EQ(german.virtualKey(DIK_Y), uint32_t('Z'));
    EXPECT_EQ(german.virtualKey(DIK_Z), uint32_t('Y'));
    EXPECT_EQ(german.virtualKey(DIK_1), uint32_t('1'));
    EXPECT_EQ(us.virtualKey(DIK_F1), 0x70u);
    EXPECT_EQ(us.virtualKey(DIK_BACK), 0x08u);
    // Both Shift keys, Ctrl and Alt without side; the keypad as cursor block.
    EXPECT_EQ(us.virtualKey(DIK_LSHIFT), 0x10u);
    EXPECT_EQ(us.virtualKey(DIK_RSHIFT), 0x10u);
    EXPECT_EQ(us.virtualKey(DIK_LCONTROL), 0x11u);
    // 0x24 is Home and 0x2E is Delete, the meaning these keypad keys have with Num Lock off.
    EXPECT_EQ(us.virtualKey(DIK_NUMPAD7), 0x24u);
    EXPECT_EQ(us.virtualKey(DIK_DECIMAL), 0x2Eu);
    // Extended-block codes are no scan codes.
    EXPECT_EQ(us.virtualKey(DIK_HOME), 0u);
    EXPECT_EQ(us.virtualKey(DIK_RMENU), 0u);
}

TEST(BuiltInLayouts, XkbKeycodesGoByPosition) {
    // An XKB keycode here is the Linux key number plus 8. In the main block that number equals the
    // key code: DIK_Q is 0x10, or 16, and gives 24.
    EXPECT_EQ(xkbKeycodeFromKeyCode(DIK_ESCAPE), 9u);
    EXPECT_EQ(xkbKeycodeFromKeyCode(DIK_Q), 24u);
    EXPECT_EQ(xkbKeycodeFromKeyCode(DIK_OEM_102), 94u);
    EXPECT_EQ(xkbKeycodeFromKeyCode(DIK_F12), 96u);
    EXPECT_EQ(xkbKeycodeFromKeyCode(DIK_F13), 191u);
    // The plain sum ends with the extended codes: DIK_NUMPADENTER is 0x9C, or 156, but its Linux
    // number is 96, which gives 104.
    EXPECT_EQ(xkbKeycodeFromKeyCode(DIK_NUMPADENTER), 104u);
    EXPECT_EQ(xkbKeycodeFromKeyCode(DIK_DIVIDE), 106u);
    EXPECT_EQ(xkbKeycodeFromKeyCode(DIK_RMENU), 108u);
    EXPECT_EQ(xkbKeycodeFromKeyCode(DIK_DELETE), 119u);
    // Codes without a counterpart give 0. The offset of 8 keeps that value free of real keys.
    EXPECT_EQ(xkbKeycodeFromKeyCode(0), 0u);
    EXPECT_EQ(xkbKeycodeFromKeyCode(0x54), 0u);
    EXPECT_EQ(xkbKeycodeFromKeyCode(DIK_KANA), 0u);
}

// Gives no value when the keymap cannot be compiled. Callers check for that first, since missing
// XKB data is a matter of the machine and no failure of the code.
std::optional<KeyboardLayout> compile(const std::string& layout) {
    return KeyboardLayout::fromXkb({"evdev", "pc105", layout, "", ""});
}

// xkbcommon and the built-in tables must agree: the tables are the fallback
// for the same keyboards.
TEST(XkbLayouts, AgreeWithTheBuiltInTables) {
    const std::optional<KeyboardLayout> us = compile("us");
    const std::optional<KeyboardLayout> de = compile("de");
    if (!us || !de) GTEST_SKIP() << "xkbcommon cannot compile the us and de keymaps (no XKB data)";
    EXPECT_EQ(de->getSource(), KeyboardLayout::Source::Xkb);
    EXPECT_EQ(de->getName(), "de");

    // The compiled layouts are only pointed to, so us and de have to outlive the loop; the
    // built-in ones are held by value.
    const std::pair<const KeyboardLayout*, KeyboardLayout> pairs[] = {
        {&*us, KeyboardLayout::builtInUs()},
        {&*de, KeyboardLayout::builtInGerman()},
    };
    for (const auto& [xkb, builtIn] : pairs) {
        // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
        // Codes without a key are included, so both sides must also agree on what they do not
        // know.
        for (int key = 0; key < 256; ++key) {
            const uint8_t code = static_cast<uint8_t>(key);
            EXPECT_EQ(xkb->character(code, KeyLevel::Normal), builtIn.character(code, KeyLevel::Normal))
                << builtIn.getName() << " key " << key;
            EXPECT_EQ(xkb->character(code, KeyLevel::Shift), builtIn.character(code, KeyLevel::Shift))
                << builtIn.getName() << " key " << key;
            // XKB's German layout has more on AltGr than the keys show.
            if (const wchar_t altGr = builtIn.character(code, KeyLevel::AltGr)) {
                // This compares one way: where the table has 0, nothing is checked. The US layout
                // has no AltGr characters in the table, which is why it gets checks of its own
                // after the loop.
                EXPECT_EQ(xkb->character(code, KeyLevel::AltGr), altGr) << builtIn.getName() << " key " << key;
            }
            EXPECT_EQ(xkb->virtualKey(code), builtIn.virtualKey(code)) << builtIn.getName() << " key " << key;
        }
    }
    // A layout without a third level types nothing with AltGr.
    EXPECT_EQ(us->character(DIK_Q, KeyLevel::AltGr), 0);
    // Escape types 0x1B at the normal level, and that character must not carry over to AltGr.
    EXPECT_EQ(us->character(DIK_ESCAPE, KeyLevel::AltGr), 0);
    EXPECT_EQ(de->character(DIK_Q, KeyLevel::AltGr), L'@');
    EXPECT_EQ(de->character(DIK_7, KeyLevel::Shift), L'/');
    EXPECT_EQ(de->character(DIK_Y, KeyLevel::Normal), L'z');
}

TEST(XkbLayouts, UnknownNamesGiveNoLayout) {
    // Rules that do not exist fail with or without XKB data, so this check can stand before the
    // skip.
    EXPECT_FALSE(KeyboardLayout::fromXkb({"no-such-rules", "pc105", "us", "", ""}).has_value());
    if (!compile("us")) GTEST_SKIP() << "no XKB data";
    // Without data the us layout would fail too, so an empty result says something about the name
    // only after us has compiled.
    EXPECT_FALSE(compile("no-such-layout").has_value());
}

class SessionLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // An earlier caller in the same process may already have had the session layout built, and
        // it would then be returned here unchanged.
        resetSessionKeyboardLayout();
        // The map is searched at each lookup, so a test can assign it after this point. A name not
        // in the map counts as unset even if the real environment has it.
        os::setEnvironmentSource([this](const std::string& name) -> std::optional<std::string> {
            const auto found = environment.find(name);
            if (found == environment.end()) return std::nullopt;
            return found->second;
        });
    }
    void TearDown() override {
        // The source points into this fixture and must be gone before the map is destroyed. The
        // reset then keeps a layout built here from reaching later tests.
        os::setEnvironmentSource({});
        resetSessionKeyboardLayout();
    }

    std::map<std::string, std::string> environment;
};

TEST_F(SessionLayout, NamesComeFromOverridesBeforeTheEnvironment) {
    environment = {{"XKB_DEFAULT_LAYOUT", "de"}, {"XKB_DEFAULT_VARIANT", "nodeadkeys"}};
    KeymapNames names = sessionKeymapNames();
    // Neither rules nor model is in the map, so these two are the defaults.
    EXPECT_EQ(names.rules, "evdev");
    EXPECT_EQ(names.model, "pc105");
    EXPECT_EQ(names.layout, "de");
    EXPECT_EQ(names.variant, "nodeadkeys");

    // The fields go by position: rules, model, layout, variant, options. Here the third one is
    // named, and it beats the de of the environment.
    setSessionKeymapNames({"", "", "us", "", ""});
    names = sessionKeymapNames();
    EXPECT_EQ(names.layout, "us");
    // Fields not given still come from the environment.
    EXPECT_EQ(names.variant, "nodeadkeys");
}

TEST_F(SessionLayout, FallsBackToTheBuiltInTableOfTheLayoutName) {
    // The made-up rules keep xkbcommon from compiling even where its data is installed, so the
    // fallback is reached on every machine.
    setSessionKeymapNames({"no-such-rules", "", "de", "", ""});
    const KeyboardLayout& layout = sessionKeyboardLayout();
    EXPECT_EQ(layout.getSource(), KeyboardLayout::Source::BuiltIn);
    EXPECT_EQ(layout.getName(), "de");
    // A character only the German table gives at this position shows that the table itself was
    // chosen, not just its name.
    EXPECT_EQ(layout.character(DIK_Z, KeyLevel::Normal), L'y');
}

TEST_F(SessionLayout, IsBuiltOnceAndCanBeReplaced) {
    environment = {{"XKB_DEFAULT_LAYOUT", "de"}};
    // This first request builds the layout from the environment as it is now. After the
    // replacement below the test asks again instead of using this reference.
    const KeyboardLayout& first = sessionKeyboardLayout();
    EXPECT_EQ(first.character(DIK_Y, KeyLevel::Normal), L'z');
    // A later change of the session does not reach the layout in effect.
    environment = {{"XKB_DEFAULT_LAYOUT", "us"}};
    EXPECT_EQ(sessionKeyboardLayout().character(DIK_Y, KeyLevel::Normal), L'z');

    setSessionKeyboardLayout(KeyboardLayout::builtInUs());
    EXPECT_EQ(sessionKeyboardLayout().character(DIK_Y, KeyLevel::Normal), L'y');
}

// A display where no X server answers gives no layout (the session's names
// decide then), and no error escapes.
TEST(XServerLayout, NoServerGivesNoLayout) {
    // The first name is well formed but has a display number that no server is expected to answer;
    // the second lacks the colon and number altogether.
    EXPECT_FALSE(KeyboardLayout::fromXServer(":65000").has_value());
    EXPECT_FALSE(KeyboardLayout::fromXServer("no-such-display").has_value());
}

TEST(CharacterClasses, SortCharactersLikeTheEngineNeeds) {
    struct Row {
        wchar_t c;
        CharacterClass expected;
    };
    // The classes reach beyond ASCII. Superscript two and an Arabic-Indic three are digits, so a
    // Digit cannot be turned into a number by subtracting '0'. The multiplication sign U+00D7 lies
    // among accented letters but is punctuation, 0x85 is a control character above 0x7F, and
    // spaces and the combining accent U+0301 fall under Other.
    const Row rows[] = {
        {L'a', CharacterClass::Letter},
        {L'Z', CharacterClass::Letter},
        {L'\u00E4', CharacterClass::Letter},
        {L'\u00DF', CharacterClass::Letter},
        {L'\u00B5', CharacterClass::Letter},
        {L'\u0436', CharacterClass::Letter},
        {L'\u03A9', CharacterClass::Letter},
        {L'\u0142', CharacterClass::Letter},
        {L'7', CharacterClass::Digit},
        {L'\u00B2', CharacterClass::Digit},
        {L'\u0663', CharacterClass::Digit},
        {0x1B, CharacterClass::Control},
        {0x0D, CharacterClass::Control},
        {0x08, CharacterClass::Control},
        {0x85, CharacterClass::Control},
        {L'_', CharacterClass::Punctuation},
        {L'.', CharacterClass::Punctuation},
        {L'-', CharacterClass::Punctuation},
        {L'@', CharacterClass::Punctuation},
        {L'\u00A7', CharacterClass::Punctuation},
        {L'\u00B0', CharacterClass::Punctuation},
        {L'\u00D7', CharacterClass::Punctuation},
        {L'\u20AC', CharacterClass::Punctuation},
        {L'\u2026', CharacterClass::Punctuation},
        {L'\u2190', CharacterClass::Punctuation},
        {L' ', CharacterClass::Other},
        {L'\u00A0', CharacterClass::Other},
        {L'\u0301', CharacterClass::Other},
    };
    // The cast to int makes the message show the code point in hex.
    for (const Row& row : rows) EXPECT_EQ(classifyCharacter(row.c), row.expected) << "U+" << std::hex << int(row.c);
}

}  // namespace
}  // namespace platform::input
