// Building the engine and its start-up: which managers it sets up, the order
// in which init drives the devices and the game's hooks, and what a failing
// step leaves out.
#include <gtest/gtest.h>

#include "engine/core/app_info.h"
#include "engine/runtime/texture_params.h"
#include "engine/runtime/app_window.h"
#include "testing/engine_test_support.h"

using enginetest::EngineTest;
using enginetest::Log;
using enginetest::RecordingGlobals;
using Orvo::OrvoEngine;

namespace {

// Records the init signals into the same log as the steps.
struct InitSignals : sigslot::has_slots<> {
    // Shared by reference with the fixture, so signal entries land between the device steps and
    // hook calls in one ordered list, and a single comparison checks the whole sequence.
    Log& log;
    bool clearInBefore = false;
    std::vector<bool> afterValues;
    explicit InitSignals(Log& l) : log(l) {}
    // The flag arrives by reference and goes back to init. A connected slot that leaves it alone
    // has no effect on the outcome; only clearInBefore turns it to false.
    void before(bool& ok) {
        log.push_back("onBeforeInit");
        if (clearInBefore) ok = false;
    }
    // Copies the flag without changing it. The vector keeps one value per call, so its length also
    // shows how many times the signal fired.
    void after(bool& ok) {
        log.push_back("onAfterInit");
        afterValues.push_back(ok);
    }
};

using EngineInitTest = EngineTest;

// Nothing here calls init(), so every value checked comes from construction alone, which
// getInstance() triggers on first use.
TEST_F(EngineInitTest, ConstructionSetsUpManagersAndDefaults) {
    OrvoEngine* engine = OrvoEngine::getInstance();
    EXPECT_EQ(engine, OrvoEngine::getInstance());
    EXPECT_NE(engine->getD3DInterface(), nullptr);
    EXPECT_NE(engine->getDirectInputInterface(), nullptr);
    EXPECT_NE(engine->getFontInterface(), nullptr);
    EXPECT_NE(engine->getObjektManager(), nullptr);
    EXPECT_NE(engine->getSceneGraph(), nullptr);
    EXPECT_NE(engine->getRenderManager(), nullptr);
    EXPECT_NE(engine->getSplineManager(), nullptr);
    EXPECT_EQ(engine->getAppInfo(), &Orvo::getAppInfo());
    EXPECT_NE(engine->getLanguageManager(), nullptr);
    EXPECT_NE(engine->getWindow(), nullptr);
    EXPECT_EQ(engine->getUserGlobals(), nullptr);
    // The parameter blocks reach the window once it exists.
    EXPECT_EQ(engine->initParams.getD3DParams().window, engine->getWindow());
    EXPECT_EQ(engine->initParams.getDInputParams().window, engine->getWindow());
    EXPECT_EQ(engine->getWindow()->getRequestedWidth(), 100);

    // Intervals are the reciprocal of a rate per second: 600 updates give 1/600, and the render
    // interval of 0.025 equals 40 frames per second.
    EXPECT_DOUBLE_EQ(engine->getFrameInterval(), 1.0 / 600.0);
    EXPECT_DOUBLE_EQ(engine->getUpdateInterval(), 1.0 / 600.0);
    EXPECT_DOUBLE_EQ(engine->getRenderInterval(), 0.025);
    EXPECT_EQ(engine->getState(), 0);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(engine->isInitialised());
    EXPECT_TRUE(engine->isWindowActive());
    EXPECT_EQ(engine->getMaxConsoleHistory(), 10);
    EXPECT_TRUE(engine->initParams.showVideo);

    // The setters take rates, the getters return intervals. 60.0 becomes 1/60, and even 60000.0 is
    // stored as it is, without a cap.
    engine->setUpdateRate(60.0);
    engine->setRenderRate(60000.0);
    EXPECT_DOUBLE_EQ(engine->getUpdateInterval(), 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(engine->getRenderInterval(), 1.0 / 60000.0);
}

// The first pointer is dead after the reset, so freshness is shown by a value instead of by
// comparing addresses: the interval set to 1/60 must be back at 1/600. hasInstance() has to be
// asked before getInstance(), which would create the next engine.
TEST_F(EngineInitTest, ResetBuildsAFreshEngine) {
    OrvoEngine* first = OrvoEngine::getInstance();
    first->setUpdateRate(60.0);
    OrvoEngine::resetForTests();
    EXPECT_FALSE(OrvoEngine::hasInstance());
    OrvoEngine* second = OrvoEngine::getInstance();
    EXPECT_DOUBLE_EQ(second->getUpdateInterval(), 1.0 / 600.0);
}

TEST_F(EngineInitTest, WithoutHookObjectInitRunsTheDeviceSteps) {
    OrvoEngine& engine = engineWithFakeDevices();
    EXPECT_TRUE(engine.init());
    // The baseline order without a hook object: the same device steps, but no preInit or postInit
    // entry. The window is shown last, once the scene graph is set.
    EXPECT_EQ(log, (Log{"createDevice", "initInput", "initSound", "createAllFonts", "createBoundingBoxMesh",
                        "setSceneGraph", "showMainWindow"}));
    EXPECT_TRUE(engine.isInitialised());
}

TEST_F(EngineInitTest, HooksAndSignalsWrapTheDeviceSteps) {
    OrvoEngine& engine = engineWithFakeDevices();
    // The engine takes ownership of the raw pointer and deletes it later, so the test must not
    // delete it.
    engine.setUserGlobals(new RecordingGlobals(log));
    // Declared after the engine is set up and destroyed when the test body ends; the has_slots
    // base then disconnects it from the engine's signals.
    InitSignals signals(log);
    engine.initParams.onBeforeInit.connect(&signals, &InitSignals::before);
    engine.initParams.onAfterInit.connect(&signals, &InitSignals::after);

    EXPECT_TRUE(engine.init());
    // The signals enclose the hooks: onBeforeInit comes ahead of preInit, and onAfterInit follows
    // postInit but still precedes the showing of the window.
    EXPECT_EQ(log, (Log{"onBeforeInit", "preInit", "createDevice", "initInput", "initSound", "createAllFonts",
                        "createBoundingBoxMesh", "setSceneGraph", "postInit", "onAfterInit", "showMainWindow"}));
    EXPECT_EQ(signals.afterValues, std::vector<bool>{true});
}

// A false result from preInit does not end init early. The three device steps still run, while
// fonts, bounding box mesh, scene graph and postInit are left out. onAfterInit and showMainWindow
// happen even so.
TEST_F(EngineInitTest, FailingPreInitStillTriesEveryDeviceButSkipsTheRest) {
    OrvoEngine& engine = engineWithFakeDevices();
    auto* globals = new RecordingGlobals(log);
    globals->preInitResult = false;
    engine.setUserGlobals(globals);
    InitSignals signals(log);
    engine.initParams.onAfterInit.connect(&signals, &InitSignals::after);

    EXPECT_FALSE(engine.init());
    EXPECT_EQ(log, (Log{"preInit", "createDevice", "initInput", "initSound", "onAfterInit", "showMainWindow"}));
    // The slot receives the failed state, so a listener must check the flag and not take the
    // signal itself as success.
    EXPECT_EQ(signals.afterValues, std::vector<bool>{false});
    EXPECT_FALSE(engine.isInitialised());
}

// Each failing device: the others are still attempted and init fails.
TEST_F(EngineInitTest, AnyFailingDeviceFailsInitAfterTryingAll) {
    // Sound is not in the list because init succeeds without it; the next test covers that case.
    const char* failing[] = {"device", "input"};
    for (const char* which : failing) {
        SCOPED_TRACE(which);
        // Both passes share the fixture's log. Without the reset and the clear, entries from the
        // first pass would stand ahead of the second's and break the exact comparison.
        enginetest::resetProcessState();
        log.clear();
        OrvoEngine& engine = engineWithFakeDevices();
        steps->deviceResult = std::string(which) != "device";
        steps->inputResult = std::string(which) != "input";
        steps->soundResult = std::string(which) != "sound";
        engine.setUserGlobals(new RecordingGlobals(log));
        EXPECT_FALSE(engine.init());
        // One list fits both cases: a failed createDevice does not stop initInput, and a failed
        // initInput does not stop initSound. Nothing that needs working devices follows.
        EXPECT_EQ(log, (Log{"preInit", "createDevice", "initInput", "initSound", "showMainWindow"}));
    }
}

// Without a sound device the engine starts anyway and runs silent.
TEST_F(EngineInitTest, MissingSoundDeviceDoesNotFailInit) {
    OrvoEngine& engine = engineWithFakeDevices();
    steps->soundResult = false;
    engine.setUserGlobals(new RecordingGlobals(log));
    EXPECT_TRUE(engine.init());
    EXPECT_TRUE(engine.isInitialised());
}

// A slot can veto the start by clearing the flag. preInit is then skipped as well, yet the devices
// are still tried and the window is still shown, as with any other failure.
TEST_F(EngineInitTest, SlotClearingTheFlagSkipsPreInit) {
    OrvoEngine& engine = engineWithFakeDevices();
    engine.setUserGlobals(new RecordingGlobals(log));
    InitSignals signals(log);
    signals.clearInBefore = true;
    engine.initParams.onBeforeInit.connect(&signals, &InitSignals::before);
    EXPECT_FALSE(engine.init());
    EXPECT_EQ(log, (Log{"onBeforeInit", "createDevice", "initInput", "initSound", "showMainWindow"}));
}

TEST_F(EngineInitTest, SecondInitAfterSuccessDoesNothing) {
    OrvoEngine& engine = engineWithFakeDevices();
    ASSERT_TRUE(engine.init());
    // Clearing between the calls leaves only what the second init() records, which must be
    // nothing, not even showMainWindow.
    log.clear();
    EXPECT_TRUE(engine.init());
    EXPECT_TRUE(log.empty());
}

// Only a successful init is remembered. After a failure the next call runs the steps again from
// createDevice, which comes first here because no hook object is set.
TEST_F(EngineInitTest, FailedInitCanBeRetried) {
    OrvoEngine& engine = engineWithFakeDevices();
    steps->deviceResult = false;
    ASSERT_FALSE(engine.init());
    steps->deviceResult = true;
    log.clear();
    EXPECT_TRUE(engine.init());
    EXPECT_EQ(log.front(), "createDevice");
}

TEST_F(EngineInitTest, WindowActiveFollowsTheSignalOnlyAfterInit) {
    OrvoEngine& engine = engineWithFakeDevices();
    // Before init the notification is ignored, so the flag keeps its initial true. The same call
    // after init changes it.
    engine.onWindowActive(false);
    EXPECT_TRUE(engine.isWindowActive());
    ASSERT_TRUE(engine.init());
    engine.onWindowActive(false);
    EXPECT_FALSE(engine.isWindowActive());
    engine.onWindowActive(true);
    EXPECT_TRUE(engine.isWindowActive());
}

TEST_F(EngineInitTest, TextureParametersAreAppliedEvenWhenPreInitFails) {
    OrvoEngine& engine = engineWithFakeDevices();
    auto* globals = new RecordingGlobals(log);
    globals->preInitResult = false;
    engine.setUserGlobals(globals);
    Orvo::TexInitParams& tex = engine.initParams.getTexParams();
    tex.startTick = 1234;
    tex.autoSuspend = true;
    tex.autoSuspendTime = 777;
    // Zeroed first, so that 1234 can only have come from init() copying startTick into the clock.
    Orvo::textureClock = 0;
    EXPECT_FALSE(engine.init());
    EXPECT_EQ(Orvo::textureClock, 1234u);
    EXPECT_TRUE(Orvo::TextureDefaults::get().autoSuspend);
    EXPECT_EQ(Orvo::TextureDefaults::get().autoSuspendTime, 777u);
}

// The counter rises when the hook object is destroyed. The second engine never receives one, so
// destroying it must leave the count at 1.
TEST_F(EngineInitTest, DestroyingTheEngineDeletesTheHookObjectOnce) {
    int destroyed = 0;
    OrvoEngine::getInstance()->setUserGlobals(new RecordingGlobals(log, &destroyed));
    OrvoEngine::resetForTests();
    EXPECT_EQ(destroyed, 1);
    OrvoEngine::getInstance();
    OrvoEngine::resetForTests();
    EXPECT_EQ(destroyed, 1);
}

// The setter deletes the old object at once, while the new one lives until the engine itself goes.
TEST_F(EngineInitTest, ReplacingTheHookObjectDeletesThePreviousOne) {
    int first = 0;
    int second = 0;
    OrvoEngine* engine = OrvoEngine::getInstance();
    engine->setUserGlobals(new RecordingGlobals(log, &first));
    engine->setUserGlobals(new RecordingGlobals(log, &second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    OrvoEngine::resetForTests();
    EXPECT_EQ(second, 1);
}

}  // namespace
