#pragma once
// A terrain the scene tests place things on: over (0..100, y, 0..100) the
// ground rises with u (y = 10 u, so y = x / 10), its normal straight up. It
// counts the brush strokes (adaptHeights) and the applyChanges it is asked
// for; every other edit does nothing.
#include <string>

#include "engine/scene/base_objekt.h"
#include "engine/scene/height_map.h"
#include "platform/math/vector.h"

namespace scenetest {

class RampTerrain : public Orvo::BaseObjekt, public Orvo::HeightMap {
public:
    explicit RampTerrain(const std::wstring& name = L"Rampe") : BaseObjekt(name) {}
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
    void setHeightAt(const platform::math::Vector3&) override {}
    void setHeight(const platform::math::Vector2&, const double&) override {}
    void adaptHeights(const platform::math::Vector3&, double, float) override { ++adapted; }
    void addHill(const platform::math::Vector2&, const platform::math::Vector2&, double) override {}
    void addHeight(const platform::math::Vector2&, const double&) override {}
    float getHeight(const platform::math::Vector2& uv) override { return 10.0f * uv.x; }
    float getHeightAt(const platform::math::Vector3& p) override { return p.x / 10.0f; }
    platform::math::Vector3& getSurfacePoint(platform::math::Vector3& out, const platform::math::Vector2& uv) override {
        out = {100.0f * uv.x, 10.0f * uv.x, 100.0f * uv.y};
        return out;
    }
    void toGridCoords(platform::math::Vector2& out, const platform::math::Vector3& p) override {
        out = {p.x / 100.0f, p.z / 100.0f};
    }
    void getNormal(platform::math::Vector3& out, const platform::math::Vector2&, bool) override { out = {0, 1, 0}; }
    void getNormalAt(platform::math::Vector3& out, const platform::math::Vector3&, bool) override { out = {0, 1, 0}; }
    void lockBlendMap() override {}
    void applyChanges() override { ++applied; }

    int adapted = 0;
    int applied = 0;
};

}  // namespace scenetest
