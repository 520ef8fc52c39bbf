// The device interface on a fake desktop without a GL context: the mode
// filter, the choice of the closest mode, mode changes with their timed
// confirmation, the signals around every reset, automatic degrading, desktop
// changes and the D3D_ console commands. A reset hook stands in for the
// device's reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/console_command.h"
#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/mesh_store.h"
#include "testing/engine_test_support.h"
#include "platform/os/numbers.h"
#include "platform/os/text.h"
#include "testing/console_test_helpers.h"

using enginetest::EngineTest;
using Orvo::D3DFMT_R5G6B5;
using Orvo::D3DFMT_X8R8G8B8;
using Orvo::D3DInterface;
using Orvo::DisplayMode;
namespace pw = platform::window;

namespace {

using consoletest::run;

// The log entries and the expected strings share this format, so changing it means changing every
// expected entry. It leaves out pixel format and refresh rate; tests that care about those compare
// whole DisplayMode values.
std::string sizeText(uint32_t width, uint32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// Writes every signal of the interface into one log, in emission order.
struct SignalLog : sigslot::has_slots<> {
    // The fixture's reset hook appends its "device ..." entries here too, so one comparison checks
    // where each reset attempt falls between the lost and reset signals.
    std::vector<std::string> entries;
    // Kept apart from entries because a waiting change reports progress on each check, which would
    // otherwise turn up between the entries the tests compare.
    std::vector<float> progress;

    void watch(D3DInterface& d3d) {
        d3d.onDeviceLost.connect(this, &SignalLog::lost);
        d3d.onDeviceReset.connect(this, &SignalLog::reset);
        d3d.onDisplayModeChanged.connect(this, &SignalLog::modeChanged);
        d3d.onResolutionChanged.connect(this, &SignalLog::resolution);
        d3d.onResolutionClamped.connect(this, &SignalLog::clamped);
        d3d.onModeConfirmStarted.connect(this, &SignalLog::confirmStarted);
        d3d.onModeConfirmed.connect(this, &SignalLog::confirmed);
        d3d.onModeConfirmProgress.connect(this, &SignalLog::onProgress);
    }
    void lost() { entries.push_back("lost"); }
    void reset() { entries.push_back("reset"); }
    void modeChanged(const DisplayMode& mode) { entries.push_back("mode " + sizeText(mode.width, mode.height)); }
    void resolution(const uint32_t& width, const uint32_t& height) {
        entries.push_back("resolution " + sizeText(width, height));
    }
    void clamped() { entries.push_back("clamped"); }
    void confirmStarted() { entries.push_back("confirm started"); }
    // One signal serves the user's answer and the time-out alike: a change that expires is also
    // logged as "reverted".
    void confirmed(const bool& keep) { entries.push_back(keep ? "kept" : "reverted"); }
    void onProgress(const float& seconds) { progress.push_back(seconds); }
};

// Runs the engine's own interface and parameters without a device. A test changes params, now or
// resetResult, calls the interface, then compares the log and the parameters. The members are
// public because helper structs inside a test, such as DuringReset, reach them through a fixture
// pointer, which protected access would refuse.
class D3DInterfaceTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        // With this desktop, 2560x1440 is the one listed mode that is larger than the screen,
        // which the filter and degrade tests rely on.
        pw::setDesktopSizeOverride(pw::Size{1920, 1080});
        // 1280x720 comes in all four pairs of depth (32, 16) and rate (60, 75), so sorting and
        // matching must look past the size. 800x600 is the smallest size, and the desktop's own
        // 1920x1080 is deliberately absent from this list.
        pw::setFallbackModes({{800, 600, 60, 32},
                              {1024, 768, 60, 32},
                              {1280, 720, 60, 32},
                              {1280, 720, 75, 32},
                              {1280, 720, 60, 16},
                              {1280, 720, 75, 16},
                              {2560, 1440, 60, 32}});
        engine = Orvo::OrvoEngine::getInstance();
        // This points into the engine's own parameters, not at a copy, so what a test writes here
        // is what the interface reads on its next call. The engine owns them.
        params = &engine->initParams.getD3DParams();
        d3d = engine->getD3DInterface();
        // Binds the engine's parameters and makes a headless window.
        ASSERT_TRUE(d3d->createWindow());
        // The hook runs once per reset attempt and logs before it answers, so failed attempts show
        // up as well. It reads resetResult at call time, which lets a test switch to failure after
        // set-up.
        d3d->setResetHookForTests([this](const Orvo::PresentParams& present) {
            log.entries.push_back("device " + sizeText(present.backBufferWidth, present.backBufferHeight) +
                                  (present.windowed ? " windowed" : " fullscreen"));
            return resetResult;
        });
        // The mode is in place before the log starts to listen, so each test begins with an empty
        // log and 1024x768 as the mode to go back to.
        useMode({1024, 768, 60, D3DFMT_X8R8G8B8});
        log.watch(*d3d);
        // The fixture's clock outlives the test body: tear-down still asks it.
        platform::os::setTickSource([this] { return now; });
    }

