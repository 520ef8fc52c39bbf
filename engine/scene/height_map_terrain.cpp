/*
 * Holds the run-time side of a square terrain grid: height queries and edits, normals, bounds,
 * blend weights and the dynamic buffers it is drawn from. Height edits change the arrays at once
 * and raise change flags; applyChanges turns these into normals, an upload, bounds and a new
 * quadtree, then clears them. For drawing, calcCameraParams runs the selection on the quadtree and
 * drawGeometry copies the resulting triangles into the index buffer. Blend writes go through a
 * counted lock on the blend map. Losing the device drops the buffers; a reset makes them again and
 * refills them from the arrays.
 */
#include "engine/scene/height_map_terrain.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <new>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/spline.h"
#include "engine/core/spline_manager.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/camera.h"
#include "engine/scene/parameter.h"
#include "engine/scene/value_noise.h"
#include "platform/gfx/buffers.h"
#include "platform/gfx/device.h"
#include "platform/math/color.h"

namespace Orvo {

using platform::math::Color;
using platform::math::Matrix;
using platform::math::Vector2;
using platform::math::Vector3;
using platform::math::Vector4;

namespace {

void logTerrainDevice(const std::wstring& name, const std::wstring& text) {
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING, L"Height map \"" + name + L"\": " + text + L"\n");
}

Vector3 terrainNormalized(const Vector3& v) { return platform::math::vec3Normalize(v); }

// Layers 0 to 2 map to red, green and blue; any higher number lands in alpha, so callers must keep
// the layer at 3 or below.
void setBlendComponent(Color& c, uint32_t layer, float value) {
    (layer == 0 ? c.r : layer == 1 ? c.g : layer == 2 ? c.b : c.a) = value;
}

}  // namespace

HeightMapTerrain::HeightMapTerrain(const std::wstring& name)
    : name(name), layerParameter(std::make_unique<LayerParameter>()) {
    // The terrain hears of device loss and reset only if the interface already exists when it is
    // constructed.
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.connect(this, &HeightMapTerrain::onDeviceLost);
        d3d->onDeviceReset.connect(this, &HeightMapTerrain::onDeviceReset);
    }
}

HeightMapTerrain::~HeightMapTerrain() {
    releaseDeviceBuffers();
    quadtree.reset();
    dropBlendMap();
}

void HeightMapTerrain::setTransform(const Vector3& newPosition, const Vector3& newScale,
                                    const platform::math::Quaternion& newRotation) {
    position = newPosition;
    scale = newScale;
    rotation = newRotation;
    // The inverse is cached here because toGridCoords needs it for each world point it converts.
    if (!platform::math::matrixInverse(platform::math::matrixRotationQuaternion(rotation), inverseRotation))
        inverseRotation = Matrix();
}

// --- grid lookup ------------------------------------------------------------

bool HeightMapTerrain::inside(const Vector2& uv) const {
    // A NaN coordinate fails these comparisons and counts as outside, which keeps it away from the
    // float-to-integer casts in cellAt.
    return hasGrid() && uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f;
}

// Splits a coordinate into a cell and the fractions within it; uv must have passed inside(). With
// gridSize 5, uv.x = 0.3 gives fx = 1.2, so x0 = 1, x1 = 2 and fu = 0.2.
HeightMapTerrain::Cell HeightMapTerrain::cellAt(const Vector2& uv) const {
    const float fx = uv.x * static_cast<float>(gridSize - 1), fz = uv.y * static_cast<float>(gridSize - 1);
    Cell cell;
    cell.x0 = static_cast<uint32_t>(fx);
    cell.z0 = static_cast<uint32_t>(fz);
    // At uv = 1 the lower index is already the last vertex. The clamp makes both indices equal and
    // the fraction is 0, so interpolation stays within the array.
    cell.x1 = std::min(cell.x0 + 1, gridSize - 1);
    cell.z1 = std::min(cell.z0 + 1, gridSize - 1);
    cell.fu = fx - static_cast<float>(cell.x0);
    cell.fv = fz - static_cast<float>(cell.z0);
    return cell;
}

