// The cube-map pass on a device: six faces rendered around a point and read
// back, the faces drawn by named passes once per object of a name, nothing
// without a cube texture, and the targets following use and device resets.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/render/cube_map_pass.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "pass_scene_fixture.h"
#include "platform/gfx/texture.h"

namespace {

using Orvo::RenderPass;
using Orvo::RenderPassCubeMap;
using platform::math::Vector3;
namespace gfx = platform::gfx;

// A pass that notes the cameras it renders with instead of drawing.
class EyeNotingPass : public RenderPass {
public:
    EyeNotingPass(Orvo::XMLNode& node, Orvo::RenderManager* manager) : RenderPass(node, manager) {}
    void render(Orvo::Camera* camera) override {
        eyes.push_back(camera->getEyePosition());
        looks.push_back(camera->getLookAt());
    }
    std::vector<Vector3> eyes;
    std::vector<Vector3> looks;
};

class CubeMapPassGlTest : public rendertest::PassSceneTest {
protected:
    void SetUp() override {
        PassSceneTest::SetUp();
        if (HasFatalFailure()) return;
        cube = new Orvo::TextureCube();
        cube->setName(L"Umgebung");
        ASSERT_TRUE(cube->create(32, 1, Orvo::TEXUSAGE_RENDERTARGET, gfx::FMT_A8R8G8B8, Orvo::TEXPOOL_DEFAULT));
        Orvo::TextureManager::getInstance()->addTexture(cube);
        cube->release();
    }
    void TearDown() override {
        manager.reset();
        Orvo::TextureManager::resetForTests();
        PassSceneTest::TearDown();
    }

    // The texel at (x, y) of a face, as 0xAARRGGBB.
    uint32_t texel(int face, uint32_t x, uint32_t y) {
        gfx::LockedRect locked;
        const std::shared_ptr<gfx::Texture> texture = cube->getCubeTexture();
        EXPECT_EQ(texture->lockRect(gfx::CubeFace(face), 0, locked, nullptr, gfx::LOCK_READONLY), gfx::RESULT_OK);
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(locked.bits) + y * uint32_t(locked.pitch) + x * 4, 4);
        texture->unlockRect(gfx::CubeFace(face), 0);
        return value;
    }

    Orvo::TextureCube* cube = nullptr;
};

TEST_F(CubeMapPassGlTest, SixFacesSeeTheBoxesAlongTheirAxes) {
    // +X, -X, +Y, -Y, +Z, -Z.
    const uint32_t colours[6] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffff00u, 0xff00ffffu, 0xffff00ffu};
    const Vector3 places[6] = {{3, 0, 0}, {-3, 0, 0}, {0, 3, 0}, {0, -3, 0}, {0, 0, 3}, {0, 0, -3}};
    for (int i = 0; i < 6; ++i) block(L"Kiste" + std::to_wstring(i), colours[i], places[i]);
    auto* pass = this->pass<RenderPassCubeMap>(
        L"<RENDERPASS NAME=\"Umgebung\" TECHNIQUE=\"T_MASK\" CUBE_MAP=\"Umgebung\" Z_MIN=\"0.5\" Z_MAX=\"10\">"
        L"<CLEAR_PARAMS CLEAR=\"COLOR ZBUFFER\" CLEAR_COLOR=\"ff000000\"/></RENDERPASS>");
    ASSERT_EQ(pass->getCubeTexture(), cube);
    manager->setSceneGraph(graph.get());
    // Targets only while in use.
    EXPECT_FALSE(pass->areTargetsReady());
    pass->beginUse();
    ASSERT_TRUE(pass->areTargetsReady());
    EXPECT_EQ(pass->getCubeSize(), 32);

    const gfx::Viewport before = device->getViewport();
    const std::shared_ptr<gfx::Surface> target = device->getRenderTarget(0);
    device->beginScene();
    pass->render(camera);
    // The device's scene, target and viewport are as they were.
    EXPECT_TRUE(device->inScene());
    device->endScene();
    EXPECT_EQ(device->getRenderTarget(0), target);
    EXPECT_EQ(device->getViewport(), before);

    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        EXPECT_EQ(texel(face, 16, 16), colours[face]);
        // A box fills a fifth of the face; the corners keep the clear colour.
        EXPECT_EQ(texel(face, 1, 1), 0xff000000u);
        EXPECT_EQ(texel(face, 30, 30), 0xff000000u);
    }

    // Seen from elsewhere (a fixed point beyond the +Z box), that box is
    // behind it and the -Z box is far down the -Z face.
    Orvo::XMLNode moved;
    ASSERT_TRUE(Orvo::loadConfigText(
        moved,
        L"<RENDERPASS NAME=\"Punkt\" TECHNIQUE=\"T_MASK\" CUBE_MAP=\"Umgebung\" POSITION=\"0 0 6\">"
        L"<CLEAR_PARAMS CLEAR=\"COLOR ZBUFFER\" CLEAR_COLOR=\"ff000000\"/></RENDERPASS>"));
    RenderPassCubeMap fromPoint(moved, manager.get());
    fromPoint.setSceneGraph(graph.get());
    fromPoint.beginUse();
    fromPoint.render(camera);
    EXPECT_EQ(texel(5, 16, 16), colours[4]);
    EXPECT_EQ(texel(4, 16, 16), 0xff000000u);
    fromPoint.endUse();
}

