// The terrain's level-of-detail quadtree: the root alone from far away, the
// split test with flat ground, the neighbour midpoints, no stale triangles
// after a node collapses, constants that leave nothing to divide by, the
// shared error of siblings, morphing, and passes after passes choosing as a
// first pass would.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/scene/camera.h"
#include "engine/scene/height_map_terrain.h"
#include "engine/scene/terrain_lod.h"

namespace {

using Orvo::HeightMapTerrain;
using platform::math::Vector3;

// A flat 9 x 9 grid one unit apart (scale 9).
void makeGrid(HeightMapTerrain& terrain, double C, double c, int size = 8, bool morphing = false) {
    terrain.setTransform({0, 0, 0}, {9, 1, 9}, {});
    Orvo::XMLNode data;
    ASSERT_TRUE(Orvo::loadConfigText(data, L"<HEIGHTMAP_DATA SIZE=\"" + std::to_wstring(size) + L"\" C=\"" +
                                               std::to_wstring(C) + L"\" c=\"" + std::to_wstring(c) +
                                               L"\" MORPHING=\"" + (morphing ? L"1" : L"0") + L"\"/>"));
    ASSERT_TRUE(terrain.createHeightMap(data));
    ASSERT_NE(terrain.getQuadtree(), nullptr);
}

Vector3 vertexAt(const HeightMapTerrain& terrain, uint32_t row, uint32_t column) {
    return terrain.getVertices()[terrain.getGridSize() * row + column].position;
}

std::vector<uint32_t> triangles(HeightMapTerrain& terrain, const Vector3& eye) {
    terrain.calcCameraParams(nullptr, &eye);
    std::vector<uint32_t> indices;
    terrain.emitTriangles(indices);
    return indices;
}

TEST(TerrainLod, FarAwayOnlyTheRootWithItsBorderMidpoints) {
    HeightMapTerrain terrain;
    makeGrid(terrain, 4.0, 10.0);
    const std::vector<uint32_t> indices = triangles(terrain, {0, 1000, 0});
    // Eight triangles around the centre (4, 4) = 40, each border edge split
    // at its midpoint.
    const std::vector<uint32_t> expected = {0,  40, 4,  4,  40, 8,  8,  40, 44, 44, 40, 80,
                                            80, 40, 76, 76, 40, 72, 72, 40, 36, 36, 40, 0};
    EXPECT_EQ(indices, expected);
    EXPECT_EQ(terrain.getActivity()[40], 0);
}

TEST(TerrainLod, FlatGroundSplitsWhenTheEyeIsNearerThanHalfTimesC) {
    struct Case {
        double C;
        float height;
        bool rootSplit;
    };
    // The root's half is 4 cells of one unit; c error stays below 1.
    const Case cases[] = {{1.0, 3.9f, true}, {1.0, 4.1f, false}, {2.0, 7.9f, true}, {2.0, 8.1f, false}};
    for (const Case& c : cases) {
        HeightMapTerrain terrain;
        makeGrid(terrain, c.C, 0.5);
        triangles(terrain, vertexAt(terrain, 4, 4) + Vector3(0, c.height, 0));
        EXPECT_EQ(terrain.getActivity()[40] == 1, c.rootSplit) << c.C << " " << c.height;
    }
}

TEST(TerrainLod, NeighboursKeepTheMidpointOfTheSharedEdge) {
    HeightMapTerrain terrain;
    // Flat ground: a node splits when the eye is nearer than half C.
    makeGrid(terrain, 1.2, 10.0);
    // Eye at vertex (2, 4): the root and its quadrants 0 (centre (2, 2)) and
    // 1 (centre (2, 6)) split, nothing below them.
    const std::vector<uint32_t> indices = triangles(terrain, vertexAt(terrain, 2, 4));
    const auto& active = terrain.getActivity();
    EXPECT_EQ(active[40], 1);
    EXPECT_EQ(active[20], 1);
    EXPECT_EQ(active[24], 1);
    EXPECT_EQ(active[60], 0);
    EXPECT_EQ(active[56], 0);
    EXPECT_EQ(std::count(active.begin(), active.end(), 1), 3);
    // Quadrant 0: 2 + 2 + 1 + 2, quadrant 1 the same, the root 1 + 2 + 2 + 1.
    ASSERT_EQ(indices.size(), 18u * 3);
    // Quadrant 0's fan on the edge it shares with quadrant 1 goes through
    // that edge's midpoint (2, 4) = 22.
    const std::vector<uint32_t> quadrant0(indices.begin(), indices.begin() + 21);
    const std::vector<uint32_t> expected0 = {0,  20, 2,  2,  20, 4,  4,  20, 22, 22, 20,
                                             40, 40, 20, 36, 36, 20, 18, 18, 20, 0};
    EXPECT_EQ(quadrant0, expected0);
    // Every vertex index is a grid vertex and no triangle is given twice.
    std::set<std::vector<uint32_t>> seen;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        std::vector<uint32_t> triangle(indices.begin() + t, indices.begin() + t + 3);
        std::sort(triangle.begin(), triangle.end());
        EXPECT_TRUE(seen.insert(triangle).second);
        EXPECT_LT(triangle[2], 81u);
    }
}

