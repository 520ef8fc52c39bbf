#pragma once
// The object editor's axis gizmo: up to ten part objects (world and local
// axes, the move, scale, rotate and velocity handles), made by the object
// factory from COORDS_DATA and moved together. The gizmo draws nothing of
// its own: the shadow, normal and deferred passes draw its six axis parts
// over everything; its bounds are those of the six axis parts.

#include "engine/core/ref.h"
#include "engine/scene/base_objekt.h"

namespace Orvo {

class CoordsObjekt : public BaseObjekt {
public:
    enum Part {
        WORLD_X,
        WORLD_Y,
        WORLD_Z,
        LOKAL_X,
        LOKAL_Y,
        LOKAL_Z,
        MOVE,
        SCALE,
        ROTATE,
        VELOCITY,
        PART_COUNT,
    };

    CoordsObjekt(XMLNode& node, ObjektManager* owner);
    ~CoordsObjekt() override;
    CoordsObjekt& operator=(const CoordsObjekt&) = delete;

    // Every part copied with its own clone.
    BaseObjekt* clone() const override { return new CoordsObjekt(*this); }
    // The parts first (axes, then move, rotate, scale, velocity), then itself.
    bool setPosition(const platform::math::Vector3& position, bool update = true) override;
    // Only the parts.
    void setAlpha(const float& value) override;
    // The parts in the order of setPosition; the gizmo's own hook does not run.
    void calcCameraParams(const Camera& camera, const platform::math::Vector3* position) override;
    void calcBoundingBox() override;
    void calcBoundingSphere() override;
    // Its own choice, then the same for every part; the pass type is
    // recorded.
    void selectTechnique(const int32_t& passType, const int32_t& quality) override;
    // Only after a shadow, normal or three-target deferred selection: the
    // six axis parts with the depth test off (on again after them).
    void draw(const Camera* camera) override;

    BaseObjekt* getPart(Part part) const { return parts[part].get(); }

protected:
    CoordsObjekt(const CoordsObjekt& other);

private:
    template <class F>
    void forEachPart(F&& f) {
        static constexpr Part order[] = {WORLD_X, WORLD_Y, WORLD_Z, LOKAL_X, LOKAL_Y,
                                         LOKAL_Z, MOVE,    ROTATE,  SCALE,   VELOCITY};
        for (Part part : order)
            if (parts[part]) f(*parts[part]);
    }

    Ref<BaseObjekt> parts[PART_COUNT];
};

}  // namespace Orvo
