#pragma once
// A geometry clipmap on the GPU: K nested square levels of n x n grid points
// around the viewer, level L with a spacing of 2^L finest units, each
// level's heights in an S x S float texture that is refilled toroidally as
// the viewer moves. Every level is drawn from a few fixed meshes (an m x m
// block, the ring fix-ups, four L-shaped interior trims and an outer ring
// of zero-area triangles) with hardware instancing; the vertex program reads
// the heights from the level texture.
//
// The heights come from a procedural parameter over the terrain's unit
// square; the whole terrain spans S finest units in x and z. The level
// heights and the instance records are also kept in memory, so the clipmap
// works (and can be examined) without a device; with one, they are mirrored
// into the device's textures and buffers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {
class IndexBuffer;
class Texture;
class VertexBuffer;
class VertexLayout;
}  // namespace platform::gfx

namespace Orvo {

class Effect;
class Parameter;

// One per-instance record (stream 1): where a mesh of grid points goes and
// where it reads its heights. A vertex (x, z) lands at offset + (x, z) *
// scale in finest units and reads texel texture offset + (x, z) * texture
// scale (times S).
struct ClipmapInstance {
    float scaleX = 0.0f, scaleZ = 0.0f, offsetX = 0.0f, offsetZ = 0.0f;
    float texScaleU = 0.0f, texScaleV = 0.0f, texOffsetU = 0.0f, texOffsetV = 0.0f;
};
static_assert(sizeof(ClipmapInstance) == 32);

struct ClipmapLevel {
    // Two floats per texel (fine height, coarse height); texel (x, z) lives
    // at row z & (S - 1), column x & (S - 1).
    std::vector<float> heights;
    // The device copy (R fine, G coarse) and the rows changed since the
    // last upload.
    std::shared_ptr<platform::gfx::Texture> texture;
    std::vector<uint8_t> dirtyRows;
    int32_t originX = 0, originZ = 0;
    int32_t currentX = 0, currentZ = 0;
    int32_t previousX = 0, previousZ = 0;
    int32_t blockCount = 0;
};

// A mesh of grid points: (x, z) pairs and a 16-bit triangle list.
struct ClipmapMesh {
    std::vector<int16_t> points;
    std::vector<uint16_t> indices;
    uint32_t vertexCount = 0;
    uint32_t triangleCount = 0;
    std::shared_ptr<platform::gfx::VertexBuffer> vertexBuffer;
    std::shared_ptr<platform::gfx::IndexBuffer> indexBuffer;
};

class ClipmapGeometry {
public:
    enum BorderMode : int32_t { BORDER_NONE = 0, BORDER_CLAMP = 1, BORDER_MIRROR = 2, BORDER_FADE = 3 };
    enum Trim { TRIM_A = 0, TRIM_B = 1, TRIM_C = 2, TRIM_D = 3 };
    // The largest texture side and level count the clipmap accepts: the
    // sizes travel as 16-bit values, and 4096 x 4096 float texels already
    // take 256 MB per level.
    static constexpr uint32_t MAX_TEXTURE_SIZE = 4096;
    static constexpr uint32_t MAX_LEVELS = 16;
    // Viewer positions are kept within this many finest units of the
    // terrain's origin (the snapped positions are 32-bit).
    static constexpr float MAX_VIEWER_DISTANCE = 268435456.0f;

    ClipmapGeometry();
    ~ClipmapGeometry();
    ClipmapGeometry(const ClipmapGeometry&) = delete;
    ClipmapGeometry& operator=(const ClipmapGeometry&) = delete;

    // Whether K levels of n points on S x S textures can be built: n = 2^j
    // - 1 above 6, a block of m = (n + 1) / 4 points a side that 16-bit
    // indices reach (m^2 <= 65536), n + 1 <= S with S a power of two up to
    // MAX_TEXTURE_SIZE, K from 1 to MAX_LEVELS. Otherwise false and, when
    // asked, the reason.
    static bool checkSizes(uint32_t levelCount, uint32_t n, uint32_t S, std::wstring* reason = nullptr);

    // Builds the levels (filled completely), the instance records and the
    // meshes, and their device copies when there is a device. False, with a
    // log line, when checkSizes refuses the sizes; nothing is built then.
    bool init(Effect* effect, const Parameter* parameter, const int32_t& borderMode, const uint16_t& levelCount,
              uint16_t n, uint16_t S);
    bool isInitialised() const { return !levels.empty(); }

