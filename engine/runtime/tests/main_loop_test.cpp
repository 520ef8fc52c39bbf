// The main loop under a fake clock: which steps run in which pass, how the
// accumulators drain, what it sleeps and how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/picture_changes.h"
#include "platform/window/window.h"
#include "testing/engine_test_support.h"

using enginetest::EngineTest;
using Orvo::OrvoEngine;

namespace {

// Counts every step signal per pass; a pass begins with a readiness test.
struct LoopProbe : sigslot::has_slots<> {
    std::vector<std::string> events;
    std::function<void()> onUpdateAction;
    std::function<void()> onFrameAction;
    std::vector<uint32_t> quits;

    explicit LoopProbe(OrvoEngine& engine) {
        engine.onFrame.connect(this, &LoopProbe::frame);
        engine.onPreUpdate.connect(this, &LoopProbe::preUpdate);
        engine.onUpdate.connect(this, &LoopProbe::update);
        engine.onPostUpdate.connect(this, &LoopProbe::postUpdate);
        engine.onPreRender.connect(this, &LoopProbe::preRender);
        engine.onRender.connect(this, &LoopProbe::render);
        engine.onPostRender.connect(this, &LoopProbe::postRender);
        engine.onQuit.connect(this, &LoopProbe::quit);
    }
    void frame() {
        events.push_back("frame");
        if (onFrameAction) onFrameAction();
    }
    void preUpdate() { events.push_back("preUpdate"); }
    void update() {
        events.push_back("update");
        if (onUpdateAction) onUpdateAction();
    }
    void postUpdate() { events.push_back("postUpdate"); }
    void preRender() { events.push_back("preRender"); }
    void render() { events.push_back("render"); }
    void postRender() { events.push_back("postRender"); }
    void quit(const uint32_t& code) {
        events.push_back("quit");
        quits.push_back(code);
    }
    int count(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }
};

class MainLoopTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::os::setTickSource([this] { return now; });
        platform::os::setPreciseSource([this] { return now / 1000.0; });
        engine = &engineWithFakeDevices();
        engine->sleepFunction = [this](uint32_t ms) {
            sleeps.push_back(ms);
            probeEvent("sleep " + std::to_string(ms));
            now += ms;
        };
        probe = std::make_unique<LoopProbe>(*engine);
        // Each readiness test starts a pass: it advances the clock by the
        // pass's planned time and marks the pass in the event list.
        steps->onReadyCheck = [this] {
            ++passes;
            probe->events.push_back("pass");
            if (!passTimes.empty()) {
                now += passTimes.front();
                passTimes.erase(passTimes.begin());
            }
            if (maxPasses && passes >= maxPasses) engine->quit(99);
            return true;
        };
    }

    void TearDown() override {
        probe.reset();
        EngineTest::TearDown();
    }

    void probeEvent(const std::string& text) {
        if (probe) probe->events.push_back(text);
    }

    // The events between the n-th pass marker (1-based) and the next one.
    std::vector<std::string> pass(int n) const {
        std::vector<std::string> out;
        int seen = 0;
        for (const std::string& event : probe->events) {
            if (event == "pass") {
                ++seen;
                continue;
            }
            if (seen == n) out.push_back(event);
        }
        return out;
    }

    uint32_t now = 1000;
    int passes = 0;
    int maxPasses = 0;
    std::vector<uint32_t> passTimes;
    std::vector<uint32_t> sleeps;
    OrvoEngine* engine = nullptr;
    std::unique_ptr<LoopProbe> probe;
};

using Events = std::vector<std::string>;

TEST_F(MainLoopTest, QuitFromAnUpdateFinishesThePassThenEmitsOnQuit) {
    engine->setUpdateRate(500.0);  // 2 ms
    engine->setRenderRate(500.0);
    passTimes = {2};
    probe->onUpdateAction = [this] { engine->quit(5); };

    EXPECT_EQ(engine->run(), 5);
    EXPECT_EQ(passes, 1);
    // The render step and the sleep of the pass still happen.
    EXPECT_EQ(pass(1), (Events{"frame", "preUpdate", "update", "postUpdate", "preRender", "render", "postRender",
                               "sleep 1", "quit"}));
    EXPECT_EQ(probe->quits, std::vector<uint32_t>{5});
    EXPECT_FALSE(engine->isRunning());
}

