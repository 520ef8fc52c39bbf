// The engine's start empties the last run's log file, even when the run logs
// nothing. Needs a process whose logger has not been made yet (ctest runs
// each case in a process of its own).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "engine/core/logger.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/window/window.h"

namespace {

namespace fs = std::filesystem;

TEST(EngineStartLog, StartingTheEngineEmptiesThePreviousRunsLog) {
    if (Orvo::MyLogger_buff::hasInstance())
        GTEST_SKIP() << "the process logger exists already (the program runs whole, not case by case)";
    std::random_device seed;
    const fs::path folder = fs::temp_directory_path() / ("orvo_start_log_" + std::to_string(seed()));
    fs::create_directories(folder / "logs");
    { std::ofstream(folder / "logs" / "logfile.log") << "ERROR left from the last run\n"; }
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    platform::window::setHeadlessMode(true);

    Orvo::OrvoEngine::getInstance();
    std::ifstream in(folder / "logs" / "logfile.log", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("left from the last run"), std::string::npos) << bytes;

    Orvo::OrvoEngine::resetForTests();
    platform::window::resetForTests();
    fs::current_path(previous);
    Orvo::MyLogger_buff::resetForTests(folder / "unused" / "after.log");
    std::error_code error;
    fs::remove_all(folder, error);
}

}  // namespace
