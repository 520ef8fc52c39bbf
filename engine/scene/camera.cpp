/*
 * Keeps the scene cameras' matrices, frustum planes and focus distance current and tells listeners
 * when they change. Setters of view or lens values store them and call updateProjection or
 * updateView, which build projection or baseView, set the matching dirty flag and call
 * refreshMatrices; that derives the inverses, the product and the frustum and emits the signals.
 * The subclasses differ mainly in how they build baseView and projection. A target's destroyed
 * signal clears the pointer held here before it can dangle. Focus takes two steps:
 * calcFocalDistance measures a wanted distance, and Camera::update eases the current one toward
 * it.
 */
#include "engine/scene/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/scene/attach_point.h"
#include "engine/scene/depth_probe.h"
#include "engine/scene/scene_units.h"
#include "platform/gfx/device.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Plane;
using platform::math::Vector3;

namespace {

// Dividing d along with the normal makes the plane's dot product with a point a distance in world
// units: (0, 0, 2, 4) becomes (0, 0, 1, 2). A zero or NaN length returns the plane undivided.
Plane normalised(float a, float b, float c, float d) {
    const float length = std::sqrt(a * a + b * b + c * c);
    if (!(length > 0.0f)) return {a, b, c, d};
    return {a / length, b / length, c / length, d / length};
}

// Returns a reference so that the getter and the setter share one static slot. The slot does not
// own the probe: whoever sets it must set null before destroying it.
DepthProbe*& depthProbeSlot() {
    static DepthProbe* probe = nullptr;
    return probe;
}

}  // namespace

DepthProbe* getDepthProbe() { return depthProbeSlot(); }
void setDepthProbe(DepthProbe* probe) { depthProbeSlot() = probe; }

// Virtual calls made here reach only Camera's own versions, so each subclass constructor calls its
// updateView itself.
Camera::Camera(const std::wstring& name) : NamedObject(name) {
    connectDevice();
    updateProjection();
    refreshMatrices();
}

Camera::Camera(const Camera& other)
    : NamedObject(other),
      // The copy tells the original's listeners about its own changes.
      onProjectionChanged(other.onProjectionChanged),
      onViewChanged(other.onViewChanged),
      onChanged(other.onChanged),
      projectionDirty(other.projectionDirty),
      viewDirty(other.viewDirty),
      nearDistance(other.nearDistance),
      farDistance(other.farDistance),
      fov(other.fov),
      fovExtrema{other.fovExtrema[0], other.fovExtrema[1]},
      projection(other.projection),
      inverseProjection(other.inverseProjection),
      view(other.view),
      baseView(other.baseView),
      cameraMatrix(other.cameraMatrix),
      viewProjection(other.viewProjection),
      inverseViewProjection(other.inverseViewProjection),
      worldTransform(other.worldTransform),
      aspect(other.aspect),
      autoAspect(other.autoAspect),
      followTarget(other.followTarget),
      keysDisabled(other.keysDisabled),
      focalDistance(other.focalDistance),
      wantedFocalDistance(other.wantedFocalDistance),
      focalSamples(other.focalSamples),
      focalRings(other.focalRings),
      focalAngle(other.focalAngle),
      focalChangeSpeed(other.focalChangeSpeed),
      focalHits(other.focalHits),
      focalLengthMin(other.focalLengthMin),
      focalLengthMax(other.focalLengthMax),
      calcFocalLength(other.calcFocalLength),
      calcFocalDist(other.calcFocalDist),
      calcType(other.calcType),
      userId(other.userId),
      userString(other.userString) {
    std::copy(std::begin(other.frustumPlanes), std::end(other.frustumPlanes), frustumPlanes);
    std::copy(std::begin(other.keyCodes), std::end(other.keyCodes), keyCodes);
    std::copy(std::begin(other.keySpeeds), std::end(other.keySpeeds), keySpeeds);
    // The copy follows its target's end as well: a copy left holding a dead
    // target would use it at the next refresh.
    setTarget(other.target);
    // The index and list are copied directly because setTargetList would restart the cycle at the
    // first point, while the copy has to stay on the original's current one.
    targetIndex = other.targetIndex;
    targetList = other.targetList;
    if (targetList) targetList->destroyed.connect(this, &Camera::onTargetDestroyed);
    connectDevice();
}