// Blends the four corner heights bilinearly, first along x on both cell edges, then along z.
// Outside the grid the result is 0, which a caller cannot tell from a real height of 0.
float HeightMapTerrain::getHeight(const Vector2& uv) {
    if (!inside(uv)) return 0.0f;
    const Cell c = cellAt(uv);
    const float h00 = vertices[index(c.x0, c.z0)].position.y, h10 = vertices[index(c.x1, c.z0)].position.y;
    const float h01 = vertices[index(c.x0, c.z1)].position.y, h11 = vertices[index(c.x1, c.z1)].position.y;
    const float a = h00 + (h10 - h00) * c.fu, b = h01 + (h11 - h01) * c.fu;
    return a + (b - a) * c.fv;
}

float HeightMapTerrain::getHeightAt(const Vector3& point) {
    Vector2 uv;
    toGridCoords(uv, point);
    return getHeight(uv);
}

// Interpolates whole positions as getHeight does heights, and falls back to the terrain's position
// when uv is outside or there is no grid. The returned reference is the caller's own out.
Vector3& HeightMapTerrain::getSurfacePoint(Vector3& out, const Vector2& uv) {
    out = position;
    if (!inside(uv)) return out;
    const Cell c = cellAt(uv);
    const Vector3 p00 = vertices[index(c.x0, c.z0)].position, p10 = vertices[index(c.x1, c.z0)].position;
    const Vector3 p01 = vertices[index(c.x0, c.z1)].position, p11 = vertices[index(c.x1, c.z1)].position;
    const Vector3 a = p00 + (p10 - p00) * c.fu, b = p01 + (p11 - p01) * c.fu;
    out = a + (b - a) * c.fv;
    return out;
}

void HeightMapTerrain::toGridCoords(Vector2& out, const Vector3& point) {
    const Vector3 q = platform::math::vec3TransformCoord(point, inverseRotation);
    // The half shifts the terrain's centre to 0.5. With position.x = 10 and scale.x = 100, q.x =
    // 35 gives 0.25 + 0.5 = 0.75. Points beyond the terrain give values outside 0 to 1, which the
    // lookups reject through inside().
    out.x = (q.x - position.x) / scale.x + 0.5f;
    out.y = (q.z - position.z) / scale.z + 0.5f;
}

// Smooth mode interpolates the stored vertex normals, so it is only as fresh as the last
// recomputeNormals. Flat mode takes the face normal from the current positions. Without a hit the
// answer is straight up.
void HeightMapTerrain::getNormal(Vector3& out, const Vector2& uv, bool smooth) {
    out = {0.0f, 1.0f, 0.0f};
    if (!inside(uv)) return;
    const Cell c = cellAt(uv);
    const TerrainVertex &v00 = vertices[index(c.x0, c.z0)], &v10 = vertices[index(c.x1, c.z0)];
    const TerrainVertex &v01 = vertices[index(c.x0, c.z1)], &v11 = vertices[index(c.x1, c.z1)];
    if (smooth) {
        const Vector3 a = v00.normal + (v10.normal - v00.normal) * c.fu;
        const Vector3 b = v01.normal + (v11.normal - v01.normal) * c.fu;
        out = terrainNormalized(a + (b - a) * c.fv);
        return;
    }
    const Vector3 &p00 = v00.position, &p10 = v10.position, &p01 = v01.position, &p11 = v11.position;
    using platform::math::vec3Cross;
    // The diagonal alternates from cell to cell like a chessboard. Even cells are cut from corner
    // 00 to 11, so fv <= fu picks the triangle with corner 10; odd cells are cut from 10 to 01, so
    // fu + fv <= 1 picks the one with corner 00. The order of each cross product makes a level
    // cell point up.
    if ((c.x0 + c.z0) % 2 == 0) {
        out = c.fv <= c.fu ? vec3Cross(terrainNormalized(p00 - p10), terrainNormalized(p11 - p10))
                           : vec3Cross(terrainNormalized(p11 - p01), terrainNormalized(p00 - p01));
    } else {
        out = c.fu + c.fv <= 1.0f ? vec3Cross(terrainNormalized(p01 - p00), terrainNormalized(p10 - p00))
                                  : vec3Cross(terrainNormalized(p10 - p11), terrainNormalized(p01 - p11));
    }
}