    // Makes a mode current as a created device would have it.
    void useMode(const DisplayMode& mode) {
        // The mode lives in two places, the display mode and the back-buffer fields, and both must
        // agree as they do after a real change. The windowed flag and the full-screen refresh rate
        // stay as they were, and no signal is emitted.
        params->displayMode = mode;
        params->presentParams.backBufferWidth = mode.width;
        params->presentParams.backBufferHeight = mode.height;
        params->presentParams.backBufferFormat = mode.format;
    }

    // Sends the message a desktop change would bring. wParam carries the colour depth; lParam,
    // where the system packs the new size, stays 0, because the tests set the size through the
    // desktop override and expect the limits to follow that.
    void emitDisplayChange() {
        Orvo::WindowHandle window = nullptr;
        Orvo::MessageCode code = pw::WM_DISPLAYCHANGE;
        Orvo::WParam wParam = 32;
        Orvo::LParam lParam = 0;
        engine->onWindowMessage.emit(window, code, wParam, lParam);
    }

    Orvo::OrvoEngine* engine = nullptr;
    Orvo::D3DInitParams* params = nullptr;
    D3DInterface* d3d = nullptr;
    SignalLog log;
    // What the reset hook returns: 0 counts as success, and the tests use -1 for a failure.
    int32_t resetResult = 0;
    // The time in milliseconds that the tick source reports. It moves only when a test changes it,
    // so the time-outs can be checked to the exact millisecond.
    uint32_t now = 100;
};

using Log = std::vector<std::string>;

// Even without a device, the managers, the sprites and the console commands must exist.
TEST_F(D3DInterfaceTest, FirstUseBuildsTheEngineObjectsAndCommands) {
    EXPECT_NE(d3d->getTextureManager(), nullptr);
    EXPECT_NE(d3d->getMeshStore(), nullptr);
    ASSERT_NE(d3d->getEngineSprites(), nullptr);
    EXPECT_NE(d3d->getEngineSprites()->getSprite(), nullptr);
    EXPECT_EQ(d3d->getEffectManager(), &Orvo::EffectManager::getInstance());
    EXPECT_EQ(d3d->getDevice(), nullptr);
    // The reference is a valid address that holds null, so a caller can take it before there is a
    // device and look through it later.
    EXPECT_EQ(*d3d->getDeviceRef(), nullptr);
    // One name is written in lower case on purpose: command lookup ignores case.
    for (const wchar_t* name : {L"D3D_getResolution", L"d3d_setresolution", L"D3D_setFullscreen",
                                L"D3D_setMinScreenSize", L"D3D_setMaxScreenSize", L"D3D_autodegrade"})
        EXPECT_NE(d3d->findCommand(name), nullptr) << platform::os::wideToUtf8(std::wstring(name));
    // Width, height and bits per pixel are all required; with fewer, the console prints the help
    // text instead of running the command.
    EXPECT_EQ(d3d->findCommand(L"D3D_setResolution")->getMinArgs(), 3);
    platform::gfx::Rect rect;
    // The caller's own rectangle is filled and returned. Without a device its size comes from the
    // back-buffer parameters, here 1024x768.
    EXPECT_EQ(d3d->getScreenRect(rect), &rect);
    EXPECT_EQ(rect.right, 1024);
    EXPECT_EQ(rect.bottom, 768);
}

