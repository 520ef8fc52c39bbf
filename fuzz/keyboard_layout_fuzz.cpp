// Keyboard-layout files: loading layouts and typing every key with them.
#include "engine/runtime/input/key_state.h"
#include "engine/runtime/input/tastatur_layout.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "engine/runtime/input/text_input.h"
#include "fuzz_support.h"
#include "platform/input/keyboard_layout.h"

// Parses the input into a tree, loads layouts from it into a manager made anew for each input, and
// puts every key code through each loaded layout. Input without a root tag ends early. The session
// keyboard is replaced once per process, before the first layouts are loaded, and stays replaced
// for later inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The built-in German keyboard in place of the session's, so that runs
    // do not depend on the machine.
    static const bool setUp =
        (fuzz::silenceLogger(),
         platform::input::setSessionKeyboardLayout(platform::input::KeyboardLayout::builtInGerman()), true);
    (void)setUp;
    Orvo::XMLNode root;
    if (!fuzz::parseTree(data, size, root)) return 0;
    Orvo::TastaturLayoutManager manager;
    Orvo::TastaturLayout* active = manager.loadLayouts(&root);
    for (Orvo::TastaturLayout* layout : manager.getLayouts()) {
        Orvo::KeyState shift;
        // Only getChar is given this key state; applyKey below takes its own two flags, both false
        // here.
        shift.keys[0x2A] = 0x80;
        // A new text input for each layout, so characters typed with one do not carry over to the
        // next.
        Orvo::TextInput input(L"", L'_', 0, 64, true);
        for (int key = 0; key < Orvo::TastaturLayout::KEY_COUNT; ++key) {
            const unsigned char code = static_cast<unsigned char>(key);
            wchar_t character = 0;
            layout->getChar(code, character, &shift);
            layout->getKeyType(code, nullptr);
            layout->getKeyName(code);
            layout->applyKey(&input, code, nullptr, false, false);
        }
        layout->getAllChars();
        unsigned char found = 0;
        layout->findKeyByName(L"A", found);
        layout->findKeyByChar(L"a", found);
    }
    if (active) manager.setActiveLayout(active);
    return 0;
}
