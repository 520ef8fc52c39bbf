// Drawing into a texture: readiness, the target's size and viewport, what
// the device looks like after a render, and surviving a device reset.
#include <gtest/gtest.h>

#include <vector>

#include "engine/resources/textures/render_to_texture.h"
#include "testing/gl_engine_device.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::Viewport;

// The constants pack alpha, red, green and blue from the top byte down, so a colour given to clear
// or colorFill can be compared directly with what readPixels returns.
constexpr uint32_t BLUE = 0xFF0000FFu;
constexpr uint32_t RED = 0xFFFF0000u;
constexpr uint32_t GREEN = 0xFF00FF00u;

// Counts the signals and clears the target in onDraw.
struct Listener : sigslot::has_slots<> {
    // A listener has to be built before the reset() whose creation it should count, because the
    // signals are connected here. sigslot::has_slots drops both connections when the listener goes
    // away.
    explicit Listener(Orvo::RenderToTexture& target, platform::gfx::Device* device) : device(device) {
        target.onDraw.connect(this, &Listener::draw);
        target.onCreated.connect(this, &Listener::created);
    }
    // Device state is recorded inside the callback because render() puts the back buffer and old
    // viewport back before it returns; afterwards there would be nothing left to inspect.
    void draw(Orvo::RenderToTexture& target) {
        ++draws;
        seenTarget = device->getRenderTarget(0);
        seenViewport = device->getViewport();
        seenDepth = device->getDepthStencilSurface();
        EXPECT_EQ(seenTarget, *target.getSurface());
        // With no rectangles given, the clear covers the current viewport rather than the whole
        // surface, which the partial-viewport test relies on. Only the colour is cleared, so
        // targets without a depth buffer work too.
        device->clear(0, nullptr, platform::gfx::CLEAR_TARGET, clearColor, 1.0f, 0);
    }
    void created(Orvo::RenderToTexture&) { ++creations; }

    platform::gfx::Device* device;
    uint32_t clearColor = RED;
    int draws = 0;
    int creations = 0;
    std::shared_ptr<platform::gfx::Surface> seenTarget;
    // Stays null when no depth surface was bound during the draw. Shared ownership keeps a
    // recorded surface usable after render() returns.
    std::shared_ptr<platform::gfx::Surface> seenDepth;
    Viewport seenViewport;
};

class RenderToTextureGlTest : public resourcetest::EngineDeviceTest {
protected:
    // The surface must exist, since the handle is dereferenced twice, to the shared pointer and
    // then to the surface. Pixels come back row by row without padding, so (x, y) is at y * width
    // + x.
    std::vector<uint32_t> pixelsOf(Orvo::RenderToTexture& target) {
        std::vector<uint32_t> pixels;
        EXPECT_GE(device->readPixels(**target.getSurface(), pixels), 0);
        return pixels;
    }
};

TEST_F(RenderToTextureGlTest, NothingHappensUntilReset) {
    Orvo::RenderToTexture target(Rect{0, 0, 32, 16}, Orvo::D3DFMT_A8R8G8B8, 0, false);
    Listener listener(target, device);
    EXPECT_FALSE(target.isReady());
    // Without a surface render() must not even emit onDraw, or listeners would draw into whatever
    // target happens to be bound.
    target.render();
    EXPECT_EQ(listener.draws, 0);
    EXPECT_FALSE(target.beginScene());
    EXPECT_FALSE(target.endScene());
    EXPECT_EQ(*target.getSurface(), nullptr);
    EXPECT_EQ(target.getTexture().getName(), L"RT_RENDER");

    target.reset();
    EXPECT_TRUE(target.isReady());
    EXPECT_EQ(listener.creations, 1);
    target.render();
    EXPECT_EQ(listener.draws, 1);
}

struct TargetCase {
    const char* what;
    Rect rect;
    uint32_t viewportX, viewportY;
};