void HeightMapTerrain::getNormalAt(Vector3& out, const Vector3& point, bool smooth) {
    Vector2 uv;
    toGridCoords(uv, point);
    getNormal(out, uv, smooth);
}

// --- height edits -----------------------------------------------------------

void HeightMapTerrain::setVertexHeight(uint32_t vertex, float height) {
    vertices[vertex].position.y = height;
    positionsA[vertex].y = height;
    positionsB[vertex].y = height;
}

void HeightMapTerrain::setHeightAt(const Vector3& point) {
    if (lockHeights) return;
    Vector2 uv;
    toGridCoords(uv, point);
    setHeight(uv, point.y);
}

// Flattens the whole cell under uv: all four corners take the same height, and listeners hear of
// each one. On the far border corners coincide, so a vertex is written and reported twice with the
// same value.
void HeightMapTerrain::setHeight(const Vector2& uv, const double& height) {
    if (lockHeights || !inside(uv)) return;
    const Cell c = cellAt(uv);
    for (uint32_t vertex : {index(c.x0, c.z0), index(c.x0, c.z1), index(c.x1, c.z0), index(c.x1, c.z1)}) {
        setVertexHeight(vertex, static_cast<float>(height));
        vertexChanged.emit(*this, vertices[vertex].position);
    }
    // The normals, the buffers and the quadtree stay as they were until applyChanges sees these
    // flags, so many edits can share one rebuild.
    flags |= FLAG_EDITED | FLAG_HEIGHTS | FLAG_REBUILD;
}

void HeightMapTerrain::adaptHeights(const Vector3& point, double radius, float strength) {
    if (lockHeights || !hasGrid()) return;
    // No circle to brush (and nothing to divide the distance by).
    if (!(radius > 0.0) || !std::isfinite(radius)) return;
    Vector2 uv;
    toGridCoords(uv, point);
    // The brush centre itself must lie on the grid; a circle that merely overlaps the border from
    // outside changes nothing.
    if (!inside(uv)) return;
    const double radiusSq = radius * radius;
    bool changed = false;
    for (uint32_t vertex = 0; vertex < vertices.size(); ++vertex) {
        const Vector3& p = vertices[vertex].position;
        const double dx = double(p.x) - point.x, dz = double(p.z) - point.z;
        const double dSq = dx * dx + dz * dz;
        // Distance is measured horizontally in world units, so steep slopes do not shrink the
        // circle. The negated test also skips a vertex whose distance is NaN.
        if (!(dSq < radiusSq)) continue;
        const double d = std::sqrt(dSq);
        const double diff = double(point.y) - p.y;
        // The copies follow, so the bounds and the morphing see the brush.
        setVertexHeight(vertex, static_cast<float>(p.y + diff * (strength + (1.0 - strength) * d / radius)));
        changed = true;
    }
    // Unlike setHeight and addHeight, the brush emits no vertexChanged; listeners learn of it
    // through heightsApplied once the changes are applied.
    if (changed) flags |= FLAG_EDITED | FLAG_HEIGHTS | FLAG_REBUILD;
}

// Raises a single vertex, the lower corner of the cell and not the nearest one. With gridSize 5,
// uv = (0.45, 0.7) falls in cell (1, 2) and changes vertex 5 * 2 + 1 = 11.
void HeightMapTerrain::addHeight(const Vector2& uv, const double& delta) {
    if (lockHeights || !inside(uv)) return;
    const Cell c = cellAt(uv);
    const uint32_t vertex = index(c.x0, c.z0);
    setVertexHeight(vertex, static_cast<float>(vertices[vertex].position.y + delta));
    vertexChanged.emit(*this, vertices[vertex].position);
    flags |= FLAG_EDITED | FLAG_HEIGHTS | FLAG_REBUILD;
}

