// The clipmap terrain object without a device: its sizes from the
// description (and those refused), the border keys, the terrain frame with
// heights, surface points and normals, hills that wait for applyChanges,
// the camera hook that moves the geometry once per changed view, ray
// marching, copies, the companion data file and the factory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/scene/camera.h"
#include "engine/scene/clipmap_geometry.h"
#include "engine/scene/clipmap_objekt.h"
#include "engine/scene/objekt_manager.h"
#include "testing/cpu_time.h"
#include "testing/log_capture.h"

namespace {

using Orvo::ClipmapObjekt;
using platform::math::Vector2;
using platform::math::Vector3;

// A released-on-exit clipmap made from a description text.
struct ClipmapHolder {
    explicit ClipmapHolder(const std::wstring& text) {
        Orvo::XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, text)) << std::string(text.begin(), text.end());
        objekt = new ClipmapObjekt(node, nullptr);
    }
    ~ClipmapHolder() { objekt->release(); }
    ClipmapHolder(const ClipmapHolder&) = delete;
    ClipmapHolder& operator=(const ClipmapHolder&) = delete;
    ClipmapObjekt* operator->() const { return objekt; }
    ClipmapObjekt* objekt;
};

// A cone of height 1 at the centre of the unit square, 0 from distance 0.5
// on; the terrain from (10, 2, 20) over 100 x 200, heights times 5.
const wchar_t* kHill =
    L"<OBJEKT NAME=\"Land\" TYPE=\"CLIPMAP\"><BASE_DATA><POSITION X=\"10\" Y=\"2\" Z=\"20\"></POSITION>"
    L"<SCALE X=\"100\" Y=\"5\" Z=\"200\"></SCALE></BASE_DATA>"
    L"<CLIPMAP_DATA SIZE_TEX=\"32\" SIZE_CENTER=\"16\" ANZ_LAYERS=\"2\">"
    L"<HEIGHTMAP TYPE=\"DIST\" CENTER=\"0.5 0.5\" FALLOFF=\"0.5 0\" VALUE=\"0 1\"></HEIGHTMAP>"
    L"</CLIPMAP_DATA></OBJEKT>";

