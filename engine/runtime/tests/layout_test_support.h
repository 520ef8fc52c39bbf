#pragma once
// Shared by the keyboard-layout tests: a session keyboard of our choosing,
// layouts built from configuration text, and key states with held keys.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/input/key_state.h"
#include "engine/runtime/input/tastatur_layout.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "platform/input/keyboard_layout.h"

namespace Orvo::testing_layout {

// Puts a built-in keyboard in place of the session's for the test's life.
class SessionKeyboard {
public:
    explicit SessionKeyboard(bool german) {
        platform::input::setSessionKeyboardLayout(german ? platform::input::KeyboardLayout::builtInGerman()
                                                         : platform::input::KeyboardLayout::builtInUs());
        TastaturLayoutManager::resetInstance();
    }
    ~SessionKeyboard() {
        TastaturLayoutManager::resetInstance();
        platform::input::resetSessionKeyboardLayout();
    }
    SessionKeyboard(const SessionKeyboard&) = delete;
    SessionKeyboard& operator=(const SessionKeyboard&) = delete;
};

struct LayoutDeleter {
    void operator()(TastaturLayout* layout) const { layout->release(); }
};
using LayoutPtr = std::unique_ptr<TastaturLayout, LayoutDeleter>;

inline XMLNode parse(const std::wstring& text) {
    XMLNode node;
    EXPECT_TRUE(loadConfigText(node, text)) << "configuration text does not parse";
    return node;
}

// A layout built from a TASTATUR_LAYOUT node given as text.
inline LayoutPtr makeLayout(const std::wstring& text = L"<TASTATUR_LAYOUT/>") {
    XMLNode node = parse(text);
    return LayoutPtr(new TastaturLayout(node));
}

inline KeyState held(std::initializer_list<unsigned char> keys) {
    KeyState state;
    for (unsigned char key : keys) state.keys[key] = 0x80;
    return state;
}

}  // namespace Orvo::testing_layout
