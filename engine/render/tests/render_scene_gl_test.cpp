// The render test scene (data/test/render_scene.scn) on a real device: a box
// on a ground plane beside a water surface, lit by a slanting sun. One frame
// draws it as a game would with the three kinds of pass together: the
// shadow pass draws ground and box with the sun's shadow map, the water pass
// mirrors them in the water, and a cube-map pass renders the six faces
// around a point above the box, where a mirror block shows them. The frame and the faces are compared with
// kept pictures in engine/render/tests/golden/; named checks on the same
// pictures make sure a kept picture cannot be regenerated wrong unnoticed.
//
// Regenerate after a deliberate change of the drawing with
//     ORVO_UPDATE_GOLDEN=1 build/engine/render/orvo_render_gl_test --gtest_filter='RenderSceneGl*'
// and look at the new pictures before committing them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/console_command.h"
#include "engine/core/xml_node.h"
#include "engine/render/cube_map_pass.h"
#include "engine/render/shadow_pass.h"
#include "engine/render/water_pass.h"
#include "engine/resources/tests/golden_image.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/mesh_store.h"
#include "engine/scene/camera.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_meshes.h"
#include "engine/scene/tests/scene_gl_fixture.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"

namespace render_scene_gl_test {

using platform::math::Vector3;
namespace gfx = platform::gfx;

constexpr uint32_t kSky = 0xFF808080u;
constexpr uint32_t kCubeClear = 0xFF000000u;
constexpr uint32_t kCubeEdge = 32;
const char* const kGoldenFolder = "engine/render/tests/golden";

int sceneRed(uint32_t c) { return int((c >> 16) & 0xFF); }
int sceneGreen(uint32_t c) { return int((c >> 8) & 0xFF); }
int sceneBlue(uint32_t c) { return int(c & 0xFF); }

class RenderSceneGlTest : public scenetest::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (HasFatalFailure()) return;
        loadShippedEffects(true);
        if (HasFatalFailure()) return;
        Orvo::MeshStore& store = *Orvo::D3DInterface::getInstance().getMeshStore();
        for (const auto& [name, file] : {std::pair{L"Boden", "ground_plane.gltf"},
                                         {L"Kiste", "green_block.gltf"},
                                         {L"See", "water_plane.gltf"},
                                         {L"Spiegel", "mirror_block.gltf"}}) {
            Orvo::StaticMesh* mesh = Orvo::StaticMesh::load(name, scenetest::testDataFile(file));
            ASSERT_NE(mesh, nullptr) << file;
            store.addMesh(mesh);
            mesh->release();
        }
        cube = new Orvo::TextureCube();
        cube->setName(L"Umgebung");
        ASSERT_TRUE(cube->create(kCubeEdge, 1, Orvo::TEXUSAGE_RENDERTARGET, gfx::FMT_A8R8G8B8, Orvo::TEXPOOL_DEFAULT));
        Orvo::TextureManager::getInstance()->addTexture(cube);
        cube->release();