// The desktop size is set up to fail both lists, missing from the include list and named in the
// exclude list, and must still pass.
TEST_F(D3DInterfaceTest, DesktopSizeAlwaysPassesTheFilter) {
    params->useIncludeList = true;
    params->includeList.clear();
    params->excludeList = {{1920, 1080}};
    EXPECT_TRUE(d3d->isModeAllowed(1920, 1080));
    // An empty include list leaves only the desktop size.
    EXPECT_FALSE(d3d->isModeAllowed(1280, 720));
    d3d->enumDisplayModes();
    // The list must not be empty, or the loop below would pass without checking anything.
    // 1920x1080 is not among the fallback modes, so enumeration has to supply the desktop size
    // itself.
    ASSERT_FALSE(d3d->getDisplayModes().empty());
    for (const DisplayMode& mode : d3d->getDisplayModes()) EXPECT_EQ(sizeText(mode.width, mode.height), "1920x1080");
    params->includeList = {{1280, 720}};
    EXPECT_TRUE(d3d->isModeAllowed(1280, 720));
    // The size is now in both lists, and the exclude list wins.
    params->excludeList = {{1280, 720}};
    EXPECT_FALSE(d3d->isModeAllowed(1280, 720));
}

// 2560x1440 exceeds the 1920x1080 desktop, so useLargerRes alone flips the answer while the lists
// stay the same.
TEST_F(D3DInterfaceTest, LargerThanDesktopFollowsUseLargerRes) {
    params->useExcludeList = true;
    params->useLargerRes = false;
    EXPECT_FALSE(d3d->isModeAllowed(2560, 1440));
    params->useLargerRes = true;
    EXPECT_TRUE(d3d->isModeAllowed(2560, 1440));
    // Neither list in use: smaller sizes are refused.
    params->useIncludeList = false;
    params->useExcludeList = false;
    // useLargerRes is still on here, but it only helps sizes above the desktop; 1024x768 needs one
    // of the two lists to be in use.
    EXPECT_FALSE(d3d->isModeAllowed(1024, 768));
}

// With the default settings the search ends once X8R8G8B8 has been handled, so the 16-bit modes do
// not appear although the fallback list has them.
TEST_F(D3DInterfaceTest, EnumerationStopsAfterTheFirstSkipAfterFormatAndSorts) {
    d3d->enumDisplayModes();
    for (const DisplayMode& mode : d3d->getDisplayModes()) EXPECT_EQ(mode.format, D3DFMT_X8R8G8B8);
    ASSERT_FALSE(d3d->getDisplayModes().empty());
    EXPECT_EQ(d3d->getDisplayModes().front().width, 800u);
    params->searchFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    // An empty list means no format ends the search, so both search formats are enumerated.
    params->skipAfterFormats.clear();
    d3d->enumDisplayModes();
    // 1280 x 720: the larger format code first, then the refresh rate.
    std::vector<DisplayMode> sized;
    for (const DisplayMode& mode : d3d->getDisplayModes())
        if (mode.width == 1280) sized.push_back(mode);
    EXPECT_EQ(sized, (std::vector<DisplayMode>{{1280, 720, 60, D3DFMT_R5G6B5},
                                               {1280, 720, 75, D3DFMT_R5G6B5},
                                               {1280, 720, 60, D3DFMT_X8R8G8B8},
                                               {1280, 720, 75, D3DFMT_X8R8G8B8}}));
    // The index counts through the sorted list: 800x600 is 0, 1024x768 is 1, 1280x720 16 bit at 60
    // Hz is 2 and at 75 Hz is 3.
    EXPECT_EQ(d3d->findDisplayMode({1280, 720, 75, D3DFMT_R5G6B5}), 3);
    // The lookup wants an exact match: 61 Hz is not rounded to 60 but gives -1.
    EXPECT_EQ(d3d->findDisplayMode({1280, 720, 61, D3DFMT_R5G6B5}), -1);
}

TEST_F(D3DInterfaceTest, ClosestModeFavoursFormatThenLowestRate) {
    params->skipAfterFormats.clear();
    d3d->enumDisplayModes();
    // The rate acts as -1 in the signed comparison, so 60 Hz is 61 away and 75 Hz is 76 away, and
    // the lowest rate wins. Compared as a plain unsigned number, it would favour 75 Hz.
    const DisplayMode request{1280, 720, 0xFFFFFFFFu, D3DFMT_R5G6B5};
    const DisplayMode* best = d3d->findBestMode(&request);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(*best, (DisplayMode{1280, 720, 60, D3DFMT_R5G6B5}));
    // No request: the largest mode within the bounds.
    params->maxWidth = 1900;
    EXPECT_EQ(d3d->findBestMode(nullptr)->width, 1280u);
}

