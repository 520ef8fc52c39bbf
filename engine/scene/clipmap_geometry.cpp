/*
 * Draws a height-mapped terrain as nested square grids around the viewer, each level with twice
 * the point spacing of the one before. init checks the sizes, then builds the height store of each
 * level and the meshes the levels share. update snaps the viewer to whole units, moves the level
 * windows, samples the heights that came into view and rewrites the instance records; draw then
 * places the shared meshes with those records. Heights are stored wrapped around, so a moving
 * window overwrites the texels it left instead of shifting the rest. Without a device the arrays
 * in main memory are still filled, but nothing is drawn.
 */
#include "engine/scene/clipmap_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/logger.h"
#include "engine/resources/effects/effect.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/parameter.h"
#include "platform/gfx/buffers.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/vertex_layout.h"
#include "platform/math/vector.h"

namespace Orvo {

namespace gfx = platform::gfx;

namespace {

// This is also the stride of stream 1. The vertex layout in init reads two FLOAT4 values at
// offsets 0 and 16 of each record, so a change to ClipmapInstance needs a matching change there.
constexpr uint32_t kRecordBytes = sizeof(ClipmapInstance);

gfx::Device* currentDevice() {
    const D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d ? d3d->getDevice() : nullptr;
}

void logClipmap(const std::wstring& text) {
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING, L"Clipmap: " + text + L"\n");
}

// value - 1 flips the lowest set bit and the bits below it, so the AND is zero when there was just
// one bit: 8 & 7 = 0, but 6 & 5 = 4. Zero would pass that test and is excluded separately.
bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Copies an optimised mesh's points (x, z as 16-bit integers) and indices.
void takeMesh(const gfx::Mesh& mesh, ClipmapMesh& out) {
    out.vertexCount = mesh.numVertices();
    out.triangleCount = mesh.numFaces();
    out.points.resize(std::size_t(out.vertexCount) * 2);
    for (uint32_t v = 0; v < out.vertexCount; ++v) {
        const platform::math::Vector3 p = mesh.position(v);
        // The casts lose nothing: the points are whole numbers from 0 to n - 1, and checkSizes
        // keeps n at 1023 or below.
        out.points[2 * v] = static_cast<int16_t>(p.x);
        out.points[2 * v + 1] = static_cast<int16_t>(p.z);
    }
    out.indices.resize(std::size_t(out.triangleCount) * 3);
    for (uint32_t f = 0; f < out.triangleCount; ++f)
        for (uint32_t c = 0; c < 3; ++c) out.indices[3 * f + c] = static_cast<uint16_t>(mesh.index(f, c));
}

// A mesh of grid points put through the vertex-cache optimisation.
template <typename Index>
bool optimisedMesh(const std::vector<platform::math::Vector3>& points, const std::vector<uint32_t>& indices,
                   uint32_t options, ClipmapMesh& out) {
    std::shared_ptr<gfx::Mesh> mesh =
        gfx::Mesh::createFvf(uint32_t(indices.size() / 3), uint32_t(points.size()), options, gfx::FVF_XYZ);
    if (!mesh) return false;
    void* bits = nullptr;
    if (gfx::failed(mesh->lockVertexBuffer(0, bits))) return false;
    // The plain copy relies on an FVF_XYZ vertex being three packed floats, the same layout as
    // Vector3.
    std::memcpy(bits, points.data(), points.size() * sizeof(platform::math::Vector3));
    mesh->unlockVertexBuffer();
    if (gfx::failed(mesh->lockIndexBuffer(0, bits))) return false;
    // Index must have the width that options selects: createBlock pairs uint32_t with MESH_32BIT,
    // createFixups pairs uint16_t with 0. A mismatch would write the locked buffer with the wrong
    // stride.
    Index* target = static_cast<Index*>(bits);
    for (std::size_t i = 0; i < indices.size(); ++i) target[i] = static_cast<Index>(indices[i]);
    mesh->unlockIndexBuffer();
    // Points and triangles may be renumbered here, so takeMesh reads counts, positions and indices
    // back from the mesh instead of using the lists passed in.
    mesh->optimizeInplace(gfx::MESHOPT_COMPACT | gfx::MESHOPT_VERTEXCACHE);
    takeMesh(*mesh, out);
    return true;
}

}  // namespace

ClipmapGeometry::ClipmapGeometry() = default;

ClipmapGeometry::~ClipmapGeometry() = default;