// --- rebuild ----------------------------------------------------------------

void HeightMapTerrain::recomputeNormals() {
    if (!(flags & FLAG_REBUILD)) return;
    // Cleared before the grid check, so a request made without a grid does not linger.
    // applyChanges must therefore test the flag before it calls this.
    flags &= ~FLAG_REBUILD;
    if (!hasGrid()) return;
    const int32_t n = static_cast<int32_t>(gridSize);
    auto at = [this, n](int32_t i, int32_t j) -> const Vector3& { return vertices[n * j + i].position; };
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
            const Vector3& p = at(i, j);
            // Edges are normalised so that their length does not weight the sum of the faces
            // around the vertex.
            auto e = [&](int32_t a, int32_t b) { return terrainNormalized(at(a, b) - p); };
            Vector3 sum{0.0f, 0.0f, 0.0f};
            using platform::math::vec3Cross;
            // Each existing neighbour quadrant adds one normal: four inside the grid, two on a
            // border, one at a corner. The operand order differs per quadrant so that level ground
            // gives an upward vector in each; swapping one pair would make it cancel against the
            // others.
            if (i > 0 && j > 0) sum += vec3Cross(e(i, j - 1), e(i - 1, j));
            if (i > 0 && j < n - 1) sum += vec3Cross(e(i - 1, j), e(i, j + 1));
            if (i < n - 1 && j > 0) sum += vec3Cross(e(i + 1, j), e(i, j - 1));
            if (i < n - 1 && j < n - 1) sum += vec3Cross(e(i, j + 1), e(i + 1, j));
            vertices[n * j + i].normal = terrainNormalized(sum);
        }
    }
}

void HeightMapTerrain::rebuildBounds() {
    if (positionsA.empty()) return;
    // Starting from a real vertex keeps the origin out of the box when the terrain lies elsewhere.
    boundingBox = AABB(positionsA.front(), positionsA.front());
    Vector3 sum{0.0f, 0.0f, 0.0f};
    for (const Vector3& p : positionsA) {
        boundingBox.extend(p);
        sum += p;
    }
    // The sphere is centred on the mean of the vertices, not on the middle of the box, so a second
    // pass is needed to find the farthest vertex.
    const Vector3 centre = sum / static_cast<float>(positionsA.size());
    float radius = 0.0f;
    for (const Vector3& p : positionsA) radius = std::max(radius, platform::math::vec3Length(p - centre));
    boundingSphere = BoundingSphere(centre, radius);
}

void HeightMapTerrain::rebuildQuadtree() {
    quadtree.reset();
    // A grid of 2 x 2 has no centre vertex to split at.
    if (gridSize < 3) return;
    // An odd grid size has an exact middle vertex: 5 gives 2, with two cells on either side.
    const int32_t half = static_cast<int32_t>((gridSize - 1) / 2);
    // The tree works on raw pointers into these vectors. Anything that reallocates or frees them
    // must drop or rebuild the tree.
    quadtree = std::make_unique<TerrainLodNode>(half, half, static_cast<int32_t>(gridSize), half, activity.data(),
                                                vertices.data(), morphing ? positionsA.data() : nullptr,
                                                morphing ? positionsB.data() : nullptr, false);
}

void HeightMapTerrain::applyChanges() {
    // Closes the lock however many lockBlendMap calls are still open, so that the blend map is
    // unlocked before anything is drawn with it.
    if (blendLockCount != 0) {
        blendLockCount = 0;
        unlockBlendTexture();
    }
    if ((flags & FLAG_REBUILD) && hasGrid()) {
        // Normals come first because they are part of the uploaded vertices. This call clears
        // FLAG_REBUILD, and uploadVertices skips its work when no flag is left, so whoever raises
        // FLAG_REBUILD must raise another flag with it, as the edits here do.
        recomputeNormals();
        uploadVertices();
        rebuildBounds();
        rebuildQuadtree();
    }
    flags = 0;
    // Sent on each call, even when no rebuild was due.
    heightsApplied.emit(*this);
}

