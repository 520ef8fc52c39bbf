/*
 * Tests the developer console: splitting a typed line into words, converting its arguments,
 * running it through the registry and completing it. A typed line carries its words in and the
 * answer text out, while the registry passes it to the receivers that have a command of that name.
 * Test receivers and listeners write into one shared journal, so both the calls and their order
 * can be compared. The registry is shared by the whole process, so the fixture resets it around
 * each test, and receivers join it without the tests registering them by hand.
 */
#include "engine/core/console_command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Orvo::ConsoleCommand;
using Orvo::ConsoleCommandReceiver;
using Orvo::TypedConsoleCommand;
using Strings = std::vector<std::wstring>;

// Records every command it runs as "receiver:name arg arg".
class TestReceiver : public ConsoleCommandReceiver {
public:
    // The journal is kept by reference and must outlive the receiver. Giving several receivers the
    // same one makes the order between them visible.
    TestReceiver(std::wstring label, Strings& journal) : label_(std::move(label)), journal_(journal) {}

    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override {
        // The name comes from the registered command and the arguments from the typed line, so
        // "time_pause 3 1" is recorded as "timer:TIME_Pause 3 1".
        std::wstring entry = label_ + L":" + command.getName();
        for (const std::wstring& arg : line.getArgs()) entry += L" " + arg;
        journal_.push_back(entry);
        // Each receiver overwrites the result, so when several run the same line, the answer names
        // the last one.
        line.setResult(L"ran by " + label_);
    }

    void completeCommand(const TypedConsoleCommand& line, Strings& candidates) override {
        // Logged before the lookup, so a request is recorded even when there is nothing to offer.
        asked.push_back(line.getLine());
        auto it = argumentCandidates.find(line.getLowerName());
        if (it != argumentCandidates.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
    }

    // Keys must be written in lower case because the lookup uses getLowerName(); an entry under
    // "SPL_reload" would never be found.
    std::map<std::wstring, Strings> argumentCandidates;  // by lower name
    // Lines as typed, in the order of the requests; empty means the receiver was never asked for
    // arguments.
    Strings asked;

private:
    std::wstring label_;
    Strings& journal_;
};

// Records the calls of a command's own signal into the same journal.
class CommandListener : public sigslot::has_slots<> {
public:
    explicit CommandListener(Strings& journal) : journal_(journal) {}
    // Writes the whole typed line after the command name, so the typed spelling stays visible:
    // "listener:TIME_Pause time_pause x".
    void onRun(ConsoleCommand& command, TypedConsoleCommand& line) {
        journal_.push_back(L"listener:" + command.getName() + L" " + line.getLine());
    }

private:
    Strings& journal_;
};

// Counts its own destruction in a counter owned by the test, which shows when a receiver deletes a
// command it was given. The counter must outlive the command.
class CountedCommand : public ConsoleCommand {
public:
    CountedCommand(const std::wstring& name, int32_t minArgs, int& destroyed)
        : ConsoleCommand(name, minArgs, L"counted"), destroyed_(destroyed) {}
    ~CountedCommand() override { ++destroyed_; }

private:
    int& destroyed_;
};

// Receivers local to a test body are already destroyed when TearDown resets the registry, so a
// reset never happens under a live local receiver.
class ConsoleCommandTest : public ::testing::Test {
protected:
    void SetUp() override { Orvo::ConsoleCommandRegistry::resetForTests(); }
    void TearDown() override { Orvo::ConsoleCommandRegistry::resetForTests(); }

    // Uses the registry's run, which also supplies the not-found answer, unlike execute. The line
    // is new on each call, so no result carries over from an earlier one.
    std::wstring run(const std::wstring& text) {
        TypedConsoleCommand line(text);
        Orvo::getConsoleCommandRegistry().run(line);
        return line.getResult();
    }

    Strings complete(const std::wstring& text) {
        Strings completions;
        Orvo::getConsoleCommandRegistry().complete(TypedConsoleCommand(text), completions);
        return completions;
    }

