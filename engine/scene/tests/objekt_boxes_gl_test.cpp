// The object manager's debug boxes on a real device: drawn in their colour,
// the render states left as the scene expects, the fill mode restored,
// nothing touched without buffers, and the buffers rebuilt after a lost and
// reset device.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/runtime/d3d_interface.h"
#include "engine/scene/objekt_manager.h"
#include "platform/gfx/device.h"
#include "scene_gl_fixture.h"

namespace {

using Orvo::D3DInterface;
namespace gfx = platform::gfx;

class ObjektBoxesGlTest : public scenetest::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        manager = std::make_unique<Orvo::ObjektManager>();
        device->setTransform(gfx::TS_VIEW, platform::math::matrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}));
        device->setTransform(gfx::TS_PROJECTION,
                             platform::math::matrixPerspectiveFovLH(60 * 0.0174532924f, 1.0f, 1.0f, 10.0f));
    }

    void TearDown() override {
        manager.reset();
        SceneGlTest::TearDown();
    }

    std::unique_ptr<Orvo::ObjektManager> manager;
};

TEST_F(ObjektBoxesGlTest, SolidBoxInItsColourWithStatesLeftAsTheSceneExpects) {
    manager->createBoundingBoxMesh();
    ASSERT_TRUE(manager->hasBoundingBoxMesh());
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_CW);
    device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    manager->drawBoundingBox(Orvo::AABB({-1, -1, -1}, {1, 1, 1}), 0xFFFF0000u, true);
    EXPECT_EQ(centre(), 0xFFFF0000u);
    EXPECT_EQ(device->getRenderState(gfx::RS_CULLMODE), uint32_t(gfx::CULL_CCW));
    EXPECT_EQ(device->getRenderState(gfx::RS_LIGHTING), 1u);
    // A box of no size draws without complaint.
    manager->drawBoundingBox(Orvo::AABB({2, 2, 2}, {2, 2, 2}), 0xFF00FF00u, true);
    EXPECT_EQ(centre(), 0xFFFF0000u);
}

TEST_F(ObjektBoxesGlTest, WireframeLeavesTheFillModeAsItWas) {
    manager->createBoundingBoxMesh();
    for (uint32_t before : {uint32_t(gfx::FILL_SOLID), uint32_t(gfx::FILL_WIREFRAME)}) {
        SCOPED_TRACE(before);
        device->setRenderState(gfx::RS_FILLMODE, before);
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        manager->drawBoundingBox(Orvo::AABB({-1, -1, -1}, {1, 1, 1}), 0xFF00FF00u, false);
        EXPECT_EQ(device->getRenderState(gfx::RS_FILLMODE), before);
        // Only edges: some of them pass through the picture, the face between stays clear.
        std::vector<uint32_t> pixels;
        ASSERT_EQ(device->readPixels(*device->getBackBuffer(), pixels), gfx::RESULT_OK);
        const auto green = std::count(pixels.begin(), pixels.end(), 0xFF00FF00u);
        EXPECT_GT(green, 20);
        EXPECT_LT(green, long(pixels.size() / 4));
    }
}

TEST_F(ObjektBoxesGlTest, LostDeviceDropsTheBuffersAndResetRebuildsThem) {
    manager->createBoundingBoxMesh();
    D3DInterface::getInstance().onDeviceLost.emit();
    EXPECT_FALSE(manager->hasBoundingBoxMesh());
    // Without buffers a draw changes nothing at all.
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_CW);
    device->setRenderState(gfx::RS_LIGHTING, 0);
    device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    manager->drawBoundingBox(Orvo::AABB({-1, -1, -1}, {1, 1, 1}), 0xFFFF0000u, true);
    EXPECT_EQ(device->getRenderState(gfx::RS_CULLMODE), uint32_t(gfx::CULL_CW));
    EXPECT_EQ(device->getRenderState(gfx::RS_LIGHTING), 0u);
    EXPECT_EQ(centre(), 0xFF000000u);
    D3DInterface::getInstance().onDeviceReset.emit();
    EXPECT_TRUE(manager->hasBoundingBoxMesh());
    manager->drawBoundingBox(Orvo::AABB({-1, -1, -1}, {1, 1, 1}), 0xFFFF0000u, true);
    EXPECT_EQ(centre(), 0xFFFF0000u);
}

}  // namespace
