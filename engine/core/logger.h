#pragma once
// The process-wide logger. Every module logs through Orvo::logMessage; a
// message is written when its priority reaches the threshold of its kind.
// Messages get no time stamp and no line break: end log texts with L"\n".
//
// What a priority means (the command line sets every threshold to 100, so
// everything from LOG_PRIORITY_NOTICE up reaches the file of a normal run,
// the file a player attaches to a report):
// - LOG_PRIORITY_FATAL (1000): the program cannot go on as meant, or stored
//   data is damaged (an archive, a file that cannot be read whole).
// - LOG_PRIORITY_ERROR (200): a failure that loses or refuses data: a file
//   not written or not found, a save refused, an entry skipped, a value cut.
//   Every such failure logs at least here, whatever its kind.
// - LOG_PRIORITY_NOTICE (100): worth knowing when looking for a fault, no
//   data lost: a fallback taken, an optional file absent, a device named.
// Below 100: tracing, for the developer.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace Orvo {

inline constexpr int32_t LOG_KIND_ERROR = 0;
inline constexpr int32_t LOG_KIND_WARNING = 1;
inline constexpr int32_t LOG_KIND_INFO = 2;
inline constexpr int32_t LOG_KIND_MISC = 3;

inline constexpr int32_t LOG_PRIORITY_FATAL = 1000;
inline constexpr int32_t LOG_PRIORITY_ERROR = 200;
inline constexpr int32_t LOG_PRIORITY_NOTICE = 100;

// Bits of the mask given to MyLogger_buff::setOutputPriority.
inline constexpr int32_t LOG_MASK_ERROR = 1;
inline constexpr int32_t LOG_MASK_WARNING = 2;
inline constexpr int32_t LOG_MASK_INFO = 4;
inline constexpr int32_t LOG_MASK_ALL = -1;

// Console text attributes per kind (red, yellow, green, grey).
inline constexpr uint16_t LOG_COLOUR_ERROR = 4;
inline constexpr uint16_t LOG_COLOUR_WARNING = 6;
inline constexpr uint16_t LOG_COLOUR_INFO = 2;
inline constexpr uint16_t LOG_COLOUR_MISC = 7;

// Where console output would go. The program never opens a console, so the
// logger normally has none and console output is discarded; tests attach one
// to watch what the console would have shown.
class LogConsole {
public:
    virtual ~LogConsole() = default;
    virtual void setTextAttribute(uint16_t attribute) = 0;
    virtual void write(std::wstring_view text) = 0;
    virtual void show(bool visible) = 0;
};

// A wide stream buffer whose output goes to the console sink; the log file
// gets UTF-8 bytes, each message written through to the file at once (no
// buffer in the process), so a crash loses nothing. std::wcout and std::wcerr
// are not redirected to it: the console sink shows nothing, and unfiltered
// stream output does not belong in the file.
class MyLogger_buff : public std::wstreambuf {
public:
    // The file sink is opened at construction (truncated). Its folder is
    // created when missing; a file that cannot be opened leaves the sink
    // closed without an error.
    explicit MyLogger_buff(const std::filesystem::path& logFile = defaultLogFile());
    ~MyLogger_buff() override;

    MyLogger_buff(const MyLogger_buff&) = delete;
    MyLogger_buff& operator=(const MyLogger_buff&) = delete;

    // "logs/logfile.log" below the working folder.
    static std::filesystem::path defaultLogFile();

    // The process-wide logger, created on first use and kept until the
    // process ends, so that objects destroyed late can still log. The engine
    // makes it when it starts, so the last run's file is emptied even when
    // this run logs nothing.
    static MyLogger_buff& getInstance();
    // True once getInstance has made the logger.
    static bool hasInstance();
    // Makes the process-wide logger with its file sink at logFile (truncated),
    // or points an existing one there, keeping its state. A program calls it
    // first, so that no log is opened in the working folder.
    static void useLogFile(const std::filesystem::path& logFile);
    // Points the process-wide logger's file sink at a fresh (truncated) file
    // and restores the start state: thresholds and indent 0, logging on, no
    // console, empty put area.
    static void resetForTests(const std::filesystem::path& logFile);
    // Back to the start state without a file: the log goes nowhere until a
    // test gives it one. Does not make the logger if it was never used.
    static void resetForTests();

    // Makes the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
    // SIGTRAP, SIGSYS) write one error line naming the signal into the
    // process logger's file before the program dies of them as it would
    // have: the handler only writes to the open file (safe in a signal
    // handler), restores the default action and raises the signal again.
    // It runs on a stack of its own, so a stack overflow is logged too.
    static void installFatalSignalHandlers();

    // Hands what the file holds to the disk (the program's last act).
    void flush();

    void log(int32_t priority, int32_t kind, std::wstring_view text, bool indent = false);
    void log(int32_t priority, int32_t kind, const std::wstringstream& text, bool indent = false);

    // Sets the error threshold for mask bit 1, the warning threshold for bit 2
    // and the info/misc threshold for bit 4; returns the threshold.
    int32_t setOutputPriority(int32_t threshold, const int32_t& mask);
    int32_t getErrorThreshold() const { return errorThreshold_; }
    int32_t getWarningThreshold() const { return warningThreshold_; }
    int32_t getInfoThreshold() const { return infoThreshold_; }

    // True when a message of this priority and kind would be written.
    bool accepts(int32_t priority, int32_t kind) const;

    // The logging switch: 0 or below drops every message.
    void setLoggingSwitch(int32_t value) { loggingSwitch_ = value; }
    int32_t getLoggingSwitch() const { return loggingSwitch_; }

    void showConsole(const bool& show);
    // Not owned; null detaches.
    void setConsole(LogConsole* console) { console_ = console; }

    bool isFileOpen() const { return fd_ >= 0; }
    const std::filesystem::path& getLogFile() const { return logFile_; }
    // The open file's descriptor; -1 when the file sink is closed.
    int fileDescriptor() const { return fd_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    static constexpr std::size_t PUT_AREA_SIZE = 100;

    void openFile(const std::filesystem::path& logFile);
    void closeFile();
    void writeFile(std::wstring_view text);
    void writeConsole(std::wstring_view text);
    void flushPutArea();
    void resetState();

    std::vector<wchar_t> putArea_;
    LogConsole* console_ = nullptr;
    std::filesystem::path logFile_;
    int fd_ = -1;
    int32_t infoThreshold_ = 0;
    int32_t warningThreshold_ = 0;
    int32_t errorThreshold_ = 0;
    int32_t indentLevel_ = 0;
    int32_t loggingSwitch_ = 1;
};

// Logs through the process-wide logger.
void logMessage(int32_t priority, int32_t kind, const std::wstring& text);

}  // namespace Orvo
