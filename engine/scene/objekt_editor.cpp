// The object editor: picking under the mouse, the drag planes and the
// handlers of the key and mouse signals that move, scale, rotate and copy
// the edit object.

#include <cmath>
#include <limits>
#include <tuple>

#include "engine/runtime/input/key_state.h"
#include "engine/runtime/input/mouse_state.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_manager.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "platform/input/key_codes.h"
#include "platform/math/plane.h"
#include "platform/os/numbers.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Quaternion;
using platform::math::Vector2;
using platform::math::Vector3;
namespace dik = platform::input;

namespace {

// Summed mouse travel, wheel delta included, below which releasing the left button counts as a
// click and not as the end of a drag. A wheelDelta of 120 alone is far above it.
constexpr float kClickTravel = 10.0f;
constexpr double kPi = 3.14159265358979323846;

Camera* activeCamera() { return CameraManager::getInstance()->getActiveCamera(); }

// Only the masked components of value replace those of base.
Vector3 masked(const Vector3& base, const Vector3& value, uint32_t mask) {
    // Bit 1 stands for x, 2 for y and 4 for z: mask 5 takes x and z from value and keeps base.y,
    // and mask 0 returns base unchanged.
    return {mask & 1 ? value.x : base.x, mask & 2 ? value.y : base.y, mask & 4 ? value.z : base.z};
}

}  // namespace

// Casts the pick ray at the visible objects and keeps the nearest hit. The strict comparison lets
// the first of two equally distant objects win. Null means no camera, no scene graph or no hit.
BaseObjekt* ObjektManager::pickObjekt(const Vector2& mouse) {
    Camera* camera = activeCamera();
    SceneGraph* graph = getSceneGraph();
    if (!camera || !graph) return nullptr;
    Vector3 origin, direction;
    getPickRay(mouse, *camera, origin, direction);
    std::vector<BaseObjekt*> visible;
    graph->getVisibleObjects(*camera, visible);
    float best = std::numeric_limits<float>::max();
    BaseObjekt* picked = nullptr;
    for (BaseObjekt* object : visible) {
        float distance = 0.0f;
        if (object && object->intersectRay(origin, direction, &distance) && distance < best) {
            best = distance;
            picked = object;
        }
    }
    return picked;
}

// Runs the same nearest-hit search as pickObjekt but returns the point on the ray. A miss gives
// the ray's origin and a missing camera or graph a default vector, so the caller cannot tell these
// from a real hit.
Vector3 ObjektManager::pickPoint(const Vector2& mouse) {
    Camera* camera = activeCamera();
    SceneGraph* graph = getSceneGraph();
    if (!camera || !graph) return {};
    Vector3 origin, direction;
    getPickRay(mouse, *camera, origin, direction);
    std::vector<BaseObjekt*> visible;
    graph->getVisibleObjects(*camera, visible);
    float best = std::numeric_limits<float>::max();
    bool hit = false;
    for (BaseObjekt* object : visible) {
        float distance = 0.0f;
        if (object && object->intersectRay(origin, direction, &distance) && distance < best) {
            best = distance;
            hit = true;
        }
    }
    return hit ? origin + direction * best : origin;
}

