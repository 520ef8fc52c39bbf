// The command-line switches: "-KEY value" pairs, parsed once before init.
#include <string>
#include <string_view>

#include "engine/core/app_info.h"
#include "engine/core/file_system.h"
#include "engine/core/logger.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/instancing.h"
#include "platform/os/numbers.h"
#include "platform/os/text.h"

namespace Orvo {

namespace {

// Notices and up: a normal run leaves the lines a fault report needs (the
// device, the fallbacks taken, the loading, the end) in the file.
constexpr int32_t DEFAULT_LOG_THRESHOLD = LOG_PRIORITY_NOTICE;

std::string_view trimSpaces(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

int32_t toInt(std::string_view value) { return platform::os::parseInt32(value, 10); }

}  // namespace

bool OrvoEngine::parseCommandLine(const std::string& commandLine) {
    if (initialised_) return false;

    MyLogger_buff& logger = MyLogger_buff::getInstance();
    logger.setOutputPriority(DEFAULT_LOG_THRESHOLD, LOG_MASK_ALL);
    bool showVideo = true;
    bool showConsole = false;
    bool showConsoleFirst = false;
    bool debug = false;
    setInstancingEnabled(false);

    std::string_view rest = commandLine;
    while (true) {
        const size_t start = rest.find('-');
        if (start == std::string_view::npos) break;
        // A value cannot hold a dash: the next one starts a new switch.
        const size_t next = rest.find('-', start + 1);
        std::string_view text =
            rest.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);

        const size_t keyStart = text.find_first_not_of("- ");
        if (keyStart == std::string_view::npos) continue;
        text = text.substr(keyStart);
        const size_t space = text.find(' ');
        if (space == std::string_view::npos) continue;
        const std::string_view key = text.substr(0, space);
        const std::string_view value = trimSpaces(text.substr(space + 1));
        // Only blanks after the key: a switch without a value, like one
        // without a space.
        if (value.empty()) continue;

        if (key == "LOG_MISC") logger.setOutputPriority(toInt(value), LOG_MASK_INFO);
        if (key == "LOG_WARNING") logger.setOutputPriority(toInt(value), LOG_MASK_WARNING);
        if (key == "LOG_ERROR") logger.setOutputPriority(toInt(value), LOG_MASK_ERROR);
        if (key == "SHOW_CONSOLE") showConsole = toInt(value) != 0;
        if (key == "ENABLE_INGAME_CONSOLE") ingameConsoleEnabled_ = toInt(value) != 0;
        if (key == "SHOW_CONSOLE_FIRST") showConsoleFirst = toInt(value) != 0;
        // VISUAL_DEBUGGER is accepted and has no effect.
        if (key == "SHOW_VIDEO") showVideo = toInt(value) != 0;
        if (key == "DEBUG") debug = toInt(value) != 0;
        if (key == "INSTANCING") setInstancingEnabled(toInt(value) != 0);
        if (key == "SEARCHPATH") searchFolders().push_back(platform::os::utf8ToWide(value));
        if (key == "APPPATH" && appInfo_) appInfo_->setSavePath(platform::os::utf8ToWide(value));
        if (key == "APPTITLE" && window_) window_->setTitle(platform::os::utf8ToWide(value), true);
    }

    initParams.showVideo = showVideo;
    showConsole_ = showConsole;
    showConsoleFirst_ = showConsoleFirst;
    debug_ = debug;
    return true;
}

}  // namespace Orvo
