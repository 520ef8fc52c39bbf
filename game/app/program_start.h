#pragma once
// The program's start-up and shutdown around the game object: the engine
// is prepared (log, archive, command line, user folder, settings, the
// stored or first-start display settings and the fixed ones), the window
// opened, the intro played and the engine initialised; then the game loads
// and the main loop runs; "config.cfg" is written back in every case.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace Orvo {
class EngineInitParams;
}

namespace Solitaire {

class SolitaireGame2;

inline constexpr wchar_t CONFIG_FILE_NAME[] = L"config.cfg";
inline constexpr wchar_t MAIN_ARCHIVE_NAME[] = L"BASEGOB";
inline constexpr wchar_t MAIN_ARCHIVE_FILE[] = L"brannik.gob";
inline constexpr wchar_t INTRO_VIDEO_FILE[] = L"intro.wmv";
// Told when the user folder is locked by another running copy of the game.
inline constexpr wchar_t ALREADY_RUNNING_CAPTION[] = L"Brannik";
inline constexpr wchar_t ALREADY_RUNNING_TEXT[] =
    L"Brannik l\u00e4uft bereits. Bitte beende zuerst das andere Spiel.\n\n"
    L"Brannik is already running. Please close the other game first.";
// The god count the game starts with, whatever the settings' default.
inline constexpr uint32_t START_GOD_COUNT = 4;

struct ProgramStart {
    // The command line without the program name.
    std::string commandLine;
    // Called once the game has loaded, right before the main loop (tests
    // watch the running game through it).
    std::function<void(SolitaireGame2&)> beforeLoop;
};

// Everything up to the window: the log's first line and thresholds, the
// main archive in the default search order, the engine with the command
// line, the user folder, the settings object and "config.cfg" (or the
// first-start settings) with the fixed settings over it. Returns the path
// of "config.cfg" (an engine path), or nothing, with a log line, when
// another running copy of the game holds the user folder (its lock, taken
// here, is kept until the process ends).
std::wstring prepareEngine(const ProgramStart& start);

// The whole program after main: returns the exit code (-1 when the window
// was closed during the intro or the loading, or the engine could not
// start, or another copy of the game runs on the user folder: the player
// is told so in a message box and nothing is written).
int32_t runProgram(const ProgramStart& start);

// The folder the game runs in (its working folder, where "brannik.gob" and
// "intro.wmv" lie): the given working folder when it holds "brannik.gob",
// else the build's "run" folder found upward from the program file, else
// the working folder unchanged.
std::filesystem::path findDataRoot(const std::filesystem::path& programFile,
                                   const std::filesystem::path& workingFolder);

// The log file below the user folder ("logs/logfile.log"), so that the
// log does not need a writable working folder.
std::filesystem::path userLogFile();

}  // namespace Solitaire
