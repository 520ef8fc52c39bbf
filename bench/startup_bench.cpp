// The whole process from start to the first presented frame: the engine's
// start (startup_engine_main.cpp) against a raw SDL2 + GL program
// (startup_raw_main.cpp), each started as a child process. Time is wall
// time from fork to exit; memory is the child's peak resident set.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct ChildRun {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

std::filesystem::path benchFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

ChildRun runChild(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // Log files and the like land in a scratch folder, not in the tree.
        if (::chdir(std::filesystem::temp_directory_path().c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (child < 0) return run;
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void StartToFirstFrame(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const char* data = std::getenv("ORVO_TEST_DATA");
    const std::string engine = (benchFolder() / "orvo_bench_start_engine").string();
    const std::string raw = (benchFolder() / "orvo_bench_start_raw").string();
    double oursSeconds = 0, rawSeconds = 0, oursMiB = 0, rawMiB = 0;
    long count = 0;
    for (auto _ : state) {
        const ChildRun ours = runChild({engine, data != nullptr ? data : ""});
        const ChildRun reference = runChild({raw});
        if (!ours.ok || !reference.ok) {
            state.SkipWithError("a start-up program failed");
            return;
        }
        state.SetIterationTime(ours.seconds);
        oursSeconds += ours.seconds;
        rawSeconds += reference.seconds;
        oursMiB += ours.peakMiB;
        rawMiB += reference.peakMiB;
        ++count;
    }
    if (count == 0) return;
    state.counters["ours_ms"] = oursSeconds / double(count) * 1e3;
    state.counters["ref_ms"] = rawSeconds / double(count) * 1e3;
    state.counters["ratio"] = oursSeconds / rawSeconds;
    state.counters["ours_MiB"] = oursMiB / double(count);
    state.counters["ref_MiB"] = rawMiB / double(count);
    state.counters["mem_ratio"] = oursMiB / rawMiB;
}

BENCHMARK(StartToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
