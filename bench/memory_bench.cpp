// Peak resident memory of the real game (`brannik`), each start in a process
// of its own (fork and exec, so nothing of the benchmark process counts): to
// its main menu (the log's "Game loaded") and on a dealt free game
// (orvo_bench_game_table, the log's "Table dealt"), as a new player's first
// start; the menu also as a returning player's ("Returning": the user folder
// and the driver's shader cache of an earlier start kept; the table program
// plays a new player's first steps, so it has no such start). Besides
// the peak from wait4 it reports, from /proc/<pid>/status a moment after the
// program is ready, what the resident memory is made of: anonymous memory
// (the heap, the GL driver's textures and buffers, the sound mixer) and file
// pages (the program, its libraries, above all the GL driver's LLVM).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "game_process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct MemoryRun {
    double peakMiB = 0;  // from wait4
    double anonMiB = 0;  // resident when ready
    double fileMiB = 0;
    bool ok = false;
};

// A field of /proc/<pid>/status in MiB (the file gives kB).
double memoryStatusMiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
    }
    return 0;
}

fs::path memoryWork() { return fs::temp_directory_path() / ("orvo_memory_bench_" + std::to_string(::getpid())); }

// Starts the program, waits until the log says it is ready, lets it run for
// `settleSeconds` and ends it as the window manager would (SIGTERM). A fresh
// start has a new user folder and home (with the driver's shader cache);
// otherwise both stay from the previous start, as for a returning player.
// Kept folders stay for the next start.
MemoryRun memoryRun(const fs::path& program, const std::string& ready, double settleSeconds, bool fresh, bool keep) {
    MemoryRun run;
    const fs::path work = memoryWork();
    if (fresh) fs::remove_all(work);
    // The previous start's log goes, so its ready line is not taken for
    // this start's.
    std::error_code gone;
    for (const auto& entry : fs::recursive_directory_iterator(work / "data", gone)) {
        if (entry.path().filename() == "logfile.log") fs::remove(entry.path(), gone);
    }
    fs::create_directories(work / "data");
    fs::create_directories(work / "home");
    const pid_t child = gamebench::startGame(program, work);
    if (child < 0) return run;
    const gamebench::Readiness readiness = gamebench::waitUntilReady(child, work / "data", ready);
    if (readiness == gamebench::Readiness::ENDED) return run;
    const bool loaded = readiness == gamebench::Readiness::READY;
    if (loaded) {
        std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
        run.anonMiB = memoryStatusMiB(child, "RssAnon");
        run.fileMiB = memoryStatusMiB(child, "RssFile");
    }
    const std::optional<bool> exitedCleanly = gamebench::endGame(child, run.peakMiB);
    if (!exitedCleanly) return run;
    run.ok = loaded && *exitedCleanly;
    if (!keep) fs::remove_all(work);
    return run;
}

// A returning player's starts come after one start, unmeasured, that leaves
// what a start keeps (the profile, the configuration, the shader cache).
void memoryBench(benchmark::State& state, const fs::path& program, const std::string& ready, bool returning = false) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    double peak = 0, anon = 0, file = 0;
    long count = 0;
    // The kept folders go however the runs end.
    struct KeptFolders {
        bool kept;
        ~KeptFolders() {
            if (kept) fs::remove_all(memoryWork());
        }
    } folders{returning};
    if (returning && !memoryRun(program, ready, 0.0, true, true).ok) {
        state.SkipWithError("the program did not get ready");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const MemoryRun run = memoryRun(program, ready, 3.0, !returning, returning);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!run.ok) {
            state.SkipWithError("the program did not get ready");
            return;
        }
        peak += run.peakMiB;
        anon += run.anonMiB;
        file += run.fileMiB;
        ++count;
    }
    if (count == 0) return;
    state.counters["peak_MiB"] = peak / double(count);
    state.counters["anon_MiB"] = anon / double(count);
    state.counters["file_MiB"] = file / double(count);
}

fs::path memoryBenchFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

void GamePeakMemoryInMainMenu(benchmark::State& state) {
    memoryBench(state, memoryBenchFolder() / ".." / "game" / "app" / "brannik", gamebench::kMenuReady);
}

void GamePeakMemoryOnADealtTable(benchmark::State& state) {
    memoryBench(state, memoryBenchFolder() / "orvo_bench_game_table", gamebench::kTableReady);
}

void GamePeakMemoryInMainMenuReturning(benchmark::State& state) {
    memoryBench(state, memoryBenchFolder() / ".." / "game" / "app" / "brannik", gamebench::kMenuReady, true);
}

BENCHMARK(GamePeakMemoryInMainMenu)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(GamePeakMemoryOnADealtTable)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(GamePeakMemoryInMainMenuReturning)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
