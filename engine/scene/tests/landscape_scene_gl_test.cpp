// The landscape test scene on a real device: data/test/landscape_scene.scn
// loads through the console into the registry and the scene graph (a
// generated, smoothed terrain with two texture layers of data/test and a
// road track flattened along the scene's path, a lake and a sky),
// is drawn and read back, saved below the user's folder with the save
// command, and loaded back as the same objects that draw the same picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/console_command.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/mesh_store.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_manager.h"
#include "engine/scene/height_map_objekt.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_meshes.h"
#include "engine/scene/sun_objekt.h"
#include "scene_gl_fixture.h"
#include "engine/scene/tests/user_folder_support.h"
#include "engine/scene/water_objekt.h"
#include "platform/gfx/device.h"
#include "platform/math/color.h"

namespace landscape_scene_gl_test {

using Orvo::BaseObjekt;
using Orvo::D3DInterface;
using platform::math::Vector3;
namespace gfx = platform::gfx;

constexpr uint32_t kGrey = 0xFF808080u;

std::wstring sourceFile(const std::string& name) {
    const char* source = std::getenv("ORVO_SOURCE_DIR");
    std::string path = std::string(source ? source : ".") + "/data/test/" + name;
    return std::wstring(path.begin(), path.end());
}

class LandscapeSceneGlTest : public scenetest::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        Orvo::CameraManager::resetForTests();
        // The engine's spline manager keeps the scene's road track.
        Orvo::OrvoEngine::getInstance();
        // The scene loader loads the scene's effects.
        loadShippedEffects(false);
        temp = std::filesystem::temp_directory_path() / ("landscape_scene_gl_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(temp);
        user = std::make_unique<scenetest::UserFolder>(temp);
        Orvo::MeshStore& store = *D3DInterface::getInstance().getMeshStore();
        for (const auto& [name, file] : {std::pair{L"Wasser", "water_plane.gltf"}, {L"Himmel", "sky_box.gltf"}}) {
            Orvo::StaticMesh* mesh = Orvo::StaticMesh::load(name, sourceFile(file));
            ASSERT_NE(mesh, nullptr) << file;
            store.addMesh(mesh);
            mesh->release();
        }
        // The terrain's layers, found by name: grass and rock.
        Orvo::XMLNode layers;
        ASSERT_TRUE(Orvo::loadConfigText(layers, L"<TEXTURES><TEXTUR2D NAME=\"Gras\"><FILE FILENAME=\"" +
                                                     sourceFile("terrain_grass.png") +
                                                     L"\"/></TEXTUR2D><TEXTUR2D NAME=\"Fels\"><FILE FILENAME=\"" +
                                                     sourceFile("terrain_rock.png") + L"\"/></TEXTUR2D></TEXTURES>"));
        Orvo::TextureManager::getInstance()->loadTextures(layers, Orvo::TextureSizeLimits());
        for (const wchar_t* name : {L"Gras", L"Fels"}) {
            Orvo::Texture2D* layer = nullptr;
            ASSERT_TRUE(Orvo::TextureManager::getInstance()->findTexture2D(name, layer));
        }
        graph = std::make_unique<Orvo::SceneGraph>();
        manager = std::make_unique<Orvo::ObjektManager>();
        manager->setSceneGraph(graph.get());
        graph->setObjektManager(manager.get());
        // Above the lake's southern shore, looking down on the hill; the
        // top rows see the sky above the horizon.
        camera = new Orvo::LookAtCamera(L"Landschaft");
        camera->setAspect(1.0f);
        camera->setFov(90.0);
        camera->setNearFar(0.5, 200.0);
        camera->setEyePosition({0, 9, -14});
        camera->setLookAt({0, 0, 0});
        Orvo::CameraManager::getInstance()->addCamera(camera);
        camera->release();
        run(L"CAM_setActiveCamera Landschaft");
    }

    void TearDown() override {
        manager.reset();
        graph.reset();
        user.reset();
        std::error_code ignored;
        std::filesystem::remove_all(temp, ignored);
        Orvo::CameraManager::resetForTests();
        SceneGlTest::TearDown();
    }

    std::wstring run(const std::wstring& text) {
        Orvo::TypedConsoleCommand line(text);
        Orvo::getConsoleCommandRegistry().run(line);
        return line.getResult();
    }

