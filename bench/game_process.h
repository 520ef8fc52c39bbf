#pragma once
// The game run as a player's process by the game benchmarks: started with a
// user folder of its own, waited for until its log says it is ready, and
// ended as the window manager would (SIGTERM) with its peak memory.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/runtime/start_log.h"
#include "platform/os/text.h"

namespace gamebench {

// The log lines the benchmarks wait for: the game's main menu is up, and
// orvo_bench_game_table has dealt its table or shows the free-game panel.
inline constexpr const char* kMenuReady = "Game loaded";
inline constexpr const char* kTableReady = "Table dealt";
inline constexpr const char* kBareReady = "Bare program at rest";
// orvo_bench_game_table stops at the free-game menu when this variable is
// set, and logs this line followed by " (<n> variants)".
inline constexpr const char* kStopAtPanelVariable = "ORVO_BENCH_STOP_AT_PANEL";
inline constexpr const char* kPanelReady = "Free-game panel shown";
// orvo_bench_game_table stops at the main menu after its first tutorial box
// when this variable is "read", and leaves the new-profile screen's box with
// its menu as well when it is "left"; then it logs this line.
inline constexpr const char* kMainMenuBoxesVariable = "ORVO_BENCH_MAIN_MENU_BOXES";
inline constexpr const char* kMainMenuBoxRead = "read";
inline constexpr const char* kMainMenuBoxLeft = "left";
inline constexpr const char* kMainMenuAfterBoxesReady = "Main menu shown after its boxes";
// orvo_bench_game_table deals its table once more from the pause menu when
// this variable is set, and logs this line just after the new deal.
inline constexpr const char* kDealAgainVariable = "ORVO_BENCH_DEAL_AGAIN";
inline constexpr const char* kTableDealtAgainReady = "Table dealt again";

// The text of the log files below the user's data folder.
inline std::string logText(const std::filesystem::path& dataHome) {
    std::string text;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataHome, error)) {
        if (entry.path().filename() != "logfile.log") continue;
        std::ifstream log(entry.path());
        text.append((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    }
    return text;
}

// Whether a log file below the user's data folder holds the text.
inline bool logHas(const std::filesystem::path& dataHome, const std::string& text) {
    return logText(dataHome).find(text) != std::string::npos;
}

// The sum of the times of the log's "<what> shown for <n> ms" lines: the
// time the start spent showing the intro video and the splash screens, as
// the program measured it.
inline double loggedShownSeconds(const std::string& log) {
    const std::string text = Orvo::SHOWN_FOR_LOG_TEXT;
    const std::string unit = Orvo::SHOWN_FOR_LOG_UNIT;
    double milliseconds = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        const size_t number = at + text.size();
        size_t end = number;
        while (end < log.size() && log[end] >= '0' && log[end] <= '9') ++end;
        if (end == number || log.compare(end, unit.size(), unit) != 0) continue;
        milliseconds += std::stod(log.substr(number, end - number));
    }
    return milliseconds / 1e3;
}

// Starts the program in `work` with `work`/data as its data folder and
// `work`/home as its home, notices in its log and no intro video; -1 when
// no process could be made. The caches go below that home too: Mesa finds
// its shader cache through XDG_CACHE_HOME or else the user's entry in the
// password file, never through HOME, so without it every start would share
// the machine user's cache and no start would be a first one. With a
// `dataRoot` the program starts there instead: a folder holding the archive
// (brannik.gob) is its data root, and files beside the archive replace the
// archive's. `environment` is set for the program alone.
inline pid_t startGame(const std::filesystem::path& program, const std::filesystem::path& work,
                       const std::filesystem::path& dataRoot = {},
                       const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
        ::setenv("HOME", (work / "home").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (work / "home" / ".cache").c_str(), 1);
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        const std::filesystem::path folder = dataRoot.empty() ? work : dataRoot;
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execl(program.c_str(), program.c_str(), "-LOG_MISC", "100", "-SHOW_VIDEO", "0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

enum class Readiness { READY, ENDED, TIMED_OUT };

// Waits up to two minutes for the log line `ready`; ENDED when the process
// ended first (it is then reaped). With `firstFrame`, it gets the time from
// `start` to the log's first-frame line (negative when none came); until
// that line the log is looked at every millisecond.
inline Readiness waitUntilReady(pid_t child, const std::filesystem::path& dataHome, const std::string& ready,
                                double* firstFrame = nullptr,
                                std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now()) {
    const std::string firstFrameLine = platform::os::wideToUtf8(Orvo::FIRST_FRAME_LOG_LINE);
    if (firstFrame != nullptr) *firstFrame = -1.0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
        const std::string log = logText(dataHome);
        if (firstFrame != nullptr && *firstFrame < 0 && log.find(firstFrameLine) != std::string::npos) {
            *firstFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        if (log.find(ready) != std::string::npos) return Readiness::READY;
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return Readiness::ENDED;
        const bool watchingFrame = firstFrame != nullptr && *firstFrame < 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(watchingFrame ? 1 : 5));
    }
    return Readiness::TIMED_OUT;
}

// Ends the process with SIGTERM: nothing when it could not be reaped,
// otherwise whether it exited with 0; `peakMiB` gets its peak resident
// memory.
inline std::optional<bool> endGame(pid_t child, double& peakMiB) {
    ::kill(child, SIGTERM);
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child) return std::nullopt;
    peakMiB = double(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace gamebench