// Bounds that no mode meets must not end in null. A minimum of 5000 is above every mode and a
// maximum of 100 below every mode; both give the smallest size, even though it breaks the minimum
// and the request was for 1920x1080.
TEST_F(D3DInterfaceTest, UnsatisfiableBoundsUseTheSmallestSize) {
    d3d->enumDisplayModes();
    const DisplayMode request{1920, 1080, 60, D3DFMT_X8R8G8B8};
    for (const auto& [minWidth, maxWidth] : {std::pair{5000u, Orvo::NO_SIZE_LIMIT}, std::pair{0u, 100u}}) {
        params->minWidth = minWidth;
        params->maxWidth = maxWidth;
        const DisplayMode* best = d3d->findBestMode(&request);
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(sizeText(best->width, best->height), "800x600");
    }
}

// The separator goes between the depth and the rate. Known depths print as "32 bit" or "16 bit"
// after a space, A2R10G10B10 prints its name, and X1R5G5B5 prints nothing, so the separator
// follows the size directly. A rate of 0 is printed as it is.
TEST_F(D3DInterfaceTest, FormatsAModeForTheResolutionList) {
    EXPECT_EQ(D3DInterface::formatDisplayMode({1024, 768, 75, D3DFMT_X8R8G8B8}, L", "), L"1024x768 32 bit, 75 Hz");
    EXPECT_EQ(D3DInterface::formatDisplayMode({800, 600, 60, D3DFMT_R5G6B5}, L" "), L"800x600 16 bit 60 Hz");
    EXPECT_EQ(D3DInterface::formatDisplayMode({640, 480, 0, Orvo::D3DFMT_A2R10G10B10}, L"/"),
              L"640x480 A2R10G10B10/0 Hz");
    EXPECT_EQ(D3DInterface::formatDisplayMode({640, 480, 0, Orvo::D3DFMT_X1R5G5B5}, L"/"), L"640x480/0 Hz");
}

// Holders must let go of their device objects before the reset and may rebuild only after it; the
// resolution and mode signals follow once the new size is in force.
TEST_F(D3DInterfaceTest, ModeChangeResetsBetweenLostAndReset) {
    const DisplayMode request{1280, 720, 60, D3DFMT_X8R8G8B8};
    // -1 keeps the present window mode, here windowed.
    EXPECT_TRUE(d3d->changeDisplayMode(&request, -1));
    EXPECT_EQ(log.entries, (Log{"lost", "device 1280x720 windowed", "reset", "resolution 1280x720", "mode 1280x720"}));
    EXPECT_EQ(params->displayMode, request);
    EXPECT_EQ(params->presentParams.backBufferWidth, 1280u);
    // A windowed device takes the desktop's rate, so the parameter is 0 although the mode itself
    // says 60.
    EXPECT_EQ(params->presentParams.fullScreenRefreshRate, 0u);
    EXPECT_EQ(d3d->getLastRequestedMode(), request);
    EXPECT_FALSE(d3d->isModeChangeBusy());
    // The window follows the back buffer.
    EXPECT_EQ(params->window->getRequestedWidth(), 1280);

    log.entries.clear();
    // The mode is already current, but naming a window mode (1 is full screen) still forces a
    // reset.
    EXPECT_TRUE(d3d->changeDisplayMode(&request, 1));
    EXPECT_EQ(log.entries,
              (Log{"lost", "device 1280x720 fullscreen", "reset", "resolution 1280x720", "mode 1280x720"}));
    EXPECT_FALSE(params->presentParams.windowed);
    EXPECT_EQ(params->presentParams.fullScreenRefreshRate, 60u);
    EXPECT_TRUE(params->window->isFullscreen());
}