// Intersects the mouse ray with a finite quad chosen by plane; out is written only when the result
// is true. An edit object is required even for plane 2, which does not use its position. Plane 0
// ignores extra, plane 1 uses it as an offset of the quad, plane 2 as additional distance.
bool ObjektManager::pickDragPoint(const Vector2& mouse, Vector3& out, int32_t plane, const Vector3& reference,
                                  float extra) {
    Camera* camera = activeCamera();
    if (!camera || !editObjekt_) return false;
    Vector3 origin, direction;
    getPickRay(mouse, *camera, origin, direction);
    const Vector3 p = *editObjekt_->getPosition();
    Vector3 corners[4];
    if (plane == 0) {
        // A level square of 4096 units at the object's own height. A ray that meets this height
        // more than 2048 units away in x or z misses, and the drag then leaves the object as it
        // is.
        corners[0] = {p.x - 2048, p.y, p.z - 2048};
        corners[1] = {p.x - 2048, p.y, p.z + 2048};
        corners[2] = {p.x + 2048, p.y, p.z - 2048};
        corners[3] = {p.x + 2048, p.y, p.z + 2048};
    } else if (plane == 1) {
        corners[0] = {extra, -2048, -2048};
        corners[1] = {extra, 2048, -2048};
        corners[2] = {extra, -2048, 2048};
        corners[3] = {extra, 2048, 2048};
        Vector3 facing = platform::math::vec3TransformCoord({0, 0, 1}, camera->getOrientation());
        facing.y = 0;
        facing = platform::math::vec3Normalize(facing);
        double angle;
        // atan covers half a turn only, so directions with negative x get another half turn:
        // facing (-1, 0, 0) gives 0 + pi. Zero x is handled apart to keep it out of the division.
        if (facing.x > 0)
            angle = std::atan(double(facing.z) / facing.x);
        else if (facing.x == 0)
            angle = facing.z >= 0 ? kPi / 2 : 3 * kPi / 2;
        else
            angle = std::atan(double(facing.z) / facing.x) + kPi;
        const Matrix turn = platform::math::matrixRotationY(float(angle));
        for (Vector3& corner : corners) corner = platform::math::vec3TransformCoord(corner, turn) + p;
    } else if (plane == 2) {
        const D3DInterface* d3d = D3DInterface::peekInstance();
        const float width = d3d ? float(d3d->getWidth()) : 0.0f, height = d3d ? float(d3d->getHeight()) : 0.0f;
        // The quad is spanned by the pick rays of the four screen corners, each followed for the
        // same distance, measured from the ray origin to reference plus extra. Without a
        // D3DInterface the screen size is 0 by 0, the corners fall together and there is no area
        // to hit.
        const float distance = platform::math::vec3Length(reference - origin) + extra;
        const Vector2 screen[4] = {{0, 0}, {0, height}, {width, 0}, {width, height}};
        for (int i = 0; i < 4; ++i) {
            Vector3 o, d;
            getPickRay(screen[i], *camera, o, d);
            corners[i] = o + d * distance;
        }
    } else {
        return false;
    }
    // The two triangles share the diagonal from corner 1 to corner 2, so these two must stay
    // opposite each other in every branch above; reordering the corners would leave part of the
    // quad uncovered.
    for (const auto& [a, b, c] : {std::tuple{0, 1, 2}, std::tuple{1, 2, 3}}) {
        const auto hit = platform::math::intersectRayTriangle(corners[a], corners[b], corners[c], origin, direction);
        if (hit.hit) {
            out = origin + direction * hit.distance;
            return true;
        }
    }
    return false;
}

Vector2 ObjektManager::mousePosition() const { return mouse_ ? Vector2(mouse_->pixelX, mouse_->pixelY) : Vector2(); }

bool ObjektManager::keyDown(unsigned char key) const { return keys_ && keys_->isKeyDown(key); }

// Records the start of a drag: the point under the mouse, the scale at that moment and the offset
// from the object to the point. Moves subtract the offset, so the object does not jump to the
// cursor: grabbed at x 13 while standing at 10, a later hit at 20 puts it at 17.
void ObjektManager::grab(const Vector3& reference) {
    if (!editObjekt_) return;
    // Callers also pass dragPoint_ itself as reference, so pickDragPoint has to finish reading
    // reference before it writes out. On a miss the object's position stands in, which makes the
    // offset zero.
    if (!pickDragPoint(mousePosition(), dragPoint_, dragPlane_, reference, 0.0f))
        dragPoint_ = *editObjekt_->getPosition();
    savedScale_ = *editObjekt_->getScale();
    dragOffset_ = dragPoint_ - *editObjekt_->getPosition();
}

bool ObjektManager::cloneEditObjekt() {
    BaseObjekt* copy = editObjekt_ ? editObjekt_->clone() : nullptr;
    if (!copy) return false;
    const BaseObjekt* master = editObjekt_->getInstanceMaster();
    // The master's name is preferred, so copying a copy does not pile up suffixes: with a master
    // called Baum, the copy with ID 57 becomes Baum_INSTANZ_57.
    const std::wstring base = master ? master->getName() : editObjekt_->getName();
    copy->setName(base + L"_INSTANZ_" + platform::os::formatUInt(copy->getID()));
    // The edit object and the scene graph are touched only after add has accepted the copy; on
    // failure the old edit object stays selected.
    if (!add(copy, true)) return false;
    setEditObjekt(copy);
    insertIntoGraph(copy);
    return true;
}