// Stops at the first rule that fails and describes it in reason, which may be null. The later
// rules build on the earlier ones, so their order matters.
bool ClipmapGeometry::checkSizes(uint32_t levelCount, uint32_t n, uint32_t S, std::wstring* reason) {
    auto refuse = [&](const std::wstring& text) {
        if (reason) *reason = text;
        return false;
    };
    if (levelCount == 0 || levelCount > MAX_LEVELS)
        return refuse(L"level count " + std::to_wstring(levelCount) + L" is not 1 to " + std::to_wstring(MAX_LEVELS));
    // With n + 1 a power of two from 8 upwards, the division by 4 below is exact. The smallest
    // grid, n = 7, gives blocks of m = 2 points, a single cell.
    if (n <= 6 || !isPowerOfTwo(n + 1)) return refuse(L"grid size " + std::to_wstring(n) + L" is not 2^j - 1 above 6");
    const uint64_t m = (uint64_t(n) + 1) / 4;
    // A block has m * m points. n = 1023 gives m = 256 and a highest index of 65535, which just
    // fits; n = 2047 gives 262144 points and is refused. The 64-bit type keeps the product from
    // overflowing for large n.
    if (m * m > 65536)
        return refuse(L"grid size " + std::to_wstring(n) + L" gives blocks beyond the reach of 16-bit indices");
    // texelIndex wraps with a bit mask of S - 1, which works only for a power of two.
    if (!isPowerOfTwo(S) || S > MAX_TEXTURE_SIZE)
        return refuse(L"texture size " + std::to_wstring(S) + L" is not a power of two up to " +
                      std::to_wstring(MAX_TEXTURE_SIZE));
    // Keeps texelOffset_ in init from becoming negative.
    if (n + 1 > S)
        return refuse(L"grid size " + std::to_wstring(n) + L" does not fit a texture of " + std::to_wstring(S));
    return true;
}

bool ClipmapGeometry::init(Effect* newEffect, const Parameter* parameter, const int32_t& borderMode,
                           const uint16_t& levelCount, uint16_t n, uint16_t S) {
    std::wstring reason;
    // The check comes before the first member is assigned, so a refused call leaves an earlier
    // build as it was.
    if (!checkSizes(levelCount, n, S, &reason)) {
        logClipmap(reason + L"; nothing is built");
        return false;
    }
    borderMode_ = borderMode;
    levelCount_ = levelCount;
    heightParameter = parameter;
    effect = newEffect;
    n_ = n;
    m_ = static_cast<uint16_t>((n + 1) / 4);
    S_ = S;
    levels.assign(levelCount, ClipmapLevel());
    lastViewerX_ = lastViewerZ_ = 0.0f;
    accumulatedX_ = accumulatedZ_ = 0;
    // The number of spare texels in front of the grid inside the window: S = 256 and n = 127 give
    // 64. The sizes checkSizes admits make it even, which lets writeQuad work in pairs that start
    // on even texels.
    texelOffset_ = (int32_t(S) - int32_t(n) - 1) / 2;
    finestLevel = 0;
    texelSize = 1.0f / float(S);
    const float m = m_;
    // First corners, in grid points, of the twelve blocks around the centre. For m = 32 they lie
    // at 0, 31, 64 and 95: neighbours share the points at 31, while the block ending at 62 and the
    // one starting at 64 leave a two-cell gap for createFixups. The last block ends at 126 = n -
    // 1.
    const float ring[12][2] = {{0, 0},
                               {m - 1, 0},
                               {2 * m, 0},
                               {3 * m - 1, 0},
                               {3 * m - 1, m - 1},
                               {3 * m - 1, 2 * m},
                               {3 * m - 1, 3 * m - 1},
                               {2 * m, 3 * m - 1},
                               {m - 1, 3 * m - 1},
                               {0, 3 * m - 1},
                               {0, 2 * m},
                               {0, m - 1}};
    std::memcpy(ringFootprints, ring, sizeof ring);
    // The hole inside the ring runs from point 31 to 95 for m = 32. The four centre blocks cover
    // 32 to 94, so a frame one cell wide remains for the trims.
    const float centre[4][2] = {{m, m}, {2 * m - 1, m}, {m, 2 * m - 1}, {2 * m - 1, 2 * m - 1}};
    std::memcpy(centreFootprints, centre, sizeof centre);
    if (gfx::Device* device = currentDevice()) {
        // Stream 0 carries the grid points as two 16-bit integers, stream 1 one record per
        // instance. If the layout is missing, draw returns without drawing.
        layout = device->createVertexLayout({{0, 0, gfx::DECLTYPE_SHORT2, 0, gfx::DECLUSAGE_POSITION, 0},
                                             {1, 0, gfx::DECLTYPE_FLOAT4, 0, gfx::DECLUSAGE_TEXCOORD, 0},
                                             {1, 16, gfx::DECLTYPE_FLOAT4, 0, gfx::DECLUSAGE_TEXCOORD, 1}});
    }
    // createLevels already samples the terrain, so the sizes, the border mode and the height
    // parameter must be set before it runs.
    createLevels();
    createInstanceBuffer();
    createBlock();
    createFixups();
    createTrims();
    createOuterDegenerates();
    // The records hold no positions yet; with a count of zero, draw leaves the ring blocks out
    // until update has written them.
    for (ClipmapLevel& level : levels) level.blockCount = 0;
    return true;
}

// --- levels -----------------------------------------------------------------

