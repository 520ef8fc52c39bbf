/*
 * Checks the tables that translate DirectInput key codes to names, names back to codes, and codes
 * to virtual keys. The first test walks through all 256 codes and requires a name for exactly the
 * listed ones, each leading back to its code. The second pins individual spellings, including
 * aliases that only work from name to code. The third runs under a German session layout, because
 * some virtual keys depend on it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/runtime/input/key_names.h"
#include "engine/runtime/input/virtual_key_codes.h"
#include "layout_test_support.h"
#include "platform/input/key_codes.h"

namespace Orvo {
namespace {

using namespace platform::input;

TEST(DikNames, NameEveryDirectInputCode) {
    // The named codes: 1 … 83, 86 … 88, 100 … 102, 112, 115, 121, 123, 125,
    // 126, 141, 144 … 151, 153, 156, 157, 160 … 162, 164, 174, 176, 178, 179,
    // 181, 183, 184, 197, 199 … 201, 203, 205, 207 … 211, 219 … 223, 227,
    // 229 … 237.
    std::set<int> named;
    // Both ends of a pair are included, so a single code is written as a range from itself to
    // itself.
    const std::pair<int, int> ranges[] = {
        {1, 83},    {86, 88},   {100, 102}, {112, 112}, {115, 115}, {121, 121}, {123, 123}, {125, 126}, {141, 141},
        {144, 151}, {153, 153}, {156, 157}, {160, 162}, {164, 164}, {174, 174}, {176, 176}, {178, 179}, {181, 181},
        {183, 184}, {197, 197}, {199, 201}, {203, 203}, {205, 205}, {207, 211}, {219, 223}, {227, 227}, {229, 237},
    };
    for (const auto& [first, last] : ranges) {
        for (int code = first; code <= last; ++code) named.insert(code);
    }
    for (int code = 0; code < 256; ++code) {
        const unsigned char key = static_cast<unsigned char>(code);
        const std::wstring name = dikToName(key);
        // Works in both directions: a missing name fails, and so does a name for a code outside
        // the ranges, such as 0 or 84.
        EXPECT_EQ(!name.empty(), named.count(code) == 1) << code;
        // Every name leads back to its code.
        if (!name.empty()) {
            EXPECT_EQ(nameToDik(name), key) << code;
        }
    }
}

// Several names may share a code, but a code has one primary name: DIK_PRIOR and DIK_PGUP both
// give 201, and 201 gives back DIK_PGUP.
TEST(DikNames, PrimaryNamesExceptionsAndAliases) {
    const std::pair<unsigned char, const wchar_t*> names[] = {
        {1, L"DIK_ESCAPE"},
        {14, L"DIK_BACK"},
        {28, L"DIK_RETURN"},
        {41, L"DIK_GRAVE"},
        {55, L"DIK_MULTIPLY"},
        {58, L"DIK_CAPSLOCK"},
        {83, L"DIK_DECIMAL"},
        {86, L"DIK_OEM_102"},
        {144, L"DIK_PREVTRACK"},
        {156, L"DIK_NUMPADENTER"},
        {184, L"DIK_RMENU"},
        {197, L"DIK_PAUSE"},
        {201, L"DIK_PGUP"},
        {209, L"DIK_PGDN"},
        {211, L"DIK_DELETE"},
        {237, L"DIK_MEDIASELECT"},
        {0, L""},
        {84, L""},
        {238, L""},
        {255, L""},
    };
    for (const auto& [code, name] : names) EXPECT_EQ(dikToName(code), name) << int(code);

    // The lookup wants the exact spelling: lower case, a trailing space or a missing prefix gives
    // 0. That result is unambiguous, because code 0 has no name.
    const std::pair<const wchar_t*, unsigned char> lookups[] = {
        {L"DIK_BACKSPACE", 14},
        {L"DIK_NUMPADSTAR", 55},
        {L"DIK_LALT", 56},
        {L"DIK_CAPSLOCK", 58},
        {L"DIK_CAPITAL", 58},
        {L"DIK_NUMPADMINUS", 74},
        {L"DIK_NUMPADPLUS", 78},
        {L"DIK_NUMPADPERIOD", 83},
        {L"DIK_PREVTRACK", 144},
        {L"DIK_CIRCUMFLEX", 144},
        {L"DIK_NUMPADSLASH", 181},
        {L"DIK_RALT", 184},
        {L"DIK_UPARROW", 200},
        {L"DIK_PRIOR", 201},
        {L"DIK_PGUP", 201},
        {L"DIK_LEFTARROW", 203},
        {L"DIK_RIGHTARROW", 205},
        {L"DIK_DOWNARROW", 208},
        {L"DIK_NEXT", 209},
        {L"DIK_PGDN", 209},
        {L"DIK_Q", 16},
        {L"dik_q", 0},
        {L"DIK_Q ", 0},
        {L"", 0},
        {L"ESCAPE", 0},
    };
    for (const auto& [name, code] : lookups)
        EXPECT_EQ(nameToDik(name), code) << testing::PrintToString(std::wstring(name));
}

TEST(DikNames, VirtualKeys) {
    // Has to stay alive for the whole test, since the Y and Z rows hold only under this layout.
    testing_layout::SessionKeyboard german(true);
    // Left and right control keep separate virtual keys, while both shift keys give the common
    // VK_SHIFT. The keypad's Enter has no result of its own and yields 0.
    const std::pair<unsigned char, uint32_t> rows[] = {
        {DIK_LCONTROL, VK_LCONTROL},
        {DIK_LMENU, VK_LMENU},
        {DIK_RCONTROL, VK_RCONTROL},
        {DIK_DIVIDE, VK_DIVIDE},
        {DIK_RMENU, VK_RMENU},
        {DIK_HOME, VK_HOME},
        {DIK_UP, VK_UP},
        {DIK_PRIOR, VK_PRIOR},
        {DIK_LEFT, VK_LEFT},
        {DIK_RIGHT, VK_RIGHT},
        {DIK_END, VK_END},
        {DIK_DOWN, VK_DOWN},
        {DIK_NEXT, VK_NEXT},
        {DIK_INSERT, VK_INSERT},
        {DIK_DELETE, VK_DELETE},
        // Through the session layout: the German Y position is VK 'Z'.
        {DIK_Y, 'Z'},
        {DIK_Z, 'Y'},
        {DIK_LSHIFT, VK_SHIFT},
        {DIK_ESCAPE, VK_ESCAPE},
        {DIK_NUMPADENTER, 0},
        {DIK_RSHIFT, VK_SHIFT},
    };
    // The cast makes a failure print the code as a number, as an unsigned char would be streamed
    // as a character.
    for (const auto& [key, vk] : rows) EXPECT_EQ(dikToVirtualKey(key), vk) << int(key);
}

}  // namespace
}  // namespace Orvo
