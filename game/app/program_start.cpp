#include "game/app/program_start.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/app_info.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/logger.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/engine_init_params.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/start_log.h"
#include "engine/runtime/startup_params.h"
#include "engine/runtime/video_player.h"
#include "game/app/solitaire_game2.h"
#include "game/table/my_globals.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "platform/os/test_reset.h"
#include "platform/window/window.h"

namespace Solitaire {

namespace {

constexpr int32_t START_LOG_THRESHOLD = 25;
constexpr int32_t START_ALL_LOG_KINDS = Orvo::LOG_MASK_ALL;

// Held from the start to the end of the process: while it is held no other
// copy of the program writes into the user folder.
std::unique_ptr<platform::os::FolderLock>& userFolderLock() {
    static std::unique_ptr<platform::os::FolderLock> lock;
    return lock;
}

}  // namespace

ORVO_REGISTER_TEST_RESET(EngineState, [] { userFolderLock().reset(); })

std::wstring prepareEngine(const ProgramStart& start) {
    Orvo::MyLogger_buff& logger = Orvo::MyLogger_buff::getInstance();
    logger.log(100, Orvo::LOG_KIND_MISC, L"");
    logger.setOutputPriority(START_LOG_THRESHOLD, START_ALL_LOG_KINDS);

    // Plain folders come first, so a file beside the archive overrides it.
    Orvo::getFileSystem().addGOB(new Orvo::GOBFile(MAIN_ARCHIVE_NAME, MAIN_ARCHIVE_FILE, 0));
    Orvo::getFileSystem().buildDefaultOrder(0);
    logger.showConsole(false);

    Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();
    // Every effect is compiled from its source; no cached compilation is
    // read. Set before the command line, which may still switch it.
    Orvo::EffectManager::setCacheUse(false);
    engine.parseCommandLine(start.commandLine);

    Orvo::AppInfo& appInfo = *engine.getAppInfo();
    appInfo.setUserPathMode(Orvo::AppInfo::APPLICATION_DATA);
    appInfo.createUserPath();
    userFolderLock() = platform::os::FolderLock::tryLock(appInfo.getUserPath());
    if (!userFolderLock()) {
        logger.log(
            Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
            L"The user folder \"" + appInfo.getUserPath() + L"\" is in use by another running game; start cancelled\n");
        return {};
    }
    // Temporary files of saves that were stopped half way (the process
    // killed, the power cut): with the folder locked, no one writes them.
    // "profile.prf.tmp" is the temporary name older versions used.
    std::vector<std::string> left = platform::os::removeLeftTemporaries(appInfo.getUserPath());
    std::error_code ignored;
    if (std::filesystem::remove(platform::os::toNativePath(appInfo.getUserPath() + L"\\profile.prf.tmp"), ignored)) {
        left.push_back("profile.prf.tmp");
    }
    for (const std::string& name : left) {
        logger.log(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
                   L"Left-over temporary file removed: " + platform::os::utf8ToWide(name) + L"\n");
    }

    auto* globals = new MyGlobals();
    engine.setUserGlobals(globals);
    globals->setGodCount(START_GOD_COUNT);

    const std::wstring configPath = appInfo.getUserPath() + L"\\" + CONFIG_FILE_NAME;
    // A missing or unreadable file gives the first-start settings; the fixed
    // input and display settings apply either way.
    Orvo::loadStartupParams(engine, configPath);
    return configPath;
}

int32_t runProgram(const ProgramStart& start) {
    const std::wstring configPath = prepareEngine(start);
    if (configPath.empty()) {
        // Another copy of the game runs on the same profiles and settings:
        // both saving would lose one's progress.
        platform::window::messageBox(nullptr, ALREADY_RUNNING_TEXT, ALREADY_RUNNING_CAPTION, platform::window::MB_OK);
        return -1;
    }
    Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();

    // A display that goes away ends the program at once (there is no
    // window left to end it through): what an ordinary end keeps is kept
    // first.
    std::unique_ptr<SolitaireGame2> game;
    platform::window::setDisplayLostHandler([&game, &engine, &configPath] {
        Orvo::MyLogger_buff& logger = Orvo::MyLogger_buff::getInstance();
        logger.log(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
                   L"The connection to the display is lost; the player's data is saved and the program ends\n");
        if (game) game->keepPlayerData();
        engine.writeEngineParams(configPath);
        logger.log(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
                   L"Program ended: code " + std::to_wstring(platform::window::DISPLAY_LOST_EXIT_CODE) + L"\n");
        logger.flush();
    });

    int32_t exitCode = -1;
    Orvo::D3DInterface::getInstance().createWindow();
    Orvo::logFirstFrameOfWindow();
    // The intro's decoding program loads FFmpeg while the black picture is
    // shown and the intro's file is read. (Started before the window, it
    // took the cores the window's first frame needed on a two-core
    // machine.)
    Orvo::VideoPlayer::prepareDecoding();
    // Black until the intro's first picture is decoded (the video library
    // is loaded first), as the intro itself draws on black.
    if (Orvo::AppWindow* window = engine.getWindow()) platform::window::presentBlack(window->getWindowHandle());
    const bool closedDuringIntro = Orvo::VideoPlayer(INTRO_VIDEO_FILE).play().first;
    if (!closedDuringIntro && engine.init()) {
        Orvo::DirectInputInterface::getInstance().centerMouse();
        game = std::make_unique<SolitaireGame2>();
        if (start.beforeLoop && game->isLoadingDone()) start.beforeLoop(*game);
        // A quit during loading is already held by the engine: run returns
        // -1 at once.
        exitCode = engine.run();
        game.reset();
    }
    engine.writeEngineParams(configPath);
    platform::window::setDisplayLostHandler({});
    return exitCode;
}

std::filesystem::path findDataRoot(const std::filesystem::path& programFile,
                                   const std::filesystem::path& workingFolder) {
    std::error_code error;
    if (std::filesystem::exists(workingFolder / "brannik.gob", error)) return workingFolder;
    for (std::filesystem::path folder = programFile.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (std::filesystem::exists(folder / "run" / "brannik.gob", error)) return folder / "run";
        if (folder == folder.parent_path()) break;
    }
    return workingFolder;
}

std::filesystem::path userLogFile() {
    Orvo::AppInfo& appInfo = Orvo::getAppInfo();
    appInfo.setUserPathMode(Orvo::AppInfo::APPLICATION_DATA);
    return std::filesystem::path(platform::os::toNativePath(appInfo.getUserPath())) / "logs" / "logfile.log";
}

}  // namespace Solitaire