void ClipmapGeometry::createLevels() {
    gfx::Device* device = currentDevice();
    for (uint32_t L = 0; L < levelCount_; ++L) {
        ClipmapLevel& level = levels[L];
        level.currentX = level.currentZ = level.previousX = level.previousZ = 0;
        // Places the grid so that the next finer one fits the hole in it. For n = 127 the origins
        // are -63, -125 and -249. Level 1 has its hole from -63 to 65 while level 0 covers -63 to
        // 63, which leaves one cell of level 1 for a trim.
        level.originX = level.originZ = ((1 << L) - 1) - (int32_t(n_ / 2) << L);
        // Two floats per texel: the level's own height, then the height the next coarser grid has
        // at the same place.
        level.heights.assign(std::size_t(S_) * S_ * 2, 0.0f);
        level.dirtyRows.assign(S_, 0);
    }
    for (uint32_t L = levelCount_; L-- > 0;) {
        ClipmapLevel& level = levels[L];
        if (device && gfx::failed(device->createTexture(S_, S_, 1, gfx::USAGE_DYNAMIC, gfx::FMT_A32B32G32R32F,
                                                        gfx::POOL_DEFAULT, level.texture))) {
            logClipmap(L"the height texture of level " + std::to_wstring(L) + L" cannot be created");
            // A level without a texture goes on with its heights in main memory, and uploadLevel
            // then merely clears the row marks.
            level.texture.reset();
        }
        const int32_t t = texelOffset_;
        // With both directions zero and a region as large as the window, fillRegion's row loop
        // covers everything and its column loop has nothing left.
        fillRegion(L, -t, -t, -t + S_, -t + S_, 0, 0);
    }
}

std::size_t ClipmapGeometry::texelIndex(int32_t x, int32_t z) const {
    // The mask wraps negative coordinates too: with S = 256, x = -1 lands on 255 and x = 256 on 0.
    // Texels that are S apart share a slot, which fillRegion makes use of.
    const int32_t mask = int32_t(S_) - 1;
    return (std::size_t(z & mask) * S_ + std::size_t(x & mask)) * 2;
}

float ClipmapGeometry::getFineHeight(uint32_t level, int32_t x, int32_t z) const {
    return levels[level].heights[texelIndex(x, z)];
}

float ClipmapGeometry::getCoarseHeight(uint32_t level, int32_t x, int32_t z) const {
    return levels[level].heights[texelIndex(x, z) + 1];
}

// 1.25 becomes 0.25 and -0.25 becomes 0.75. Exactly 1 is returned unchanged, so the far edge reads
// its own height and not that of the near edge. Infinities and NaN give 0.
float ClipmapGeometry::wrapUnit(float u) {
    if (!std::isfinite(u)) return 0.0f;
    if (u >= 0.0f && u <= 1.0f) return u;
    return u - std::floor(u);
}

float ClipmapGeometry::mirrorUnit(float u) {
    if (!std::isfinite(u)) return 0.0f;
    // u - 2k lies in [0, 2); its upper half runs back down.
    const float period = u - 2.0f * std::floor(u * 0.5f);
    return period > 1.0f ? 2.0f - period : period;
}

float ClipmapGeometry::sampleHeight(float u, float v) const {
    if (!heightParameter) return 0.0f;
    switch (borderMode_) {
    case BORDER_NONE:
        // Written as a negated range test so that a NaN, which fails each comparison, also ends up
        // here.
        if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) return 0.0f;
        return heightParameter->evaluate(u, v);
    case BORDER_MIRROR: return heightParameter->evaluate(mirrorUnit(u), mirrorUnit(v));
    case BORDER_FADE: {
        // The edge value fades out over 8 terrain widths beyond each edge.
        auto ramp = [](float c) {
            // At c = -2 the ramp is 0.25, which leaves 0.75 of the edge height; from c = -8 or c =
            // 9 outwards nothing is left. Beyond a corner the two factors multiply: u = -2 and v =
            // 3 leave 0.5625.
            if (c < 0.0f) return std::min(-0.125f * c, 1.0f);
            if (c > 1.0f) return std::min(0.125f * (c - 1.0f), 1.0f);
            return 0.0f;
        };
        if (std::isnan(u) || std::isnan(v)) return 0.0f;
        const float fade = (1.0f - ramp(u)) * (1.0f - ramp(v));
        return heightParameter->evaluate(std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)) * fade;
    }
    default:
        // std::clamp would let a NaN through to evaluate, so it is caught first; infinities are
        // clamped to the edge.
        if (std::isnan(u) || std::isnan(v)) return 0.0f;
        return heightParameter->evaluate(std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f));
    }
}

// Reads the height parameter directly and wraps the coordinates whatever the border mode is, so
// outside 0 to 1 the result can differ from the drawn terrain.
float ClipmapGeometry::getHeight(float u, float v) const {
    if (!heightParameter) return 0.0f;
    return heightParameter->evaluate(wrapUnit(u), wrapUnit(v));
}

