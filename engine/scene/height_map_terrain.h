#pragma once
// The height-map terrain's logic: a square grid of n x n vertices (n =
// 2^k + 1) held in memory, its generation from a description (size, height
// texture, value noise, a parameter tree, or a companion ".data" file), the
// flattening along a spline, height edits, brushes and smoothing, the
// normals, the RGBA blend map that weights four texture layers, and the
// level-of-detail quadtree. It answers the HeightMap interface.
//
// The scene object (HeightMapObjekt, on the object base) holds one of these:
// it hands over its name and transform, forwards the interface, reads its
// description through readDescription, and draws the geometry with its
// effect set (drawGeometry). The terrain keeps its vertex and index buffers
// itself, drops them when the device is lost and makes them anew on reset.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/bounding_volumes.h"
#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/scene/height_map.h"
#include "engine/scene/terrain_lod.h"
#include "engine/scene/terrain_vertex.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace Orvo {

class Camera;
class LayerParameter;
class Parameter;
class Spline;
class Texture2D;
class XMLNode;
}  // namespace Orvo

namespace platform::gfx {
class VertexBuffer;
class IndexBuffer;
}  // namespace platform::gfx

namespace Orvo {

class HeightMapTerrain : public HeightMap, public sigslot::has_slots<> {
public:
    // Change flags: edited, heights, rebuild (the geometry must be rebuilt:
    // normals, upload, bounds, quadtree), device buffers recreated.
    static constexpr uint32_t FLAG_EDITED = 1, FLAG_HEIGHTS = 2, FLAG_REBUILD = 4, FLAG_BUFFERS = 8;
    // The largest grid: 4097 x 4097 vertices with their copies and indices
    // take about 1.9 GB at the peak of building them. A SIZE that asks for
    // more is refused.
    static constexpr uint32_t MAX_GRID_SIZE = 4097;
    static constexpr uint32_t MAX_BLEND_SIZE = 4096;

    explicit HeightMapTerrain(const std::wstring& name = L"");
    ~HeightMapTerrain() override;
    HeightMapTerrain(const HeightMapTerrain&) = delete;
    HeightMapTerrain& operator=(const HeightMapTerrain&) = delete;

    // The object's name (for the ".data" file) and transform.
    void setName(const std::wstring& newName) { name = newName; }
    void setTransform(const platform::math::Vector3& position, const platform::math::Vector3& scale,
                      const platform::math::Quaternion& rotation);
    const platform::math::Vector3& getPosition() const { return position; }
    const platform::math::Vector3& getScale() const { return scale; }

    // The object's description: HEIGHTMAP_DATA (the edge factor, the grid,
    // shadow, bump, physics keys, smoothing, flattening, texture
    // parameters) and TEXTURES. The texture scales start from a, the mean of
    // the x and z scale.
    void readDescription(XMLNode& objectNode);

    // HeightMap.
    void setHeightAt(const platform::math::Vector3& point) override;
    void setHeight(const platform::math::Vector2& uv, const double& height) override;
    void adaptHeights(const platform::math::Vector3& point, double radius, float strength) override;
    void addHill(const platform::math::Vector2&, const platform::math::Vector2&, double) override {}
    void addHeight(const platform::math::Vector2& uv, const double& delta) override;
    float getHeight(const platform::math::Vector2& uv) override;
    float getHeightAt(const platform::math::Vector3& point) override;
    platform::math::Vector3& getSurfacePoint(platform::math::Vector3& out, const platform::math::Vector2& uv) override;
    void toGridCoords(platform::math::Vector2& out, const platform::math::Vector3& point) override;
    void getNormal(platform::math::Vector3& out, const platform::math::Vector2& uv, bool smooth) override;
    void getNormalAt(platform::math::Vector3& out, const platform::math::Vector3& point, bool smooth) override;
    void lockBlendMap() override;
    void applyChanges() override;

    // Generation from the HEIGHTMAP_DATA node: false (no grid) for a SIZE
    // that is missing, 0, negative or too large, or when the device seam
    // cannot make its buffers.
    bool createHeightMap(XMLNode& node);
    // Lays the heights along a spline whose control points are grid
    // coordinates (times the factors): radius and falloff in world units of
    // the x scale. Changes the arrays only; a later rebuild shows it.
    void flattenAtSpline(double radius, const Spline* spline, float factorX, float factorZ, bool setOnTerrain,
                         double falloff);
    // A separable blur of radius cells, blended in by factor (times the
    // tree's value at the vertex when a tree is given).
    void smoothTerrain(int32_t radius, double factor, const Parameter* parameter);
    // Normals from the neighbours; only while the rebuild flag is set,
    // which it clears.
    void recomputeNormals();
    // Completes the terrain: normals, blend weights from the layer trees,
    // normalised, then applyChanges. Only for phase 0 or below.
    void build(int32_t phase);

    // Blend weights: the layer trees (null: the terrain's own) fill the
    // blend map; one texel's weight; all texels' weights summed to 1.
    void fillBlendMap(const LayerParameter* layers, bool clear);
    void setBlendWeight(uint32_t x, uint32_t y, uint32_t layer, float weight);
    void normalizeBlendWeights();
    void setLayerNearFar(uint32_t layer, float nearScale, float farScale);

    // Level of detail for a camera's eye (position or, when null, the
    // camera's), and the camera-dependent box; the triangles to draw.
    void calcCameraParams(const Camera* camera, const platform::math::Vector3* eye);
    const AABB& getViewBox(const Camera* camera, const platform::math::Vector3& effectivePosition);
    void emitTriangles(std::vector<uint32_t>& indices) const;