TEST(ClipmapObjekt, TextureAndGridSizesFromTheDescription) {
    struct SizeCase {
        int32_t value, expected;
        bool complaint;
    };
    // A power of two stays up to the largest texture; another is rounded
    // down to one from 2 to 2048.
    const SizeCase textures[] = {{1000, 512, false},  {4096, 4096, false}, {3000, 2048, false},   {1024, 1024, false},
                                 {3, 2, false},       {1, 2, false},       {100000, 2048, false}, {65536, 4096, true},
                                 {32768, 4096, true}, {0, 1024, true},     {-5, 1024, true}};
    for (const SizeCase& c : textures) {
        std::wstring complaint;
        EXPECT_EQ(ClipmapObjekt::textureSizeFrom(c.value, 1024, &complaint), c.expected) << c.value;
        EXPECT_EQ(!complaint.empty(), c.complaint) << c.value;
    }
    // n = v - 1 for a power of two, else the next power of two minus 1, at
    // most half the texture.
    const SizeCase grids[] = {{100, 127, false},   {128, 127, false},   {600, 511, false},
                              {1024, 1023, false}, {2048, 2047, false}, {-1, 127, true}};
    for (const SizeCase& c : grids) {
        std::wstring complaint;
        EXPECT_EQ(ClipmapObjekt::gridSizeFrom(c.value, 1024, 127, &complaint), c.expected) << c.value;
        EXPECT_EQ(!complaint.empty(), c.complaint) << c.value;
    }
    EXPECT_EQ(ClipmapObjekt::gridSizeFrom(100, 128, 127), 63);

    struct ObjectCase {
        const wchar_t* keys;
        int32_t S, n, K, border;
        const wchar_t* logged;  // part of the log line, or null for none
    };
    const ObjectCase objects[] = {
        {L"", 1024, 127, 5, 0, nullptr},
        {L"SIZE_TEX=\"1000\" SIZE_CENTER=\"100\" ANZ_LAYERS=\"3\"", 512, 127, 3, 0, nullptr},
        {L"SIZE_CENTER=\"1024\"", 1024, 1023, 5, 0, nullptr},
        // Sizes the geometry cannot carry are refused, the defaults used.
        {L"SIZE_CENTER=\"2048\"", 1024, 127, 5, 0, L"16-bit indices"},
        {L"ANZ_LAYERS=\"0\"", 1024, 127, 5, 0, L"level count 0"},
        {L"ANZ_LAYERS=\"-3\"", 1024, 127, 5, 0, L"level count"},
        {L"SIZE_TEX=\"65536\"", 4096, 127, 5, 0, L"SIZE_TEX 65536 limited to 4096"},
        {L"SIZE_TEX=\"-2\"", 1024, 127, 5, 0, L"SIZE_TEX -2 refused"},
        {L"SIZE_TEX=\"64\" SIZE_CENTER=\"128\"", 64, 31, 5, 0, L"does not fit"},
        {L"SIZE_TEX=\"8\" SIZE_CENTER=\"4\"", 1024, 127, 5, 0, L"not 2^j - 1 above 6"},
        // RAND_TYP, exact.
        {L"RAND_TYP=\"CLAMP\"", 1024, 127, 5, 1, nullptr},
        {L"RAND_TYP=\"clamp\"", 1024, 127, 5, 0, nullptr},
        {L"RAND_TYP=\"WRAP\"", 1024, 127, 5, 2, nullptr},
        {L"RAND_TYP=\"LINEAR_NULL\"", 1024, 127, 5, 3, nullptr},
        {L"RAND_TYP=\"NONE\"", 1024, 127, 5, 0, nullptr},
    };
    for (const ObjectCase& c : objects) {
        SCOPED_TRACE(std::string(c.keys, c.keys + std::wcslen(c.keys)));
        Orvo::test::LogCapture log;
        ClipmapHolder clipmap(std::wstring(L"<OBJEKT NAME=\"Sizes\"><CLIPMAP_DATA ") + c.keys +
                              L"></CLIPMAP_DATA></OBJEKT>");
        EXPECT_EQ(clipmap->getTextureSize(), c.S);
        EXPECT_EQ(clipmap->getGridSize(), c.n);
        EXPECT_EQ(clipmap->getLevelCount(), c.K);
        EXPECT_EQ(clipmap->getBorderMode(), c.border);
        if (c.logged) {
            EXPECT_TRUE(log.contains(L"Clipmap \"Sizes\": ")) << std::string(log.text().begin(), log.text().end());
            EXPECT_TRUE(log.contains(c.logged)) << std::string(log.text().begin(), log.text().end());
        } else {
            EXPECT_FALSE(log.contains(L"Clipmap")) << std::string(log.text().begin(), log.text().end());
        }
        EXPECT_TRUE(Orvo::ClipmapGeometry::checkSizes(
            uint32_t(clipmap->getLevelCount()), uint32_t(clipmap->getGridSize()), uint32_t(clipmap->getTextureSize())));
    }
}

TEST(ClipmapObjekt, HeightsSurfacePointsAndGridCoordinatesInTheTerrainFrame) {
    ClipmapHolder clipmap(kHill);
    struct Case {
        Vector3 point;
        Vector2 uv;
        float height;
    };
    const Case cases[] = {
        {{60, 0, 120}, {0.5f, 0.5f}, 7.0f},
        {{35, 50, 70}, {0.25f, 0.25f}, 2.0f + 5 * (1 - 0.70710678f)},
        {{35, 50, 20}, {0.25f, 0.0f}, 2.0f},
        {{47.5f, 0, 120}, {0.375f, 0.5f}, 2.0f + 5 * 0.75f},
        {{10, 0, 20}, {0.0f, 0.0f}, 2.0f},
        // The terrain repeats outside its square.
        {{160, 0, 120}, {1.5f, 0.5f}, 7.0f},
        {{-40, 0, -180}, {-0.5f, -1.0f}, 2.0f + 5 * 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.z);
        Vector2 uv;
        clipmap->toGridCoords(uv, c.point);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-6f);
        EXPECT_NEAR(uv.y, c.uv.y, 1e-6f);
        EXPECT_NEAR(clipmap->getHeightAt(c.point), c.height, 1e-5f);
        EXPECT_NEAR(clipmap->getHeightXZ({c.point.x, c.point.z}), c.height, 1e-5f);
    }
    Vector3 surface;
    clipmap->getSurfacePoint(surface, {0.5f, 0.5f});
    EXPECT_NEAR(surface.x, 60.0f, 1e-4f);
    EXPECT_NEAR(surface.y, 7.0f, 1e-4f);
    EXPECT_NEAR(surface.z, 120.0f, 1e-4f);
    // Back through the frame: the same grid coordinates.
    Vector2 back;
    clipmap->getSurfacePoint(surface, {0.3f, 0.7f});
    clipmap->toGridCoords(back, surface);
    EXPECT_NEAR(back.x, 0.3f, 1e-6f);
    EXPECT_NEAR(back.y, 0.7f, 1e-6f);
    // Outside the square the surface point is the object's position.
    clipmap->getSurfacePoint(surface, {1.01f, 0.5f});
    EXPECT_EQ(surface, Vector3(10, 2, 20));
    // Far points and no numbers answer at once.
    const Orvo::test::ThreadCpuStopwatch work;
    EXPECT_NEAR(clipmap->getHeight({-1e9f, 0.5f}), 2.0f, 1e-5f);
    EXPECT_NEAR(clipmap->getHeightAt({-1e12f, 0, 3e38f}), 2.0f, 1e-5f);
    EXPECT_NEAR(clipmap->getHeight({std::numeric_limits<float>::quiet_NaN(), 0.5f}), 2.0f, 1e-5f);
    EXPECT_NEAR(clipmap->getHeight({-std::numeric_limits<float>::infinity(), 0.5f}), 2.0f, 1e-5f);
    EXPECT_LT(work.seconds(), 1.0);
    // Without a height parameter the terrain is flat at the position.
    ClipmapHolder flat(L"<OBJEKT><BASE_DATA><POSITION Y=\"-3\"></POSITION></BASE_DATA></OBJEKT>");
    EXPECT_EQ(flat->getHeight({0.4f, 0.6f}), -3.0f);
}

