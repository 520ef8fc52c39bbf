// The clipmap terrain on a real device with the shipped "Clipmap" effect of
// the built archive: every level drawn through the instancing path closes
// the view from above without a gap wherever the viewer stands, the vertex
// program lifts the ground by the level textures' heights, the geometry
// goes with a lost device and comes back with the reset, copies make their
// own textures and give them back, and the test scene
// data/test/clipmap_scene.scn loads through the registry and draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/camera.h"
#include "engine/scene/clipmap_geometry.h"
#include "engine/scene/clipmap_objekt.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/tests/scene_gl_fixture.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/os/text.h"

namespace {

using Orvo::ClipmapObjekt;
using Orvo::D3DInterface;
namespace gfx = platform::gfx;

constexpr uint32_t kBlack = 0xFF000000u;

class ClipmapGlTest : public scenetest::SceneGlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(scenetest::SceneGlTest::SetUp());
        // The shipped effects, from the built archive; the "Clipmap" bundle
        // is among the game's.
        ASSERT_NO_FATAL_FAILURE(loadShippedEffects(false));
        ASSERT_TRUE(messageBoxes.empty()) << platform::os::wideToUtf8(messageBoxes[0]);
        camera = new Orvo::LookAtCamera(L"Blick");
        camera->setAspect(float(width()) / float(height()));
        camera->setNearFar(1.0, 2000.0);
    }

    void TearDown() override {
        if (clipmap) clipmap->release();
        if (camera) camera->release();
        scenetest::SceneGlTest::TearDown();
        Orvo::resetFileSystem();
    }

    // The number of pixels of the back buffer.
    uint32_t area() const { return uint32_t(width()) * uint32_t(height()); }
    // The pixel at a fraction of the picture's width and height.
    uint32_t at(const std::vector<uint32_t>& pixels, float x, float y) const {
        return pixels[size_t(y * float(height())) * size_t(width()) + size_t(x * float(width()))];
    }

    // A terrain of 256 x 256 world units from the origin, one finest unit a
    // world unit (S = 256), 63 points per level, 5 levels; extra keys for
    // CLIPMAP_DATA and its children.
    void makeClipmap(const std::wstring& heights, float heightScale) {
        Orvo::XMLNode node;
        ASSERT_TRUE(Orvo::loadConfigText(node,
                                         L"<OBJEKT NAME=\"Land\" TYPE=\"CLIPMAP\"><BASE_DATA EFFECT=\"Clipmap\">"
                                         L"<SCALE X=\"256\" Y=\"" +
                                             std::to_wstring(heightScale) +
                                             L"\" Z=\"256\"></SCALE></BASE_DATA>"
                                             L"<CLIPMAP_DATA SIZE_TEX=\"256\" SIZE_CENTER=\"64\" ANZ_LAYERS=\"5\">" +
                                             heights + L"</CLIPMAP_DATA></OBJEKT>"));
        clipmap = new ClipmapObjekt(node, nullptr);
        clipmap->build(0);
        ASSERT_NE(clipmap->getGeometry(), nullptr);
        clipmap->selectTechnique(0, 0);
        ASSERT_NE(clipmap->effect, nullptr);
        ASSERT_NE(clipmap->effect->getD3DXEffect(), nullptr);
    }

    // The camera hook, then the object drawn in the "Render" pass; the
    // picture read back.
    std::vector<uint32_t> drawn() {
        clipmap->calcCameraParams(*camera, nullptr);
        device->setRenderState(gfx::RS_ZENABLE, 1);
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, kBlack, 1.0f, 0);
        gfx::Effect* fx = clipmap->effect->getD3DXEffect();
        EXPECT_EQ(fx->setTechnique(fx->getTechniqueByName("Render")), gfx::RESULT_OK);
        uint32_t passes = 0;
        EXPECT_EQ(fx->begin(passes, 0), gfx::RESULT_OK);
        EXPECT_EQ(passes, 1u);
        fx->beginPass(0);
        clipmap->draw(camera);
        fx->endPass();
        fx->end();
        return readBackBuffer();
    }

    Orvo::LookAtCamera* camera = nullptr;
    ClipmapObjekt* clipmap = nullptr;
};

uint32_t countOf(const std::vector<uint32_t>& pixels, uint32_t colour) {
    uint32_t count = 0;
    for (uint32_t p : pixels) count += (p | 0xFF000000u) == colour;
    return count;
}