// Fills two by two texels from three by three samples. x and z must be even, so that the corner
// samples are points of the next coarser grid and the coarse heights can be averaged from them.
// The shifts are in terrain units and choose which of the places sharing a texel is sampled.
void ClipmapGeometry::writeQuad(uint32_t L, int32_t x, int32_t z, int32_t shiftX, int32_t shiftZ) {
    ClipmapLevel& level = levels[L];
    const double step = double(1 << L);
    const double size = S_;
    float h[3][3];
    for (int32_t j = 0; j < 3; ++j) {
        for (int32_t i = 0; i < 3; ++i) {
            // One unit of u spans S terrain units on any level. For level 1 with n = 127, S = 256,
            // x = 4 and no shift, u = (4 * 2 - 125) / 256, about -0.457.
            const double u = ((x + i) * step + level.originX + shiftX) / size;
            const double v = ((z + j) * step + level.originZ + shiftZ) / size;
            h[i][j] = sampleHeight(float(u), float(v));
        }
    }
    sampleCount_ += 9;
    const struct {
        int32_t dx, dz;
        float fine, coarse;
    } texels[4] = {{0, 0, h[0][0], h[0][0]},
                   {1, 0, h[1][0], (h[0][0] + h[2][0]) * 0.5f},
                   {0, 1, h[0][1], (h[0][0] + h[0][2]) * 0.5f},
                   {1, 1, h[1][1], (h[0][0] + h[2][2]) * 0.5f}};
    const int32_t mask = int32_t(S_) - 1;
    for (const auto& texel : texels) {
        const std::size_t index = texelIndex(x + texel.dx, z + texel.dz);
        level.heights[index] = texel.fine;
        level.heights[index + 1] = texel.coarse;
        // The mark must use the wrapped row, as texelIndex does, because uploadLevel counts stored
        // rows.
        level.dirtyRows[std::size_t((z + texel.dz) & mask)] = 1;
    }
}

void ClipmapGeometry::fillRegion(uint32_t L, int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t directionX,
                                 int32_t directionZ) {
    const int32_t S = S_;
    // One window width in terrain units. In a forward move the texels left behind at z are the
    // slots of the rows at z + S, so they are sampled this far ahead. With S = 256 on level 0,
    // going from -64 to -62 rewrites rows -64 and -63 with the heights of 192 and 193.
    const int32_t shift = S << L;
    // The rows that came into view, across the whole window.
    const int32_t xs = directionX > 0 ? x1 : x0;
    for (int32_t z = z0; z < z1; z += 2)
        for (int32_t x = xs; x < xs + S; x += 2) writeQuad(L, x, z, 0, directionZ > 0 ? shift : 0);
    // The columns that came into view, over the remaining rows.
    for (int32_t z = z1; z < z0 + S; z += 2)
        for (int32_t x = x0; x < x1; x += 2) writeQuad(L, x, z, directionX > 0 ? shift : 0, 0);
    uploadLevel(levels[L]);
}

void ClipmapGeometry::uploadLevel(ClipmapLevel& level) {
    if (!level.texture) {
        std::fill(level.dirtyRows.begin(), level.dirtyRows.end(), uint8_t(0));
        return;
    }
    const uint32_t S = S_;
    uint32_t row = 0;
    // Neighbouring dirty rows are sent with one lock: marks on rows 3, 4 and 7 give two locks, for
    // 3 to 4 and for 7. The marks are cleared while the run is measured, so a failed lock is not
    // tried again until the rows are written anew.
    while (row < S) {
        if (!level.dirtyRows[row]) {
            ++row;
            continue;
        }
        uint32_t end = row;
        while (end < S && level.dirtyRows[end]) level.dirtyRows[end++] = 0;
        const gfx::Rect rect{0, int32_t(row), int32_t(S), int32_t(end)};
        gfx::LockedRect locked;
        if (gfx::succeeded(level.texture->lockRect(0, locked, &rect, 0))) {
            for (uint32_t r = row; r < end; ++r) {
                // The locked memory begins at the first row of the rectangle, hence r - row, and
                // its rows are pitch bytes apart, which may be more than the texels need.
                float* texels = reinterpret_cast<float*>(static_cast<uint8_t*>(locked.bits) +
                                                         std::size_t(r - row) * uint32_t(locked.pitch));
                const float* heights = &level.heights[std::size_t(r) * S * 2];
                for (uint32_t x = 0; x < S; ++x) {
                    texels[4 * x] = heights[2 * x];
                    texels[4 * x + 1] = heights[2 * x + 1];
                }
            }
            level.texture->unlockRect(0);
        }
        row = end;
    }
}

void ClipmapGeometry::shiftLevels(int32_t directionX, int32_t directionZ, bool refillAll) {
    const int32_t t = texelOffset_;
    for (uint32_t L = levelCount_; L-- > 0;) {
        ClipmapLevel& level = levels[L];
        level.previousX = level.currentX;
        level.previousZ = level.currentZ;
        // Snaps each level to multiples of two of its own cells: position 5 gives 4 on level 0, 4
        // on level 1 and 0 on level 2, and -1 gives -2 on level 0. The grid points thus stay on
        // those of the next coarser level, and the window corners stay even for writeQuad.
        const int32_t mask = ~((2 << L) - 1);
        level.currentX = accumulatedX_ & mask;
        level.currentZ = accumulatedZ_ & mask;
        const bool moved = level.currentX != level.previousX || level.currentZ != level.previousZ;
        if (!moved && !refillAll) continue;
        const int32_t cx = (level.currentX >> L) - t, cz = (level.currentZ >> L) - t;
        const int32_t px = (level.previousX >> L) - t, pz = (level.previousZ >> L) - t;
        // On level 0 the window is S_ units wide, so after a longer jump none of the old texels
        // can be kept and the strip logic of fillRegion would no longer hold.
        if (refillAll || std::abs(level.currentX - level.previousX) > S_ ||
            std::abs(level.currentZ - level.previousZ) > S_) {
            fillRegion(L, cx, cz, cx + S_, cz + S_, 0, 0);
        } else {
            fillRegion(L, std::min(px, cx), std::min(pz, cz), std::max(px, cx), std::max(pz, cz), directionX,
                       directionZ);
        }
    }
}

