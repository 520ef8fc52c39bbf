// The edit-label link: keys typed into labels through the menu manager's
// dispatch and the active keyboard layout (the built-in US keyboard).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/menu/links/gui_menu_edit_label.h"
#include "engine/gui/tests/gui_menu_kinds_test_support.h"
#include "engine/runtime/input/tastatur_layout.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "engine/runtime/tests/layout_test_support.h"
#include "platform/input/key_codes.h"

namespace {

using namespace Orvo;
using namespace platform::input;
using menukindstest::MenuKindsTest;

// Drives edit-label links end to end: a menu graph is loaded as text, keys are pressed through the
// shared key state, and the label text, the cursor and the pending clear are compared. SetUp
// installs a keyboard layout before any typing, because type() asks the active layout which key
// makes a character. It also loads the windows that each test's LABELS list names. A test that
// needs a second start calls restart() and then SetUp(), since restart() by itself loads neither
// layout nor windows.
class EditLabelTest : public MenuKindsTest {
protected:
    void SetUp() override {
        MenuKindsTest::SetUp();
        XMLNode layouts = testing_layout::parse(L"<LAYOUTS><TASTATUR_LAYOUT NAME=\"US\"/></LAYOUTS>");
        TastaturLayoutManager::getInstance().loadLayouts(&layouts);
        // type() uses the active layout without a null check, so a missing one has to fail here.
        // Run by gtest, a fatal failure in SetUp also keeps the test body from starting; called
        // from inside a test it only leaves SetUp.
        ASSERT_NE(TastaturLayoutManager::getInstance().getActiveLayout(), nullptr);
        loadGui(
            LR"(<WINDOW NAME="FIRST" TYPE="LABEL"/><WINDOW NAME="SECOND" TYPE="LABEL"/>
                    <WINDOW NAME="PLAIN"/><WINDOW NAME="OK" TYPE="BUTTON"/>)");
    }
    // The link EDIT in the active menu EDITOR, with the attributes and
    // children given; further menus and links may follow.
    void loadEditor(const std::wstring& attributes, const std::wstring& children = L"<LABELS>\"|FIRST|\"</LABELS>",
                    const std::wstring& more = L"") {
        // The extra text goes in after EDITOR is closed, so its menus, links and events become
        // siblings of EDITOR and not its children.
        loadMenus(L"<GUIMENU NAME=\"EDITOR\" ACTIVE=\"1\"><GUIMENULINK NAME=\"EDIT\" TYPE=\"EDIT_LABEL\" " +
                  attributes + L">" + children + L"</GUIMENULINK></GUIMENU>" + more);
    }
    // Looked up afresh on each call, so it still finds the right link after a restart and a second
    // load.
    GUIMenuEditLabelN& edit() { return linkOf<GUIMenuEditLabelN>(L"EDIT"); }
    // The name must belong to a window that is itself a label, as the cast result is used
    // unchecked. For the button OK the tests go through getLabel() instead.
    GUILabel& label(const std::wstring& name = L"FIRST") { return *dynamic_cast<GUILabel*>(gui().findWindow(name)); }
    std::wstring text(const std::wstring& name = L"FIRST") { return label(name).getText(); }
    // Types the letters and digits of a text (lower case) key by key.
    void type(const std::string& keys) {
        for (char c : keys) {
            unsigned char key = 0;
            // Only the key is taken from the layout and it is pressed without modifiers, so a
            // capital needs press() with DIK_LSHIFT. A character without a key ends type() alone,
            // not the calling test.
            ASSERT_TRUE(TastaturLayoutManager::getInstance().getActiveLayout()->findKeyByChar(wchar_t(c), key)) << c;
            press(key);
        }
    }

