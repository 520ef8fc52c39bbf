// The geometry clipmap without a device: sizes and their refusal, level
// origins and texel offset, the meshes (counts, winding, and how blocks,
// fix-ups and trims tile every level around the finer one), the instance
// records, the toroidal refill after moves and jumps, the fine and coarse
// heights of a texel, the border modes and the height wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/scene/clipmap_geometry.h"
#include "engine/scene/parameter.h"
#include "testing/cpu_time.h"
#include "testing/log_capture.h"

namespace {

using Orvo::ClipmapGeometry;
using Orvo::ClipmapInstance;
using Orvo::ClipmapMesh;

// h = a u^2 + b v + c: curved along u, so a coarse height (a mean of two
// fine samples) differs from the fine one there.
class QuadraticHeights : public Orvo::Parameter {
public:
    QuadraticHeights(float a, float b, float c) : a(a), b(b), c(c) {}
    float evaluate(float u, float v) const override { return a * u * u + b * v + c; }
    std::unique_ptr<Orvo::Parameter> clone() const override { return std::make_unique<QuadraticHeights>(*this); }
    float a, b, c;
};

std::unique_ptr<ClipmapGeometry> makeClipmap(const Orvo::Parameter* heights, int32_t border, uint16_t K, uint16_t n,
                                             uint16_t S) {
    auto clipmap = std::make_unique<ClipmapGeometry>();
    EXPECT_TRUE(clipmap->init(nullptr, heights, border, K, n, S));
    return clipmap;
}

TEST(ClipmapGeometry, SizesAreCheckedBeforeAnythingIsBuilt) {
    struct Case {
        uint32_t K, n, S;
        bool accepted;
    };
    const Case cases[] = {
        {5, 127, 1024, true},
        {1, 7, 8, true},
        // m = 256: m^2 = 65536 is the most 16-bit indices reach.
        {5, 1023, 1024, true},
        {5, 2047, 4096, false},
        {0, 127, 1024, false},
        {17, 127, 1024, false},
        {5, 3, 1024, false},
        {5, 100, 1024, false},
        {5, 127, 1000, false},
        {5, 127, 64, false},
        {5, 127, 8192, false},
        {5, 127, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "K " << c.K << " n " << c.n << " S " << c.S);
        EXPECT_EQ(ClipmapGeometry::checkSizes(c.K, c.n, c.S), c.accepted);
    }
    Orvo::test::LogCapture log;
    ClipmapGeometry refused;
    EXPECT_FALSE(refused.init(nullptr, nullptr, 0, 0, 127, 1024));
    EXPECT_FALSE(refused.init(nullptr, nullptr, 0, 5, 2047, 4096));
    EXPECT_FALSE(refused.isInitialised());
    EXPECT_TRUE(log.contains(L"Clipmap: level count 0"));
    // A refused clipmap ignores the viewer and draws nothing.
    refused.update(10, 0, 10);
    refused.draw();
    EXPECT_TRUE(refused.getInstances().empty());
}

TEST(ClipmapGeometry, LevelsBlocksAndRecordsOfTheDefaultSizes) {
    auto clipmap = makeClipmap(nullptr, 1, 5, 127, 1024);
    EXPECT_EQ(clipmap->getM(), 32);
    EXPECT_EQ(clipmap->getTexelOffset(), 448);
    const int32_t origins[5] = {-63, -125, -249, -497, -993};
    for (uint32_t L = 0; L < 5; ++L) {
        EXPECT_EQ(clipmap->getLevel(L).originX, origins[L]) << L;
        EXPECT_EQ(clipmap->getLevel(L).originZ, origins[L]) << L;
    }
    EXPECT_EQ(clipmap->getInstances().size(), 13u * 5 + 4);
    const float ring[12][2] = {{0, 0},   {31, 0},  {64, 0},  {95, 0}, {95, 31}, {95, 64},
                               {95, 95}, {64, 95}, {31, 95}, {0, 95}, {0, 64},  {0, 31}};
    for (uint32_t b = 0; b < 12; ++b) {
        EXPECT_EQ(clipmap->getRingFootprint(b)[0], ring[b][0]) << b;
        EXPECT_EQ(clipmap->getRingFootprint(b)[1], ring[b][1]) << b;
    }
    const float centre[4][2] = {{32, 32}, {63, 32}, {32, 63}, {63, 63}};
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(clipmap->getCentreFootprint(k)[0], centre[k][0]) << k;
        EXPECT_EQ(clipmap->getCentreFootprint(k)[1], centre[k][1]) << k;
    }
    struct Counts {
        const ClipmapMesh& mesh;
        uint32_t vertices, triangles;
    };
    const Counts counts[] = {{clipmap->getBlock(), 32 * 32, 2 * 31 * 31},
                             {clipmap->getFixups(), 12 * 32, 16 * 31},
                             {clipmap->getTrim(ClipmapGeometry::TRIM_A), 8 * 32 + 2, 8 * 32 - 2},
                             {clipmap->getTrim(ClipmapGeometry::TRIM_D), 8 * 32 + 2, 8 * 32 - 2},
                             {clipmap->getOuter(), 4 * 127 - 4, 2 * 127 - 4}};
    for (const Counts& c : counts) {
        EXPECT_EQ(c.mesh.vertexCount, c.vertices);
        EXPECT_EQ(c.mesh.triangleCount, c.triangles);
        EXPECT_EQ(c.mesh.points.size(), 2u * c.vertices);
        EXPECT_EQ(c.mesh.indices.size(), 3u * c.triangles);
        for (uint16_t index : c.mesh.indices) ASSERT_LT(index, c.vertices);
    }
}