TEST_F(RenderToTextureGlTest, TextureHasTheRectangleSizeAndTheViewportItsOrigin) {
    // Both rectangles measure 512 by 256: the second gives 522 - 10 and 276 - 20. Only the
    // viewport origin may differ between them; the texture's own rectangle starts at 0, 0 either
    // way.
    const TargetCase cases[] = {
        {"at the origin", {0, 0, 512, 256}, 0, 0},
        {"moved", {10, 20, 522, 276}, 10, 20},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        Orvo::RenderToTexture target(c.rect, Orvo::D3DFMT_A8R8G8B8, 0, true);
        target.reset();
        ASSERT_TRUE(target.isReady());
        Orvo::Texture2D& texture = target.getTexture();
        EXPECT_EQ(texture.getWidth(), 512u);
        EXPECT_EQ(texture.getHeight(), 256u);
        EXPECT_EQ(texture.getRect(), (Rect{0, 0, 512, 256}));
        const auto deviceTexture = *texture.getD3DTexture();
        ASSERT_NE(deviceTexture, nullptr);
        EXPECT_EQ(deviceTexture->width(), 512u);
        EXPECT_EQ(deviceTexture->height(), 256u);
        EXPECT_EQ(uint32_t(deviceTexture->format()), uint32_t(Orvo::D3DFMT_A8R8G8B8));
        // Other usage bits may be set as well, so the flag is masked out rather than compared for
        // equality.
        EXPECT_TRUE(deviceTexture->usage() & platform::gfx::USAGE_RENDERTARGET);
        const Viewport viewport = target.getViewport();
        EXPECT_EQ(viewport.x, c.viewportX);
        EXPECT_EQ(viewport.y, c.viewportY);
        EXPECT_EQ(viewport.width, 512u);
        EXPECT_EQ(viewport.height, 256u);
    }
}

TEST_F(RenderToTextureGlTest, DepthRangeIsTheDevicesAtCreation) {
    // An unusual depth range, set before the target exists, shows that 0.25 to 0.75 is taken over
    // from the device instead of defaulting to 0 to 1. Position and size must still come from the
    // target's rectangle, hence 16 by 16 and not 100 by 100.
    ASSERT_GE(device->setViewport(Viewport{0, 0, 100, 100, 0.25f, 0.75f}), 0);
    Orvo::RenderToTexture target(Rect{0, 0, 16, 16}, Orvo::D3DFMT_A8R8G8B8, 0, false);
    target.reset();
    EXPECT_EQ(target.getViewport(), (Viewport{0, 0, 16, 16, 0.25f, 0.75f}));
}

TEST_F(RenderToTextureGlTest, ColourFormatZeroTakesTheDisplayModesFormat) {
    // Guards the premise: the display mode's format has to differ from the A8R8G8B8 used in the
    // other tests, or the result would not show where the format came from.
    ASSERT_EQ(params->displayMode.format, uint32_t(Orvo::D3DFMT_X8R8G8B8));
    Orvo::RenderToTexture target(Rect{0, 0, 16, 8}, 0, 0, true);
    target.reset();
    ASSERT_TRUE(target.isReady());
    EXPECT_EQ(uint32_t((*target.getTexture().getD3DTexture())->format()), uint32_t(Orvo::D3DFMT_X8R8G8B8));
}

TEST_F(RenderToTextureGlTest, DepthBufferOnlyWhenAskedFor) {
    struct DepthCase {
        bool useDepth;
        uint32_t depthFormat;
        uint32_t expected;  // 0: no depth surface while drawing
    };
    // The flag alone decides whether there is a depth buffer: D24S8 with useDepth false still
    // gives none. With the flag set, format 0 falls back to D24S8 and an explicit D16 is kept.
    const DepthCase cases[] = {
        {false, 0, 0},
        {false, Orvo::D3DFMT_D24S8, 0},
        {true, 0, Orvo::D3DFMT_D24S8},
        {true, Orvo::D3DFMT_D16, Orvo::D3DFMT_D16},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.useDepth << " format " << c.depthFormat);
        Orvo::RenderToTexture target(Rect{0, 0, 16, 8}, Orvo::D3DFMT_A8R8G8B8, c.depthFormat, c.useDepth);
        Listener listener(target, device);
        target.reset();
        ASSERT_TRUE(target.isReady());
        target.render();
        ASSERT_EQ(listener.draws, 1);
        if (c.expected == 0) {
            EXPECT_EQ(listener.seenDepth, nullptr);
        } else {
            ASSERT_NE(listener.seenDepth, nullptr);
            EXPECT_EQ(uint32_t(listener.seenDepth->format()), c.expected);
        }
    }
}

