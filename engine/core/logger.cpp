#include "engine/core/logger.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <system_error>

#include "platform/os/text.h"
#include "platform/os/test_reset.h"

namespace Orvo {

MyLogger_buff::MyLogger_buff(const std::filesystem::path& logFile) : putArea_(PUT_AREA_SIZE) {
    setp(putArea_.data(), putArea_.data() + putArea_.size());
    openFile(logFile);
}

MyLogger_buff::~MyLogger_buff() {
    closeFile();
    flushPutArea();
}

std::filesystem::path MyLogger_buff::defaultLogFile() { return std::filesystem::path("logs") / "logfile.log"; }

namespace {

// Never destroyed: objects torn down at exit may still log, and every
// message is written through, so nothing is lost by leaving the file to the
// OS.
MyLogger_buff* processLogger = nullptr;

// The process logger's file for the fatal-signal handler (-1: none).
std::atomic<int> fatalSignalFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Writes all bytes, going on after interruptions; false on an error.
bool writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

struct FatalSignal {
    int number;
    const char* name;
};
constexpr FatalSignal FATAL_SIGNALS[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"},
    {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"}, {SIGSYS, "SIGSYS"},
};

// Only calls that are safe in a signal handler: the line is put together
// in a local buffer and written with write().
void onFatalSignal(int signal) {
    const int savedErrno = errno;
    const int fd = fatalSignalFd.load();
    if (fd >= 0) {
        char line[96];
        std::size_t length = 0;
        const auto append = [&](const char* text) {
            while (*text != '\0' && length < sizeof(line)) line[length++] = *text++;
        };
        append("ERROR Programm abgebrochen: Signal ");
        char digits[12];
        int count = 0;
        for (unsigned value = static_cast<unsigned>(signal); count == 0 || value > 0; value /= 10)
            digits[count++] = static_cast<char>('0' + value % 10);
        while (count > 0 && length < sizeof(line)) line[length++] = digits[--count];
        for (const FatalSignal& known : FATAL_SIGNALS) {
            if (known.number != signal) continue;
            append(" (");
            append(known.name);
            append(")");
        }
        append("\n");
        writeAll(fd, line, length);
        ::fsync(fd);
    }
    errno = savedErrno;
    // The handler was reset to the default on entry (SA_RESETHAND): the
    // signal raised again ends the process as it would have without us. A
    // fault in the program's code comes back by itself when the handler
    // returns and the instruction runs again.
    ::raise(signal);
}

void publishFatalSignalFile() { fatalSignalFd.store(processLogger != nullptr ? processLogger->fileDescriptor() : -1); }

}  // namespace

MyLogger_buff& MyLogger_buff::getInstance() {
    if (processLogger == nullptr) {
        processLogger = new MyLogger_buff();
        publishFatalSignalFile();
    }
    return *processLogger;
}

bool MyLogger_buff::hasInstance() { return processLogger != nullptr; }

void MyLogger_buff::useLogFile(const std::filesystem::path& logFile) {
    if (processLogger == nullptr) {
        processLogger = new MyLogger_buff(logFile);
        publishFatalSignalFile();
        return;
    }
    processLogger->closeFile();
    processLogger->openFile(logFile);
    publishFatalSignalFile();
}

void MyLogger_buff::installFatalSignalHandlers() {
    // Room for the handler when the program's own stack has run out.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const FatalSignal& fatal : FATAL_SIGNALS) ::sigaction(fatal.number, &action, nullptr);
}

void MyLogger_buff::flush() {
    flushPutArea();
    if (fd_ >= 0) ::fsync(fd_);
}

void MyLogger_buff::resetForTests(const std::filesystem::path& logFile) {
    MyLogger_buff& logger = getInstance();
    logger.closeFile();
    logger.resetState();
    logger.openFile(logFile);
    publishFatalSignalFile();
}

void MyLogger_buff::resetForTests() {
    // Making the logger here would open the default file in the working
    // folder, which a test may want to see happen itself.
    if (processLogger == nullptr) return;
    MyLogger_buff& logger = *processLogger;
    logger.closeFile();
    logger.resetState();
    publishFatalSignalFile();
}

void MyLogger_buff::resetState() {
    setp(putArea_.data(), putArea_.data() + putArea_.size());
    console_ = nullptr;
    infoThreshold_ = 0;
    warningThreshold_ = 0;
    errorThreshold_ = 0;
    indentLevel_ = 0;
    loggingSwitch_ = 1;
}

void MyLogger_buff::openFile(const std::filesystem::path& logFile) {
    logFile_ = logFile;
    std::error_code error;
    if (logFile.has_parent_path()) std::filesystem::create_directories(logFile.parent_path(), error);
    // UTF-8 bytes written as they are; close-on-exec keeps the file from
    // programs the game starts (the desktop's opener).
    fd_ = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void MyLogger_buff::closeFile() {
    if (fd_ >= 0) {
        // The signal handler must not write to a descriptor that may be
        // reused for another file.
        if (fatalSignalFd.load() == fd_) fatalSignalFd.store(-1);
        ::close(fd_);
        fd_ = -1;
    }
}

bool MyLogger_buff::accepts(int32_t priority, int32_t kind) const {
    if (loggingSwitch_ <= 0) return false;
    switch (kind) {
    case LOG_KIND_ERROR: return priority >= errorThreshold_;
    case LOG_KIND_WARNING: return priority >= warningThreshold_;
    case LOG_KIND_INFO:
    case LOG_KIND_MISC: return priority >= infoThreshold_;
    default: return true;
    }
}

void MyLogger_buff::log(int32_t priority, int32_t kind, std::wstring_view text, bool indent) {
    if (!accepts(priority, kind)) return;
    if (console_ != nullptr && kind >= LOG_KIND_ERROR && kind <= LOG_KIND_MISC) {
        static constexpr uint16_t colours[] = {LOG_COLOUR_ERROR, LOG_COLOUR_WARNING, LOG_COLOUR_INFO, LOG_COLOUR_MISC};
        flushPutArea();
        console_->setTextAttribute(colours[kind]);
    }
    std::wstring consoleText;
    std::wstring fileText;
    if (indent && indentLevel_ > 0) {
        consoleText.assign(static_cast<std::size_t>(indentLevel_) * 2, L' ');
        fileText.assign(static_cast<std::size_t>(indentLevel_), L'\t');
    }
    if (kind == LOG_KIND_ERROR) {
        consoleText += L"ERROR ";
        fileText += L"ERROR ";
    }
    consoleText += text;
    fileText += text;
    writeConsole(consoleText);
    writeFile(fileText);
}

void MyLogger_buff::log(int32_t priority, int32_t kind, const std::wstringstream& text, bool indent) {
    log(priority, kind, std::wstring_view(text.str()), indent);
}

int32_t MyLogger_buff::setOutputPriority(int32_t threshold, const int32_t& mask) {
    if (mask & LOG_MASK_ERROR) errorThreshold_ = threshold;
    if (mask & LOG_MASK_WARNING) warningThreshold_ = threshold;
    if (mask & LOG_MASK_INFO) infoThreshold_ = threshold;
    return threshold;
}

void MyLogger_buff::showConsole(const bool& show) {
    if (console_ != nullptr) console_->show(show);
}

void MyLogger_buff::writeFile(std::wstring_view text) {
    if (fd_ < 0 || text.empty()) return;
    const std::string bytes = platform::os::wideToUtf8(text);
    // Straight into the file, so that it is complete if the program dies.
    writeAll(fd_, bytes.data(), bytes.size());
}

void MyLogger_buff::writeConsole(std::wstring_view text) {
    // Through the stream buffer, as any other console output.
    sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

void MyLogger_buff::flushPutArea() {
    const std::wstring_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    if (console_ != nullptr && !pending.empty()) console_->write(pending);
    setp(putArea_.data(), putArea_.data() + putArea_.size());
}

MyLogger_buff::int_type MyLogger_buff::overflow(int_type c) {
    flushPutArea();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int MyLogger_buff::sync() {
    flushPutArea();
    return 0;
}

void logMessage(int32_t priority, int32_t kind, const std::wstring& text) {
    MyLogger_buff::getInstance().log(priority, kind, text);
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, [] { Orvo::MyLogger_buff::resetForTests(); })