    // As a member it is built before SetUp runs and lasts as long as the fixture, so a restart()
    // inside a test does not replace it.
    testing_layout::SessionKeyboard keyboard{false};
};

TEST_F(EditLabelTest, ReadsItsKeys) {
    loadEditor(
        LR"(MAX_LENGTH="12" FIRST_CLEAR="1" SHOW_CURSOR="1" MANIPULATE_CURSOR="0" CURSOR_BLINK_FREQ="0.5"
                   IGNORE_ATT_CHARS="1" IGNORE_PROP_CHARS="1" CURSOR_ON="#x" CURSOR_OFF="" USES_KEYTYPES="NUMBER KT_DEL")",
        LR"(<LABELS>"|FIRST|" "|OK|" "|PLAIN|" "|NOBODY|"</LABELS>)");
    // Used only until the restart below; from there on the test calls edit() again, because the
    // menus are loaded anew.
    GUIMenuEditLabelN& link = edit();
    EXPECT_EQ(link.getMaxLength(), 12u);
    EXPECT_TRUE(link.isClearPending());
    EXPECT_TRUE(link.getShowCursor());
    EXPECT_FALSE(link.getManipulateCursor());
    EXPECT_DOUBLE_EQ(link.getCursorBlinkFreq(), 0.5);
    EXPECT_TRUE(link.getIgnoreAttChars());
    EXPECT_TRUE(link.getIgnorePropChars());
    // The value is "#x", and only its first character counts.
    EXPECT_EQ(link.getCursorOn(), L'#');
    EXPECT_EQ(link.getCursorOff(), L' ') << "an empty value keeps the default";
    // The words are split at the space and combined as flags, and a word works with or without its
    // KT_ prefix: NUMBER and KT_DEL are both understood.
    EXPECT_EQ(link.getUsesKeyTypes(), KT_NUMBER | KT_DEL);
    // A button stands for its label; a plain window and a missing name bind
    // nothing.
    ASSERT_EQ(link.getRecords().size(), 2u);
    // Four names give two records in list order. The names that bind nothing leave no gap, so OK,
    // second in the list, is record 1.
    EXPECT_EQ(link.getRecords()[0].label, &label());
    EXPECT_EQ(link.getRecords()[1].label, dynamic_cast<GUIButton*>(gui().findWindow(L"OK"))->getLabel());

    restart();
    SetUp();
    // Defaults; MANIPULATE_CURSOR is kept only together with SHOW_CURSOR.
    loadEditor(LR"(MANIPULATE_CURSOR="1" USES_KEYTYPES="WHATEVER")");
    // Without MAX_LENGTH the limit is the largest 32-bit unsigned value, which amounts to no
    // limit.
    EXPECT_EQ(edit().getMaxLength(), 4294967295u);
    EXPECT_FALSE(edit().isClearPending());
    EXPECT_FALSE(edit().getManipulateCursor());
    EXPECT_EQ(edit().getCursorOn(), L'_');
    // A list that holds nothing but an unknown word ends up as KT_REST.
    EXPECT_EQ(edit().getUsesKeyTypes(), KT_REST);
}

TEST_F(EditLabelTest, TypingBackspaceAndTheLengthLimit) {
    loadEditor(LR"(MAX_LENGTH="3")", LR"(<LABELS>"|FIRST|" "|OK|"</LABELS>)");
    type("ab1");
    EXPECT_EQ(text(), L"ab1");
    type("c");
    EXPECT_EQ(text(), L"ab1") << "a fourth character is refused";
    press(DIK_BACK);
    EXPECT_EQ(text(), L"ab");
    // Backspace brought the text down to two characters, so a third fits under the limit again.
    // The held shift makes it a capital.
    press(DIK_A, {DIK_LSHIFT});
    EXPECT_EQ(text(), L"abA");
    // The button's label got the same keys.
    auto* button = dynamic_cast<GUIButton*>(gui().findWindow(L"OK"));
    EXPECT_EQ(button->getLabel()->getText(), L"abA");
    // Typing leaves the label with a literal text, not with the id of a language text.
    EXPECT_FALSE(label().isTextIdMode());
}

TEST_F(EditLabelTest, FiltersRefuseReservedAndControlCharacters) {
    // Each row gives the link's attributes, a key with or without shift, and the text expected
    // from a label that held "x". On the US layout the attribute filter refuses the quote, the
    // angle brackets and the equals sign but lets the bar through; the property filter refuses the
    // bar but lets "<" through.
    const struct {
        const wchar_t* flags;
        unsigned char key;
        bool shift;
        const wchar_t* expected;
    } cases[] = {
        {L"", DIK_APOSTROPHE, true, L"x\""},
        {L"", DIK_RETURN, false, L"x\n"},
        {L"IGNORE_ATT_CHARS=\"1\"", DIK_APOSTROPHE, true, L"x"},
        {L"IGNORE_ATT_CHARS=\"1\"", DIK_COMMA, true, L"x"},
        {L"IGNORE_ATT_CHARS=\"1\"", DIK_PERIOD, true, L"x"},
        {L"IGNORE_ATT_CHARS=\"1\"", DIK_EQUALS, false, L"x"},
        {L"IGNORE_ATT_CHARS=\"1\"", DIK_BACKSLASH, true, L"x|"},
        {L"IGNORE_PROP_CHARS=\"1\"", DIK_BACKSLASH, true, L"x"},
        {L"IGNORE_PROP_CHARS=\"1\"", DIK_COMMA, true, L"x<"},
        // A line feed in a saved name breaks the file as a quote does.
        {L"IGNORE_ATT_CHARS=\"1\" IGNORE_PROP_CHARS=\"1\"", DIK_RETURN, false, L"x"},
        {L"IGNORE_PROP_CHARS=\"1\"", DIK_RETURN, false, L"x"},
        {L"IGNORE_ATT_CHARS=\"1\" IGNORE_PROP_CHARS=\"1\"", DIK_PERIOD, false, L"x."},
    };
    for (const auto& c : cases) {
        restart();
        SetUp();
        loadEditor(c.flags);
        // Starting from "x" tells a refused key, which leaves "x", from one that empties the
        // label.
        label().setText(L"x");
        if (c.shift)
            press(c.key, {DIK_LSHIFT});
        else
            press(c.key);
        EXPECT_EQ(text(), c.expected) << menukindstest::narrow(c.flags) << " key " << int(c.key);
    }
}