TEST(ClipmapObjekt, NormalsFromTheParameterOrFromTheSurface) {
    ClipmapHolder tilted(
        L"<OBJEKT><BASE_DATA><SCALE X=\"100\" Y=\"5\" Z=\"100\"></SCALE></BASE_DATA><CLIPMAP_DATA SIZE_TEX=\"32\" "
        L"SIZE_CENTER=\"16\" ANZ_LAYERS=\"1\"><HEIGHTMAP TYPE=\"STATIC\" VALUE=\"0\"></HEIGHTMAP>"
        L"<NORMALS TYPE=\"STATIC\" VECTOR=\"3 4 0\"></NORMALS></CLIPMAP_DATA></OBJEKT>");
    Vector3 normal;
    tilted->getNormal(normal, {0.2f, 0.2f}, true);
    EXPECT_NEAR(normal.x, 0.6f, 1e-6f);
    EXPECT_NEAR(normal.y, 0.8f, 1e-6f);
    // A hill makes the normals come from the surface at once, although the
    // heights wait for applyChanges: flat ground away from the hill.
    tilted->addHill({0.8f, 0.8f}, {0.0f, 1.0f}, 5.0);
    EXPECT_TRUE(tilted->areNormalsStale());
    tilted->getNormalAt(normal, {20, 0, 20}, false);
    EXPECT_NEAR(normal.x, 0.0f, 1e-5f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(normal.z, 0.0f, 1e-5f);
    // On the flank of the cone the surface normal leans away from the top.
    ClipmapHolder hill(kHill);
    hill->getNormal(normal, {0.25f, 0.5f}, false);
    EXPECT_LT(normal.x, -0.01f);
    EXPECT_NEAR(normal.z, 0.0f, 1e-4f);
    EXPECT_GT(normal.y, 0.5f);
    EXPECT_NEAR(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z, 1.0f, 1e-5f);
}

TEST(ClipmapObjekt, HillsReachTheHeightsAndLevelsAtApplyChanges) {
    ClipmapHolder clipmap(kHill);
    clipmap->build(0);
    Orvo::ClipmapGeometry* geometry = clipmap->getGeometry();
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->getN(), 15);
    EXPECT_EQ(geometry->getTextureSize(), 32);
    EXPECT_EQ(geometry->getLevelCount(), 2);
    // Viewer at the terrain's centre: level 0 texel 16 samples u = 9 / 32.
    geometry->update(16, 0, 16);
    const float before = geometry->getFineHeight(0, 16, 16);
    // A hill of 2 at (9/32, 9/32) reaching 10 world units (0.1 in u).
    clipmap->addHill({9.0f / 32, 9.0f / 32}, {0.0f, 2.0f}, 10.0);
    EXPECT_TRUE(clipmap->isEditPending());
    EXPECT_NEAR(clipmap->getHeight({9.0f / 32, 9.0f / 32}), 2.0f + 5 * (before), 1e-5f);
    EXPECT_EQ(geometry->getFineHeight(0, 16, 16), before);
    clipmap->applyChanges();
    EXPECT_FALSE(clipmap->isEditPending());
    EXPECT_NEAR(clipmap->getHeight({9.0f / 32, 9.0f / 32}), 2.0f + 5 * (before + 2.0f), 1e-5f);
    EXPECT_NEAR(geometry->getFineHeight(0, 16, 16), before + 2.0f, 1e-5f);
    // Half the reach out, half the hill on top of the cone.
    auto cone = [](float u, float v) {
        return 1.0f - std::min(2.0f * std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)), 1.0f);
    };
    const Vector2 half{9.0f / 32 + 0.05f, 9.0f / 32};
    EXPECT_NEAR(clipmap->getHeight(half), 2.0f + 5 * (cone(half.x, half.y) + 1.0f), 1e-4f);
    // Without a height parameter a hill changes nothing.
    ClipmapHolder flat(L"<OBJEKT></OBJEKT>");
    flat->addHill({0.5f, 0.5f}, {0.0f, 2.0f}, 10.0);
    EXPECT_FALSE(flat->isEditPending());
    EXPECT_EQ(flat->getHeight({0.5f, 0.5f}), 0.0f);
}

