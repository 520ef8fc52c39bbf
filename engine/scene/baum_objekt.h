#pragma once
// A field of trees standing on a terrain ("TREE"). Each tree is a few
// crossed textured quads (slices) drawn in batches: the geometry holds one
// batch of tree copies, and the per-tree data (position and rotation, size
// and type, wind) goes to the effect as vector arrays, so a forest costs a
// few draw calls. The trees are placed on the terrain named by
// TERRAINNAME through its HeightMap interface, on a grid or at random,
// optionally only where a procedural parameter exceeds 0.5, and sorted into
// up to 16 x 16 cells that the camera culls one by one. Random numbers come
// from the run-time library's rand, divided by 32767.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/bounding_volumes.h"
#include "engine/core/xml_node.h"
#include "engine/scene/base_objekt.h"
#include "platform/math/vector.h"

namespace platform::gfx {
class VertexBuffer;
class IndexBuffer;
class VertexLayout;
}  // namespace platform::gfx

namespace Orvo {

class BaseTexture;
class HeightMap;

class BaumObjekt : public BaseObjekt {
public:
    static constexpr int32_t BATCH_SIZE = 75;
    // A placing with a parameter that keeps failing gives up after this
    // many failures, however many trees stand.
    static constexpr uint32_t MAX_PLACING_FAILURES = 10000000;

    // One BAUM_TYP: size and rotation ranges, wind range (x, y, phase,
    // amplitude), texture and its share; after placing, probability is the
    // cumulative share in list order.
    struct TreeType {
        platform::math::Vector3 minSize{1.0f, 1.0f, 1.0f};
        platform::math::Vector3 maxSize{1.0f, 1.0f, 1.0f};
        float minRotation = 0.0f;
        float maxRotation = 360.0f;
        BaseTexture* texture = nullptr;
        platform::math::Vector4 minWind{1.0f, 1.0f, 0.0f, 0.1f};
        platform::math::Vector4 maxWind{1.0f, 1.0f, 0.0f, 0.1f};
        float probability = 1.0f;
        int32_t index = 0;
    };
    // A planted tree; the first three groups are what the effect gets.
    struct Tree {
        platform::math::Vector3 position;
        float rotation = 0.0f;
        platform::math::Vector3 size;
        float type = 0.0f;
        platform::math::Vector4 wind;
    };
    struct Cell {
        AABB box;
        std::vector<Tree> trees;
        bool visible = true;
    };
    // The billboard vertex: position, normal, (u, v, slot in the batch).
    struct Vertex {
        float position[3];
        float normal[3];
        float texCoord[3];
    };

    BaumObjekt(XMLNode& node, ObjektManager* owner);
    ~BaumObjekt() override;
    BaumObjekt(const BaumObjekt&) = delete;
    BaumObjekt& operator=(const BaumObjekt&) = delete;

    // Phase 0 or below: places the trees anew and makes the geometry.
    void build(const int32_t& phase) override;
    void placeTrees();
    // The billboard arrays, and the device buffers when there is a device;
    // does nothing while the geometry is ready.
    void createGeometry();
    // The first type whose cumulative share reaches a fresh draw; null when
    // none does.
    const TreeType* pickTreeType() const;

    std::vector<Tree> getAllTrees() const;
    const std::vector<Cell>& getCells() const { return cells; }
    const std::vector<TreeType>& getTreeTypes() const { return treeTypes; }
    const std::vector<Vertex>& getVertices() const { return vertices; }
    const std::vector<uint32_t>& getIndices() const { return indices; }
    bool isGeometryReady() const { return geometryReady; }
    bool isBuilt() const { return built; }

    // The box of the cells the camera does not see as outside (from the
    // last cell to the first); a box of no size at the eye when none is
    // seen. The parameterless form returns the last such box.
    const AABB& getBoundingBox(const Camera& camera);
    const AABB* getBoundingBox() override { return &cameraBox; }
    // The base hook; then, without a position, the eye is kept and with
    // distance fading a cell is visible only when a corner lies nearer
    // than the fourth fade distance. A tree field always stays in range.
    void calcCameraParams(const Camera& camera, const platform::math::Vector3* position) override;
    // Every visible cell the camera sees, in batches of BATCH_SIZE trees,
    // through the effect whose pass has begun.
    void draw(const Camera* camera) override;
    // Only the wind moves: the wind time grows by the engine's frame time
    // (0 while paused). Sounds and billboards of the base are not run.
    void update(const Camera* camera) override;
    void drawBoundingBox(uint32_t colour, bool solid) override;
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
    void startAmbientSounds() override {}

    int32_t slices = 2;
    float shadow = 0.0f;
    float windTime = 0.0f;
    bool blend = true;
    bool scale = false;
    bool onlyPhysicsTrunk = true;

private:
    void readTreeType(const XMLNode& node, TreeType& type) const;
    void sortIntoCells(std::vector<Tree>& trees);
    void connectDevice();
    void onDeviceLost();
    void onDeviceReset();
    void releaseBuffers();

    std::vector<Cell> cells;
    std::vector<TreeType> treeTypes;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::shared_ptr<platform::gfx::VertexBuffer> vertexBuffer;
    std::shared_ptr<platform::gfx::IndexBuffer> indexBuffer;
    std::shared_ptr<platform::gfx::VertexLayout> declaration;
    AABB cameraBox;
    XMLNode description;
    bool built = false;
    bool geometryReady = false;
};

}  // namespace Orvo
