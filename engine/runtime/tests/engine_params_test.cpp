// "config.cfg": what the engine writes, what it reads back, and the start-up
// fallback when the file is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/pixel_format.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/startup_params.h"
#include "testing/engine_test_support.h"
#include "testing/log_capture.h"
#include "platform/os/text.h"
#include "platform/window/window.h"

using enginetest::EngineTest;
using enginetest::Log;
using enginetest::RecordingGlobals;
using Orvo::OrvoEngine;
using Orvo::XMLAttribute;
using Orvo::XMLNode;

namespace {

// Checks the settings file from both sides: tests write it through the engine and inspect the
// parsed tree, or write raw text and see what the engine makes of it. Every file lives in the
// fixture's temporary directory. Where a value must be shown to come from the file, the process
// state is reset between writing and reading, so nothing left in memory can pass for a loaded
// setting. The start-up tests go through loadStartupParams, which adds the fallback and the forced
// settings on top of readEngineParams.
class EngineParamsTest : public EngineTest {
protected:
    std::wstring path(const char* name) const { return platform::os::utf8ToWide((tempDir() / name).string()); }

    // Writes UTF-8 text; the reader takes it byte for byte.
    std::wstring writeFile(const char* name, const std::string& text) const {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned. Binary mode keeps line ends and control bytes unchanged.
        std::ofstream(tempDir() / name, std::ios::binary) << text;
        return path(name);
    }

    // Parses the file without the engine's own reader, so a mistake shared by writer and reader
    // cannot hide. The check is EXPECT because gtest's ASSERT macros need a function returning
    // void.
    XMLNode load(const std::wstring& file) const {
        XMLNode root;
        EXPECT_TRUE(Orvo::loadConfig(root, file, Orvo::CONFIG_SOURCE_FILE));
        return root;
    }

