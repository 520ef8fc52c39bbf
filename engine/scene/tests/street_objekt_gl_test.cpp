// A street on a real device with the shipped "SceneMesh" effect: the road
// seen from above is drawn in its profile edge's colour where it runs and
// nowhere beside it, and comes back after a device reset. A road that pulls
// a height-map terrain to itself leaves the terrain's layer weights worked
// out for the ground as it then lies.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/scene/height_map_objekt.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/parameter.h"
#include "engine/scene/street_objekt.h"
#include "engine/scene/tests/scene_gl_fixture.h"

namespace {

class StreetObjektGlTest : public scenetest::SceneGlTest {};

TEST_F(StreetObjektGlTest, TheRoadIsDrawnInItsEdgeColourWhereItRuns) {
    loadShippedEffects();
    Orvo::XMLNode node;
    // A road 8 wide along x from 0 to 60, red on top; the closing edge
    // beneath it (facing down, lit only by the ambient light) is left out.
    ASSERT_TRUE(Orvo::loadConfigText(
        node,
        L"<OBJEKT NAME=\"Weg\" TYPE=\"STREET\"><BASE_DATA EFFECT=\"SceneMesh\"></BASE_DATA>"
        L"<STREET_DATA DRAW_LAST_SEGMENT=\"0\"><STREET_PROFIL><SEGMENT X=\"-4\" COLOR=\"FFFF0000\" "
        L"SPECULAR_AMOUNT=\"0\"/><SEGMENT X=\"4\" COLOR=\"FFFF0000\" SPECULAR_AMOUNT=\"0\"/>"
        L"</STREET_PROFIL><STREET_SPLINE DIST_INTERPOL=\"5\"><CONTROLLPOINT X=\"0\" Z=\"0\"/>"
        L"<CONTROLLPOINT X=\"30\" Z=\"0\"/><CONTROLLPOINT X=\"60\" Z=\"0\"/></STREET_SPLINE></STREET_DATA>"
        L"</OBJEKT>"));
    Orvo::ObjektManager manager;
    auto* street = new Orvo::StreetObjekt(node, &manager);
    street->build(0);
    street->build(1);
    ASSERT_TRUE(street->hasBuffers());
    Orvo::LookAtCamera camera(L"Blick");
    camera.setAspect(1.0f);
    camera.setNearFar(1.0, 1000.0);
    camera.setFov(90.0);
    camera.setUp({0, 0, 1});
    camera.setEyePosition({30, 40, 0});
    camera.setLookAt({30, 0, 0});
    street->calcCameraParams(camera, nullptr);
    street->selectTechnique(0, 0);
    street->setLightParams({0, 1, 0}, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1});
    auto drawn = [&]() {
        device->setRenderState(platform::gfx::RS_ZENABLE, 1);
        device->setRenderState(platform::gfx::RS_CULLMODE, platform::gfx::CULL_NONE);
        device->clear(0, nullptr, platform::gfx::CLEAR_TARGET | platform::gfx::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        EXPECT_TRUE(drawInPass(*street, camera));
    };
    drawn();
    for (float x : {20.0f, 30.0f, 40.0f}) {
        const uint32_t road = pixelAt(camera, {x, 0.0f, 0.0f});
        EXPECT_GT((road >> 16) & 0xFF, 0x80u) << "road at x = " << x << ": " << std::hex << road;
        EXPECT_LT(road & 0xFFFFu, 0x2020u) << std::hex << road;
    }
    EXPECT_EQ(pixelAt(camera, {30.0f, 0.0f, 15.0f}) & 0xFFFFFFu, 0u) << "nothing beside the road";
    loseAndResetDevice();
    ASSERT_TRUE(street->hasBuffers());
    drawn();
    EXPECT_GT((pixelAt(camera, {30.0f, 0.0f, 0.0f}) >> 16) & 0xFF, 0x80u);
    street->release();
}

// Flat ground at height 0, 16 x 16 units, named "Boden", with the given
// layer trees, and a road at height 3 across it that pulls the ground
// within 3 units up to itself.
class RoadOverGround {
public:
    explicit RoadOverGround(const std::wstring& layers) {
        Orvo::XMLNode landNode;
        EXPECT_TRUE(Orvo::loadConfigText(
            landNode,
            L"<OBJEKT NAME=\"Boden\" TYPE=\"HEIGHTMAP\"><BASE_DATA><SCALE X=\"16\" Y=\"1\" Z=\"16\"/>"
            L"</BASE_DATA><HEIGHTMAP_DATA SIZE=\"8\"><TEX_PARAMETER>" +
                layers + L"</TEX_PARAMETER></HEIGHTMAP_DATA></OBJEKT>"));
        land = new Orvo::HeightMapObjekt(landNode, &manager);
        EXPECT_TRUE(manager.add(land, true));
        Orvo::setParameterTerrainLookup(
            [this](const std::wstring& name) -> Orvo::HeightMap* { return name == L"Boden" ? land : nullptr; });
        land->build(0);
        blend = land->getTerrain().getBlendMap();
        size = land->getTerrain().getBlendSize();
    }
    ~RoadOverGround() {
        if (road) road->release();
        Orvo::setParameterTerrainLookup({});
    }
    void buildRoad() {
        Orvo::XMLNode roadNode;
        ASSERT_TRUE(Orvo::loadConfigText(
            roadNode,
            L"<OBJEKT NAME=\"Damm\" TYPE=\"STREET\"><STREET_DATA><STREET_PROFIL><SEGMENT X=\"-1\"/><SEGMENT X=\"1\"/>"
            L"</STREET_PROFIL><STREET_SPLINE TERRAIN=\"Boden\" CHANGE_RADIUS=\"3\" CHANGE_FALLOFF=\"1\">"
            L"<DEFAULT>\"|CHANGE|\"</DEFAULT><CONTROLLPOINT X=\"-6\" Y=\"3\" Z=\"0\"/>"
            L"<CONTROLLPOINT X=\"0\" Y=\"3\" Z=\"0\"/><CONTROLLPOINT X=\"6\" Y=\"3\" Z=\"0\"/></STREET_SPLINE>"
            L"</STREET_DATA></OBJEKT>"));
        road = new Orvo::StreetObjekt(roadNode, &manager);
        road->build(0);
        road->build(1);
    }
    // The blend texel under a world point, and its uv.
    std::pair<uint32_t, uint32_t> texelUnder(const platform::math::Vector3& point) const {
        platform::math::Vector2 uv;
        land->toGridCoords(uv, point);
        return {uint32_t(uv.x * float(size)), uint32_t(uv.y * float(size))};
    }
    platform::math::Vector2 uvOf(std::pair<uint32_t, uint32_t> texel) const {
        return {float(texel.first) / float(size), float(texel.second) / float(size)};
    }
    std::vector<platform::math::Color> texels() const {
        std::vector<platform::math::Color> out(size_t(size) * size, platform::math::Color(-1, -1, -1, -1));
        platform::gfx::LockedRect rect;
        EXPECT_TRUE(blend->lockRect(0, rect, {0, 0, int32_t(size), int32_t(size)}, 0));
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x) EXPECT_TRUE(blend->getPixel(out[size_t(y) * size + x], x, y));
        blend->unlockRect(0);
        return out;
    }
    platform::math::Color layers(std::pair<uint32_t, uint32_t> texel) const {
        return texels()[size_t(texel.second) * size + texel.first];
    }

