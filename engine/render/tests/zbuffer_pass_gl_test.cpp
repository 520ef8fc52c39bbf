// The z-buffer pass on a device: the world point under a screen point read
// back from the 16-bit depth, the depth reused while the camera stands still
// and drawn again when it moves, the quality falling back on a small
// device, and the CPU copy kept over a device reset. Also the linear-depth
// pass handing the scene's effects their range, and a camera's focus
// measured through the render manager's pass.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/render/linear_depth_pass.h"
#include "engine/render/pass_targets.h"
#include "engine/render/zbuffer_pass.h"
#include "engine/scene/depth_probe.h"
#include "pass_scene_fixture.h"
#include "platform/gfx/render_to_surface.h"
#include "platform/gfx/texture.h"
#include "platform/os/clock.h"

namespace {

using Orvo::RenderPassZBuffer;
using platform::math::Vector3;
namespace gfx = platform::gfx;

class ZBufferPassGlTest : public rendertest::PassSceneTest {
protected:
    void SetUp() override {
        PassSceneTest::SetUp();
        if (HasFatalFailure()) return;
        platform::os::setTickSource([this] { return now; });
        // A wall 20 x 20 whose front lies at z 4.5.
        wall = block(L"Wand", 0xffffffffu, {0, 0, 5}, {20, 20, 1});
    }
    void TearDown() override {
        zbuffer.reset();
        platform::os::setTickSource({});
        PassSceneTest::TearDown();
    }
    // The shared pass as the render manager makes it: in use.
    RenderPassZBuffer& makeZBuffer() {
        zbuffer.reset(new RenderPassZBuffer(manager.get()));
        zbuffer->setSceneGraph(graph.get());
        zbuffer->beginUse();
        return *zbuffer;
    }

