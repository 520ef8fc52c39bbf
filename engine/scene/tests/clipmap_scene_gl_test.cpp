// The clipmap test scene of data/test loaded through the object manager's
// scene loader: the terrain, a road along the scene's path and a tree field
// standing on it and an arrangement of copies (posts along the path among
// them), each drawn headless and read back.
#include <gtest/gtest.h>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/baum_objekt.h"
#include "engine/scene/clipmap_objekt.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/street_objekt.h"
#include "engine/scene/tests/scene_gl_fixture.h"
#include "platform/math/color.h"

namespace {

class ClipmapSceneGlTest : public scenetest::SceneGlTest {};

TEST_F(ClipmapSceneGlTest, RoadTreesAndCopiesStandOnTheClipmapTerrain) {
    loadShippedEffects();
    auto* texture = new Orvo::Texture2D();
    platform::gfx::LockedRect locked;
    ASSERT_TRUE(texture->create(1, 1, 1, 0, platform::gfx::FMT_A8R8G8B8, platform::gfx::POOL_MANAGED));
    ASSERT_TRUE(texture->lockRect(0, locked, {0, 0, 1, 1}, 0));
    texture->setPixel(platform::math::Color(0.0f, 1.0f, 0.0f, 1.0f), 0, 0);
    texture->unlockRect(0);
    texture->setName(L"BAUM_GRUEN");
    Orvo::TextureManager::getInstance()->addTexture(texture, true);

    Orvo::XMLNode root;
    ASSERT_TRUE(Orvo::loadConfig(root, scenetest::testDataFile("clipmap_world.scn"), Orvo::CONFIG_SOURCE_FILE));
    // The scene's path is registered with the engine's spline manager.
    Orvo::OrvoEngine::getInstance();
    {
        Orvo::ObjektManager manager;
        const std::vector<Orvo::BaseObjekt*> loaded = manager.loadScene(root);
        ASSERT_EQ(loaded.size(), 4u + 8u)
            << "four objects, one instance, three posts along the path and four copies at trees";
        auto* terrain = dynamic_cast<Orvo::ClipmapObjekt*>(manager.get(L"Gelaende"));
        auto* road = dynamic_cast<Orvo::StreetObjekt*>(manager.get(L"Weg"));
        auto* trees = dynamic_cast<Orvo::BaumObjekt*>(manager.get(L"Wald"));
        ASSERT_TRUE(terrain && road && trees);
        ASSERT_EQ(trees->getAllTrees().size(), 16u);
        ASSERT_TRUE(road->hasBuffers());
        // The instance stands 2 above the flat ground; the copies at the
        // first four trees, in their order.
        EXPECT_EQ(*loaded[4]->getPosition(), platform::math::Vector3(40.0f, 2.0f, 40.0f));
        // The posts: the path's points on the terrain (x 51.2 to 204.8 at z
        // 192), a third of its length apart, 14 beside it.
        for (std::size_t k = 0; k < 3; ++k) {
            const platform::math::Vector3 post = *loaded[5 + k]->getPosition();
            EXPECT_NEAR(post.x, 51.2f + 51.2f * float(k), 1e-3f) << k;
            EXPECT_NEAR(post.y, 0.0f, 1e-4f) << k;
            EXPECT_NEAR(post.z, 206.0f, 1e-3f) << k;
        }
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(*loaded[8 + k]->getPosition(), trees->getAllTrees()[k].position) << k;

        Orvo::LookAtCamera camera(L"Blick");
        camera.setAspect(1.0f);
        camera.setNearFar(1.0, 2000.0);
        camera.setFov(90.0);
        camera.setUp({0, 1, 0});
        camera.setEyePosition({128, 40, -40});
        camera.setLookAt({128, 0, 192});
        auto draw = [&](Orvo::BaseObjekt& object) {
            object.calcCameraParams(camera, nullptr);
            object.selectTechnique(0, 0);
            object.setLightParams({0, 1, -1}, {1, 1, 1, 1}, {0.3f, 0.3f, 0.3f, 1});
            device->setRenderState(platform::gfx::RS_ZENABLE, 1);
            device->setRenderState(platform::gfx::RS_CULLMODE, platform::gfx::CULL_NONE);
            device->clear(0, nullptr, platform::gfx::CLEAR_TARGET | platform::gfx::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
            EXPECT_TRUE(drawInPass(object, camera));
        };
        draw(*terrain);
        EXPECT_NE(pixelAt(camera, {100.0f, 0.0f, 60.0f}) & 0xFFFFFFu, 0u) << "the ground";
        draw(*road);
        const uint32_t onRoad = pixelAt(camera, {128.0f, 0.5f, 192.0f});
        EXPECT_GT((onRoad >> 16) & 0xFF, 0x40u) << std::hex << onRoad;
        EXPECT_EQ(pixelAt(camera, {128.0f, 0.5f, 100.0f}) & 0xFFFFFFu, 0u) << "nothing off the road";
        draw(*trees);
        // The tree at (128, 0, 64), straight ahead of the camera.
        ASSERT_GT(trees->getAllTrees().size(), 9u);
        const Orvo::BaumObjekt::Tree near = trees->getAllTrees()[9];
        EXPECT_EQ(near.position, platform::math::Vector3(128.0f, 0.0f, 64.0f));
        const uint32_t onTree = pixelAt(camera, near.position + platform::math::Vector3(0.0f, 10.0f, 0.0f));
        EXPECT_GT((onTree >> 8) & 0xFF, 0x40u) << std::hex << onTree;
        manager.clear();
    }
}

}  // namespace
