/*
 * Checks the logger from its filters down to the bytes in the file and the text sent to a console.
 * Most tests build their own logger on a file in a temporary folder, log through it and compare
 * the whole file, which works without closing it because messages are flushed at once. Console
 * text is buffered instead, so those tests call pubsync before they look at the recorded events.
 * The later tests use the one logger shared by the process and have to reset it first, since its
 * file and thresholds carry over from test to test. The last two let a forked child die and then
 * read what its signal handler left in the file.
 */
#include "engine/core/logger.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Orvo::MyLogger_buff;

// Owns a folder for the lifetime of one test. Two random numbers in the name keep parallel or
// repeated runs from meeting in the same folder.
class TempFolder {
public:
    TempFolder() {
        std::random_device seed;
        path_ = fs::temp_directory_path() / ("orvo_logger_" + std::to_string(seed()) + std::to_string(seed()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The overload with an error code reports a failed removal without throwing, which matters
        // in a destructor: an exception leaving it would end the test program.
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Reads in binary mode so that line ends and UTF-8 bytes arrive unchanged. A file that cannot be
// opened gives an empty string, so a comparison with "" alone does not prove that the file exists.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Records what a console would have shown.
class RecordingConsole : public Orvo::LogConsole {
public:
    // Colour changes go into the same list as the text, as a number in brackets, so their order
    // relative to the text can be checked: attribute 4 is recorded as "[4]".
    void setTextAttribute(uint16_t attribute) override { events.push_back(L"[" + std::to_wstring(attribute) + L"]"); }
    void write(std::wstring_view text) override { events.emplace_back(text); }
    void show(bool visible) override { shown.push_back(visible); }

    // Joining the events hides where the logger split its text into separate writes, which the
    // tests do not want to depend on.
    std::wstring joined() const {
        std::wstring all;
        for (const std::wstring& event : events) all += event;
        return all;
    }

    std::vector<std::wstring> events;
    std::vector<bool> shown;
};

// Recurses until the stack runs out (the limit is never reached); the
// volatile buffer keeps each frame.
volatile int overflowLimit = 1 << 30;
// Adding frame[0] after the call returns keeps the recursion from becoming a tail call, which
// could run as a loop without using up stack. At 4096 bytes or more per frame, an 8 MiB stack is
// gone after about 2000 calls, far below the limit of 1 << 30.
[[gnu::noinline]] int overflowTheStack(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth >= overflowLimit) return frame[0];
    return overflowTheStack(depth + 1) + frame[0];
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder. A
// logger that is local to a test body is destroyed before the fixture, and so before the folder is
// removed.
class LoggerTest : public ::testing::Test {
protected:
    fs::path logFile() const { return temp.path() / "logs" / "logfile.log"; }
    TempFolder temp;
};

struct ThresholdCase {
    const char* what;
    int32_t kind;
    int32_t priority;
    int32_t mask;       // which thresholds are set
    int32_t threshold;  // to this value
    bool written;
};

// A message passes when its priority is at least the threshold of its kind, so 50 passes at 50 and
// fails at 51. Misc messages share the info threshold, and kinds without a threshold, here 4 and
// 7, pass even with -1000 against 1000.
TEST_F(LoggerTest, MessageIsWrittenWhenItsPriorityReachesItsKindsThreshold) {
    const ThresholdCase cases[] = {
        {"warning at its threshold", Orvo::LOG_KIND_WARNING, 50, Orvo::LOG_MASK_WARNING, 50, true},
        {"warning below its threshold", Orvo::LOG_KIND_WARNING, 50, Orvo::LOG_MASK_WARNING, 51, false},
        {"warning above its threshold", Orvo::LOG_KIND_WARNING, 100, Orvo::LOG_MASK_WARNING, 51, true},
        {"warning ignores the error threshold", Orvo::LOG_KIND_WARNING, 10, Orvo::LOG_MASK_ERROR, 200, true},
        {"error at its threshold", Orvo::LOG_KIND_ERROR, 25, Orvo::LOG_MASK_ERROR, 25, true},
        {"error below its threshold", Orvo::LOG_KIND_ERROR, 24, Orvo::LOG_MASK_ERROR, 25, false},
        {"error ignores the info threshold", Orvo::LOG_KIND_ERROR, 0, Orvo::LOG_MASK_INFO, 200, true},
        {"info at its threshold", Orvo::LOG_KIND_INFO, 200, Orvo::LOG_MASK_INFO, 200, true},
        {"info below its threshold", Orvo::LOG_KIND_INFO, 199, Orvo::LOG_MASK_INFO, 200, false},
        {"misc uses the info threshold", Orvo::LOG_KIND_MISC, 59, Orvo::LOG_MASK_INFO, 60, false},
        {"misc at the info threshold", Orvo::LOG_KIND_MISC, 60, Orvo::LOG_MASK_INFO, 60, true},
        {"misc ignores the warning threshold", Orvo::LOG_KIND_MISC, 0, Orvo::LOG_MASK_WARNING, 60, true},
        {"kind 7 is never filtered", 7, -1000, Orvo::LOG_MASK_ALL, 1000, true},
        {"kind 4 is never filtered", 4, 0, Orvo::LOG_MASK_ALL, 1000, true},
        {"negative priority below threshold 0", Orvo::LOG_KIND_INFO, -1, Orvo::LOG_MASK_ALL, 0, false},
    };
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // A new logger per case starts with fresh thresholds and empties the file the previous
            // case wrote, so cases cannot influence each other.
            MyLogger_buff logger(logFile());
            logger.setOutputPriority(c.threshold, c.mask);
            logger.log(c.priority, c.kind, L"text\n");
            // accepts has to give the same answer as log acts on, so callers can ask first and
            // skip building a message.
            EXPECT_EQ(logger.accepts(c.priority, c.kind), c.written);
        }
        // Among the kinds in the table, errors alone get a prefix in the file.
        const std::string expected = !c.written ? "" : c.kind == Orvo::LOG_KIND_ERROR ? "ERROR text\n" : "text\n";
        EXPECT_EQ(readBytes(logFile()), expected);
    }
}

// Nothing is added between messages: "loading" has no line break, so the prefix of the next error
// follows it directly on the same line. The empty message leaves no bytes at all.
TEST_F(LoggerTest, FileHoldsExactlyTheMessagesWithoutAddedLineBreaks) {
    MyLogger_buff logger(logFile());
    logger.log(100, Orvo::LOG_KIND_MISC, L"");
    logger.log(100, Orvo::LOG_KIND_INFO, L"loading");
    logger.log(100, Orvo::LOG_KIND_ERROR, L"file missing\n");
    logger.log(100, Orvo::LOG_KIND_WARNING, L"slow\n");
    // Read while the logger is alive: every message is flushed at once.
    EXPECT_EQ(readBytes(logFile()), "loadingERROR file missing\nslow\n");
}

// With a 32-bit wchar_t the surrogate pair sits in two separate elements, and the logger has to
// join them before encoding: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0 9F 98 80 in
// UTF-8. Encoding the halves one by one would give invalid UTF-8.
TEST_F(LoggerTest, NonAsciiTextIsWrittenAsUtf8) {
    MyLogger_buff logger(logFile());
    logger.log(0, Orvo::LOG_KIND_INFO, L"Prüfung ✓\n");
    // U+1F600 held as the UTF-16 pair the engine's strings carry.
    logger.log(0, Orvo::LOG_KIND_INFO, std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'b'});
    logger.log(0, Orvo::LOG_KIND_ERROR, L"Größe\n");
    // The literals are split because a hex escape takes in all hex digits that follow it: "\xBC"
    // directly followed by "fung" would swallow the f.
    EXPECT_EQ(readBytes(logFile()),
              "Pr\xC3\xBC"
              "fung \xE2\x9C\x93\n"
              "a\xF0\x9F\x98\x80"
              "b"
              "ERROR Gr\xC3\xB6\xC3\x9F"
              "e\n");
}

TEST_F(LoggerTest, StreamOverloadWritesTheStreamsText) {
    MyLogger_buff logger(logFile());
    std::wstringstream text;
    text << L"value " << 42 << L"\n";
    logger.log(0, Orvo::LOG_KIND_WARNING, text);
    EXPECT_EQ(readBytes(logFile()), "value 42\n");
}

// The first message is longer than the second, so a file that was overwritten from the start but
// not emptied would still show the tail of the first run.
TEST_F(LoggerTest, MissingLogsFolderIsCreatedAndAnOldFileIsEmptied) {
    ASSERT_FALSE(fs::exists(temp.path() / "logs"));
    {
        MyLogger_buff logger(logFile());
        EXPECT_TRUE(logger.isFileOpen());
        EXPECT_TRUE(fs::is_directory(temp.path() / "logs"));
        logger.log(0, Orvo::LOG_KIND_INFO, L"first run, a long message\n");
    }
    MyLogger_buff logger(logFile());
    // Read before the second logger writes anything: opening the file is what empties it, not the
    // first message.
    EXPECT_EQ(readBytes(logFile()), "");
    logger.log(0, Orvo::LOG_KIND_INFO, L"second\n");
    EXPECT_EQ(readBytes(logFile()), "second\n");
}

TEST_F(LoggerTest, UnopenableFileLeavesOnlyTheConsoleSink) {
    // A folder where the file should be cannot be opened for writing.
    fs::create_directories(logFile());
    MyLogger_buff logger(logFile());
    EXPECT_FALSE(logger.isFileOpen());
    RecordingConsole console;
    logger.setConsole(&console);
    logger.log(0, Orvo::LOG_KIND_INFO, L"still shown\n");
    // Without this call the text may still sit in the logger's buffer and not have reached the
    // console.
    logger.pubsync();
    EXPECT_EQ(console.joined(), L"[2]still shown\n");
}

// The mask bits are 1 for error, 2 for warning and 4 for info, so 6 changes warning and info, -1
// changes all three, and 0 and 8 change none.
TEST_F(LoggerTest, SetOutputPrioritySetsTheThresholdsOfTheMaskBits) {
    struct Case {
        int32_t mask;
        int32_t error, warning, info;
    };
    const Case cases[] = {
        {0, 1, 2, 3},   {1, 77, 2, 3},   {2, 1, 77, 3},    {4, 1, 2, 77},
        {6, 1, 77, 77}, {7, 77, 77, 77}, {-1, 77, 77, 77}, {8, 1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        MyLogger_buff logger(logFile());
        // Three different starting values make a threshold that was wrongly changed, or swapped
        // with another, visible.
        logger.setOutputPriority(1, Orvo::LOG_MASK_ERROR);
        logger.setOutputPriority(2, Orvo::LOG_MASK_WARNING);
        logger.setOutputPriority(3, Orvo::LOG_MASK_INFO);
        // The new value is returned even when the mask selects no threshold.
        EXPECT_EQ(logger.setOutputPriority(77, c.mask), 77);
        EXPECT_EQ(logger.getErrorThreshold(), c.error);
        EXPECT_EQ(logger.getWarningThreshold(), c.warning);
        EXPECT_EQ(logger.getInfoThreshold(), c.info);
    }
}

// The switch is checked in addition to the thresholds: kind 7, which no threshold filters, is
// dropped as well. Values above 0 let messages through, so 2 works like the default 1.
TEST_F(LoggerTest, LoggingSwitchAtZeroOrBelowDropsEveryMessage) {
    MyLogger_buff logger(logFile());
    EXPECT_EQ(logger.getLoggingSwitch(), 1);
    for (int32_t value : {0, -1}) {
        logger.setLoggingSwitch(value);
        logger.log(1000, 7, L"dropped\n");
        logger.log(1000, Orvo::LOG_KIND_ERROR, L"dropped\n");
    }
    logger.setLoggingSwitch(2);
    logger.log(0, Orvo::LOG_KIND_INFO, L"kept\n");
    EXPECT_EQ(readBytes(logFile()), "kept\n");
}

// Kind 9 has no colour of its own and sends no attribute, so its text appears in the colour of the
// misc message before it.
TEST_F(LoggerTest, ConsoleGetsTheKindsColourAndTheSameText) {
    MyLogger_buff logger(logFile());
    RecordingConsole console;
    logger.setConsole(&console);
    logger.log(0, Orvo::LOG_KIND_ERROR, L"e\n");
    logger.log(0, Orvo::LOG_KIND_WARNING, L"w\n");
    logger.log(0, Orvo::LOG_KIND_INFO, L"i\n");
    logger.log(0, Orvo::LOG_KIND_MISC, L"m\n");
    logger.log(0, 9, L"nine\n");
    logger.pubsync();
    // Text buffered before a colour change is written in the old colour.
    EXPECT_EQ(console.joined(), L"[4]ERROR e\n[6]w\n[2]i\n[7]m\nnine\n");
}

TEST_F(LoggerTest, ConsoleTextLongerThanThePutAreaArrivesWhole) {
    MyLogger_buff logger(logFile());
    RecordingConsole console;
    logger.setConsole(&console);
    // 250 characters do not fit the buffer at once, so the text has to go out in pieces without
    // losing a character at the seams. Kind 8 sets no colour, so the joined events hold the text
    // alone.
    const std::wstring text(250, L'x');
    logger.log(0, 8, text);
    logger.pubsync();
    EXPECT_EQ(console.joined(), text);
    EXPECT_EQ(readBytes(logFile()), std::string(250, 'x'));
}

TEST_F(LoggerTest, ShowConsoleOnlyReachesAnAttachedConsole) {
    MyLogger_buff logger(logFile());
    logger.showConsole(true);  // no console: nothing happens
    RecordingConsole console;
    logger.setConsole(&console);
    logger.showConsole(false);
    logger.showConsole(true);
    // Two entries, not three: the call made before the console was attached is not replayed
    // afterwards.
    EXPECT_EQ(console.shown, (std::vector<bool>{false, true}));
}

// The stream buffers are compared by address, before and after a logger is built, to show that it
// does not redirect the wide output streams.
TEST_F(LoggerTest, StandardWideStreamsAreLeftAlone) {
    std::wstreambuf* out = std::wcout.rdbuf();
    std::wstreambuf* err = std::wcerr.rdbuf();
    MyLogger_buff logger(logFile());
    EXPECT_EQ(std::wcout.rdbuf(), out);
    EXPECT_EQ(std::wcerr.rdbuf(), err);
}

// logMessage writes through the same object that getInstance returns, so thresholds set on that
// object filter its messages: 49 is dropped at 50, and 50 is written.
TEST_F(LoggerTest, ProcessLoggerResetsForTests) {
    MyLogger_buff::resetForTests(logFile());
    MyLogger_buff& logger = MyLogger_buff::getInstance();
    EXPECT_EQ(&logger, &MyLogger_buff::getInstance());
    logger.setOutputPriority(50, Orvo::LOG_MASK_ALL);
    logger.setLoggingSwitch(1);
    Orvo::logMessage(49, Orvo::LOG_KIND_INFO, L"filtered\n");
    Orvo::logMessage(50, Orvo::LOG_KIND_ERROR, L"Fehler ✓\n");
    EXPECT_EQ(readBytes(logFile()), "ERROR Fehler \xE2\x9C\x93\n");

    const fs::path second = temp.path() / "second.log";
    MyLogger_buff::resetForTests(second);
    // The reference was taken before the second reset. It stays usable because the reset changes
    // the logger in place and does not replace the object.
    EXPECT_EQ(logger.getErrorThreshold(), 0);
    EXPECT_EQ(logger.getWarningThreshold(), 0);
    EXPECT_EQ(logger.getInfoThreshold(), 0);
    Orvo::logMessage(0, Orvo::LOG_KIND_INFO, L"again\n");
    EXPECT_EQ(readBytes(second), "again\n");
    // The first file keeps its content: moving to another file neither empties nor extends the old
    // one.
    EXPECT_EQ(readBytes(logFile()), "ERROR Fehler \xE2\x9C\x93\n");
    // Leave the process logger writing outside the temporary folder's files.
    MyLogger_buff::resetForTests(temp.path() / "unused" / "after.log");
}

}  // namespace

namespace {

// Unlike resetForTests, useLogFile keeps the thresholds: 5 still passes and 4 is still dropped
// after the move. The new file's folders do not exist yet and have to be created on the way.
TEST_F(LoggerTest, UseLogFileMovesTheProcessLogAndKeepsItsThresholds) {
    const fs::path first = temp.path() / "first.log";
    const fs::path user = temp.path() / "user" / "logs" / "logfile.log";
    MyLogger_buff::resetForTests(first);
    MyLogger_buff& logger = MyLogger_buff::getInstance();
    logger.setOutputPriority(5, Orvo::LOG_MASK_ALL);

    MyLogger_buff::useLogFile(user);
    EXPECT_EQ(&MyLogger_buff::getInstance(), &logger);
    EXPECT_EQ(logger.getLogFile(), user);
    EXPECT_EQ(logger.getInfoThreshold(), 5);
    logger.log(5, Orvo::LOG_KIND_INFO, L"moved\n");
    logger.log(4, Orvo::LOG_KIND_INFO, L"below the threshold\n");
    EXPECT_EQ(readBytes(user), "moved\n");
    EXPECT_EQ(readBytes(first), "");
    MyLogger_buff::resetForTests();
}

}  // namespace

namespace {

// A fatal signal writes its line after what was logged and the process still
// dies of that signal; the handlers are installed in the dying child only.
TEST_F(LoggerTest, FatalSignalIsLoggedAndStillEndsTheProcess) {
    // Forked, so the child writes to the file this process opened.
    GTEST_FLAG_SET(death_test_style, "fast");
    struct SignalCase {
        int number;
        const char* line;
    };
    // The numbers in the expected lines are those of Linux on common processors; SIGBUS, for
    // example, has another number on macOS.
    const SignalCase cases[] = {
        {SIGSEGV, "ERROR Programm abgebrochen: Signal 11 (SIGSEGV)\n"},
        {SIGABRT, "ERROR Programm abgebrochen: Signal 6 (SIGABRT)\n"},
        {SIGFPE, "ERROR Programm abgebrochen: Signal 8 (SIGFPE)\n"},
        {SIGBUS, "ERROR Programm abgebrochen: Signal 7 (SIGBUS)\n"},
    };
    for (const SignalCase& c : cases) {
        // Resetting to the same path empties the file, so each round sees just its own two lines.
        MyLogger_buff::resetForTests(logFile());
        // Written by the parent before the fork. The child inherits the open file together with
        // its position, so the handler's line lands behind this one.
        Orvo::logMessage(0, Orvo::LOG_KIND_INFO, L"vorher\n");
        // KilledBySignal fails if the child exits normally, so the handler must let the signal
        // take its usual effect after logging.
        EXPECT_EXIT(
            {
                MyLogger_buff::installFatalSignalHandlers();
                std::raise(c.number);
            },
            testing::KilledBySignal(c.number), "")
            << c.number;
        EXPECT_EQ(readBytes(logFile()), std::string("vorher\n") + c.line);
    }
    MyLogger_buff::resetForTests();
}

// A stack overflow is logged too: the handler runs on its own stack.
TEST_F(LoggerTest, StackOverflowIsLogged) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reports the overflow itself";
#endif
    // Forked, so the child writes to the file this process opened.
    GTEST_FLAG_SET(death_test_style, "fast");
    MyLogger_buff::resetForTests(logFile());
    // A handler running on the exhausted stack would fault again before it could write, so the
    // line in the file shows that the separate stack is in use.
    EXPECT_EXIT(
        {
            MyLogger_buff::installFatalSignalHandlers();
            overflowTheStack(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(readBytes(logFile()), "ERROR Programm abgebrochen: Signal 11 (SIGSEGV)\n");
    MyLogger_buff::resetForTests();
}

}  // namespace
