// The real game (`brannik`) as a player starts it, in a process of its own:
// the time from start to its main menu (the log's "Game loaded", written
// when the main menu is up), a new player's first start and the later ones,
// with and without the intro video and the splash screens (their times as
// the program logs them), the start to its first frame beside the bare
// SDL2 + GL program's, the CPU it takes over 10 seconds left alone in the
// main menu, and its peak resident memory (from wait4 on the child, so the
// benchmark process's own memory does not count). The rest on a dealt table
// runs the game's program with a new player's steps to a dealt free game
// played before its main loop (orvo_bench_game_table, the log's "Table
// dealt"), in a process of its own as well; the rests beside a bare
// program's with a window, GL context and a playing sound
// (orvo_bench_rest_raw). The rests in the main menu after its tutorial boxes
// run the same program, stopped at the main menu; the first 10 s after a deal
// run it with the table dealt once more just before its main loop.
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
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path gameBenchFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// User time plus system time of a process, in seconds.
double gameBenchCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = close + 2; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += text[i];
        }
    }
    // Fields 14 and 15 of the file; the list starts at field 3.
    if (fields.size() < 13) return 0.0;
    return (std::stod(fields[11]) + std::stod(fields[12])) / double(::sysconf(_SC_CLK_TCK));
}

struct GameBenchRun {
    double toMenuSeconds = 0;
    double firstFrameSeconds = 0;
    double shownSeconds = 0;  // the intro video and the splash screens, as logged
    double restCpuShare = 0;  // of one core
    double peakMiB = 0;
    bool ok = false;
};

// Starts the game, waits for its main menu, optionally measures its CPU at
// rest (from `settleSeconds` after it is ready), and ends it as the window
// manager would (SIGTERM). A fresh start has a new user folder (and home,
// with the driver's own caches); otherwise the folders of the previous start
// stay, as for a player who comes back.
GameBenchRun gameBenchRun(double restSeconds, const char* programName = "brannik",
                          const std::string& ready = gamebench::kMenuReady, bool fresh = true,
                          const std::vector<std::pair<std::string, std::string>>& environment = {},
                          double settleSeconds = 2.0) {
    GameBenchRun run;
    const fs::path work = fs::temp_directory_path() / ("orvo_game_bench_" + std::to_string(::getpid()));
    if (fresh) fs::remove_all(work);
    // The log of the previous start goes, so its last line is not taken
    // for this start's.
    std::error_code gone;
    for (const auto& entry : fs::recursive_directory_iterator(work / "data", gone)) {
        if (entry.path().filename() == "logfile.log") fs::remove(entry.path(), gone);
    }
    fs::create_directories(work / "data");
    fs::create_directories(work / "home");
    const std::string program =
        (std::string(programName) == "brannik" ? gameBenchFolder() / ".." / "game" / "app" / "brannik"
                                               : gameBenchFolder() / programName)
            .string();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = gamebench::startGame(program, work, {}, environment);
    if (child < 0) return run;
    const gamebench::Readiness readiness =
        gamebench::waitUntilReady(child, work / "data", ready, &run.firstFrameSeconds, start);
    if (readiness == gamebench::Readiness::ENDED) return run;
    // A start is timed to its first frame as well: one without the log's
    // first-frame line does not count.
    const bool loaded = readiness == gamebench::Readiness::READY && (restSeconds > 0 || run.firstFrameSeconds >= 0);
    run.toMenuSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.shownSeconds = gamebench::loggedShownSeconds(gamebench::logText(work / "data"));
    if (loaded && restSeconds > 0) {
        // The menu's blends settle first (unless what follows the ready
        // line is what is measured).
        std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
        const double before = gameBenchCpuSeconds(child);
        const auto restStart = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(restSeconds));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - restStart).count();
        run.restCpuShare = (gameBenchCpuSeconds(child) - before) / wall;
    }
    const std::optional<bool> exitedCleanly = gamebench::endGame(child, run.peakMiB);
    if (!exitedCleanly) return run;
    run.ok = loaded && *exitedCleanly;
    if (fresh) fs::remove_all(work);
    return run;
}