TEST_F(MainLoopTest, UpdateStepCallsTimerSoundAndModeCheckInOrder) {
    engine->setUpdateRate(100.0);
    engine->setRenderRate(1.0);
    passTimes = {10};
    maxPasses = 1;
    const double timeBefore = engine->getPerfTimer()->getUpTime();
    engine->run();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ((enginetest::Log(log.end() - 2, log.end())), (enginetest::Log{"updateSound", "checkPendingModeChange"}));
    EXPECT_GT(engine->getPerfTimer()->getUpTime(), timeBefore);
}

TEST_F(MainLoopTest, QuitMessageEndsTheLoopWithItsCode) {
    engine->setUpdateRate(100.0);
    passTimes = {10};
    probe->onUpdateAction = [] { platform::window::postQuitMessage(7); };

    EXPECT_EQ(engine->run(), 7);
    EXPECT_EQ(probe->quits, std::vector<uint32_t>{7});
    // The message pass neither tests the device nor sleeps.
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(probe->events.back(), "quit");
    EXPECT_EQ(engine->getExitCode(), 7);
}

TEST_F(MainLoopTest, QuitBeforeRunReturnsMinusOneWithoutAnyPass) {
    engine->quit(3);
    EXPECT_EQ(engine->getState(), -1);
    EXPECT_EQ(engine->run(), -1);
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(probe->events.empty());
    // init was still called.
    EXPECT_TRUE(engine->isInitialised());
    // A second quit before the loop keeps it stopped.
    engine->quit(4);
    EXPECT_EQ(engine->run(), -1);
}

TEST_F(MainLoopTest, FailedInitReturnsMinusOneWithoutOnQuit) {
    steps->deviceResult = false;
    EXPECT_EQ(engine->run(), -1);
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(probe->quits.empty());
}

// A stall of 3.5 update intervals: one update now; the half (1.75 intervals)
// stays, which gives exactly one more update in the next pass and none in
// the one after.
TEST_F(MainLoopTest, LongStallHalvesTheUpdateBacklog) {
    engine->setUpdateRate(100.0);  // 10 ms
    engine->setRenderRate(1.0);
    passTimes = {35, 0, 0};
    maxPasses = 3;
    engine->run();
    EXPECT_EQ(passes, 3);
    auto updates = [&](int n) {
        const Events events = pass(n);
        return std::count(events.begin(), events.end(), "update");
    };
    EXPECT_EQ(updates(1), 1);
    EXPECT_EQ(updates(2), 1);
    EXPECT_EQ(updates(3), 0);
}

TEST_F(MainLoopTest, NoUpdateOrRenderWhileTheFrameStepIsNotDue) {
    engine->setUpdateRate(2000.0);  // 0.5 ms: due in every pass
    engine->setRenderRate(2000.0);
    passTimes = {1, 1};  // the frame step (1/600 s) is due only in the second pass
    maxPasses = 2;
    engine->run();
    EXPECT_EQ(pass(1), Events{});
    const Events second = pass(2);
    EXPECT_EQ(std::count(second.begin(), second.end(), "frame"), 1);
    EXPECT_EQ(std::count(second.begin(), second.end(), "update"), 1);
    EXPECT_EQ(std::count(second.begin(), second.end(), "render"), 1);
}

// The first frame step updates and renders although neither interval has
// passed yet; after it both keep their rates (the next ones come a whole
// interval later).
TEST_F(MainLoopTest, FirstFrameStepUpdatesAndRendersAtOnceThenKeepsTheRates) {
    engine->setUpdateRate(10.0);  // 100 ms
    engine->setRenderRate(10.0);
    passTimes = {2, 60, 60};
    maxPasses = 3;
    engine->run();
    EXPECT_EQ(pass(1),
              (Events{"frame", "preUpdate", "update", "postUpdate", "preRender", "render", "postRender", "sleep 1"}));
    auto steps = [&](int n, const std::string& name) {
        const Events events = pass(n);
        return std::count(events.begin(), events.end(), name);
    };
    EXPECT_EQ(steps(2, "update"), 0);
    EXPECT_EQ(steps(2, "render"), 0);
    EXPECT_EQ(steps(3, "update"), 1);
    EXPECT_EQ(steps(3, "render"), 1);
}

// Before the first frame step is due the loop passes again without sleeping
// (a sleep would wake up later than the step is due); the sleeps begin after
// that step.
TEST_F(MainLoopTest, NoSleepBeforeTheFirstFrameStep) {
    engine->setUpdateRate(10.0);
    engine->setRenderRate(10.0);
    passTimes = {0, 0, 2, 0};
    maxPasses = 4;
    engine->run();
    EXPECT_EQ(pass(1), Events{});
    EXPECT_EQ(pass(2), Events{});
    const Events third = pass(3);
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(third.front(), "frame");
    EXPECT_EQ(third.back(), "sleep 1");
}