    // Frees the device buffers, the grid, its copies, the activity bytes and
    // the quadtree.
    void releaseGeometry();

    // Writes the selected triangles into the index buffer and draws them
    // with the device's current states (world-space vertices). Nothing
    // without buffers or quadtree.
    void drawGeometry();
    bool hasDeviceBuffers() const { return vertexBuffer != nullptr && indexBuffer != nullptr; }
    uint32_t getDrawnIndexCount() const { return drawnIndexCount; }

    // What the terrain holds.
    uint32_t getGridSize() const { return gridSize; }
    uint32_t getIndexCount() const { return indexCount; }
    uint32_t getPhysicsStep() const { return physicsStep; }
    const std::vector<TerrainVertex>& getVertices() const { return vertices; }
    const std::vector<platform::math::Vector3>& getPositionsA() const { return positionsA; }
    const std::vector<platform::math::Vector3>& getPositionsB() const { return positionsB; }
    const std::vector<uint8_t>& getActivity() const { return activity; }
    const TerrainLodNode* getQuadtree() const { return quadtree.get(); }
    uint32_t getFlags() const { return flags; }
    uint32_t getBlendSize() const { return blendSize; }
    uint32_t getBlendLockCount() const { return blendLockCount; }
    Texture2D* getBlendMap() const { return blendMap.get(); }
    const AABB& getBoundingBox() const { return boundingBox; }
    const BoundingSphere& getBoundingSphere() const { return boundingSphere; }
    const LayerParameter* getLayerParameter() const { return layerParameter.get(); }
    const platform::math::Vector4& getNearScales() const { return nearScales; }
    const platform::math::Vector4& getFarScales() const { return farScales; }

    sigslot::signal2<HeightMapTerrain&, const platform::math::Vector3&> vertexChanged;
    sigslot::signal1<HeightMapTerrain&> heightsApplied;

    // Settings from the description.
    double lodC = 4.0;
    double lodc = 10.0;
    float edgeFactor = 2.0f;
    bool morphing = false;
    bool lockHeights = false;
    bool lockBlend = false;
    float shadowFactor = 0.0f;
    float bump = 0.0f;
    float blendStart = 5.0f;
    float blendEnd = 20.0f;
    bool physicsBounds = false;
    std::vector<std::wstring> physicsMaterials{L"DEFAULT", L"DEFAULT", L"DEFAULT", L"DEFAULT"};
    // The layer, colour-map and bump textures by name (no reference taken).
    Texture2D* terrainTextures[4] = {nullptr, nullptr, nullptr, nullptr};
    Texture2D* colourMap = nullptr;
    Texture2D* bumpTextures[4] = {nullptr, nullptr, nullptr, nullptr};

private:
    struct Cell {
        uint32_t x0, z0, x1, z1;
        float fu, fv;
    };
    bool hasGrid() const { return gridSize > 0 && vertices.size() == std::size_t(gridSize) * gridSize; }
    bool inside(const platform::math::Vector2& uv) const;
    Cell cellAt(const platform::math::Vector2& uv) const;
    uint32_t index(uint32_t x, uint32_t z) const { return gridSize * z + x; }
    void setVertexHeight(uint32_t vertex, float height);
    bool allocateGrid(uint32_t size);
    bool createBlendMap();
    // Unlocks the blend map if it is locked and lets go of it.
    void dropBlendMap();
    // The companion "<name>.data" file: a height image it names is loaded
    // into loadedHeights.
    void loadDataFile(Ref<Texture2D>& loadedHeights, bool& textureEnabled, double& textureFactor, bool& noiseEnabled,
                      bool& parameterEnabled);
    void rebuildBounds();
    void rebuildQuadtree();
    void lockBlendTexture();
    void unlockBlendTexture();
    void writeBlendWeight(uint32_t x, uint32_t y, uint32_t layer, float weight);
    // The vertex buffer (n^2 vertices) and the index buffer (the index
    // count of 32-bit indices), dynamic in the default pool. Without a
    // device there is nothing to make yet: true, and the reset makes them.
    bool createDeviceBuffers();
    // The vertices into the vertex buffer, while any change flag is set.
    bool uploadVertices();
    void releaseDeviceBuffers();
    void onDeviceLost();
    void onDeviceReset();

    std::wstring name;
    platform::math::Vector3 position{0.0f, 0.0f, 0.0f};
    platform::math::Vector3 scale{1.0f, 1.0f, 1.0f};
    platform::math::Quaternion rotation;
    platform::math::Matrix inverseRotation;

    std::vector<TerrainVertex> vertices;
    std::vector<platform::math::Vector3> positionsA;
    std::vector<platform::math::Vector3> positionsB;
    std::vector<uint8_t> activity;
    std::unique_ptr<TerrainLodNode> quadtree;
    uint32_t gridSize = 0;
    uint32_t indexCount = 0;
    uint32_t physicsStep = 1;
    uint32_t flags = 0;

    Ref<Texture2D> blendMap;
    uint32_t blendSize = 0;
    uint32_t blendLockCount = 0;
    bool blendMapLocked = false;
    std::unique_ptr<LayerParameter> layerParameter;
    platform::math::Vector4 nearScales{1.0f, 1.0f, 1.0f, 1.0f};
    platform::math::Vector4 farScales{0.1f, 0.1f, 0.1f, 0.1f};

    AABB boundingBox;
    BoundingSphere boundingSphere;
    AABB viewBox;

    std::shared_ptr<platform::gfx::VertexBuffer> vertexBuffer;
    std::shared_ptr<platform::gfx::IndexBuffer> indexBuffer;
    uint32_t drawnIndexCount = 0;
};

}  // namespace Orvo