// A reset that fails twice is not reported as done: holders heard the loss
// and wait for the reset that the next readiness test brings.
TEST_F(D3DInterfaceTest, FailedResetEmitsNoResetSignals) {
    resetResult = -1;
    const DisplayMode request{1280, 720, 60, D3DFMT_X8R8G8B8};
    // A full copy, so that the comparison below catches any field a failed change leaves behind,
    // not just the size.
    const Orvo::PresentParams before = params->presentParams;
    EXPECT_FALSE(d3d->changeDisplayMode(&request, -1));
    // The two device entries are the first try and the one retry. No reset, resolution or mode
    // entry follows.
    EXPECT_EQ(log.entries, (Log{"lost", "device 1280x720 windowed", "device 1280x720 windowed"}));
    // The mode that worked stays.
    EXPECT_EQ(params->displayMode.width, 1024u);
    EXPECT_EQ(params->presentParams, before);
    // The busy flag must drop on failure as well, because desktop changes are ignored while it is
    // set.
    EXPECT_FALSE(d3d->isModeChangeBusy());

    log.entries.clear();
    Orvo::PresentParams present = before;
    // Only the width differs from the 1024x768 parameters, hence the odd 640x768 in the log.
    present.backBufferWidth = 640;
    // The return value is the address of the engine's stored parameters even when both tries fail,
    // so it does not tell success from failure.
    EXPECT_EQ(d3d->resetDevice(&present), &params->presentParams);
    EXPECT_EQ(log.entries, (Log{"lost", "device 640x768 windowed", "device 640x768 windowed"}));

    // The second try of a failed reset is enough.
    log.entries.clear();
    int calls = 0;
    // This replaces the fixture's hook, so no "device" entries appear from here on; the counter
    // takes their place.
    d3d->setResetHookForTests([&](const Orvo::PresentParams&) { return ++calls == 1 ? -1 : 0; });
    d3d->resetDevice(&present);
    EXPECT_EQ(calls, 2);
    // There is no "mode" entry, because a bare resetDevice changes the back buffer without going
    // through a mode change.
    EXPECT_EQ(log.entries, (Log{"lost", "reset", "resolution 640x768"}));
}

TEST_F(D3DInterfaceTest, ChangeToTheCurrentModeResetsNothingButStillWaitsForItsAnswer) {
    // Differs from the fixture's start value of 100, so confirmStart proves that the clock was
    // read when the change was requested.
    now = 5000;
    const DisplayMode current = params->displayMode;
    EXPECT_FALSE(d3d->changeDisplayMode(&current, -1));
    EXPECT_TRUE(log.entries.empty());

    const bool confirm = true;
    // The false result means only that nothing was reset; a confirmation is pending all the same.
    EXPECT_FALSE(d3d->changeDisplayMode(&current, -1, 0, &confirm));
    EXPECT_EQ(log.entries, Log{"confirm started"});
    EXPECT_TRUE(params->confirmPending);
    EXPECT_EQ(params->confirmStart, 5000u);

    // Its time runs out like any other: back to the same mode, window mode
    // given, so the device is reset.
    log.entries.clear();
    now += 10001;
    d3d->checkPendingModeChange();
    EXPECT_EQ(log.entries,
              (Log{"lost", "device 1024x768 windowed", "reset", "resolution 1024x768", "mode 1024x768", "reverted"}));
    EXPECT_FALSE(params->confirmPending);
}

TEST_F(D3DInterfaceTest, ConfirmedChangeKeptWhenAnswered) {
    const bool confirm = true;
    const DisplayMode request{1280, 720, 60, D3DFMT_X8R8G8B8};
    // The confirmation starts after the mode is applied, so its entry is the last one in the log.
    EXPECT_TRUE(d3d->changeDisplayMode(&request, -1, 0, &confirm));
    EXPECT_EQ(log.entries.back(), "confirm started");
    EXPECT_EQ(params->previousDisplayMode.width, 1024u);
    log.entries.clear();
    // Keeping the mode only ends the wait: the device already has it, so there is no further
    // reset.
    d3d->confirmDisplayMode(true);
    EXPECT_EQ(log.entries, Log{"kept"});
    EXPECT_EQ(params->displayMode, request);
    // Nothing pending any more: answers and checks do nothing.
    d3d->confirmDisplayMode(false);
    d3d->checkPendingModeChange();
    EXPECT_EQ(log.entries, Log{"kept"});
    EXPECT_TRUE(log.progress.empty());
}

TEST_F(D3DInterfaceTest, ConfirmedChangeRevertedWhenRefused) {
    const bool confirm = true;
    const DisplayMode request{1280, 720, 60, D3DFMT_X8R8G8B8};
    // The change alters both the size and the window mode, so refusing it has to restore both:
    // 1024x768 and windowed.
    ASSERT_TRUE(d3d->changeDisplayMode(&request, 1, 0, &confirm));
    log.entries.clear();
    d3d->confirmDisplayMode(false);
    // The "reverted" entry comes last, after the old mode is back in force.
    EXPECT_EQ(log.entries,
              (Log{"lost", "device 1024x768 windowed", "reset", "resolution 1024x768", "mode 1024x768", "reverted"}));
    EXPECT_TRUE(params->presentParams.windowed);
}

