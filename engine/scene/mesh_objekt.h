#pragma once
// A scene object that shows a static mesh of the mesh store, taken by the
// description's NAME (one reference held): its bounds follow the mesh's
// local box through the world matrix, a ray is tested against the mesh in
// object space, and it draws each subset with its material. The material
// model (bump, parallax, specular, emissive, reflection) and the effect
// techniques come with the mesh kinds' own keys.

#include "engine/scene/base_objekt.h"

namespace Orvo {

class StaticMesh;

class MeshObjekt : public BaseObjekt {
public:
    MeshObjekt(XMLNode& node, ObjektManager* owner);
    ~MeshObjekt() override;
    MeshObjekt& operator=(const MeshObjekt&) = delete;

    BaseObjekt* clone() const override { return new MeshObjekt(*this); }
    void calcBoundingBox() override;
    void calcBoundingSphere() override;
    // The ray moved into object space with the inverse world matrix, so a
    // scaled or turned mesh is hit where it is drawn.
    bool intersectRay(const platform::math::Vector3& origin, const platform::math::Vector3& direction,
                      float* distance) override;
    // The world transform and each subset with its material, on the device.
    void draw(const Camera* camera) override;

    StaticMesh* getMesh() const { return mesh; }

protected:
    MeshObjekt(const MeshObjekt& other);

private:
    StaticMesh* mesh = nullptr;
};

}  // namespace Orvo