TEST_F(EditLabelTest, KeyTypesDecideWhetherTheLinkTakesTheKey) {
    // Neither menu has a MENU_ID, so LETTERS does not push EDITOR out and both can take keys. EDIT
    // accepts numbers only: "7" goes into the label, while "a" is left for ON_A and shows up as an
    // event.
    loadEditor(LR"(USES_KEYTYPES="KT_NUMBER")", LR"(<LABELS>"|FIRST|"</LABELS>)",
               LR"(<GUIMENU NAME="LETTERS" ACTIVE="1"><GUIMENULINK NAME="ON_A">
                     <TRIGGER_KEYS><TRIGGER_KEYCOMBO>"|A|"</TRIGGER_KEYCOMBO></TRIGGER_KEYS>
                     <CALL_EVENTS>"|E|"</CALL_EVENTS></GUIMENULINK></GUIMENU><GUIEVENT NAME="E"/>)");
    type("7a");
    EXPECT_EQ(text(), L"7");
    EXPECT_EQ(log.take(), std::vector<std::string>{"event by ON_A"}) << "the letter went on to the next link";
    // The layout's control keys are always taken.
    press(DIK_BACK);
    EXPECT_EQ(text(), L"");
}

TEST_F(EditLabelTest, ConditionsHoldTheEditBack) {
    // OTHER is loaded inactive, so the condition fails for the first key. That key is dropped and
    // not kept for later: once OTHER is active the second "a" gives "a", not "aa".
    loadEditor(L"", LR"(<LABELS>"|FIRST|"</LABELS><CAN_TRIGGER_IF_ACTIVE>"|OTHER|"</CAN_TRIGGER_IF_ACTIVE>)",
               LR"(<GUIMENU NAME="OTHER"/>)");
    type("a");
    EXPECT_EQ(text(), L"");
    menus().findMenu(L"OTHER")->activate(0.0);
    type("a");
    EXPECT_EQ(text(), L"a");
}

TEST_F(EditLabelTest, APromptIsClearedByTheFirstKeyAndReArmed) {
    loadEditor(LR"(FIRST_CLEAR="1" RESET_CLEAR="1")");
    label().setText(L"Your name");
    // Backspace on a waiting prompt removes all nine characters of "Your name", not just the last
    // one.
    press(DIK_BACK);
    EXPECT_EQ(text(), L"") << "the first key ends the prompt even when it adds nothing";
    type("ab");
    EXPECT_EQ(text(), L"ab");
    // Showing the menu again re-arms the rule.
    menus().findMenu(L"EDITOR")->activate(0.0);
    // The label still holds "ab" at this point. The armed rule makes the next key wipe it, so "c"
    // gives "c" and not "abc".
    EXPECT_TRUE(edit().isClearPending());
    type("c");
    EXPECT_EQ(text(), L"c");
    // So does a language text put in by the game; a literal text does not.
    label().setText(L"kept");
    EXPECT_FALSE(edit().isClearPending());
    label().setTextId(L"PROMPT");
    EXPECT_TRUE(edit().isClearPending());
}

TEST_F(EditLabelTest, WithoutResetClearThePromptIsClearedOnce) {
    loadEditor(LR"(FIRST_CLEAR="1")");
    label().setText(L"Your name");
    type("a");
    menus().findMenu(L"EDITOR")->activate(0.0);
    // Neither the activation above nor this text id may arm the rule again when RESET_CLEAR is
    // missing. If one did, "b" would wipe the "z" and the text would be "b" instead of "zb".
    label().setTextId(L"PROMPT");
    label().setText(L"z");
    type("b");
    EXPECT_EQ(text(), L"zb");
}