        graph = std::make_unique<Orvo::SceneGraph>();
        manager = std::make_unique<Orvo::ObjektManager>();
        manager->setSceneGraph(graph.get());
        graph->setObjektManager(manager.get());
        Orvo::TypedConsoleCommand line(L"OBJ_LoadFile " + scenetest::testDataFile("render_scene.scn") + L" 1");
        Orvo::getConsoleCommandRegistry().run(line);
        ASSERT_EQ(line.getResult(), L"4 Objekte geladen");
        // The sun falls along +z and down at 45 degrees: the box's shadow
        // lies on the ground from z = 1 to z = 3 (x from -4 to -2). Half of
        // the light is ambient, so the box's faces away from the sun and
        // its image in the water still show green.
        graph->getSunLightSystem().setLight(platform::math::vec3Normalize({0, -1, 1}), {1, 1, 1, 1},
                                            {0.5f, 0.5f, 0.5f, 1});
        // From over the water, looking back at the box.
        camera = std::make_unique<Orvo::LookAtCamera>(L"Blick");
        camera->setAspect(1.0f);
        camera->setFov(60.0);
        camera->setNearFar(1.0, 60.0);
        camera->setEyePosition({10, 3, -3});
        camera->setLookAt({-2, 0, 0});
        camera->refreshMatrices();
    }

    void TearDown() override {
        passes.clear();
        manager.reset();
        graph.reset();
        camera.reset();
        Orvo::TextureManager::resetForTests();
        SceneGlTest::TearDown();
    }

    template <class Pass>
    Pass& makePass(const std::wstring& entry) {
        Orvo::XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, entry));
        auto pass = std::make_unique<Pass>(node, nullptr);
        Pass& made = *pass;
        passes.push_back(std::move(pass));
        made.setSceneGraph(graph.get());
        made.addRef();
        return made;
    }

    // One frame: the cube faces, then the back buffer cleared to the sky,
    // the shadowed ground and box and the water over them.
    std::vector<uint32_t> drawFrame() {
        auto& cubePass = makePass<Orvo::RenderPassCubeMap>(
            L"<RENDERPASS NAME=\"Umgebung\" TECHNIQUE=\"T_MASK\" CUBE_MAP=\"Umgebung\" POSITION=\"-3 3 0\" "
            L"Z_MIN=\"0.5\" Z_MAX=\"20\"><CLEAR_PARAMS CLEAR=\"COLOR ZBUFFER\" "
            L"CLEAR_COLOR=\"ff000000\"/></RENDERPASS>");
        auto& shadowPass = makePass<Orvo::RenderPassShadow>(
            L"<RENDERPASS NAME=\"Schatten\" TYPE=\"SHADOW\" SHADOW_QUALITY=\"MEDIUM\">"
            L"<PSSM LIGHTDIST=\"30\" ZMIN_OFFSET=\"0\" SPLITS=\"2\"></PSSM></RENDERPASS>");
        auto& waterPass =
            makePass<Orvo::RenderPassWater>(L"<RENDERPASS NAME=\"Oberflaeche\" QUALITY=\"LOW\"></RENDERPASS>");
        EXPECT_TRUE(cubePass.areTargetsReady());
        EXPECT_TRUE(shadowPass.hasTargets());
        EXPECT_TRUE(waterPass.areTargetsReady());

        camera->refreshMatrices();
        camera->apply();
        device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
        device->setRenderState(gfx::RS_ALPHABLENDENABLE, 0);
        device->beginScene();
        cubePass.render(camera.get());
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, kSky, 1.0f, 0);
        shadowPass.render(camera.get());
        waterPass.render(camera.get());
        device->endScene();
        return readBackBuffer();
    }

    // The six faces side by side (+X, -X, +Y, -Y, +Z, -Z), row 0 on top.
    resourcetest::Picture cubeStrip() {
        resourcetest::Picture strip{6 * kCubeEdge, kCubeEdge, std::vector<uint32_t>(6 * kCubeEdge * kCubeEdge)};
        const std::shared_ptr<gfx::Texture> texture = cube->getCubeTexture();
        for (int face = 0; face < 6; ++face) {
            gfx::LockedRect locked;
            EXPECT_EQ(texture->lockRect(gfx::CubeFace(face), 0, locked, nullptr, gfx::LOCK_READONLY), gfx::RESULT_OK);
            if (!locked.bits) continue;
            for (uint32_t y = 0; y < kCubeEdge; ++y)
                for (uint32_t x = 0; x < kCubeEdge; ++x) {
                    uint32_t value = 0;
                    std::memcpy(&value, static_cast<const uint8_t*>(locked.bits) + y * uint32_t(locked.pitch) + x * 4,
                                4);
                    strip.argb[size_t(y) * strip.width + uint32_t(face) * kCubeEdge + x] = value | 0xFF000000u;
                }
            texture->unlockRect(gfx::CubeFace(face), 0);
        }
        return strip;
    }

    uint32_t at(const std::vector<uint32_t>& pixels, const Vector3& world) {
        const platform::math::Vector2 p = screenOf(*camera, world);
        return pixels[size_t(int(p.y)) * size_t(width()) + size_t(int(p.x))];
    }

    std::unique_ptr<Orvo::SceneGraph> graph;
    std::unique_ptr<Orvo::ObjektManager> manager;
    std::unique_ptr<Orvo::LookAtCamera> camera;
    std::vector<std::unique_ptr<Orvo::RenderPass>> passes;
    Orvo::TextureCube* cube = nullptr;
};