void HeightMapTerrain::build(int32_t phase) {
    if (phase > 0) return;
    recomputeNormals();
    fillBlendMap(nullptr, true);
    normalizeBlendWeights();
    applyChanges();
}

void HeightMapTerrain::releaseGeometry() {
    releaseDeviceBuffers();
    quadtree.reset();
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity. The quadtree has gone before this, as it points into these arrays.
    std::vector<TerrainVertex>().swap(vertices);
    std::vector<Vector3>().swap(positionsA);
    std::vector<Vector3>().swap(positionsB);
    std::vector<uint8_t>().swap(activity);
    // A size of 0 makes hasGrid() false, which turns later queries and edits into early returns.
    gridSize = 0;
    indexCount = 0;
}

// --- blend map --------------------------------------------------------------

void HeightMapTerrain::lockBlendTexture() {
    if (!blendMap || blendMapLocked) return;
    platform::gfx::LockedRect rect;
    const TexRect area{0, 0, static_cast<int32_t>(blendSize), static_cast<int32_t>(blendSize)};
    // If locking fails the flag stays false and writeBlendWeight does nothing, while the lock
    // count goes on as usual.
    blendMapLocked = blendMap->lockRect(0, rect, area, 0);
}

void HeightMapTerrain::unlockBlendTexture() {
    if (blendMap && blendMapLocked) blendMap->unlockRect(0);
    blendMapLocked = false;
}

// Opens a batch: while the count is held, setBlendWeight and the fills reuse this lock instead of
// locking the texture for each call. The batch ends in applyChanges.
void HeightMapTerrain::lockBlendMap() {
    if (++blendLockCount == 1) lockBlendTexture();
    flags |= FLAG_EDITED;
}

void HeightMapTerrain::writeBlendWeight(uint32_t x, uint32_t y, uint32_t layer, float weight) {
    if (!blendMapLocked) return;
    Color texel;
    if (!blendMap->getPixel(texel, x, y)) return;
    // Existing weights shrink to make room for the new one. Writing 0.25 to layer 1 over (1, 0, 0,
    // 0) gives (0.75, 0.25, 0, 0), so the order in which layers are written matters.
    texel = texel * (1.0f - weight);
    setBlendComponent(texel, layer, weight);
    if (blendMap->setPixel(texel, x, y)) flags |= FLAG_EDITED | FLAG_REBUILD;
}

// Later layers are laid over earlier ones through writeBlendWeight. From cleared texels, 0.5 for
// layer 0 and then 0.5 for layer 1 end as about (0.25, 0.5, 0, 0); normalizeBlendWeights brings
// the sum back to 1.
void HeightMapTerrain::fillBlendMap(const LayerParameter* layers, bool clear) {
    if (lockBlend) return;
    if (!layers) layers = layerParameter.get();
    if (++blendLockCount == 1) lockBlendTexture();
    // A weight of 0 leaves the other components alone and zeroes its own, so it takes all four
    // passes to empty a texel.
    if (clear)
        for (uint32_t k = 0; k < 4; ++k)
            for (uint32_t y = 0; y < blendSize; ++y)
                for (uint32_t x = 0; x < blendSize; ++x) writeBlendWeight(x, y, k, 0.0f);
    for (uint32_t k = 0; k < 4; ++k) {
        const Parameter* tree = layers ? layers->getLayerParameter(k) : nullptr;
        if (!tree) continue;
        // Trees are sampled at x / blendSize, so coordinates start at 0 and stay below 1.
        for (uint32_t y = 0; y < blendSize; ++y)
            for (uint32_t x = 0; x < blendSize; ++x)
                writeBlendWeight(x, y, k, tree->evaluate(float(x) / float(blendSize), float(y) / float(blendSize)));
    }
    if (--blendLockCount == 0) unlockBlendTexture();
}

void HeightMapTerrain::setBlendWeight(uint32_t x, uint32_t y, uint32_t layer, float weight) {
    if (lockBlend || x >= blendSize || y >= blendSize || layer > 3) return;
    if (++blendLockCount == 1) lockBlendTexture();
    writeBlendWeight(x, y, layer, weight);
    if (--blendLockCount == 0) unlockBlendTexture();
}

