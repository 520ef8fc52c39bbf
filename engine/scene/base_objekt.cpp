#include "engine/scene/base_objekt.h"

#include <algorithm>

#include "engine/scene/camera.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Quaternion;
using platform::math::Vector3;
using platform::math::Vector4;

namespace {

struct SharedMaps {
    BaseTexture* sky = nullptr;
    BaseTexture* background = nullptr;
    BaseTexture* environment = nullptr;
};

SharedMaps& sharedMaps() {
    static SharedMaps maps;
    return maps;
}

}  // namespace

BaseObjekt::BaseObjekt(const std::wstring& name) : NamedObject(name) { updateWorldMatrix(); }

BaseObjekt::~BaseObjekt() {
    // A master hands its group to the first member; that member becomes the
    // master of the rest (and its own master while it has none).
    if (!instances.empty() && instanceMaster) {
        std::map<uint32_t, BaseObjekt*> group;
        group.swap(instances);
        BaseObjekt* heir = group.begin()->second;
        heir->instanceMaster = nullptr;
        for (const auto& [id, member] : group) {
            member->destroyed.disconnect(this);
            heir->addInstance(member);
        }
        if (!heir->instanceMaster) heir->instanceMaster = heir;
    }
}

void BaseObjekt::updateWorldMatrix() {
    const Matrix transform =
        platform::math::matrixTransformation(nullptr, nullptr, &scale, nullptr, &rotation, &effectivePosition);
    world = preMatrix * transform;
    boxDirty = true;
    sphereDirty = true;
}

void BaseObjekt::setPosition(const Vector3& position) {
    ownPosition = position;
    const Vector3 effective = ownPosition + offset;
    if (effective == effectivePosition) return;
    effectivePosition = effective;
    updateWorldMatrix();
    positionChanged.emit(*this, effectivePosition);
    changed.emit(*this);
}

void BaseObjekt::setScale(const Vector3& newScale) {
    if (newScale == scale) return;
    scale = newScale;
    updateWorldMatrix();
    scaleChanged.emit(*this, scale);
    changed.emit(*this);
}

void BaseObjekt::setRotationQuaternion(const Quaternion& newRotation) {
    if (newRotation.x == rotation.x && newRotation.y == rotation.y && newRotation.z == rotation.z &&
        newRotation.w == rotation.w)
        return;
    rotation = newRotation;
    updateWorldMatrix();
    rotationChanged.emit(*this, rotation);
    changed.emit(*this);
}

const AABB* BaseObjekt::refreshBoundingBox() {
    if (boxDirty) {
        calcBoundingBox();
        boxDirty = false;
    }
    return &boundingBox;
}

const BoundingSphere* BaseObjekt::refreshBoundingSphere() {
    if (sphereDirty) {
        calcBoundingSphere();
        sphereDirty = false;
    }
    return &boundingSphere;
}

bool BaseObjekt::isTransparent() const { return transparent || alpha < 1.0f || distanceFading; }

void BaseObjekt::calcCameraParams(const Camera& camera, const Vector3* position) {
    const Vector3 eye = camera.getPosition();
    if (moveWithCamera >= 2) {
        offset = position ? *position : eye;
        const Vector3 effective = ownPosition + offset;
        if (!(effective == effectivePosition)) {
            effectivePosition = effective;
            updateWorldMatrix();
            positionChanged.emit(*this, effectivePosition);
            changed.emit(*this);
        }
    }
    if (billboard >= 2) {
        preMatrix = camera.getCameraMatrix();
        preMatrix.m[3][0] = preMatrix.m[3][1] = preMatrix.m[3][2] = 0.0f;
        updateWorldMatrix();
    }
    const double dx = double(eye.x) - effectivePosition.x;
    const double dy = double(eye.y) - effectivePosition.y;
    const double dz = double(eye.z) - effectivePosition.z;
    cameraDistance = dx * dx + dy * dy + dz * dz;
    if (position) return;
    lastEyePosition = eye;
    if (!distanceFading) return;
    inRange = true;
    const AABB& box = *refreshBoundingBox();
    if (box.containsPoint(eye)) return;
    const Vector3 nearest{std::clamp(eye.x, box.min.x, box.max.x), std::clamp(eye.y, box.min.y, box.max.y),
                          std::clamp(eye.z, box.min.z, box.max.z)};
    const float cull = fadeDistances[3];
    if (platform::math::vec3LengthSq(eye - nearest) > cull * cull) inRange = false;
}

void BaseObjekt::setLightParams(const Vector3&, const Vector4&, const Vector4&) {
    // The effect's light parameters are set by the drawing objects.
}

void BaseObjekt::setSceneGraph(SceneGraph* graph) {
    sceneGraph = graph;
    if (!autoSwitchLights) return;
    if (!graph)
        switchLightsOff();
    else if (lightsOn)
        switchLightsOn();
}

void BaseObjekt::setOctreeNode(OctreeNode* node) {
    if (autoSwitchLights) {
        if (!node)
            switchLightsOff();
        else if (!octreeNode && lightsOn)
            switchLightsOn();
    }
    octreeNode = node;
}

bool BaseObjekt::addInstance(BaseObjekt* instance) {
    if (!instance) return false;
    BaseObjekt* root = this;
    while (instance != root) {
        BaseObjekt* master = root->instanceMaster;
        if (!master || master == root) break;
        root = master;
    }
    if (instance == root) return false;
    if (root->instances.count(instance->getID())) return false;
    instance->destroyed.connect(root, &BaseObjekt::onInstanceDestroyed);
    instance->setInstanceMaster(root);
    root->instances.emplace(instance->getID(), instance);
    return true;
}

void BaseObjekt::setInstanceMaster(BaseObjekt* master) {
    instanceMaster = master;
    if (instances.empty() || !master) return;
    std::map<uint32_t, BaseObjekt*> group;
    group.swap(instances);
    for (const auto& [id, member] : group) {
        member->destroyed.disconnect(this);
        master->addInstance(member);
    }
}

void BaseObjekt::onInstanceDestroyed(NamedObject* object) {
    instances.erase(object->getID());
    std::erase(instanceList, static_cast<BaseObjekt*>(object));
}

void BaseObjekt::setSharedMaps(BaseTexture* sky, BaseTexture* background, BaseTexture* environment) {
    sharedMaps() = {sky, background, environment};
}
BaseTexture* BaseObjekt::getSkyMap() { return sharedMaps().sky; }
BaseTexture* BaseObjekt::getBackgroundMap() { return sharedMaps().background; }
BaseTexture* BaseObjekt::getEnvironmentMap() { return sharedMaps().environment; }

}  // namespace Orvo
