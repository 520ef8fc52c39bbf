#pragma once
// The height-map terrain as a scene object (TYPE "HEIGHTMAP", and
// "CLIPMAP" while a scene file turns clipmaps into height maps): a
// BaseObjekt and a HeightMap that holds the terrain's logic
// (HeightMapTerrain) and forwards the interface to it. The terrain is
// generated from the description's HEIGHTMAP_DATA in the constructor and
// completed by build (phase 0); it is not copied and not hit by rays.

#include <memory>
#include <string>

#include "engine/core/xml_node.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/height_map.h"
#include "engine/scene/height_map_terrain.h"

namespace Orvo {

class HeightMapObjekt : public BaseObjekt, public HeightMap {
public:
    // The base's keys; a clipmap description's corner becomes the centre
    // and its effect the scene file's height-map effect; then the terrain
    // is made from HEIGHTMAP_DATA and TEXTURES with the object's transform
    // (the companion ".data" file may move it up and stretch it).
    HeightMapObjekt(XMLNode& node, ObjektManager* owner);
    ~HeightMapObjekt() override;
    HeightMapObjekt(const HeightMapObjekt&) = delete;
    HeightMapObjekt& operator=(const HeightMapObjekt&) = delete;

    // HeightMap, answered by the terrain.
    void setHeightAt(const platform::math::Vector3& point) override { terrain->setHeightAt(point); }
    void setHeight(const platform::math::Vector2& uv, const double& height) override { terrain->setHeight(uv, height); }
    void adaptHeights(const platform::math::Vector3& point, double radius, float strength) override {
        terrain->adaptHeights(point, radius, strength);
    }
    void addHill(const platform::math::Vector2& centre, const platform::math::Vector2& values, double reach) override {
        terrain->addHill(centre, values, reach);
    }
    void addHeight(const platform::math::Vector2& uv, const double& delta) override { terrain->addHeight(uv, delta); }
    float getHeight(const platform::math::Vector2& uv) override { return terrain->getHeight(uv); }
    float getHeightAt(const platform::math::Vector3& point) override { return terrain->getHeightAt(point); }
    platform::math::Vector3& getSurfacePoint(platform::math::Vector3& out, const platform::math::Vector2& uv) override {
        return terrain->getSurfacePoint(out, uv);
    }
    void toGridCoords(platform::math::Vector2& out, const platform::math::Vector3& point) override {
        terrain->toGridCoords(out, point);
    }
    void getNormal(platform::math::Vector3& out, const platform::math::Vector2& uv, bool smooth) override {
        terrain->getNormal(out, uv, smooth);
    }
    void getNormalAt(platform::math::Vector3& out, const platform::math::Vector3& point, bool smooth) override {
        terrain->getNormalAt(out, point, smooth);
    }
    void lockBlendMap() override { terrain->lockBlendMap(); }
    void applyChanges() override { terrain->applyChanges(); }

    // Normals, blend weights and bounds for phase 0 or below.
    void build(const int32_t& phase) override { terrain->build(phase); }
    // The base's camera hook, then the level of detail for the eye (the
    // given position, else the camera's).
    void calcCameraParams(const Camera& camera, const platform::math::Vector3* position) override;
    // The box around what the camera sees of the terrain, from the object's
    // position outwards.
    const AABB& getViewBox(const Camera* camera);
    // The terrain's bounds as its last rebuild left them.
    void calcBoundingBox() override;
    void calcBoundingSphere() override;
    // The selected triangles (world-space vertices) through the effect.
    void drawThrough(EffectValues& values, const Camera& camera) override;
    // The object's keys with TYPE "HEIGHTMAP", the description's
    // HEIGHTMAP_DATA as it was given, and the terrain's texture names, so
    // the terrain reads back as the same terrain. Edits made later through
    // the interface are not part of it.
    void writeConfig(XMLNode& node) override;

    HeightMapTerrain& getTerrain() { return *terrain; }
    const HeightMapTerrain& getTerrain() const { return *terrain; }

    // A single vertex edited (its position), and the end of every applyChanges.
    sigslot::signal2<HeightMapObjekt&, const platform::math::Vector3&> vertexChanged;
    sigslot::signal1<HeightMapObjekt&> heightsApplied;

private:
    void onVertexChanged(HeightMapTerrain& terrain, const platform::math::Vector3& position);
    void onHeightsApplied(HeightMapTerrain& terrain);

    std::unique_ptr<HeightMapTerrain> terrain;
    // The generator's description and the TEXTURES names, kept for saving.
    std::unique_ptr<XMLNode> heightMapData;
    std::vector<std::pair<std::wstring, std::wstring>> textureNames;
};

}  // namespace Orvo