void ObjektManager::onEditorKeyDown(KeyState& keys, const unsigned char& key) {
    const bool shift = keys.isKeyDown(dik::DIK_LSHIFT) || keys.isKeyDown(dik::DIK_RSHIFT);
    // Tested before mouseMode_, so copying also works while mouse editing is off. The right
    // control key does not trigger it.
    if (key == dik::DIK_V && keys.isKeyDown(dik::DIK_LCONTROL) && editObjekt_) {
        // The copy becomes the edit object; the edit mode stays as it was.
        cloneEditObjekt();
        return;
    }
    if (!mouseMode_) return;
    if (shift) {
        const int32_t before = dragPlane_;
        // Shift turns the axis keys into plane keys for moving (1), rotating (3) and velocity (4).
        // Scaling is left out because its drag uses plane 2 throughout.
        if (editKind_ == 1 || editKind_ == 4 || editKind_ == 3) {
            if (key == dik::DIK_X || key == dik::DIK_Y) dragPlane_ = 0;
            if (key == dik::DIK_Z) dragPlane_ = 1;
        }
        if (editKind_ == 3 && key == dik::DIK_C) dragPlane_ = 2;
        // Grab point and offset were measured on the old plane; without a new grab the next move
        // would mix points of two planes and the object would jump.
        if (editObjekt_ && dragPlane_ != before) grab(dragPoint_);
        return;
    }
    // Positional keys: Z sits where the German layout has Y.
    if (key == dik::DIK_X) axisMask_ ^= 1;
    if (key == dik::DIK_Z) axisMask_ ^= 2;
    if (key == dik::DIK_Y) axisMask_ ^= 4;
}

void ObjektManager::onEditorMouseDown(MouseState&, const OrvoMouseButton& button) {
    if (!mouseMode_) return;
    if (button == MOUSE_LEFT) {
        // Starts the measurement that onEditorMouseUp compares with kClickTravel. Moves add to it
        // only while there is an edit object, so without one a left release counts as a click
        // however far the mouse went.
        dragDistance_ = 0.0f;
        if (editObjekt_) grab(*editObjekt_->getPosition());
    } else if (button == MOUSE_MIDDLE) {
        // Cycles through 0 none, 1 move, 2 scale, 3 rotate and 4 velocity, then from 4 back to 0.
        // The kind advances even when no object is selected, but plane, mask and grab are then
        // left alone.
        editKind_ = (editKind_ + 1) % 5;
        if (!editObjekt_) return;
        if (editKind_ == 2) {
            dragPlane_ = 2;
        } else if (editKind_ == 3 || editKind_ == 4) {
            dragPlane_ = 0;
        } else {
            return;
        }
        axisMask_ = 7;
        grab(dragPoint_);
    }
}

void ObjektManager::onEditorMouseUp(MouseState&, const OrvoMouseButton& button) {
    if (!mouseMode_) return;
    const Vector2 mouse = mousePosition();
    if (button == MOUSE_LEFT && dragDistance_ < kClickTravel) {
        BaseObjekt* picked = pickObjekt(mouse);
        const bool consoleOpen = OrvoEngine::hasInstance() && OrvoEngine::getInstance()->isConsoleOpen();
        // With space held or the console open, a click writes the object's name to the console and
        // leaves the selection alone. The return also covers a click on nothing, which would
        // otherwise deselect.
        if (keyDown(dik::DIK_SPACE) || consoleOpen) {
            if (picked && OrvoEngine::hasInstance())
                OrvoEngine::getInstance()->insertConsoleText(L" " + picked->getName());
            return;
        }
        if (picked) {
            setEditObjekt(picked);
            grab(*picked->getPosition());
        } else {
            setEditObjekt(nullptr);
            editMode_ = 0;
            editKind_ = 0;
        }
    } else if (button == MOUSE_RIGHT && editObjekt_) {
        if (keyDown(dik::DIK_TAB)) {
            // Tab drops the object onto the surface point under the mouse; components outside
            // axisMask_ keep their old value.
            editObjekt_->setPosition(masked(*editObjekt_->getPosition(), pickPoint(mouse), axisMask_));
            return;
        }
        BaseObjekt* picked = pickObjekt(mouse);
        if (!picked) return;
        // These modifiers are independent tests, not alternatives: shift and control together copy
        // position and rotation in one click. The axis mask limits position and scale, while
        // rotation is taken over whole.
        if (keyDown(dik::DIK_LSHIFT) || keyDown(dik::DIK_RSHIFT))
            editObjekt_->setPosition(masked(*editObjekt_->getPosition(), *picked->getPosition(), axisMask_));
        if (keyDown(dik::DIK_LCONTROL) || keyDown(dik::DIK_RCONTROL))
            editObjekt_->setRotationQuaternion(picked->getRotation());
        if (keyDown(dik::DIK_SPACE))
            editObjekt_->setScale(masked(*editObjekt_->getScale(), *picked->getScale(), axisMask_));
    }
}

