// The forward renderer on a device: its colour target in the format the
// mode asks for, cleared to its colour, with the passes of the current mode
// drawn into it in their order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/render/forward_renderer.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_pass.h"
#include "platform/gfx/texture.h"
#include "testing/gl_engine_device.h"

namespace {

namespace gfx = platform::gfx;
using Orvo::ForwardRenderer;

// Paints its rectangle of the bound target in its colour and notes when.
class PaintingPass : public Orvo::RenderPass {
public:
    // The log is held by reference and shared by the passes of a test, so the order of its entries
    // is the order in which the passes were drawn.
    PaintingPass(const std::wstring& name, gfx::Rect rect, uint32_t argb, std::vector<std::wstring>& log)
        : RenderPass(name, T_DIFFUSE, 0, nullptr), rect_(rect), argb_(argb), log_(log) {}
    // The camera is not used, so the tests can render with a null one. A clear limited to one
    // rectangle paints whatever target is bound at that moment, which shows that the renderer
    // bound its own; with CLEAR_TARGET alone the depth and stencil values have no effect.
    void render(Orvo::Camera*) override {
        log_.push_back(getName());
        Orvo::D3DInterface::getInstance().getDevice()->clear(1, &rect_, gfx::CLEAR_TARGET, argb_, 1.0f, 0);
    }

private:
    gfx::Rect rect_;
    uint32_t argb_;
    std::vector<std::wstring>& log_;
};

class ForwardRendererGlTest : public resourcetest::EngineDeviceTest {
protected:
    // The pixels come row by row from the top as ARGB, so column x of row y is at y * width + x.
    std::vector<uint32_t> readTarget(const ForwardRenderer& renderer) {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->readPixels(*renderer.getColorSurface(), pixels), gfx::RESULT_OK);
        return pixels;
    }
};

TEST_F(ForwardRendererGlTest, ClearsToItsColourAndDrawsTheActivePassesInOrder) {
    Orvo::RenderManager manager(32, 16);
    ForwardRenderer renderer(&manager);
    ASSERT_TRUE(renderer.isTargetReady());
    Orvo::XMLNode node(L"FORWARD_RENDERING");
    node.addAttribute(L"CLEAR_COLOR", L"FF204060");
    renderer.readConfig(node);

    std::vector<std::wstring> log;
    // The rectangles give left, top, right and bottom, with the right edge excluded. Red covers
    // columns 0 to 15 and blue 8 to 23, so they overlap in 8 to 15, and columns 24 to 31 keep the
    // clear colour.
    PaintingPass red(L"RED", {0, 0, 16, 16}, 0xFFFF0000u, log);
    PaintingPass blue(L"BLUE", {8, 0, 24, 16}, 0xFF0000FFu, log);
    PaintingPass green(L"GREEN", {0, 0, 32, 16}, 0xFF00FF00u, log);
    renderer.addPass(&red, ForwardRenderer::FORWARD_LIST);
    renderer.addPass(&blue, ForwardRenderer::FORWARD_LIST);
    renderer.addPass(&green, ForwardRenderer::DEFERRED_LIST);

    // The renderer binds its own target while it draws and must put back the one it found, or
    // later drawing would land in its texture.
    const std::shared_ptr<gfx::Surface> before = device->getRenderTarget(0);
    ASSERT_TRUE(renderer.render(nullptr, 0));
    EXPECT_EQ(device->getRenderTarget(0), before);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"RED", L"BLUE"}));
    const std::vector<uint32_t> pixels = readTarget(renderer);
    ASSERT_EQ(pixels.size(), 32u * 16u);
    // The samples lie in row 8: column 4 is red alone, 12 the overlap, 20 blue alone and 28
    // untouched by either pass.
    EXPECT_EQ(pixels[8 * 32 + 4], 0xFFFF0000u);
    EXPECT_EQ(pixels[8 * 32 + 12], 0xFF0000FFu);  // the later pass on top
    EXPECT_EQ(pixels[8 * 32 + 20], 0xFF0000FFu);
    EXPECT_EQ(pixels[8 * 32 + 28], 0xFF204060u);

    // Deferred: only the deferred list draws.
    log.clear();
    renderer.setDeferred(true);
    ASSERT_TRUE(renderer.render(nullptr, 0));
    EXPECT_EQ(log, (std::vector<std::wstring>{L"GREEN"}));
    // Column 4 was red in the forward picture, so green here shows that the target was drawn anew
    // by the deferred list.
    EXPECT_EQ(readTarget(renderer)[8 * 32 + 4], 0xFF00FF00u);
    // The lists hold plain pointers, and the passes, declared after the renderer, are destroyed
    // before it. Emptying both lists first leaves the renderer no pointer to a dead pass.
    renderer.clearPasses(ForwardRenderer::FORWARD_LIST);
    renderer.clearPasses(ForwardRenderer::DEFERRED_LIST);
}