    std::vector<uint32_t> drawScene(const platform::math::Vector4& diffuse = {0, 0, 0, 1},
                                    const platform::math::Vector4& ambient = {1, 1, 1, 1}) {
        return scenetest::SceneGlTest::drawScene(*graph, *camera, kGrey, diffuse, ambient);
    }
    // Where a world point lands on the back buffer.
    uint32_t pixelAt(const std::vector<uint32_t>& pixels, const Vector3& world) {
        camera->refreshMatrices();
        const Vector3 p = platform::math::vec3TransformCoord(world, camera->getViewProjection());
        const float width = float(device->getBackBuffer()->width()), height = float(device->getBackBuffer()->height());
        const int x = int((p.x + 1.0f) * 0.5f * width), y = int((1.0f - p.y) * 0.5f * height);
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }

    std::string fileText(const std::string& name) {
        std::ifstream in(user->path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path temp;
    std::unique_ptr<scenetest::UserFolder> user;
    std::unique_ptr<Orvo::SceneGraph> graph;
    std::unique_ptr<Orvo::ObjektManager> manager;
    Orvo::LookAtCamera* camera = nullptr;
};

TEST_F(LandscapeSceneGlTest, LoadsDrawsSavesAndLoadsBackTheSame) {
    EXPECT_EQ(run(L"OBJ_LoadFile " + sourceFile("landscape_scene.scn") + L" 1"), L"3 Objekte geladen");
    auto* land = dynamic_cast<Orvo::HeightMapObjekt*>(manager->get(L"Land"));
    auto* lake = dynamic_cast<Orvo::WaterObjekt*>(manager->get(L"See"));
    auto* sky = dynamic_cast<Orvo::SunObjekt*>(manager->get(L"Himmel"));
    ASSERT_TRUE(land && lake && sky);
    for (BaseObjekt* object :
         {static_cast<BaseObjekt*>(land), static_cast<BaseObjekt*>(lake), static_cast<BaseObjekt*>(sky)})
        EXPECT_NE(object->getOctreeNode(), nullptr) << object->getName().size();

    // The terrain: a hill of height 4 in the middle, the smoothing took its
    // top down a little; the lake's plane lies above the waves.
    const Orvo::HeightMapTerrain& terrain = land->getTerrain();
    ASSERT_EQ(terrain.getGridSize(), 17u);
    ASSERT_TRUE(terrain.hasDeviceBuffers());
    EXPECT_GT(land->getHeight({0.5f, 0.5f}), 2.5f);
    EXPECT_LT(land->getHeight({0.5f, 0.5f}), 4.5f);
    EXPECT_LT(land->getHeight({0.05f, 0.05f}), 1.0f);
    // The road track: flat at height 2 along the path, two world units
    // (an eighth of the terrain) to each side.
    for (const float u : {0.25f, 0.5f, 0.75f})
        for (const float v : {0.25f, 0.3125f, 0.375f})
            EXPECT_NEAR(land->getHeight({u, v}), 2.0f, 1e-4f) << u << " " << v;
    EXPECT_GT(std::abs(land->getHeight({0.5f, 0.1875f}) - 2.0f), 0.01f) << "beside the track";
    EXPECT_EQ(lake->getReflectionPlane()->d, -1.21f);
    EXPECT_EQ(sky->skyType, Orvo::SunObjekt::SKY_CLOUDS);
    // The texture layers: rock on the hill, grass in the plain, weights
    // summing to one.
    Orvo::Texture2D* blend = terrain.getBlendMap();
    ASSERT_NE(blend, nullptr);
    ASSERT_EQ(terrain.getBlendSize(), 16u);
    platform::gfx::LockedRect rect;
    ASSERT_TRUE(blend->lockRect(0, rect, {0, 0, 16, 16}, 0));
    platform::math::Color hill, plain;
    EXPECT_TRUE(blend->getPixel(hill, 8, 8));
    EXPECT_TRUE(blend->getPixel(plain, 1, 1));
    blend->unlockRect(0);
    EXPECT_NEAR(hill.g, 1.0f, 1.0f / 255);
    EXPECT_NEAR(hill.r, 0.0f, 1.0f / 255);
    EXPECT_NEAR(plain.r, 1.0f, 1.0f / 255);
    EXPECT_NEAR(plain.g, 0.0f, 1.0f / 255);

    // Drawn through their effects under the ambient light of one: the hill
    // top shows its rock layer (a0 70 40), the lake its water colour
    // (ff3366cc, blended a little towards the fog colour where the eye looks
    // along it; no surface texture darkens it), the sky is cyan above the
    // horizon.
    const auto expectColour = [](uint32_t pixel, uint32_t rgb, const char* what) {
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((pixel >> shift) & 0xFF), int((rgb >> shift) & 0xFF), 0x18)
                << what << " " << std::hex << pixel;
    };
    const std::vector<uint32_t> first = drawScene();
    EXPECT_EQ(lake->getEffect()->getName(), L"RenderWaterHIGH");
    const uint32_t hillTop = pixelAt(first, {0, land->getHeight({0.5f, 0.5f}), 0});
    expectColour(hillTop, 0xA07040u, "rock on the hill");
    const uint32_t water = pixelAt(first, {-6, 1, -6});
    const int red = int((water >> 16) & 0xFF), green = int((water >> 8) & 0xFF), blue = int(water & 0xFF);
    EXPECT_GT(blue, green) << std::hex << water;
    EXPECT_GT(green, red) << std::hex << water;
    EXPECT_NEAR(red, 0x33, 0x30) << std::hex << water;
    EXPECT_NEAR(green, 0x66, 0x30) << std::hex << water;
    EXPECT_NEAR(blue, 0xCC, 0x30) << std::hex << water;
    EXPECT_EQ(first[2 * device->getBackBuffer()->width() + device->getBackBuffer()->width() / 2], 0xFF00FFFFu);
    EXPECT_GT(terrain.getDrawnIndexCount(), 0u);
    // The plain lies under the lake; the terrain drawn alone shows its grass
    // layer (30 a0 30) there.
    device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, kGrey, 1.0f, 0);
    EXPECT_TRUE(drawInPass(*land, *camera, 0, 3));
    const Vector3 plainPoint{-6.5f, land->getHeightAt({-6.5f, 0.0f, -6.5f}), -6.5f};
    expectColour(pixelAt(readBackBuffer(), plainPoint), 0x30A030u, "grass on the plain");
    // The sun straight above and no ambient light: the lake and the hill
    // face up, so they are lit as brightly as before (a surface whose normal
    // pointed down would turn black).
    const std::vector<uint32_t> sunlit = drawScene({1, 1, 1, 1}, {0, 0, 0, 1});
    const uint32_t litWater = pixelAt(sunlit, {-6, 1, -6});
    EXPECT_NEAR(int(litWater & 0xFF), blue, 0x20) << std::hex << litWater;
    const uint32_t litHill = pixelAt(sunlit, {0, land->getHeight({0.5f, 0.5f}), 0});
    expectColour(litHill, 0xA07040u, "the hill in the sun");