    // Lives in the base fixture, so it is destroyed after the members of a derived fixture that
    // hold references to it.
    Strings journal;
};

TEST(TypedConsoleCommandTest, LineSplitsIntoNameAndArgumentsAtBlanksOnly) {
    struct Case {
        const wchar_t* line;
        const wchar_t* name;
        Strings args;
        const wchar_t* lowerName;
        Strings lowerArgs;
    };
    // Leading, trailing and repeated blanks produce no empty arguments. A tab stays inside its
    // word and quotes do not group, so "two words" in quotes becomes two arguments that keep their
    // quote marks. Lower case changes A to Z only: "ÄRGER" becomes "Ärger".
    const Case cases[] = {
        {L"TIME_Pause 3 1", L"TIME_Pause", {L"3", L"1"}, L"time_pause", {L"3", L"1"}},
        {L"  TIME_Pause   3  1 ", L"TIME_Pause", {L"3", L"1"}, L"time_pause", {L"3", L"1"}},
        {L"SPL_load \"two words\"", L"SPL_load", {L"\"two", L"words\""}, L"spl_load", {L"\"two", L"words\""}},
        {L"FX_Reload Data\\FX\\Effecte.FXF",
         L"FX_Reload",
         {L"Data\\FX\\Effecte.FXF"},
         L"fx_reload",
         {L"data\\fx\\effecte.fxf"}},
        {L"a\tb C", L"a\tb", {L"C"}, L"a\tb", {L"c"}},
        {L"ÄRGER Öl", L"ÄRGER", {L"Öl"}, L"Ärger", {L"Öl"}},
        {L"", L"", {}, L"", {}},
        // A line without words keeps itself as its name.
        {L"   ", L"   ", {}, L"   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << std::string(c.line, c.line + std::wcslen(c.line)) << '"');
        const TypedConsoleCommand line(c.line);
        EXPECT_EQ(line.getLine(), c.line);
        EXPECT_EQ(line.getName(), c.name);
        EXPECT_EQ(line.getArgs(), c.args);
        EXPECT_EQ(line.getLowerName(), c.lowerName);
        EXPECT_EQ(line.getLowerArgs(), c.lowerArgs);
        EXPECT_EQ(line.getArgCount(), static_cast<int32_t>(c.args.size()));
    }
    EXPECT_EQ(TypedConsoleCommand(L"TIME_Pause ÄB Cd").getLowerLine(), L"time_pause Äb cd");
}

TEST(TypedConsoleCommandTest, SetLineKeepsResultEditTextAndCursorAndCopiesKeepEverything) {
    TypedConsoleCommand line(L"first A");
    EXPECT_EQ(line.getResult(), L"");
    EXPECT_EQ(line.getEditText(), L"");
    // A cursor that was never set reads as -1, which differs from position 0 at the start of the
    // text.
    EXPECT_EQ(line.getCursor(), -1);
    line.setResult(L"answer");
    line.setEditText(L"edit");
    line.setCursor(3);
    // Replaces the text and the words parsed from it; the three values set above must survive.
    line.setLine(L"second B C");
    EXPECT_EQ(line.getName(), L"second");
    EXPECT_EQ(line.getArgs(), (Strings{L"B", L"C"}));
    EXPECT_EQ(line.getResult(), L"answer");
    EXPECT_EQ(line.getEditText(), L"edit");
    EXPECT_EQ(line.getCursor(), 3);

    const TypedConsoleCommand copy = line;
    EXPECT_EQ(copy.getLine(), L"second B C");
    EXPECT_EQ(copy.getLowerArgs(), (Strings{L"b", L"c"}));
    EXPECT_EQ(copy.getResult(), L"answer");
    EXPECT_EQ(copy.getEditText(), L"edit");
    EXPECT_EQ(copy.getCursor(), 3);
}

TEST(TypedConsoleCommandTest, NamesCompareWithoutCaseOfAsciiLettersOnly) {
    const TypedConsoleCommand line(L"time_pause");
    EXPECT_TRUE(line.isCommand(L"TIME_Pause"));
    EXPECT_TRUE(line.isCommand(L"TIME_PAUSE"));
    EXPECT_FALSE(line.isCommand(L"TIME_Paus"));
    // The x matches, but ä and Ä stay different characters, so the names differ.
    EXPECT_FALSE(TypedConsoleCommand(L"äx").isCommand(L"ÄX"));

    const ConsoleCommand command(L"TIME_Pause", 2, L"help");
    EXPECT_EQ(command.getLowerName(), L"time_pause");
    EXPECT_TRUE(command.isName(L"time_PAUSE"));
    // The whole name must match: a trailing blank counts as a character, just as a shorter prefix
    // fails above.
    EXPECT_FALSE(command.isName(L"time_pause "));
    EXPECT_FALSE(ConsoleCommand(L"Ärger", 0, L"").isName(L"ärger"));
}

TEST(TypedConsoleCommandTest, ArgumentsConvertLikeConfigurationValues) {
    const TypedConsoleCommand line(
        L"CMD 1 yes 0 2 -7 12abc abc +5 0.5 1e3 2,5 FF ff 0xff g 1A2b Data\\Cards.GOB  -0.25");
    // Argument indices in the order of the words in the line above, so a new word needs an
    // enumerator at the same place. MISSING follows the last word and is both the argument count
    // and the first index out of range.
    enum {
        ONE,
        YES,
        ZERO,
        TWO,
        MINUS7,
        TRAILING,
        ABC,
        PLUS5,
        HALF,
        EXP,
        COMMA,
        FF_UP,
        FF_LOW,
        HEX_PREFIX,
        G,
        MIXED,
        FILE,
        NEG_QUARTER,
        MISSING
    };
    // An ASSERT, because once words and enumerators are out of step every later check would read
    // the wrong argument.
    ASSERT_EQ(line.getArgCount(), int32_t(MISSING));

    struct BoolCase {
        int32_t index;
        bool value;
    };
    // The argument counts as a number: nonzero is true, even -7, while "yes" holds no number and
    // is false.
    for (const BoolCase& c : {BoolCase{ONE, true},
                              {YES, false},
                              {ZERO, false},
                              {TWO, true},
                              {MINUS7, true},
                              {ABC, false},
                              {MISSING, false},
                              {-1, false}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(line.getArgBool(c.index), c.value);
    }

    struct IntCase {
        int32_t index;
        int32_t value;
    };
    // Reading stops at the first character that does not fit, so "12abc" gives 12 and "0.5" gives
    // 0. Text without leading digits, "FF" included, gives 0.
    for (const IntCase& c : {IntCase{ONE, 1},
                             {MINUS7, -7},
                             {TRAILING, 12},
                             {ABC, 0},
                             {PLUS5, 5},
                             {HALF, 0},
                             {FF_UP, 0},
                             {MISSING, 0},
                             {-1, 0}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(line.getArgInt(c.index), c.value);
    }

    struct DoubleCase {
        int32_t index;
        double value;
    };
    // Only a point separates decimals: "2,5" stops at the comma and gives 2.0. The expected values
    // are exact in binary, so plain equality is enough for double and float.
    for (const DoubleCase& c : {DoubleCase{HALF, 0.5},
                                {EXP, 1000.0},
                                {COMMA, 2.0},
                                {ABC, 0.0},
                                {MINUS7, -7.0},
                                {NEG_QUARTER, -0.25},
                                {MISSING, 0.0},
                                {-5, 0.0}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(line.getArgDouble(c.index), c.value);
        EXPECT_EQ(line.getArgFloat(c.index), static_cast<float>(c.value));
    }
    // 0.1 has no exact binary form, so this checks that the float result is the same float as the
    // literal.
    EXPECT_EQ(TypedConsoleCommand(L"X 0.1").getArgFloat(0), 0.1f);
    // Infinities and NaNs by name are no numbers.
    const TypedConsoleCommand words(L"X inf -INF nan NaN(1) infinity");
    // The standard strtod accepts such words, so this loop fails if the conversion passes them
    // straight through.
    for (int32_t i = 0; i < words.getArgCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(words.getArgDouble(i), 0.0);
        EXPECT_EQ(words.getArgFloat(i), 0.0f);
    }

    struct HexCase {
        int32_t index;
        uint32_t value;
    };
    // The 0x prefix is optional and the case of the digits does not matter. "g" is no hex digit
    // and gives 0.
    for (const HexCase& c : {HexCase{FF_UP, 255u},
                             {FF_LOW, 255u},
                             {HEX_PREFIX, 255u},
                             {G, 0u},
                             {MIXED, 0x1A2Bu},
                             {ONE, 1u},
                             {MISSING, 0u}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(line.getArgHex(c.index), c.value);
    }

    EXPECT_EQ(line.getArg(FILE), L"Data\\Cards.GOB");
    EXPECT_EQ(line.getArgLower(FILE), L"data\\cards.gob");
    // An index past the end or below zero yields empty text, so callers may ask for an argument
    // without checking the count.
    EXPECT_EQ(line.getArg(MISSING), L"");
    EXPECT_EQ(line.getArgLower(-1), L"");
}

TEST_F(ConsoleCommandTest, LinesReachTheCommandWhateverTheCaseOfTheName) {
    TestReceiver timer(L"timer", journal);
    timer.addCommand(L"TIME_Pause", 2, L"TIME_Pause Slot An; hält die Zeit an");
    for (const wchar_t* text : {L"time_pause 3 1", L"TIME_PAUSE 3 1", L"TIME_Pause 3 1", L"  TIME_Pause   3  1 "}) {
        EXPECT_EQ(run(text), L"ran by timer");
    }
    // Four equal entries: neither the typed case nor extra blanks reach the journal, because the
    // receiver joins the parsed arguments with single blanks.
    EXPECT_EQ(journal, Strings(4, L"timer:TIME_Pause 3 1"));
}

TEST_F(ConsoleCommandTest, CommandSignalRunsBeforeTheHandler) {
    TestReceiver timer(L"timer", journal);
    ConsoleCommand* pause = timer.addCommand(L"TIME_Pause", 0, L"help");
    CommandListener listener(journal);
    // Connects to this one command's signal, not to the receiver. The listener is declared after
    // the receiver and so is destroyed first; its has_slots base then disconnects it.
    pause->connect(&listener, &CommandListener::onRun);
    run(L"time_pause x");
    EXPECT_EQ(journal, (Strings{L"listener:TIME_Pause time_pause x", L"timer:TIME_Pause x"}));
}

TEST_F(ConsoleCommandTest, TooFewArgumentsAnswerTheHelpTextWithoutRunning) {
    TestReceiver splines(L"splines", journal);
    ConsoleCommand* reload = splines.addCommand(L"SPL_reload", 1, L"SPL_reload Name; lädt das Objekt erneut");
    splines.addCommand(L"TIME_Pause", 2, L"TIME_Pause Slot An; hält an");
    CommandListener listener(journal);
    // Connected so that the empty journal below also proves that the signal stays silent when
    // arguments are missing, not just the handler.
    reload->connect(&listener, &CommandListener::onRun);

    EXPECT_EQ(run(L"SPL_reload"), L"SPL_reload Name; lädt das Objekt erneut");
    EXPECT_EQ(run(L"TIME_Pause 3"), L"TIME_Pause Slot An; hält an");
    EXPECT_TRUE(journal.empty());
    // The minimum is only a lower bound; surplus arguments are passed on to the handler.
    EXPECT_EQ(run(L"TIME_Pause 3 1 extra"), L"ran by splines");
    EXPECT_EQ(journal, Strings{L"splines:TIME_Pause 3 1 extra"});
}

TEST_F(ConsoleCommandTest, UnknownLineKeepsTheNotFoundAnswer) {
    TestReceiver timer(L"timer", journal);
    timer.addCommand(L"TIME_Pause", 0, L"help");
    EXPECT_EQ(run(L"TIME_Paus"), L"Befehl nicht gefunden!");
    EXPECT_EQ(run(L""), L"Befehl nicht gefunden!");

    // execute alone leaves the result to the caller.
    TypedConsoleCommand line(L"unknown");
    line.setResult(L"before");
    Orvo::getConsoleCommandRegistry().execute(line);
    EXPECT_EQ(line.getResult(), L"before");
    EXPECT_TRUE(journal.empty());
}

TEST_F(ConsoleCommandTest, EveryReceiverWithTheNameRunsItInConstructionOrder) {
    TestReceiver first(L"first", journal);
    TestReceiver other(L"other", journal);
    TestReceiver second(L"second", journal);
    // Registered in the opposite order to construction, so the expected journal can only come from
    // construction order. The receiver in between has no such command and is skipped.
    second.addCommand(L"D3D_Info", 0, L"help");
    first.addCommand(L"d3d_info", 0, L"help");
    other.addCommand(L"FX_Info", 0, L"help");
    EXPECT_EQ(run(L"D3D_INFO"), L"ran by second");
    EXPECT_EQ(journal, (Strings{L"first:d3d_info", L"second:D3D_Info"}));
}

TEST_F(ConsoleCommandTest, DuplicateCommandIsDeletedAndTheFirstStays) {
    // Declared outside the inner block so it can still be read after the receiver is gone.
    int destroyed = 0;
    {
        TestReceiver timer(L"timer", journal);
        ConsoleCommand* registered = timer.addCommand(std::make_unique<CountedCommand>(L"TIME_Pause", 2, destroyed));
        // Same name apart from case, so the new object is destroyed at once and the returned
        // pointer is the command already registered. Its minimum of 0 arguments must not replace
        // the 2.
        ConsoleCommand* again = timer.addCommand(std::make_unique<CountedCommand>(L"time_pause", 0, destroyed));
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(again, registered);
        EXPECT_EQ(timer.getCommands().size(), 1u);
        EXPECT_EQ(timer.findCommand(L"TIME_PAUSE"), registered);
        EXPECT_EQ(registered->getName(), L"TIME_Pause");
        EXPECT_EQ(registered->getMinArgs(), 2);
        EXPECT_EQ(timer.addCommand(nullptr), nullptr);
    }
    // One for the rejected duplicate and one for the registered command, which the receiver
    // deletes along with itself.
    EXPECT_EQ(destroyed, 2);
}

TEST_F(ConsoleCommandTest, DestroyedReceiverNoLongerAnswers) {
    TestReceiver kept(L"kept", journal);
    kept.addCommand(L"E_Quit", 0, L"help");
    {
        TestReceiver gone(L"gone", journal);
        gone.addCommand(L"TIME_Pause", 0, L"help");
        EXPECT_EQ(run(L"time_pause"), L"ran by gone");
    }
    EXPECT_EQ(run(L"time_pause"), L"Befehl nicht gefunden!");
    EXPECT_EQ(run(L"e_quit"), L"ran by kept");
    // An empty line matches every command name, so this shows that the destroyed receiver has left
    // completion as well.
    EXPECT_EQ(complete(L""), Strings{L"E_Quit"});
}

// Two receivers with overlapping TIME_ names. They are held by pointer so that TearDown can
// destroy them before the base class resets the registry.
class CompletionTest : public ConsoleCommandTest {
protected:
    void SetUp() override {
        ConsoleCommandTest::SetUp();
        // Construction order matters here: timer's candidates are expected before those of
        // splines.
        timer = std::make_unique<TestReceiver>(L"timer", journal);
        splines = std::make_unique<TestReceiver>(L"splines", journal);
        // Added out of alphabetical order, so a sorted completion list cannot be a side effect of
        // registration order.
        timer->addCommand(L"TIME_UserTimeFaktor", 1, L"h");
        timer->addCommand(L"TIME_Pause", 2, L"h");
        timer->addCommand(L"TIME_Info", 0, L"h");
        timer->addCommand(L"E_Quit", 0, L"h");
        splines->addCommand(L"SPL_reload", 1, L"h");
        splines->addCommand(L"SPL_list", 0, L"h");
        splines->addCommand(L"TIME_SplineSpeed", 1, L"h");
        // Deliberately unsorted: argument candidates are expected in the order the receiver gives
        // them.
        splines->argumentCandidates[L"spl_reload"] = {L"Kamera", L"alpha"};
    }
    void TearDown() override {
        splines.reset();
        timer.reset();
        ConsoleCommandTest::TearDown();
    }

    std::unique_ptr<TestReceiver> timer;
    std::unique_ptr<TestReceiver> splines;
};

TEST_F(CompletionTest, CandidatesComeInReceiverOrderThenNameOrder) {
    struct Case {
        const wchar_t* line;
        Strings expected;
    };
    // Names are sorted within each receiver, not across them, so TIME_SplineSpeed comes after
    // TIME_UserTimeFaktor. The typed argument does not filter: "SPL_reload x" still offers Kamera
    // and alpha. "SPL_list x" is a full name, but its receiver has no candidates for it.
    const Case cases[] = {
        {L"time_", {L"TIME_Info", L"TIME_Pause", L"TIME_UserTimeFaktor", L"TIME_SplineSpeed"}},
        {L"TIME_P", {L"TIME_Pause"}},
        {L"",
         {L"E_Quit", L"TIME_Info", L"TIME_Pause", L"TIME_UserTimeFaktor", L"SPL_list", L"SPL_reload",
          L"TIME_SplineSpeed"}},
        {L"SPL_reload x", {L"SPL_reload Kamera", L"SPL_reload alpha"}},
        // A full name asks for argument candidates even without arguments.
        {L"spl_RELOAD", {L"SPL_reload Kamera", L"SPL_reload alpha"}},
        // With arguments only a full name counts.
        {L"time_ 3", {}},
        {L"SPL_list x", {}},
        {L"X_", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.line, c.line + std::wcslen(c.line)));
        EXPECT_EQ(complete(c.line), c.expected);
    }
}

TEST_F(CompletionTest, ReceiverIsAskedWithTheLineAndCompletionsAreAppended) {
    // Filled beforehand to show that complete appends and does not clear the list.
    Strings completions{L"kept"};
    Orvo::getConsoleCommandRegistry().complete(TypedConsoleCommand(L"SPL_reload Ka"), completions);
    EXPECT_EQ(completions, (Strings{L"kept", L"SPL_reload Kamera", L"SPL_reload alpha"}));
    EXPECT_EQ(splines->asked, Strings{L"SPL_reload Ka"});
    // Only the receiver that has the command is asked for arguments, and completing a line runs
    // nothing, so the journal stays empty too.
    EXPECT_TRUE(timer->asked.empty());
    EXPECT_TRUE(journal.empty());
}

}  // namespace
