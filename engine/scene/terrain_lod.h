#pragma once
// The level-of-detail quadtree of a height-map terrain over its grid of
// N x N vertices (N = 2^k + 1, vertex (i, j) at N j + i). A node is split
// when the eye is near compared with its size and roughness:
// d / (half C max(1, c error)) < 1. Each node draws a fan around its centre;
// edges towards split neighbours keep their midpoints, so no cracks appear.
// The terrain owns an activity byte per vertex: 1 where a split node has its
// centre. With morphing, split vertices glide between their coarse and true
// heights.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/bounding_volumes.h"
#include "engine/scene/terrain_vertex.h"
#include "platform/math/vector.h"

namespace Orvo {

class Camera;

class TerrainLodNode {
public:
    // Builds the whole subtree. The position arrays are given only with
    // morphing (both or neither).
    TerrainLodNode(int32_t row, int32_t column, int32_t gridSize, int32_t half, uint8_t* activity,
                   TerrainVertex* vertices, platform::math::Vector3* truePositions,
                   platform::math::Vector3* coarsePositions, bool flipped);
    ~TerrainLodNode();
    TerrainLodNode(const TerrainLodNode&) = delete;
    TerrainLodNode& operator=(const TerrainLodNode&) = delete;

    // Chooses the nodes to draw for an eye. Without a camera nothing is
    // culled. The nodes below one drawn whole or culled are cleared, so
    // emission never sees an older pass's choice; a subtree already clear
    // is not walked again, so a pass costs what it selects.
    void select(const Camera* camera, const platform::math::Vector3& eye, double C, double c, bool testView);
    // Appends the selected triangles (three indices each).
    void emitTriangles(std::vector<uint32_t>& out) const;
    // Widens box by what is visible from the eye; a box that is still a
    // single point becomes the first box added.
    void collectBounds(const Camera* camera, const platform::math::Vector3& eye, double C, double c, AABB& box) const;

    double getError() const { return error; }
    const AABB& getBox() const { return box; }
    bool isSelected() const { return selected; }
    int32_t getHalf() const { return half; }
    uint32_t getCentre() const { return ring[8]; }
    const TerrainLodNode* getChild(int quadrant) const { return children[quadrant].get(); }

private:
    // The split measure E of the node for an eye; at least 1 means drawn
    // whole. A constant that leaves nothing to divide by never splits.
    double splitMeasure(const platform::math::Vector3& eye, double C, double c) const;
    void clearSubtree();
    void morph(double E);
    float height(uint32_t index) const { return vertices[index].position.y; }
    bool isActive(int32_t row, int32_t column) const;
    static void addBox(AABB& target, const AABB& box);

    double error = 0.0;
    int32_t half;
    int32_t row, column;
    int32_t gridSize;
    uint8_t* activity;
    TerrainVertex* vertices;
    platform::math::Vector3* truePositions;
    platform::math::Vector3* coarsePositions;
    std::array<uint32_t, 9> ring{};
    std::array<std::unique_ptr<TerrainLodNode>, 4> children;
    AABB box;
    bool selected = false;
    // Every node below is unselected with its activity byte 0, as clearing
    // leaves them: set by clearing, reset when selection descends. Unknown
    // at first (the bytes belong to the terrain).
    bool belowClear = false;
    bool flipped;
    bool morphing;
};

}  // namespace Orvo