// Samples each level again where it stands. A level that has not moved is otherwise skipped, so
// changed heights behind the parameter would not show.
void ClipmapGeometry::refreshLevels() { shiftLevels(0, 0, true); }

// --- the viewer and the instance records ------------------------------------

void ClipmapGeometry::update(float x, float y, float z) {
    (void)y;
    if (levels.empty()) return;
    finestLevel = 0;
    // A viewer beyond the snapped positions' range (or no number at all)
    // stands at the edge of that range.
    auto snap = [](float c) {
        if (std::isnan(c)) return 0.0f;
        // The limit is applied before the conversions to int32_t below, which are undefined for
        // values out of range.
        return std::floor(std::clamp(c, -MAX_VIEWER_DISTANCE, MAX_VIEWER_DISTANCE));
    };
    const float fx = snap(x), fz = snap(z);
    // lastViewerX_ is already a whole number, so the difference is too. The sums of these steps
    // start at 0 in init and so equal the snapped viewer position.
    const int32_t dx = int32_t(std::floor(fx - lastViewerX_));
    const int32_t dz = int32_t(std::floor(fz - lastViewerZ_));
    lastViewerX_ = fx;
    lastViewerZ_ = fz;
    if (dx != 0 || dz != 0) {
        accumulatedX_ += dx;
        accumulatedZ_ += dz;
        shiftLevels((dx > 0) - (dx < 0), (dz > 0) - (dz < 0));
    }
    // Runs for a viewer at rest as well: a first call at the origin moves nothing, yet the records
    // are still empty then.
    writeInstances();
}

void ClipmapGeometry::writeBlockInstance(uint32_t b, uint32_t L) {
    ClipmapLevel& level = levels[L];
    const float step = float(1 << L);
    // blockCount serves as the next free slot among the twelve of this level, so it must be reset
    // before a new round, as writeInstances does.
    ClipmapInstance& record = instances[12 * L + uint32_t(level.blockCount)];
    record.scaleX = record.scaleZ = step;
    // Terrain position of the block's first point. On level 1 with n = 127, a current position of
    // 4 and a footprint of 31 it is 4 - 125 + 62 = -59.
    record.offsetX = float(level.currentX + level.originX) + ringFootprints[b][0] * step;
    record.offsetZ = float(level.currentZ + level.originZ) + ringFootprints[b][1] * step;
    record.texScaleU = record.texScaleV = texelSize;
    // The same point as a texture coordinate, not wrapped: in the example above, (2 + 31) / 256.
    // Values outside 0 to 1 stand for the texel that texelIndex reaches with its mask.
    record.texOffsetU = (float(level.currentX >> L) + ringFootprints[b][0]) / float(S_);
    record.texOffsetV = (float(level.currentZ >> L) + ringFootprints[b][1]) / float(S_);
    ++level.blockCount;
}

void ClipmapGeometry::writeCentreInstance(uint32_t k) {
    const ClipmapLevel& level = levels[finestLevel];
    const uint32_t L = finestLevel;
    const float step = float(1 << L);
    ClipmapInstance& record = instances[12 * levelCount_ + centreCount_];
    record.scaleX = record.scaleZ = step;
    record.offsetX = float(level.currentX + level.originX) + centreFootprints[k][0] * step;
    record.offsetZ = float(level.currentZ + level.originZ) + centreFootprints[k][1] * step;
    record.texScaleU = record.texScaleV = texelSize;
    record.texOffsetU = (float(level.currentX >> L) + centreFootprints[k][0]) / float(S_);
    record.texOffsetV = (float(level.currentZ >> L) + centreFootprints[k][1]) / float(S_);
    ++centreCount_;
}

void ClipmapGeometry::writeInstances() {
    for (uint32_t L = finestLevel; L < levelCount_; ++L) {
        levels[L].blockCount = 0;
        for (uint32_t b = 0; b < 12; ++b) writeBlockInstance(b, L);
    }
    centreCount_ = 0;
    for (uint32_t k = 0; k < 4; ++k) writeCentreInstance(k);
    for (uint32_t L = finestLevel; L < levelCount_; ++L) {
        const ClipmapLevel& level = levels[L];
        // The records after the centre blocks, one per level, carry no footprint, since trims,
        // fix-ups and the outer strip already hold positions within the whole grid.
        ClipmapInstance& record = instances[12 * levelCount_ + 4 + L];
        record.scaleX = record.scaleZ = float(1 << L);
        record.offsetX = float(level.currentX + level.originX);
        record.offsetZ = float(level.currentZ + level.originZ);
        record.texScaleU = record.texScaleV = texelSize;
        record.texOffsetU = float(level.currentX >> L) / float(S_);
        record.texOffsetV = float(level.currentZ >> L) / float(S_);
    }
    if (!instanceBuffer) return;
    void* bits = nullptr;
    // LOCK_DISCARD hands out new memory whose old contents are lost, so the whole array is copied
    // each time and not just the changed records.
    if (gfx::failed(instanceBuffer->lock(0, 0, bits, gfx::LOCK_DISCARD))) return;
    std::memcpy(bits, instances.data(), instances.size() * kRecordBytes);
    instanceBuffer->unlock();
}

