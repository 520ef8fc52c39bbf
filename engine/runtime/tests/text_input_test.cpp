/*
 * Tests typing and editing in a text field. TextInput keeps the text as two parts, before and
 * after the cursor; the layout's applyKey turns a key code and the held keys into a character and
 * a type, changes these parts accordingly and returns whether the key was handled. The fixture
 * applies its table rows to fresh inputs with a US keyboard, so each row can be read on its own.
 */
#include <gtest/gtest.h>

#include "engine/runtime/input/text_input.h"
#include "layout_test_support.h"
#include "platform/input/key_codes.h"

namespace Orvo {
namespace {

using namespace platform::input;
using testing_layout::held;
using testing_layout::makeLayout;
using testing_layout::SessionKeyboard;

// A position beyond the end is cut to the length, so 7 and 0xFFFFFFFF both put the cursor after
// abc, at 3.
TEST(TextInput, SplitsTheTextAtTheCursor) {
    struct Row {
        uint32_t position;
        const wchar_t* before;
        const wchar_t* after;
    };
    const Row rows[] = {
        {0, L"", L"abc"}, {2, L"ab", L"c"}, {3, L"abc", L""}, {7, L"abc", L""}, {0xFFFFFFFFu, L"abc", L""},
    };
    for (const Row& row : rows) {
        const TextInput input(L"abc", L'|', row.position, 10, true);
        EXPECT_EQ(input.before, row.before) << row.position;
        EXPECT_EQ(input.after, row.after) << row.position;
        EXPECT_EQ(input.getCursorPosition(), std::wstring(row.before).size());
    }
    const TextInput input(L"abc", L'_', 1, 10, true);
    // getText inserts the cursor character at the split if asked to, which makes the result one
    // character longer than the text.
    EXPECT_EQ(input.getText(true), L"a_bc");
    EXPECT_EQ(input.getText(false), L"abc");
}

// One key applied to "ab|cd" (cursor after "ab").
struct EditRow {
    const char* what;
    std::initializer_list<unsigned char> held;
    unsigned char key;
    bool cursorKeys;
    // Compared with both parts together: abcd has 4 characters, so a maximum of 4 or 3 refuses a
    // letter and 10 admits it.
    int maxLength;
    // The return value of applyKey, which is not the same as a changed text: a filtered bar is
    // handled and changes nothing, while a letter at the maximum is not handled.
    bool handled;
    const wchar_t* before;
    const wchar_t* after;
};

class ApplyKey : public ::testing::Test {
protected:
    void run(const EditRow& row, const std::wstring& text = L"abcd", uint32_t cursor = 2) {
        TextInput input(text, L'|', cursor, row.maxLength, row.cursorKeys);
        const KeyState keys = held(row.held);
        EXPECT_EQ(layout->applyKey(&input, row.key, &keys, true, true), row.handled) << row.what;
        EXPECT_EQ(input.before, row.before) << row.what;
        EXPECT_EQ(input.after, row.after) << row.what;
    }