// Flat ground seen from straight above spans the finest three levels; lit
// from above it is white wherever a triangle lies. Any block, fix-up or trim
// missing from its place leaves the black background.
TEST_F(ClipmapGlTest, LevelsCloseTheGroundWithoutGapsWhereverTheViewerStands) {
    makeClipmap(L"", 1.0f);
    camera->setFov(90.0);
    const float viewers[][2] = {{128, 128}, {131, 127}, {90, 170}, {141.5f, 93.2f}, {300, -40}};
    for (const auto& viewer : viewers) {
        SCOPED_TRACE(testing::Message() << viewer[0] << ", " << viewer[1]);
        camera->setUp({0, 0, 1});
        camera->setEyePosition({viewer[0], 100, viewer[1]});
        camera->setLookAt({viewer[0], 0, viewer[1]});
        const std::vector<uint32_t> pixels = drawn();
        ASSERT_EQ(pixels.size(), area());
        EXPECT_EQ(countOf(pixels, 0xFFFFFFFFu), area()) << "pixels not covered: " << countOf(pixels, kBlack);
    }
    EXPECT_GE(clipmap->getGeometryUpdates(), 5u);
}

// Every pass technique finds its permutation in the "Clipmap" bundle, so
// depth, shadow and mask passes draw the terrain too: the depth pass writes
// z / w into red alone, the mask pass the mask colour, and the geometry
// draws with whatever was chosen.
TEST_F(ClipmapGlTest, EveryPassTechniqueHasAPermutationThatDraws) {
    makeClipmap(L"", 1.0f);
    camera->setFov(90.0);
    camera->setUp({0, 0, 1});
    camera->setEyePosition({128, 100, 128});
    camera->setLookAt({128, 0, 128});
    for (int32_t pass = 0; pass <= 11; ++pass) {
        clipmap->selectTechnique(pass, 2);
        ASSERT_NE(clipmap->effect, nullptr) << pass;
        EXPECT_EQ(clipmap->effect->getName(), Orvo::permutationForPass(pass, 2)) << pass;
        EXPECT_NE(clipmap->effect->getD3DXEffect(), nullptr) << pass;
        EXPECT_EQ(clipmap->getGeometry()->effect, clipmap->effect) << pass;
    }
    clipmap->selectTechnique(1, 0);
    std::vector<uint32_t> pixels = drawn();
    uint32_t depthOnly = 0;
    for (uint32_t p : pixels) depthOnly += (p & 0xFFFFu) == 0 && (p & 0xFF0000u) != 0;
    EXPECT_EQ(depthOnly, area()) << "z / w in red, nothing else";
    clipmap->selectTechnique(7, 0);
    clipmap->setMaskColor(1.0f, 0.0f, 1.0f, 1.0f);
    pixels = drawn();
    EXPECT_EQ(countOf(pixels, 0xFFFF00FFu), area());
}

// A cone 64 units high in the middle of the terrain, seen from the side at
// a height of 10: above the horizon only the cone shows, in the middle of
// the picture; flat ground shows nothing there.
TEST_F(ClipmapGlTest, HeightsFromTheLevelTexturesLiftTheGround) {
    const std::wstring cone =
        L"<HEIGHTMAP TYPE=\"DIST\" CENTER=\"0.5 0.5\" FALLOFF=\"0.25 0\" VALUE=\"0 1\"></HEIGHTMAP>";
    for (const bool hill : {true, false}) {
        SCOPED_TRACE(hill);
        makeClipmap(hill ? cone : L"", 64.0f);
        camera->setFov(60.0);
        camera->setEyePosition({128, 10, -60});
        camera->setLookAt({128, 10, 128});
        const std::vector<uint32_t> pixels = drawn();
        ASSERT_EQ(pixels.size(), area());
        // The cone's top, 54 above the eye at 188 away, lies a quarter of
        // the picture above the middle; its flanks fall away to the sides.
        EXPECT_EQ(at(pixels, 0.5f, 0.375f) != kBlack, hill);
        EXPECT_EQ(at(pixels, 0.5f, 0.45f) != kBlack, hill);
        EXPECT_EQ(at(pixels, 0.05f, 0.375f), kBlack);
        EXPECT_EQ(at(pixels, 0.95f, 0.375f), kBlack);
        EXPECT_EQ(at(pixels, 0.5f, 0.06f), kBlack);
        // Below the horizon the ground is there either way.
        EXPECT_NE(at(pixels, 0.5f, 0.8f), kBlack);
        EXPECT_NE(at(pixels, 0.05f, 0.8f), kBlack);
        clipmap->release();
        clipmap = nullptr;
    }
}

TEST_F(ClipmapGlTest, GeometryGoesWithALostDeviceAndComesBackWithTheReset) {
    makeClipmap(L"", 1.0f);
    camera->setFov(90.0);
    camera->setUp({0, 0, 1});
    camera->setEyePosition({128, 100, 128});
    camera->setLookAt({128, 0, 128});
    EXPECT_EQ(countOf(drawn(), 0xFFFFFFFFu), area());
    D3DInterface::getInstance().onDeviceLost.emit();
    EXPECT_EQ(clipmap->getGeometry(), nullptr);
    EXPECT_EQ(countOf(drawn(), kBlack), area());
    D3DInterface::getInstance().onDeviceReset.emit();
    ASSERT_NE(clipmap->getGeometry(), nullptr);
    clipmap->selectTechnique(0, 0);
    EXPECT_EQ(countOf(drawn(), 0xFFFFFFFFu), area());
}

