// The forward renderer without a device: the description keys, the target
// format, and the uses it holds on the passes of the current mode.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/render/forward_renderer.h"
#include "engine/render/render_pass.h"
#include "engine/runtime/d3d_interface.h"

namespace {

using Orvo::ForwardRenderer;
namespace gfx = platform::gfx;

// Records every switch of its resources.
class WatchedPass : public Orvo::RenderPass {
public:
    explicit WatchedPass(const std::wstring& name) : RenderPass(name, T_DIFFUSE, 0, nullptr) {}
    std::vector<bool> switches;

protected:
    // Called when a pass goes into or out of use, not for each use taken, so the record shows
    // whether its resources were dropped in between.
    void onActivationChanged(const bool& active) override { switches.push_back(active); }
};

class ForwardRendererTest : public ::testing::Test {
protected:
    // The device interface is a singleton; resetting it keeps a device from another test from
    // reaching these, which rely on having none.
    void SetUp() override { Orvo::D3DInterface::resetForTests(); }
    // As the description file fills the lists: A in ACTIVE_RENDERPASSES (both
    // lists), D deferred only, F forward only.
    void fill(ForwardRenderer& renderer) {
        // Selector 0 is the forward list and 1 the deferred one, which gives forward {A, F} and
        // deferred {A, D}.
        renderer.addPass(&a, 0);
        renderer.addPass(&a, 1);
        renderer.addPass(&d, 1);
        renderer.addPass(&f, 0);
    }
    std::vector<int32_t> uses() const { return {a.getUseCount(), d.getUseCount(), f.getUseCount()}; }
    // As fixture members the passes outlive the renderer each test creates locally, so its
    // pointers to them stay valid for its whole life.
    WatchedPass a{L"A"}, d{L"D"}, f{L"F"};
};

TEST_F(ForwardRendererTest, TargetFormatFollowsTheForwardHdrBitAndAlpha) {
    struct Case {
        uint32_t mode;
        bool alpha;
        gfx::Format format;
    };
    // Only bit 1 selects the float format: 7 (1 + 2 + 4) has it, 6 (2 + 4) does not. Alpha decides
    // between the two 8-bit formats only when that bit is clear.
    const Case cases[] = {
        {0, true, gfx::FMT_A8R8G8B8},      {0, false, gfx::FMT_X8R8G8B8}, {1, false, gfx::FMT_A16B16G16R16F},
        {7, true, gfx::FMT_A16B16G16R16F}, {6, false, gfx::FMT_X8R8G8B8}, {4, true, gfx::FMT_A8R8G8B8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForwardRenderer::targetFormatFor(c.mode, c.alpha), c.format) << c.mode << " " << c.alpha;
}

TEST_F(ForwardRendererTest, DescriptionKeys) {
    ForwardRenderer renderer(nullptr);
    // The array is ordered red, green, blue, alpha, and is compared exactly, so the expected
    // values are formed as byte / 255 and not as rounded decimals.
    const std::array<float, 4> grey{128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
    EXPECT_EQ(renderer.getClearColor(), grey);
    EXPECT_TRUE(renderer.getUseAlpha());
    EXPECT_TRUE(renderer.isEnabled());

    Orvo::XMLNode node(L"FORWARD_RENDERING");
    node.addAttribute(L"CLEAR_COLOR", L"FF000000");
    node.addAttribute(L"USE_ALPHA", L"0");
    node.addAttribute(L"ENABLE", L"0");
    renderer.readConfig(node);
    EXPECT_EQ(renderer.getClearColor(), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(renderer.getUseAlpha());
    EXPECT_FALSE(renderer.isEnabled());
    EXPECT_EQ(renderer.targetFormat(), gfx::FMT_X8R8G8B8);
    // No device: nothing to make.
    EXPECT_FALSE(renderer.createTarget());

    // The packed colour has alpha first: 80 is alpha 128, FF red 255, 40 green 64 and 00 blue 0.
    // Alpha moves to the end of the array.
    const std::array<float, 4> mixed = ForwardRenderer::clearColorFromArgb(0x80FF4000u);
    EXPECT_EQ(mixed, (std::array<float, 4>{1.0f, 64.0f / 255.0f, 0.0f, 128.0f / 255.0f}));
}

TEST_F(ForwardRendererTest, ModeSwitchesMoveTheUsesToTheActiveList) {
    ForwardRenderer renderer(nullptr);
    fill(renderer);
    EXPECT_EQ(renderer.getForwardPasses(), (std::vector<Orvo::RenderPass*>{&a, &f}));
    EXPECT_EQ(renderer.getDeferredPasses(), (std::vector<Orvo::RenderPass*>{&a, &d}));
    struct Step {
        bool deferred;
        std::vector<int32_t> uses;  // A, D, F
    };
    // The first step repeats the initial mode and the third repeats the second; neither may change
    // a count, or uses would pile up with every redundant switch.
    const Step steps[] = {
        {false, {1, 0, 1}}, {true, {1, 1, 0}}, {true, {1, 1, 0}}, {false, {1, 0, 1}}, {true, {1, 1, 0}},
    };
    // A is in both lists, so its count must not touch 0 during a switch; otherwise its resources
    // would be dropped and made again for nothing.
    for (const Step& step : steps) {
        renderer.setDeferred(step.deferred);
        EXPECT_EQ(renderer.isDeferred(), step.deferred);
        EXPECT_EQ(uses(), step.uses) << "deferred " << step.deferred;
    }
    // The pass in both lists never went off between; the others followed.
    EXPECT_EQ(a.switches, (std::vector<bool>{true}));
    // F goes on when filled in, off at the second step, on at the fourth and off at the fifth. D
    // starts unused and so has one entry less.
    EXPECT_EQ(f.switches, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(d.switches, (std::vector<bool>{true, false, true}));
}

TEST_F(ForwardRendererTest, AddingRemovingAndClearing) {
    ForwardRenderer renderer(nullptr);
    // A null pass is ignored and a second add of the same pass changes nothing: one entry and one
    // use remain.
    renderer.addPass(nullptr, 0);
    renderer.addPass(&f, 0);
    renderer.addPass(&f, 0);
    EXPECT_EQ(renderer.getForwardPasses().size(), 1u);
    EXPECT_EQ(f.getUseCount(), 1);
    // The inactive list holds passes without uses.
    renderer.addPass(&d, 5);
    // Selector 5 lands in the deferred list just as 1 does, and the pass is then removed from
    // there with 1.
    EXPECT_EQ(renderer.getDeferredPasses(), (std::vector<Orvo::RenderPass*>{&d}));
    EXPECT_EQ(d.getUseCount(), 0);
    // D holds no use while the forward mode is on, so removing it must not release one; the count
    // stays 0 and does not go to -1.
    renderer.removePass(&d, 1);
    EXPECT_TRUE(renderer.getDeferredPasses().empty());
    EXPECT_EQ(d.getUseCount(), 0);
    renderer.removePass(&f, 0);
    EXPECT_EQ(f.getUseCount(), 0);
    // Removing a pass that is not listed releases nothing.
    renderer.removePass(&f, 0);
    EXPECT_EQ(f.getUseCount(), 0);

    fill(renderer);
    // The deferred list is inactive here, so clearing it releases nothing: A keeps the one use it
    // has through the forward list.
    renderer.clearPasses(1);
    EXPECT_TRUE(renderer.getDeferredPasses().empty());
    EXPECT_EQ(uses(), (std::vector<int32_t>{1, 0, 1}));
    renderer.clearPasses(0);
    EXPECT_TRUE(renderer.getForwardPasses().empty());
    EXPECT_EQ(uses(), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(ForwardRendererTest, ANegativeSelectorTakesTheListOfTheCurrentModeWithItsUse) {
    ForwardRenderer renderer(nullptr);
    // CURRENT_LIST is resolved at the time of the call: the forward list here, the deferred one
    // after the mode switch below.
    renderer.addPass(&f, ForwardRenderer::CURRENT_LIST);
    EXPECT_EQ(renderer.getForwardPasses(), (std::vector<Orvo::RenderPass*>{&f}));
    EXPECT_EQ(f.getUseCount(), 1);
    renderer.setDeferred(true);
    renderer.addPass(&d, ForwardRenderer::CURRENT_LIST);
    EXPECT_EQ(renderer.getDeferredPasses(), (std::vector<Orvo::RenderPass*>{&d}));
    // F lost its use at the switch although it is still listed, which is why it gets it back when
    // the mode returns to forward.
    EXPECT_EQ(uses(), (std::vector<int32_t>{0, 1, 0}));
    renderer.removePass(&d, ForwardRenderer::CURRENT_LIST);
    EXPECT_EQ(d.getUseCount(), 0);
    renderer.setDeferred(false);
    EXPECT_EQ(f.getUseCount(), 1);
    renderer.clearPasses(ForwardRenderer::CURRENT_LIST);
    EXPECT_EQ(f.getUseCount(), 0);
}

TEST_F(ForwardRendererTest, PassesByNameComeFromTheLookupAndUnknownNamesAreSkipped) {
    ForwardRenderer renderer(nullptr);
    // Without a lookup a name cannot be resolved, so the call leaves the list empty.
    renderer.addPassByName(L"A", 0);
    EXPECT_TRUE(renderer.getForwardPasses().empty());
    std::map<std::wstring, Orvo::RenderPass*> passes{{L"A", &a}, {L"F", &f}};
    renderer.setPassLookup([&passes](const std::wstring& name) -> Orvo::RenderPass* {
        auto it = passes.find(name);
        return it == passes.end() ? nullptr : it->second;
    });
    // Passes keep the order in which they were first added, not the map's order. MISSING resolves
    // to null and the second F is a duplicate, so the list is F, A with one use each.
    for (const wchar_t* name : {L"F", L"MISSING", L"A", L"F"}) renderer.addPassByName(name, 0);
    EXPECT_EQ(renderer.getForwardPasses(), (std::vector<Orvo::RenderPass*>{&f, &a}));
    EXPECT_EQ(uses(), (std::vector<int32_t>{1, 0, 1}));
    renderer.clearPasses(0);
}

}  // namespace