// The time-out compares now - start > time: 10000 ms after the start the
// change still waits; 10001 ms after it the previous mode comes back. A file
// written during the wait never holds the unanswered mode.
TEST_F(D3DInterfaceTest, UnansweredChangeRevertsAfterItsTime) {
    // 0xFFFFF000 is 4096 short of the wrap, so 10000 ms later the clock reads 5904. Unsigned
    // subtraction still gives 10000; comparing against a precomputed end time would not survive
    // this.
    now = 0xFFFFF000u;  // the tick count wraps during the wait
    const bool confirm = true;
    const DisplayMode request{1280, 720, 60, D3DFMT_X8R8G8B8};
    ASSERT_TRUE(d3d->changeDisplayMode(&request, -1, 0, &confirm));

    // While the answer is open the configuration gets the previous width, 1024, although the
    // current mode is already 1280 wide. A program that ends during the wait thus starts again
    // with a mode that was accepted.
    Orvo::XMLNode written(L"D3DINITPARAMS");
    params->writeConfig(&written);
    EXPECT_EQ(written.getChild(L"DISP_MODE")->findAttribute(L"RES_X")->getValue(), L"1024");

    now += 256;
    d3d->checkPendingModeChange();
    // This brings the total to exactly 10000 ms. Progress is the time left in seconds: (10000 -
    // 256) / 1000 = 9.744 at the first check and 0 at this one.
    now += 10000 - 256;
    d3d->checkPendingModeChange();
    EXPECT_EQ(log.progress, (std::vector<float>{9.744f, 0.0f}));
    EXPECT_EQ(params->displayMode, request);
    EXPECT_EQ(log.entries.back(), "confirm started");

    log.entries.clear();
    now += 1;
    d3d->checkPendingModeChange();
    EXPECT_EQ(log.entries.back(), "reverted");
    EXPECT_EQ(log.entries.front(), "lost");
    EXPECT_FALSE(params->confirmPending);
    EXPECT_EQ(params->displayMode.width, 1024u);
    d3d->checkPendingModeChange();
    // Still two values: neither the check that reverted nor the one after it reported progress.
    EXPECT_EQ(log.progress.size(), 2u);
}

// A second confirmed change while the first waits must not make the first,
// unanswered mode the one to go back to.
TEST_F(D3DInterfaceTest, SecondConfirmedChangeKeepsTheAnsweredMode) {
    const bool confirm = true;
    const DisplayMode first{1280, 720, 60, D3DFMT_X8R8G8B8};
    const DisplayMode second{800, 600, 60, D3DFMT_X8R8G8B8};
    ASSERT_TRUE(d3d->changeDisplayMode(&first, -1, 0, &confirm));
    // At this point the current mode is 1280 wide, but the remembered one must stay at 1024;
    // saving the current mode again here would make the refusal go back to 1280.
    ASSERT_TRUE(d3d->changeDisplayMode(&second, -1, 0, &confirm));
    d3d->confirmDisplayMode(false);
    EXPECT_EQ(params->displayMode.width, 1024u);
}

TEST_F(D3DInterfaceTest, AutoDegradeLimitsWindowedModesToTheDesktop) {
    // The desktop shrinks before the enumeration, so the list and the limits below refer to the
    // same 1600x900.
    pw::setDesktopSizeOverride(pw::Size{1600, 900});
    d3d->enumDisplayModes();
    // Starts above the desktop in both directions, so that degrading has something to do.
    useMode({2560, 1440, 60, D3DFMT_X8R8G8B8});
    // Without re-apply only the flags are stored.
    d3d->setAutoDegrade(true, false);
    EXPECT_TRUE(params->autoDegrade);
    EXPECT_FALSE(params->degradeOnDisplayChange);
    EXPECT_EQ(params->maxWidth, Orvo::NO_SIZE_LIMIT);
    EXPECT_TRUE(log.entries.empty());
    // Both on while windowed: the desktop is the limit at once.
    d3d->setAutoDegrade(true, true);
    EXPECT_EQ(params->maxWidth, 1600u);
    EXPECT_EQ(params->maxHeight, 900u);
    // Only the bound is checked, not an exact size, since the result depends on which listed mode
    // is closest.
    EXPECT_LE(params->displayMode.width, 1600u);
    EXPECT_LE(params->displayMode.height, 900u);
    EXPECT_EQ(log.entries.back(), "clamped");

    // Windowed: a larger request is clamped and says so.
    log.entries.clear();
    const DisplayMode large{2560, 1440, 60, D3DFMT_X8R8G8B8};
    d3d->changeDisplayMode(&large, -1);
    EXPECT_LE(params->displayMode.width, 1600u);
    EXPECT_EQ(log.entries.back(), "clamped");

    // Full screen has no limit.
    log.entries.clear();
    // Degrading is still switched on here. Going full screen lifts the maximum before the mode is
    // chosen, so the request is met exactly.
    EXPECT_TRUE(d3d->changeDisplayMode(&large, 1));
    EXPECT_EQ(params->maxWidth, Orvo::NO_SIZE_LIMIT);
    EXPECT_EQ(params->displayMode, large);
    EXPECT_EQ(log.entries.back(), "mode 2560x1440");

    // Both on while full screen: stored, nothing applied.
    log.entries.clear();
    d3d->setAutoDegrade(true, true);
    EXPECT_TRUE(log.entries.empty());

    // Off: a windowed change is neither limited nor announced as clamped.
    d3d->setAutoDegrade(false, false);
    // 0 asks for windowed explicitly, and 2560x1440 is now kept although it is larger than the
    // desktop.
    EXPECT_TRUE(d3d->changeDisplayMode(&large, 0));
    EXPECT_EQ(params->displayMode, large);
    EXPECT_EQ(log.entries.back(), "mode 2560x1440");
}