TEST_F(RenderSceneGlTest, FrameAndCubeFacesMatchTheKeptPictures) {
    const std::vector<uint32_t> frame = drawFrame();
    const resourcetest::Picture strip = cubeStrip();

    // The shadow: the ground behind the box, seen from the sun, has the
    // ambient light only; open ground in front of the box has the sun too.
    const uint32_t shadowed = at(frame, {-3.0f, 0, 2.0f}), open = at(frame, {-3.0f, 0, -3.0f});
    EXPECT_NEAR(sceneBlue(shadowed), 128, 12) << std::hex << shadowed;
    EXPECT_GT(sceneBlue(open), 240) << std::hex << open;
    // The box is seen in the water where the camera looks at the mirror
    // image of its face towards the water; the far water shows no box.
    const uint32_t mirrored = at(frame, {-2.0f, -1.0f, 0}), plainWater = at(frame, {6.0f, 0, 3.5f});
    EXPECT_GT(sceneGreen(mirrored), sceneRed(mirrored) + 40) << std::hex << mirrored;
    EXPECT_GT(sceneGreen(mirrored), sceneBlue(mirrored) + 40) << std::hex << mirrored;
    EXPECT_FALSE(sceneGreen(plainWater) > sceneRed(plainWater) + 40 &&
                 sceneGreen(plainWater) > sceneBlue(plainWater) + 40)
        << std::hex << plainWater;
    EXPECT_NE(plainWater, kSky);
    // The cube faces in the objects' mask colours: the box right under the
    // point, nothing above it, the ground low on the -X face; the water
    // takes part in no cube pass.
    auto face = [&](int index, uint32_t x, uint32_t y) {
        return strip.argb[size_t(y) * strip.width + index * kCubeEdge + x];
    };
    EXPECT_EQ(face(3, 16, 16), 0xFFFF0000u);
    EXPECT_EQ(face(2, 16, 16), kCubeClear);
    EXPECT_EQ(face(1, 16, 30), 0xFF0000FFu);
    EXPECT_EQ(face(0, 28, 30), kCubeClear);
    // The mirror block, black of its own, shows the cube map: its face
    // turned down towards the camera mirrors the box below the point (red
    // in the -Y face), its face turned up the empty +Y face. Nothing else
    // in the frame is red, and without the map both faces would be black.
    const float half = 0.6f * std::sqrt(0.5f);
    const uint32_t mirrorLow = at(frame, {-3.0f + half, 3.0f - half, 0}),
                   mirrorHigh = at(frame, {-3.0f + half, 3.0f + half, 0});
    EXPECT_GT(sceneRed(mirrorLow), 200) << std::hex << mirrorLow;
    EXPECT_LT(sceneGreen(mirrorLow) + sceneBlue(mirrorLow), 40) << std::hex << mirrorLow;
    EXPECT_LT(sceneRed(mirrorHigh) + sceneGreen(mirrorHigh) + sceneBlue(mirrorHigh), 40) << std::hex << mirrorHigh;

    resourcetest::Picture picture =
        resourcetest::cropPicture(frame, uint32_t(width()), 0, 0, uint32_t(width()), uint32_t(height()));
    EXPECT_TRUE(resourcetest::matchesGolden("render_scene_frame", picture, 40, 12, kGoldenFolder));
    EXPECT_TRUE(resourcetest::matchesGolden("render_scene_cube", strip, 40, 12, kGoldenFolder));
}

}  // namespace render_scene_gl_test