Camera::~Camera() = default;

// Runs only from the constructors, so a camera made before the D3DInterface exists gets no reset
// notice and takes a new display size only when updateProjection is called.
void Camera::connectDevice() {
    if (D3DInterface* d3d = D3DInterface::peekInstance()) d3d->onDeviceReset.connect(this, &Camera::onDeviceReset);
}

// The target may have moved without setting a dirty flag, hence the refresh on each call. With
// speed 4 and dt 0.1 the factor is 0.4, so a focus of 10 wanting 20 goes to 14; the cap at 1 stops
// a long frame from overshooting.
void Camera::update(double dt) {
    if (target) refreshMatrices();
    if (calcType != FOCUS_NONE) {
        const double factor = std::min(double(focalChangeSpeed) * dt, 1.0);
        focalDistance += float((wantedFocalDistance - focalDistance) * factor);
    }
}

// A field of 90 degrees chosen for aspect 1 becomes 135 at aspect 1.5. The setters mark a
// reference aspect of 0 or less as fixed, which keeps the division away from zero.
double Camera::getEffectiveFov() const {
    return fov.fovFixed ? fov.fovDegrees : aspect * fov.fovDegrees / fov.fovAspect;
}

void Camera::updateProjection() {
    if (autoAspect) {
        const D3DInterface* d3d = D3DInterface::peekInstance();
        // Without a display mode the aspect stays as it is.
        if (d3d && d3d->getWidth() > 0 && d3d->getHeight() > 0)
            aspect = float(d3d->getWidth()) / float(d3d->getHeight());
    }
    projection = platform::math::matrixPerspectiveFovLH(float(getEffectiveFov() * double(kDegreesToRadians)), aspect,
                                                        float(nearDistance), float(farDistance));
    projectionDirty = true;
    refreshMatrices();
}

void Camera::updateView() {
    viewDirty = true;
    refreshMatrices();
}

// Sends the matrices as the last refresh left them; it does not refresh by itself.
void Camera::apply() {
    const D3DInterface* d3d = D3DInterface::peekInstance();
    platform::gfx::Device* device = d3d ? d3d->getDevice() : nullptr;
    if (!device) return;
    device->setTransform(platform::gfx::TS_PROJECTION, projection);
    device->setTransform(platform::gfx::TS_VIEW, view);
    device->setTransform(platform::gfx::TS_WORLD, worldTransform);
}

// With row vectors the translation sits in the fourth row, and cameraMatrix, as the inverse of
// view, holds the eye's place in the world there.
Vector3 Camera::getPosition() const { return {cameraMatrix.m[3][0], cameraMatrix.m[3][1], cameraMatrix.m[3][2]}; }

// The result turns world directions into camera directions; moveByKeys inverts it again to go the
// other way.
Matrix Camera::getOrientation() const {
    Matrix rotation = cameraMatrix;
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    Matrix inverse;
    platform::math::matrixInverse(rotation, inverse);
    return inverse;
}

// Gives the point one unit in front of the eye, translation included, whereas getUp transforms a
// direction and leaves the translation out.
Vector3 Camera::getLookAt() const { return platform::math::vec3TransformCoord({0, 0, 1}, cameraMatrix); }

Vector3 Camera::getEyePosition() const { return getPosition(); }

Vector3 Camera::getUp() const { return platform::math::vec3TransformNormal({0, 1, 0}, cameraMatrix); }

// Disconnecting before connecting leaves a single connection even when the same target is set
// again.
void Camera::setTarget(AttachPoint* newTarget) {
    if (target) target->destroyed.disconnect(this);
    target = newTarget;
    if (target) target->destroyed.connect(this, &Camera::onTargetDestroyed);
}