// The terrain holds one reference on its blend map and on its white colour
// map; a copy makes its own, and each is given back when its terrain goes.
TEST_F(ClipmapGlTest, CopiesMakeTheirOwnTexturesAndEveryTerrainGivesItsBack) {
    makeClipmap(L"", 1.0f);
    const Orvo::Ref<Orvo::Texture2D> blend(clipmap->getBlendMap());
    const Orvo::Ref<Orvo::Texture2D> white(clipmap->textures.colourMap);
    ASSERT_TRUE(blend);
    ASSERT_TRUE(white);
    EXPECT_EQ(blend->getRefCount(), 2);
    EXPECT_EQ(white->getRefCount(), 2);
    auto* copy = static_cast<ClipmapObjekt*>(clipmap->clone());
    const Orvo::Ref<Orvo::Texture2D> copyBlend(copy->getBlendMap());
    const Orvo::Ref<Orvo::Texture2D> copyWhite(copy->textures.colourMap);
    ASSERT_TRUE(copyBlend);
    ASSERT_TRUE(copyWhite);
    EXPECT_NE(copyBlend, blend);
    EXPECT_NE(copyWhite, white);
    EXPECT_EQ(blend->getRefCount(), 2);
    EXPECT_EQ(white->getRefCount(), 2);
    copy->release();
    EXPECT_EQ(copyBlend->getRefCount(), 1);
    EXPECT_EQ(copyWhite->getRefCount(), 1);
    clipmap->release();
    clipmap = nullptr;
    EXPECT_EQ(blend->getRefCount(), 1);
    EXPECT_EQ(white->getRefCount(), 1);
}

// The shipped test scene: loaded from the archive into the registry and
// the scene graph, built, and drawn as a render pass would (camera hook,
// technique, the effect's pass around the draw).
TEST_F(ClipmapGlTest, TestSceneLoadsThroughTheRegistryAndDraws) {
    Orvo::SceneGraph graph;
    Orvo::ObjektManager manager;
    manager.setSceneGraph(&graph);
    graph.setObjektManager(&manager);
    Orvo::XMLNode root;
    ASSERT_TRUE(Orvo::loadConfig(root, L"data\\test\\clipmap_scene.scn", Orvo::CONFIG_SOURCE_FILE));
    const std::vector<Orvo::BaseObjekt*> loaded = manager.loadScene(root);
    ASSERT_EQ(loaded.size(), 1u);
    auto* terrain = dynamic_cast<ClipmapObjekt*>(manager.get(L"Gelaende"));
    ASSERT_NE(terrain, nullptr);
    ASSERT_NE(terrain->getGeometry(), nullptr);
    // The hill's top: 0.8 of 40 on noise of up to 4.
    const float top = terrain->getHeightAt({0, 0, 0});
    EXPECT_GE(top, 32.0f);
    EXPECT_LE(top, 36.0f);
    auto drawGraph = [&]() -> std::vector<uint32_t> {
        camera->refreshMatrices();
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, kBlack, 1.0f, 0);
        std::vector<Orvo::BaseObjekt*> list;
        graph.getRenderList(*camera, list, nullptr, true);
        EXPECT_EQ(list.size(), 1u);
        Orvo::SceneGraph::calcCameraParams(*camera, list, nullptr);
        for (Orvo::BaseObjekt* object : list) {
            object->selectTechnique(0, 0);
            if (!object->getEffect()) {
                ADD_FAILURE() << "no effect";
                continue;
            }
            gfx::Effect* fx = object->getEffect()->getD3DXEffect();
            uint32_t passes = 0;
            fx->begin(passes, 0);
            fx->beginPass(0);
            object->draw(camera);
            fx->endPass();
            fx->end();
        }
        return readBackBuffer();
    };
    // From above the whole picture is ground.
    camera->setFov(90.0);
    camera->setUp({0, 0, 1});
    camera->setEyePosition({0, 150, 0});
    camera->setLookAt({0, 0, 0});
    EXPECT_EQ(countOf(drawGraph(), kBlack), 0u);
    // From 150 south at a height of 20 the hill rises over the horizon in
    // the middle of the picture, not at its sides.
    camera->setFov(60.0);
    camera->setUp({0, 1, 0});
    camera->setEyePosition({0, 20, -150});
    camera->setLookAt({0, 20, 0});
    const std::vector<uint32_t> side = drawGraph();
    EXPECT_NE(at(side, 0.5f, 0.45f), kBlack);
    EXPECT_EQ(at(side, 0.05f, 0.45f), kBlack);
    EXPECT_EQ(at(side, 0.5f, 0.05f), kBlack);
    EXPECT_NE(at(side, 0.5f, 0.9f), kBlack);
}

}  // namespace
