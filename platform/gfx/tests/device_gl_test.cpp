// Device creation, clearing, viewports, scenes, presenting and emulated reset.

#include <string>

#include "gl_fixture.h"
#include "platform/os/debugger.h"

namespace platform::gfx::test {
namespace {

// Versions are written as major * 10 + minor, so 33 is 3.3. Clip control became core in 4.5, which
// is why 45 passes without the extension and 44 does not; the extension does not rescue 3.2 or a
// context that is not desktop GL.
TEST(ContextCheck, RefusesOldVersionsAndMissingClipControl) {
    auto with = [](bool clip) {
        return [clip](const char* name) { return clip && std::string(name) == "GL_ARB_clip_control"; };
    };
    struct Case {
        int version;
        bool desktop;
        bool clipControl;
        bool usable;
    };
    const Case cases[] = {
        {33, true, true, true},  {33, true, false, false}, {44, true, false, false},
        {45, true, false, true}, {32, true, true, false},  {33, false, true, false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(contextIsUsable(c.version, c.desktop, with(c.clipControl), error), c.usable)
            << c.version << " " << c.desktop << " " << c.clipControl;
        // The message is filled exactly when the context is refused.
        EXPECT_EQ(error.empty(), c.usable);
    }
}

// Failures are negative results; the out pointer must stay null and the reason must be given.
TEST(DeviceCreate, FailsWithoutContext) {
    std::unique_ptr<Device> device;
    std::string error;
    EXPECT_LT(Device::create(nullptr, DeviceParams{}, device, &error), 0);
    EXPECT_FALSE(device);
    EXPECT_FALSE(error.empty());
}

TEST_F(DeviceTest, BackBufferHasRequestedSizeWithDepthStencil) {
    auto back = device->getBackBuffer();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 32u);
    EXPECT_EQ(back->height(), 16u);
    EXPECT_EQ(back->format(), FMT_X8R8G8B8);
    ASSERT_TRUE(device->getDepthStencilSurface());
    EXPECT_EQ(device->getDepthStencilSurface()->format(), FMT_D24S8);
    EXPECT_EQ(device->getViewport(), (Viewport{0, 0, 32, 16, 0, 1}));
    EXPECT_EQ(capture->lastInterval, 0);  // immediate by default
}

// A back buffer size of 0 x 0 asks for the drawable's size, here 40x30.
TEST_F(DeviceTest, ZeroSizeTakesDrawableSize) {
    makeDevice(0, 0, 40, 30);
    EXPECT_EQ(device->getBackBuffer()->width(), 40u);
    EXPECT_EQ(device->getBackBuffer()->height(), 30u);
}

TEST_F(DeviceTest, ClearFillsViewportOnlyAndRespectsRects) {
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF102030u, 1.0f, 0), RESULT_OK);
    EXPECT_EQ(pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(pixel(31, 15), 0xFF102030u);

    // Viewport (y down from the top): only its rows change.
    ASSERT_EQ(device->setViewport(Viewport{4, 2, 8, 4, 0, 1}), RESULT_OK);
    // The viewport spans x 4..11 and y 2..5. The probes are two of its corners and the pixels just
    // outside each side. GL counts rows from the bottom, so without a flip rows 10..13 of the 16
    // would turn red instead.
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), RESULT_OK);
    EXPECT_EQ(pixel(4, 2), 0xFFFF0000u);
    EXPECT_EQ(pixel(11, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(3, 2), 0xFF102030u);
    EXPECT_EQ(pixel(4, 1), 0xFF102030u);
    EXPECT_EQ(pixel(12, 5), 0xFF102030u);
    EXPECT_EQ(pixel(4, 6), 0xFF102030u);

    // A rectangle partly outside the viewport is cut to it.
    Rect rect{0, 0, 6, 3};
    // The rectangle's x 0..5, y 0..2 meets the viewport's x 4..11, y 2..5 in just two pixels, (4,
    // 2) and (5, 2).
    ASSERT_EQ(device->clear(1, &rect, CLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), RESULT_OK);
    EXPECT_EQ(pixel(4, 2), 0xFF00FF00u);
    EXPECT_EQ(pixel(5, 2), 0xFF00FF00u);
    EXPECT_EQ(pixel(6, 2), 0xFFFF0000u);
    EXPECT_EQ(pixel(4, 3), 0xFFFF0000u);
}

// GL's own clears obey the colour mask, so this fails if the device lets a mask of 0 reach the
// clear.
TEST_F(DeviceTest, ClearIgnoresColourWriteMask) {
    device->setRenderState(RS_COLORWRITEENABLE, 0);
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF405060u, 1.0f, 0), RESULT_OK);
    EXPECT_EQ(pixel(1, 1), 0xFF405060u);
}

// Both a second begin and an end without a begin are refused, and the refused begin leaves the
// first scene open to be ended.
TEST_F(DeviceTest, ScenesDoNotNest) {
    EXPECT_EQ(device->beginScene(), RESULT_OK);
    EXPECT_LT(device->beginScene(), 0);
    EXPECT_EQ(device->endScene(), RESULT_OK);
    EXPECT_LT(device->endScene(), 0);
}