TEST_F(MainLoopTest, SleepsOnlyTheWholeMillisecondsUntilTheNextStep) {
    engine->setUpdateRate(1.0);
    engine->setRenderRate(1.0);
    passTimes = {2, 0, 0, 0};
    maxPasses = 12;
    engine->run();
    ASSERT_FALSE(sleeps.empty());
    for (uint32_t ms : sleeps) {
        EXPECT_GE(ms, 1u);
        EXPECT_LE(ms, 100u);
    }
    // With the frame interval of 1/600 s the frame term caps every sleep at
    // 1 ms, even though update and render are a second away.
    EXPECT_EQ(*std::max_element(sleeps.begin(), sleeps.end()), 1u);
}

// While the device is not usable the loop waits a little per pass instead
// of spinning, and the time waited counts for the next pass that runs.
TEST_F(MainLoopTest, DeviceNotReadySleepsAndKeepsTheTimeForLater) {
    engine->setUpdateRate(100.0);
    engine->setRenderRate(1.0);
    int checks = 0;
    steps->onReadyCheck = [&] {
        ++checks;
        probe->events.push_back("pass");
        if (checks <= 3) return false;
        engine->quit(0);
        return true;
    };
    engine->run();
    EXPECT_EQ(pass(1), Events{"sleep 5"});
    EXPECT_EQ(pass(2), Events{"sleep 5"});
    EXPECT_EQ(pass(3), Events{"sleep 5"});
    // 15 ms of waiting make the update due in the first pass that gets through.
    const Events fourth = pass(4);
    EXPECT_EQ(std::count(fourth.begin(), fourth.end(), "update"), 1);
}

TEST_F(MainLoopTest, WindowMessagesAreDispatchedOnePerPassWithoutSleeping) {
    namespace pw = platform::window;
    std::vector<uint32_t> seen;
    pw::WindowParams params;
    params.headless = true;
    params.proc = [&](pw::WindowHandle, uint32_t message, pw::WParam, pw::LParam) -> pw::LResult {
        if (message >= pw::WM_USER) seen.push_back(message);
        return 0;
    };
    pw::WindowHandle window = pw::createWindow(params);
    ASSERT_NE(window, nullptr);
    pw::postMessage(window, pw::WM_USER + 1, 0, 0);
    pw::postMessage(window, pw::WM_USER + 2, 0, 0);
    maxPasses = 1;
    engine->run();
    EXPECT_EQ(seen, (std::vector<uint32_t>{pw::WM_USER + 1, pw::WM_USER + 2}));
    // Both messages were taken before the first readiness test.
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(probe->events.front(), "pass");
}

}  // namespace

namespace {

// Drawing on demand with the game's rates (60 updates, 60,000 renders a
// second): what a loop at rest draws and waits, and what wakes it.
class RenderOnDemandTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        engine->setUpdateRate(60.0);
        engine->setRenderRate(60000.0);
        engine->setRenderOnDemand(true);
        // Each pass takes a millisecond of its own.
        steps->onReadyCheck = [this] {
            now += 1;
            ++passes;
            probe->events.push_back("pass");
            if (passAction) passAction(passes);
            if (maxPasses && passes >= maxPasses) engine->quit(0);
            return true;
        };
    }
    int rendersBetween(int firstPass, int lastPass) const {
        int renders = 0;
        for (int p = firstPass; p <= lastPass; ++p) {
            for (const std::string& event : pass(p)) renders += event == "render" ? 1 : 0;
        }
        return renders;
    }
    std::function<void(int)> passAction;
};

TEST_F(RenderOnDemandTest, ASettledPictureIsNotDrawnAgainAndTheLoopWaitsForTheNextUpdate) {
    steps->refreshRate = 60;
    maxPasses = 200;
    engine->run();
    // The first frame is drawn, then nothing: no change was marked.
    EXPECT_EQ(probe->count("render"), 1);
    EXPECT_GT(probe->count("update"), 20);
    // At rest each wait lasts until the next update is due (17 ms at 60 a
    // second), not a frame step of 1 ms.
    ASSERT_GT(sleeps.size(), 10u);
    for (size_t i = 2; i < sleeps.size(); ++i) EXPECT_GE(sleeps[i], 15u) << i;
    // Every pass runs a step: the loop does not spin between updates.
    EXPECT_LE(passes, probe->count("update") + 2);
}

