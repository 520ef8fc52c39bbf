// The height-map terrain's logic without a device: the grid from SIZE, the
// edge ring, cell lookup and heights, surface points, normals of both cell
// parities, single-vertex and cell edits, the brush, smoothing, the spline
// flattening, the blend-map lock count, the rebuild, and the description
// keys the terrain keeps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/spline.h"
#include "engine/core/spline_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/core/xml_node.h"
#include "engine/scene/height_map_terrain.h"
#include "engine/scene/parameter.h"
#include "engine/scene/value_noise.h"
#include "testing/log_capture.h"

namespace {

using Orvo::HeightMapTerrain;
using platform::math::Vector2;
using platform::math::Vector3;

Orvo::XMLNode terrainNode(const std::wstring& text) {
    Orvo::XMLNode result;
    EXPECT_TRUE(Orvo::loadConfigText(result, text));
    return result;
}

// A terrain of SIZE size with the given transform and no height source.
void generate(HeightMapTerrain& terrain, int size, Vector3 position = {0, 0, 0}, Vector3 scale = {4, 1, 4}) {
    terrain.setTransform(position, scale, {});
    Orvo::XMLNode data = terrainNode(L"<HEIGHTMAP_DATA SIZE=\"" + std::to_wstring(size) + L"\"/>");
    ASSERT_TRUE(terrain.createHeightMap(data));
}

uint32_t vertexIndex(const HeightMapTerrain& terrain, uint32_t x, uint32_t z) { return terrain.getGridSize() * z + x; }

float heightOf(const HeightMapTerrain& terrain, uint32_t x, uint32_t z) {
    return terrain.getVertices()[vertexIndex(terrain, x, z)].position.y;
}

// Sets one vertex's height through addHeight (grid coordinates of a vertex
// of a 5 x 5 grid are exact in binary).
void raise(HeightMapTerrain& terrain, uint32_t x, uint32_t z, double delta) {
    const float last = static_cast<float>(terrain.getGridSize() - 1);
    terrain.addHeight({x / last, z / last}, delta);
}

TEST(HeightMapTerrain, SizeGivesTheGridAndRefusesWhatCannotBeAllocated) {
    struct Case {
        const wchar_t* attributes;
        bool made;
        uint32_t n, blend;
    };
    const Case cases[] = {
        {L"SIZE=\"100\"", true, 65, 64},
        {L"SIZE=\"256\"", true, 257, 256},
        {L"SIZE=\"257\"", true, 257, 256},
        {L"SIZE=\"300\"", true, 257, 256},
        {L"SIZE=\"1\"", true, 2, 1},
        {L"SIZE=\"2\"", true, 3, 2},
        {L"SIZE=\"100\" BLEND_SIZE=\"32\"", true, 65, 32},
        // A blend size that cannot be made keeps the grid's.
        {L"SIZE=\"100\" BLEND_SIZE=\"-3\"", true, 65, 64},
        {L"SIZE=\"100\" BLEND_SIZE=\"100000\"", true, 65, 64},
        {L"", false, 0, 0},
        {L"SIZE=\"0\"", false, 0, 0},
        // Refused before anything is allocated: negative, and grids whose
        // arrays would not fit (the vertex count overflows 32 bits from
        // 65536 up).
        {L"SIZE=\"-5\"", false, 0, 0},
        {L"SIZE=\"-2147483648\"", false, 0, 0},
        {L"SIZE=\"8192\"", false, 0, 0},
        {L"SIZE=\"65536\"", false, 0, 0},
        {L"SIZE=\"2147483647\"", false, 0, 0},
    };
    for (const Case& c : cases) {
        HeightMapTerrain terrain;
        Orvo::XMLNode data = terrainNode(L"<HEIGHTMAP_DATA " + std::wstring(c.attributes) + L"/>");
        EXPECT_EQ(terrain.createHeightMap(data), c.made) << std::wstring(c.attributes).size();
        EXPECT_EQ(terrain.getGridSize(), c.n);
        EXPECT_EQ(terrain.getVertices().size(), std::size_t(c.n) * c.n);
        EXPECT_EQ(terrain.getIndexCount(), c.n ? 6 * (c.n - 1) * (c.n - 1) : 0u);
        if (c.made) {
            EXPECT_EQ(terrain.getBlendSize(), c.blend);
            EXPECT_EQ(terrain.getPositionsA().size(), terrain.getVertices().size());
            EXPECT_EQ(terrain.getActivity().size(), terrain.getVertices().size());
        }
        // Without a grid every query answers its default.
        if (!c.made) {
            EXPECT_EQ(terrain.getHeight({0.5f, 0.5f}), 0.0f);
            terrain.addHeight({0.5f, 0.5f}, 1.0);
            terrain.applyChanges();
            EXPECT_EQ(terrain.getQuadtree(), nullptr);
        }
    }
    // The physics step from PHYSXSIZE, at least 1 and at most n - 1.
    const std::pair<const wchar_t*, uint32_t> steps[] = {
        {L"", 1}, {L"PHYSXSIZE=\"5\"", 4}, {L"PHYSXSIZE=\"1\"", 1}, {L"PHYSXSIZE=\"0\"", 1}, {L"PHYSXSIZE=\"100\"", 1}};
    for (const auto& [attribute, step] : steps) {
        HeightMapTerrain terrain;
        Orvo::XMLNode data = terrainNode(L"<HEIGHTMAP_DATA SIZE=\"17\" " + std::wstring(attribute) + L"/>");
        terrain.createHeightMap(data);
        EXPECT_EQ(terrain.getPhysicsStep(), step);
    }
}

TEST(HeightMapTerrain, FlatGridWithTheEdgeRingWidened) {
    for (float edge : {2.0f, 3.0f}) {
        HeightMapTerrain terrain;
        terrain.edgeFactor = edge;
        generate(terrain, 4, {10, 2, -4}, {8, 5, 16});
        const uint32_t n = 5;
        ASSERT_EQ(terrain.getGridSize(), n);
        for (uint32_t z = 0; z < n; ++z) {
            for (uint32_t x = 0; x < n; ++x) {
                const Orvo::TerrainVertex& v = terrain.getVertices()[vertexIndex(terrain, x, z)];
                const float tu = x / 5.0f, tv = z / 5.0f;
                const bool edgeX = x == 0 || x == n - 1, edgeZ = z == 0 || z == n - 1;
                EXPECT_FLOAT_EQ(v.position.y, 2.0f);
                EXPECT_FLOAT_EQ(v.position.x, 10 + 8 * (tu - 0.5f) * (edgeX ? edge : 1.0f));
                EXPECT_FLOAT_EQ(v.position.z, -4 + 16 * (tv - 0.5f) * (edgeZ ? edge : 1.0f));
                EXPECT_FLOAT_EQ(v.texCoord.x, !edgeX ? tu : x == 0 ? -0.25f * edge : 1 + 0.25f * edge);
                EXPECT_FLOAT_EQ(v.texCoord.y, !edgeZ ? tv : z == 0 ? -0.25f * edge : 1 + 0.25f * edge);
                EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
                EXPECT_EQ(v.position, terrain.getPositionsA()[vertexIndex(terrain, x, z)]);
                EXPECT_EQ(v.position, terrain.getPositionsB()[vertexIndex(terrain, x, z)]);
            }
        }
    }
}

TEST(HeightMapTerrain, HeightSourcesAddUp) {
    // The parameter's weighted value is added to the noise.
    HeightMapTerrain terrain;
    terrain.setTransform({0, 1, 0}, {4, 10, 4}, {});
    Orvo::XMLNode data = terrainNode(
        L"<HEIGHTMAP_DATA SIZE=\"8\">"
        L"<HEIGHT_PARAMETER FAKTOR=\"2\" ENABLE=\"1\"><PARAMETER VALUE=\"0.25\"/></HEIGHT_PARAMETER>"
        L"<PERLIN_NOISE PERSITANCE=\"0.5\" SCALE=\"3\" ANZAHL=\"2\" SEED=\"7\" FAKTOR=\"0.5\" "
        L"ENABLE=\"1\"/></HEIGHTMAP_DATA>");
    ASSERT_TRUE(terrain.createHeightMap(data));
    for (uint32_t x : {1u, 4u, 7u}) {
        const float tu = x / 9.0f, tv = 3 / 9.0f;
        const float noise = static_cast<float>(Orvo::perlinNoise2D(tu * 3.0, tv * 3.0, 0.5, 2, 7) * 0.5);
        EXPECT_NEAR(heightOf(terrain, x, 3), 1 + 10 * (0.25f * 2 + noise), 1e-4f) << x;
    }
}

TEST(HeightMapTerrain, CompanionDataFileSetsHeightRangeAndUnlocksTheBlendMap) {
    // "<name>.data" in the working folder, which the default search order
    // reads; named after the process, as cases may run in parallel.
    const std::string stem = "height_map_terrain_test_" + std::to_string(::getpid());
    {
        std::ofstream out(stem + ".data");
        out << "<DATA MIN=\"5\" HEIGHT=\"3\" BLENDSIZE=\"8\"/>";
    }
    HeightMapTerrain terrain(std::wstring(stem.begin(), stem.end()));
    terrain.setTransform({1, 0, 1}, {4, 10, 4}, {});
    Orvo::XMLNode data = terrainNode(
        L"<HEIGHTMAP_DATA SIZE=\"4\" LOCK_TEXTUR=\"1\"><HEIGHT_PARAMETER ENABLE=\"1\">"
        L"<PARAMETER VALUE=\"1\"/></HEIGHT_PARAMETER></HEIGHTMAP_DATA>");
    const bool made = terrain.createHeightMap(data);
    std::remove((stem + ".data").c_str());
    ASSERT_TRUE(made);
    EXPECT_EQ(terrain.getPosition(), Vector3(1, 5, 1));
    EXPECT_EQ(terrain.getScale(), Vector3(4, 3, 4));
    EXPECT_FLOAT_EQ(heightOf(terrain, 2, 2), 5.0f + 3.0f);
    EXPECT_EQ(terrain.getBlendSize(), 8u);
    // Without TBLEND_03 the data file unlocks the blend map.
    EXPECT_FALSE(terrain.lockBlend);
    EXPECT_FALSE(terrain.lockHeights);
}

TEST(HeightMapTerrain, CellLookupHeightsAndSurfacePoints) {
    HeightMapTerrain terrain;
    generate(terrain, 4, {1, 0, 2});
    // Heights 10 x + z on the 5 x 5 grid.
    for (uint32_t z = 0; z < 5; ++z)
        for (uint32_t x = 0; x < 5; ++x) raise(terrain, x, z, 10.0 * x + z);
    struct Case {
        Vector2 uv;
        float height;
    };
    const Case cases[] = {
        {{0, 0}, 0},     {{0.25f, 0}, 10},      {{0.125f, 0}, 5},     {{0.125f, 0.125f}, 5.5f}, {{1, 1}, 44},
        {{1, 0.5f}, 42}, {{0.999f, 1}, 43.96f}, {{1.0001f, 0.5f}, 0}, {{0.5f, -0.01f}, 0},      {{-0.2f, 0.5f}, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(terrain.getHeight(c.uv), c.height, 1e-3f) << c.uv.x << " " << c.uv.y;
    Vector3 point;
    terrain.getSurfacePoint(point, {1.5f, 0.5f});
    EXPECT_EQ(point, Vector3(1, 0, 2));
    terrain.getSurfacePoint(point, {0.125f, 0.25f});
    const Vector3 p00 = terrain.getVertices()[vertexIndex(terrain, 0, 1)].position;
    const Vector3 p10 = terrain.getVertices()[vertexIndex(terrain, 1, 1)].position;
    EXPECT_NEAR(point.x, (p00.x + p10.x) / 2, 1e-5f);
    EXPECT_NEAR(point.y, 6.0f, 1e-5f);
    EXPECT_NEAR(point.z, p00.z, 1e-5f);
    // World points: the grid is centred on the position.
    Vector2 uv;
    terrain.toGridCoords(uv, {1, 5, 2});
    EXPECT_EQ(uv, Vector2(0.5f, 0.5f));
    terrain.toGridCoords(uv, {0, 0, 3});
    EXPECT_EQ(uv, Vector2(0.25f, 0.75f));
    EXPECT_NEAR(terrain.getHeightAt({0, 0, 3}), terrain.getHeight({0.25f, 0.75f}), 1e-6f);
    EXPECT_NEAR(terrain.getHeightXZ({0, 3}), terrain.getHeight({0.25f, 0.75f}), 1e-6f);
}

TEST(HeightMapTerrain, RotatedTerrainTurnsAboutTheOriginAndGridCoordinatesUndoIt) {
    HeightMapTerrain terrain;
    terrain.setTransform({0, 0, 0}, {5, 1, 5}, {0, 0.70710678f, 0, 0.70710678f});
    Orvo::XMLNode data = terrainNode(L"<HEIGHTMAP_DATA SIZE=\"4\"/>");
    ASSERT_TRUE(terrain.createHeightMap(data));
    // Vertex (3, 2) lies at (0.5, 0, -0.5) before the quarter turn about y.
    const Vector3 p = terrain.getVertices()[vertexIndex(terrain, 3, 2)].position;
    EXPECT_NEAR(p.x, -0.5f, 1e-5f);
    EXPECT_NEAR(p.z, -0.5f, 1e-5f);
    Vector2 uv;
    terrain.toGridCoords(uv, p);
    EXPECT_NEAR(uv.x, 0.6f, 1e-5f);
    EXPECT_NEAR(uv.y, 0.4f, 1e-5f);
}

TEST(HeightMapTerrain, FaceNormalsOfBothParitiesOnAFlatGrid) {
    HeightMapTerrain terrain;
    generate(terrain, 4, {0, 3, 0});
    // Even cell (0, 0) and odd cell (1, 0), each with points in both of its
    // triangles and on the diagonal.
    const Vector2 points[] = {{0.2f, 0.05f}, {0.05f, 0.2f},    {0.125f, 0.125f}, {0.3f, 0.05f},
                              {0.45f, 0.2f}, {0.375f, 0.125f}, {0.3f, 0.6f},     {0.8f, 0.9f}};
    for (const Vector2& uv : points) {
        Vector3 normal;
        terrain.getNormal(normal, uv, false);
        EXPECT_NEAR(normal.x, 0, 1e-6f);
        EXPECT_NEAR(normal.y, 1, 1e-6f);
        EXPECT_NEAR(normal.z, 0, 1e-6f);
        EXPECT_FLOAT_EQ(terrain.getHeight(uv), 3.0f);
    }
    Vector3 outside;
    terrain.getNormal(outside, {2, 2}, false);
    EXPECT_EQ(outside, Vector3(0, 1, 0));
    // Smooth: the vertex normals blended and normalised.
    Vector3 smooth;
    terrain.getNormal(smooth, {0.3f, 0.6f}, true);
    EXPECT_NEAR(smooth.y, 1, 1e-6f);
}

TEST(HeightMapTerrain, PointsOnTheDiagonalTakeTheFirstTriangle) {
    HeightMapTerrain terrain;
    generate(terrain, 4);
    // Even cell (0, 0): P10 raised tilts only the triangle P00 P10 P11.
    raise(terrain, 1, 0, 1.0);
    Vector3 onDiagonal, above;
    terrain.getNormal(onDiagonal, {0.125f, 0.125f}, false);
    terrain.getNormal(above, {0.05f, 0.2f}, false);
    EXPECT_LT(onDiagonal.y, 0.99f);
    EXPECT_NEAR(above.y, 1, 1e-6f);
    // Odd cell (1, 0), split along P10-P01: P01 = vertex (1, 1) raised
    // tilts both of its triangles, P11 = (2, 1) only the second.
    HeightMapTerrain odd;
    generate(odd, 4);
    raise(odd, 2, 1, 1.0);
    Vector3 first, second;
    odd.getNormal(first, {0.375f, 0.125f}, false);  // fu + fv = 1
    odd.getNormal(second, {0.45f, 0.2f}, false);
    EXPECT_NEAR(first.y, 1, 1e-6f);
    EXPECT_LT(second.y, 0.99f);
}

TEST(HeightMapTerrain, AddHeightChangesOneVertexAndTheRebuildFollows) {
    HeightMapTerrain terrain;
    generate(terrain, 4);
    std::vector<Vector3> changed;
    int applied = 0;
    struct Receiver : sigslot::has_slots<> {
        std::vector<Vector3>* changed;
        int* applied;
        void onVertex(HeightMapTerrain&, const Vector3& p) { changed->push_back(p); }
        void onApplied(HeightMapTerrain&) { ++*applied; }
    } receiver;
    receiver.changed = &changed;
    receiver.applied = &applied;
    terrain.vertexChanged.connect(&receiver, &Receiver::onVertex);
    terrain.heightsApplied.connect(&receiver, &Receiver::onApplied);
    // u = 0.999 on n = 5 is vertex 3 of the row, u = 1 vertex 4.
    terrain.addHeight({0.999f, 0.5f}, 2.0);
    EXPECT_FLOAT_EQ(heightOf(terrain, 3, 2), 2.0f);
    EXPECT_FLOAT_EQ(heightOf(terrain, 4, 2), 0.0f);
    terrain.addHeight({1.0f, 1.0f}, 3.0);
    EXPECT_FLOAT_EQ(heightOf(terrain, 4, 4), 3.0f);
    terrain.addHeight({1.0001f, 0.5f}, 5.0);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0], terrain.getVertices()[vertexIndex(terrain, 3, 2)].position);
    EXPECT_FLOAT_EQ(terrain.getPositionsA()[vertexIndex(terrain, 4, 4)].y, 3.0f);
    EXPECT_FLOAT_EQ(terrain.getPositionsB()[vertexIndex(terrain, 4, 4)].y, 3.0f);
    EXPECT_EQ(terrain.getFlags(),
              HeightMapTerrain::FLAG_EDITED | HeightMapTerrain::FLAG_HEIGHTS | HeightMapTerrain::FLAG_REBUILD);
    // The rebuild brings bounds and normals up to date.
    terrain.applyChanges();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(terrain.getFlags(), 0u);
    EXPECT_FLOAT_EQ(terrain.getBoundingBox().max.y, 3.0f);
    EXPECT_LT(terrain.getVertices()[vertexIndex(terrain, 3, 2)].normal.y, 0.99f);
    // Locked heights refuse every edit.
    terrain.lockHeights = true;
    terrain.addHeight({0.5f, 0.5f}, 1.0);
    terrain.setHeight({0.5f, 0.5f}, 9.0);
    terrain.setHeightAt({0, 9, 0});
    terrain.adaptHeights({0, 9, 0}, 10.0, 1.0f);
    EXPECT_FLOAT_EQ(heightOf(terrain, 2, 2), 0.0f);
    EXPECT_EQ(changed.size(), 2u);
}

TEST(HeightMapTerrain, SetHeightWritesTheCellsCorners) {
    HeightMapTerrain terrain;
    generate(terrain, 4);
    int signals = 0;
    struct Receiver : sigslot::has_slots<> {
        int* count;
        void onVertex(HeightMapTerrain&, const Vector3&) { ++*count; }
    } receiver;
    receiver.count = &signals;
    terrain.vertexChanged.connect(&receiver, &Receiver::onVertex);
    terrain.setHeight({0.3f, 0.6f}, 7.0);
    for (uint32_t z = 0; z < 5; ++z)
        for (uint32_t x = 0; x < 5; ++x)
            EXPECT_FLOAT_EQ(heightOf(terrain, x, z), (x == 1 || x == 2) && (z == 2 || z == 3) ? 7.0f : 0.0f);
    EXPECT_EQ(signals, 4);
    // On the last row and column only the border vertex.
    terrain.setHeight({1, 1}, 4.0);
    EXPECT_FLOAT_EQ(heightOf(terrain, 4, 4), 4.0f);
    EXPECT_FLOAT_EQ(heightOf(terrain, 3, 4), 0.0f);
    // A world point sets the height at its grid point to its own y.
    terrain.setHeightAt({-2, -1, -2});
    EXPECT_FLOAT_EQ(heightOf(terrain, 0, 0), -1.0f);
}

TEST(HeightMapTerrain, BrushPullsTowardsTheTargetAndKeepsTheCopiesCurrent) {
    HeightMapTerrain terrain;
    generate(terrain, 4, {0, 0, 0}, {5, 1, 5});
    // Vertex (2, 2) lies at the world point (0.5, 0, 0.5).
    const Vector3 centre = terrain.getVertices()[vertexIndex(terrain, 2, 2)].position;
    terrain.adaptHeights({centre.x, 4, centre.z}, 1.5, 1.0f);
    for (uint32_t z = 0; z < 5; ++z) {
        for (uint32_t x = 0; x < 5; ++x) {
            const Vector3 p = terrain.getVertices()[vertexIndex(terrain, x, z)].position;
            const float d = std::hypot(p.x - centre.x, p.z - centre.z);
            EXPECT_FLOAT_EQ(p.y, d < 1.5f ? 4.0f : 0.0f) << x << " " << z;
            // The position copies follow the brush: the bounds and the
            // morphing read them.
            EXPECT_EQ(terrain.getPositionsA()[vertexIndex(terrain, x, z)], p);
            EXPECT_EQ(terrain.getPositionsB()[vertexIndex(terrain, x, z)], p);
        }
    }
    terrain.applyChanges();
    EXPECT_FLOAT_EQ(terrain.getBoundingBox().max.y, 4.0f);
    // Strength 0: the centre keeps its height, the rest moves by d / radius.
    HeightMapTerrain soft;
    generate(soft, 4, {0, 0, 0}, {5, 1, 5});
    soft.adaptHeights({centre.x, 4, centre.z}, 2.0, 0.0f);
    EXPECT_FLOAT_EQ(heightOf(soft, 2, 2), 0.0f);
    EXPECT_FLOAT_EQ(heightOf(soft, 3, 2), 4.0f * 1.0f / 2.0f);
    // No circle: nothing changes and nothing becomes NaN.
    for (double radius : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        soft.adaptHeights({centre.x, 4, centre.z}, radius, 0.5f);
        EXPECT_FLOAT_EQ(heightOf(soft, 2, 2), 0.0f);
    }
}

TEST(HeightMapTerrain, SmoothingBlursSeparably) {
    HeightMapTerrain terrain;
    generate(terrain, 4);
    raise(terrain, 2, 2, 16.0);
    // Radius 0, factor 0 and a negative radius leave the heights alone.
    terrain.smoothTerrain(0, 1.0, nullptr);
    terrain.smoothTerrain(1, 0.0, nullptr);
    terrain.smoothTerrain(-3, 1.0, nullptr);
    EXPECT_FLOAT_EQ(heightOf(terrain, 2, 2), 16.0f);
    EXPECT_FLOAT_EQ(heightOf(terrain, 1, 2), 0.0f);
    // Radius 1: weights 1 2 1 / 4 along z, then along x.
    terrain.smoothTerrain(1, 1.0, nullptr);
    const float expected[5][5] = {{0, 0, 0, 0, 0}, {0, 1, 2, 1, 0}, {0, 2, 4, 2, 0}, {0, 1, 2, 1, 0}, {0, 0, 0, 0, 0}};
    for (uint32_t z = 0; z < 5; ++z)
        for (uint32_t x = 0; x < 5; ++x) {
            EXPECT_FLOAT_EQ(heightOf(terrain, x, z), expected[z][x]) << x << " " << z;
            EXPECT_FLOAT_EQ(terrain.getPositionsA()[vertexIndex(terrain, x, z)].y, expected[z][x]);
        }
    // Borders: a neighbour before the first row is mirrored, one past the
    // last is left out with its weight.
    HeightMapTerrain border;
    generate(border, 4);
    raise(border, 0, 1, 4.0);
    raise(border, 4, 3, 4.0);
    border.smoothTerrain(1, 1.0, nullptr);
    // (0, 0): along z both neighbours read row 1 (1 + 0 + 1), along x half of it.
    EXPECT_FLOAT_EQ(heightOf(border, 0, 0), 1.0f);
    // (4, 4): along z only row 3 (1), along x only itself (half of it).
    EXPECT_FLOAT_EQ(heightOf(border, 4, 4), 0.5f);
    // A parameter weighs the factor per vertex.
    HeightMapTerrain weighted;
    generate(weighted, 4);
    raise(weighted, 2, 2, 16.0);
    const Orvo::ParameterStatic half(0.5f, {});
    weighted.smoothTerrain(1, 1.0, &half);
    EXPECT_FLOAT_EQ(heightOf(weighted, 2, 2), 9.0f);  // 16 -> 12 -> 9
}

Orvo::Spline straightSpline(float y) {
    Orvo::Spline spline;
    for (float u : {0.0f, 0.5f, 1.0f}) {
        Orvo::Spline::ControlPoint point;
        point.position = {u, y, 0.5f};
        spline.getControlPoints().push_back(point);
    }
    spline.updateEndPoints();
    return spline;
}

TEST(HeightMapTerrain, FlattenAlongASplineWithAndWithoutFalloff) {
    HeightMapTerrain terrain;
    generate(terrain, 4, {0, 0, 0}, {4, 1, 4});
    for (uint32_t z = 0; z < 5; ++z)
        for (uint32_t x = 0; x < 5; ++x) raise(terrain, x, z, 1.0);
    terrain.applyChanges();
    const Orvo::Spline spline = straightSpline(3.0f);
    // Radius 1.2 of a scale of 4: the rows within 0.3 of v = 0.5 take the
    // spline's height, the others keep theirs (FALLOFF 0).
    terrain.flattenAtSpline(1.2, &spline, 1.0f, 1.0f, false, 0.0);
    for (uint32_t z = 0; z < 5; ++z)
        for (uint32_t x = 0; x < 5; ++x)
            EXPECT_FLOAT_EQ(heightOf(terrain, x, z), z >= 1 && z <= 3 ? 3.0f : 1.0f) << x << " " << z;
    EXPECT_FLOAT_EQ(terrain.getPositionsA()[vertexIndex(terrain, 2, 2)].y, 3.0f);
    // No flag set: the rebuild comes later.
    EXPECT_EQ(terrain.getFlags(), 0u);
    // A falloff blends the band's edge: row 0 (d 0.5) lies at w = 0.5 of
    // r0 0.25 .. r1 0.75.
    HeightMapTerrain soft;
    generate(soft, 4, {0, 0, 0}, {4, 1, 4});
    for (uint32_t x = 0; x < 5; ++x) raise(soft, x, 0, 1.0);
    soft.flattenAtSpline(1.0, &spline, 1.0f, 1.0f, false, 2.0);
    EXPECT_NEAR(heightOf(soft, 2, 0), (1.0f - 3.0f) * 0.5f + 3.0f, 1e-4f);
    // Set on the terrain: the control points take the ground's height.
    HeightMapTerrain ground;
    generate(ground, 4, {0, 2, 0}, {4, 1, 4});
    ground.flattenAtSpline(1.2, &spline, 1.0f, 1.0f, true, 0.0);
    EXPECT_FLOAT_EQ(heightOf(ground, 2, 2), 2.0f);
    // Locked heights or no spline: nothing.
    const float before = heightOf(soft, 0, 4);
    soft.lockHeights = true;
    soft.flattenAtSpline(100.0, &spline, 1.0f, 1.0f, false, 0.0);
    soft.lockHeights = false;
    soft.flattenAtSpline(100.0, nullptr, 1.0f, 1.0f, false, 0.0);
    EXPECT_FLOAT_EQ(heightOf(soft, 0, 4), before);
}

TEST(HeightMapTerrain, DescriptionFlattensAlongANamedSplineWithWholeWidths) {
    Orvo::OrvoEngine::resetForTests();
    auto* road = new Orvo::Spline(straightSpline(3.0f));
    road->setName(L"ROAD");
    Orvo::OrvoEngine::getInstance()->getSplineManager()->addSpline(road);
    road->release();
    for (const wchar_t* name : {L"ROAD", L"NO_SUCH_ROAD"}) {
        HeightMapTerrain terrain;
        terrain.setTransform({0, 0, 0}, {4, 1, 4}, {});
        Orvo::XMLNode description = terrainNode(
            L"<OBJEKT><HEIGHTMAP_DATA SIZE=\"4\"><FLATTEN_AT_SPLINE RADIUS=\"2.7\" FALLOFF=\"0.9\" "
            L"SPLINE=\"" +
            std::wstring(name) + L"\" SET_ON_TERRAIN=\"0\"/></HEIGHTMAP_DATA></OBJEKT>");
        terrain.readDescription(description);
        // RADIUS 2.7 acts as 2 and FALLOFF 0.9 as 0: r0 = 2 / 4 takes the
        // rows within 0.5 of the spline (not those at 0.5).
        const bool known = std::wstring(name) == L"ROAD";
        for (uint32_t z = 0; z < 5; ++z)
            EXPECT_FLOAT_EQ(heightOf(terrain, 2, z), known && z >= 1 && z <= 3 ? 3.0f : 0.0f) << z;
    }
    Orvo::OrvoEngine::resetForTests();
}

TEST(HeightMapTerrain, BlendMapLocksNestAndApplyChangesEndsThem) {
    HeightMapTerrain terrain;
    generate(terrain, 4);
    terrain.lockBlendMap();
    terrain.lockBlendMap();
    EXPECT_EQ(terrain.getBlendLockCount(), 2u);
    EXPECT_EQ(terrain.getFlags() & HeightMapTerrain::FLAG_EDITED, HeightMapTerrain::FLAG_EDITED);
    terrain.applyChanges();
    EXPECT_EQ(terrain.getBlendLockCount(), 0u);
    EXPECT_EQ(terrain.getFlags(), 0u);
}

TEST(HeightMapTerrain, DescriptionKeys) {
    HeightMapTerrain terrain;
    terrain.setTransform({0, 0, 0}, {4, 1, 8}, {});
    Orvo::XMLNode description = terrainNode(
        L"<OBJEKT><HEIGHTMAP_DATA SIZE=\"4\" RAND_FAKTOR=\"3\" SHADOW_RECEIVE=\"0.25\" BUMP=\"0.5\" C=\"2\" "
        L"c=\"5\" MORPHING=\"1\" CREATE_PHYSX_GRENZEN=\"1\">"
        L"<FORCE_FIELD CREATE=\"1\" CONST_FORCE=\"1 2\"/>"
        L"<SMOOTH_TERRAIN_PARAMETER RADIUS=\"1\" FAKTOR=\"1\" ANZAHL=\"0\"><PARAMETER/></SMOOTH_TERRAIN_PARAMETER>"
        L"<TEX_PARAMETER><NEAR_FAR_BLENDING START_BLEND=\"7\" END_BLEND=\"30\"/>"
        L"<SCALE LAYER_ID=\"1\" NEAR=\"2\" FAR=\"0.5\" PHYSX_MATERIAL=\"GRAS\"/>"
        L"<SCALE LAYER_ID=\"7\" NEAR=\"9\"/>"
        L"<PARAMETER LAYER_ID=\"2\" VALUE=\"0.5\"/></TEX_PARAMETER></HEIGHTMAP_DATA>"
        L"<TEXTURES TEX_TERRAIN0=\"NO_SUCH_TEXTURE\"/></OBJEKT>");
    terrain.readDescription(description);
    EXPECT_EQ(terrain.getGridSize(), 5u);
    EXPECT_FLOAT_EQ(terrain.getVertices()[0].position.x, 4 * -0.5f * 3);
    EXPECT_FLOAT_EQ(terrain.shadowFactor, 0.75f);
    EXPECT_FLOAT_EQ(terrain.bump, 0.5f);
    EXPECT_EQ(terrain.lodC, 2.0);
    EXPECT_EQ(terrain.lodc, 5.0);
    EXPECT_TRUE(terrain.morphing);
    EXPECT_TRUE(terrain.physicsBounds);
    EXPECT_FLOAT_EQ(terrain.blendStart, 7.0f);
    EXPECT_FLOAT_EQ(terrain.blendEnd, 30.0f);
    // a = (4 + 8) / 2; layer 7 changes nothing.
    EXPECT_EQ(terrain.getNearScales(), platform::math::Vector4(6, 12, 6, 6));
    EXPECT_EQ(terrain.getFarScales(), platform::math::Vector4(0.6f, 3, 0.6f, 0.6f));
    EXPECT_EQ(terrain.physicsMaterials[1], L"GRAS");
    ASSERT_NE(terrain.getLayerParameter()->getLayerParameter(2), nullptr);
    EXPECT_EQ(terrain.terrainTextures[0], nullptr);
}

TEST(HeightMapTerrain, DescriptionSmoothsAsOftenAsAsked) {
    for (int count : {0, 1, 2}) {
        HeightMapTerrain terrain;
        terrain.setTransform({0, 0, 0}, {4, 1, 4}, {});
        Orvo::XMLNode description = terrainNode(
            L"<OBJEKT><HEIGHTMAP_DATA SIZE=\"4\"><HEIGHT_PARAMETER ENABLE=\"1\"><PARAMETER TYPE=\"DIST\" "
            L"CENTER=\"0.4 0.4\" FALLOFF=\"0 0.1\" VALUE=\"1 0\"/></HEIGHT_PARAMETER>"
            L"<SMOOTH_TERRAIN_PARAMETER RADIUS=\"1\" FAKTOR=\"1\" ANZAHL=\"" +
            std::to_wstring(count) + L"\"><PARAMETER/></SMOOTH_TERRAIN_PARAMETER></HEIGHTMAP_DATA></OBJEKT>");
        terrain.readDescription(description);
        // The spike at vertex (2, 2) (grid point 0.4, 0.4) spreads per pass.
        const float expected[] = {1.0f, 0.25f, 0.25f * 0.25f + 2 * 0.125f * 0.125f * 2 + 4 * 0.0625f * 0.0625f};
        EXPECT_NEAR(heightOf(terrain, 2, 2), expected[count], 1e-5f) << count;
    }
}

TEST(HeightMapTerrain, SmoothingPassesPastTheBoundAreCutWithALogLine) {
    auto smoothed = [](const std::wstring& count) {
        auto terrain = std::make_unique<HeightMapTerrain>();
        terrain->setTransform({0, 0, 0}, {4, 1, 4}, {});
        Orvo::XMLNode description = terrainNode(
            L"<OBJEKT><HEIGHTMAP_DATA SIZE=\"8\"><HEIGHT_PARAMETER ENABLE=\"1\"><PARAMETER TYPE=\"DIST\" "
            L"CENTER=\"0.5 0.5\" FALLOFF=\"0 0.2\" VALUE=\"1 0\"/></HEIGHT_PARAMETER>"
            L"<SMOOTH_TERRAIN_PARAMETER RADIUS=\"1\" FAKTOR=\"0.5\" ANZAHL=\"" +
            count +
            L"\"><PARAMETER/></SMOOTH_TERRAIN_PARAMETER><TEX_PARAMETER><NEAR_FAR_BLENDING START_BLEND=\"7\"/>"
            L"</TEX_PARAMETER></HEIGHTMAP_DATA></OBJEKT>");
        terrain->readDescription(description);
        return terrain;
    };
    const auto bounded = smoothed(L"32");
    Orvo::test::LogCapture log;
    const auto asked = smoothed(L"2000000000");
    EXPECT_TRUE(log.contains(L"SMOOTH_TERRAIN_PARAMETER ANZAHL 2000000000 cut to 32")) << log.text();
    ASSERT_EQ(asked->getGridSize(), bounded->getGridSize());
    for (uint32_t z = 0; z < asked->getGridSize(); ++z)
        for (uint32_t x = 0; x < asked->getGridSize(); ++x)
            EXPECT_EQ(heightOf(*asked, x, z), heightOf(*bounded, x, z)) << x << " " << z;
    EXPECT_FLOAT_EQ(asked->blendStart, 7.0f) << "the keys after the smoothing are still read";
}

}  // namespace
