// Auto-suspension driven by the engine's second tick, and the timer touch of
// a rebuild.
#include <gtest/gtest.h>

#include "engine/resources/texture_2d.h"
#include "engine/resources/texture_params.h"
#include "testing/engine_test_support.h"

namespace {

using enginetest::EngineTest;
using Orvo::OrvoEngine;
using Orvo::Texture2D;
using Orvo::textureClock;

class TextureSecondTickTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedClock_ = textureClock;
    }
    void TearDown() override {
        textureClock = savedClock_;
        EngineTest::TearDown();
    }
    uint32_t savedClock_ = 0;
};

TEST_F(TextureSecondTickTest, IdleTexturesSuspendOnTheTick) {
    OrvoEngine& engine = *OrvoEngine::getInstance();
    Texture2D idle;
    Texture2D busy;
    Texture2D manual;
    idle.setAutoSuspend(true, 5000);
    busy.setAutoSuspend(true, 5000);
    idle.setLastUse(10000);
    busy.setLastUse(10000);
    manual.setLastUse(0);

    textureClock = 15000;
    engine.onSecondTick();
    EXPECT_FALSE(idle.isSuspended());

    textureClock = 15001;
    busy.getRect();
    engine.onSecondTick();
    EXPECT_TRUE(idle.isSuspended());
    EXPECT_FALSE(busy.isSuspended());
    EXPECT_FALSE(manual.isSuspended());

    // Switched off: no longer ticked.
    busy.setAutoSuspend(false, 0xFFFFFFFFu);
    textureClock = 100000;
    engine.onSecondTick();
    EXPECT_FALSE(busy.isSuspended());
}

TEST_F(TextureSecondTickTest, TheAutoSuspendDefaultRegistersNewTextures) {
    OrvoEngine& engine = *OrvoEngine::getInstance();
    Orvo::TexInitParams params;
    params.autoSuspend = true;
    params.autoSuspendTime = 100;
    params.startTick = 0;
    params.apply();
    EXPECT_EQ(textureClock, 0u);
    Texture2D texture;
    EXPECT_TRUE(texture.isAutoSuspend());
    EXPECT_EQ(texture.getAutoSuspendTime(), 100u);
    // Its last use is the system tick count, so the clock at 0 looks far
    // away in unsigned arithmetic: suspended at the next tick unless used.
    texture.setLastUse(platform::os::tickCount() | 0x1000u);
    engine.onSecondTick();
    EXPECT_TRUE(texture.isSuspended());

    // Copies of an auto-suspending texture are registered too.
    Texture2D fresh;
    fresh.setLastUse(0);
    Texture2D copy(fresh);
    copy.setLastUse(0);
    textureClock = 50;
    engine.onSecondTick();
    EXPECT_FALSE(copy.isSuspended());
    textureClock = 101;
    engine.onSecondTick();
    EXPECT_TRUE(copy.isSuspended());
    EXPECT_TRUE(fresh.isSuspended());
}

}  // namespace
