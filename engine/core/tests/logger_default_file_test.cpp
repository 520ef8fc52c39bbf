// Runs in its own process: the process logger must not have been used before.
#include "engine/core/logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// The default log path is relative, so changing the working folder before the logger's first use
// steers it into a fresh temporary folder. The old line planted there would still be in the bytes
// read below if that first use did not empty the file.
TEST(LoggerDefaultFile, FirstUseEmptiesLogsLogfileInTheWorkingFolder) {
    std::random_device seed;
    const fs::path folder =
        fs::temp_directory_path() / ("orvo_logger_cwd_" + std::to_string(seed()) + std::to_string(seed()));
    fs::create_directories(folder / "logs");
    { std::ofstream(folder / "logs" / "logfile.log") << "left from the last run\n"; }
    const fs::path previous = fs::current_path();
    fs::current_path(folder);

    Orvo::logMessage(100, Orvo::LOG_KIND_MISC, L"");
    Orvo::logMessage(25, Orvo::LOG_KIND_INFO, L"Start ✓\n");

    // Restored before the checks, because a process should not be left standing in a folder that
    // is about to be removed.
    fs::current_path(previous);
    std::ifstream in(folder / "logs" / "logfile.log", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "Start \xE2\x9C\x93\n");
    EXPECT_EQ(Orvo::MyLogger_buff::defaultLogFile(), fs::path("logs") / "logfile.log");

    Orvo::MyLogger_buff::resetForTests(folder / "after.log");
    std::error_code error;
    fs::remove_all(folder, error);
}

}  // namespace
