/*
 * Picks how finely each part of a height-map terrain is drawn and turns that choice into triangle
 * indices. The constructor measures each node's roughness and box from the vertices, so their
 * heights must be filled in first. For each view, select marks nodes and split centres from the
 * root down and morphs heights; emitTriangles reads those marks, so it must run afterwards. Nodes
 * learn about their neighbours only through the shared activity bytes. collectBounds does without
 * the marks and changes nothing in the tree.
 */
#include "engine/scene/terrain_lod.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/camera.h"

namespace Orvo {

using platform::math::Vector3;

TerrainLodNode::TerrainLodNode(int32_t row, int32_t column, int32_t gridSize, int32_t half, uint8_t* activity,
                               TerrainVertex* vertices, Vector3* truePositions, Vector3* coarsePositions, bool flipped)
    : half(half),
      row(row),
      column(column),
      gridSize(gridSize),
      activity(activity),
      vertices(vertices),
      truePositions(truePositions),
      coarsePositions(coarsePositions),
      flipped(flipped),
      morphing(truePositions && coarsePositions) {
    const int32_t h = half;
    auto index = [gridSize](int32_t j, int32_t i) { return static_cast<uint32_t>(gridSize * j + i); };
    // Even entries are edge midpoints, odd ones corners, going round from the middle of the
    // low-column side; entry 8 is the centre. The error, morph and the fan all rely on this order.
    ring = {index(row, column - h),     index(row - h, column - h), index(row - h, column),
            index(row - h, column + h), index(row, column + h),     index(row + h, column + h),
            index(row + h, column),     index(row + h, column - h), index(row, column)};
    if (half > 1) {
        const int32_t q = half / 2;
        // Quadrant k holds the corner ring[2k + 1], which emitTriangles relies on. With half 4 at
        // (4, 4) the children have half 2 and centres (2, 2), (2, 6), (6, 6) and (6, 2).
        const int32_t rows[4] = {row - q, row - q, row + q, row + q};
        const int32_t columns[4] = {column - q, column + q, column + q, column - q};
        double largest = 0.0;
        for (int k = 0; k < 4; ++k) {
            children[k] = std::make_unique<TerrainLodNode>(rows[k], columns[k], gridSize, q, activity, vertices,
                                                           truePositions, coarsePositions, k % 2 == 1);
            largest = std::max(largest, children[k]->error);
        }
        // Siblings share one error.
        for (auto& child : children) child->error = largest;
    }
    auto deviation = [this](int a, int b, int c) {
        return std::fabs(double(height(ring[a])) - (double(height(ring[b])) + height(ring[c])) * 0.5);
    };
    // How far the four edge midpoints and the centre lie from the straight line between their
    // corners, the centre along both diagonals. A centre at height 5 between corners at 1 and 3
    // deviates by 3.
    error = std::max({deviation(6, 5, 7), deviation(2, 3, 1), deviation(4, 3, 5), deviation(0, 1, 7),
                      deviation(8, 3, 7), deviation(8, 1, 5)});
    box = AABB(vertices[ring[1]].position, vertices[ring[1]].position);
    for (int corner : {3, 5, 7}) box.extend(vertices[ring[corner]].position);
    for (const auto& child : children) {
        if (!child) continue;
        box.min.y = std::min(box.min.y, child->box.min.y);
        box.max.y = std::max(box.max.y, child->box.max.y);
    }
}

TerrainLodNode::~TerrainLodNode() {
    for (auto& child : children) child.reset();
}

double TerrainLodNode::splitMeasure(const Vector3& eye, double C, double c) const {
    const Vector3 centre = vertices[ring[8]].position;
    const double dx = double(eye.x) - centre.x, dy = double(eye.y) - centre.y, dz = double(eye.z) - centre.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // With half 4, C 2 and c x error below 1 the divisor is 8: an eye 4 away gives 0.5 (split),
    // one 12 away 1.5 (whole). On rough ground with c x error = 3 the divisor is 24, and 12 away
    // gives 0.5 as well.
    const double denominator = half * C * std::max(1.0, c * error);
    // Nothing to divide by (C 0 or negative, or not a number): drawn whole.
    if (!(denominator > 0.0) || !std::isfinite(denominator)) return std::numeric_limits<double>::infinity();
    const double E = d / denominator;
    return std::isnan(E) ? std::numeric_limits<double>::infinity() : E;
}

void TerrainLodNode::clearSubtree() {
    // Cleared before and not visited since: nothing below has changed.
    if (belowClear) return;
    for (auto& child : children) {
        if (!child) continue;
        activity[child->ring[8]] = 0;
        child->selected = false;
        child->clearSubtree();
    }
    belowClear = true;
}

// A child's centre lies on the diagonal from the parent's centre to a corner. For the flipped
// quadrants 1 and 3 that diagonal joins ring entries 7 and 3 instead of 5 and 1.
void TerrainLodNode::morph(double E) {
    auto mean = [this](int a, int b) { return (truePositions[ring[a]].y + truePositions[ring[b]].y) * 0.5f; };
    // The current heights are the true ones; the coarse ones are what the
    // parent's fan shows at these vertices.
    coarsePositions[ring[8]].y = flipped ? mean(7, 3) : mean(5, 1);
    coarsePositions[ring[0]].y = mean(7, 1);
    coarsePositions[ring[2]].y = mean(1, 3);
    coarsePositions[ring[4]].y = mean(5, 3);
    coarsePositions[ring[6]].y = mean(7, 5);
    // E is below 1 here, as only split nodes morph. Near 1 the coarse height shows, at 0 the true
    // one, so detail fades in after a split: true 10, coarse 6 and E 0.25 give 9.
    const float w = static_cast<float>(E);
    for (int k : {8, 0, 2, 4, 6}) {
        const Vector3& truePosition = truePositions[ring[k]];
        vertices[ring[k]].position = truePosition + (coarsePositions[ring[k]] - truePosition) * w;
    }
}

void TerrainLodNode::select(const Camera* camera, const Vector3& eye, double C, double c, bool testView) {
    int visibility = 2;
    if (testView && camera) {
        visibility = camera->isBoxVisible(box);
        if (visibility == 0) {
            selected = false;
            clearSubtree();
            return;
        }
    }
    selected = true;
    const double E = splitMeasure(eye, C, c);
    // With its byte at 0 a child emits nothing itself; the parent's fan covers its quadrant.
    if (E >= 1.0) {
        activity[ring[8]] = 0;
        clearSubtree();
        return;
    }
    if (morphing) morph(E);
    activity[ring[8]] = 1;
    // The smallest node has no children but counts as split, so its neighbours keep the midpoints
    // they share with it.
    if (half == 1) return;
    // Must be reset before descending, or a later clearSubtree would stop here and leave the
    // children's marks standing.
    belowClear = false;
    for (auto& child : children) child->select(camera, eye, C, c, testView && visibility == 1);
}

bool TerrainLodNode::isActive(int32_t j, int32_t i) const {
    // Beyond the grid counts as split, so border edges keep their midpoints.
    if (j < 0 || i < 0 || j >= gridSize || i >= gridSize) return true;
    return activity[gridSize * j + i] == 1;
}

void TerrainLodNode::emitTriangles(std::vector<uint32_t>& out) const {
    if (!selected) return;
    bool childActive[4] = {false, false, false, false};
    if (half != 1)
        for (int q = 0; q < 4; ++q) childActive[q] = activity[children[q]->ring[8]] == 1;
    // In the order of the fan's edges: the centres of the equally large neighbours, one node width
    // (2 x half) away.
    const bool neighbourActive[4] = {isActive(row - 2 * half, column), isActive(row, column + 2 * half),
                                     isActive(row + 2 * half, column), isActive(row, column - 2 * half)};
    for (int q = 0; q < 4; ++q)
        if (childActive[q]) children[q]->emitTriangles(out);
    if (childActive[0] && childActive[1] && childActive[2] && childActive[3]) return;
    uint32_t fan[24];
    int count = 0;
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        fan[count++] = a;
        fan[count++] = b;
        fan[count++] = c;
    };
    const uint32_t centre = ring[8];
    // Edge k lies between quadrants k and k + 1. If only quadrant 0 is split and no neighbour is,
    // the edges give one half, two whole and one half triangle: 12 indices covering the other
    // three quarters.
    for (int k = 0; k < 4; ++k) {
        const uint32_t c1 = ring[2 * k + 1], mid = ring[(2 * k + 2) % 8], c2 = ring[(2 * k + 3) % 8];
        const bool before = childActive[k], after = childActive[(k + 1) % 4];
        if (!before && !after) {
            if (neighbourActive[k]) {
                triangle(c1, centre, mid);
                triangle(mid, centre, c2);
            } else {
                // The unsplit neighbour has no vertex at this midpoint, so using it here could
                // open a crack.
                triangle(c1, centre, c2);
            }
        } else if (!before) {
            // The quadrant after the edge draws itself; the fan covers the
            // half towards c1.
            triangle(c1, centre, mid);
        } else if (!after) {
            triangle(mid, centre, c2);
        }
    }
    out.insert(out.end(), fan, fan + count);
}

void TerrainLodNode::addBox(AABB& target, const AABB& added) {
    if (target.min == target.max)
        target = added;
    else
        target.merge(added);
}

void TerrainLodNode::collectBounds(const Camera* camera, const Vector3& eye, double C, double c, AABB& out) const {
    const bool border =
        row - half <= 0 || row + half >= gridSize - 1 || column - half <= 0 || column + half >= gridSize - 1;
    // Nodes touching the grid's edge do not add their own box, only what their children add. In a
    // 9 x 9 grid the smallest node centred at (1, 1) adds nothing, while the one at (3, 3) can.
    if (border) {
        for (const auto& child : children)
            if (child) child->collectBounds(camera, eye, C, c, out);
        return;
    }
    const int visibility = camera ? camera->isBoxVisible(box) : 2;
    if (visibility == 0) return;
    if (visibility == 2) addBox(out, box);
    if (splitMeasure(eye, C, c) < 1.0 && half > 1) {
        for (const auto& child : children) child->collectBounds(camera, eye, C, c, out);
    } else {
        addBox(out, box);
    }
}

}  // namespace Orvo