    // The viewer in finest units from the terrain's origin (y unused):
    // snaps, shifts and refills the levels that moved and rewrites the
    // instance records.
    void update(float x, float y, float z);
    // All levels with the current effect, whose pass has begun. Nothing
    // without an effect or a device.
    void draw();
    // The height parameter at (u, v) wrapped into the unit square (the
    // terrain repeats); 0 without a parameter.
    float getHeight(float u, float v) const;
    // Re-snaps every level and refills its whole texture (after the height
    // parameter changed).
    void refreshLevels();

    // A sample position's height through the border mode.
    float sampleHeight(float u, float v) const;
    // u taken into [0, 1] by repetition (values inside stay), u reflected at
    // every whole number; NaN and infinities give 0.
    static float wrapUnit(float u);
    static float mirrorUnit(float u);

    // What the clipmap holds.
    uint16_t getN() const { return n_; }
    uint16_t getM() const { return m_; }
    uint16_t getTextureSize() const { return S_; }
    uint16_t getLevelCount() const { return levelCount_; }
    int32_t getBorderMode() const { return borderMode_; }
    int32_t getTexelOffset() const { return texelOffset_; }
    int32_t getAccumulatedX() const { return accumulatedX_; }
    int32_t getAccumulatedZ() const { return accumulatedZ_; }
    float getLastViewerX() const { return lastViewerX_; }
    float getLastViewerZ() const { return lastViewerZ_; }
    uint32_t getCentreCount() const { return centreCount_; }
    const ClipmapLevel& getLevel(uint32_t level) const { return levels[level]; }
    // The fine and coarse height of texel (x, z) of a level (wrapped).
    float getFineHeight(uint32_t level, int32_t x, int32_t z) const;
    float getCoarseHeight(uint32_t level, int32_t x, int32_t z) const;
    const std::vector<ClipmapInstance>& getInstances() const { return instances; }
    const ClipmapMesh& getBlock() const { return block; }
    const ClipmapMesh& getFixups() const { return fixups; }
    const ClipmapMesh& getTrim(Trim trim) const { return trims[trim]; }
    const ClipmapMesh& getOuter() const { return outer; }
    // Block corners within a level and the centre blocks of the finest
    // level, in grid points.
    const float* getRingFootprint(uint32_t b) const { return ringFootprints[b]; }
    const float* getCentreFootprint(uint32_t k) const { return centreFootprints[k]; }
    // The trim a coarser level draws: where the finer level sits within it.
    Trim trimFor(uint32_t level) const;
    // How often fillRegion sampled the parameter since init (for tests of
    // what a move refills).
    uint64_t getSampleCount() const { return sampleCount_; }

    // Set by the owner when it selects a technique and when it applies
    // height edits.
    Effect* effect = nullptr;
    const Parameter* heightParameter = nullptr;

private:
    void createLevels();
    void createInstanceBuffer();
    void createBlock();
    void createFixups();
    void createTrims();
    void createOuterDegenerates();
    void uploadMesh(ClipmapMesh& mesh);
    // Snaps every level to the viewer and refills what it uncovered: the
    // strip it moved over, or the whole texture after a jump beyond S or
    // with refillAll; a level that stayed is left as it is unless refillAll.
    void shiftLevels(int32_t directionX, int32_t directionZ, bool refillAll = false);
    void fillRegion(uint32_t level, int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t directionX,
                    int32_t directionZ);
    void writeQuad(uint32_t level, int32_t x, int32_t z, int32_t shiftX, int32_t shiftZ);
    void uploadLevel(ClipmapLevel& level);
    void writeInstances();
    void writeBlockInstance(uint32_t b, uint32_t level);
    void writeCentreInstance(uint32_t k);
    std::size_t texelIndex(int32_t x, int32_t z) const;

    std::shared_ptr<platform::gfx::VertexLayout> layout;
    std::shared_ptr<platform::gfx::VertexBuffer> instanceBuffer;
    ClipmapMesh block, fixups, outer;
    ClipmapMesh trims[4];
    std::vector<ClipmapInstance> instances;
    uint32_t centreCount_ = 0;
    float lastViewerX_ = 0.0f, lastViewerZ_ = 0.0f;
    int32_t accumulatedX_ = 0, accumulatedZ_ = 0;
    uint16_t n_ = 0, m_ = 0, S_ = 0;
    uint16_t finestLevel = 0;
    int32_t texelOffset_ = 0;
    std::vector<ClipmapLevel> levels;
    uint16_t levelCount_ = 0;
    float texelSize = 0.0f;
    float ringFootprints[12][2] = {};
    float centreFootprints[4][2] = {};
    int32_t borderMode_ = BORDER_CLAMP;
    uint64_t sampleCount_ = 0;
};

}  // namespace Orvo