    // Keeps document order, so comparing the result checks the order of the blocks as well as
    // their presence.
    static std::vector<std::wstring> childNames(const XMLNode& node) {
        std::vector<std::wstring> names;
        for (const auto& child : node.children) names.push_back(child->name);
        return names;
    }
};

TEST_F(EngineParamsTest, WritingWithoutHookObjectGivesAnEmptyApiParamsFirst) {
    OrvoEngine& engine = engineWithFakeDevices();
    const std::wstring file = path("config.cfg");
    ASSERT_TRUE(engine.writeEngineParams(file));

    const XMLNode root = load(file);
    EXPECT_EQ(root.name, L"MyEngineParams");
    // Must be fatal, since the lines below index children[0] and children[1].
    ASSERT_EQ(childNames(root), (std::vector<std::wstring>{L"API_PARAMS", L"ENGINE_PARAMS"}));
    EXPECT_TRUE(root.children[0]->isEmpty());
    EXPECT_EQ(childNames(*root.children[1]),
              (std::vector<std::wstring>{L"D3DINITPARAMS", L"SOUNDINITPARAMS", L"DINPUTINITPARAMS", L"TEXINITPARAMS"}));
    EXPECT_EQ(childNames(*root.getChild(L"ENGINE_PARAMS")->getChild(L"D3DINITPARAMS")),
              (std::vector<std::wstring>{L"WINDOW", L"DISP_MODE", L"BACKBUFFER_FORMATS", L"BACKBUFFER_SIZES",
                                         L"PRESENTER_PARAMS", L"MISC"}));
}

TEST_F(EngineParamsTest, UnreadTextureParametersWriteTheirDefaults) {
    OrvoEngine& engine = engineWithFakeDevices();
    const std::wstring file = path("config.cfg");
    engine.writeEngineParams(file);
    const XMLNode root = load(file);
    const XMLNode* tex = root.getChild(L"ENGINE_PARAMS")->getChild(L"TEXINITPARAMS");
    ASSERT_NE(tex, nullptr);
    // Joining name and value in stored order lets one comparison cover names, values, order and
    // the absence of extra attributes. Flags are written as 0 or 1, and 4294967295 is the largest
    // 32-bit unsigned value, written without a sign.
    std::vector<std::wstring> written;
    for (const auto& attribute : tex->attributes) written.push_back(attribute->name + L"=" + attribute->getValue());
    EXPECT_EQ(written, (std::vector<std::wstring>{L"SUSPEND_ON_TEX_CREATE=0", L"SUSPEND_ON_TEX_LOAD=0",
                                                  L"OVERRIDE_AUTO_SUSPEND=0", L"OVERRIDE_AUTO_SUSPEND_TIME=5000",
                                                  L"ACTUAL_TICKCOUNT=4294967295"}));
}

TEST_F(EngineParamsTest, RoundTripKeepsEveryBlock) {
    const std::wstring file = path("config.cfg");
    {
        // The inner scope ends the references into the first engine before the reset below makes
        // them invalid.
        OrvoEngine& engine = engineWithFakeDevices();
        Orvo::D3DInitParams& d3d = engine.initParams.getD3DParams();
        d3d.displayMode = {1280, 720, 60, Orvo::D3DFMT_X8R8G8B8};
        d3d.presentParams.windowed = false;
        d3d.presentParams.presentationInterval = Orvo::D3DPRESENT_INTERVAL_ONE;
        d3d.presentParams.multiSampleType = 4;
        d3d.presentParams.autoDepthStencilFormat = Orvo::D3DFMT_D16;
        d3d.minWidth = 800;
        d3d.maxHeight = 1200;
        // The two degrade flags get opposite values, so the file has to store them separately. A
        // single shared value could not bring back true for one and false for the other.
        d3d.autoDegrade = true;
        d3d.degradeOnDisplayChange = false;
        d3d.useExcludeList = false;
        d3d.includeList = {{1024, 768}, {1920, 1080}};
        d3d.excludeList = {{640, 480}};
        d3d.searchFormats = {Orvo::D3DFMT_R5G6B5, Orvo::D3DFMT_X8R8G8B8};
        d3d.skipAfterFormats = {Orvo::D3DFMT_R5G6B5};
        // The size belongs to the window, not to the D3D block, so writing and reading must both
        // reach it there. 640 by 400 differs from the requested width of 100 that a new window
        // starts with.
        engine.getWindow()->setSize(640, 400, false);
        Orvo::TexInitParams& tex = engine.initParams.getTexParams();
        tex.suspendOnCreate = true;
        tex.autoSuspendTime = 1234;
        tex.startTick = 0;
        engine.initParams.getDInputParams().keyRepeatDelay = 321;
        engine.initParams.getSoundParams().init3D = false;
        ASSERT_TRUE(engine.writeEngineParams(file));
    }
    // From here on the changed values can only come from the file, because the new engine starts
    // with its defaults.
    enginetest::resetProcessState();
    OrvoEngine& engine = engineWithFakeDevices();
    ASSERT_TRUE(engine.readEngineParams(file));
    const Orvo::D3DInitParams& d3d = engine.initParams.getD3DParams();
    EXPECT_EQ(d3d.displayMode, (Orvo::DisplayMode{1280, 720, 60, Orvo::D3DFMT_X8R8G8B8}));
    EXPECT_FALSE(d3d.presentParams.windowed);
    EXPECT_EQ(d3d.presentParams.presentationInterval, Orvo::D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(d3d.presentParams.multiSampleType, 4u);
    // The test never set this flag, the back buffer count or the swap effect, so the writer must
    // have stored their defaults. A PRESENTER_PARAMS node without them would be read as zero.
    EXPECT_TRUE(d3d.presentParams.enableAutoDepthStencil);
    EXPECT_EQ(d3d.presentParams.autoDepthStencilFormat, Orvo::D3DFMT_D16);
    EXPECT_EQ(d3d.presentParams.backBufferCount, 1u);
    EXPECT_EQ(d3d.presentParams.swapEffect, Orvo::D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(d3d.minWidth, 800u);
    // minHeight and maxWidth were left alone and come back as the open limits: 0 for no minimum
    // and 0xFFFFFFFF for no maximum.
    EXPECT_EQ(d3d.minHeight, 0u);
    EXPECT_EQ(d3d.maxWidth, 0xFFFFFFFFu);
    EXPECT_EQ(d3d.maxHeight, 1200u);
    EXPECT_TRUE(d3d.autoDegrade);
    EXPECT_FALSE(d3d.degradeOnDisplayChange);
    EXPECT_FALSE(d3d.useExcludeList);
    EXPECT_EQ(d3d.includeList, (std::vector<Orvo::ResolutionEntry>{{1024, 768}, {1920, 1080}}));
    EXPECT_EQ(d3d.excludeList, (std::vector<Orvo::ResolutionEntry>{{640, 480}}));
    EXPECT_EQ(d3d.searchFormats, (std::vector<uint32_t>{Orvo::D3DFMT_R5G6B5, Orvo::D3DFMT_X8R8G8B8}));
    EXPECT_EQ(d3d.skipAfterFormats, (std::vector<uint32_t>{Orvo::D3DFMT_R5G6B5}));
    EXPECT_EQ(engine.getWindow()->getRequestedWidth(), 640);
    EXPECT_EQ(engine.getWindow()->getRequestedHeight(), 400);
    const Orvo::TexInitParams& tex = engine.initParams.getTexParams();
    EXPECT_TRUE(tex.suspendOnCreate);
    EXPECT_FALSE(tex.suspendOnLoad);
    EXPECT_EQ(tex.autoSuspendTime, 1234u);
    EXPECT_EQ(tex.startTick, 0u);
    EXPECT_EQ(engine.initParams.getDInputParams().keyRepeatDelay, 321u);
    EXPECT_FALSE(engine.initParams.getSoundParams().init3D);
}

TEST_F(EngineParamsTest, HookObjectReadsAndWritesTheApiParams) {
    const std::wstring file = path("config.cfg");
    OrvoEngine& engine = engineWithFakeDevices();
    auto* globals = new RecordingGlobals(log);
    engine.setUserGlobals(globals);
    // With a hook object set, the engine hands the API part to it exactly once per write, and once
    // per read below.
    engine.writeEngineParams(file);
    EXPECT_EQ(log, Log{"writeParams"});
    log.clear();
    EXPECT_TRUE(engine.readEngineParams(file));
    EXPECT_EQ(log, Log{"readParams"});
    // The same file was read successfully a moment ago, so the hook's own result is what makes the
    // whole read fail.
    globals->readResult = false;
    EXPECT_FALSE(engine.readEngineParams(file));
}

TEST_F(EngineParamsTest, MissingFileFailsAndTheStartUpFallsBack) {
    OrvoEngine& engine = engineWithFakeDevices();
    // The desktop's own mode: a full screen covers it whatever mode is
    // chosen, so a first start neither letter-boxes nor shrinks the picture.
    platform::window::setDesktopSizeOverride(platform::window::Size{1280, 800});
    // False reports that no file was read, not that the engine is unusable: the fallback has
    // already filled in the parameters checked below.
    EXPECT_FALSE(Orvo::loadStartupParams(engine, path("missing.cfg")));
    // The override outlives this engine, so it is removed as soon as the load has used it.
    platform::window::setDesktopSizeOverride(std::nullopt);
    const Orvo::D3DInitParams& d3d = engine.initParams.getD3DParams();
    EXPECT_EQ(d3d.displayMode.width, 1280u);
    EXPECT_EQ(d3d.displayMode.height, 800u);
    // The size was overridden but the refresh rate comes from the real desktop. A negative rate is
    // raised to 0 before the conversion, since -1 would otherwise become 4294967295.
    EXPECT_EQ(d3d.displayMode.refreshRate, uint32_t(std::max(platform::window::desktopMode().refreshRate, 0)));
    EXPECT_FALSE(d3d.presentParams.windowed);
    EXPECT_TRUE(engine.initParams.getTexParams().suspendOnLoad);
    EXPECT_TRUE(engine.initParams.getTexParams().autoSuspend);
    // The forced settings follow the fallback.
    EXPECT_TRUE(d3d.useIncludeList);
    EXPECT_EQ(engine.initParams.getTexParams().startTick, 0u);
}

// A settings file of 3 GB (sparse: it takes no room) is not read at all: it
// is moved aside with a log line, the first-start settings apply and the
// file written at exit is a new one.
TEST_F(EngineParamsTest, HugeFileIsKeptAsideUnreadAndANewOneWritten) {
    OrvoEngine& engine = engineWithFakeDevices();
    const std::filesystem::path huge = tempDir() / "config.cfg";
    // The text begins like a proper settings file, so the size is what gets it turned away.
    std::ofstream(huge, std::ios::binary) << "<MyEngineParams>";
    // 3 << 30 is 3 * 1073741824 = 3221225472 bytes, the figure expected in the log. The ull suffix
    // is needed because the result does not fit a 32-bit int.
    std::filesystem::resize_file(huge, 3ull << 30);
    Orvo::test::LogCapture logged;
    EXPECT_FALSE(Orvo::loadStartupParams(engine, path("config.cfg")));
    EXPECT_TRUE(logged.contains(L"too large (3221225472 bytes"));
    EXPECT_EQ(engine.initParams.getD3DParams().displayMode.width, uint32_t(platform::window::desktopSize().width))
        << "the first start's mode";

    // Only the start of the new name is fixed, so the copy is found by its prefix and must be the
    // only match.
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(tempDir())) {
        if (entry.path().filename().string().starts_with("config.cfg.corrupt-")) aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(aside[0]), 3ull << 30);
    EXPECT_TRUE(logged.contains(L"kept as"));
    // The file was moved, not copied, which leaves the normal name free for the write that
    // follows.
    EXPECT_FALSE(std::filesystem::exists(huge));
    engine.writeEngineParams(path("config.cfg"));
    // A small size proves that a new file was created; writing into the old one without truncating
    // it would leave 3 GB.
    EXPECT_LT(std::filesystem::file_size(huge), 100000u);
}

// A damaged settings file is not read leniently and then written over at
// exit: it is kept aside, with a log line, and the first-start settings
// apply.
TEST_F(EngineParamsTest, DamagedFileIsKeptAsideAndNotWrittenOver) {
    const std::vector<std::string> damaged = {
        "<MyEngineParams><ENGINE_PARAMS><D3DINITPARAMS><DISP_MODE RES_X=\"1280\" RES_Y=\"720\"/>",  // cut off
        "",                                                                                         // empty
        "\x01\x02 no configuration <<<",                                                            // no tree
        "<MyEngineParams><ENGINE_PARAMS/><!-- </MyEngineParams>",  // an open comment eats the end
    };
    // One engine serves all four inputs, so a rejected file must not stop the next one from being
    // handled.
    OrvoEngine& engine = engineWithFakeDevices();
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes);
        // Emptying the directory removes the previous pass's copy and newly written file;
        // otherwise the count of one below would fail from the second pass on.
        for (const auto& entry : std::filesystem::directory_iterator(tempDir())) std::filesystem::remove(entry.path());
        writeFile("config.cfg", bytes);
        Orvo::test::LogCapture logged;
        EXPECT_FALSE(Orvo::loadStartupParams(engine, path("config.cfg")));
        EXPECT_EQ(engine.initParams.getD3DParams().displayMode.width, uint32_t(platform::window::desktopSize().width))
            << "the first start's mode";
        EXPECT_TRUE(logged.contains(L"is damaged; kept as"));
        // Stands for the write at exit. It runs before the kept copy is compared, so the
        // comparison also shows that the write did not touch it.
        engine.writeEngineParams(path("config.cfg"));

        std::vector<std::filesystem::path> aside;
        for (const auto& entry : std::filesystem::directory_iterator(tempDir())) {
            if (entry.path().filename().string().starts_with("config.cfg.corrupt-")) aside.push_back(entry.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream in(aside[0], std::ios::binary);
        // The copy must match byte for byte, including the control characters and the empty input,
        // whose copy is an empty file.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes);
        EXPECT_TRUE(engine.readEngineParams(path("config.cfg")));  // the new file is whole
    }
}

// A whole tree with nothing in it counts as a successful read, so the first-start fallback stays
// out: the width remains 0, the mode windowed and suspendOnLoad false, unlike after a missing
// file.
TEST_F(EngineParamsTest, RootWithoutChildrenIsReadAndOnlyTheForcedSettingsApply) {
    OrvoEngine& engine = engineWithFakeDevices();
    const std::wstring file = writeFile("config.cfg", "<MyEngineParams>\n</MyEngineParams>\n");
    EXPECT_TRUE(Orvo::loadStartupParams(engine, file));
    const Orvo::D3DInitParams& d3d = engine.initParams.getD3DParams();
    EXPECT_EQ(d3d.displayMode.width, 0u);
    EXPECT_TRUE(d3d.presentParams.windowed);
    EXPECT_FALSE(engine.initParams.getTexParams().suspendOnLoad);

    // The file names none of the values from here on, so they must hold after any successful load
    // of such a file, without the user having set them.
    const Orvo::DInputInitParams& input = engine.initParams.getDInputParams();
    EXPECT_TRUE(input.bufferedKeyboard);
    EXPECT_TRUE(input.bufferedMouse);
    EXPECT_EQ(input.keyboardPollInterval, 10u);
    EXPECT_EQ(input.mousePollInterval, 10u);
    EXPECT_EQ(input.keyRepeatDelay, 500u);
    EXPECT_EQ(input.keyRepeatInterval, 100u);
    EXPECT_TRUE(input.useWinApi);
    EXPECT_TRUE(input.scanDoubleClicks);
    EXPECT_TRUE(d3d.autoDegrade);
    EXPECT_TRUE(d3d.degradeOnDisplayChange);
    EXPECT_FALSE(d3d.useLargerRes);
    EXPECT_TRUE(d3d.useIncludeList);
    // The include list is filled at start-up with these four sizes in this order; the file
    // supplied none.
    EXPECT_EQ(d3d.includeList,
              (std::vector<Orvo::ResolutionEntry>{{1024, 768}, {1280, 720}, {1680, 1050}, {1920, 1080}}));
    EXPECT_EQ(engine.initParams.getTexParams().startTick, 0u);
}

TEST_F(EngineParamsTest, PartialPresenterParamsLeaveTheRestAtZero) {
    OrvoEngine& engine = engineWithFakeDevices();
    // The root is called ROOT here, so the reader does not insist on MyEngineParams. The unknown
    // node is skipped without failing the read.
    const std::wstring file = writeFile("config.cfg",
                                        "<ROOT><ENGINE_PARAMS><D3DINITPARAMS>"
                                        "<PRESENTER_PARAMS BACKBUFFER_COUNT=\"2\"></PRESENTER_PARAMS>"
                                        "<MISC AUTO_DEGRADE=\"1\" MAX_RES_X=\"-1\" MIN_RES_X=\"abc\"></MISC>"
                                        "<UNKNOWN_NODE FOO=\"1\"></UNKNOWN_NODE>"
                                        "</D3DINITPARAMS></ENGINE_PARAMS></ROOT>");
    // Both limits start at 5, a value the file never mentions, so the checks at the end prove that
    // each was overwritten.
    engine.initParams.getD3DParams().maxWidth = 5;
    engine.initParams.getD3DParams().minWidth = 5;
    ASSERT_TRUE(engine.readEngineParams(file));
    const Orvo::D3DInitParams& d3d = engine.initParams.getD3DParams();
    // No FULLSCREEN: full screen; no AUTO_DEPTH_STENCIL: no depth buffer.
    EXPECT_FALSE(d3d.presentParams.windowed);
    EXPECT_FALSE(d3d.presentParams.enableAutoDepthStencil);
    // Zero, not the default D3DSWAPEFFECT_DISCARD: once a PRESENTER_PARAMS node is present,
    // attributes it lacks do not fall back to the engine's defaults.
    EXPECT_EQ(d3d.presentParams.swapEffect, 0u);
    EXPECT_EQ(d3d.presentParams.backBufferCount, 2u);
    // One AUTO_DEGRADE value sets both flags.
    EXPECT_TRUE(d3d.autoDegrade);
    EXPECT_TRUE(d3d.degradeOnDisplayChange);
    // "-1" is taken as a 32-bit unsigned value and becomes 4294967295, which means no limit. "abc"
    // holds no number and gives 0.
    EXPECT_EQ(d3d.maxWidth, 0xFFFFFFFFu);
    EXPECT_EQ(d3d.minWidth, 0u);
}

// While a mode change awaits confirmation, the file gets the last accepted mode. If the program
// ends before the user confirms, the next start uses 1024 by 768 instead of a mode that may show
// no picture.
TEST_F(EngineParamsTest, PendingModeChangeWritesThePreviousMode) {
    OrvoEngine& engine = engineWithFakeDevices();
    Orvo::D3DInitParams& d3d = engine.initParams.getD3DParams();
    d3d.displayMode = {1920, 1080, 60, Orvo::D3DFMT_X8R8G8B8};
    d3d.previousDisplayMode = {1024, 768, 60, Orvo::D3DFMT_X8R8G8B8};
    d3d.previousPresentParams = Orvo::PresentParams::defaults();
    d3d.presentParams.windowed = false;
    // This flag makes the writer choose the previous mode and present parameters over the current
    // ones.
    d3d.confirmPending = true;
    const std::wstring file = path("config.cfg");
    engine.writeEngineParams(file);

    // The reset ends the first engine, so engine and d3d must not be used below; only reread is
    // valid.
    enginetest::resetProcessState();
    OrvoEngine& reread = engineWithFakeDevices();
    ASSERT_TRUE(reread.readEngineParams(file));
    EXPECT_EQ(reread.initParams.getD3DParams().displayMode.width, 1024u);
    // The current parameters said full screen, the previous ones windowed. Reading windowed shows
    // that the present parameters were swapped along with the size.
    EXPECT_TRUE(reread.initParams.getD3DParams().presentParams.windowed);
}

TEST_F(EngineParamsTest, FormatNamesAreThePixelFormatNames) {
    // Long and short names, a decimal code, and text that names nothing
    // (dropped from the lists with a warning).
    XMLNode node(L"D3DINITPARAMS");
    XMLNode& formats = node.addChild(L"BACKBUFFER_FORMATS");
    // Four entries give three formats: the long name, the short name, and 21, which is the code of
    // D3DFMT_A8R8G8B8. The lower-case r5g6b5 adds nothing.
    formats.addAttribute(L"SEARCH_FOR", L"D3DFMT_R5G6B5 X8R8G8B8 21 r5g6b5");
    formats.addAttribute(L"SKIP_AFTER", L"X1R5G5B5");
    node.addChild(L"DISP_MODE").addAttribute(L"FORMAT", L"A2R10G10B10");
    // Built without a window, which is enough here because the block is read and written on its
    // own, with no engine involved.
    Orvo::D3DInitParams d3d(nullptr);
    ASSERT_TRUE(d3d.readConfig(&node));
    EXPECT_EQ(d3d.searchFormats,
              (std::vector<uint32_t>{Orvo::D3DFMT_R5G6B5, Orvo::D3DFMT_X8R8G8B8, Orvo::D3DFMT_A8R8G8B8}));
    EXPECT_EQ(d3d.skipAfterFormats, (std::vector<uint32_t>{Orvo::D3DFMT_X1R5G5B5}));
    EXPECT_EQ(d3d.displayMode.format, Orvo::D3DFMT_A2R10G10B10);

    XMLNode written(L"D3DINITPARAMS");
    ASSERT_TRUE(d3d.writeConfig(&written));
    // The writer uses the long name whatever form was read, so X8R8G8B8 and 21 come out as
    // D3DFMT_X8R8G8B8 and D3DFMT_A8R8G8B8, in the order they were listed.
    EXPECT_EQ(written.getChild(L"BACKBUFFER_FORMATS")->findAttribute(L"SEARCH_FOR")->getValue(),
              L"D3DFMT_R5G6B5 D3DFMT_X8R8G8B8 D3DFMT_A8R8G8B8");
    EXPECT_EQ(written.getChild(L"DISP_MODE")->findAttribute(L"FORMAT")->getValue(), L"D3DFMT_A2R10G10B10");
}

}  // namespace