// Divides each texel by its sum: (0.2, 0.2, 0, 0) becomes about (0.5, 0.5, 0, 0), within the
// precision of 8-bit channels.
void HeightMapTerrain::normalizeBlendWeights() {
    if (lockBlend) return;
    if (++blendLockCount == 1) lockBlendTexture();
    bool written = false;
    for (uint32_t y = 0; blendMapLocked && y < blendSize; ++y) {
        for (uint32_t x = 0; x < blendSize; ++x) {
            Color texel;
            if (!blendMap->getPixel(texel, x, y)) continue;
            const float sum = texel.r + texel.g + texel.b + texel.a;
            // No weight at all: the first layer takes the texel rather than
            // a division by zero.
            texel = sum > 0.0f ? texel * (1.0f / sum) : Color(1.0f, 0.0f, 0.0f, 0.0f);
            written |= blendMap->setPixel(texel, x, y);
        }
    }
    if (written) flags |= FLAG_EDITED | FLAG_REBUILD;
    if (--blendLockCount == 0) unlockBlendTexture();
}

void HeightMapTerrain::setLayerNearFar(uint32_t layer, float nearScale, float farScale) {
    if (layer > 3) return;
    float* nearValues[4] = {&nearScales.x, &nearScales.y, &nearScales.z, &nearScales.w};
    float* farValues[4] = {&farScales.x, &farScales.y, &farScales.z, &farScales.w};
    *nearValues[layer] = nearScale;
    *farValues[layer] = farScale;
}

void HeightMapTerrain::dropBlendMap() {
    unlockBlendTexture();
    blendMap.reset();
}

bool HeightMapTerrain::createBlendMap() {
    // The old map goes first, so a failure leaves the terrain with no blend map rather than an
    // outdated one.
    dropBlendMap();
    // Without a device the terrain has no blend map; its writes do nothing.
    const D3DInterface* d3d = D3DInterface::peekInstance();
    if (!d3d || !d3d->getDevice()) return false;
    Ref<Texture2D> made = makeRef<Texture2D>();
    // Direct3D restores managed textures itself after a device reset, which is why onDeviceReset
    // rebuilds the buffers but not this map.
    if (!made->create(blendSize, blendSize, 1, 0, platform::gfx::FMT_A8R8G8B8, platform::gfx::POOL_MANAGED)) {
        logTerrainDevice(name, L"the blend map cannot be created");
        return false;
    }
    blendMap = std::move(made);
    return true;
}

// --- device buffers ---------------------------------------------------------

namespace gfx = platform::gfx;

bool HeightMapTerrain::createDeviceBuffers() {
    releaseDeviceBuffers();
    const D3DInterface* d3d = D3DInterface::peekInstance();
    gfx::Device* device = d3d ? d3d->getDevice() : nullptr;
    if (!device || !hasGrid()) return true;
    const std::size_t vertexBytes = vertices.size() * sizeof(TerrainVertex);
    // Sizes are computed in std::size_t so that the check below works on the real product where
    // that type is 64 bits wide. A 5 x 5 grid has 16 cells, 32 triangles and 96 indices, hence 384
    // bytes.
    const std::size_t indexBytes = std::size_t(indexCount) * 4;
    if (vertexBytes > UINT32_MAX || indexBytes > UINT32_MAX || indexBytes == 0) return false;
    if (gfx::failed(device->createVertexBuffer(static_cast<uint32_t>(vertexBytes),
                                               gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY, TerrainVertex::FVF,
                                               gfx::POOL_DEFAULT, vertexBuffer)) ||
        gfx::failed(device->createIndexBuffer(static_cast<uint32_t>(indexBytes),
                                              gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY, gfx::FMT_INDEX32,
                                              gfx::POOL_DEFAULT, indexBuffer))) {
        // Either both buffers exist or neither does. Indices are 32 bits wide because a 257 x 257
        // grid already has 66049 vertices, more than 16 bits can number.
        releaseDeviceBuffers();
        return false;
    }
    return true;
}

