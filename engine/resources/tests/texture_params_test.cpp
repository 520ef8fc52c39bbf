// The TEXINITPARAMS block and what applying it does to the texture defaults
// and the texture clock.
#include <gtest/gtest.h>

#include "engine/core/xml_node.h"
#include "engine/runtime/texture_params.h"
#include "platform/os/clock.h"

namespace {

class TextureParamsTest : public ::testing::Test {
protected:
    void SetUp() override { Orvo::TextureDefaults::resetForTests(); }
    void TearDown() override {
        Orvo::TextureDefaults::resetForTests();
        // An empty source removes the fixed tick count that a test may have installed, so it does
        // not reach later tests.
        platform::os::setTickSource({});
    }
};

TEST_F(TextureParamsTest, ReadsPresentKeysAndKeepsTheRest) {
    Orvo::XMLNode node(L"TEXINITPARAMS");
    node.addAttribute(L"SUSPEND_ON_TEX_LOAD", L"1");
    node.addAttribute(L"OVERRIDE_AUTO_SUSPEND_TIME", L"2500");
    node.addAttribute(L"ACTUAL_TICKCOUNT", L"0");
    Orvo::TexInitParams params;
    // The node has no OVERRIDE_AUTO_SUSPEND key, so this value must survive the read. It differs
    // from the default of false, or a reset to the default would go unnoticed.
    params.autoSuspend = true;
    EXPECT_TRUE(params.readConfig(&node));
    EXPECT_TRUE(params.suspendOnLoad);
    EXPECT_FALSE(params.suspendOnCreate);
    EXPECT_TRUE(params.autoSuspend);
    EXPECT_EQ(params.autoSuspendTime, 2500u);
    EXPECT_EQ(params.startTick, 0u);
}

TEST_F(TextureParamsTest, ApplySetsTheDefaultsAndTheClock) {
    // A fixed tick count makes the clock value predictable.
    platform::os::setTickSource([] { return 777u; });
    Orvo::TexInitParams params;
    params.suspendOnCreate = true;
    params.autoSuspendTime = 42;
    params.apply();
    EXPECT_TRUE(Orvo::TextureDefaults::get().suspendOnCreate);
    EXPECT_EQ(Orvo::TextureDefaults::get().autoSuspendTime, 42u);
    // 0xFFFFFFFF takes the system tick count.
    EXPECT_EQ(Orvo::textureClock, 777u);
    // Zero is an ordinary start tick and is stored as it is, without asking the tick source.
    params.startTick = 0;
    params.apply();
    EXPECT_EQ(Orvo::textureClock, 0u);
}

}  // namespace