TEST_F(D3DInterfaceTest, DesktopChangeReappliesTheMode) {
    // 1280 is wider than the coming 1024x768 desktop, so the current mode no longer fits and must
    // be replaced.
    useMode({1280, 720, 60, D3DFMT_X8R8G8B8});
    params->autoDegrade = true;
    params->degradeOnDisplayChange = true;
    pw::setDesktopSizeOverride(pw::Size{1024, 768});
    emitDisplayChange();
    EXPECT_EQ(params->maxWidth, 1024u);
    EXPECT_EQ(params->maxHeight, 768u);
    EXPECT_EQ(sizeText(params->displayMode.width, params->displayMode.height), "1024x768");
    EXPECT_EQ(log.entries.back(), "clamped");

    // Other messages and a degrade without re-apply change no mode.
    log.entries.clear();
    params->degradeOnDisplayChange = false;
    pw::setDesktopSizeOverride(pw::Size{800, 600});
    Orvo::WindowHandle window = nullptr;
    Orvo::MessageCode code = pw::WM_SIZE;
    Orvo::WParam wParam = 0;
    Orvo::LParam lParam = 0;
    // The desktop is already 800x600, yet a size message must not make the interface look at it:
    // the maximum stays at 1024.
    engine->onWindowMessage.emit(window, code, wParam, lParam);
    EXPECT_EQ(params->maxWidth, 1024u);
    emitDisplayChange();
    // The limit follows the desktop even without re-apply; only the mode change is left out.
    EXPECT_EQ(params->maxWidth, 800u);
    EXPECT_TRUE(log.entries.empty());
}

// The desktop may report a change while our own mode change runs; that one
// is not answered with another change.
TEST_F(D3DInterfaceTest, DisplayChangeDuringAModeChangeIsIgnored) {
    params->autoDegrade = true;
    params->degradeOnDisplayChange = true;
    // 5000 is neither the desktop size nor NO_SIZE_LIMIT, so the final value shows that the change
    // lifted the maximum and that the message did not lower it afterwards.
    params->maxWidth = 5000;
    params->maxHeight = 5000;
    // Sends the desktop message from inside the reset signal, while changeDisplayMode is still
    // running, and records whether the busy flag is set at that moment.
    struct DuringReset : sigslot::has_slots<> {
        D3DInterfaceTest* test = nullptr;
        bool busy = false;
        void onReset() {
            busy = test->d3d->isModeChangeBusy();
            pw::setDesktopSizeOverride(pw::Size{800, 600});
            test->emitDisplayChange();
        }
    } probe;
    probe.test = this;
    d3d->onDeviceReset.connect(&probe, &DuringReset::onReset);
    // Full screen: the maximum is lifted, and the message must not lower it.
    const DisplayMode request{1280, 720, 60, D3DFMT_X8R8G8B8};
    EXPECT_TRUE(d3d->changeDisplayMode(&request, 1));
    EXPECT_TRUE(probe.busy);
    EXPECT_EQ(params->maxWidth, Orvo::NO_SIZE_LIMIT);
    EXPECT_EQ(log.entries.back(), "mode 1280x720");
    // A second "lost" would mean that the message had started another change inside the first.
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "lost"), 1);
}

