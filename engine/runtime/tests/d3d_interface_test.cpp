// The device interface's mode rules on a fake desktop: the filter, the
// choice of the closest mode, and the timed confirmation of a mode change.
#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/app_window.h"
#include "engine_test_support.h"

using enginetest::EngineTest;
using Orvo::D3DInterface;
using Orvo::DisplayMode;
namespace pw = platform::window;

namespace {

struct ConfirmProbe : sigslot::has_slots<> {
    std::vector<bool> answers;
    std::vector<float> progress;
    void confirmed(const bool& keep) { answers.push_back(keep); }
    void onProgress(const float& seconds) { progress.push_back(seconds); }
};

class D3DInterfaceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        pw::setDesktopSizeOverride(pw::Size{1920, 1080});
        pw::setFallbackModes({{800, 600, 60, 32},
                              {1024, 768, 60, 32},
                              {1280, 720, 60, 32},
                              {1280, 720, 75, 32},
                              {1280, 720, 60, 16},
                              {1280, 720, 75, 16},
                              {2560, 1440, 60, 32}});
        engine = Orvo::OrvoEngine::getInstance();
        params = &engine->initParams.getD3DParams();
        d3d = engine->getD3DInterface();
        // Binds the engine's parameters and makes a headless window.
        ASSERT_TRUE(d3d->createWindow());
    }

    Orvo::OrvoEngine* engine = nullptr;
    Orvo::D3DInitParams* params = nullptr;
    D3DInterface* d3d = nullptr;
};

TEST_F(D3DInterfaceTest, DesktopSizeAlwaysPassesTheFilter) {
    params->useIncludeList = true;
    params->includeList.clear();
    params->excludeList = {{1920, 1080}};
    EXPECT_TRUE(d3d->isModeAllowed(1920, 1080));
    // An empty include list leaves only the desktop size.
    EXPECT_FALSE(d3d->isModeAllowed(1280, 720));
    params->includeList = {{1280, 720}};
    EXPECT_TRUE(d3d->isModeAllowed(1280, 720));
    params->excludeList = {{1280, 720}};
    EXPECT_FALSE(d3d->isModeAllowed(1280, 720));
}

TEST_F(D3DInterfaceTest, LargerThanDesktopFollowsUseLargerRes) {
    params->useExcludeList = true;
    params->useLargerRes = false;
    EXPECT_FALSE(d3d->isModeAllowed(2560, 1440));
    params->useLargerRes = true;
    EXPECT_TRUE(d3d->isModeAllowed(2560, 1440));
    // Neither list in use: smaller sizes are refused.
    params->useIncludeList = false;
    params->useExcludeList = false;
    EXPECT_FALSE(d3d->isModeAllowed(1024, 768));
}

TEST_F(D3DInterfaceTest, EnumerationStopsAfterTheFirstSkipAfterFormatAndSorts) {
    d3d->enumDisplayModes();
    for (const DisplayMode& mode : d3d->getDisplayModes()) EXPECT_EQ(mode.format, Orvo::D3DFMT_X8R8G8B8);
    ASSERT_FALSE(d3d->getDisplayModes().empty());
    EXPECT_EQ(d3d->getDisplayModes().front().width, 800u);
    params->searchFormats = {Orvo::D3DFMT_X8R8G8B8, Orvo::D3DFMT_R5G6B5};
    params->skipAfterFormats.clear();
    d3d->enumDisplayModes();
    // 1280 x 720: the larger format code first, then the refresh rate.
    std::vector<DisplayMode> sized;
    for (const DisplayMode& mode : d3d->getDisplayModes())
        if (mode.width == 1280) sized.push_back(mode);
    EXPECT_EQ(sized, (std::vector<DisplayMode>{{1280, 720, 60, Orvo::D3DFMT_R5G6B5},
                                               {1280, 720, 75, Orvo::D3DFMT_R5G6B5},
                                               {1280, 720, 60, Orvo::D3DFMT_X8R8G8B8},
                                               {1280, 720, 75, Orvo::D3DFMT_X8R8G8B8}}));
}