TEST(ClipmapGeometry, InstanceRecordsFollowTheSnappedLevels) {
    auto clipmap = makeClipmap(nullptr, 1, 5, 127, 1024);
    clipmap->update(0.5f, 7.0f, 0.5f);
    const auto& records = clipmap->getInstances();
    EXPECT_EQ(clipmap->getCentreCount(), 4u);
    for (uint32_t L = 0; L < 5; ++L) EXPECT_EQ(clipmap->getLevel(L).blockCount, 12) << L;
    struct Case {
        uint32_t record;
        ClipmapInstance expected;
    };
    const float s = 1.0f / 1024;
    // Level 1, block 2 (footprint (64, 0)); the first centre block; the
    // level record of level 2, the last record of all.
    const Case atOrigin[] = {{12 + 2, {2, 2, -125 + 128, -125, s, s, 64 * s, 0}},
                             {60, {1, 1, -63 + 32, -63 + 32, s, s, 32 * s, 32 * s}},
                             {64 + 2, {4, 4, -249, -249, s, s, 0, 0}},
                             {64 + 4, {16, 16, -993, -993, s, s, 0, 0}}};
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.record);
        const ClipmapInstance& r = records[c.record];
        EXPECT_EQ(r.scaleX, c.expected.scaleX);
        EXPECT_EQ(r.scaleZ, c.expected.scaleZ);
        EXPECT_EQ(r.offsetX, c.expected.offsetX);
        EXPECT_EQ(r.offsetZ, c.expected.offsetZ);
        EXPECT_EQ(r.texScaleU, c.expected.texScaleU);
        EXPECT_EQ(r.texScaleV, c.expected.texScaleV);
        EXPECT_FLOAT_EQ(r.texOffsetU, c.expected.texOffsetU);
        EXPECT_FLOAT_EQ(r.texOffsetV, c.expected.texOffsetV);
    };
    for (const Case& c : atOrigin) check(c);
    // Viewer at (6, -4): level 0 snaps to (6, -4), level 1 to (4, -4), level
    // 2 to (0, -8); texture offsets count that level's texels (an
    // arithmetic shift for the negative position).
    clipmap->update(6.2f, 0.0f, -3.7f);
    EXPECT_EQ(clipmap->getAccumulatedX(), 6);
    EXPECT_EQ(clipmap->getAccumulatedZ(), -4);
    const Case moved[] = {{12 + 2, {2, 2, 4 - 125 + 128, -4 - 125, s, s, (2 + 64) * s, -2 * s}},
                          {60, {1, 1, 6 - 63 + 32, -4 - 63 + 32, s, s, (6 + 32) * s, (-4 + 32) * s}},
                          {64 + 2, {4, 4, -249, -8 - 249, s, s, 0, -2 * s}}};
    for (const Case& c : moved) check(c);
}