    // Declared before layout because members are initialised in this order and makeLayout takes
    // its defaults from the session keyboard.
    SessionKeyboard us{false};
    testing_layout::LayoutPtr layout = makeLayout();
};

TEST_F(ApplyKey, EditsTheText) {
    // Cursor keys move characters between the parts: Left takes b from the end of before to the
    // front of after, giving a and bcd. Enter is a control key here and adds a line feed, not the
    // carriage return that is its layout character.
    const EditRow rows[] = {
        {"letter", {}, DIK_X, true, 10, true, L"abx", L"cd"},
        {"shifted letter", {DIK_LSHIFT}, DIK_X, true, 10, true, L"abX", L"cd"},
        {"digit", {}, DIK_5, true, 10, true, L"ab5", L"cd"},
        {"space", {}, DIK_SPACE, true, 10, true, L"ab ", L"cd"},
        {"backspace", {}, DIK_BACK, true, 10, true, L"a", L"cd"},
        {"delete", {}, DIK_DELETE, true, 10, true, L"ab", L"d"},
        {"left", {}, DIK_LEFT, true, 10, true, L"a", L"bcd"},
        {"right", {}, DIK_RIGHT, true, 10, true, L"abc", L"d"},
        {"home", {}, DIK_HOME, true, 10, true, L"", L"abcd"},
        {"end", {}, DIK_END, true, 10, true, L"abcd", L""},
        {"enter", {}, DIK_RETURN, true, 10, true, L"ab\n", L"cd"},
        // Cursor keys not allowed: nothing moves, the key is not handled.
        {"left, no cursor keys", {}, DIK_LEFT, false, 10, false, L"ab", L"cd"},
        {"home, no cursor keys", {}, DIK_HOME, false, 10, false, L"ab", L"cd"},
        {"end, no cursor keys", {}, DIK_END, false, 10, false, L"ab", L"cd"},
        // Editing keys still work without cursor keys.
        {"backspace, no cursor keys", {}, DIK_BACK, false, 10, true, L"a", L"cd"},
        // At the maximum length: typing and Enter are refused, editing is not.
        {"letter at maximum", {}, DIK_X, true, 4, false, L"ab", L"cd"},
        {"enter at maximum", {}, DIK_RETURN, true, 4, false, L"ab", L"cd"},
        {"backspace at maximum", {}, DIK_BACK, true, 4, true, L"a", L"cd"},
        {"letter above maximum", {}, DIK_X, true, 3, false, L"ab", L"cd"},
        // A negative maximum (an unsigned "no limit") refuses nothing.
        {"letter without limit", {}, DIK_X, true, -1, true, L"abx", L"cd"},
        // Refused characters still count as handled.
        {"pipe", {DIK_LSHIFT}, DIK_BACKSLASH, true, 10, true, L"ab", L"cd"},
        {"double quote", {DIK_RSHIFT}, DIK_APOSTROPHE, true, 10, true, L"ab", L"cd"},
        {"less than", {DIK_LSHIFT}, DIK_COMMA, true, 10, true, L"ab", L"cd"},
        {"equals", {}, DIK_EQUALS, true, 10, true, L"ab", L"cd"},
        {"greater than", {DIK_LSHIFT}, DIK_PERIOD, true, 10, true, L"ab", L"cd"},
        // Keys that type nothing and are no control keys.
        {"rest", {}, DIK_INSERT, true, 10, false, L"ab", L"cd"},
        {"shift alone", {}, DIK_LSHIFT, true, 10, false, L"ab", L"cd"},
        {"no character", {DIK_RMENU}, DIK_A, true, 10, false, L"ab", L"cd"},
        {"other control key", {}, DIK_F1, true, 10, false, L"ab", L"cd"},
        {"escape", {}, DIK_ESCAPE, true, 10, false, L"ab", L"cd"},
    };
    for (const EditRow& row : rows) run(row);
}

// With nothing to remove or to pass over, the key is reported as not handled, though the same key
// succeeds in the middle of the text.
TEST_F(ApplyKey, EndsOfTheTextStopEditing) {
    const EditRow atStart[] = {
        {"backspace at start", {}, DIK_BACK, true, 10, false, L"", L"abcd"},
        {"left at start", {}, DIK_LEFT, true, 10, false, L"", L"abcd"},
        {"home at start", {}, DIK_HOME, true, 10, false, L"", L"abcd"},
    };
    for (const EditRow& row : atStart) run(row, L"abcd", 0);
    const EditRow atEnd[] = {
        {"delete at end", {}, DIK_DELETE, true, 10, false, L"abcd", L""},
        {"right at end", {}, DIK_RIGHT, true, 10, false, L"abcd", L""},
        {"end at end", {}, DIK_END, true, 10, false, L"abcd", L""},
    };
    for (const EditRow& row : atEnd) run(row, L"abcd", 4);
}

TEST_F(ApplyKey, FiltersOnlyWhenAsked) {
    TextInput input(L"", L'|', 0, 10, true);
    const KeyState shift = held({DIK_LSHIFT});
    // One input collects all three calls. The bar gets through while the last flag is off, and the
    // double quote while the flag before it is off, so the text becomes bar, quote, bar.
    EXPECT_TRUE(layout->applyKey(&input, DIK_BACKSLASH, &shift, false, false));
    EXPECT_TRUE(layout->applyKey(&input, DIK_APOSTROPHE, &shift, false, true));
    EXPECT_TRUE(layout->applyKey(&input, DIK_BACKSLASH, &shift, true, false));
    EXPECT_EQ(input.before, L"|\"|");
    EXPECT_FALSE(layout->applyKey(nullptr, DIK_A, &shift, false, false));
}

TEST_F(ApplyKey, MarkedBackspaceAndDeleteKeysEdit) {
    // Replaces the layout while the fixture's US keyboard stays, so keys not listed keep their US
    // defaults.
    layout = makeLayout(
        LR"(<TASTATUR_LAYOUT>
        <KEY KEY_NAME="DIK_BACK" KEY_TYPE="BACKSPACE"/>
        <KEY KEY_NAME="DIK_DELETE" KEY_TYPE="DEL"/>
        <KEY KEY_NAME="DIK_Q" KEY_TYPE="BACKSPACE"/>
        <KEY KEY_NAME="DIK_RETURN" KEY_TYPE="SONDER"/>
    </TASTATUR_LAYOUT>)");
    const EditRow rows[] = {
        {"marked backspace", {}, DIK_BACK, true, 10, true, L"a", L"cd"},
        {"marked delete", {}, DIK_DELETE, true, 10, true, L"ab", L"d"},
        // Only the Backspace key removes as KT_BACKSPACE.
        {"other key marked backspace", {}, DIK_Q, true, 10, false, L"ab", L"cd"},
        // Enter as a printable key types its carriage return.
        {"enter as character", {}, DIK_RETURN, true, 10, true, L"ab\r", L"cd"},
    };
    for (const EditRow& row : rows) run(row);
    // The types BACKSPACE and DEL obey the same limits as the default control keys: at the edge
    // nothing changes and false is returned.
    run({"marked backspace at start", {}, DIK_BACK, true, 10, false, L"", L"abcd"}, L"abcd", 0);
    run({"marked delete at end", {}, DIK_DELETE, true, 10, false, L"abcd", L""}, L"abcd", 4);
}

}  // namespace
}  // namespace Orvo