TEST(TerrainLod, NoStaleTrianglesAfterANodeCollapses) {
    HeightMapTerrain terrain;
    makeGrid(terrain, 4.0, 10.0, 16);
    // Near: several levels split.
    const std::vector<uint32_t> near = triangles(terrain, vertexAt(terrain, 3, 3));
    EXPECT_GT(near.size(), 8u * 3);
    // Far again: the root alone, and no byte below it still says split.
    const std::vector<uint32_t> far = triangles(terrain, {0, 1000, 0});
    EXPECT_EQ(far.size(), 8u * 3);
    EXPECT_EQ(std::count(terrain.getActivity().begin(), terrain.getActivity().end(), 1), 0);
    // And back: the same choice as the first time.
    EXPECT_EQ(triangles(terrain, vertexAt(terrain, 3, 3)), near);
}

TEST(TerrainLod, ConstantsWithNothingToDivideByDrawTheRootWhole) {
    for (double C : {0.0, -2.0}) {
        HeightMapTerrain terrain;
        makeGrid(terrain, C, 10.0);
        // The eye on the root's centre: 0 / 0 must not split everything.
        EXPECT_EQ(triangles(terrain, vertexAt(terrain, 4, 4)).size(), 8u * 3) << C;
    }
}

TEST(TerrainLod, RoughnessSplitsEarlierAndSiblingsShareTheirError) {
    HeightMapTerrain terrain;
    makeGrid(terrain, 1.0, 10.0);
    // Bumps at the root's centre (4, 4) and at quadrant 0's centre (2, 2).
    terrain.addHeight({0.5f, 0.5f}, 2.0);
    terrain.addHeight({0.25f, 0.25f}, 2.0);
    terrain.applyChanges();
    const Orvo::TerrainLodNode* root = terrain.getQuadtree();
    EXPECT_DOUBLE_EQ(root->getError(), 2.0);
    // Quadrant 2 alone deviates by 1; it takes its siblings' largest, 2.
    for (int q = 0; q < 4; ++q) EXPECT_DOUBLE_EQ(root->getChild(q)->getError(), 2.0) << q;
    // The root's box takes the bump's height from below.
    EXPECT_FLOAT_EQ(root->getBox().max.y, 2.0f);
    // At a distance where flat ground stays whole (d 6 > half C = 4) the
    // rough root splits: E = d / (half C c error).
    EXPECT_GT(triangles(terrain, vertexAt(terrain, 4, 4) + Vector3(0, 6, 0)).size(), 8u * 3);
    HeightMapTerrain flat;
    makeGrid(flat, 1.0, 10.0);
    EXPECT_EQ(triangles(flat, vertexAt(flat, 4, 4) + Vector3(0, 6, 0)).size(), 8u * 3);
}

TEST(TerrainLod, ViewBoxFromTheInnerNodesACameraSees) {
    HeightMapTerrain terrain;
    makeGrid(terrain, 4.0, 10.0);
    auto* camera = new Orvo::LookAtCamera(L"terrain_view");
    camera->setNearFar(1, 500);
    camera->setLookAt({0, 0, 0});
    camera->setEyePosition({0, 60, -60});
    // From afar the inner leaves (centres at rows and columns 3 and 5)
    // give the box: vertices 2 to 6, x and z from -2.5 to 1.5.
    const Orvo::AABB& box = terrain.getViewBox(camera, {0, 0, 0});
    const float expected[6] = {-2.5f, 0, -2.5f, 1.5f, 0, 1.5f};
    const float actual[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-5f) << k;
    // Looking away: the box stays the object's position.
    camera->setLookAt({0, 60, -200});
    const Orvo::AABB& away = terrain.getViewBox(camera, {1, 2, 3});
    EXPECT_EQ(away.min, Vector3(1, 2, 3));
    EXPECT_EQ(away.max, Vector3(1, 2, 3));
    camera->release();
}