// Every non-degenerate triangle of a placed mesh, as (cell x, cell z) of the
// level grid; each must be half a cell and wind clockwise seen from above.
using CellCover = std::map<std::pair<int32_t, int32_t>, std::vector<std::set<std::pair<int32_t, int32_t>>>>;

void cover(const ClipmapMesh& mesh, int32_t offsetX, int32_t offsetZ, CellCover& cells) {
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        int32_t x[3], z[3];
        for (int c = 0; c < 3; ++c) {
            x[c] = mesh.points[2 * mesh.indices[t + c]] + offsetX;
            z[c] = mesh.points[2 * mesh.indices[t + c] + 1] + offsetZ;
        }
        const int32_t cross = (x[1] - x[0]) * (z[2] - z[0]) - (z[1] - z[0]) * (x[2] - x[0]);
        if (cross == 0) continue;
        ASSERT_EQ(cross, -1) << "a triangle that is not half a cell or winds the wrong way";
        const std::pair<int32_t, int32_t> cell{std::min({x[0], x[1], x[2]}), std::min({z[0], z[1], z[2]})};
        cells[cell].push_back({{x[0], z[0]}, {x[1], z[1]}, {x[2], z[2]}});
    }
}

// The cells of the n-1 x n-1 grid that the level's meshes cover: each
// covered by two different halves, none twice (but the cells in twice,
// covered twice by the same halves). Returns the uncovered ones.
std::set<std::pair<int32_t, int32_t>> uncoveredCells(const CellCover& cells, int32_t n,
                                                     const std::set<std::pair<int32_t, int32_t>>& twice = {}) {
    std::set<std::pair<int32_t, int32_t>> uncovered;
    for (int32_t x = 0; x < n - 1; ++x) {
        for (int32_t z = 0; z < n - 1; ++z) {
            auto found = cells.find({x, z});
            if (found == cells.end()) {
                uncovered.insert({x, z});
                continue;
            }
            const auto& halves = found->second;
            const bool doubled = twice.count({x, z}) != 0;
            EXPECT_EQ(halves.size(), doubled ? 4u : 2u) << "cell " << x << ", " << z;
            if (halves.size() < 2) continue;
            EXPECT_NE(halves[0], halves[1]);
            for (std::size_t i = 2; i < halves.size(); ++i)
                EXPECT_TRUE(halves[i] == halves[0] || halves[i] == halves[1]);
        }
    }
    for (const auto& [cell, halves] : cells) {
        EXPECT_TRUE(cell.first >= 0 && cell.first < n - 1 && cell.second >= 0 && cell.second < n - 1)
            << "a triangle outside the level at " << cell.first << ", " << cell.second;
    }
    return uncovered;
}