TEST_F(RenderToTextureGlTest, RenderDrawsIntoTheTextureAndRestoresTargetAndViewport) {
    // A 64 x 32 target whose viewport starts at (8, 4): the clear covers
    // only the part from there on.
    Orvo::RenderToTexture target(Rect{8, 4, 72, 36}, Orvo::D3DFMT_A8R8G8B8, 0, true);
    Listener listener(target, device);
    target.reset();
    ASSERT_TRUE(target.isReady());
    // The fill ignores the viewport and paints the whole surface, so a pixel still blue after the
    // render is one the listener's clear did not touch.
    ASSERT_GE(device->colorFill(**target.getSurface(), nullptr, BLUE), 0);

    const auto backBuffer = device->getBackBuffer();
    // Differs from the target's viewport in origin and size, so a render that left its own
    // viewport behind would be noticed.
    const Viewport before{3, 5, 40, 30, 0.0f, 1.0f};
    ASSERT_GE(device->setViewport(before), 0);
    target.render();

    ASSERT_EQ(listener.draws, 1);
    EXPECT_EQ(listener.seenViewport.x, 8u);
    EXPECT_EQ(listener.seenViewport.y, 4u);
    EXPECT_EQ(device->getRenderTarget(0), backBuffer);
    EXPECT_EQ(device->getViewport(), before);
    EXPECT_FALSE(device->inScene());

    // The viewport reaches past the surface, so the clear is cut off at its edge and 56 by 28
    // pixels turn red. The first is 4 * 64 + 8 = 264 and the last 31 * 64 + 63 = 2047; the blue
    // samples sit directly outside that area.
    const std::vector<uint32_t> pixels = pixelsOf(target);
    ASSERT_EQ(pixels.size(), 64u * 32u);
    EXPECT_EQ(pixels[0], BLUE);
    EXPECT_EQ(pixels[3 * 64 + 63], BLUE);  // row above the viewport
    EXPECT_EQ(pixels[31 * 64 + 7], BLUE);  // column left of it
    EXPECT_EQ(pixels[4 * 64 + 8], RED);
    EXPECT_EQ(pixels[31 * 64 + 63], RED);
}

TEST_F(RenderToTextureGlTest, DirectDrawingBetweenBeginAndEnd) {
    Orvo::RenderToTexture target(Rect{0, 0, 16, 16}, Orvo::D3DFMT_A8R8G8B8, 0, false);
    target.reset();
    // Taken before beginScene, which replaces render target 0, so that the restore can be checked
    // against it.
    const auto backBuffer = device->getBackBuffer();
    ASSERT_TRUE(target.beginScene());
    EXPECT_EQ(device->getRenderTarget(0), *target.getSurface());
    device->clear(0, nullptr, platform::gfx::CLEAR_TARGET, GREEN, 1.0f, 0);
    // A second begin while the scene is open fails; the end that follows
    // closes the open scene and puts the back buffer back.
    EXPECT_FALSE(target.beginScene());
    EXPECT_TRUE(target.endScene());
    EXPECT_EQ(device->getRenderTarget(0), backBuffer);
    // The scene was closed by the previous call, so a surplus end reports failure just as it does
    // on a target that was never begun.
    EXPECT_FALSE(target.endScene());
    EXPECT_EQ(pixelsOf(target)[5 * 16 + 5], GREEN);
}

TEST_F(RenderToTextureGlTest, DeviceResetRebuildsWithoutTheOwner) {
    Orvo::RenderToTexture target(Rect{0, 0, 32, 16}, Orvo::D3DFMT_A8R8G8B8, 0, true);
    Listener listener(target, device);
    target.reset();
    ASSERT_EQ(listener.creations, 1);

    Orvo::D3DInterface& d3d = Orvo::D3DInterface::getInstance();
    // The signal is raised by hand to look at the state between loss and reset, which
    // loseAndResetDevice would pass through in one go.
    d3d.onDeviceLost();
    EXPECT_FALSE(target.isReady());
    EXPECT_EQ(*target.getSurface(), nullptr);
    EXPECT_EQ(target.getTexture().peekD3DTexture(), nullptr);
    target.render();
    EXPECT_EQ(listener.draws, 0);

    // The device itself is reset first; only then can listeners of onDeviceReset create their
    // resources on it again.
    ASSERT_GE(device->reset(device->params()), 0);
    d3d.onDeviceReset();
    // One creation came from the explicit reset() and one from the signal. The test does not call
    // target.reset() again.
    EXPECT_EQ(listener.creations, 2);
    ASSERT_TRUE(target.isReady());
    listener.clearColor = GREEN;
    target.render();
    EXPECT_EQ(listener.draws, 1);
    EXPECT_EQ(pixelsOf(target)[0], GREEN);
    // The rebuilt texture is hooked to device loss once, through the target.
    loseAndResetDevice();
    // Exactly one more creation is expected; a second hook on the rebuilt texture could rebuild
    // the target twice and push the count past 3.
    EXPECT_EQ(listener.creations, 3);
    EXPECT_TRUE(target.isReady());
}

