// The in-game console: toggling, the line editor under a keyboard layout,
// completion, execution, the history and its signals, and the E_ commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/console_command.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/logger.h"
#include "engine/core/typed_console_command.h"
#include "testing/engine_test_support.h"
#include "layout_test_support.h"
#include "platform/input/key_codes.h"
#include "platform/os/folders.h"

namespace {

using namespace platform::input;
using Orvo::KeyState;
using Orvo::OrvoEngine;
using Orvo::TastaturLayout;
using Orvo::TastaturLayoutManager;
using Orvo::TypedConsoleCommand;
using Events = std::vector<std::string>;

std::string narrow(const std::wstring& text) { return Orvo::toNarrow(text); }

// Every console signal, in order, with what the line held at that moment.
struct ConsoleRecorder : sigslot::has_slots<> {
    Events events;
    // Kept as identities to compare. The lines belong to the engine, so an entry in removed must
    // not be dereferenced after its signal.
    std::vector<TypedConsoleCommand*> added;
    std::vector<TypedConsoleCommand*> removed;
    // Text and cursor are copied at the moment of the signal, because the line keeps changing
    // while it is edited.
    std::vector<std::pair<std::wstring, int32_t>> changes;  // text, cursor

    // Connects to the four console signals. The has_slots base disconnects them again when the
    // recorder is destroyed.
    explicit ConsoleRecorder(OrvoEngine& engine) {
        engine.onConsoleShown.connect(this, &ConsoleRecorder::shown);
        engine.onConsoleLineChanged.connect(this, &ConsoleRecorder::changed);
        engine.onConsoleLineRemoved.connect(this, &ConsoleRecorder::lineRemoved);
        engine.onConsoleLineAdded.connect(this, &ConsoleRecorder::lineAdded);
    }
    void shown(const bool& open) { events.push_back(open ? "shown 1" : "shown 0"); }
    void changed(TypedConsoleCommand* line) {
        events.push_back("changed " + narrow(line->getLine()));
        changes.emplace_back(line->getLine(), line->getCursor());
    }
    void lineRemoved(TypedConsoleCommand* line) {
        // The text can still be read here, so the signal has to be sent before the line is
        // destroyed.
        events.push_back("removed " + narrow(line->getLine()));
        removed.push_back(line);
    }
    void lineAdded(TypedConsoleCommand* line, const int& index) {
        events.push_back("added " + std::to_string(index));
        added.push_back(line);
    }
};

// A layout on the US session keyboard with the corrections the console
// needs: Backspace and Delete typed, "-", "_" and "." as SONDER.
const wchar_t* const kConsoleLayout =
    LR"(<LAYOUTS>
    <TASTATUR_LAYOUT NAME="T">
        <KEY KEY_NAME="DIK_BACK" KEY_TYPE="BACKSPACE"/>
        <KEY KEY_NAME="DIK_DELETE" KEY_TYPE="DEL"/>
        <KEY KEY_NAME="DIK_MINUS" KEY_TYPE="SONDER" CHAR_NORMAL="-" CHAR_SHIFT="_"/>
        <KEY KEY_NAME="DIK_PERIOD" KEY_TYPE="SONDER" CHAR_NORMAL="."/>
    </TASTATUR_LAYOUT>
</LAYOUTS>)";

class ConsoleTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine = &engineWithFakeDevices();
        engine->setIngameConsoleEnabled(true);
        // Created last, so setting up the engine leaves no entries in the recorder.
        recorder = std::make_unique<ConsoleRecorder>(*engine);
    }
    void TearDown() override {
        // Destroyed before the base fixture tears down its part, so the recorder is disconnected
        // by then.
        recorder.reset();
        EngineTest::TearDown();
    }

    // The key state of the input singleton. The console listens to its signals and reads the
    // modifiers from it.
    KeyState& keys() { return Orvo::DirectInputInterface::getInstance().getState().keyState; }

    // Makes the parsed layouts known and requires one of them to become active. A failed ASSERT
    // leaves only this helper, not the calling test.
    void loadLayouts(const std::wstring& text = kConsoleLayout) {
        Orvo::XMLNode root = Orvo::testing_layout::parse(text);
        TastaturLayoutManager::getInstance().loadLayouts(&root);
        ASSERT_NE(TastaturLayoutManager::getInstance().getActiveLayout(), nullptr);
    }

    // One key press as the keyboard poll reports it, with modifiers held.
    void press(unsigned char key, std::initializer_list<unsigned char> modifiers = {}) {
        // The handler looks up Shift, Control and the right Alt key in the key state while the
        // signal runs, so they must be set before it and cleared after. The pressed key itself is
        // passed only as an argument and is not marked as down.
        for (unsigned char modifier : modifiers) keys().keys[modifier] = 0x80;
        keys().onKeyPressedConsole(keys(), key);
        for (unsigned char modifier : modifiers) keys().keys[modifier] = 0;
    }

    // Types the text with the keys the active layout has for it.
    void type(const std::wstring& text) {
        // Works backwards from character to key and asks the layout which level carries it: 0 is
        // plain, 1 is with Shift, anything else is typed with the right Alt key. For "_" in the
        // test layout that is DIK_MINUS with Shift.
        const TastaturLayout* layout = TastaturLayoutManager::getInstance().getActiveLayout();
        ASSERT_NE(layout, nullptr);
        for (wchar_t c : text) {
            unsigned char key = 0;
            ASSERT_TRUE(layout->findKeyByChar(c, key)) << "no key types " << narrow(std::wstring(1, c));
            if (layout->getCharacter(key, 0) == c)
                press(key);
            else if (layout->getCharacter(key, 1) == c)
                press(key, {DIK_LSHIFT});
            else
                press(key, {DIK_RMENU});
        }
    }

    void enter(const std::wstring& text) {
        type(text);
        press(DIK_RETURN);
    }

    // Runs a line through the registry as the console's Enter does.
    TypedConsoleCommand execute(const std::wstring& text) {
        // The registry writes the result into the line it is given, so a local line is enough. The
        // editor and its signals are bypassed, and the line does not enter the console history.
        TypedConsoleCommand line(text);
        Orvo::getConsoleCommandRegistry().run(line);
        return line;
    }

    std::wstring lineText() const { return engine->getCurrentLine() ? engine->getCurrentLine()->getLine() : L"<none>"; }
    // -2 stands for "no current line". It must differ from -1, which a line itself uses for an
    // unset cursor.
    int32_t cursor() const { return engine->getCurrentLine() ? engine->getCurrentLine()->getCursor() : -2; }

    // Puts text and cursor into the current line directly.
    void setLine(const std::wstring& text, int32_t at) {
        engine->getCurrentLine()->setLine(text);
        engine->getCurrentLine()->setCursor(at);
    }

    // A member, so it is in place before SetUp runs and stays until the fixture is destroyed.
    Orvo::testing_layout::SessionKeyboard session{false};
    OrvoEngine* engine = nullptr;
    std::unique_ptr<ConsoleRecorder> recorder;
};

TEST_F(ConsoleTest, ToggleKeyWorksOnlyWhenEnabled) {
    loadLayouts();
    engine->setIngameConsoleEnabled(false);
    // While the console is disabled, the toggle key has no effect at all: it opens nothing,
    // creates no line and sends no signal.
    press(DIK_GRAVE);
    EXPECT_FALSE(engine->isConsoleOpen());
    EXPECT_TRUE(engine->getConsoleLines().empty());
    EXPECT_EQ(engine->getCurrentLine(), nullptr);
    EXPECT_TRUE(recorder->events.empty());

    engine->setIngameConsoleEnabled(true);
    press(DIK_A);  // closed: not even the first line is made
    EXPECT_TRUE(engine->getConsoleLines().empty());

    press(DIK_GRAVE);
    EXPECT_TRUE(engine->isConsoleOpen());
    ASSERT_EQ(engine->getConsoleLines().size(), 1u);
    EXPECT_EQ(engine->getCurrentLine(), engine->getConsoleLines().back().get());
    EXPECT_EQ(cursor(), 0);
    // The first opening also creates the first line: shown comes before the line is added and
    // reported as changed.
    EXPECT_EQ(recorder->events, (Events{"shown 1", "added 0", "changed "}));

    press(DIK_GRAVE);
    EXPECT_FALSE(engine->isConsoleOpen());
    EXPECT_EQ(recorder->events.back(), "shown 0");
    // Closing keeps the history, so opening again continues with the same line.
    EXPECT_EQ(engine->getConsoleLines().size(), 1u);
}

