#include "engine/scene/mesh_objekt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/mesh_store.h"
#include "engine/scene/scene_meshes.h"
#include "platform/gfx/device.h"
#include "platform/gfx/mesh/mesh.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Vector3;

MeshObjekt::MeshObjekt(XMLNode& node, ObjektManager* ownerManager) : BaseObjekt(node, ownerManager) {
    const D3DInterface* d3d = D3DInterface::peekInstance();
    MeshStore* store = d3d ? d3d->getMeshStore() : nullptr;
    mesh = store ? dynamic_cast<StaticMesh*>(store->findMesh(getName())) : nullptr;
    if (mesh) {
        mesh->addRef();
    } else {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR, L"Scene object \"" + getName() + L"\": no mesh of that name\n");
    }
}

MeshObjekt::MeshObjekt(const MeshObjekt& other) : BaseObjekt(other), mesh(other.mesh) {
    if (mesh) mesh->addRef();
}

MeshObjekt::~MeshObjekt() {
    if (mesh) mesh->release();
}

void MeshObjekt::calcBoundingBox() {
    const Matrix& world = getWorldMatrix();
    if (!mesh) {
        const Vector3 at(world.m[3][0], world.m[3][1], world.m[3][2]);
        boundingBox = AABB(at, at);
        return;
    }
    const AABB& local = mesh->getLocalBox();
    bool first = true;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p(corner & 1 ? local.max.x : local.min.x, corner & 2 ? local.max.y : local.min.y,
                        corner & 4 ? local.max.z : local.min.z);
        const Vector3 w = platform::math::vec3TransformCoord(p, world);
        if (first)
            boundingBox = AABB(w, w);
        else
            boundingBox.merge(AABB(w, w));
        first = false;
    }
}

void MeshObjekt::calcBoundingSphere() {
    const Matrix& world = getWorldMatrix();
    if (!mesh) {
        boundingSphere = BoundingSphere(Vector3(world.m[3][0], world.m[3][1], world.m[3][2]), 0.0f);
        return;
    }
    const BoundingSphere& local = mesh->getLocalSphere();
    const Vector3& s = *getScale();
    const float largest = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    boundingSphere = BoundingSphere(platform::math::vec3TransformCoord(local.center, world), local.radius * largest);
}

bool MeshObjekt::intersectRay(const Vector3& origin, const Vector3& direction, float* distance) {
    if (!mesh || !mesh->getMesh()) return false;
    Matrix inverse;
    if (!platform::math::matrixInverse(getWorldMatrix(), inverse)) return false;
    const Vector3 localOrigin = platform::math::vec3TransformCoord(origin, inverse);
    const Vector3 localDirection = platform::math::vec3TransformNormal(direction, inverse);
    const platform::gfx::MeshHit hit = mesh->getMesh()->intersect(localOrigin, localDirection);
    if (hit.hit && distance) *distance = hit.distance;
    return hit.hit;
}

void MeshObjekt::draw(const Camera*) {
    const D3DInterface* d3d = D3DInterface::peekInstance();
    platform::gfx::Device* device = d3d ? d3d->getDevice() : nullptr;
    if (!device || !mesh || !mesh->getMesh()) return;
    device->setTransform(platform::gfx::TS_WORLD, getWorldMatrix());
    const auto& materials = mesh->getMaterials();
    for (uint32_t subset = 0; subset < materials.size(); ++subset) {
        platform::gfx::Material material = materials[subset].material;
        material.diffuse.a *= alpha;
        device->setMaterial(material);
        mesh->getMesh()->drawSubset(*device, subset);
    }
}

}  // namespace Orvo