    Orvo::ObjektManager manager;
    Orvo::HeightMapObjekt* land = nullptr;
    Orvo::StreetObjekt* road = nullptr;
    Orvo::Texture2D* blend = nullptr;
    uint32_t size = 0;
};

constexpr float kTexelStep = 1.0f / 255;

TEST_F(StreetObjektGlTest, ARoadThatMovesTheGroundWeighsTheTerrainsLayersAgain) {
    // The first layer everywhere, the second over it where the ground
    // stands between 2 and 6 high, so nowhere yet.
    RoadOverGround ground(
        L"<PARAMETER LAYER_ID=\"0\" TYPE=\"STATIC\" VALUE=\"1\"/><PARAMETER LAYER_ID=\"1\" TYPE=\"HEIGHT\" "
        L"HEIGHTMAP=\"Boden\" MIN=\"2\" MAX=\"6\"/>");
    ASSERT_NE(ground.blend, nullptr);
    // The texel under the road's middle, at (0, y, 0).
    const auto middle = ground.texelUnder({0, 0, 0});
    ASSERT_NEAR(ground.land->getHeight(ground.uvOf(middle)), 0.0f, 1e-4f);
    ASSERT_NEAR(ground.layers(middle).r, 1.0f, kTexelStep);
    ASSERT_NEAR(ground.layers(middle).g, 0.0f, kTexelStep);

    ground.buildRoad();
    ASSERT_NEAR(ground.land->getHeight(ground.uvOf(middle)), 3.0f, 1e-4f) << "the ground under the road was raised";
    const platform::math::Color raised = ground.layers(middle);
    EXPECT_NEAR(raised.g, 1.0f, kTexelStep) << "the raised ground takes the second layer";
    EXPECT_NEAR(raised.r, 0.0f, kTexelStep);
}