// The finest level is closed (its two trims share the cells at two corners
// of the ring, drawn twice alike); every coarser one leaves exactly the
// square the finer level covers, wherever the viewer stands.
TEST(ClipmapGeometry, BlocksFixupsAndTrimsTileEveryLevelAroundTheFinerOne) {
    for (const int32_t n : {15, 63}) {
        auto clipmap = makeClipmap(nullptr, 1, 4, uint16_t(n), 256);
        const int32_t m = clipmap->getM();
        const float viewers[][2] = {{0, 0}, {3, 1}, {2, 6}, {-5, 2}, {-1, -7}, {13, -9}};
        for (const auto& viewer : viewers) {
            clipmap->update(viewer[0], 0, viewer[1]);
            SCOPED_TRACE(testing::Message() << "n " << n << " viewer " << viewer[0] << ", " << viewer[1]);
            for (uint32_t L = 0; L < 4; ++L) {
                SCOPED_TRACE(L);
                CellCover cells;
                for (uint32_t b = 0; b < 12; ++b)
                    cover(clipmap->getBlock(), int32_t(clipmap->getRingFootprint(b)[0]),
                          int32_t(clipmap->getRingFootprint(b)[1]), cells);
                cover(clipmap->getFixups(), 0, 0, cells);
                cover(clipmap->getOuter(), 0, 0, cells);
                if (L == 0) {
                    for (uint32_t k = 0; k < 4; ++k)
                        cover(clipmap->getBlock(), int32_t(clipmap->getCentreFootprint(k)[0]),
                              int32_t(clipmap->getCentreFootprint(k)[1]), cells);
                    cover(clipmap->getTrim(ClipmapGeometry::TRIM_B), 0, 0, cells);
                    cover(clipmap->getTrim(ClipmapGeometry::TRIM_D), 0, 0, cells);
                    EXPECT_TRUE(uncoveredCells(cells, n, {{m - 1, n - m - 1}, {n - m - 1, m - 1}}).empty());
                    continue;
                }
                cover(clipmap->getTrim(clipmap->trimFor(L)), 0, 0, cells);
                const auto hole = uncoveredCells(cells, n);
                // The finer level in this level's cells.
                const auto& level = clipmap->getLevel(L);
                const auto& finer = clipmap->getLevel(L - 1);
                const int32_t step = 1 << L;
                const int32_t dx = (finer.currentX + finer.originX) - (level.currentX + level.originX);
                const int32_t dz = (finer.currentZ + finer.originZ) - (level.currentZ + level.originZ);
                ASSERT_EQ(dx % step, 0);
                ASSERT_EQ(dz % step, 0);
                std::set<std::pair<int32_t, int32_t>> expected;
                for (int32_t x = 0; x < 2 * m - 1; ++x)
                    for (int32_t z = 0; z < 2 * m - 1; ++z) expected.insert({dx / step + x, dz / step + z});
                EXPECT_EQ(hole, expected);
            }
        }
    }
}

