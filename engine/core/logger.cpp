#include "engine/core/logger.h"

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
// message is flushed, so nothing is lost by leaving the file to the OS.
MyLogger_buff* processLogger = nullptr;

}  // namespace

MyLogger_buff& MyLogger_buff::getInstance() {
    if (processLogger == nullptr) processLogger = new MyLogger_buff();
    return *processLogger;
}

bool MyLogger_buff::hasInstance() { return processLogger != nullptr; }

void MyLogger_buff::useLogFile(const std::filesystem::path& logFile) {
    if (processLogger == nullptr) {
        processLogger = new MyLogger_buff(logFile);
        return;
    }
    processLogger->closeFile();
    processLogger->openFile(logFile);
}

void MyLogger_buff::resetForTests(const std::filesystem::path& logFile) {
    MyLogger_buff& logger = getInstance();
    logger.closeFile();
    logger.resetState();
    logger.openFile(logFile);
}

void MyLogger_buff::resetForTests() {
    // Making the logger here would open the default file in the working
    // folder, which a test may want to see happen itself.
    if (processLogger == nullptr) return;
    MyLogger_buff& logger = *processLogger;
    logger.closeFile();
    logger.resetState();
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
    // Binary: we write UTF-8 bytes ourselves, so no locale can drop text.
    file_ = std::fopen(logFile.c_str(), "wb");
}

void MyLogger_buff::closeFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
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
    if (file_ == nullptr || text.empty()) return;
    const std::string bytes = platform::os::wideToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    // Flushed per message so that the file is complete if the program dies.
    std::fflush(file_);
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
