// The start-up before the window: the first-start settings without
// "config.cfg", the fixed settings over a stored one, the written file,
// the display-mode match and the data root.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/resources/effects/effect_manager.h"
#include "engine/runtime/engine_init_params.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/display_mode_match.h"
#include "game/app/program_start.h"
#include "game/app/tests/app_test_support.h"
#include "game/table/my_globals.h"
#include "platform/os/folders.h"
#include "platform/window/window.h"
#include "testing/file_test_helpers.h"

namespace {

using Orvo::DisplayMode;
using Orvo::ResolutionEntry;

// Compared as a whole vector, so the order of the four counts as well as their sizes.
const std::vector<ResolutionEntry> progstartFourModes = {{1024, 768}, {1280, 720}, {1680, 1050}, {1920, 1080}};

class ProgramStartTest : public apptest::AppTest {};

TEST_F(ProgramStartTest, WithoutConfigTheFirstStartSettingsAndTheFixedOnesApply) {
    // A first start fills the screen at the desktop's own mode.
    platform::window::setDesktopSizeOverride(platform::window::Size{1280, 800});
    // The override has to stand before this call, since the start takes its mode from the desktop
    // size, and it is lifted right after so that nothing later sees the made-up desktop.
    const std::wstring configPath = Solitaire::prepareEngine({});
    platform::window::setDesktopSizeOverride(std::nullopt);
    Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();
    const Orvo::D3DInitParams& d3d = engine.initParams.getD3DParams();

    // 1280x800 is not one of the four offered sizes, so a match here shows that the mode came from
    // the desktop and not from the list.
    EXPECT_EQ(d3d.displayMode.width, 1280u);
    EXPECT_EQ(d3d.displayMode.height, 800u);
    // The override gives only a size, so the rate is the real desktop's. It is signed there:
    // without the clamp a rate of -1 would turn into 4294967295 in the cast.
    EXPECT_EQ(d3d.displayMode.refreshRate, uint32_t(std::max(platform::window::desktopMode().refreshRate, 0)));
    EXPECT_FALSE(d3d.presentParams.windowed);
    EXPECT_TRUE(engine.initParams.getTexParams().suspendOnLoad);
    EXPECT_TRUE(engine.initParams.getTexParams().autoSuspend);
    EXPECT_EQ(engine.initParams.getTexParams().startTick, 0u);

    EXPECT_TRUE(d3d.useIncludeList);
    EXPECT_FALSE(d3d.useLargerRes);
    EXPECT_TRUE(d3d.autoDegrade);
    EXPECT_TRUE(d3d.degradeOnDisplayChange);
    EXPECT_EQ(d3d.includeList, progstartFourModes);
    const Orvo::DInputInitParams& input = engine.initParams.getDInputParams();
    EXPECT_TRUE(input.bufferedKeyboard && input.bufferedMouse && input.useWinApi && input.scanDoubleClicks);
    EXPECT_EQ(input.keyboardPollInterval, 10u);
    EXPECT_EQ(input.mousePollInterval, 10u);
    EXPECT_EQ(input.keyRepeatDelay, 500u);
    EXPECT_EQ(input.keyRepeatInterval, 100u);

    // The cast gives null when no globals are set or they are of another type, so the assertion
    // must come before the count is read.
    auto* globals = dynamic_cast<Solitaire::MyGlobals*>(engine.getUserGlobals());
    ASSERT_NE(globals, nullptr);
    EXPECT_EQ(globals->getGodCount(), Solitaire::START_GOD_COUNT);
    EXPECT_FALSE(Orvo::EffectManager::getCacheUse());

    // The user folder exists and the file lands in it.
    EXPECT_TRUE(std::filesystem::is_directory(userFolder()));
    // Writing to the returned path and then reading "config.cfg" from the user folder shows that
    // both are the same file.
    EXPECT_TRUE(engine.writeEngineParams(configPath));
    const std::string written = Orvo::test::readWhole(userFolder() / "config.cfg");
    EXPECT_FALSE(written.empty());
}

TEST_F(ProgramStartTest, StoredModeIsKeptButTheOfferedModesAreAlwaysTheFixedFour) {
    // The stored file goes against the fixed settings where it can: larger sizes on, the include
    // list off, and two sizes that are not among the four. The mode 1280x720 and the window
    // instead of full screen are the stored values that must survive.
    writeConfig(
        "<MyEngineParams><ENGINE_PARAMS><D3DINITPARAMS>"
        "<DISP_MODE RES_X=\"1280\" RES_Y=\"720\" REFRESH_RATE=\"60\"/>"
        "<BACKBUFFER_SIZES USE_LARGER_RES=\"1\" USE_INCLUDE_RES_LIST=\"0\">"
        "<INCLUDE_RES WIDTH=\"800\" HEIGHT=\"600\"/><INCLUDE_RES WIDTH=\"640\" HEIGHT=\"480\"/>"
        "</BACKBUFFER_SIZES>"
        "<PRESENTER_PARAMS FULLSCREEN=\"0\"/>"
        "</D3DINITPARAMS></ENGINE_PARAMS></MyEngineParams>");
    const std::wstring configPath = Solitaire::prepareEngine({});
    Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();
    const Orvo::D3DInitParams& d3d = engine.initParams.getD3DParams();

    EXPECT_EQ(d3d.displayMode.width, 1280u);
    EXPECT_EQ(d3d.displayMode.height, 720u);
    EXPECT_TRUE(d3d.presentParams.windowed);
    EXPECT_EQ(d3d.includeList, progstartFourModes);
    EXPECT_TRUE(d3d.useIncludeList);

    // The file written back lists only the four, whatever it held.
    ASSERT_TRUE(engine.writeEngineParams(configPath));
    const std::string written = Orvo::test::readWhole(userFolder() / "config.cfg");
    // The file holds two bytes for each character, low byte first, so the ASCII text is widened
    // the same way before the search: "W" becomes the bytes 57 00. A plain ASCII search would find
    // nothing, and the check for zero hits would then pass without proving anything; the checks
    // for four and one hits guard against that.
    auto count = [&written](const std::string& ascii) {
        std::string utf16;
        for (char c : ascii) utf16 += {c, '\0'};
        size_t found = 0;
        for (size_t at = written.find(utf16); at != std::string::npos; at = written.find(utf16, at + 1)) ++found;
        return found;
    };
    // The blank at the end keeps out elements whose names merely begin the same way.
    EXPECT_EQ(count("<INCLUDE_RES "), 4u);
    EXPECT_EQ(count("WIDTH=\"800\""), 0u);
    EXPECT_EQ(count("WIDTH=\"1680\" HEIGHT=\"1050\""), 1u);
}

// A second copy of the game on the same user folder would save over the
// first one's progress: it is refused with a message, before it reads or
// writes anything there; once the first copy has ended the game starts.
TEST_F(ProgramStartTest, SecondCopyOnTheSameUserFolderIsToldAndWritesNothing) {
    std::filesystem::create_directories(userFolder());
    // The test itself plays the first copy by holding the lock, so the lock has to refuse a second
    // holder even within one process.
    auto firstCopy = platform::os::FolderLock::tryLock(platform::os::fromNativePath(userFolder().string()));
    ASSERT_NE(firstCopy, nullptr);
    std::vector<std::wstring> told;
    // The handler keeps a reference to the list, which must therefore outlive each message shown
    // through it.
    platform::window::setMessageBoxHandler([&told](const platform::window::MessageBoxRequest& request) {
        told.push_back(request.text);
        return 1;
    });
    EXPECT_EQ(Solitaire::runProgram({}), -1);
    ASSERT_EQ(told.size(), 1u);
    // Both languages are looked for in the one message, since exactly one box may appear.
    EXPECT_NE(told[0].find(L"already running"), std::wstring::npos);
    EXPECT_NE(told[0].find(L"l\u00e4uft bereits"), std::wstring::npos);
    EXPECT_FALSE(std::filesystem::exists(userFolder() / "config.cfg"));

    // Giving up the lock stands for the end of the first copy; while it is held, the start below
    // would be refused.
    firstCopy.reset();
    EXPECT_FALSE(Solitaire::prepareEngine({}).empty());
    // This copy now holds the folder.
    EXPECT_EQ(platform::os::FolderLock::tryLock(platform::os::fromNativePath(userFolder().string())), nullptr);
}

// Saves stopped half way leave their temporary files; the start removes
// them (only them) from the user folder.
TEST_F(ProgramStartTest, StartRemovesTheTemporaryFilesOfStoppedSaves) {
    // A folder whose name fits the pattern of a temporary file: it must stay, because only files
    // are removed.
    std::filesystem::create_directories(userFolder() / "logs.tmp1_2");
    // The first three go: two end in ".tmp", a number, "_" and a number, the third in a bare
    // ".tmp". The others stay: "notes.tmp1" lacks the second number, "x.tmp12_ab" has letters in
    // its place, and ".tmp1_1" has no file name before the ending.
    for (const char* name : {"profile.prf.bak.tmp4242_0", "config.cfg.tmp99_13", "profile.prf.tmp", "profile.prf",
                             "notes.tmp1", "x.tmp12_ab", "profile.prf.corrupt-1700000000", ".tmp1_1"}) {
        std::ofstream(userFolder() / name) << "x";
    }
    EXPECT_FALSE(Solitaire::prepareEngine({}).empty());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(userFolder())) {
        left.push_back(entry.path().filename().string());
    }
    // The directory lists its entries in no fixed order. The exact comparison also shows that the
    // start adds no file of its own here, not even "config.cfg".
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".tmp1_1", "logs.tmp1_2", "notes.tmp1", "profile.prf",
                                              "profile.prf.corrupt-1700000000", "x.tmp12_ab"}));
}

