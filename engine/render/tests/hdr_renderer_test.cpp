// The HDR renderer's settings without a device: the HDR_MODE words, the
// chain sizes per target size, the description keys, the glare selection
// and the mode bits with their signal.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/xml_node.h"
#include "engine/render/hdr_renderer.h"
#include "engine/runtime/d3d_interface.h"
#include "testing/reset.h"

namespace {

using Orvo::HdrChainSizes;
using Orvo::HDRRenderer;

class HdrSettingsTest : public ::testing::Test, public sigslot::has_slots<> {
public:
    void onMode(const uint32_t& mode) { modes.push_back(mode); }

protected:
    void SetUp() override {
        Orvo::D3DInterface::resetForTests();
        HDRRenderer::setProcessHdrMode(0);
    }
    void TearDown() override { HDRRenderer::setProcessHdrMode(0); }
    std::vector<uint32_t> modes;
};

TEST_F(HdrSettingsTest, HdrModeWordsAreExactAndAddUp) {
    struct Case {
        const wchar_t* words;
        uint32_t mode;
    };
    const Case cases[] = {
        {L"F P", 5},       {L"ALL", 7},  {L"forward", 0}, {L"1 2 3", 7}, {L"FORWARD DEFERRED", 3},
        {L"D", 2},         {L"POST", 4}, {L"3", 4},       {L"", 0},      {L"  F\tD  ", 3},
        {L"Forward P", 4}, {L"ALLE", 0}, {L"4", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HDRRenderer::hdrModeFromWords(c.words), c.mode) << "\"" << Orvo::toNarrow(c.words) << "\"";
}

// The mode is process-wide: a test that sets it must not hand it to the next.
TEST_F(HdrSettingsTest, TheTestResetClearsTheProcessMode) {
    HDRRenderer::setProcessHdrMode(7);
    orvo::testing::resetAllForTests();
    EXPECT_EQ(HDRRenderer::getProcessHdrMode(), 0u);
}

TEST_F(HdrSettingsTest, ChainSizesFollowTheCroppedTarget) {
    struct Case {
        uint32_t width, height;
        uint32_t cropW, cropH;
        HdrChainSizes::Extent scaled, bright, bloomSource, bloom, star;
    };
    const Case cases[] = {
        {1030, 770, 1024, 768, {257, 192}, {258, 194}, {130, 98}, {128, 96}, {256, 192}},
        {1024, 768, 1024, 768, {256, 192}, {258, 194}, {130, 98}, {128, 96}, {256, 192}},
        {64, 64, 64, 64, {16, 16}, {18, 18}, {10, 10}, {8, 8}, {16, 16}},
        // Below one crop step every target keeps at least one texel.
        {6, 3, 0, 0, {1, 1}, {2, 2}, {2, 2}, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const HdrChainSizes s = HDRRenderer::chainSizes(c.width, c.height);
        EXPECT_EQ(s.cropWidth, c.cropW);
        EXPECT_EQ(s.cropHeight, c.cropH);
        EXPECT_EQ(s.scene, (HdrChainSizes::Extent{c.width, c.height}));
        EXPECT_EQ(s.scaled, c.scaled);
        EXPECT_EQ(s.brightPass, c.bright);
        EXPECT_EQ(s.starSource, c.bright);
        EXPECT_EQ(s.bloomSource, c.bloomSource);
        EXPECT_EQ(s.bloomBorder, c.bloomSource);
        EXPECT_EQ(s.bloom, c.bloom);
        EXPECT_EQ(s.star, c.star);
    }
    // A target without area has no chain at all.
    EXPECT_EQ(HDRRenderer::chainSizes(0, 480).scene.width, 0u);
    EXPECT_EQ(HDRRenderer::chainSizes(640, 0).bloom.width, 0u);
}

TEST_F(HdrSettingsTest, DescriptionKeysSetTheValues) {
    HDRRenderer hdr(nullptr);
    EXPECT_FLOAT_EQ(hdr.getMiddleGray(), 1.0f);
    EXPECT_FLOAT_EQ(hdr.getStarScale(), 0.5f);
    EXPECT_FLOAT_EQ(hdr.getBrightPassThreshold(), 5.0f);
    EXPECT_EQ(hdr.getGlareType(), 4);

    Orvo::XMLNode node(L"HDR_RENDERING");
    node.addAttribute(L"TONEMAPPING", L"2");
    node.addAttribute(L"BLUESHIFT", L"1");
    node.addAttribute(L"BLOOM_SCALE", L"0.25");
    node.addAttribute(L"STAR_SCALE", L"0.75");
    node.addAttribute(L"MIDDLE_GRAY", L"0.18");
    node.addAttribute(L"LUMINANCE", L"0.5");
    node.addAttribute(L"BRIGHT_PASS", L"3 7.5");
    node.addAttribute(L"GLARE_TYPE", L"9");
    hdr.readConfig(node);
    EXPECT_EQ(hdr.getToneMapping(), 2);
    EXPECT_TRUE(hdr.getBlueShift());
    EXPECT_FLOAT_EQ(hdr.getBloomScale(), 0.25f);
    EXPECT_FLOAT_EQ(hdr.getStarScale(), 0.75f);
    EXPECT_FLOAT_EQ(hdr.getMiddleGray(), 0.18f);
    // One luminance sets the minimum only.
    EXPECT_FLOAT_EQ(hdr.getMinLuminance(), 0.5f);
    EXPECT_FLOAT_EQ(hdr.getMaxLuminance(), 3.4028235e38f);
    EXPECT_FLOAT_EQ(hdr.getBrightPassThreshold(), 3.0f);
    EXPECT_FLOAT_EQ(hdr.getBrightPassOffset(), 7.5f);
    // The preset follows only when the chain is made.
    EXPECT_EQ(hdr.getGlareType(), 9);
    EXPECT_TRUE(hdr.getGlare().name.empty());
}

TEST_F(HdrSettingsTest, GlareTypeCopiesKnownPresetsOnly) {
    HDRRenderer hdr(nullptr);
    hdr.setGlareType(4);
    EXPECT_EQ(hdr.getGlare().name, L"Cross Screen Filter");
    hdr.setGlareType(4);
    EXPECT_EQ(hdr.getGlare().name, L"Cross Screen Filter");
    EXPECT_EQ(hdr.getGlare().star.lines.size(), 4u);
    for (int32_t outside : {12, -1}) {
        hdr.setGlareType(outside);
        EXPECT_EQ(hdr.getGlareType(), outside);
        EXPECT_EQ(hdr.getGlare().name, L"Cross Screen Filter");
    }
    hdr.setGlareType(2);
    EXPECT_EQ(hdr.getGlare().name, L"Natural Bloom");
    EXPECT_FLOAT_EQ(hdr.getGlare().afterImageSensitivity, 0.40f);
}

TEST_F(HdrSettingsTest, WithoutTheProcessModeNoChainIsMadeAndTheModeGoes) {
    HDRRenderer hdr(nullptr);
    hdr.onHdrModeChanged.connect(this, &HdrSettingsTest::onMode);
    Orvo::XMLNode node(L"HDR_RENDERING");
    node.addAttribute(L"HDR_MODE", L"F P");
    hdr.readConfig(node);
    // The words switch the renderer on, but the manager's mode is off.
    EXPECT_TRUE(hdr.isEnabled());
    EXPECT_FALSE(hdr.isChainReady());
    EXPECT_EQ(hdr.getHdrMode(), 0u);
    EXPECT_FALSE(hdr.setEnabled(true));
    EXPECT_FALSE(hdr.isChainReady());

    // The bits are signalled on change only.
    modes.clear();
    hdr.setProcessHdrMode(0);
    EXPECT_TRUE(hdr.setHdrMode(0));
    EXPECT_TRUE(modes.empty());
    EXPECT_TRUE(hdr.setEnabled(false));
    EXPECT_TRUE(modes.empty());
}

TEST_F(HdrSettingsTest, ListenersEndWithTheRealModeWhenTheChainCannotBeMade) {
    HDRRenderer::setProcessHdrMode(7);
    HDRRenderer hdr(nullptr);
    hdr.onHdrModeChanged.connect(this, &HdrSettingsTest::onMode);
    // The bits are announced, then the chain fails (no device): the mode
    // falls back to 0 and the listeners hear so.
    EXPECT_TRUE(hdr.setHdrMode(5));
    EXPECT_FALSE(hdr.isChainReady());
    EXPECT_EQ(hdr.getHdrMode(), 0u);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.front(), 5u);
    EXPECT_EQ(modes.back(), hdr.getHdrMode());
}

TEST_F(HdrSettingsTest, WithoutADeviceTheChainFailsQuietly) {
    HDRRenderer::setProcessHdrMode(7);
    HDRRenderer hdr(nullptr);
    EXPECT_FALSE(hdr.setEnabled(true));
    EXPECT_FALSE(hdr.isChainReady());
    EXPECT_EQ(hdr.getSceneTexture(), nullptr);
    hdr.onRenderTargetResized();
    EXPECT_FALSE(hdr.isChainReady());
}

}  // namespace
