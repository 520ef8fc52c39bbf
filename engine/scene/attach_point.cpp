/*
 * Keeps a named point with position, scale and rotation that follows a parent matrix. The
 * constructors turn these parts into a local matrix through rebuildLocal. setParentMatrix only
 * stores the parent and marks the world out of date; the next updateWorld then computes the world
 * matrix, position and inverse, so a new parent shows in them only after that call.
 */
#include "engine/scene/attach_point.h"

#include "engine/core/xml_node.h"
#include "engine/scene/scene_units.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Quaternion;
using platform::math::Vector3;

namespace {

// A missing attribute leaves the value alone, so the caller's default holds for each component
// separately.
void readFloat(const XMLNode& node, const wchar_t* name, float& value) {
    if (const XMLAttribute* a = node.findAttribute(name)) value = a->getFloat();
}

void readVector(const XMLNode* node, Vector3& value) {
    if (!node) return;
    readFloat(*node, L"X", value.x);
    readFloat(*node, L"Y", value.y);
    readFloat(*node, L"Z", value.z);
}

void writeVector(XMLNode& parent, const wchar_t* name, const Vector3& v) {
    XMLNode& child = parent.addChild(name);
    child.addAttribute(L"X", v.x);
    child.addAttribute(L"Y", v.y);
    child.addAttribute(L"Z", v.z);
}

}  // namespace

AttachPoint::AttachPoint(XMLNode& node) : NamedObject(node) {
    readVector(node.getChild(L"POSITION"), position);
    readVector(node.getChild(L"SCALE"), scale);
    if (const XMLNode* r = node.getChild(L"ROTATION")) {
        float yaw = 0, pitch = 0, roll = 0;
        readFloat(*r, L"YAW", yaw);
        readFloat(*r, L"PITCH", pitch);
        readFloat(*r, L"ROLL", roll);
        rotation = platform::math::quaternionRotationYawPitchRoll(yaw * kDegreesToRadians, pitch * kDegreesToRadians,
                                                                  roll * kDegreesToRadians);
    }
    // Read after ROTATION, so the quaternion wins when both nodes are present.
    if (const XMLNode* q = node.getChild(L"ROTATION_QUAT")) {
        Quaternion read;
        readFloat(*q, L"X", read.x);
        readFloat(*q, L"Y", read.y);
        readFloat(*q, L"Z", read.z);
        readFloat(*q, L"W", read.w);
        // Only a unit quaternion is a pure rotation: (0, 0, 0, 2) becomes (0, 0, 0, 1).
        rotation = platform::math::quaternionNormalize(read);
    }
    rebuildLocal();
}

AttachPoint::AttachPoint(const std::wstring& name) : NamedObject(name) { rebuildLocal(); }

void AttachPoint::rebuildLocal() {
    // Scales first, then rotates, then moves; the null arguments leave out the centres and the
    // scaling rotation.
    localMatrix = platform::math::matrixTransformation(nullptr, nullptr, &scale, nullptr, &rotation, &position);
    worldCurrent = true;
}

void AttachPoint::setParentMatrix(const Matrix& parent) {
    parentMatrix = parent;
    worldCurrent = false;
}

void AttachPoint::updateWorld() {
    if (worldCurrent) return;
    worldCurrent = true;
    // Vectors are rows here, so the local transform stands left of the parent's and the
    // translation is in row 3.
    worldMatrix = localMatrix * parentMatrix;
    worldPosition = {worldMatrix.m[3][0], worldMatrix.m[3][1], worldMatrix.m[3][2]};
    // A singular world (a zero scale) keeps the last inverse.
    platform::math::matrixInverse(worldMatrix, inverseWorldMatrix);
}

void AttachPoint::writeConfig(XMLNode& node) {
    NamedObject::writeConfig(node);
    writeVector(node, L"POSITION", position);
    writeVector(node, L"SCALE", scale);
    // The rotation is saved as a quaternion even if it was read from angles.
    XMLNode& q = node.addChild(L"ROTATION_QUAT");
    q.addAttribute(L"X", rotation.x);
    q.addAttribute(L"Y", rotation.y);
    q.addAttribute(L"Z", rotation.z);
    q.addAttribute(L"W", rotation.w);
}

}  // namespace Orvo
