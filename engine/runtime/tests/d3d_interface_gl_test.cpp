// The device interface on a real device (SDL's offscreen driver): a change
// of the back-buffer size goes through lost and reset so that every holder
// of device objects rebuilds; a reset that fails leaves the holders waiting
// until the next readiness test brings the device back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/gfx/device.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"

namespace {

using Orvo::D3DFMT_X8R8G8B8;
using Orvo::D3DInterface;
using Orvo::DisplayMode;
namespace pw = platform::window;

// Holds a render target of the back buffer's size, as the render passes do.
struct BackBufferHolder : sigslot::has_slots<> {
    std::shared_ptr<platform::gfx::Surface> target;
    std::vector<std::string> events;

    void lost() {
        events.push_back("lost");
        target.reset();
    }
    void reset() {
        platform::gfx::Device* device = D3DInterface::getInstance().getDevice();
        const Orvo::PresentParams& present = *D3DInterface::getInstance().getPresentParams();
        events.push_back("reset");
        device->createRenderTarget(present.backBufferWidth, present.backBufferHeight, platform::gfx::FMT_A8R8G8B8,
                                   target);
    }
};

class D3DInterfaceGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orvo::OrvoEngine::resetForTests();
        D3DInterface::resetForTests();
        pw::resetForTests();
        platform::os::setTickSource({});
        pw::setHeadlessMode(false);
        pw::setMessageBoxHandler([this](const pw::MessageBoxRequest& request) {
            messageBoxes.push_back(request.text);
            return pw::IDOK;
        });
        pw::setDesktopSizeOverride(pw::Size{1920, 1080});
        pw::setFallbackModes({{640, 480, 60, 32}, {800, 600, 60, 32}, {12000, 20000, 60, 32}});
        window = std::make_unique<Orvo::AppWindow>();
        params = std::make_unique<Orvo::D3DInitParams>(window.get());
        params->displayMode = {640, 480, 60, D3DFMT_X8R8G8B8};
        params->presentParams.windowed = true;
    }

    void TearDown() override {
        // The device goes before its window's context.
        D3DInterface::resetForTests();
        window.reset();
        pw::resetForTests();
    }

    D3DInterface& createDevice() {
        D3DInterface& d3d = D3DInterface::getInstance();
        EXPECT_TRUE(d3d.createDevice(params.get()));
        EXPECT_TRUE(messageBoxes.empty());
        return d3d;
    }

    void hold(D3DInterface& d3d, BackBufferHolder& holder) {
        d3d.onDeviceLost.connect(&holder, &BackBufferHolder::lost);
        d3d.onDeviceReset.connect(&holder, &BackBufferHolder::reset);
        holder.reset();
        holder.events.clear();
    }

    std::unique_ptr<Orvo::AppWindow> window;
    std::unique_ptr<Orvo::D3DInitParams> params;
    std::vector<std::wstring> messageBoxes;
};

TEST_F(D3DInterfaceGlTest, BackBufferSizeChangeRebuildsHolders) {
    D3DInterface& d3d = createDevice();
    platform::gfx::Device* device = d3d.getDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(*d3d.getDeviceRef(), device);
    EXPECT_EQ(device->getBackBuffer()->width(), 640u);

    BackBufferHolder holder;
    hold(d3d, holder);
    Orvo::Texture2D texture;
    ASSERT_TRUE(texture.create(32, 32, 1, 0, Orvo::D3DFMT_A8R8G8B8, Orvo::TEXPOOL_DEFAULT));
    const std::shared_ptr<platform::gfx::Texture> before = texture.peekD3DTexture();
    ASSERT_NE(before, nullptr);

    const DisplayMode request{800, 600, 60, D3DFMT_X8R8G8B8};
    ASSERT_TRUE(d3d.changeDisplayMode(&request, -1));
    EXPECT_EQ(d3d.getDevice(), device);
    EXPECT_EQ(device->getBackBuffer()->width(), 800u);
    EXPECT_EQ(device->getBackBuffer()->height(), 600u);
    EXPECT_EQ(holder.events, (std::vector<std::string>{"lost", "reset"}));
    ASSERT_NE(holder.target, nullptr);
    EXPECT_EQ(holder.target->width(), 800u);
    EXPECT_EQ(holder.target->height(), 600u);
    // The default-pool texture was dropped and made again.
    ASSERT_NE(texture.peekD3DTexture(), nullptr);
    EXPECT_NE(texture.peekD3DTexture(), before);
    EXPECT_TRUE(d3d.isDeviceReady());
}