TEST_F(ProgramStartTest, UnreadableConfigFallsBackToTheFirstStart) {
    writeConfig("\x01\x02 this is no configuration <<<");
    // A size that the broken file cannot have supplied, so finding it below proves the fallback.
    platform::window::setDesktopSizeOverride(platform::window::Size{1680, 1050});
    Solitaire::prepareEngine({});
    platform::window::setDesktopSizeOverride(std::nullopt);
    const Orvo::D3DInitParams& d3d = Orvo::OrvoEngine::getInstance()->initParams.getD3DParams();
    EXPECT_EQ(d3d.displayMode.width, 1680u);
    EXPECT_EQ(d3d.displayMode.height, 1050u);
    EXPECT_FALSE(d3d.presentParams.windowed);
}

TEST(DisplayModeMatchTest, MatchesOnSizeAndPrefersTheRefreshRate) {
    // The expected results are indices into this list. The two entries of 1024x768 differ only in
    // their rate, so the index tells which rate was chosen.
    const std::vector<DisplayMode> modes = {
        {1024, 768, 50, Orvo::D3DFMT_X8R8G8B8},
        {1024, 768, 60, Orvo::D3DFMT_X8R8G8B8},
        {1280, 720, 60, Orvo::D3DFMT_R5G6B5},
        {1920, 1080, 60, Orvo::D3DFMT_X8R8G8B8},
    };
    struct Case {
        const char* what;
        DisplayMode wanted;
        uint32_t desktopRate;
        int32_t expected;
    };
    // The desktop's rate stands in only for a wanted rate of 0. A wanted 75 matches neither 50 nor
    // 60, so the first entry of that size wins, index 0, although the desktop runs at 60, which
    // index 1 has.
    const Case cases[] = {
        {"exact refresh rate", {1024, 768, 60, Orvo::D3DFMT_X8R8G8B8}, 60, 1},
        {"a rate the display lacks still finds the size", {1024, 768, 75, Orvo::D3DFMT_X8R8G8B8}, 60, 0},
        {"rate 0 means the desktop's", {1024, 768, 0, Orvo::D3DFMT_X8R8G8B8}, 60, 1},
        {"rate 0 on a 50 Hz desktop", {1024, 768, 0, Orvo::D3DFMT_X8R8G8B8}, 50, 0},
        {"the format does not matter", {1280, 720, 75, Orvo::D3DFMT_X8R8G8B8}, 60, 2},
        {"a size not listed", {1680, 1050, 60, Orvo::D3DFMT_X8R8G8B8}, 60, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Solitaire::findDisplayModeBySize(modes, c.wanted, c.desktopRate), c.expected) << c.what;
    }
    // With no modes to search the answer is -1 as well, the same as for a size not listed.
    EXPECT_EQ(Solitaire::findDisplayModeBySize({}, modes[0], 60), -1);
}

class DataRootTest : public apptest::AppTest {};

TEST_F(DataRootTest, WorkingFolderWithTheArchiveElseTheBuildRunFolder) {
    namespace fs = std::filesystem;
    const fs::path build = tempDir() / "build";
    // Only the folder above the program is created, so the search has to work from the program's
    // path, not from the file itself.
    const fs::path program = build / "game" / "app" / "brannik";
    fs::create_directories(program.parent_path());
    const fs::path elsewhere = tempDir() / "elsewhere";
    fs::create_directories(elsewhere);

    // Nothing anywhere: the working folder stays.
    EXPECT_EQ(Solitaire::findDataRoot(program, elsewhere), elsewhere);

    // The run folder lies beside "game" in the build folder, two levels above the folder that
    // holds the program.
    fs::create_directories(build / "run");
    std::ofstream(build / "run" / "brannik.gob") << "x";
    EXPECT_EQ(Solitaire::findDataRoot(program, elsewhere), build / "run");

    // Now both places hold the archive, and the working folder goes first. The steps build on one
    // another, so their order matters.
    std::ofstream(elsewhere / "brannik.gob") << "x";
    EXPECT_EQ(Solitaire::findDataRoot(program, elsewhere), elsewhere);
}

}  // namespace
