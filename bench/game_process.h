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

namespace gamebench {

// The log lines the benchmarks wait for: the game's main menu is up, and
// orvo_bench_game_table has dealt its table.
inline constexpr const char* kMenuReady = "Game loaded";
inline constexpr const char* kTableReady = "Table dealt";

// Whether a log file below the user's data folder holds the text.
inline bool logHas(const std::filesystem::path& dataHome, const std::string& text) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataHome, error)) {
        if (entry.path().filename() != "logfile.log") continue;
        std::ifstream log(entry.path());
        const std::string content((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        if (content.find(text) != std::string::npos) return true;
    }
    return false;
}

// Starts the program in `work` with `work`/data as its data folder and
// `work`/home as its home, notices in its log and no intro video; -1 when
// no process could be made.
inline pid_t startGame(const std::filesystem::path& program, const std::filesystem::path& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
        ::setenv("HOME", (work / "home").c_str(), 1);
        if (::chdir(work.c_str()) != 0) ::_exit(126);
        ::execl(program.c_str(), program.c_str(), "-LOG_MISC", "100", "-SHOW_VIDEO", "0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

enum class Readiness { READY, ENDED, TIMED_OUT };

// Waits up to two minutes for the log line `ready`; ENDED when the process
// ended first (it is then reaped).
inline Readiness waitUntilReady(pid_t child, const std::filesystem::path& dataHome, const std::string& ready) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
        if (logHas(dataHome, ready)) return Readiness::READY;
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return Readiness::ENDED;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
