#include "platform/input/keyboard_layout.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

#include "platform/input/keyboard_layout_tables.h"

namespace platform::input {

namespace {

struct ContextDeleter {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct StateDeleter {
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
};
struct ConnectionDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

std::unique_ptr<xkb_context, ContextDeleter> quietContext() {
    std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    // A keymap that does not compile is an expected answer here (no XKB data
    // on the machine); the caller falls back without xkbcommon's complaints.
    if (context) xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    return context;
}

// What a key types as one engine character: nothing for characters outside
// the 16-bit range (they would need two) and for DEL, which Windows layouts
// never type.
wchar_t engineCharacter(uint32_t codePoint) {
    if (codePoint == 0x7F || codePoint > 0xFFFF) return 0;
    return static_cast<wchar_t>(codePoint);
}

std::unique_ptr<xkb_state, StateDeleter> stateWith(xkb_keymap* keymap, const char* modifier) {
    std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(keymap));
    if (!state || modifier == nullptr) return state;
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, modifier);
    if (index != XKB_MOD_INVALID) xkb_state_update_mask(state.get(), 1u << index, 0, 0, 0, 0, 0);
    return state;
}

}  // namespace

KeyboardLayout::KeyboardLayout(std::string layoutName, Source from) : name(std::move(layoutName)), source(from) {}

// The characters of every key from a compiled keymap (its first group);
// false when xkbcommon cannot give the key states.
struct XkbKeymapReader {
    static bool fill(KeyboardLayout& layout, xkb_keymap* keymap);
};

bool XkbKeymapReader::fill(KeyboardLayout& layout, xkb_keymap* keymap) {
    auto plain = stateWith(keymap, nullptr);
    auto shift = stateWith(keymap, XKB_MOD_NAME_SHIFT);
    // The standard keymaps put the third level (AltGr) on Mod5.
    auto altGr = stateWith(keymap, "Mod5");
    if (!plain || !shift || !altGr) return false;

    for (int key = 0; key < 256; ++key) {
        const uint32_t keycode = xkbKeycodeFromKeyCode(static_cast<uint8_t>(key));
        if (keycode == 0 || xkb_keymap_num_layouts_for_key(keymap, keycode) == 0) continue;
        const uint8_t code = static_cast<uint8_t>(key);
        layout.setCharacter(code, KeyLevel::Normal, engineCharacter(xkb_state_key_get_utf32(plain.get(), keycode)));
        layout.setCharacter(code, KeyLevel::Shift, engineCharacter(xkb_state_key_get_utf32(shift.get(), keycode)));
        // Keys without a level of their own for AltGr type nothing with it,
        // as a Windows layout does with Ctrl+Alt.
        const xkb_level_index_t baseLevel = xkb_state_key_get_level(plain.get(), keycode, 0);
        if (xkb_state_key_get_level(altGr.get(), keycode, 0) != baseLevel) {
            layout.setCharacter(code, KeyLevel::AltGr, engineCharacter(xkb_state_key_get_utf32(altGr.get(), keycode)));
        }
    }
    layout.deriveVirtualKeys();
    return true;
}

KeyboardLayout KeyboardLayout::builtInUs() {
    KeyboardLayout layout("us", Source::BuiltIn);
    fillBuiltInCharacters(layout, false);
    layout.deriveVirtualKeys();
    return layout;
}

KeyboardLayout KeyboardLayout::builtInGerman() {
    KeyboardLayout layout("de", Source::BuiltIn);
    fillBuiltInCharacters(layout, true);
    layout.deriveVirtualKeys();
    return layout;
}

KeyboardLayout KeyboardLayout::builtIn(const std::string& layoutName) {
    const std::string first = layoutName.substr(0, layoutName.find(','));
    return first == "de" ? builtInGerman() : builtInUs();
}

std::optional<KeyboardLayout> KeyboardLayout::fromXkb(const KeymapNames& names) {
    std::unique_ptr<xkb_context, ContextDeleter> context = quietContext();
    if (!context) return std::nullopt;
    const xkb_rule_names rule{names.rules.c_str(), names.model.c_str(), names.layout.c_str(), names.variant.c_str(),
                              names.options.c_str()};
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
        xkb_keymap_new_from_names(context.get(), &rule, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return std::nullopt;
    KeyboardLayout layout(names.layout, Source::Xkb);
    if (!XkbKeymapReader::fill(layout, keymap.get())) return std::nullopt;
    return layout;
}

std::optional<KeyboardLayout> KeyboardLayout::fromXServer(const char* displayName) {
    // A connection of our own: the keymap is read once, and the window
    // layer's connection stays untouched.
    std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection(xcb_connect(displayName, nullptr));
    if (!connection || xcb_connection_has_error(connection.get()) != 0) return std::nullopt;
    if (xkb_x11_setup_xkb_extension(connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0) {
        return std::nullopt;
    }
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection.get());
    if (device == -1) return std::nullopt;
    std::unique_ptr<xkb_context, ContextDeleter> context = quietContext();
    if (!context) return std::nullopt;
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
        xkb_x11_keymap_new_from_device(context.get(), connection.get(), device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return std::nullopt;
    const char* name = xkb_keymap_num_layouts(keymap.get()) > 0 ? xkb_keymap_layout_get_name(keymap.get(), 0) : nullptr;
    KeyboardLayout layout(name != nullptr ? name : "", Source::XServer);
    if (!XkbKeymapReader::fill(layout, keymap.get())) return std::nullopt;
    return layout;
}

wchar_t KeyboardLayout::character(uint8_t keyCode, KeyLevel level) const {
    const int32_t index = static_cast<int32_t>(level);
    if (index < 0 || index > 2) return 0;
    return characters[keyCode][static_cast<size_t>(index)];
}

uint32_t KeyboardLayout::virtualKey(uint8_t keyCode) const { return virtualKeys[keyCode]; }

void KeyboardLayout::setCharacter(uint8_t keyCode, KeyLevel level, wchar_t c) {
    const int32_t index = static_cast<int32_t>(level);
    if (index >= 0 && index <= 2) characters[keyCode][static_cast<size_t>(index)] = c;
}

void KeyboardLayout::deriveVirtualKeys() {
    // Windows names a letter key after the letter it types, wherever it
    // sits; every other key keeps the code of its US position.
    for (int key = 0; key < 0x80; ++key) {
        const uint8_t code = static_cast<uint8_t>(key);
        const wchar_t c = characters[code][0];
        if (c >= L'a' && c <= L'z')
            virtualKeys[code] = static_cast<uint32_t>(c - L'a' + 'A');
        else
            virtualKeys[code] = usVirtualKey(code);
    }
}

}  // namespace platform::input
