#pragma once
// A road ("STREET"): a closed cross-section, the profile, swept along a
// curve through control points. Each profile point starts an edge (to the
// next point, the last back to the first) with its own material and texture
// tiling. The control points may take their place and height from a
// terrain (HeightMap) and may pull the terrain to the road. The samples of
// the curve are cut into blocks whose boxes give the camera's bounds.
// build(0) reads the control points, samples the curve and sweeps the
// profile; build(1) sets the vertices onto the terrain, computes normals
// and tangents and makes the device buffers; later phases sweep again.
#include <cstdint>
#include <memory>
#include <string>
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

class StreetObjekt : public BaseObjekt {
public:
    // Control-point flags.
    static constexpr uint32_t CATMULL_XZ = 1, CATMULL_Y = 2, TERRAIN_HEIGHT = 4, TERRAIN_PLACING = 8, SMOOTH = 16,
                              CHANGE_TERRAIN = 32;
    // Spline flags.
    static constexpr uint32_t LOOP = 1, CAP_START = 2, CAP_END = 4;

    struct Segment {
        float x = 0.0f;
        float y = 0.0f;
        BaseTexture* texture = nullptr;
        BaseTexture* bumpTexture = nullptr;
        BaseTexture* reflectionTexture = nullptr;
        BaseTexture* skyCube = nullptr;
        platform::math::Vector4 colour{0.0f, 0.0f, 0.0f, 1.0f};
        float uTiling = 1.0f;
        float vTiling = 1.0f;
        bool symmetric = true;
        bool useLastU = false;
        bool scaleUByLength = false;
        int32_t index = -1;
        float shadow = 0.0f;
        float specularPower = 32.0f;
        float specularAmount = 1.0f;
        float reflectionAmount = 0.0f;
        float bumpAmount = 1.0f;
        bool smooth = true;
        float parallaxAmounts[2] = {0.0f, 0.0f};
        int32_t parallaxSamples[2] = {5, 50};
        int32_t parallaxLod = 1;
    };
    struct ControlPoint {
        platform::math::Vector3 position;
        platform::math::Vector2 terrainUv;
        uint32_t flags = 0;
        float interpolationDistance = 1.0f;
        uint32_t steps = 0;
        float scale = 1.0f;
        int32_t parameterFlags = 0;
    };
    struct SplineSample {
        platform::math::Vector3 position;
        uint32_t controlPoint = 0;
        float heading = 0.0f;
        float distance = 0.0f;
        float scale = 1.0f;
    };
    struct StreetSpline {
        std::vector<ControlPoint> controlPoints;
        std::vector<SplineSample> samples;
        uint32_t flags = 0;
        std::wstring terrainName;
        float interpolationDistance = 1.0f;
        float changeRadius = 5.0f;
        float changeFalloff = 0.0f;
    };
    struct Block {
        uint32_t firstSample = 0;
        uint32_t sampleCount = 0;
        AABB box;
    };
    struct Vertex {
        platform::math::Vector3 position;
        platform::math::Vector3 normal;
        float u = 0.0f, v = 0.0f;
        platform::math::Vector3 tangent;
        platform::math::Vector3 binormal;
    };

    StreetObjekt(XMLNode& node, ObjektManager* owner);
    ~StreetObjekt() override;
    StreetObjekt(const StreetObjekt&) = delete;
    StreetObjekt& operator=(const StreetObjekt&) = delete;

    int32_t getKind() const override { return 2; }
    void build(const int32_t& phase) override;
    void loadProfile(const XMLNode& node);
    void loadStreetSpline(const XMLNode& node);
    void sampleSpline();
    // Samples the curve and sweeps the profile along it: the vertex and
    // index arrays, the blocks and the object's box.
    void createMesh();
    void buildBuffers();

    // The camera's position merged with every block the camera does not see
    // as outside.
    const AABB& getBoundingBox(const Camera& camera);
    const AABB* getBoundingBox() override { return &visibleBounds; }
    // The base hook; a street always stays in range.
    void calcCameraParams(const Camera& camera, const platform::math::Vector3* position) override;
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
    // Each profile edge as one triangle strip along the whole road, with
    // its material, through the effect whose pass has begun (the mesh
    // effect's values); the closing edge only with DRAW_LAST_SEGMENT.
    void draw(const Camera* camera) override;

    const std::vector<Segment>& getProfile() const { return profile; }
    const StreetSpline& getSpline() const { return spline; }
    const std::vector<Block>& getBlocks() const { return blocks; }
    const std::vector<Vertex>& getVertices() const { return vertices; }
    const std::vector<uint32_t>& getIndices() const { return indices; }
    bool hasBuffers() const { return vertexBuffer && indexBuffer; }

    int32_t blockCount = 10;
    bool drawLastBlock = true;
    int32_t physicsPerBlock = 1;

private:
    HeightMap* findTerrain() const;
    void createDeviceBuffers();
    void onDeviceLost();
    void onDeviceReset();

    std::vector<Segment> profile;
    StreetSpline spline;
    std::vector<Block> blocks;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::shared_ptr<platform::gfx::VertexBuffer> vertexBuffer;
    std::shared_ptr<platform::gfx::IndexBuffer> indexBuffer;
    std::shared_ptr<platform::gfx::VertexLayout> declaration;
    AABB visibleBounds;
    XMLNode splineDescription;
};

}  // namespace Orvo