// After any sequence of moves the textures hold what a complete refill at
// the same positions gives: the toroidal strips land in the right rows and
// columns with the right sample positions.
TEST(ClipmapGeometry, MovesRefillOnlyTheStripsThatCameIntoView) {
    const QuadraticHeights heights(3.0f, 0.5f, 0.25f);
    for (const int32_t border : {0, 1, 2, 3}) {
        SCOPED_TRACE(border);
        auto clipmap = makeClipmap(&heights, border, 3, 15, 32);
        const uint64_t full = 9 * 16 * 16;
        EXPECT_EQ(clipmap->getSampleCount(), 3 * full);
        // Within one finest unit nothing moves.
        uint64_t before = clipmap->getSampleCount();
        clipmap->update(0.9f, 0, 0.9f);
        EXPECT_EQ(clipmap->getAccumulatedX(), 0);
        EXPECT_EQ(clipmap->getSampleCount(), before);
        // Crossing into 1 moves no level (each snaps to twice its spacing).
        clipmap->update(1.1f, 0, 0.2f);
        EXPECT_EQ(clipmap->getAccumulatedX(), 1);
        EXPECT_EQ(clipmap->getSampleCount(), before);
        // On to 2: only the finest level shifts, one column of quads.
        clipmap->update(2.0f, 0, 0.2f);
        EXPECT_EQ(clipmap->getLevel(0).currentX, 2);
        EXPECT_EQ(clipmap->getLevel(1).currentX, 0);
        EXPECT_EQ(clipmap->getSampleCount() - before, 9u * 16);
        // Where every level moves by more than S, its whole texture is
        // refilled.
        struct Step {
            float x, z;
            bool whole;
        };
        const Step path[] = {{5, 3, false}, {-3, 9, false},    {-20, -11, false}, {-19, -12, false},
                             {7, 40, true}, {200, -150, true}, {203, -149, false}};
        for (const Step& p : path) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.z);
            before = clipmap->getSampleCount();
            clipmap->update(p.x, 0, p.z);
            const uint64_t used = clipmap->getSampleCount() - before;
            std::vector<std::vector<float>> moved;
            for (uint32_t L = 0; L < 3; ++L) moved.push_back(clipmap->getLevel(L).heights);
            before = clipmap->getSampleCount();
            clipmap->refreshLevels();
            EXPECT_EQ(clipmap->getSampleCount() - before, 3 * full);
            if (p.whole) {
                EXPECT_EQ(used, 3 * full);
            } else {
                EXPECT_LT(used, 3 * full);
            }
            for (uint32_t L = 0; L < 3; ++L) {
                const std::vector<float>& refilled = clipmap->getLevel(L).heights;
                for (std::size_t i = 0; i < refilled.size(); ++i)
                    ASSERT_EQ(moved[L][i], refilled[i]) << "level " << L << " value " << i;
            }
        }
    }
}

// Texel (x, z) of level L samples (x 2^L + o_L, z 2^L + o_L) / S; its
// coarse height is its fine one at even x and z, else the mean of the
// samples one texel to either side (along x, z or the diagonal).
TEST(ClipmapGeometry, FineAndCoarseHeightsOfTheTexels) {
    const QuadraticHeights heights(4.0f, 1.0f, 0.0f);
    auto clipmap = makeClipmap(&heights, 1, 3, 15, 32);
    clipmap->update(16, 0, 16);
    auto at = [&](uint32_t L, int32_t x, int32_t z) {
        const int32_t o = clipmap->getLevel(L).originX;
        const float u = std::clamp(float(x * (1 << L) + o) / 32.0f, 0.0f, 1.0f);
        const float v = std::clamp(float(z * (1 << L) + o) / 32.0f, 0.0f, 1.0f);
        return heights.evaluate(u, v);
    };
    for (uint32_t L = 0; L < 3; ++L) {
        const auto& level = clipmap->getLevel(L);
        const int32_t x0 = (level.currentX >> L) - clipmap->getTexelOffset();
        const int32_t z0 = (level.currentZ >> L) - clipmap->getTexelOffset();
        for (int32_t x = x0; x < x0 + 32; ++x) {
            for (int32_t z = z0; z < z0 + 32; ++z) {
                SCOPED_TRACE(testing::Message() << "level " << L << " texel " << x << ", " << z);
                ASSERT_FLOAT_EQ(clipmap->getFineHeight(L, x, z), at(L, x, z));
                const bool oddX = (x & 1) != 0, oddZ = (z & 1) != 0;
                float coarse = at(L, x, z);
                if (oddX && oddZ) {
                    coarse = (at(L, x - 1, z - 1) + at(L, x + 1, z + 1)) / 2;
                } else if (oddX) {
                    coarse = (at(L, x - 1, z) + at(L, x + 1, z)) / 2;
                } else if (oddZ) {
                    coarse = (at(L, x, z - 1) + at(L, x, z + 1)) / 2;
                }
                ASSERT_FLOAT_EQ(clipmap->getCoarseHeight(L, x, z), coarse);
            }
        }
    }
    // The curve makes a coarse height differ from the fine one somewhere.
    EXPECT_NE(clipmap->getFineHeight(0, 9, 8), clipmap->getCoarseHeight(0, 9, 8));
}

