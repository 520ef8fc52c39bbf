#pragma once
// The scene object for very large terrains ("CLIPMAP"): its heights and
// normals are procedural parameters (or images named by the companion
// "<name>.data" file) over the terrain's unit square, drawn through a
// geometry clipmap that follows the camera. Its unit square starts at the
// object's position: a world point maps to u = (x - position.x) / scale.x,
// v = (z - position.z) / scale.z, and the surface point of (u, v) is the
// world matrix applied to (u, h(u, v), v). The only edit it takes is a
// hill added to its height parameter, which applyChanges hands to the
// geometry.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/height_map.h"
#include "engine/scene/terrain_description.h"

namespace Orvo {

class ClipmapGeometry;
class Parameter;
class Texture2D;

class ClipmapObjekt : public BaseObjekt, public HeightMap {
public:
    static constexpr int32_t DEFAULT_TEXTURE_SIZE = 1024;
    static constexpr int32_t DEFAULT_GRID_SIZE = 127;
    static constexpr int32_t DEFAULT_LEVEL_COUNT = 5;

    // SIZE_TEX: a power of two is kept (up to the clipmap's largest
    // texture), another value rounded down to one from 2 to 2048; a value
    // that is not positive keeps the current size. Each departure from the
    // value is said in the complaint.
    static int32_t textureSizeFrom(int32_t value, int32_t current, std::wstring* complaint = nullptr);
    // SIZE_CENTER: a power of two v gives n = v - 1, another value the next
    // power of two minus 1, at most half the texture size; not positive
    // keeps the current n.
    static int32_t gridSizeFrom(int32_t value, int32_t textureSize, int32_t current, std::wstring* complaint = nullptr);
    // RAND_TYP: "CLAMP" 1, "WRAP" 2 (mirrored), "LINEAR_NULL" 3 (fade),
    // anything else 0.
    static int32_t borderModeFrom(const std::wstring& text);

    ClipmapObjekt(XMLNode& node, ObjektManager* owner);
    ~ClipmapObjekt() override;
    ClipmapObjekt& operator=(const ClipmapObjekt&) = delete;

    // A copy with the terrain's settings and its own copies of the
    // parameters; its geometry comes with its own build.
    BaseObjekt* clone() const override;
    // Phase 0 (and -1 after a device reset): a new geometry for the current
    // height parameter.
    void build(const int32_t& phase) override;
    // The object's matrices and terrain values, then every level of the
    // geometry, with the effect whose pass has begun.
    void drawThrough(EffectValues& values, const Camera& camera) override;
    // Ray marching against the heights, up to twice the scale's length.
    bool intersectRay(const platform::math::Vector3& origin, const platform::math::Vector3& direction,
                      float* distance) override;
    bool intersectRay(const platform::math::Vector3& origin, const platform::math::Vector3& direction,
                      float maxDistance, float* distance);
    // From 0.5 scale before the position to 1.5 scale beyond it, per axis.
    void calcBoundingBox() override;
    void calcBoundingSphere() override {}
    // Moves the geometry's levels to the camera's eye when the view or the
    // object changed since the last time.
    void calcCameraParams(const Camera& camera, const platform::math::Vector3* position) override;
    // The base choice; the geometry draws with the chosen effect.
    void selectTechnique(const int32_t& passType, const int32_t& quality) override;

    // HeightMap: only addHill edits.
    void setHeightAt(const platform::math::Vector3&) override {}
    void setHeight(const platform::math::Vector2&, const double&) override {}
    void adaptHeights(const platform::math::Vector3&, double, float) override {}
    void addHill(const platform::math::Vector2& centre, const platform::math::Vector2& values, double reach) override;
    void addHeight(const platform::math::Vector2&, const double&) override {}
    // The applied heights at (u, v), repeated outside the unit square,
    // times the y scale above the position.
    float getHeight(const platform::math::Vector2& uv) override;
    float getHeightAt(const platform::math::Vector3& point) override;
    // The object's position outside the unit square.
    platform::math::Vector3& getSurfacePoint(platform::math::Vector3& out, const platform::math::Vector2& uv) override;
    // The exact inverse of the surface mapping (the world matrix's inverse).
    void toGridCoords(platform::math::Vector2& out, const platform::math::Vector3& point) override;
    // The normals parameter's vector, or from surface differences when there
    // is none or a hill was added; smooth is ignored.
    void getNormal(platform::math::Vector3& out, const platform::math::Vector2& uv, bool smooth) override;
    void getNormalAt(platform::math::Vector3& out, const platform::math::Vector3& point, bool smooth) override;
    void lockBlendMap() override {}
    // Hands a pending hill to the geometry and refills its levels.
    void applyChanges() override;

    // What the terrain holds.
    ClipmapGeometry* getGeometry() const { return geometry.get(); }
    const Parameter* getHeightParameter() const { return heightParameter.get(); }
    const Parameter* getNormalsParameter() const { return normalsParameter.get(); }
    int32_t getTextureSize() const { return textureSize; }
    int32_t getGridSize() const { return gridSize; }
    int32_t getLevelCount() const { return levelCount; }
    int32_t getBorderMode() const { return borderMode; }
    bool isEditPending() const { return editPending; }
    bool areNormalsStale() const { return normalsStale; }
    uint32_t getBlendSize() const { return blendSize; }
    Texture2D* getBlendMap() const { return blendMap.get(); }
    // How often the camera hook moved the geometry.
    uint32_t getGeometryUpdates() const { return geometryUpdates; }

    // Settings from the description.
    TerrainTextures textures;
    TerrainLayerScales layerScales;
    float shadowFactor = 0.0f;
    float bump = 0.0f;
    int32_t physicsSize = 0;
    uint32_t physicsStep = 1;
    bool physicsBounds = false;

protected:
    ClipmapObjekt(const ClipmapObjekt& other);

private:
    void readClipmapData(XMLNode& data);
    void readHeightMapData(XMLNode& data, float a);
    bool readDataFile();
    void createBlendMap();
    void createWhiteTexture();
    void connectDevice();
    void onDeviceLost();
    void onDeviceReset();
    // The heights the queries read: those the geometry was given last.
    const Parameter* appliedHeights() const;

    std::unique_ptr<ClipmapGeometry> geometry;
    std::unique_ptr<Parameter> heightParameter;
    std::unique_ptr<Parameter> normalsParameter;
    std::unique_ptr<Parameter> physicsParameter;
    const Parameter* applied = nullptr;
    Ref<Texture2D> whiteTexture;
    Ref<Texture2D> blendMap;
    uint32_t blendSize = 256;
    int32_t borderMode = 0;
    int32_t textureSize = DEFAULT_TEXTURE_SIZE;
    int32_t gridSize = DEFAULT_GRID_SIZE;
    int32_t levelCount = DEFAULT_LEVEL_COUNT;
    platform::math::Matrix lastCameraMatrix;
    bool hasLastCameraMatrix = false;
    bool editPending = false;
    bool normalsStale = false;
    uint32_t geometryUpdates = 0;
};

}  // namespace Orvo