void ObjektManager::onEditorMouseMove(MouseState& mouse, const OrvoAchse& axis) {
    // One step per movement: a poll that moved several axes reports each,
    // with the same deltas.
    const bool first = axis == X_MOVED || (axis == Y_MOVED && mouse.lastDeltaX == 0.0f) ||
                       (axis == WHEEL_MOVED && mouse.lastDeltaX == 0.0f && mouse.lastDeltaY == 0.0f);
    if (!first || !mouseMode_ || !editObjekt_ || !mouse.isButtonDown(MOUSE_LEFT)) return;
    const float dx = mouse.lastDeltaX, dy = mouse.lastDeltaY, dw = mouse.wheelDelta;
    dragDistance_ += std::sqrt(dx * dx + dy * dy + dw * dw);
    const bool shift = keyDown(dik::DIK_LSHIFT) || keyDown(dik::DIK_RSHIFT);
    const bool ctrl = keyDown(dik::DIK_LCONTROL) || keyDown(dik::DIK_RCONTROL);
    const Vector2 at = mousePosition();
    const Vector3 position = *editObjekt_->getPosition();
    Vector3 hit;
    switch (editKind_) {
    case 1: {
        // A wheel delta of 120 shifts the drag plane by 1 unit, by 0.125 with shift, by 4 with
        // control and by 0.5 with both.
        float extra = dw / 120.0f;
        if (shift) extra *= 0.125f;
        if (ctrl) extra *= 4.0f;
        if (pickDragPoint(at, hit, dragPlane_, dragPoint_, extra))
            editObjekt_->setPosition(masked(position, hit - dragOffset_, axisMask_));
        break;
    }
    case 4:
        // The velocity is the vector from the object to the dragged point, set anew on each move
        // and not summed. Masked-out components become zero here, since the base is an empty
        // vector and not the old velocity.
        if (pickDragPoint(at, hit, dragPlane_, dragPoint_, 0.0f))
            editObjekt_->setVelocity(masked({}, hit - dragOffset_ - position, axisMask_));
        break;
    case 2: {
        if (!pickDragPoint(at, hit, 2, position, 0.0f)) break;
        const float grabbed = platform::math::vec3Length(position - dragPoint_);
        // A grab that fell back to the object's own position has no
        // distance to scale by: the scale stays.
        if (!(grabbed > 1e-6f)) break;
        // The factor is the cursor's distance from the object now against that at the grab: 3
        // against 2 gives 1.5. It applies to savedScale_, not to the current scale, so successive
        // moves do not compound.
        const float factor = platform::math::vec3Length(position - hit) / grabbed;
        editObjekt_->setScale(masked(savedScale_, savedScale_ * factor, axisMask_));
        break;
    }
    case 3: {
        // The values are degrees: 8 units of dx make 1 degree before modifiers, and a wheel delta
        // of 120 makes 0.125.
        float a = dx * 0.125f, b = dy * 0.125f, c = dw * 0.125f;
        const float scale = (shift ? 0.125f : 1.0f) * (ctrl ? 4.0f : 1.0f);
        a *= scale;
        b *= scale;
        c *= scale;
        c /= 120.0f;
        // The mask names the axis turned about, not the mouse axis: vertical movement is pitch
        // about x, horizontal movement yaw about y, the wheel roll about z.
        if (!(axisMask_ & 1)) b = 0;
        if (!(axisMask_ & 2)) a = 0;
        if (!(axisMask_ & 4)) c = 0;
        const float toRadians = 0.0174532924f;
        const Quaternion delta =
            platform::math::quaternionRotationYawPitchRoll(a * toRadians, b * toRadians, c * toRadians);
        const Quaternion current = editObjekt_->getRotation();
        Quaternion turned;
        if (dragPlane_ == 2) {
            const Camera* camera = activeCamera();
            if (!camera) break;
            const Quaternion view =
                platform::math::quaternionNormalize(platform::math::quaternionRotationMatrix(camera->getOrientation()));
            // The step is wrapped between the camera's orientation and its inverse, so the turn
            // depends on how the camera stands and not on the object's axes alone.
            turned = platform::math::quaternionMultiply(
                platform::math::quaternionMultiply(platform::math::quaternionMultiply(current, view), delta),
                platform::math::quaternionInverse(view));
        } else if (dragPlane_ == 1) {
            const Vector3 euler = editObjekt_->getHeadingAttitudeBank();
            // Here the steps are added to the angles in degrees, without delta. The result is read
            // back as a quaternion so that it passes through the common normalisation below.
            editObjekt_->setRotationEuler(euler.x + a, euler.y + b, euler.z + c);
            turned = editObjekt_->getRotation();
        } else {
            turned = platform::math::quaternionMultiply(current, delta);
        }
        // Each move multiplies onto the previous result; normalising keeps rounding errors from
        // building up until the quaternion no longer has unit length.
        editObjekt_->setRotationQuaternion(platform::math::quaternionNormalize(turned));
        break;
    }
    default: break;
    }
}

}  // namespace Orvo