TEST_F(ForwardRendererGlTest, TargetFormatFollowsAlphaAndTheForwardHdrBit) {
    // A size of -1 stands for the size of the back buffer, as the width check below shows.
    Orvo::RenderManager manager(-1, -1);
    ForwardRenderer renderer(&manager);
    ASSERT_TRUE(renderer.isTargetReady());
    EXPECT_EQ(renderer.getColorTexture()->format(), gfx::FMT_A8R8G8B8);
    EXPECT_EQ(renderer.getColorTexture()->width(), device->getBackBuffer()->width());

    Orvo::XMLNode node(L"FORWARD_RENDERING");
    node.addAttribute(L"USE_ALPHA", L"0");
    renderer.readConfig(node);
    ASSERT_TRUE(renderer.isTargetReady());
    EXPECT_EQ(renderer.getColorTexture()->format(), gfx::FMT_X8R8G8B8);

    // The forward HDR bit outweighs USE_ALPHA: the float format is taken although alpha is still
    // switched off.
    renderer.setHdrMode(1);
    ASSERT_TRUE(renderer.isTargetReady());
    EXPECT_EQ(renderer.getColorTexture()->format(), gfx::FMT_A16B16G16R16F);
    // Bits other than the forward one leave the target as it is.
    const std::shared_ptr<gfx::Texture> hdrTarget = renderer.getColorTexture();
    // Mode 5 still has bit 1 set. Comparing the texture pointers, not just the formats, proves
    // that the target was not made again.
    renderer.setHdrMode(1 | 4);
    EXPECT_EQ(renderer.getColorTexture(), hdrTarget);
    // Mode 4 lacks bit 1, so the 8-bit format returns, without alpha because USE_ALPHA is still 0.
    renderer.setHdrMode(4);
    EXPECT_EQ(renderer.getColorTexture()->format(), gfx::FMT_X8R8G8B8);
}

TEST_F(ForwardRendererGlTest, DisabledStaysWithoutTargetAcrossResetsAndResizes) {
    Orvo::RenderManager manager(-1, -1);
    ForwardRenderer renderer(&manager);
    Orvo::XMLNode node(L"FORWARD_RENDERING");
    node.addAttribute(L"ENABLE", L"0");
    // The constructor has already made a target for this size; reading ENABLE 0 has to drop it.
    renderer.readConfig(node);
    EXPECT_FALSE(renderer.isTargetReady());
    // A device reset and a resize both normally lead to a new target, so each could wrongly bring
    // one back while the renderer is disabled.
    loseAndResetDevice();
    renderer.onRenderTargetResized();
    EXPECT_FALSE(renderer.isTargetReady());
    EXPECT_EQ(renderer.getColorTexture(), nullptr);
    EXPECT_FALSE(renderer.render(nullptr, 0));

    // Enabling makes the target at once, without waiting for a reset or a frame.
    renderer.setEnabled(true);
    EXPECT_TRUE(renderer.isTargetReady());
    // A lost device drops the target, its reset brings it back.
    Orvo::D3DInterface::getInstance().onDeviceLost();
    EXPECT_FALSE(renderer.isTargetReady());
    Orvo::D3DInterface::getInstance().onDeviceReset();
    EXPECT_TRUE(renderer.isTargetReady());
}

TEST_F(ForwardRendererGlTest, ATargetWithoutAreaIsNotMade) {
    // Unlike -1, a size of 0 is taken literally and does not fall back to the back buffer.
    Orvo::RenderManager manager(0, 0);
    ForwardRenderer renderer(&manager);
    EXPECT_FALSE(renderer.isTargetReady());
    EXPECT_FALSE(renderer.render(nullptr, 0));
}

}  // namespace