TEST_F(CubeMapPassGlTest, FacesDrawAlikeWhateverCullModeTheDeviceHeld) {
    // A one-sided plane facing up below the point turns its front to it,
    // one above its back: whatever cull mode the device held, the -Y face
    // shows the lower plane and the +Y face the box beyond the upper one,
    // and the device's cull mode is left as it was.
    ASSERT_NO_FATAL_FAILURE(rendertest::addTestMeshes({{L"Platte", "ground_plane.gltf"}}));
    ASSERT_NE(block(L"Deckel", 0xffffffffu, {0, 1.5f, 0}, {4, 1, 4}, L"Platte"), nullptr);
    ASSERT_NE(block(L"Boden", 0xffffffffu, {0, -1.5f, 0}, {4, 1, 4}, L"Platte"), nullptr);
    block(L"Oben", 0xff0000ffu, {0, 3, 0});
    auto* pass = this->pass<RenderPassCubeMap>(
        L"<RENDERPASS NAME=\"Umgebung\" TECHNIQUE=\"T_MASK\" CUBE_MAP=\"Umgebung\" POSITION=\"0 0 0\" Z_MIN=\"0.5\" "
        L"Z_MAX=\"10\"><CLEAR_PARAMS CLEAR=\"COLOR ZBUFFER\" CLEAR_COLOR=\"ff000000\"/></RENDERPASS>");
    manager->setSceneGraph(graph.get());
    pass->beginUse();
    ASSERT_TRUE(pass->areTargetsReady());
    for (const gfx::Cull held : {gfx::CULL_NONE, gfx::CULL_CW, gfx::CULL_CCW}) {
        SCOPED_TRACE(held);
        device->setRenderState(gfx::RS_CULLMODE, held);
        pass->render(camera);
        EXPECT_EQ(device->getRenderState(gfx::RS_CULLMODE), uint32_t(held));
        EXPECT_EQ(texel(2, 16, 16), 0xff0000ffu);
        EXPECT_EQ(texel(2, 1, 1), 0xff000000u);
        EXPECT_EQ(texel(3, 16, 16), 0xffffffffu);
        EXPECT_EQ(texel(3, 1, 1), 0xffffffffu);
    }
}

TEST_F(CubeMapPassGlTest, NamedPassesDrawEachFaceOncePerObjectOfTheName) {
    block(L"Kugel", 0xffffffffu, {1, 2, 3});
    block(L"Kugel", 0xffffffffu, {-4, 0, 5}, {2, 2, 2});
    block(L"Andere", 0xffffffffu, {0, 0, 4});
    auto* faces = pass<EyeNotingPass>(L"<RENDERPASS NAME=\"Seiten\"/>");
    auto* pass = this->pass<RenderPassCubeMap>(
        L"<RENDERPASS NAME=\"Umgebung\" CUBE_MAP=\"Umgebung\" OBJEKT=\"Kugel\">"
        L"<RENDERPASSES>\"|Seiten|\"</RENDERPASSES></RENDERPASS>");
    manager->setSceneGraph(graph.get());
    pass->beginUse();
    EXPECT_EQ(faces->getUseCount(), 1);
    pass->render(camera);
    ASSERT_EQ(faces->eyes.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const Vector3 centre = i < 6 ? Vector3{1, 2, 3} : Vector3{-4, 0, 5};
        EXPECT_NEAR(faces->eyes[i].x, centre.x, 1e-5f);
        EXPECT_NEAR(faces->eyes[i].y, centre.y, 1e-5f);
        EXPECT_NEAR(faces->eyes[i].z, centre.z, 1e-5f);
        const Vector3 look = RenderPassCubeMap::faceLookAt(int(i % 6), centre);
        EXPECT_NEAR(faces->looks[i].y, look.y, 1e-3f);
    }
    // Out of use: the named pass is released and nothing is drawn.
    pass->endUse();
    EXPECT_EQ(faces->getUseCount(), 0);
    EXPECT_FALSE(pass->areTargetsReady());
    pass->render(camera);
    EXPECT_EQ(faces->eyes.size(), 12u);
}