TEST(ClipmapObjekt, CameraHookMovesTheGeometryOncePerChangedView) {
    ClipmapHolder clipmap(kHill);
    clipmap->build(0);
    auto* camera = new Orvo::LookAtCamera(L"Blick");
    camera->setEyePosition({60, 10, 120});
    camera->setLookAt({60, 0, 130});
    clipmap->calcCameraParams(*camera, nullptr);
    clipmap->calcCameraParams(*camera, nullptr);
    EXPECT_EQ(clipmap->getGeometryUpdates(), 1u);
    // The eye in finest units from the terrain's corner: 32 (e - p) / scale.
    EXPECT_EQ(clipmap->getGeometry()->getLastViewerX(), 16.0f);
    EXPECT_EQ(clipmap->getGeometry()->getLastViewerZ(), 16.0f);
    // A position of its own moves nothing.
    const Vector3 elsewhere{0, 0, 0};
    camera->setEyePosition({90, 10, 120});
    clipmap->calcCameraParams(*camera, &elsewhere);
    EXPECT_EQ(clipmap->getGeometryUpdates(), 1u);
    clipmap->calcCameraParams(*camera, nullptr);
    EXPECT_EQ(clipmap->getGeometryUpdates(), 2u);
    EXPECT_EQ(clipmap->getGeometry()->getLastViewerX(), 25.0f);
    // Moving the object changes the view of it too.
    clipmap->setPosition({0, 2, 20});
    clipmap->calcCameraParams(*camera, nullptr);
    EXPECT_EQ(clipmap->getGeometryUpdates(), 3u);
    EXPECT_EQ(clipmap->getGeometry()->getLastViewerX(), 28.0f);
    // A new geometry is always moved the first time.
    clipmap->build(0);
    clipmap->calcCameraParams(*camera, nullptr);
    EXPECT_EQ(clipmap->getGeometryUpdates(), 4u);
    camera->release();
}

TEST(ClipmapObjekt, RayMarchingHitsAndMisses) {
    // Flat ground at y 2; |scale| = sqrt(100^2 + 5^2 + 200^2), the reach
    // twice that, the first pass 1000 steps over the reach.
    ClipmapHolder ground(
        L"<OBJEKT><BASE_DATA><POSITION Y=\"2\"></POSITION><SCALE X=\"100\" Y=\"5\" Z=\"200\"></SCALE></BASE_DATA>"
        L"</OBJEKT>");
    const float reach = 2 * std::sqrt(100.0f * 100 + 25 + 200.0f * 200);
    const float step = reach / 1000;
    float distance = -1;
    // 10 units above: refined over two more passes to within a step of
    // 1/10000 of the first crossing.
    ASSERT_TRUE(ground->intersectRay({50, 12, 50}, {0, -1, 0}, &distance));
    EXPECT_NEAR(distance, 10.0f, 0.002f);
    EXPECT_LE(distance, 10.0f);
    // A slanted ray: 10 down over 10 across.
    ASSERT_TRUE(ground->intersectRay({50, 12, 50}, {1, -1, 0}, &distance));
    EXPECT_NEAR(distance, 10.0f * std::sqrt(2.0f), 0.003f);
    // From below the ground upwards.
    ASSERT_TRUE(ground->intersectRay({50, -18, 50}, {0, 1, 0}, &distance));
    EXPECT_NEAR(distance, 20.0f, 0.003f);
    // Nearer than 10 units the second pass's step would be below 0.001:
    // the last coarse sample before the ground.
    ASSERT_TRUE(ground->intersectRay({50, 7, 50}, {0, -1, 0}, &distance));
    EXPECT_NEAR(distance, std::ceil(5.0f / step) * step - step, 1e-3f);
    EXPECT_LT(distance, 5.0f - 0.01f);
    // Parallel above the ground, or the ground beyond the maximum distance:
    // no hit, the distance untouched.
    distance = 123.0f;
    EXPECT_FALSE(ground->intersectRay({50, 12, 50}, {1, 0, 1}, &distance));
    EXPECT_FALSE(ground->intersectRay({50, 12, 50}, {0, -1, 0}, 5.0f, &distance));
    EXPECT_FALSE(ground->intersectRay({50, 12, 50}, {0, 0, 0}, &distance));
    EXPECT_EQ(distance, 123.0f);
    // The cone's flank: a horizontal ray at height 4.5 (the cone at 0.5 of
    // its height, 0.25 from the centre in u = 25 world units) from the
    // terrain's west edge.
    ClipmapHolder hill(kHill);
    ASSERT_TRUE(hill->intersectRay({10, 4.5f, 120}, {1, 0, 0}, &distance));
    EXPECT_NEAR(distance, 25.0f, 0.01f);
}