bool HeightMapTerrain::uploadVertices() {
    if (flags == 0 || !vertexBuffer) return true;
    void* bits = nullptr;
    // Discarding gives up the old contents, so the whole vertex array has to be written again, not
    // just the edited part.
    if (gfx::failed(vertexBuffer->lock(0, 0, bits, gfx::LOCK_DISCARD))) return false;
    std::memcpy(bits, vertices.data(), vertices.size() * sizeof(TerrainVertex));
    return !gfx::failed(vertexBuffer->unlock());
}

void HeightMapTerrain::releaseDeviceBuffers() {
    vertexBuffer.reset();
    indexBuffer.reset();
    drawnIndexCount = 0;
}

// Direct3D refuses to reset a device while resources in the default pool are still alive, so both
// buffers must go now.
void HeightMapTerrain::onDeviceLost() { releaseDeviceBuffers(); }

void HeightMapTerrain::onDeviceReset() {
    if (!hasGrid()) return;
    if (!createDeviceBuffers()) {
        logTerrainDevice(name, L"the device buffers cannot be made again after the reset");
        return;
    }
    // Heights and geometry once more into the new buffers.
    flags |= FLAG_HEIGHTS | FLAG_REBUILD | FLAG_BUFFERS;
    applyChanges();
}

// Draws the selection last made by calcCameraParams, which has to run first for the current eye.
void HeightMapTerrain::drawGeometry() {
    const D3DInterface* d3d = D3DInterface::peekInstance();
    gfx::Device* device = d3d ? d3d->getDevice() : nullptr;
    if (!device || !hasDeviceBuffers() || !quadtree) return;
    std::vector<uint32_t> indices;
    quadtree->emitTriangles(indices);
    // The buffer holds two triangles per cell, as many as a selection
    // can give.
    indices.resize(std::min<std::size_t>(indices.size() / 3 * 3, indexCount));
    drawnIndexCount = static_cast<uint32_t>(indices.size());
    if (indices.empty()) return;
    void* bits = nullptr;
    if (gfx::failed(indexBuffer->lock(0, 0, bits, gfx::LOCK_DISCARD))) return;
    std::memcpy(bits, indices.data(), indices.size() * 4);
    indexBuffer->unlock();
    if (morphing) {
        // The selection moved the split vertices.
        if (gfx::failed(vertexBuffer->lock(0, 0, bits, gfx::LOCK_DISCARD))) return;
        std::memcpy(bits, vertices.data(), vertices.size() * sizeof(TerrainVertex));
        vertexBuffer->unlock();
    }
    device->setFvf(TerrainVertex::FVF);
    device->setStreamSource(0, vertexBuffer, 0, sizeof(TerrainVertex));
    device->setIndices(indexBuffer);
    device->drawIndexedPrimitive(gfx::PT_TRIANGLELIST, 0, 0, static_cast<uint32_t>(vertices.size()), 0,
                                 drawnIndexCount / 3);
}

// --- level of detail --------------------------------------------------------

void HeightMapTerrain::calcCameraParams(const Camera* camera, const Vector3* eye) {
    if (!quadtree || (!eye && !camera)) return;
    const Vector3 eyePosition = eye ? *eye : camera->getPosition();
    quadtree->select(camera, eyePosition, lodC, lodc, true);
}

// Starts as a single point and grows by the bounds the quadtree collects. The result refers to a
// member that the next call overwrites.
const AABB& HeightMapTerrain::getViewBox(const Camera* camera, const Vector3& effectivePosition) {
    viewBox = AABB(effectivePosition, effectivePosition);
    if (quadtree && camera) quadtree->collectBounds(camera, camera->getPosition(), lodC, lodc, viewBox);
    return viewBox;
}

void HeightMapTerrain::emitTriangles(std::vector<uint32_t>& indices) const {
    if (quadtree) quadtree->emitTriangles(indices);
}

}  // namespace Orvo