TEST(ClipmapGeometry, BorderModesOutsideTheTerrain) {
    class Linear : public Orvo::Parameter {
    public:
        float evaluate(float u, float v) const override { return u + 2 * v; }
        std::unique_ptr<Orvo::Parameter> clone() const override { return std::make_unique<Linear>(*this); }
    } linear;
    struct Case {
        int32_t border;
        float u, v, expected;
    };
    const Case cases[] = {
        // None: the parameter inside (edges included), 0 outside.
        {0, 0.25f, 0.5f, 1.25f},
        {0, 1.0f, 1.0f, 3.0f},
        {0, 1.01f, 0.5f, 0.0f},
        {0, 0.5f, -0.01f, 0.0f},
        // Clamp.
        {1, 1.5f, -2.0f, 1.0f},
        {1, 0.25f, 0.25f, 0.75f},
        // Mirror: reflected at every whole number.
        {2, 1.25f, 0.0f, 0.75f},
        {2, -0.25f, 0.0f, 0.25f},
        {2, 1.0f, 0.0f, 1.0f},
        {2, 2.0f, 0.0f, 0.0f},
        {2, -1.0f, 0.0f, 1.0f},
        {2, 0.0f, 3.25f, 1.5f},
        // Fade: the plain value inside; outside the edge value fades out
        // over 8 terrain widths.
        {3, 0.25f, 0.5f, 1.25f},
        {3, -4.0f, 0.5f, 0.5f},
        {3, -8.0f, 0.5f, 0.0f},
        {3, 5.0f, 0.0f, 0.5f},
        {3, -100.0f, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "border " << c.border << " at " << c.u << ", " << c.v);
        auto clipmap = makeClipmap(&linear, c.border, 1, 7, 8);
        EXPECT_FLOAT_EQ(clipmap->sampleHeight(c.u, c.v), c.expected);
    }
    // Without a parameter the terrain is flat.
    auto flat = makeClipmap(nullptr, 2, 1, 7, 8);
    EXPECT_EQ(flat->sampleHeight(0.5f, 0.5f), 0.0f);
    EXPECT_EQ(flat->getHeight(0.5f, 0.5f), 0.0f);
}

// The terrain repeats: u - floor(u) outside [0, 1]; a point however far, or
// no number at all, answers at once.
TEST(ClipmapGeometry, HeightWrapsAndFarQueriesReturnAtOnce) {
    class Linear : public Orvo::Parameter {
    public:
        float evaluate(float u, float v) const override { return u + 10 * v; }
        std::unique_ptr<Orvo::Parameter> clone() const override { return std::make_unique<Linear>(*this); }
    } linear;
    auto clipmap = makeClipmap(&linear, 1, 1, 7, 8);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float u, v, expected;
    };
    const Case cases[] = {
        {0.25f, 0.5f, 5.25f}, {1.0f, 1.0f, 11.0f}, {1.25f, 0.0f, 0.25f}, {-0.25f, 0.0f, 0.75f},
        {2.0f, 0.0f, 0.0f},   {-1.0f, 0.0f, 0.0f}, {-1e9f, 0.5f, 5.0f},  {0.5f, 3e38f, 0.5f},
        {-inf, 0.5f, 5.0f},   {inf, 0.5f, 5.0f},   {nan, 0.5f, 5.0f},    {0.5f, nan, 0.5f},
    };
    const Orvo::test::ThreadCpuStopwatch work;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        EXPECT_FLOAT_EQ(clipmap->getHeight(c.u, c.v), c.expected);
    }
    EXPECT_LT(work.seconds(), 1.0);
    // A viewer at no number or beyond the range keeps the levels sane.
    clipmap->update(nan, 0, inf);
    EXPECT_EQ(clipmap->getLastViewerX(), 0.0f);
    EXPECT_EQ(clipmap->getLastViewerZ(), ClipmapGeometry::MAX_VIEWER_DISTANCE);
}

}  // namespace
