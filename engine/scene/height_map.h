#pragma once
// What other objects ask of a terrain: heights, surface points and normals
// at grid coordinates (u along the object's x axis, v along its z axis, both
// from 0 to 1) or at world points, and edits of its heights. Edits become
// visible in the drawn geometry after applyChanges. Trees, streets,
// arrangements and the HEIGHT and NORMAL parameters find a terrain by name
// and reach this interface by a cast of the scene object; an object that is
// not a terrain has none.
#include "platform/math/vector.h"

namespace Orvo {

class HeightMap {
public:
    virtual ~HeightMap() = default;

    // Edits, in effect after applyChanges.
    virtual void setHeightAt(const platform::math::Vector3& point) = 0;
    virtual void setHeight(const platform::math::Vector2& uv, const double& height) = 0;
    // Pulls the vertices within the radius towards the point's height, the
    // full difference at the rim and the fraction strength at the centre.
    virtual void adaptHeights(const platform::math::Vector3& point, double radius, float strength) = 0;
    virtual void addHill(const platform::math::Vector2& centre, const platform::math::Vector2& values,
                         double reach) = 0;
    virtual void addHeight(const platform::math::Vector2& uv, const double& delta) = 0;

    // Queries; outside the unit square: height 0, the object's position,
    // normal (0, 1, 0).
    virtual float getHeight(const platform::math::Vector2& uv) = 0;
    virtual float getHeightAt(const platform::math::Vector3& point) = 0;
    virtual float getHeightXZ(const platform::math::Vector2& xz) { return getHeightAt({xz.x, 0.0f, xz.y}); }
    virtual platform::math::Vector3& getSurfacePoint(platform::math::Vector3& out,
                                                     const platform::math::Vector2& uv) = 0;
    virtual void toGridCoords(platform::math::Vector2& out, const platform::math::Vector3& point) = 0;
    virtual void getNormal(platform::math::Vector3& out, const platform::math::Vector2& uv, bool smooth) = 0;
    virtual void getNormalAt(platform::math::Vector3& out, const platform::math::Vector3& point, bool smooth) = 0;
    virtual void getNormalXZ(platform::math::Vector3& out, const platform::math::Vector2& xz, bool smooth) {
        getNormalAt(out, {xz.x, 0.0f, xz.y}, smooth);
    }

    // The blend map stays locked across a series of writes; applyChanges
    // unlocks it and rebuilds what the edits changed.
    virtual void lockBlendMap() = 0;
    virtual void applyChanges() = 0;
};

}  // namespace Orvo