void Camera::onTargetDestroyed(NamedObject* object) {
    // The null check matters because without a target list the cast pointer is null too and would
    // match a null object. Losing the list also drops the target, since nextTarget then finds no
    // points.
    if (object && object == static_cast<NamedObject*>(targetList))
        setTargetList(nullptr);
    else if (object == target)
        setTarget(nullptr);
}

void Camera::setTargetList(AttachPointCarrier* objekt) {
    if (targetList) targetList->destroyed.disconnect(this);
    targetList = objekt;
    // The largest index plus one wraps to 0, so the nextTarget call below starts at the first
    // point.
    targetIndex = 0xFFFFFFFFu;
    nextTarget();
    if (targetList) targetList->destroyed.connect(this, &Camera::onTargetDestroyed);
}

AttachPoint* Camera::nextTarget() {
    const uint32_t count = targetList ? targetList->getCameraAttachPointCount() : 0;
    if (count == 0) {
        setTarget(nullptr);
        return nullptr;
    }
    targetIndex = (targetIndex + 1u) % count;
    setTarget(targetList->getCameraAttachPoint(targetIndex));
    return target;
}

AttachPoint* Camera::previousTarget() {
    const uint32_t count = targetList ? targetList->getCameraAttachPointCount() : 0;
    if (count == 0) {
        setTarget(nullptr);
        return nullptr;
    }
    // Adding count before subtracting keeps the unsigned value from wrapping below zero: with 3
    // points, index 0 gives (0 + 3 - 1) % 3 = 2, the last one.
    targetIndex = (targetIndex + count - 1u) % count;
    setTarget(targetList->getCameraAttachPoint(targetIndex));
    return target;
}

// The focus distance's share of the depth range picks a value between the two limits, which is
// then scaled by the far distance. With near 0, far 100, limits 0.2 and 0.6 and a distance of 25,
// that is (0.25 * 0.4 + 0.2) * 100 = 30.
float Camera::getFocalLength() const {
    return float((focalDistance / (farDistance - nearDistance) * (focalLengthMax - focalLengthMin) + focalLengthMin) *
                 farDistance);
}

// Only the wanted distance changes here. The returned value is the smoothed one, so a new
// measurement shows up after later update calls. Zero hits also avoids the division.
double Camera::calcFocalDistance() {
    if (calcType != FOCUS_FAR_PLANE && calcType != FOCUS_DEPTH_BUFFER) return 0.0;
    focalHits = 0;
    const double sum = calcType == FOCUS_DEPTH_BUFFER ? sampleFocusRings() : 0.0;
    wantedFocalDistance = focalHits == 0 ? float(farDistance) : float(sum / focalHits);
    return focalDistance;
}

double Camera::sampleFocusRings() {
    DepthProbe* probe = getDepthProbe();
    if (!probe) return 0.0;
    const Vector3 eye = getPosition();
    const double fovDegrees = getEffectiveFov();
    double sum = 0.0;
    // One ring more than the setting: ring i lies at i / rings of half the
    // focus angle, as a share of the field of view.
    for (uint32_t i = 1; i <= focalRings + 1; ++i) {
        // With the default 10 degree angle, one ring and a 90 degree field, the radii are about
        // 0.056 and 0.111 of the picture. With no rings the radius is 0 and the single pass
        // samples the centre.
        const double radius =
            focalRings == 0 || !(fovDegrees > 0.0) ? 0.0 : focalAngle / fovDegrees * 0.5 * i / focalRings;
        for (uint32_t j = 0; j < focalSamples; ++j) {
            const double angle = double(j) / focalSamples * 360.0 * double(kDegreesToRadians);
            const float u = float(std::cos(angle) * radius + 0.5), v = float(std::sin(angle) * radius + 0.5);
            // The depth is drawn (when due) for the first ring and the first
            // sample of each further ring; the others read the same image.
            const int32_t renderMode = j * (i - 1) == 0 ? 0 : -1;
            Vector3 point;
            // A miss adds neither to the sum nor to focalHits, so the average covers hits alone.
            if (!probe->worldPointAt(point, *this, u, v, renderMode)) continue;
            sum += double(platform::math::vec3Length(point - eye));
            ++focalHits;
        }
    }
    return sum;
}