void ClipmapGeometry::createInstanceBuffer() {
    // Twelve ring records per level come first, then four for the centre, then one per level. With
    // 5 levels these are 0 to 59, 60 to 63 and 64 to 68, 69 in total; the writers and draw compute
    // their offsets from this order.
    instances.assign(13 * std::size_t(levelCount_) + 4, ClipmapInstance());
    centreCount_ = 0;
    gfx::Device* device = currentDevice();
    if (!device) return;
    const uint32_t bytes = uint32_t(instances.size()) * kRecordBytes;
    void* bits = nullptr;
    if (gfx::failed(device->createVertexBuffer(bytes, gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY, 0, gfx::POOL_DEFAULT,
                                               instanceBuffer)) ||
        gfx::failed(instanceBuffer->lock(0, 0, bits, 0))) {
        // Without its instance buffer the clipmap draws nothing.
        logClipmap(L"the instance buffer cannot be created");
        instanceBuffer.reset();
        return;
    }
    // Gives the buffer defined contents until the first update copies real records into it.
    std::memset(bits, 0, bytes);
    instanceBuffer->unlock();
}

// --- meshes -----------------------------------------------------------------

void ClipmapGeometry::uploadMesh(ClipmapMesh& mesh) {
    gfx::Device* device = currentDevice();
    if (!device || mesh.vertexCount == 0) return;
    void* bits = nullptr;
    // Four bytes per vertex are the two 16-bit integers that SHORT2 in the layout reads.
    if (gfx::succeeded(device->createVertexBuffer(mesh.vertexCount * 4, gfx::USAGE_WRITEONLY, 0, gfx::POOL_DEFAULT,
                                                  mesh.vertexBuffer)) &&
        gfx::succeeded(mesh.vertexBuffer->lock(0, 0, bits, 0))) {
        std::memcpy(bits, mesh.points.data(), mesh.points.size() * sizeof(int16_t));
        mesh.vertexBuffer->unlock();
    }
    // An empty index list leaves the index buffer alone, which createTrims uses to share one
    // between meshes.
    if (mesh.indices.empty()) return;
    if (gfx::succeeded(device->createIndexBuffer(uint32_t(mesh.indices.size() * 2), gfx::USAGE_WRITEONLY,
                                                 gfx::FMT_INDEX16, gfx::POOL_DEFAULT, mesh.indexBuffer)) &&
        gfx::succeeded(mesh.indexBuffer->lock(0, 0, bits, 0))) {
        std::memcpy(bits, mesh.indices.data(), mesh.indices.size() * sizeof(uint16_t));
        mesh.indexBuffer->unlock();
    }
}

void ClipmapGeometry::createBlock() {
    const uint32_t m = m_;
    std::vector<platform::math::Vector3> points(std::size_t(m) * m);
    for (uint32_t i = 0; i < m; ++i)
        for (uint32_t j = 0; j < m; ++j) points[m * i + j] = {float(i), 0.0f, float(j)};
    std::vector<uint32_t> indices;
    indices.reserve(std::size_t(m - 1) * (m - 1) * 6);
    for (uint32_t i = 0; i + 1 < m; ++i) {
        for (uint32_t j = 0; j + 1 < m; ++j) {
            // Both triangles share the diagonal from (i, j) to (i + 1, j + 1), the one writeQuad
            // averages along. Turning it would break the match between the levels where they
            // blend.
            indices.insert(indices.end(), {m * i + j, m * i + j + 1, m * (i + 1) + j + 1});
            indices.insert(indices.end(), {m * (i + 1) + j, m * i + j, m * (i + 1) + j + 1});
        }
    }
    // The mesh is built with 32-bit indices and narrowed to 16 bits in takeMesh, within the limit
    // set by checkSizes.
    if (!optimisedMesh<uint32_t>(points, indices, gfx::MESH_32BIT, block)) logClipmap(L"the block mesh failed");
    uploadMesh(block);
}