TEST_F(EditLabelTest, EachLabelKeepsItsOwnCursor) {
    loadEditor(LR"(SHOW_CURSOR="1")", LR"(<LABELS>"|FIRST|" "|SECOND|"</LABELS>)");
    label(L"FIRST").setText(L"ab");
    label(L"SECOND").setText(L"xyz");
    // One press moves both cursors, each from the end of its own text: 2 to 1 in "ab" and 3 to 2
    // in "xyz". The "q" goes in there and moves each cursor on by one, to 2 and 3.
    press(DIK_LEFT);
    type("q");
    EXPECT_EQ(text(L"FIRST"), L"aqb");
    EXPECT_EQ(text(L"SECOND"), L"xyqz");
    EXPECT_EQ(label(L"FIRST").getCursorPos(), 2u);
    EXPECT_EQ(label(L"SECOND").getCursorPos(), 3u);
    // A text set from outside puts the cursor at its end.
    label(L"SECOND").setText(L"hello");
    // Had the cursor stayed at 3, the next key would have made "helslo".
    EXPECT_EQ(label(L"SECOND").getCursorPos(), 5u);
    type("s");
    EXPECT_EQ(text(L"SECOND"), L"hellos");
}

TEST_F(EditLabelTest, CursorBlinksOnlyWithShowCursor) {
    loadEditor(LR"(SHOW_CURSOR="1" CURSOR_BLINK_FREQ="0.5" CURSOR_ON="|" CURSOR_OFF="." FIRST_CLEAR="1")");
    GUILabel& shown = label();
    // The countdown starts at a quarter second whatever the interval.
    menus().update(0.2);
    EXPECT_FALSE(shown.isCursorVisible());
    menus().update(0.05);
    EXPECT_EQ(shown.getCursorChar(), L'|');
    EXPECT_FALSE(shown.isCursorVisible()) << "hidden while the prompt waits to be cleared";
    type("a");
    menus().update(0.5);
    // The typed key ended the prompt, so the cursor shows from now on. It counts as visible in its
    // off phase too, which is drawn with the CURSOR_OFF character.
    EXPECT_TRUE(shown.isCursorVisible());
    EXPECT_EQ(shown.getCursorChar(), L'.');
    EXPECT_EQ(shown.getCursorPos(), 1u);
    menus().update(0.5);
    EXPECT_EQ(shown.getCursorChar(), L'|');

    restart();
    SetUp();
    // Both cursor options are set but SHOW_CURSOR is not, and neither has an effect without it.
    // Ten seconds are far beyond the first blink, yet no cursor character is ever put into the
    // label.
    loadEditor(LR"(SHOW_CURSOR_IF_NOT_CLEARED="1" MANIPULATE_CURSOR="1" FIRST_CLEAR="1")");
    menus().update(10.0);
    EXPECT_FALSE(label().isCursorVisible()) << "no cursor without SHOW_CURSOR";
    EXPECT_EQ(label().getCursorChar(), L'\0');
    label().setText(L"abc");
    EXPECT_FALSE(label().isCursorVisible());
    press(DIK_LEFT);
    type("x");
    EXPECT_EQ(text(), L"x") << "cursor keys do nothing without SHOW_CURSOR";
}

// Fired before any key was accepted (by a menu's activation here) the link
// once used a key state it did not have.
TEST_F(EditLabelTest, ExecutingBeforeAnyKeyChangesNothing) {
    loadMenus(
        LR"(<GUIMENU NAME="EDITOR" ON_ACTIVATE_LINK="EDIT" ACTIVE="1">
                    <GUIMENULINK NAME="EDIT" TYPE="EDIT_LABEL" FIRST_CLEAR="1"><LABELS>"|FIRST|"</LABELS></GUIMENULINK>
                  </GUIMENU>)");
    label().setText(L"prompt");
    menus().activateMenuByName(L"EDITOR", 0.0);
    edit().fire();
    // Neither the activation nor the direct firing had a key to work with, so the prompt stays and
    // its clear is not used up. The "a" that follows therefore still replaces "prompt".
    EXPECT_EQ(text(), L"prompt");
    EXPECT_TRUE(edit().isClearPending());
    type("a");
    EXPECT_EQ(text(), L"a");
    // After a key was taken, a firing repeats it.
    edit().fire();
    // press() has let go of all keys by now, so the second "a" comes from the key the link kept.
    EXPECT_EQ(text(), L"aa");
}

TEST_F(EditLabelTest, ADelayedEditUsesTheKeyAndModifiersItAccepted) {
    loadEditor(LR"(WAITTIMER="0.5")");
    // press() releases key and shift before it returns, half a second before the edit runs. The
    // capital appears only because the link kept the state it accepted; the live key state would
    // have neither key by then.
    press(DIK_A, {DIK_LSHIFT});
    EXPECT_EQ(text(), L"");
    menus().update(0.5);
    EXPECT_EQ(text(), L"A");
}

}  // namespace