// The reset of a back buffer the device cannot make fails twice: holders
// heard the loss but no reset, the old mode stays, and the next readiness
// test resets the device with it.
TEST_F(D3DInterfaceGlTest, FailedResetWaitsForTheNextReadinessTest) {
    D3DInterface& d3d = createDevice();
    BackBufferHolder holder;
    hold(d3d, holder);

    const DisplayMode impossible{12000, 20000, 60, D3DFMT_X8R8G8B8};
    EXPECT_FALSE(d3d.changeDisplayMode(&impossible, -1));
    EXPECT_EQ(holder.events, std::vector<std::string>{"lost"});
    EXPECT_EQ(holder.target, nullptr);
    EXPECT_EQ(params->displayMode.width, 640u);

    EXPECT_FALSE(d3d.isDeviceReady());
    EXPECT_EQ(holder.events, (std::vector<std::string>{"lost", "lost", "reset"}));
    ASSERT_NE(holder.target, nullptr);
    EXPECT_EQ(holder.target->width(), 640u);
    EXPECT_EQ(d3d.getDevice()->getBackBuffer()->width(), 640u);
    EXPECT_TRUE(d3d.isDeviceReady());
}

TEST_F(D3DInterfaceGlTest, RequestedResetHappensOnTheReadinessTest) {
    D3DInterface& d3d = createDevice();
    BackBufferHolder holder;
    hold(d3d, holder);
    d3d.getDevice()->requestReset();
    EXPECT_FALSE(d3d.isDeviceReady());
    EXPECT_EQ(holder.events, (std::vector<std::string>{"lost", "reset"}));
    EXPECT_TRUE(d3d.isDeviceReady());
}

// Present hands the letter-box rectangle to the window, so mouse positions
// arrive in back-buffer pixels even when the window has another size.
TEST_F(D3DInterfaceGlTest, PresentMapsTheMouseIntoTheBackBuffer) {
    D3DInterface& d3d = createDevice();
    platform::gfx::Device* device = d3d.getDevice();
    const pw::WindowHandle handle = window->getWindowHandle();
    ASSERT_TRUE(pw::setWindowPos(handle, 0, 0, 320, 240, 0));
    const pw::Size drawable = pw::getDrawableSize(handle);
    ASSERT_EQ(drawable.width, 320);
    ASSERT_EQ(device->present(), 0);
    const pw::Point point = pw::clientToBackBuffer(handle, 160.0f, 120.0f);
    EXPECT_EQ(point.x, 320);
    EXPECT_EQ(point.y, 240);
}

// A configured multisample type becomes the back buffer's sample count (the
// quality level has no GL counterpart); the non-maskable type is switched
// off instead of failing the device. Without AUTO_DEPTH_STENCIL the device
// has no depth buffer.
TEST_F(D3DInterfaceGlTest, MultisamplingAsConfiguredAndDepthBufferAsConfigured) {
    struct Case {
        uint32_t type;
        uint32_t applied;
    };
    for (const Case& c : {Case{4, 4}, Case{1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.type);
        params->presentParams.multiSampleType = c.type;
        params->presentParams.multiSampleQuality = 2;
        params->presentParams.enableAutoDepthStencil = false;
        D3DInterface& d3d = createDevice();
        EXPECT_EQ(params->presentParams.multiSampleType, c.applied);
        EXPECT_EQ(params->presentParams.multiSampleQuality, 0u);
        EXPECT_EQ(d3d.getDevice()->params().multiSampleCount, c.applied);
        EXPECT_EQ(d3d.getDevice()->getAutoDepthStencil(), nullptr);
        D3DInterface::resetForTests();
    }
}

TEST_F(D3DInterfaceGlTest, ToggleCullModeSwapsTheWinding) {
    D3DInterface& d3d = createDevice();
    platform::gfx::Device* device = d3d.getDevice();
    device->setRenderState(platform::gfx::RS_CULLMODE, platform::gfx::CULL_CCW);
    d3d.toggleCullMode();
    EXPECT_EQ(device->getRenderState(platform::gfx::RS_CULLMODE), platform::gfx::CULL_CW);
    d3d.toggleCullMode();
    EXPECT_EQ(device->getRenderState(platform::gfx::RS_CULLMODE), platform::gfx::CULL_CCW);
    device->setRenderState(platform::gfx::RS_CULLMODE, platform::gfx::CULL_NONE);
    d3d.toggleCullMode();
    EXPECT_EQ(device->getRenderState(platform::gfx::RS_CULLMODE), platform::gfx::CULL_NONE);
}

}  // namespace