TEST_F(CubeMapPassGlTest, PassesThatListEachOtherDoNotDrawWithoutEnd) {
    auto* faces = pass<EyeNotingPass>(L"<RENDERPASS NAME=\"Seiten\"/>");
    auto* first = this->pass<RenderPassCubeMap>(
        L"<RENDERPASS NAME=\"A\" CUBE_MAP=\"Umgebung\"><RENDERPASSES>\"|B|\"</RENDERPASSES></RENDERPASS>");
    auto* second = this->pass<RenderPassCubeMap>(
        L"<RENDERPASS NAME=\"B\" CUBE_MAP=\"Umgebung\" POSITION=\"0 5 0\">"
        L"<RENDERPASSES>\"|A|\" \"|B|\" \"|Seiten|\"</RENDERPASSES></RENDERPASS>");
    // B was not there yet when A looked: look again, as the manager does
    // once every pass exists.
    manager->setSceneGraph(graph.get());
    ASSERT_EQ(first->getSubPasses(), std::vector<RenderPass*>{second});
    // B lists neither itself nor A, which leads back to it.
    ASSERT_EQ(second->getSubPasses(), std::vector<RenderPass*>{faces});
    first->beginUse();
    ASSERT_TRUE(second->areTargetsReady());
    first->render(camera);
    // Each of A's faces has B draw its six.
    EXPECT_EQ(faces->eyes.size(), 36u);
    second->render(camera);
    EXPECT_EQ(faces->eyes.size(), 42u);
}

TEST_F(CubeMapPassGlTest, WithoutItsCubeTextureNothingIsMadeOrDrawn) {
    auto* faces = pass<EyeNotingPass>(L"<RENDERPASS NAME=\"Seiten\"/>");
    auto* pass = this->pass<RenderPassCubeMap>(
        L"<RENDERPASS NAME=\"Leer\" CUBE_MAP=\"Fehlt\"><RENDERPASSES>\"|Seiten|\"</RENDERPASSES></RENDERPASS>");
    manager->setSceneGraph(graph.get());
    pass->beginUse();
    EXPECT_EQ(pass->getCubeTexture(), nullptr);
    EXPECT_FALSE(pass->areTargetsReady());
    pass->render(camera);
    EXPECT_TRUE(faces->eyes.empty());
}

TEST_F(CubeMapPassGlTest, TargetsAreMadeAgainAfterADeviceReset) {
    block(L"Kiste", 0xffff0000u, {3, 0, 0});
    auto* pass = this->pass<RenderPassCubeMap>(
        L"<RENDERPASS NAME=\"Umgebung\" TECHNIQUE=\"T_MASK\" CUBE_MAP=\"Umgebung\">"
        L"<CLEAR_PARAMS CLEAR=\"COLOR ZBUFFER\" CLEAR_COLOR=\"ff000000\"/></RENDERPASS>");
    manager->setSceneGraph(graph.get());
    pass->beginUse();
    Orvo::D3DInterface::getInstance().onDeviceLost.emit();
    EXPECT_FALSE(pass->areTargetsReady());
    // Lost: the pass draws nothing rather than into a texture that is gone.
    pass->render(camera);
    loseAndResetDevice();
    ASSERT_TRUE(pass->areTargetsReady());
    pass->render(camera);
    EXPECT_EQ(texel(0, 16, 16), 0xffff0000u);
}

}  // namespace