void ClipmapGeometry::createFixups() {
    const uint32_t m = m_, n = n_;
    std::vector<platform::math::Vector3> points;
    points.reserve(12 * std::size_t(m));
    auto strip = [&](uint32_t first, bool alongX) {
        for (uint32_t i = first; i < first + m; ++i) {
            for (uint32_t k = 0; k < 3; ++k) {
                // Three points across the gap, 62 to 64 for m = 32. The strips along z count them
                // backwards, so that with their own index pattern below they keep the winding and
                // the cell diagonal of the block mesh.
                const uint32_t j = alongX ? 2 * m - 2 + k : 2 * m - k;
                points.push_back(alongX ? platform::math::Vector3{float(i), 0.0f, float(j)}
                                        : platform::math::Vector3{float(j), 0.0f, float(i)});
            }
        }
    };
    strip(0, true);
    strip(0, false);
    strip(n - m, true);
    strip(n - m, false);
    std::vector<uint32_t> indices;
    indices.reserve(16 * std::size_t(m - 1) * 3);
    for (uint32_t s = 0; s < 4; ++s) {
        // Each strip has 3 * m points, and the even ones run along x. strip must be called in the
        // order above for the s % 2 test to pick the right pattern.
        const uint32_t base = 3 * m * s;
        for (uint32_t c = 0; c < 2; ++c) {
            for (uint32_t q = 0; q + 1 < m; ++q) {
                if (s % 2 == 0) {
                    const uint32_t w = base + 4 + c + 3 * q;
                    indices.insert(indices.end(), {w - 4, w - 3, w, w - 1, w - 4, w});
                } else {
                    const uint32_t w = base + 3 + c + 3 * q;
                    indices.insert(indices.end(), {w, w - 2, w + 1, w, w - 3, w - 2});
                }
            }
        }
    }
    if (!optimisedMesh<uint16_t>(points, indices, 0, fixups)) logClipmap(L"the fix-up mesh failed");
    uploadMesh(fixups);
}

void ClipmapGeometry::createTrims() {
    const int32_t m = m_, n = n_;
    struct Leg {
        int32_t band0, band1;  // the two values across the leg, in order
        int32_t from, to;      // along the leg, inclusive
    };
    // First leg: pairs (band, z) along z; second leg: pairs (x, band) along x.
    const Leg legs[4][2] = {
        {{m, m - 1, m - 1, n - m}, {n - m - 1, n - m, m, n - m}},                  // A
        {{n - m - 1, n - m, n - m, m - 1}, {n - m, n - m - 1, n - m - 1, m - 1}},  // B
        {{n - m - 1, n - m, n - m, m - 1}, {m, m - 1, n - m - 1, m - 1}},          // C
        {{m, m - 1, m - 1, n - m}, {m, m - 1, n - m, m}},                          // D
    };
    std::vector<uint16_t> indices;
    for (int32_t i = 1; i <= 4 * m - 1; i += 2)
        indices.insert(indices.end(),
                       {uint16_t(i - 1), uint16_t(i), uint16_t(i + 1), uint16_t(i), uint16_t(i + 2), uint16_t(i + 1)});
    // The second leg starts at vertex 4 * m + 2, behind the pairs of the first. For m = 32 that is
    // 130, and the last index is 257 of 258 points. No triangle joins the legs.
    for (int32_t u = 4 * m + 2; u <= 8 * m - 2; u += 2)
        indices.insert(indices.end(),
                       {uint16_t(u), uint16_t(u + 1), uint16_t(u + 3), uint16_t(u), uint16_t(u + 3), uint16_t(u + 2)});
    for (int32_t t = 0; t < 4; ++t) {
        ClipmapMesh& trim = trims[t];
        trim.points.clear();
        const Leg& first = legs[t][0];
        const int32_t firstStep = first.to >= first.from ? 1 : -1;
        // The end value is included and the step may be -1, so the loop leaves from inside after
        // adding the last pair.
        for (int32_t z = first.from;; z += firstStep) {
            trim.points.insert(trim.points.end(), {int16_t(first.band0), int16_t(z), int16_t(first.band1), int16_t(z)});
            if (z == first.to) break;
        }
        const Leg& second = legs[t][1];
        const int32_t secondStep = second.to >= second.from ? 1 : -1;
        for (int32_t x = second.from;; x += secondStep) {
            trim.points.insert(trim.points.end(),
                               {int16_t(x), int16_t(second.band0), int16_t(x), int16_t(second.band1)});
            if (x == second.to) break;
        }
        trim.vertexCount = uint32_t(trim.points.size() / 2);
        trim.triangleCount = uint32_t(indices.size() / 3);
        trim.indices = indices;
        // The four trims share one index buffer.
        if (t == 0) {
            uploadMesh(trim);
        } else {
            std::vector<uint16_t> keep;
            // The list is taken out during the upload so that uploadMesh creates no index buffer
            // of its own, then put back for the copy in main memory. Trim 0 must come first,
            // because the others take its buffer.
            keep.swap(trim.indices);
            uploadMesh(trim);
            trim.indices.swap(keep);
            trim.indexBuffer = trims[0].indexBuffer;
        }
    }
}

void ClipmapGeometry::createOuterDegenerates() {
    const int32_t n = n_;
    outer.points.clear();
    auto add = [&](int32_t x, int32_t z) { outer.points.insert(outer.points.end(), {int16_t(x), int16_t(z)}); };
    // Walks once around the border and names each corner a single time, 4 * n - 4 points in all.
    // As n is odd, each side has an even number of cells and the corners fall on even positions.
    for (int32_t z = 0; z <= n - 1; ++z) add(0, z);
    for (int32_t x = 1; x <= n - 2; ++x) add(x, n - 1);
    for (int32_t z = n - 1; z >= 0; --z) add(n - 1, z);
    for (int32_t x = n - 2; x >= 1; --x) add(x, 0);
    outer.vertexCount = uint32_t(outer.points.size() / 2);
    outer.indices.clear();
    for (int32_t i = 0; i < 4 * n - 8; i += 2)
        outer.indices.insert(outer.indices.end(), {uint16_t(i), uint16_t(i + 2), uint16_t(i + 1)});
    outer.triangleCount = uint32_t(outer.indices.size() / 3);
    uploadMesh(outer);
}