TEST(ClipmapObjekt, CopiesCarryTheTerrainAndTheFactoryMakesIt) {
    ClipmapHolder clipmap(kHill);
    auto* copy = dynamic_cast<ClipmapObjekt*>(clipmap->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTextureSize(), 32);
    EXPECT_EQ(copy->getGridSize(), 15);
    EXPECT_EQ(copy->getLevelCount(), 2);
    EXPECT_NEAR(copy->getHeight({0.5f, 0.5f}), 7.0f, 1e-5f);
    // Its parameters are its own: a hill on the original leaves it alone.
    clipmap->build(0);
    copy->build(0);
    clipmap->addHill({0.5f, 0.5f}, {0.0f, 1.0f}, 10.0);
    clipmap->applyChanges();
    EXPECT_NEAR(clipmap->getHeight({0.5f, 0.5f}), 12.0f, 1e-5f);
    EXPECT_NEAR(copy->getHeight({0.5f, 0.5f}), 7.0f, 1e-5f);
    copy->release();

    Orvo::XMLNode node;
    ASSERT_TRUE(Orvo::loadConfigText(node, kHill));
    Orvo::BaseObjekt* made = Orvo::ObjektManager::createObjekt(node, nullptr);
    ASSERT_NE(made, nullptr);
    auto* terrain = dynamic_cast<Orvo::HeightMap*>(made);
    ASSERT_NE(terrain, nullptr);
    EXPECT_NEAR(terrain->getHeightAt({60, 0, 120}), 7.0f, 1e-5f);
    made->release();
}

TEST(ClipmapObjekt, CompanionDataFileMovesAndScalesTheTerrain) {
    const std::string stem = "clipmap_objekt_test_" + std::to_string(::getpid());
    {
        std::ofstream out(stem + ".data");
        out << "<DATA MIN=\"-4\" HEIGHT=\"8\" BLENDSIZE=\"64\" TEXTUR=\"missing_heights.png\"/>";
    }
    Orvo::test::LogCapture log;
    ClipmapHolder clipmap(L"<OBJEKT NAME=\"" + std::wstring(stem.begin(), stem.end()) +
                          L"\"><BASE_DATA><SCALE X=\"10\" Y=\"1\" Z=\"10\"></SCALE></BASE_DATA>"
                          L"<CLIPMAP_DATA><HEIGHTMAP TYPE=\"STATIC\" VALUE=\"0.5\"></HEIGHTMAP></CLIPMAP_DATA>"
                          L"</OBJEKT>");
    std::remove((stem + ".data").c_str());
    EXPECT_EQ(*clipmap->getPosition(), Vector3(0, -4, 0));
    EXPECT_EQ(*clipmap->getScale(), Vector3(10, 8, 10));
    EXPECT_EQ(clipmap->getBlendSize(), 64u);
    // A height image that cannot be read keeps the parameter, with a line.
    EXPECT_TRUE(log.contains(L"height image missing_heights.png not loaded"));
    EXPECT_NEAR(clipmap->getHeight({0.5f, 0.5f}), -4.0f + 8 * 0.5f, 1e-5f);
}

}  // namespace
