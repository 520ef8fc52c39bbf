// The command-line switches: how a line is cut into switches and what each
// switch changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/app_info.h"
#include "engine/core/file_system.h"
#include "engine/core/logger.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/instancing.h"
#include "testing/engine_test_support.h"

using enginetest::EngineTest;
using Orvo::OrvoEngine;

namespace {

// The defaults are the state after a line that changes nothing. A case names only the fields its
// line changes, and the test compares all of them, so a side effect on another setting fails too.
struct SwitchCase {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits or
    // underscores.
    const char* name;
    std::string line;
    int32_t error = Orvo::LOG_PRIORITY_NOTICE;
    int32_t warning = Orvo::LOG_PRIORITY_NOTICE;
    int32_t info = Orvo::LOG_PRIORITY_NOTICE;
    bool showConsole = false;
    bool showConsoleFirst = false;
    bool debug = false;
    bool showVideo = true;
    bool ingameConsole = false;
    bool instancing = false;
    std::vector<std::wstring> searchFolders = {};
};

// A dash starts a new switch wherever it stands: "-SEARCHPATH my-folder" is cut into SEARCHPATH
// with "my" and a key "folder" without a value, which is ignored. The UTF-8 literal is split
// before its "e" because a hex escape takes in every hex digit that follows, and \x9Fe would be
// one oversized character.
const SwitchCase SWITCH_CASES[] = {
    {.name = "ErrorThenWarning", .line = "-LOG_ERROR 10 -LOG_WARNING 20", .error = 10, .warning = 20},
    {.name = "MiscThreshold", .line = "-LOG_MISC 50", .info = 50},
    {.name = "DashInAFolderEndsTheValue", .line = "-SEARCHPATH my-folder", .searchFolders = {L"my"}},
    {.name = "SearchPathsAppendInOrder", .line = "-SEARCHPATH one -SEARCHPATH two", .searchFolders = {L"one", L"two"}},
    {.name = "SearchPathIsUtf8",
     .line = "-SEARCHPATH Gr\xC3\xBC\xC3\x9F"
             "e",
     .searchFolders = {L"Gr\u00FC\u00DFe"}},
    {.name = "SwitchWithoutValueIsIgnored", .line = "-SHOW_CONSOLE"},
    {.name = "SwitchWithOnlyBlanksIsIgnored", .line = "-LOG_ERROR   -DEBUG 1", .debug = true},
    {.name = "ValueIsTrimmed", .line = "-SHOW_CONSOLE    1    ", .showConsole = true},
    {.name = "KeysAreCaseSensitive", .line = "-show_console 1 -Debug 1"},
    {.name = "TextBeforeTheFirstDashIsIgnored", .line = "game.exe junk -DEBUG 1", .debug = true},
    {.name = "UnparsableNumberReadsAsZero", .line = "-LOG_ERROR abc", .error = 0},
    {.name = "LeadingDigitsCount", .line = "-LOG_WARNING 42abc", .warning = 42},
    {.name = "RepeatedDashesAreSkipped", .line = "--  -SHOW_CONSOLE_FIRST 1", .showConsoleFirst = true},
    {.name = "ShowVideoOff", .line = "-SHOW_VIDEO 0", .showVideo = false},
    {.name = "IngameConsoleAndInstancing",
     .line = "-ENABLE_INGAME_CONSOLE 1 -INSTANCING 1 -VISUAL_DEBUGGER 3",
     .ingameConsole = true,
     .instancing = true},
    {.name = "UnknownKeyIsSkipped", .line = "-FOO 1 -DEBUG 1", .debug = true},
};

class CommandLineTest : public EngineTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(CommandLineTest, AppliesTheSwitches) {
    const SwitchCase& c = GetParam();
    OrvoEngine& engine = engineWithFakeDevices();
    // Settings of an earlier parse must not survive: every parse starts from
    // the defaults.
    Orvo::MyLogger_buff::getInstance().setOutputPriority(1, Orvo::LOG_MASK_ALL);
    // Set to the opposite of the default, like the instancing flag below, so that a parse which
    // leaves them alone is noticed.
    engine.initParams.showVideo = false;
    Orvo::setInstancingEnabled(true);
    // Turns on three flags through the parser itself; the second parse has to clear those its own
    // line does not name.
    ASSERT_TRUE(engine.parseCommandLine("-SHOW_CONSOLE 1 -DEBUG 1 -SHOW_CONSOLE_FIRST 1"));

    ASSERT_TRUE(engine.parseCommandLine(c.line));
    const Orvo::MyLogger_buff& logger = Orvo::MyLogger_buff::getInstance();
    EXPECT_EQ(logger.getErrorThreshold(), c.error);
    EXPECT_EQ(logger.getWarningThreshold(), c.warning);
    EXPECT_EQ(logger.getInfoThreshold(), c.info);
    EXPECT_EQ(engine.getShowConsole(), c.showConsole);
    EXPECT_EQ(engine.getShowConsoleFirst(), c.showConsoleFirst);
    EXPECT_EQ(engine.isDebug(), c.debug);
    EXPECT_EQ(engine.initParams.showVideo, c.showVideo);
    EXPECT_EQ(engine.isIngameConsoleEnabled(), c.ingameConsole);
    EXPECT_EQ(Orvo::isInstancingEnabled(), c.instancing);
    // Compares the order as well, since folders are appended as the switches come.
    EXPECT_EQ(Orvo::searchFolders(), c.searchFolders);
}

// The lambda names each instance after its case instead of its index, so a failure shows which
// line was parsed.
INSTANTIATE_TEST_SUITE_P(Switches, CommandLineTest, ::testing::ValuesIn(SWITCH_CASES),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

using CommandLineEffectsTest = EngineTest;

TEST_F(CommandLineEffectsTest, AppPathAndTitleReachAppInfoAndWindow) {
    OrvoEngine& engine = engineWithFakeDevices();
    // A value runs up to the next dash, so the title keeps its inner blank without quotes.
    ASSERT_TRUE(engine.parseCommandLine("-APPPATH MySolitaire -APPTITLE Solitaire Deluxe"));
    EXPECT_EQ(Orvo::getAppInfo().getSavePath(), L"MySolitaire");
    // No window yet: the title waits for its creation.
    ASSERT_TRUE(engine.getWindow()->createWindow());
    EXPECT_EQ(engine.getWindow()->getTitle(), L"Solitaire Deluxe");
}

TEST_F(CommandLineEffectsTest, RefusedOnceInitialised) {
    OrvoEngine& engine = engineWithFakeDevices();
    // From here on parseCommandLine refuses every line, which is why the switches have to be
    // parsed before init.
    ASSERT_TRUE(engine.init());
    // A value other than the line's 10, so the check below shows that the refused parse neither
    // applied its switch nor reset the threshold first.
    Orvo::MyLogger_buff::getInstance().setOutputPriority(7, Orvo::LOG_MASK_ALL);
    EXPECT_FALSE(engine.parseCommandLine("-LOG_ERROR 10 -DEBUG 1 -SEARCHPATH x"));
    EXPECT_EQ(Orvo::MyLogger_buff::getInstance().getErrorThreshold(), 7);
    EXPECT_FALSE(engine.isDebug());
    // The last switch of the line had no effect either: the refusal covers the whole line.
    EXPECT_TRUE(Orvo::searchFolders().empty());
}

}  // namespace
