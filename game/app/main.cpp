// The program: finds its data, opens its log in the user folder and runs
// the game.
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/logger.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/setup/engine_setup.h"
#include "game/app/program_start.h"
#include "platform/os/heap.h"

int main(int argc, char** argv) {
    // Big transient blocks of the start (the intro, decoded pictures) must
    // not leave the heap holding their size for the rest of the run.
    platform::os::keepLargeBlocksReturnable();
    Orvo::installEngineParts();

    std::error_code error;
    const std::filesystem::path programFile = std::filesystem::canonical("/proc/self/exe", error);
    const std::filesystem::path dataRoot = Solitaire::findDataRoot(programFile, std::filesystem::current_path(error));
    std::filesystem::current_path(dataRoot, error);
    Orvo::MyLogger_buff::useLogFile(Solitaire::userLogFile());
    // A crash leaves its signal in the log the player can send.
    Orvo::MyLogger_buff::installFatalSignalHandlers();

    Solitaire::ProgramStart start;
    for (int i = 1; i < argc; ++i) {
        if (!start.commandLine.empty()) start.commandLine += ' ';
        start.commandLine += argv[i];
    }
    const int exitCode = Solitaire::runProgram(start);
    // The engine (with its device) goes while the window and its GL context
    // still exist; left to the exit handlers it would outlive them.
    Orvo::OrvoEngine::resetForTests();
    Orvo::MyLogger_buff& logger = Orvo::MyLogger_buff::getInstance();
    logger.log(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
               L"Program ended: code " + std::to_wstring(exitCode) + L"\n");
    logger.flush();
    return exitCode;
}