TEST_F(RenderOnDemandTest, AChangeOrAMessageDrawsOneFrameAtTheNextRefresh) {
    steps->refreshRate = 60;
    maxPasses = 120;
    passAction = [](int pass) {
        if (pass == 40) Orvo::markPictureChanged();
        if (pass == 80) platform::window::postMessage(nullptr, platform::window::WM_USER, 0, 0);
    };
    engine->run();
    // The first frame, then one for each change.
    EXPECT_EQ(rendersBetween(1, 3), 1);
    EXPECT_EQ(rendersBetween(4, 39), 0);
    EXPECT_EQ(rendersBetween(40, 79), 1);
    EXPECT_EQ(rendersBetween(80, 120), 1);
}

TEST_F(RenderOnDemandTest, ChangesInEveryUpdateAreDrawnAtMostAtTheDisplaysRefresh) {
    steps->refreshRate = 50;  // 20 ms
    maxPasses = 2000;
    probe->onUpdateAction = [] { Orvo::markPictureChanged(); };
    engine->run();
    const double seconds = (now - 1000) / 1000.0;
    ASSERT_GT(seconds, 0.5);
    const int renders = probe->count("render");
    EXPECT_LE(renders, static_cast<int>(seconds * 50.0) + 2);
    EXPECT_GE(renders, static_cast<int>(seconds * 50.0 * 0.7));
    EXPECT_DOUBLE_EQ(engine->getRenderCapInterval(), 0.02);
}

// A change made by an update just before the display's refresh is due waits
// for the refresh: the loop sleeps until then (or until the next update)
// instead of passing again and again through frame steps of a fraction of a
// millisecond that cannot draw it yet. A burst of changes, one in each
// update, comes after a rest of some updates: the rest leaves the refresh's
// timing out of step with the updates' by a different fraction for each
// length.
class RefreshWaitTest : public RenderOnDemandTest, public ::testing::WithParamInterface<int> {};

TEST_P(RefreshWaitTest, AChangeWaitingForTheRefreshSleepsUntilThenWithoutPassingInBetween) {
    steps->refreshRate = 60;
    maxPasses = 3000;
    // After the first frame passes take no time of their own: only sleeps
    // move the clock, and a pass that does not sleep is seen as it is.
    steps->onReadyCheck = [this] {
        if (probe->count("render") == 0) now += 1;
        ++passes;
        probe->events.push_back("pass");
        if (maxPasses && passes >= maxPasses) engine->quit(0);
        return true;
    };
    const int restingUpdates = GetParam();
    int updates = 0;
    probe->onUpdateAction = [&updates, restingUpdates] {
        if (++updates > restingUpdates) Orvo::markPictureChanged();
    };
    engine->run();
    // Only sleeps move the clock: a loop that passes without sleeping stays
    // at the moment the burst began.
    const double seconds = (now - 1000) / 1000.0;
    ASSERT_GT(seconds, 5.0);
    // Every change is drawn, at most once a refresh.
    const int renders = probe->count("render");
    EXPECT_LE(renders, static_cast<int>(seconds * 60.0) + 2);
    EXPECT_GE(renders, static_cast<int>((seconds - 0.6) * 60.0 * 0.9));
    // No pass without a frame step or a sleep: the loop never spins.
    int idlePasses = 0, seen = 0;
    bool stepped = true, slept = true;
    for (const std::string& event : probe->events) {
        if (event == "pass" || event == "quit") {
            if (++seen > 2 && !stepped && !slept) ++idlePasses;
            stepped = slept = false;
        }
        stepped = stepped || event == "frame";
        slept = slept || event.rfind("sleep ", 0) == 0;
    }
    EXPECT_EQ(idlePasses, 0);
    // About one pass for each update and each frame drawn, not one for each
    // of the engine's 600 frame steps a second.
    EXPECT_LE(passes, probe->count("update") + renders + 10);
}

INSTANTIATE_TEST_SUITE_P(RestLengths, RefreshWaitTest, ::testing::Values(30, 31, 32, 33));

TEST_F(RenderOnDemandTest, WithoutDrawingOnDemandEveryDueRenderStepRuns) {
    engine->setRenderOnDemand(false);
    steps->refreshRate = 0;  // no cap known
    maxPasses = 100;
    engine->run();
    EXPECT_GT(probe->count("render"), 50);
}

}  // namespace