// --- drawing ----------------------------------------------------------------

ClipmapGeometry::Trim ClipmapGeometry::trimFor(uint32_t L) const {
    // L must be at least 1, because the trim depends on the level below it; draw handles the
    // finest level on its own.
    const ClipmapLevel& finer = levels[L - 1];
    // The finer level moves in steps of 1 << L, this one in steps twice as long, so the bit tells
    // whether the finer grid sits one cell further on. For L = 1 and position 6 the levels stand
    // at 6 and 4: the bit is set, and the gap lies on the low side.
    const bool bx = (finer.currentX & (1 << L)) != 0;
    const bool bz = (finer.currentZ & (1 << L)) != 0;
    if (bx && bz) return TRIM_D;
    if (bz) return TRIM_C;
    if (bx) return TRIM_A;
    return TRIM_B;
}

void ClipmapGeometry::draw() {
    gfx::Device* device = currentDevice();
    gfx::Effect* fx = effect ? effect->getD3DXEffect() : nullptr;
    if (!fx || !device || levels.empty() || !instanceBuffer || !layout) return;
    fx->setInt(fx->getParameterByName("g_textyp"), borderMode_ == BORDER_MIRROR ? 1 : 0);
    fx->setFloat(fx->getParameterByName("g_texSize"), float(S_));
    const gfx::ParameterHandle viewer = fx->getParameterByName("Viewer");
    const gfx::ParameterHandle heightmap = fx->getParameterByName("g_heightmap");
    device->setVertexLayout(layout);
    device->setStreamSourceFreq(1, gfx::STREAMSOURCE_INSTANCEDATA | 1);
    // In indexed instancing the number of copies is set on stream 0, and stream 1 advances by one
    // record per copy. drawMesh takes the count as it stands, so it must be set before each call
    // that needs another one.
    device->setStreamSourceFreq(0, gfx::STREAMSOURCE_INDEXEDDATA | 1);
    auto drawMesh = [&](const ClipmapMesh& mesh) {
        if (!mesh.vertexBuffer || !mesh.indexBuffer) return;
        device->setStreamSource(0, mesh.vertexBuffer, 0, 4);
        device->setIndices(mesh.indexBuffer);
        device->drawIndexedPrimitive(gfx::PT_TRIANGLELIST, 0, 0, mesh.vertexCount, 0, mesh.triangleCount);
    };
    const float n = n_;
    for (uint32_t L = finestLevel; L < levelCount_; ++L) {
        const ClipmapLevel& level = levels[L];
        const float step = float(1 << L);
        // Single precision as the program computes it: n = 127 gives 49.3
        // and 12.7 times the spacing.
        const float blendStart = (float((n_ - 1) / 2) - n / 10.0f - 1.0f) * step;
        // Start and width add up to 62 cells for n = 127, so the blend is complete one cell before
        // the border at 63.
        const float blendWidth = (n / 10.0f) * step;
        fx->setVector(viewer, {lastViewerX_, lastViewerZ_, blendStart, blendWidth});
        fx->setTexture(heightmap, level.texture);
        // Values set while an effect pass is open reach the device only through this call. draw
        // opens no pass itself, so the caller must have done so.
        fx->commitChanges();
        const uint32_t levelRecord = (12 * levelCount_ + 4 + L) * kRecordBytes;
        device->setStreamSource(1, instanceBuffer, levelRecord, kRecordBytes);
        if (L == finestLevel) {
            // No finer grid fills the hole of this level, so two opposite trims frame it and the
            // centre blocks fill the inside.
            drawMesh(trims[TRIM_B]);
            drawMesh(trims[TRIM_D]);
            if (centreCount_ != 0) {
                device->setStreamSourceFreq(0, gfx::STREAMSOURCE_INDEXEDDATA | centreCount_);
                device->setStreamSource(1, instanceBuffer, 12 * levelCount_ * kRecordBytes, kRecordBytes);
                drawMesh(block);
            }
        } else {
            drawMesh(trims[trimFor(L)]);
        }
        if (level.blockCount != 0) {
            device->setStreamSourceFreq(0, gfx::STREAMSOURCE_INDEXEDDATA | uint32_t(level.blockCount));
            device->setStreamSource(1, instanceBuffer, 12 * L * kRecordBytes, kRecordBytes);
            drawMesh(block);
        }
        // The blocks changed both the count and the record offset. The fix-ups and the outer strip
        // are needed once per level with the level's own record, so both are set back here.
        device->setStreamSourceFreq(0, gfx::STREAMSOURCE_INDEXEDDATA | 1);
        device->setStreamSource(1, instanceBuffer, levelRecord, kRecordBytes);
        drawMesh(fixups);
        drawMesh(outer);
    }
    // The frequencies are device state and outlast this function; left as they are, later draws
    // without instancing would be affected.
    device->setStreamSourceFreq(0, 1);
    device->setStreamSourceFreq(1, 1);
}

}  // namespace Orvo