    // Saved with the console below the user's folder, removed, loaded back.
    std::vector<Vector3> heights;
    for (const Orvo::TerrainVertex& vertex : terrain.getVertices()) heights.push_back(vertex.position);
    EXPECT_EQ(run(L"OBJ_SaveObject landschaft.scn Land See Himmel"), L"\nObjekt gespeichert!");
    EXPECT_EQ(run(L"OBJ_Remove_Last_Loaded"), L"3 Objekte entfernt");
    EXPECT_EQ(manager->size(), 0u);
    EXPECT_EQ(run(L"OBJ_LoadFile " + user->engine("landschaft.scn") + L" 1"), L"3 Objekte geladen");
    land = dynamic_cast<Orvo::HeightMapObjekt*>(manager->get(L"Land"));
    lake = dynamic_cast<Orvo::WaterObjekt*>(manager->get(L"See"));
    sky = dynamic_cast<Orvo::SunObjekt*>(manager->get(L"Himmel"));
    ASSERT_TRUE(land && lake && sky);
    std::vector<Vector3> heightsBack;
    for (const Orvo::TerrainVertex& vertex : land->getTerrain().getVertices()) heightsBack.push_back(vertex.position);
    EXPECT_EQ(heightsBack, heights);
    EXPECT_EQ(lake->getReflectionPlane()->d, -1.21f);
    EXPECT_EQ(lake->fresnelFactor, 1.5f);
    EXPECT_EQ(sky->sunStrength, 60.0f);
    // The same picture, and saved again the same file.
    EXPECT_EQ(drawScene(), first);
    EXPECT_EQ(run(L"OBJ_SaveObject wieder.scn Land See Himmel"), L"\nObjekt gespeichert!");
    EXPECT_EQ(fileText("wieder.scn"), fileText("landschaft.scn"));
    EXPECT_FALSE(fileText("landschaft.scn").empty());
}

}  // namespace landscape_scene_gl_test