    struct PassDeleter {
        void operator()(Orvo::RenderPass* pass) const { pass->release(); }
    };
    std::unique_ptr<RenderPassZBuffer, PassDeleter> zbuffer;
    Orvo::BaseObjekt* wall = nullptr;
    uint32_t now = 10000;
};

TEST_F(ZBufferPassGlTest, CentreOfTheScreenHitsTheWallOnTheForwardAxis) {
    RenderPassZBuffer& pass = makeZBuffer();
    EXPECT_EQ(pass.getName(), L"ZBUFFER");
    EXPECT_EQ(pass.getTechnique(), Orvo::RenderPass::T_DEPTH_LINEAR);
    EXPECT_EQ(pass.getEveryTick(), 250u);
    ASSERT_TRUE(pass.areTargetsReady());
    // Quality 3: the back buffer's larger side, rounded up.
    EXPECT_EQ(pass.getEdge(), Orvo::targetEdgeForQuality(3, uint32_t(width()), uint32_t(height())));
    int copies = 0;
    struct Counter : sigslot::has_slots<sigslot::single_threaded> {
        int* count;
        void seen(Orvo::Texture2D&) { ++*count; }
    } counter;
    counter.count = &copies;
    pass.onDepthTexture.connect(&counter, &Counter::seen);

    Vector3 point;
    ASSERT_TRUE(pass.getWorldPoint(point, camera, 0.5f, 0.5f, 0));
    EXPECT_NEAR(point.x, 0.0f, 1e-3f);
    EXPECT_NEAR(point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(point.z, 4.5f, 0.01f);
    EXPECT_EQ(pass.getDepthRange()[0], 0.5f);
    EXPECT_EQ(pass.getDepthRange()[1], 20.5f);
    EXPECT_EQ(copies, 1);
    // Off the axis: the same wall, further out.
    ASSERT_TRUE(pass.getWorldPoint(point, camera, 0.75f, 0.25f, -1));
    EXPECT_NEAR(point.x, 2.25f, 0.05f);
    EXPECT_NEAR(point.y, 2.25f, 0.05f);
    EXPECT_NEAR(point.z, 4.5f, 0.01f);
    // Nothing newer to copy.
    EXPECT_EQ(copies, 1);
    // Outside the screen there is nothing to read.
    EXPECT_FALSE(pass.getWorldPoint(point, camera, 1.0f, 0.5f, -1));
    EXPECT_FALSE(pass.getWorldPoint(point, camera, -0.1f, 0.5f, -1));
    pass.onDepthTexture.disconnect_all();
}

TEST_F(ZBufferPassGlTest, DepthIsReusedForAStillCameraAndDrawnAgainWhenItMoves) {
    RenderPassZBuffer& pass = makeZBuffer();
    Vector3 point;
    ASSERT_TRUE(pass.getWorldPoint(point, camera, 0.5f, 0.5f, 0));
    EXPECT_EQ(pass.getRenderCount(), 1u);

    // The wall moves back; within 250 ms the camera did not change, so the
    // old depth still answers.
    wall->setPosition({0, 0, 8});
    now += 100;
    ASSERT_TRUE(pass.getWorldPoint(point, camera, 0.5f, 0.5f, 0));
    EXPECT_EQ(pass.getRenderCount(), 1u);
    EXPECT_NEAR(point.z, 4.5f, 0.01f);
    // Render mode 1 draws whatever the time.
    ASSERT_TRUE(pass.getWorldPoint(point, camera, 0.5f, 0.5f, 1));
    EXPECT_EQ(pass.getRenderCount(), 2u);
    EXPECT_NEAR(point.z, 7.5f, 0.01f);

    // A moved camera draws at once and measures from where it now stands.
    wall->setPosition({0, 0, 5});
    now += 10;
    camera->setEyePosition({0, 0, 1});
    camera->setLookAt({0, 0, 2});
    ASSERT_TRUE(pass.getWorldPoint(point, camera, 0.5f, 0.5f, 0));
    EXPECT_EQ(pass.getRenderCount(), 3u);
    EXPECT_NEAR(point.z, 4.5f, 0.01f);
    // So does a changed projection.
    now += 10;
    camera->setNearFar(0.5, 30.5);
    ASSERT_TRUE(pass.getWorldPoint(point, camera, 0.5f, 0.5f, 0));
    EXPECT_EQ(pass.getRenderCount(), 4u);
    EXPECT_NEAR(point.z, 4.5f, 0.01f);
    // And time: 250 ms after the last drawing it is drawn again.
    now += 249;
    pass.render(camera);
    EXPECT_EQ(pass.getRenderCount(), 4u);
    now += 1;
    pass.render(camera);
    EXPECT_EQ(pass.getRenderCount(), 5u);
}

TEST_F(ZBufferPassGlTest, QualityFallsBackOnASmallDevice) {
    const uint32_t half = Orvo::targetEdgeForQuality(2, uint32_t(width()), uint32_t(height()));
    device->limitTextureSize(half);
    RenderPassZBuffer& pass = makeZBuffer();
    device->limitTextureSize(0);
    ASSERT_TRUE(pass.areTargetsReady());
    EXPECT_EQ(pass.getQuality(), 2);
    EXPECT_EQ(pass.getEdge(), half);
    Vector3 point;
    ASSERT_TRUE(pass.getWorldPoint(point, camera, 0.5f, 0.5f, 0));
    EXPECT_NEAR(point.z, 4.5f, 0.01f);

    // Nothing fits at all: no targets are needed, and no point is found.
    device->limitTextureSize(Orvo::targetEdgeForQuality(1, uint32_t(width()), uint32_t(height())) - 1);
    RenderPassZBuffer none(manager.get());
    none.setSceneGraph(graph.get());
    device->limitTextureSize(0);
    EXPECT_TRUE(none.areTargetsReady());
    EXPECT_EQ(none.getQuality(), 0);
    EXPECT_EQ(none.getEdge(), 0u);
    none.beginUse();
    EXPECT_FALSE(none.getWorldPoint(point, camera, 0.5f, 0.5f, 1));
}

TEST_F(ZBufferPassGlTest, TheReadBackSurvivesADeviceReset) {
    RenderPassZBuffer& pass = makeZBuffer();
    Vector3 point;
    ASSERT_TRUE(pass.getWorldPoint(point, camera, 0.5f, 0.5f, 0));
    ASSERT_NEAR(point.z, 4.5f, 0.01f);
    Orvo::Texture2D* copy = &pass.readDepthTexture();

    loseAndResetDevice();
    ASSERT_TRUE(pass.areTargetsReady());
    EXPECT_EQ(pass.getEdge(), Orvo::targetEdgeForQuality(3, uint32_t(width()), uint32_t(height())));
    EXPECT_EQ(&pass.readDepthTexture(), copy);
    // The last depth image as it was, without drawing.
    ASSERT_TRUE(pass.getWorldPoint(point, camera, 0.5f, 0.5f, -1));
    EXPECT_NEAR(point.z, 4.5f, 0.01f);
    EXPECT_EQ(pass.getRenderCount(), 1u);
    // And the pass draws again into its new targets.
    ASSERT_TRUE(pass.getWorldPoint(point, camera, 0.5f, 0.5f, 1));
    EXPECT_EQ(pass.getRenderCount(), 2u);
    EXPECT_NEAR(point.z, 4.5f, 0.01f);
}

// A camera's depth-buffer focus measures through the render manager's
// ZBUFFER pass: the wall 4.5 ahead, seen on two rings around the centre.
TEST_F(ZBufferPassGlTest, DepthBufferFocusMeasuresTheWallThroughTheManagersPass) {
    manager->setSceneGraph(graph.get());
    ASSERT_NE(Orvo::getDepthProbe(), nullptr);
    camera->setFocusParams(Orvo::Camera::FOCUS_DEPTH_BUFFER, 4.0f);
    camera->getFocalDistance();
    // 4 samples on each of 2 rings, 10 / 90 x 0.5 and twice that of the
    // screen from its centre, where half the screen is one unit across at
    // distance one: the wall lies 4.5 x sqrt(1 + (2 r)^2) away there.
    EXPECT_EQ(camera->getFocalHits(), 8u);
    const double inner = 10.0 / 90.0 * 0.5, outer = 2.0 * inner;
    const double expected = 4.5 * (std::sqrt(1.0 + 4.0 * inner * inner) + std::sqrt(1.0 + 4.0 * outer * outer)) / 2.0;
    camera->update(1.0);
    EXPECT_NEAR(camera->getCurrentFocalDistance(), expected, 0.02);
    EXPECT_EQ(manager->getZBufferPass()->getRenderCount(), 1u);
    // The manager takes its probe with it.
    manager.reset();
    EXPECT_EQ(Orvo::getDepthProbe(), nullptr);
}

// The linear-depth pass into a float target: the wall's distance as a
// fraction of the camera's planes, or of MIN and MAX.
TEST_F(ZBufferPassGlTest, LinearDepthPassHandsTheEffectsItsRange) {
    std::shared_ptr<gfx::Texture> texture;
    ASSERT_EQ(device->createTexture(64, 64, 1, gfx::USAGE_RENDERTARGET, gfx::FMT_R32F, gfx::POOL_DEFAULT, texture),
              gfx::RESULT_OK);
    std::unique_ptr<gfx::RenderToSurface> target;
    ASSERT_EQ(gfx::RenderToSurface::create(*device, 64, 64, gfx::FMT_R32F, true, gfx::FMT_D24X8, target),
              gfx::RESULT_OK);
    auto centreDepth = [&](Orvo::RenderPass& pass) {
        EXPECT_EQ(target->beginScene(texture->getSurfaceLevel(0), nullptr), gfx::RESULT_OK);
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xffffffffu, 1.0f, 0);
        pass.render(camera);
        target->endScene(0);
        gfx::LockedRect locked;
        EXPECT_EQ(texture->lockRect(0, locked, nullptr, gfx::LOCK_READONLY), gfx::RESULT_OK);
        float value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(locked.bits) + 32 * uint32_t(locked.pitch) + 32 * 4, 4);
        texture->unlockRect(0);
        return value;
    };
    auto* fromCamera = pass<Orvo::RenderPassDepthLinear>(L"<RENDERPASS NAME=\"Tiefe\" TECHNIQUE=\"T_DEPTH_LINEAR\"/>");
    auto* fixed = pass<Orvo::RenderPassDepthLinear>(
        L"<RENDERPASS NAME=\"Fest\" TECHNIQUE=\"T_DEPTH_LINEAR\" MIN=\"0\" MAX=\"9\" FROMCAMERA=\"0\"/>");
    manager->setSceneGraph(graph.get());
    fromCamera->beginUse();
    fixed->beginUse();
    // The centre pixel's ray is a hair off the axis: its distance a hair
    // over 4.5.
    EXPECT_NEAR(centreDepth(*fromCamera), (4.5f - 0.5f) / 20.0f, 1e-3f);
    EXPECT_NEAR(centreDepth(*fixed), 4.5f / 9.0f, 1e-3f);
}

}  // namespace