TEST_F(D3DInterfaceTest, ClosestModeFavoursFormatThenLowestRate) {
    params->skipAfterFormats.clear();
    d3d->enumDisplayModes();
    const DisplayMode request{1280, 720, 0xFFFFFFFFu, Orvo::D3DFMT_R5G6B5};
    const DisplayMode* best = d3d->findBestMode(&request);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(*best, (DisplayMode{1280, 720, 60, Orvo::D3DFMT_R5G6B5}));
    // No request: the largest mode within the bounds.
    params->maxWidth = 1900;
    EXPECT_EQ(d3d->findBestMode(nullptr)->width, 1280u);
}

TEST_F(D3DInterfaceTest, UnsatisfiableBoundsUseTheSmallestSize) {
    d3d->enumDisplayModes();
    params->minWidth = 5000;
    const DisplayMode request{1920, 1080, 60, Orvo::D3DFMT_X8R8G8B8};
    const DisplayMode* best = d3d->findBestMode(&request);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->width, 800u);
    EXPECT_EQ(best->height, 600u);
}

TEST_F(D3DInterfaceTest, FormatsAModeForTheResolutionList) {
    EXPECT_EQ(D3DInterface::formatDisplayMode({1024, 768, 75, Orvo::D3DFMT_X8R8G8B8}, L", "), L"1024x768 32 bit, 75 Hz");
    EXPECT_EQ(D3DInterface::formatDisplayMode({800, 600, 60, Orvo::D3DFMT_R5G6B5}, L" "), L"800x600 16 bit 60 Hz");
}

// The confirmation window is measured as an unsigned difference, so a tick
// count that wraps during the wait neither reverts at once nor never.
TEST_F(D3DInterfaceTest, ConfirmationTimeOutSurvivesTheTickWrap) {
    uint32_t now = 0xFFFFF000u;
    platform::os::setTickSource([&] { return now; });
    ConfirmProbe probe;
    d3d->onModeConfirmed.connect(&probe, &ConfirmProbe::confirmed);
    d3d->onModeConfirmProgress.connect(&probe, &ConfirmProbe::onProgress);
    params->previousDisplayMode = {1024, 768, 60, Orvo::D3DFMT_X8R8G8B8};
    params->previousPresentParams = Orvo::PresentParams::defaults();
    params->displayMode = {1280, 720, 60, Orvo::D3DFMT_X8R8G8B8};
    params->confirmPending = true;
    params->confirmStart = now;

    now += 256;
    d3d->checkPendingModeChange();
    EXPECT_TRUE(probe.answers.empty());
    ASSERT_EQ(probe.progress.size(), 1u);
    EXPECT_FLOAT_EQ(probe.progress[0], 9.744f);

    now = params->confirmStart + 10000;  // wrapped past zero; not yet over
    d3d->checkPendingModeChange();
    EXPECT_TRUE(probe.answers.empty());

    now += 1;
    d3d->checkPendingModeChange();
    EXPECT_EQ(probe.answers, std::vector<bool>{false});
    EXPECT_FALSE(params->confirmPending);
    EXPECT_EQ(params->displayMode.width, 1024u);
    // Nothing pending any more: no further signals.
    d3d->checkPendingModeChange();
    EXPECT_EQ(probe.answers.size(), 1u);
}

TEST_F(D3DInterfaceTest, AnsweredConfirmationKeepsOrReverts) {
    ConfirmProbe probe;
    d3d->onModeConfirmed.connect(&probe, &ConfirmProbe::confirmed);
    params->previousDisplayMode = {1024, 768, 60, Orvo::D3DFMT_X8R8G8B8};
    params->displayMode = {1280, 720, 60, Orvo::D3DFMT_X8R8G8B8};
    d3d->confirmDisplayMode(true);  // nothing pending
    EXPECT_TRUE(probe.answers.empty());
    params->confirmPending = true;
    d3d->confirmDisplayMode(true);
    EXPECT_EQ(params->displayMode.width, 1280u);
    params->confirmPending = true;
    d3d->confirmDisplayMode(false);
    EXPECT_EQ(params->displayMode.width, 1024u);
    EXPECT_EQ(probe.answers, (std::vector<bool>{true, false}));
}

TEST_F(D3DInterfaceTest, DeviceOnAHeadlessWindowFailsWithItsMessage) {
    EXPECT_FALSE(d3d->createDevice(params));
    EXPECT_FALSE(d3d->isDeviceCreated());
    EXPECT_EQ(messageBoxes, std::vector<std::wstring>{L"CreateDevice() schlug fehl"});
    EXPECT_FALSE(d3d->isDeviceReady());
}

}  // namespace