double gameBenchRawStart() {
    const std::string raw = (gameBenchFolder() / "orvo_bench_start_raw").string();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(raw.c_str(), raw.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void gameBenchEnvironment() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
}

// Runs the game `state.iterations()` times, each in a process of its own,
// and reports the means of what every run measured. With restSeconds the
// runs are rests (their time is the rest's); without, starts to `ready`.
void gameBenchMeasure(benchmark::State& state, double restSeconds, const char* programName, const std::string& ready,
                      const char* failure, bool returning = false,
                      const std::vector<std::pair<std::string, std::string>>& environment = {},
                      double settleSeconds = 2.0) {
    gameBenchEnvironment();
    double toReady = 0, share = 0, peak = 0, raw = 0, firstFrame = 0, shown = 0;
    long count = 0;
    // A returning player's starts: one start first, unmeasured, leaves what
    // a start keeps (configuration, compiled effects, the driver's caches).
    if (returning && !gameBenchRun(0.0, programName, ready, true, environment).ok) {
        state.SkipWithError(failure);
        return;
    }
    for (auto _ : state) {
        const GameBenchRun run = gameBenchRun(restSeconds, programName, ready, !returning, environment, settleSeconds);
        if (!run.ok) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(restSeconds > 0 ? restSeconds : run.toMenuSeconds);
        toReady += run.toMenuSeconds;
        firstFrame += run.firstFrameSeconds;
        shown += run.shownSeconds;
        share += run.restCpuShare;
        peak += run.peakMiB;
        // The bare program's start beside each of ours, on the same machine
        // at the same moment.
        if (restSeconds <= 0) raw += gameBenchRawStart();
        ++count;
    }
    if (count == 0) return;
    if (returning) fs::remove_all(fs::temp_directory_path() / ("orvo_game_bench_" + std::to_string(::getpid())));
    const double n = double(count);
    if (restSeconds > 0) {
        state.counters["cpu_percent_of_a_core"] = share / n * 100.0;
    } else {
        state.counters["menu_ms"] = toReady / n * 1e3;
        // The intro video and the splash screens as long as the program
        // says it showed them, and the start to the menu without them.
        state.counters["splashes_ms"] = shown / n * 1e3;
        state.counters["menu_without_splashes_ms"] = (toReady - shown) / n * 1e3;
        state.counters["first_frame_ms"] = firstFrame / n * 1e3;
        state.counters["raw_first_frame_ms"] = raw / n * 1e3;
        state.counters["first_frame_ratio"] = raw > 0 ? firstFrame / raw : 0.0;
    }
    state.counters["peak_MiB"] = peak / n;
}

// The first start of a new player (nothing kept yet).
void GameFirstStartToMainMenu(benchmark::State& state) {
    gameBenchMeasure(state, 0.0, "brannik", gamebench::kMenuReady, "the game did not reach its main menu");
}

// Every later start.
void GameStartToMainMenu(benchmark::State& state) {
    gameBenchMeasure(state, 0.0, "brannik", gamebench::kMenuReady, "the game did not reach its main menu", true);
}

void GameRestInMainMenu(benchmark::State& state) {
    gameBenchMeasure(state, 10.0, "brannik", gamebench::kMenuReady, "the game did not reach its main menu");
}

// A new player's main menu after its first tutorial box was read to its
// end, and after the new-profile screen's box was left with its menu too.
void GameRestInMainMenuAfterItsTutorial(benchmark::State& state) {
    gameBenchMeasure(state, 10.0, "orvo_bench_game_table", gamebench::kMainMenuAfterBoxesReady,
                     "the game did not reach its main menu after its tutorial", false,
                     {{gamebench::kMainMenuBoxesVariable, gamebench::kMainMenuBoxRead}});
}

void GameRestInMainMenuAfterALeftTutorial(benchmark::State& state) {
    gameBenchMeasure(state, 10.0, "orvo_bench_game_table", gamebench::kMainMenuAfterBoxesReady,
                     "the game did not reach its main menu after a left tutorial", false,
                     {{gamebench::kMainMenuBoxesVariable, gamebench::kMainMenuBoxLeft}});
}

// The table of a new player's first free game, its tutorial boxes read.
void GameRestOnADealtTable(benchmark::State& state) {
    gameBenchMeasure(state, 10.0, "orvo_bench_game_table", gamebench::kTableReady, "the game did not deal its table");
}

// The first 10 s after a deal (the table dealt once more from the pause
// menu): the cards fly in and the tip button's bar fills for ten seconds.
void GameFirstTenSecondsAfterADeal(benchmark::State& state) {
    gameBenchMeasure(state, 10.0, "orvo_bench_game_table", gamebench::kTableDealtAgainReady,
                     "the game did not deal its table again", false, {{gamebench::kDealAgainVariable, "1"}}, 0.0);
}

BENCHMARK(GameFirstStartToMainMenu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(GameStartToMainMenu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
// The bare program beside them (rest_raw_main.cpp): what a window, a GL
// context, a playing OpenAL source and 60 passes a second take on this
// machine before any work of a game.
void GameRestBareProgram(benchmark::State& state) {
    gameBenchMeasure(state, 10.0, "orvo_bench_rest_raw", gamebench::kBareReady, "the bare program did not start");
}

BENCHMARK(GameRestBareProgram)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(GameRestInMainMenu)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(GameRestInMainMenuAfterItsTutorial)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(GameRestInMainMenuAfterALeftTutorial)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(GameRestOnADealtTable)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(GameFirstTenSecondsAfterADeal)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