TEST(TerrainLod, MorphingGlidesSplitVerticesFromCoarseToTrue) {
    HeightMapTerrain terrain;
    makeGrid(terrain, 1.0, 0.0, 8, true);
    // A bump at the root's top midpoint (0, 4) = 4.
    terrain.addHeight({4 / 8.0f, 0.0f}, 2.0);
    terrain.applyChanges();
    // E about 0.5 for the root: the midpoint lies halfway between its true
    // height 2 and the coarse height 0 of the edge's corners.
    const Vector3 eye = vertexAt(terrain, 4, 4) + Vector3(0, 2.0f, 0);
    terrain.calcCameraParams(nullptr, &eye);
    EXPECT_NEAR(terrain.getVertices()[4].position.y, 2.0f * (1.0f - 0.5f), 1e-5f);
    // Without morphing a split vertex shows its true height at once.
    HeightMapTerrain plain;
    makeGrid(plain, 1.0, 0.0);
    plain.addHeight({4 / 8.0f, 0.0f}, 2.0);
    plain.applyChanges();
    plain.calcCameraParams(nullptr, &eye);
    EXPECT_FLOAT_EQ(plain.getVertices()[4].position.y, 2.0f);
}

// A 65 x 65 grid with bumps of several sizes.
void makeRoughGrid(HeightMapTerrain& terrain) {
    makeGrid(terrain, 2.0, 1.0, 64);
    const float bumps[][3] = {{0.3f, 0.2f, 1.5f}, {0.7f, 0.6f, 0.8f}, {0.45f, 0.85f, 2.5f}, {0.1f, 0.9f, 0.3f}};
    for (const auto& b : bumps) terrain.addHeight({b[0], b[1]}, b[2]);
    terrain.applyChanges();
}

// Every node below one drawn whole (activity 0) or not selected (culled or
// never reached) is unselected with activity 0.
void expectClearBelowUnsplit(const Orvo::TerrainLodNode& node, const std::vector<uint8_t>& activity, bool clear,
                             int& checked) {
    ++checked;
    if (clear) {
        EXPECT_FALSE(node.isSelected()) << node.getCentre();
        EXPECT_EQ(activity[node.getCentre()], 0) << node.getCentre();
    }
    const bool split = !clear && node.isSelected() && activity[node.getCentre()] == 1;
    for (int q = 0; q < 4; ++q)
        if (const Orvo::TerrainLodNode* child = node.getChild(q))
            expectClearBelowUnsplit(*child, activity, !split, checked);
}

// The eyes of a walk: near each corner, high above, low over the middle.
std::vector<Vector3> walkEyes(const HeightMapTerrain& terrain) {
    return {vertexAt(terrain, 5, 5) + Vector3(0, 0.5f, 0),
            vertexAt(terrain, 60, 8) + Vector3(0, 0.3f, 0),
            Vector3(0, 500, 0),
            vertexAt(terrain, 32, 32) + Vector3(0, 0.2f, 0),
            vertexAt(terrain, 58, 59) + Vector3(0, 1.0f, 0),
            vertexAt(terrain, 5, 5) + Vector3(0, 0.5f, 0),
            Vector3(0, 40, 0),
            vertexAt(terrain, 10, 50) + Vector3(0, 0.1f, 0)};
}

TEST(TerrainLod, EveryPassChoosesWhatAFreshQuadtreeChooses) {
    HeightMapTerrain walked;
    makeRoughGrid(walked);
    for (const Vector3& eye : walkEyes(walked)) {
        HeightMapTerrain fresh;
        makeRoughGrid(fresh);
        const std::vector<uint32_t> expected = triangles(fresh, eye);
        EXPECT_EQ(triangles(walked, eye), expected) << eye.x << " " << eye.y << " " << eye.z;
        EXPECT_EQ(walked.getActivity(), fresh.getActivity());
    }
}

TEST(TerrainLod, EveryNodeBelowOneDrawnWholeOrCulledIsClearAfterEachPass) {
    HeightMapTerrain terrain;
    makeRoughGrid(terrain);
    auto* camera = new Orvo::LookAtCamera(L"terrain_walk");
    camera->setNearFar(0.1f, 500);
    const std::vector<Vector3> eyes = walkEyes(terrain);
    // Looking at the middle, then past each eye's corner, so parts of the
    // grid are culled and come back.
    for (std::size_t k = 0; k < eyes.size(); ++k) {
        camera->setEyePosition(eyes[k]);
        camera->setLookAt(k % 2 == 0 ? Vector3(0, 0, 0) : eyes[(k + 3) % eyes.size()] * 2.0f);
        terrain.calcCameraParams(camera, nullptr);
        int checked = 0;
        expectClearBelowUnsplit(*terrain.getQuadtree(), terrain.getActivity(), false, checked);
        EXPECT_GT(checked, 1000) << k;
        // Emission agrees with the bytes: every split node's triangles stay
        // on the grid.
        std::vector<uint32_t> indices;
        terrain.emitTriangles(indices);
        for (uint32_t index : indices) EXPECT_LT(index, 65u * 65u);
    }
    camera->release();
}

}  // namespace