// Keys the editor ignores altogether leave even the history alone; the
// others end with a trim, which lifts a history limit below 2.
TEST_F(ConsoleTest, IgnoredKeysDoNotTrimHandledKeysDo) {
    struct Case {
        const char* name;
        bool enabled;
        bool open;
        bool layout;
        unsigned char key;
        int32_t limitAfter;
    };
    const Case cases[] = {
        {"disabled", false, true, true, DIK_A, 0},           {"closed", true, false, true, DIK_A, 0},
        {"no layout", true, true, false, DIK_A, 0},          {"letter", true, true, true, DIK_A, 2},
        {"key without action", true, true, true, DIK_F5, 2}, {"toggle", true, false, false, DIK_GRAVE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TastaturLayoutManager::resetInstance();
        if (c.layout) loadLayouts();
        // Enabled first, since the previous row may have left the console disabled and the toggle
        // below would then be ignored.
        engine->setIngameConsoleEnabled(true);
        if (!engine->getCurrentLine()) press(DIK_GRAVE);  // makes the first line
        // Sets the open state directly, whatever the toggle above left behind.
        engine->setConsoleOpen(c.open);
        engine->setIngameConsoleEnabled(c.enabled);
        // The setter accepts 0 unchanged. That makes the limit a probe: it still reads 0 if the
        // key was ignored and 2 if the handler reached its trim.
        engine->setMaxConsoleHistory(0);
        press(c.key);
        EXPECT_EQ(engine->getMaxConsoleHistory(), c.limitAfter);
    }
}

TEST_F(ConsoleTest, KeyQueriesAreSuppressedWhileTheConsoleIsOpen) {
    loadLayouts();
    // Sets the state by hand, as if the game had A held when the console opens.
    keys().keys[DIK_A] = 0x80;
    keys().newlyPressed[DIK_A] = 1;
    EXPECT_TRUE(keys().isKeyDown(DIK_A));

    press(DIK_GRAVE);
    EXPECT_TRUE(keys().isConsoleOpen());
    EXPECT_FALSE(keys().isKeyDown(DIK_A));
    // The single-key, combination and newly-pressed queries must all go quiet, or typing would
    // steer the game.
    EXPECT_FALSE(keys().isCombinationDown({DIK_A}, false));
    EXPECT_EQ(keys().countNewlyPressed({DIK_A}), 0);
    EXPECT_TRUE(keys().isKeyDown(DIK_A, true));

    press(DIK_GRAVE);
    EXPECT_FALSE(keys().isConsoleOpen());
    // The key state was only hidden, not cleared, so a key that is still held counts again after
    // closing.
    EXPECT_TRUE(keys().isKeyDown(DIK_A));
}

TEST_F(ConsoleTest, TypingInsertsAtTheCursorThroughTheLayout) {
    loadLayouts();
    press(DIK_GRAVE);
    type(L"E_Exit 1.5-x");
    EXPECT_EQ(lineText(), L"E_Exit 1.5-x");
    EXPECT_EQ(cursor(), 12);
    // Name and arguments are parsed again as the text changes: the first blank ends the name, and
    // "1.5-x" stays one argument.
    EXPECT_EQ(engine->getCurrentLine()->getName(), L"E_Exit");
    ASSERT_EQ(engine->getCurrentLine()->getArgCount(), 1);
    EXPECT_EQ(engine->getCurrentLine()->getArg(0), L"1.5-x");
    EXPECT_EQ(recorder->changes.back(), (std::pair<std::wstring, int32_t>{L"E_Exit 1.5-x", 12}));

    // Punctuation keys (KT_SATZ) type nothing and have no action of their own.
    const size_t changesBefore = recorder->changes.size();
    press(DIK_COMMA);
    press(DIK_1, {DIK_LSHIFT});
    EXPECT_EQ(lineText(), L"E_Exit 1.5-x");
    EXPECT_EQ(recorder->changes.size(), changesBefore);

    press(DIK_LEFT);
    press(DIK_LEFT);
    type(L"y");
    // Two steps left from 12 put the cursor at 10, in front of "-". The inserted character moves
    // it on to 11.
    EXPECT_EQ(lineText(), L"E_Exit 1.5y-x");
    EXPECT_EQ(cursor(), 11);
}

// The shipped layouts (from the built archive) type what the console needs.
TEST_F(ConsoleTest, ShippedGermanAndUsLayoutsTypeCommandLines) {
    // Needs the directory with the built archive. Without the variable the test fails; it is not
    // skipped.
    const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
    ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
    // The archive must be added and the search order built before loadLayoutFile, which finds the
    // layouts in it.
    Orvo::getFileSystem().addGOB(new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
    Orvo::getFileSystem().buildDefaultOrder(0);
    TastaturLayoutManager& manager = TastaturLayoutManager::getInstance();
    ASSERT_NE(manager.loadLayoutFile(), nullptr);
    press(DIK_GRAVE);

    struct Case {
        const wchar_t* layout;
        std::vector<std::pair<unsigned char, bool>> keys;  // key, Shift
    };
    // The keys are written out by position and not produced by type(). That helper asks the layout
    // for the key, so it would agree with a layout that has a character in the wrong place.
    const Case cases[] = {
        // "E_Debug 1.5-x": on the German keyboard "-" and "_" share the key
        // right of ".", on the US keyboard the key right of "0".
        {L"DE",
         {{DIK_E, true},
          {DIK_SLASH, true},
          {DIK_D, true},
          {DIK_E, false},
          {DIK_B, false},
          {DIK_U, false},
          {DIK_G, false},
          {DIK_SPACE, false},
          {DIK_1, false},
          {DIK_PERIOD, false},
          {DIK_5, false},
          {DIK_SLASH, false},
          {DIK_X, false}}},
        {L"US",
         {{DIK_E, true},
          {DIK_MINUS, true},
          {DIK_D, true},
          {DIK_E, false},
          {DIK_B, false},
          {DIK_U, false},
          {DIK_G, false},
          {DIK_SPACE, false},
          {DIK_1, false},
          {DIK_PERIOD, false},
          {DIK_5, false},
          {DIK_MINUS, false},
          {DIK_X, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.layout));
        manager.setActiveLayout(manager.findLayout(c.layout));
        // Switched off for each layout, so that debug mode after Enter can only come from the line
        // just typed.
        engine->setDebug(false);
        for (const auto& [key, shift] : c.keys) {
            if (shift)
                press(key, {DIK_LSHIFT});
            else
                press(key);
        }
        EXPECT_EQ(lineText(), L"E_Debug 1.5-x");
        // Four steps back remove ".5-x" and leave a valid command with the argument 1.
        press(DIK_BACK);
        press(DIK_BACK);
        press(DIK_BACK);
        press(DIK_BACK);
        EXPECT_EQ(lineText(), L"E_Debug 1");
        press(DIK_RETURN);
        EXPECT_TRUE(engine->isDebug());
        EXPECT_EQ(lineText(), L"");
    }
}

TEST_F(ConsoleTest, BackspaceAndDeleteEditAroundTheCursor) {
    loadLayouts();
    press(DIK_GRAVE);
    struct Case {
        const char* name;
        const wchar_t* text;
        int32_t cursor;
        unsigned char key;
        bool control;
        const wchar_t* expected;
        int32_t expectedCursor;
    };
    // With Control, the editor takes a run of word characters first and then the blanks beyond it.
    // From 11, "hello world" loses "world" and the blank before it, leaving the cursor at 5.
    // Forward from 4, "one two three" loses "two" and the blank after it. If the cursor already
    // touches blanks, only these go and the next word stays.
    const Case cases[] = {
        {"backspace at end", L"abc", 3, DIK_BACK, false, L"ab", 2},
        {"backspace inside", L"abc", 2, DIK_BACK, false, L"ac", 1},
        {"backspace at 0", L"abc", 0, DIK_BACK, false, L"abc", 0},
        {"delete inside", L"abc", 1, DIK_DELETE, false, L"ac", 1},
        {"delete at end", L"abc", 3, DIK_DELETE, false, L"abc", 3},
        {"ctrl backspace two words", L"hello world", 11, DIK_BACK, true, L"hello", 5},
        {"ctrl backspace in a word", L"one two", 5, DIK_BACK, true, L"onewo", 3},
        {"ctrl backspace after blanks", L"one \t ", 6, DIK_BACK, true, L"one", 3},
        {"ctrl backspace one word", L"word", 4, DIK_BACK, true, L"", 0},
        {"ctrl delete a word", L"one two three", 4, DIK_DELETE, true, L"one three", 4},
        {"ctrl delete blanks", L"one   two", 3, DIK_DELETE, true, L"onetwo", 3},
        {"ctrl delete at end", L"one", 3, DIK_DELETE, true, L"one", 3},
        {"unset cursor acts at the end", L"abc", -1, DIK_BACK, false, L"ab", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLine(c.text, c.cursor);
        recorder->changes.clear();
        if (c.control)
            press(c.key, {DIK_RCONTROL});
        else
            press(c.key);
        EXPECT_EQ(lineText(), c.expected);
        EXPECT_EQ(cursor(), c.expectedCursor);
        // One signal per key press, even when nothing could be deleted, as for Backspace at 0.
        EXPECT_EQ(recorder->changes.size(), 1u);
    }
    // The left control key counts as well.
    setLine(L"hello world", 11);
    press(DIK_BACK, {DIK_LCONTROL});
    EXPECT_EQ(lineText(), L"hello");
}

TEST_F(ConsoleTest, LeftAndRightStayInsideTheLine) {
    loadLayouts();
    press(DIK_GRAVE);
    struct Case {
        int32_t cursor;
        unsigned char key;
        int32_t expected;
    };
    // Pairs at both ends and in the middle: 0 and 3 are the limits for "abc", and a step beyond
    // them leaves the cursor where it is.
    const Case cases[] = {{0, DIK_LEFT, 0},  {1, DIK_LEFT, 0},  {2, DIK_LEFT, 1},
                          {3, DIK_RIGHT, 3}, {2, DIK_RIGHT, 3}, {0, DIK_RIGHT, 1}};
    for (const Case& c : cases) {
        setLine(L"abc", c.cursor);
        recorder->changes.clear();
        press(c.key);
        EXPECT_EQ(cursor(), c.expected) << "from " << c.cursor;
        // A step that is stopped at the edge still reports the line as changed.
        EXPECT_EQ(recorder->changes.size(), 1u);
    }
}

TEST_F(ConsoleTest, TabCompletesToWhatAllCandidatesShare) {
    loadLayouts();
    press(DIK_GRAVE);

    // Matching ignores case, and the line takes over the spelling of the registered command.
    type(L"e_ex");
    press(DIK_TAB);
    EXPECT_EQ(lineText(), L"E_Exit");
    EXPECT_EQ(cursor(), 6);
    EXPECT_EQ(engine->getCurrentLine()->getEditText(), L"E_Exit");

    // All seven commands start with "E_", so there is nothing to add. The candidates then appear
    // in the edit text, sorted and one per line.
    setLine(L"E_", 2);
    press(DIK_TAB);
    EXPECT_EQ(lineText(), L"E_");
    EXPECT_EQ(cursor(), 2);
    EXPECT_EQ(engine->getCurrentLine()->getEditText(),
              L"E_Debug\nE_Exit\nE_MaxConsoleHistory\nE_SetErrorOutputPriority\nE_SetInfoOutputPriority\n"
              L"E_SetWarningOutputPriority\nE_ShowOutputWindow");

    // The whole line is completed, wherever the cursor is. Three commands match and share "E_Set",
    // so completion stops there and puts the cursor at 5.
    setLine(L"e_set", 0);
    press(DIK_TAB);
    EXPECT_EQ(lineText(), L"E_Set");
    EXPECT_EQ(cursor(), 5);

    // Without candidates the line stays, the list is emptied and the
    // cursor goes to the end.
    setLine(L"zz", 0);
    recorder->changes.clear();
    press(DIK_TAB);
    EXPECT_EQ(lineText(), L"zz");
    EXPECT_EQ(cursor(), 2);
    EXPECT_EQ(engine->getCurrentLine()->getEditText(), L"");
    EXPECT_EQ(recorder->changes.size(), 1u);
}

TEST_F(ConsoleTest, EnterExecutesTheLineAndStartsANewOne) {
    loadLayouts();
    press(DIK_GRAVE);
    recorder->events.clear();

    press(DIK_RETURN);  // empty line: nothing
    EXPECT_EQ(engine->getConsoleLines().size(), 1u);
    EXPECT_TRUE(recorder->events.empty());

    type(L"foo bar");
    // The pointer stays usable after Enter: the executed line remains in the history and a new
    // object becomes the current line.
    TypedConsoleCommand* typed = engine->getCurrentLine();
    // Stands for a completion list left over from Tab, to show that executing the line clears it.
    typed->setEditText(L"old list");
    recorder->events.clear();
    press(DIK_RETURN);
    // The result text means "command not found". An unknown command still ends up in the history
    // and starts a new line.
    EXPECT_EQ(typed->getResult(), L"Befehl nicht gefunden!");
    // -1 takes the cursor away from an executed line, so only the current line shows one.
    EXPECT_EQ(typed->getCursor(), -1);
    EXPECT_EQ(typed->getEditText(), L"");
    EXPECT_EQ(typed->getName(), L"foo");
    ASSERT_EQ(engine->getConsoleLines().size(), 2u);
    EXPECT_NE(engine->getCurrentLine(), typed);
    EXPECT_EQ(engine->getCurrentLine(), engine->getConsoleLines().back().get());
    EXPECT_EQ(lineText(), L"");
    EXPECT_EQ(cursor(), 0);
    // The executed line is reported first, so that its result can be shown, then the new line is
    // added at index 1 and reported as changed.
    EXPECT_EQ(recorder->events, (Events{"changed foo bar", "added 1", "changed "}));

    // A command with too few arguments answers its help text.
    enter(L"E_Debug");
    // The last line is the new empty one, so the executed one is second from the end.
    auto previous = std::prev(engine->getConsoleLines().end(), 2);
    EXPECT_EQ((*previous)->getResult(), L"E_Debug 0/1; um Debugeinstellungen zu aktivieren");

    // Keypad Enter executes as well.
    type(L"E_Debug 1");
    press(DIK_NUMPADENTER);
    EXPECT_TRUE(engine->isDebug());
}

TEST_F(ConsoleTest, HistoryKeepsTheLimitAndReportsAddedAndRemovedLines) {
    loadLayouts();
    // The empty current line counts towards the limit: 3 means two executed lines and the one
    // being edited.
    engine->setMaxConsoleHistory(3);
    press(DIK_GRAVE);
    enter(L"a");
    enter(L"b");
    recorder->events.clear();
    TypedConsoleCommand* oldest = engine->getConsoleLines().front().get();
    enter(L"c");
    // The first "changed c" comes from typing, the second from executing. The new line is added as
    // a fourth entry at index 3, and only then is the oldest one removed to return to three.
    EXPECT_EQ(recorder->events, (Events{"changed c", "changed c", "added 3", "removed a", "changed "}));
    ASSERT_EQ(recorder->removed.size(), 1u);
    EXPECT_EQ(recorder->removed[0], oldest);
    ASSERT_EQ(engine->getConsoleLines().size(), 3u);
    EXPECT_EQ(engine->getConsoleLines().front()->getLine(), L"b");
    EXPECT_EQ(engine->getCurrentLine(), engine->getConsoleLines().back().get());

    // Lowering the limit by command trims at once, oldest first.
    enter(L"E_MaxConsoleHistory 2");
    EXPECT_EQ(engine->getMaxConsoleHistory(), 2);
    // At the lower limit of 2 there is room for exactly the executed command and the new empty
    // line.
    ASSERT_EQ(engine->getConsoleLines().size(), 2u);
    EXPECT_EQ(engine->getConsoleLines().front()->getLine(), L"E_MaxConsoleHistory 2");
    EXPECT_EQ(engine->getConsoleLines().front()->getResult(), L"");
}

TEST_F(ConsoleTest, UpAndDownBrowseTheExecutedLines) {
    loadLayouts();
    press(DIK_GRAVE);
    enter(L"one");
    enter(L"two");
    enter(L"three");
    struct Step {
        unsigned char key;
        const wchar_t* expected;
        int32_t index;
    };
    // The index counts backwards from the current line: 0 is the empty line being edited, 1 the
    // line executed last, 3 the oldest here. Both ends stop without wrapping around.
    const Step steps[] =
        {
            {DIK_UP, L"three", 1}, {DIK_UP, L"two", 2}, {DIK_DOWN, L"three", 1},
            {DIK_DOWN, L"", 0},    {DIK_DOWN, L"", 0},  {DIK_UP, L"three", 1},
            {DIK_UP, L"two", 2},   {DIK_UP, L"one", 3}, {DIK_UP, L"one", 3},  // stops at the oldest line
        };
    for (const Step& step : steps) {
        press(step.key);
        EXPECT_EQ(lineText(), step.expected);
        // Each copied line gets its cursor at the end, ready for further typing.
        EXPECT_EQ(cursor(), static_cast<int32_t>(std::wstring(step.expected).size()));
        EXPECT_EQ(engine->getConsoleHistoryIndex(), step.index);
    }
    // The copied line runs like a typed one; the browse index starts again.
    press(DIK_RETURN);
    EXPECT_EQ(engine->getConsoleHistoryIndex(), 0);
    press(DIK_UP);
    // The copy of "one" that just ran is now the newest entry, so a single step up finds it.
    EXPECT_EQ(lineText(), L"one");
}

TEST_F(ConsoleTest, InsertConsoleTextGoesToTheCursor) {
    engine->insertConsoleText(L"ignored");  // no line yet: nothing
    EXPECT_TRUE(recorder->events.empty());

    loadLayouts();
    press(DIK_GRAVE);
    struct Case {
        const char* name;
        const wchar_t* text;
        int32_t cursor;
        const wchar_t* expected;
        int32_t expectedCursor;
    };
    // A cursor inside the line moves along with the inserted text: 4 + 4 = 8, and 11 + 4 = 15. A
    // cursor of -1 or past the end means appending, and its value is left as it was.
    const Case cases[] = {
        {"inside", L"SPL_reload ", 4, L"SPL_Obj_reload ", 8},
        {"at the end", L"SPL_reload ", 11, L"SPL_reload Obj_", 15},
        {"unset cursor appends", L"SPL_reload ", -1, L"SPL_reload Obj_", -1},
        {"cursor past the end appends", L"ab", 9, L"abObj_", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLine(c.text, c.cursor);
        recorder->changes.clear();
        engine->insertConsoleText(L"Obj_");
        EXPECT_EQ(lineText(), c.expected);
        EXPECT_EQ(cursor(), c.expectedCursor);
        EXPECT_EQ(recorder->changes.size(), 1u);
    }
    // Inserted text is parsed like typed text, so the command name follows it.
    EXPECT_EQ(engine->getCurrentLine()->getName(), L"abObj_");
}

TEST_F(ConsoleTest, CommandsAreRegisteredWithTheirHelpTexts) {
    struct Expected {
        const wchar_t* name;
        const wchar_t* help;
    };
    const Expected expected[] = {
        {L"E_Exit", L"E_Exit 1; um Anwendung zu beenden"},
        {L"E_MaxConsoleHistory", L"E_MaxConsoleHistory anz; um L\u00e4nge der Consolenhistory zu setzen"},
        {L"E_Debug", L"E_Debug 0/1; um Debugeinstellungen zu aktivieren"},
        {L"E_ShowOutputWindow", L"E_ShowOutputWindow 0/1; um Ausgabefenster zu zeigen/verstecken"},
        {L"E_SetErrorOutputPriority",
         L"E_SetErrorOutputPriority 0 - 100; zum Fehlermeldungen filtern 0- viele 100 wenige"},
        {L"E_SetWarningOutputPriority",
         L"E_SetWarningOutputPriority 0 - 100; zum Warnmeldungen filtern 0- viele 100 wenige"},
        {L"E_SetInfoOutputPriority", L"E_SetInfoOutputPriority 0 - 100; zum Infomeldungen filtern 0- viele 100 wenige"},
    };
    // The count catches commands that were added without an entry in this table; the loop catches
    // missing or changed ones.
    EXPECT_EQ(engine->getCommands().size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(narrow(e.name));
        const Orvo::ConsoleCommand* command = engine->findCommand(e.name);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->getName(), e.name);
        // Because one argument is required, a bare name never reaches the command itself. That is
        // why the loop can run even E_Exit without ending the engine.
        EXPECT_EQ(command->getMinArgs(), 1);
        EXPECT_EQ(command->getHelp(), e.help);
        // Without its argument the command answers its help text.
        EXPECT_EQ(execute(e.name).getResult(), e.help);
    }
    EXPECT_EQ(execute(L"E_Nothing 1").getResult(), L"Befehl nicht gefunden!");
}

TEST_F(ConsoleTest, ExitQuitsOnlyForATrueArgument) {
    TypedConsoleCommand stay = execute(L"E_Exit 0");
    EXPECT_EQ(stay.getResult(), L" still running!");
    EXPECT_EQ(engine->getState(), 0);

    // Command names are found regardless of case. A word that is not a number counts as 0.
    TypedConsoleCommand word = execute(L"e_exit yes");  // not a number: false
    EXPECT_EQ(word.getResult(), L" still running!");
    EXPECT_EQ(engine->getState(), 0);

    // Any number other than 0 is true, not just the 1 named in the help text.
    TypedConsoleCommand leave = execute(L"E_EXIT 2");
    EXPECT_EQ(leave.getResult(), L"");
    EXPECT_EQ(engine->getExitCode(), 0);
    EXPECT_EQ(engine->getState(), -1);  // before the loop: the next run does not start
}

TEST_F(ConsoleTest, MaxConsoleHistoryNeverGoesBelowTwo) {
    struct Case {
        const wchar_t* line;
        int32_t expected;
    };
    // The order matters for the last row: after 25, the text "x" must bring the limit back to 2.
    // That shows it is read as 0 and raised to the minimum, not ignored.
    const Case cases[] = {{L"E_MaxConsoleHistory 1", 2},
                          {L"E_MaxConsoleHistory -5", 2},
                          {L"E_MaxConsoleHistory 25", 25},
                          {L"E_MaxConsoleHistory x", 2}};
    for (const Case& c : cases) {
        TypedConsoleCommand line = execute(c.line);
        EXPECT_EQ(line.getResult(), L"") << narrow(c.line);
        EXPECT_EQ(engine->getMaxConsoleHistory(), c.expected) << narrow(c.line);
    }
    // Trimming also made the first line of the history.
    EXPECT_EQ(engine->getConsoleLines().size(), 1u);
}

TEST_F(ConsoleTest, DebugFollowsItsArgument) {
    EXPECT_EQ(execute(L"E_Debug 1").getResult(), L"");
    EXPECT_TRUE(engine->isDebug());
    EXPECT_EQ(execute(L"E_Debug 0").getResult(), L"");
    EXPECT_FALSE(engine->isDebug());
}

// A log console that notes only the show and hide calls; text and colours are dropped.
struct ShownConsole : Orvo::LogConsole {
    std::vector<bool> shows;
    void setTextAttribute(uint16_t) override {}
    void write(std::wstring_view) override {}
    void show(bool visible) override { shows.push_back(visible); }
};

TEST_F(ConsoleTest, ShowOutputWindowShowsTheMainWindowToo) {
    ShownConsole console;
    Orvo::MyLogger_buff::getInstance().setConsole(&console);
    EXPECT_EQ(execute(L"E_ShowOutputWindow 0").getResult(), L"");
    // Hiding the output window leaves the main window alone; only showing it brings the main
    // window up as well.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(execute(L"E_ShowOutputWindow 1").getResult(), L"");
    EXPECT_EQ(log, (enginetest::Log{"showMainWindow"}));
    EXPECT_EQ(console.shows, (std::vector<bool>{false, true}));
    // The logger singleton outlives this test, so it must let go of the local console before that
    // is destroyed.
    Orvo::MyLogger_buff::getInstance().setConsole(nullptr);
}

TEST_F(ConsoleTest, OutputPrioritiesReachTheLoggerThresholds) {
    Orvo::MyLogger_buff& logger = Orvo::MyLogger_buff::getInstance();
    struct Case {
        const wchar_t* line;
        int32_t error;
        int32_t warning;
        int32_t info;
    };
    const Case cases[] = {
        {L"E_SetErrorOutputPriority 50", 50, 10, 20},
        {L"E_SetWarningOutputPriority 60", 0, 60, 20},
        {L"E_SetInfoOutputPriority 70", 0, 10, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.line));
        // The thresholds are set back to 0, 10 and 20 for each row, so a command that touched a
        // threshold other than its own would be noticed.
        logger.setOutputPriority(0, Orvo::LOG_MASK_ERROR);
        logger.setOutputPriority(10, Orvo::LOG_MASK_WARNING);
        logger.setOutputPriority(20, Orvo::LOG_MASK_INFO);
        EXPECT_EQ(execute(c.line).getResult(), L"");
        EXPECT_EQ(logger.getErrorThreshold(), c.error);
        EXPECT_EQ(logger.getWarningThreshold(), c.warning);
        EXPECT_EQ(logger.getInfoThreshold(), c.info);
    }
    // Misc messages follow the info threshold.
    EXPECT_FALSE(logger.accepts(69, Orvo::LOG_KIND_MISC));
    EXPECT_TRUE(logger.accepts(70, Orvo::LOG_KIND_MISC));
}

// E_Exit typed into the console while the loop runs ends it with code 0.
TEST_F(ConsoleTest, ExitTypedDuringTheLoopEndsIt) {
    uint32_t now = 1000;
    // Time stands still unless the test moves it, by 20 ms per pass and by each sleep, so the loop
    // runs without real waiting.
    platform::os::setTickSource([&now] { return now; });
    platform::os::setPreciseSource([&now] { return now / 1000.0; });
    engine->sleepFunction = [&now](uint32_t ms) { now += ms; };
    int passes = 0;
    steps->onReadyCheck = [&] {
        now += 20;
        // A way out in case the command does not end the loop: the exit code 99 would then fail
        // the checks below.
        if (++passes > 50) engine->quit(99);
        return true;
    };
    loadLayouts();
    struct Quits : sigslot::has_slots<> {
        std::vector<uint32_t> codes;
        std::function<void()> action;
        void quit(const uint32_t& code) { codes.push_back(code); }
        void update() {
            // The action is taken out before it is called, so it runs in the first update only and
            // not again in later passes.
            if (action) std::exchange(action, nullptr)();
        }
    } probe;
    engine->onQuit.connect(&probe, &Quits::quit);
    engine->onUpdate.connect(&probe, &Quits::update);
    // Typed from inside an update, so the quit request arrives while the loop is in the middle of
    // a pass.
    probe.action = [this] {
        press(DIK_GRAVE);
        enter(L"E_Exit 1");
    };
    EXPECT_EQ(engine->run(), 0);
    // The quit signal is sent exactly once, with the same code that run() returns.
    EXPECT_EQ(probe.codes, std::vector<uint32_t>{0});
    // The loop must stop soon after the command, well before the way out at more than 50 passes.
    EXPECT_LT(passes, 5);
}

}  // namespace
