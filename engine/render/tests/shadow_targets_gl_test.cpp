// Shadow-map targets on a device whose texture size is limited: the quality
// falls back step by step to what the device can hold. The split-map pass
// makes no more maps than a shadow pass may have splits.

#include <gtest/gtest.h>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/render/pssm_shadow_map_pass.h"
#include "engine/render/shadow_maps.h"
#include "testing/gl_engine_device.h"

namespace {

using ShadowTargetsTest = resourcetest::EngineDeviceTest;

TEST_F(ShadowTargetsTest, QualityFallsBackUnderASmallerSizeLimit) {
    struct Case {
        uint32_t limit;
        int32_t asked, made;
    };
    const Case cases[] = {
        {0, 3, 3}, {4096, 3, 3}, {4095, 3, 2}, {2048, 3, 2}, {1500, 3, 1}, {1500, 1, 1}, {1000, 3, 0}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "limit " << c.limit << " asked " << c.asked);
        device->limitTextureSize(c.limit);
        Orvo::ShadowTargets targets;
        EXPECT_EQ(Orvo::createShadowTargets(*device, c.asked, targets), c.made);
        EXPECT_EQ(targets.edge, Orvo::shadowMapEdge(c.made));
        if (c.made == 0) {
            EXPECT_EQ(targets.texture, nullptr);
            EXPECT_EQ(targets.renderToSurface, nullptr);
            continue;
        }
        ASSERT_NE(targets.texture, nullptr);
        EXPECT_EQ(targets.texture->format(), platform::gfx::FMT_R32F);
        EXPECT_EQ(targets.surface->width(), targets.edge);
        ASSERT_NE(targets.renderToSurface, nullptr);
        EXPECT_EQ(targets.renderToSurface->width(), targets.edge);
    }
    device->limitTextureSize(0);
}

TEST_F(ShadowTargetsTest, TheSplitMapPassMakesAtMostTheLargestSplitCountOfMaps) {
    Orvo::XMLNode node;
    ASSERT_TRUE(Orvo::loadConfigText(
        node, L"<RENDERPASS NAME=\"Karten\" TYPE=\"SHADOW_MAP\"><PSSM SPLITS=\"20\"></PSSM></RENDERPASS>"));
    Orvo::RenderPassPSSMShadowMap pass(node, nullptr);
    pass.setShadowMapSize(16);
    pass.beginUse();
    ASSERT_TRUE(pass.hasTargets());
    EXPECT_EQ(pass.getSplitMapCount(), size_t(Orvo::kMaxShadowSplits));
    pass.endUse();
}

}  // namespace
