// A tree field on a real device with the shipped "Trees" effect: a field of
// more trees than one batch holds is drawn in batches and read back, each
// tree standing on the terrain with its texture, nothing above the trees,
// and the billboard buffers go with a lost device and come back with the
// reset.
#include <gtest/gtest.h>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/scene/baum_objekt.h"
#include "engine/scene/height_map.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/tests/scene_gl_fixture.h"
#include "platform/math/color.h"

namespace {

using Orvo::BaumObjekt;
using platform::math::Vector2;
using platform::math::Vector3;

// Flat ground at y = 0 over (0..100, 0..100).
class FlatGround : public Orvo::BaseObjekt, public Orvo::HeightMap {
public:
    // The name is what TERRAINNAME in the tree description refers to, so the two must stay the
    // same.
    FlatGround() : BaseObjekt(L"Boden") {}
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
    void setHeightAt(const Vector3&) override {}
    void setHeight(const Vector2&, const double&) override {}
    void adaptHeights(const Vector3&, double, float) override {}
    void addHill(const Vector2&, const Vector2&, double) override {}
    void addHeight(const Vector2&, const double&) override {}
    float getHeight(const Vector2&) override { return 0.0f; }
    float getHeightAt(const Vector3&) override { return 0.0f; }
    // Maps 0..1 to 0..100 on x and z. It is the inverse of toGridCoords, so x = 45 and u = 0.45
    // belong together; a change of the field size must touch both.
    Vector3& getSurfacePoint(Vector3& out, const Vector2& uv) override {
        out = {100.0f * uv.x, 0.0f, 100.0f * uv.y};
        return out;
    }
    void toGridCoords(Vector2& out, const Vector3& p) override { out = {p.x / 100.0f, p.z / 100.0f}; }
    void getNormal(Vector3& out, const Vector2&, bool) override { out = {0, 1, 0}; }
    void getNormalAt(Vector3& out, const Vector3&, bool) override { out = {0, 1, 0}; }
    void lockBlendMap() override {}
    void applyChanges() override {}
};

// Prepares a green texture, the ground and a camera on a real device; the test itself creates the
// trees.
class BaumObjektGlTest : public scenetest::SceneGlTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the effects and the texture need its device.
        SceneGlTest::SetUp();
        loadShippedEffects();
        auto* texture = new Orvo::Texture2D();
        platform::gfx::LockedRect locked;
        ASSERT_TRUE(texture->create(1, 1, 1, 0, platform::gfx::FMT_A8R8G8B8, platform::gfx::POOL_MANAGED));
        ASSERT_TRUE(texture->lockRect(0, locked, {0, 0, 1, 1}, 0));
        // The single pixel is pure green, so red or blue in a tree would have to come from
        // elsewhere. Pixels may only be written between lockRect and unlockRect.
        texture->setPixel(platform::math::Color(0.0f, 1.0f, 0.0f, 1.0f), 0, 0);
        texture->unlockRect(0);
        texture->setName(L"GRUEN");
        Orvo::TextureManager::getInstance()->addTexture(texture, true);
        manager = std::make_unique<Orvo::ObjektManager>();
        // The ground is added before the trees are built, because they find it by its name.
        manager->add(new FlatGround(), true);
        camera = new Orvo::LookAtCamera(L"Blick");
        camera->setAspect(1.0f);
        camera->setNearFar(1.0, 1000.0);
        camera->setFov(90.0);
    }
    void TearDown() override {
        // The trees were given a pointer to the manager, so they are released before it. The
        // pointer is still null if the test stopped before creating them.
        if (trees) trees->release();
        camera->release();
        manager.reset();
        Orvo::TextureManager::resetForTests();
        SceneGlTest::TearDown();
    }

    std::unique_ptr<Orvo::ObjektManager> manager;
    Orvo::LookAtCamera* camera = nullptr;
    BaumObjekt* trees = nullptr;
};

TEST_F(BaumObjektGlTest, BatchesOfTreesAreDrawnOnTheGround) {
    // A 10 x 10 grid, x from 0 to 90: the trees at x = 70 and beyond come
    // after the first 75 (cells go along x first), so the second batch
    // draws them.
    Orvo::XMLNode node;
    ASSERT_TRUE(
        Orvo::loadConfigText(node,
                             L"<OBJEKT NAME=\"Wald\" TYPE=\"TREE\"><BASE_DATA EFFECT=\"Trees\"></BASE_DATA>"
                             L"<TREE_DATA TERRAINNAME=\"Boden\" MAXANZAHL=\"100\"><BAUM_TYP TEXTUR=\"GRUEN\">"
                             L"<MIN_SIZE X=\"6\" Y=\"20\" Z=\"6\"/><MAX_SIZE X=\"6\" Y=\"20\" Z=\"6\"/></BAUM_TYP>"
                             L"</TREE_DATA></OBJEKT>"));
    trees = new BaumObjekt(node, manager.get());
    trees->build(0);
    ASSERT_TRUE(trees->isGeometryReady());
    ASSERT_EQ(trees->getAllTrees().size(), 100u);
    camera->setUp({0, 1, 0});
    // The eye is 60 in front of the row at z = 0. With a 90 degree view and an aspect of 1 it sees
    // 60 to either side, x from -15 to 105 and y from -50 to 70, so the points read back below are
    // in the picture.
    camera->setEyePosition({45, 10, -60});
    camera->setLookAt({45, 10, 0});
    trees->calcCameraParams(*camera, nullptr);
    trees->selectTechnique(0, 0);
    trees->setLightParams({0, 0, -1}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1});

    // Clears to black before drawing, so a pixel no tree covers reads as 0 and nothing is left
    // from the previous drawing.
    auto drawn = [&]() {
        device->setRenderState(platform::gfx::RS_ZENABLE, 1);
        device->clear(0, nullptr, platform::gfx::CLEAR_TARGET | platform::gfx::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        EXPECT_TRUE(drawInPass(*trees, *camera));
    };
    drawn();
    for (float x : {0.0f, 40.0f, 90.0f}) {
        const uint32_t trunk = pixelAt(*camera, {x, 8.0f, 0.0f});
        // Shifting by 8 isolates the green byte. The limit is well below full brightness, as
        // lighting may darken the texture.
        EXPECT_GT((trunk >> 8) & 0xFF, 0x40u) << "tree at x = " << x << " is green: " << std::hex << trunk;
        EXPECT_EQ(trunk & 0xFF00FFu, 0u) << std::hex << trunk;
    }
    // MIN_SIZE and MAX_SIZE both set the height to 20, so y = 30 is above the treetops and must
    // still show the clear colour.
    EXPECT_EQ(pixelAt(*camera, {45.0f, 30.0f, 0.0f}) & 0xFFFFFFu, 0u) << "nothing above the trees";

    loseAndResetDevice();
    // build() is not called again: the geometry has to be ready through the reset alone.
    ASSERT_TRUE(trees->isGeometryReady());
    drawn();
    EXPECT_GT((pixelAt(*camera, {90.0f, 8.0f, 0.0f}) >> 8) & 0xFF, 0x40u);
}

}  // namespace
