// Auto-suspension driven by the engine's second tick, and the timer touch of
// a rebuild.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/picture_changes.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/texture_params.h"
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
    // A last use far ahead of the clock looks long ago in unsigned
    // arithmetic: suspended at the next tick unless used.
    texture.setLastUse(0x1000u);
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

// New textures and copies start their idle time on the texture clock, not
// on the system tick: with the clock far behind the tick (a saved
// ACTUAL_TICKCOUNT, a clock that ran slower), a texture loaded a moment ago
// must not count as idle for ages.
TEST_F(TextureSecondTickTest, NewTexturesAndCopiesStartIdleOnTheTextureClock) {
    OrvoEngine& engine = *OrvoEngine::getInstance();
    platform::os::setTickSource([] { return 0x80000000u; });
    Orvo::TexInitParams params;
    params.autoSuspend = true;
    params.autoSuspendTime = 5000;
    params.startTick = 1000;
    params.apply();

    Texture2D original;
    Texture2D copy(original);
    for (Texture2D* texture : {&original, &copy}) EXPECT_EQ(texture->getLastUse(), 1000u);
    engine.onSecondTick();
    EXPECT_FALSE(original.isSuspended());
    EXPECT_FALSE(copy.isSuspended());

    // Idle longer than the auto-suspend time on the texture clock: both go.
    textureClock = 6001;
    engine.onSecondTick();
    EXPECT_TRUE(original.isSuspended());
    EXPECT_TRUE(copy.isSuspended());
}

// A picture at rest on the screen is not drawn again, yet it is shown: a
// texture drawn since the last whole picture began is kept however long it
// rests; a whole picture drawn without it lets it go once it has been idle.
// Partial frames draw only a part: what they leave out may still be shown.
TEST_F(TextureSecondTickTest, ATextureOnTheScreenIsKeptWhileItRestsAndLetGoWhenAWholePictureLeavesItOut) {
    OrvoEngine& engine = *OrvoEngine::getInstance();
    std::vector<Orvo::PictureArea> areas;
    Texture2D early, onScreen, leftOut;
    for (Texture2D* texture : {&early, &onScreen, &leftOut}) texture->setAutoSuspend(true, 5000);

    // No whole picture drawn yet: the idle time alone decides.
    textureClock = 10000;
    early.getD3DTexture();
    textureClock = 15001;
    engine.onSecondTick();
    EXPECT_TRUE(early.isSuspended());

    Orvo::markPictureChanged();
    ASSERT_FALSE(Orvo::takeChangedAreas(areas));
    onScreen.getD3DTexture();
    leftOut.getD3DTexture();
    textureClock = 60000;
    engine.onSecondTick();
    EXPECT_FALSE(onScreen.isSuspended());
    EXPECT_FALSE(leftOut.isSuspended());

    // The next whole picture shows only the first.
    Orvo::markPictureChanged();
    ASSERT_FALSE(Orvo::takeChangedAreas(areas));
    onScreen.getD3DTexture();
    engine.onSecondTick();
    EXPECT_FALSE(onScreen.isSuspended());
    EXPECT_TRUE(leftOut.isSuspended());

    // A partial frame that does not draw it leaves it on the screen.
    Orvo::markPictureChangedIn({0, 0, 10, 10});
    ASSERT_TRUE(Orvo::takeChangedAreas(areas));
    textureClock = 120000;
    engine.onSecondTick();
    EXPECT_FALSE(onScreen.isSuspended());

    // A whole picture without it: let go at the next tick, idle as it is.
    Orvo::markPictureChanged();
    ASSERT_FALSE(Orvo::takeChangedAreas(areas));
    engine.onSecondTick();
    EXPECT_TRUE(onScreen.isSuspended());
}

}  // namespace