void Camera::refreshMatrices() {
    if (projectionDirty) platform::math::matrixInverse(projection, inverseProjection);
    // A target counts as a view change on every call, even with followTarget off, so the view
    // signals then fire at each refresh.
    const bool viewChanged = viewDirty || target;
    if (viewChanged) {
        if (target && followTarget) {
            target->updateWorld();
            // Row vectors apply the left matrix first: world to the target's space, then baseView
            // as the camera's offset within that space.
            view = target->getInverseWorldMatrix() * baseView;
        } else {
            view = baseView;
        }
        platform::math::matrixInverse(view, cameraMatrix);
    }
    if (!projectionDirty && !viewChanged) return;
    viewProjection = view * projection;
    platform::math::matrixInverse(viewProjection, inverseViewProjection);
    rebuildFrustum();
    const bool projectionChanged = projectionDirty;
    // The flags are cleared before the signals go out, so a listener calling refreshMatrices on a
    // camera without a target finds nothing dirty instead of starting the rebuild again.
    projectionDirty = false;
    viewDirty = false;
    if (projectionChanged) onProjectionChanged.emit(*this);
    if (viewChanged) onViewChanged.emit(*this);
    onChanged.emit(*this);
}

// A point's clip coordinates are its products with the columns of viewProjection, and it is inside
// when -w <= x <= w, -w <= y <= w and 0 <= z <= w. Each plane is one of these conditions written
// as a value >= 0: x = -3 with w = 2 gives w + x = -1, outside on the left. Near is the third
// column alone because depth starts at 0.
void Camera::rebuildFrustum() {
    const Matrix& m = viewProjection;
    auto column = [&](int c, int r) { return m.m[r][c]; };
    for (int i = 0; i < 6; ++i) {
        float p[4];
        for (int r = 0; r < 4; ++r) {
            const float c1 = column(0, r), c2 = column(1, r), c3 = column(2, r), c4 = column(3, r);
            const float values[6] = {c4 + c1, c4 - c1, c4 - c2, c4 + c2, c3, c4 - c3};
            p[r] = values[i];
        }
        frustumPlanes[i] = normalised(p[0], p[1], p[2], p[3]);
    }
}

int Camera::isBoxVisible(const AABB& box) const { return isBoxVisible(box.min, box.max); }

// For each plane only the corners farthest along and against its normal count. For the plane x >=
// 5, a box from 0 to 4 has its farthest corner at -1 and is outside; one from 3 to 8 gives 3 and
// -2 and intersects. The loop goes on after an intersection because a later plane may still reject
// the box. A large box near a frustum corner can be reported as intersecting though it lies
// outside.
int Camera::isBoxVisible(const Vector3& minimum, const Vector3& maximum) const {
    int result = 2;
    for (const Plane& p : frustumPlanes) {
        const Vector3 farthest(p.a >= 0 ? maximum.x : minimum.x, p.b >= 0 ? maximum.y : minimum.y,
                               p.c >= 0 ? maximum.z : minimum.z);
        const Vector3 nearest(p.a >= 0 ? minimum.x : maximum.x, p.b >= 0 ? minimum.y : maximum.y,
                              p.c >= 0 ? minimum.z : maximum.z);
        if (platform::math::planeDotCoord(p, farthest) < 0.0f) return 0;
        if (platform::math::planeDotCoord(p, nearest) < 0.0f) result = 1;
    }
    return result;
}

void Camera::setAspect(float value) {
    aspect = value;
    // Without this the next updateProjection, for instance after a device reset, would replace the
    // value with the display's aspect.
    autoAspect = false;
    updateProjection();
}

