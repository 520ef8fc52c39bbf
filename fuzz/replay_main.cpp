// Replays kept fuzz inputs without fuzzing: every file named on the command
// line, or found below a named folder, goes once through the harness. A
// missing folder counts as empty, so a harness without findings needs no
// placeholder. A crash, a sanitizer report, an input whose work takes longer
// than the fuzzer's time limit or a run whose memory peak passes the limit
// below fails the ctest entry, so hangs and exhaustion stay found as well.
// The work is the process's CPU time (user and system), which a busy machine
// leaves as it is; wall time only backs it up, far above it, for an input
// that waits instead of working.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The fuzzer's -timeout and -rss_limit_mb; a replay build without
// sanitizers needs far less memory, so half of it already shows a runaway.
constexpr double kCpuSecondsPerInput = 10.0;
constexpr double kWallSecondsPerInput = 120.0;
#if defined(__SANITIZE_ADDRESS__)
constexpr long kPeakMegabytes = 2048;
#else
constexpr long kPeakMegabytes = 1024;
#endif

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(path, error)) {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        // A fresh copy of exactly the input's size, so that a read past its
        // end is seen by the sanitizer builds as it is by the fuzzer.
        std::vector<uint8_t> input(bytes.begin(), bytes.end());
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
        const double cpu = cpuSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (cpu > kCpuSecondsPerInput || wall > kWallSecondsPerInput) {
            std::fprintf(stderr, "%s took %.1f s of CPU time (%.1f s of wall time)\n", file.c_str(), cpu, wall);
            return 1;
        }
        if (peakMegabytes() > kPeakMegabytes) {
            std::fprintf(stderr, "memory peak %ld MB after %s\n", peakMegabytes(), file.c_str());
            return 1;
        }
    }
    std::printf("replayed %zu inputs\n", files.size());
    return 0;
}
