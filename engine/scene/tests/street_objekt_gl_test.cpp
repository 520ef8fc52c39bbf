// A street on a real device with the shipped "SceneMesh" effect: the road
// seen from above is drawn in its profile edge's colour where it runs and
// nowhere beside it, and comes back after a device reset.
#include <gtest/gtest.h>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/scene/objekt_manager.h"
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
    street->setLightParams({0, -1, 0}, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1});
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

}  // namespace
