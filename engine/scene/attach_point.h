#pragma once
// A named local transform hung on a scene object: scaling, rotation and
// translation relative to the object, combined with the object's world
// matrix into a world matrix. Cameras follow attach points.

#include <cstdint>

#include "engine/core/named_object.h"
#include "platform/math/matrix.h"

namespace Orvo {

class XMLNode;

class AttachPoint : public NamedObject {
public:
    // Reads NAME, then POSITION (X, Y, Z), SCALE (X, Y, Z), ROTATION (YAW,
    // PITCH, ROLL in degrees) and ROTATION_QUAT (X, Y, Z, W, normalised;
    // wins over ROTATION); absent entries keep the defaults.
    explicit AttachPoint(XMLNode& node);
    explicit AttachPoint(const std::wstring& name);

    // The carrying object's world matrix; the world matrix follows at the
    // next updateWorld.
    void setParentMatrix(const platform::math::Matrix& parent);
    // Recomputes the world matrix, its position and inverse when the parent changed.
    void updateWorld();

    const platform::math::Vector3& getWorldPosition() const { return worldPosition; }
    const platform::math::Matrix& getInverseWorldMatrix() const { return inverseWorldMatrix; }
    const platform::math::Matrix& getWorldMatrix() const { return worldMatrix; }
    const platform::math::Matrix& getLocalMatrix() const { return localMatrix; }
    const platform::math::Quaternion& getRotation() const { return rotation; }

    // NAME, then POSITION, SCALE and ROTATION_QUAT child nodes.
    void writeConfig(XMLNode& node) override;

private:
    void rebuildLocal();

    platform::math::Vector3 position;
    platform::math::Vector3 scale{1, 1, 1};
    platform::math::Quaternion rotation;
    platform::math::Matrix localMatrix;
    platform::math::Matrix worldMatrix;
    platform::math::Matrix inverseWorldMatrix;
    platform::math::Vector3 worldPosition;
    platform::math::Matrix parentMatrix;
    bool worldCurrent = true;
};

// A named object that carries camera attach points (every scene object): a
// camera cycles through them (Camera::setTargetList) and lets go of the
// carrier when it is destroyed.
class AttachPointCarrier : public NamedObject {
public:
    using NamedObject::NamedObject;

    // Null past the end.
    virtual AttachPoint* getCameraAttachPoint(uint32_t index) const = 0;
    virtual uint32_t getCameraAttachPointCount() const = 0;
};

}  // namespace Orvo