// Ground without a tree for its first layer: the build gives every texel
// without any weight to the first layer. The road's refill starts from
// cleared weights and ends with weights that add up to 1, as the build
// does: under the road, halfway into the second layer's band edge, the
// second layer holds the ground alone; away from it the first layer stays.
TEST_F(StreetObjektGlTest, TheRoadsRefillGivesTheWeightsTheTerrainsOwnBuildGives) {
    RoadOverGround ground(
        L"<PARAMETER LAYER_ID=\"1\" TYPE=\"HEIGHT\" HEIGHTMAP=\"Boden\" MIN=\"2\" MAX=\"6\" TRANSITION=\"2\"/>");
    ASSERT_NE(ground.blend, nullptr);
    const auto middle = ground.texelUnder({0, 0, 0}), away = ground.texelUnder({0, 0, 7});
    for (const auto& texel : {middle, away}) {
        ASSERT_NEAR(ground.layers(texel).r, 1.0f, kTexelStep);
        ASSERT_NEAR(ground.layers(texel).g, 0.0f, kTexelStep);
    }

    ground.buildRoad();
    ASSERT_NEAR(ground.land->getHeight(ground.uvOf(middle)), 3.0f, 1e-4f);
    ASSERT_NEAR(ground.land->getHeight(ground.uvOf(away)), 0.0f, 1e-4f);
    const platform::math::Color underRoad = ground.layers(middle), aside = ground.layers(away);
    EXPECT_NEAR(underRoad.r, 0.0f, kTexelStep) << "nothing of the first layer's weight is left under the road";
    EXPECT_NEAR(underRoad.g, 1.0f, kTexelStep);
    EXPECT_NEAR(aside.r, 1.0f, kTexelStep) << "the ground beside the road keeps its layer";
    EXPECT_NEAR(aside.g, 0.0f, kTexelStep);
    // Every texel as the terrain's own build gives it for the ground as it
    // now lies.
    const std::vector<platform::math::Color> afterRoad = ground.texels();
    ground.land->build(0);
    const std::vector<platform::math::Color> rebuilt = ground.texels();
    for (size_t i = 0; i < rebuilt.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(afterRoad[i].r, rebuilt[i].r, kTexelStep);
        EXPECT_NEAR(afterRoad[i].g, rebuilt[i].g, kTexelStep);
        EXPECT_NEAR(afterRoad[i].b, rebuilt[i].b, kTexelStep);
        EXPECT_NEAR(afterRoad[i].a, rebuilt[i].a, kTexelStep);
    }
}

}  // namespace