// The current aspect becomes the reference: 60 degrees set at aspect 1.5 turns into 80 when the
// aspect changes to 2.
void Camera::setFov(double degrees) {
    fov.fovDegrees = degrees;
    fov.fovAspect = aspect;
    fov.fovFixed = aspect <= 0.0f;
    updateProjection();
}

void Camera::setFovAndAspect(double degrees, double referenceAspect) {
    fov.fovDegrees = degrees;
    fov.fovAspect = referenceAspect;
    fov.fovFixed = referenceAspect <= 0.0;
    updateProjection();
}

// The call is virtual: in a DirectionalCamera the far value sets the width and height of the view,
// while the depth comes from its distance.
void Camera::setNearFar(double nearValue, double farValue) {
    nearDistance = nearValue;
    farDistance = farValue;
    updateProjection();
}

void Camera::getNearFar(double& nearValue, double& farValue) const {
    nearValue = nearDistance;
    farValue = farDistance;
}

// Changes baseView directly and refreshes without updateView, because the subclasses' updateView
// would rebuild baseView and lose the mirroring. Reflecting twice in the same plane cancels out.
void Camera::reflect(const Plane& plane) {
    baseView = platform::math::matrixReflect(plane) * baseView;
    viewDirty = true;
    refreshMatrices();
}

void Camera::setFocusParams(int32_t kind, float changeSpeed) {
    calcType = kind;
    focalChangeSpeed = changeSpeed;
}

void Camera::setFocalLengthRange(float minimum, float maximum, bool useLength, bool useDistance) {
    focalLengthMin = minimum;
    focalLengthMax = maximum;
    calcFocalLength = useLength;
    calcFocalDist = useDistance;
}

LookAtCamera::LookAtCamera(const std::wstring& name) : Camera(name) {
    // The target supplies only the look-at point here; following it as well would move the eye
    // into the target's space.
    followTarget = false;
    updateView();
}

LookAtCamera::LookAtCamera(const LookAtCamera& other)
    : Camera(other), lookAt(other.lookAt), eye(other.eye), up(other.up) {}

// The caller owns the new camera.
Camera* LookAtCamera::clone() const { return new LookAtCamera(*this); }

void LookAtCamera::update(double dt) {
    Camera::update(dt);
    if (target) {
        target->updateWorld();
        lookAt = target->getWorldPosition();
        updateView();
    }
    moveByKeys(dt);
}

void LookAtCamera::moveByKeys(double dt) {
    // Held keys (ignored while the console is open) move the eye around the
    // look-at point; with left Shift the look-at point moves instead, with
    // left Ctrl both move.
    const KeyState& keys = DirectInputInterface::getDirectInputState().keyState;
    Vector3 move;
    float vertical = 0.0f;
    if (!keysDisabled) {
        const auto held = [&](int slot) {
            const bool down = keyCodes[slot] != 0 && keys.isKeyDown(keyCodes[slot]);
            // The viewDirty flag doubles as the sign that a movement key is held, so frames
            // without one return early below and rebuild nothing.
            if (down) viewDirty = true;
            return down;
        };
        if (held(KEY_FORWARD)) move.z += keySpeeds[KEY_FORWARD];
        if (held(KEY_BACKWARD)) move.z -= keySpeeds[KEY_BACKWARD];
        if (held(KEY_LEFT)) move.x -= keySpeeds[KEY_LEFT];
        if (held(KEY_RIGHT)) move.x += keySpeeds[KEY_RIGHT];
        if (held(KEY_UP)) vertical = keySpeeds[KEY_UP];
        if (held(KEY_DOWN)) vertical -= keySpeeds[KEY_DOWN];
    }
    if (!viewDirty) return;
    Matrix rotation;
    platform::math::matrixInverse(getOrientation(), rotation);
    // Turns the move from camera to world directions; the matrix has no translation, so nothing is
    // added to it.
    move = platform::math::vec3TransformCoord(move, rotation);
    move.x *= float(dt);
    move.z *= float(dt);
    // Replaces the height that the rotation produced, so forward and sideways keys keep the eye
    // level. Looking 60 degrees down, a forward speed of 10 moves it 5 per second horizontally.
    move.y = vertical * float(dt);
    bool modifierApplied = false;
    if (!keysDisabled && keys.isKeyDown(kLeftShift)) {
        lookAt += move;
        updateView();
        modifierApplied = true;
    }
    if (!keysDisabled && keys.isKeyDown(kLeftControl)) {
        lookAt += move;
        updateView();
        setEyePosition(eye + move);
        modifierApplied = true;
    }
    // Without a modifier only the eye moves, so sideways steps swing it around the look-at point.
    // Each of these paths ends in updateView, whose refresh clears the flag set by the held keys.
    if (!modifierApplied) setEyePosition(eye + move);
}