TEST_F(RenderToTextureGlTest, TextureSignalsConcernOnlyTheOwnedTexture) {
    Orvo::RenderToTexture target(Rect{0, 0, 16, 16}, Orvo::D3DFMT_A8R8G8B8, 0, false);
    target.reset();
    Orvo::Texture2D& texture = target.getTexture();
    Orvo::Texture2D stranger;

    // The handler compares the pointer it is given, so losing an unrelated texture leaves the
    // surface and the ready state alone.
    target.onTextureLost(&stranger);
    EXPECT_TRUE(target.isReady());
    EXPECT_NE(*target.getSurface(), nullptr);

    // Raised on the texture's own signal this time, which shows that the target is connected to it
    // and gives up its surface.
    texture.onTextureLost(&texture);
    EXPECT_FALSE(target.isReady());
    EXPECT_EQ(*target.getSurface(), nullptr);

    // Taking the surface again does not make the target ready by itself.
    texture.onTextureReset(&texture);
    EXPECT_NE(*target.getSurface(), nullptr);
    EXPECT_FALSE(target.isReady());
}

TEST_F(RenderToTextureGlTest, TargetTextureIsNeverSuspended) {
    // The default is switched on before the target is built, so its texture would pick up
    // automatic suspension unless the target turned it off.
    Orvo::TextureDefaults::get().autoSuspend = true;
    Orvo::RenderToTexture target(Rect{0, 0, 16, 16}, Orvo::D3DFMT_A8R8G8B8, 0, false);
    target.reset();
    Orvo::Texture2D& texture = target.getTexture();
    EXPECT_FALSE(texture.canSuspend());
    EXPECT_FALSE(texture.isAutoSuspend());
    // An explicit request is ignored as well. The texture's content exists only on the device,
    // drawn by listeners, so dropping it would lose the picture.
    texture.setSuspended(true);
    EXPECT_FALSE(texture.isSuspended());
    EXPECT_NE(texture.peekD3DTexture(), nullptr);
}

TEST_F(RenderToTextureGlTest, FailedCreationLeavesTheTargetNotReady) {
    // Left and right are both 10, giving a width of 0 and a height of 30, so no texture can be
    // made. reset() reports this through isReady() and emits no onCreated.
    Orvo::RenderToTexture empty(Rect{10, 10, 10, 40}, Orvo::D3DFMT_A8R8G8B8, 0, false);
    Listener listener(empty, device);
    empty.reset();
    EXPECT_FALSE(empty.isReady());
    EXPECT_EQ(listener.creations, 0);
    empty.render();
    EXPECT_EQ(listener.draws, 0);
}

TEST_F(RenderToTextureGlTest, DestroyedTargetNoLongerListensToTheDevice) {
    Orvo::D3DInterface& d3d = Orvo::D3DInterface::getInstance();
    // Other objects may already be connected, so the counts are compared with this baseline and
    // not with zero.
    const size_t lostBefore = d3d.onDeviceLost.connection_count();
    const size_t resetBefore = d3d.onDeviceReset.connection_count();
    auto target = std::make_unique<Orvo::RenderToTexture>(Rect{0, 0, 16, 16}, Orvo::D3DFMT_A8R8G8B8, 0, false);
    // The arrow calls RenderToTexture::reset, which creates the texture and its connections. The
    // dot in target.reset() further down is unique_ptr's own reset and destroys the object.
    target->reset();
    // The target and its texture listen while they live...
    EXPECT_GT(d3d.onDeviceLost.connection_count(), lostBefore);
    EXPECT_GT(d3d.onDeviceReset.connection_count(), resetBefore);
    target.reset();
    // ...and not a single connection outlives them.
    EXPECT_EQ(d3d.onDeviceLost.connection_count(), lostBefore);
    EXPECT_EQ(d3d.onDeviceReset.connection_count(), resetBefore);
    // A loss and reset afterwards still rebuild what lives.
    Orvo::RenderToTexture other(Rect{0, 0, 16, 16}, Orvo::D3DFMT_A8R8G8B8, 0, false);
    other.reset();
    // A connection left behind by the destroyed target would be called here on freed memory, so
    // this run also exercises the clean-up.
    loseAndResetDevice();
    EXPECT_TRUE(other.isReady());
}

}  // namespace
