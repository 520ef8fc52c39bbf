// The whole start: the engine opens its real window with the graphics
// device (offscreen), runs the main loop and ends when a slot quits.
#include <gtest/gtest.h>

#include "engine/runtime/app_window.h"
#include "testing/engine_test_support.h"
#include "platform/gfx/device.h"
#include "platform/os/text.h"

using enginetest::EngineTest;
using Orvo::OrvoEngine;

namespace {

// Ends the main loop from inside: the third update calls quit(3), and that 3 is the value run()
// must hand back. As a has_slots object it disconnects itself when destroyed, so it may go before
// the engine whose signals it listens to.
struct QuitAfterUpdates : sigslot::has_slots<> {
    OrvoEngine& engine;
    int updates = 0;
    int renders = 0;
    explicit QuitAfterUpdates(OrvoEngine& e) : engine(e) {
        engine.onUpdate.connect(this, &QuitAfterUpdates::update);
        engine.onRender.connect(this, &QuitAfterUpdates::render);
    }
    void update() {
        if (++updates == 3) engine.quit(3);
    }
    void render() {
        ++renders;
        platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
        // A fatal failure leaves only this slot, which is enough to keep the scene calls below off
        // a null device.
        ASSERT_NE(device, nullptr);
        EXPECT_GE(device->beginScene(), 0);
        EXPECT_GE(device->endScene(), 0);
        EXPECT_GE(device->present(), 0);
    }
};

class EngineRunGlTest : public EngineTest {
protected:
    // The headless switch follows the base set-up, so nothing chosen there can override it.
    void SetUp() override {
        EngineTest::SetUp();
        // The real window with its GL context.
        platform::window::setHeadlessMode(false);
    }
};

TEST_F(EngineRunGlTest, OpensTheWindowAndRunsUntilAQuit) {
    OrvoEngine& engine = *OrvoEngine::getInstance();
    engine.initParams.getD3DParams().displayMode = {800, 600, 0, Orvo::D3DFMT_X8R8G8B8};
    engine.setUpdateRate(100.0);
    engine.setRenderRate(100.0);
    // Must be connected before run(), because the quit comes from one of its slots.
    QuitAfterUpdates quitter(engine);

    EXPECT_EQ(engine.run(), 3);
    EXPECT_TRUE(messageBoxes.empty()) << (messageBoxes.empty() ? "" : platform::os::wideToUtf8(messageBoxes[0]));
    EXPECT_TRUE(engine.isInitialised());
    EXPECT_TRUE(Orvo::D3DInterface::getInstance().isDeviceCreated());
    const Orvo::WindowHandle window = engine.getWindow()->getWindowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(platform::window::isWindowVisible(window));
    // The count is exact, since no fourth update may follow the quit. Renders depend on timing, so
    // they only get a lower bound.
    EXPECT_EQ(quitter.updates, 3);
    EXPECT_GT(quitter.renders, 0);
    EXPECT_FALSE(engine.isRunning());
}

}  // namespace