// The eye must differ from the look-at point and up must not run along the line between them, or
// the view has no defined orientation.
void LookAtCamera::updateView() {
    baseView = platform::math::matrixLookAtLH(eye, lookAt, up);
    Camera::updateView();
}

void LookAtCamera::setEyePosition(const Vector3& point) {
    eye = point;
    updateView();
}

double LookAtCamera::calcFocalDistance() {
    if (calcType != FOCUS_LOOK_AT) return Camera::calcFocalDistance();
    // An eye at (0, 0, -1) looking at (0, 0, 4) wants a focus of 5; no depth samples are taken.
    wantedFocalDistance = platform::math::vec3Length(lookAt - eye);
    return focalDistance;
}

void LookAtCamera::setLookAt(const Vector3& point) {
    lookAt = point;
    updateView();
}

void LookAtCamera::setUp(const Vector3& direction) {
    up = direction;
    updateView();
}

DirectionalCamera::DirectionalCamera(const std::wstring& name) : Camera(name) {
    fov = {90.0, 1.0, false};
    updateView();
}

DirectionalCamera::DirectionalCamera(const DirectionalCamera& other)
    : Camera(other),
      lookDir(other.lookDir),
      focus(other.focus),
      up(other.up),
      distance(other.distance),
      zoom(other.zoom),
      doubleDepth(other.doubleDepth) {}

Camera* DirectionalCamera::clone() const { return new DirectionalCamera(*this); }

// The default zoom of 0.1 and far distance of 100 give a view 20 wide and high. A distance of 50
// gives a depth of 100 while doubled, which puts the focus halfway; undoubled, the focus lies on
// the far plane.
void DirectionalCamera::updateProjection() {
    const double size = zoom * farDistance * 2.0;
    const double depth = doubleDepth ? distance * 2.0 : distance;
    projection = platform::math::matrixOrthoLH(float(size), float(size), float(nearDistance), float(depth));
    projectionDirty = true;
    refreshMatrices();
}

// With direction (0, 0, 1), the focus at the origin and distance 50, the eye stands at (0, 0,
// -50). The direction is not normalised here, so a longer vector moves the eye farther back.
void DirectionalCamera::updateView() {
    baseView = platform::math::matrixLookAtLH(focus - lookDir * float(distance), focus, up);
    Camera::updateView();
}

// The value set is not what getEyePosition returns: that reads the camera's world position, which
// lies back from the focus along lookDir.
void DirectionalCamera::setEyePosition(const Vector3& point) {
    focus = point;
    updateView();
}

// Takes a direction, unlike LookAtCamera::setLookAt, which takes a point.
void DirectionalCamera::setLookAt(const Vector3& direction) {
    lookDir = direction;
    updateView();
}

void DirectionalCamera::setUp(const Vector3& direction) {
    up = direction;
    updateView();
}

// An explicit distance ends the doubling, so updateProjection then uses the value itself as the
// depth.
void DirectionalCamera::setDistance(double value) {
    distance = value;
    doubleDepth = false;
    updateView();
}

}  // namespace Orvo