TEST_F(D3DInterfaceTest, ConsoleCommandsChangeTheModeAndLimits) {
    params->skipAfterFormats.clear();
    d3d->enumDisplayModes();
    EXPECT_EQ(run(L"D3D_getResolution"), L"1024 768 32");

    // 16 bit at refresh rate 0xFFFFFFFF (-1 as a signed difference): the
    // 16-bit format wins, then the lowest rate.
    EXPECT_EQ(run(L"D3D_setResolution 1280 720 16"), L"Auflösung wurde angepasst");
    // The last request keeps the rate as it was asked for, 0xFFFFFFFF, while the current mode
    // holds the 60 Hz that was found.
    EXPECT_EQ(d3d->getLastRequestedMode(), (DisplayMode{1280, 720, 0xFFFFFFFFu, D3DFMT_R5G6B5}));
    EXPECT_EQ(params->displayMode, (DisplayMode{1280, 720, 60, D3DFMT_R5G6B5}));
    EXPECT_EQ(run(L"D3D_getResolution"), L"1280 720 16");
    EXPECT_EQ(run(L"D3D_setResolution 1280 720 32"), L"Auflösung wurde angepasst");
    EXPECT_EQ(params->displayMode, (DisplayMode{1280, 720, 60, D3DFMT_X8R8G8B8}));
    EXPECT_TRUE(params->presentParams.windowed);

    EXPECT_EQ(run(L"d3d_setfullscreen 1"), L"Vollbildmodus wurde angepasst");
    EXPECT_FALSE(params->presentParams.windowed);
    EXPECT_EQ(params->displayMode.width, 1280u);
    EXPECT_EQ(run(L"D3D_setFullscreen 0"), L"Vollbildmodus wurde angepasst");
    EXPECT_TRUE(params->presentParams.windowed);

    EXPECT_EQ(run(L"D3D_setMinScreenSize 640 480"), L"gesetzt");
    // -1 lifts the limit for that one dimension, while the width is still capped at 1600.
    EXPECT_EQ(run(L"D3D_setMaxScreenSize 1600 -1"), L"gesetzt");
    EXPECT_EQ(params->minWidth, 640u);
    EXPECT_EQ(params->minHeight, 480u);
    EXPECT_EQ(params->maxWidth, 1600u);
    EXPECT_EQ(params->maxHeight, Orvo::NO_SIZE_LIMIT);

    // The second argument is the re-apply flag; with 0 the flags are stored and the current mode
    // stays.
    EXPECT_EQ(run(L"D3D_autodegrade 1 0"), L"gesetzt");
    EXPECT_TRUE(params->autoDegrade);
    EXPECT_FALSE(params->degradeOnDisplayChange);

    // Too few arguments: the help text, and nothing changes.
    EXPECT_EQ(run(L"D3D_setResolution 800 600"), L"D3D_setResolution res rey bpp; setzt die Auflösung");
    EXPECT_EQ(params->displayMode.width, 1280u);
}

// Without a device there is no render state to swap, so the call must return quietly, and the
// readiness test must say no without trying a reset.
TEST_F(D3DInterfaceTest, ToggleCullModeWithoutDeviceDoesNothing) {
    d3d->toggleCullMode();
    EXPECT_FALSE(d3d->isDeviceReady());
    EXPECT_TRUE(log.entries.empty());
}

// A headless window has no GL context, so creation fails, with exactly one message box, and the
// interface goes on reporting that it has no device.
TEST_F(D3DInterfaceTest, DeviceOnAHeadlessWindowFailsWithItsMessage) {
    EXPECT_FALSE(d3d->createDevice(params));
    EXPECT_FALSE(d3d->isDeviceCreated());
    EXPECT_EQ(messageBoxes, std::vector<std::wstring>{L"CreateDevice() schlug fehl"});
    EXPECT_FALSE(d3d->isDeviceReady());
}

TEST_F(D3DInterfaceTest, NoModeThatPassesTheFilterFailsTheDevice) {
    // The fallback modes are 32 and 16 bit, so none has this format and the list stays empty.
    // Creation stops there, which is why the message names the enumeration and not the device.
    params->searchFormats = {Orvo::D3DFMT_A2R10G10B10};
    EXPECT_FALSE(d3d->createDevice(params));
    EXPECT_EQ(messageBoxes, std::vector<std::wstring>{L"enumDisplayModes() schlug fehl"});
}

}  // namespace
