// The shipped render description in the real program: "data\GUI\renderpass.rp"
// loads from the archive without a complaint and leaves the pipeline idle,
// and the game's frame stays the same picture whatever the render pipeline
// is switched to.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/forward_renderer.h"
#include "engine/render/hdr_renderer.h"
#include "engine/render/post_effect_chain.h"
#include "engine/render/render_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/shipped_run_support.h"
#include "testing/console_test_helpers.h"
#include "testing/log_capture.h"

namespace {

class ShippedRenderDescriptionGlTest : public shippedrun::ShippedRunGlTest {
protected:
    void TearDown() override {
        Orvo::HDRRenderer::setProcessHdrMode(0);
        Orvo::DeferredRenderer::setDeferredAllowed(false);
        ShippedRunGlTest::TearDown();
    }
};

TEST_F(ShippedRenderDescriptionGlTest, TheShippedDescriptionLoadsQuietlyAndLeavesThePipelineIdle) {
    Orvo::test::LogCapture log;
    start();
    frames(5);
    EXPECT_FALSE(log.contains(L"renderpass.rp")) << platform::os::wideToUtf8(log.text());
    EXPECT_FALSE(log.contains(L"RenderManager")) << platform::os::wideToUtf8(log.text());

    Orvo::RenderManager* render = Orvo::OrvoEngine::getInstance()->getRenderManager();
    ASSERT_NE(render, nullptr);
    EXPECT_TRUE(render->getRenderPasses().empty());
    EXPECT_TRUE(render->getPostEffects().empty());
    EXPECT_TRUE(render->getActivePostEffects().empty());
    EXPECT_EQ(render->getDepthStencilSurface(), nullptr);
    // The forward renderer and the chain hold no screen-sized targets.
    EXPECT_FALSE(render->getForwardRenderer().isEnabled());
    EXPECT_EQ(render->getForwardRenderer().getColorTexture(), nullptr);
    EXPECT_FALSE(render->getPostEffectRenderer().isEnabled());
    EXPECT_EQ(render->getPostEffectRenderer().getSourceTexture(), nullptr);
    EXPECT_FALSE(render->getHdrRenderer().isChainReady());
    EXPECT_FALSE(render->getDeferredRenderer()->isEnabled());
}

TEST_F(ShippedRenderDescriptionGlTest, TheGamesFrameIsTheSameWithThePipelineSwitchedOn) {
    start();
    frames(40);
    const std::vector<uint32_t> before = drawn();
    ASSERT_FALSE(before.empty());

    // Everything the test description turns on, HDR and deferred included.
    Orvo::RenderManager* render = Orvo::OrvoEngine::getInstance()->getRenderManager();
    ASSERT_NE(render, nullptr);
    Orvo::XMLNode full;
    ASSERT_TRUE(Orvo::loadConfig(full, L"data\\test\\renderpass_full.rp", Orvo::CONFIG_SOURCE_FILE));
    render->load(full);
    EXPECT_EQ(consoletest::run(L"RP_HDR 5"), L"gesetzt");
    EXPECT_EQ(consoletest::run(L"RP_DEF 1"), L"gesetzt");
    EXPECT_FALSE(render->getActivePostEffects().empty());

    const std::vector<uint32_t> after = drawn();
    ASSERT_EQ(after.size(), before.size());
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i] ? 1u : 0u;
    EXPECT_EQ(differing, 0u);
}

}  // namespace