TEST(LetterBox, CentresTheLargestFittingRectangle) {
    struct Case {
        uint32_t bw, bh, ww, wh;
        Rect expected;
    };
    // The smaller of the two window-to-buffer ratios sets the scale. For 1024x768 in 1920x1080
    // they are 1.875 and 1.40625, giving 1440x1080 with (1920 - 1440) / 2 = 240 left on each side.
    // A zero-sized buffer gives an empty rectangle.
    const Case cases[] = {
        {32, 16, 64, 32, {0, 0, 64, 32}},   // same aspect, scaled
        {32, 16, 64, 48, {0, 8, 64, 40}},   // bars top and bottom
        {16, 16, 64, 32, {16, 0, 48, 32}},  // bars left and right
        {1024, 768, 1920, 1080, {240, 0, 1680, 1080}},
        {0, 16, 64, 32, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Device::letterBox(c.bw, c.bh, c.ww, c.wh), c.expected);
}

TEST_F(DeviceTest, PresentScalesAndLetterBoxes) {
    // Back buffer 32x16 into a 64x48 window: 64x32 at y 8, black bars.
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    // Only row 0 is red, so a picture presented upside down would show blue at the top. At scale 2
    // that row fills window rows 8 and 9.
    Rect topRow{0, 0, 32, 1};
    device->clear(1, &topRow, CLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    ASSERT_EQ(device->present(), RESULT_OK);
    EXPECT_EQ(device->presentRect(), (Rect{0, 8, 64, 40}));
    ASSERT_EQ(capture->capturedWidth, 64u);
    // The mask drops alpha, leaving only the colour to compare.
    EXPECT_EQ(capture->windowPixel(10, 3) & 0xFFFFFF, 0u);   // bar
    EXPECT_EQ(capture->windowPixel(10, 44) & 0xFFFFFF, 0u);  // bar
    // Row 0 of the back buffer shows at the top of the picture, not flipped.
    EXPECT_EQ(capture->windowPixel(10, 8) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(capture->windowPixel(10, 30) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(DeviceTest, ResetRebuildsBackBufferAndTellsListeners) {
    std::vector<DeviceEvent> events;
    auto id = device->addListener([&](DeviceEvent e) { events.push_back(e); });
    // Marks the device as needing a reset, which testCooperativeLevel reports until reset()
    // succeeds.
    device->requestReset();
    EXPECT_EQ(device->testCooperativeLevel(), RESULT_DEVICE_NOT_RESET);
    DeviceParams params = device->params();
    params.backBufferWidth = 20;
    params.backBufferHeight = 10;
    params.presentationInterval = PRESENT_INTERVAL_ONE;
    ASSERT_EQ(device->reset(params), RESULT_OK);
    EXPECT_EQ(device->testCooperativeLevel(), RESULT_OK);
    // Listeners hear Lost before Reset, so they can let go of resources before making them again.
    EXPECT_EQ(events, (std::vector<DeviceEvent>{DeviceEvent::Lost, DeviceEvent::Reset}));
    EXPECT_EQ(device->getBackBuffer()->width(), 20u);
    // Target 0 must be the rebuilt back buffer, and the viewport must follow its new size.
    EXPECT_EQ(device->getRenderTarget(0), device->getBackBuffer());
    EXPECT_EQ(device->getViewport(), (Viewport{0, 0, 20, 10, 0, 1}));
    EXPECT_EQ(capture->lastInterval, 1);
    // The listener holds a reference to the local `events`, so it has to go before the test
    // returns. The second reset then proves it is no longer called: the count stays at 2.
    device->removeListener(id);
    device->reset(params);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(DeviceTest, MarkersBalanceAndToleratesExtraEnd) {
    device->setMarkersEnabled(true);
    device->beginEvent(0xFFFFFFFFu, L"RenderToTexture");
    device->setMarker(0xFFFFFFFFu, L"mark");
    device->endEvent();
    device->endEvent();  // unbalanced: ignored
    // Popping GL's last debug group is an error, so a clean result shows the extra end never
    // reached GL.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DeviceTest, MarkersPushDebugGroupsOnlyWhileEnabled) {
    if (!epoxy_has_gl_extension("GL_KHR_debug") && epoxy_gl_version() < 43) GTEST_SKIP() << "no debug groups";
    auto depth = [] {
        GLint d = 0;
        glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &d);
        return d;
    };
    // GL counts its default group in the depth, so later depths are compared with this one rather
    // than with 0.
    const GLint base = depth();
    // Off unless a debugger is attached.
    EXPECT_EQ(device->markersEnabled(), platform::os::debuggerAttached());
    device->setMarkersEnabled(false);
    device->beginEvent(0xFFFFFFFFu, L"off");
    EXPECT_EQ(depth(), base);
    device->endEvent();
    device->setMarkersEnabled(true);
    device->beginEvent(0xFFFFFFFFu, L"on");
    EXPECT_EQ(depth(), base + 1);
    // Turned off inside a group: the group still closes.
    device->setMarkersEnabled(false);
    // Whether to pop depends on the group having been pushed, not on the present setting;
    // otherwise the stack would stay one level too deep.
    device->endEvent();
    EXPECT_EQ(depth(), base);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace platform::gfx::test
