#pragma once
// The scene's 3D cameras: Camera owns the projection and view matrices, their
// inverses and product, the six frustum planes and the box test, a followed
// attach point and the smoothed focus distance; LookAtCamera is given by eye,
// look-at point and up vector; DirectionalCamera is the orthographic light
// camera given by a look direction, a focus point and a distance.
// Row vectors, left-handed coordinates, depth 0..1.

#include <cstdint>
#include <string>

#include "engine/core/bounding_volumes.h"
#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "platform/math/matrix.h"

namespace Orvo {

class AttachPoint;
class AttachPointCarrier;

// A field of view in degrees and the aspect it was chosen for; a fixed one
// holds for every aspect.
struct FovSetting {
    double fovDegrees = 90.0;
    double fovAspect = 1.0;
    bool fovFixed = true;
};

class Camera : public NamedObject {
public:
    // Focus measurement kinds (calcType).
    enum FocusKind : int32_t { FOCUS_NONE = 0, FOCUS_FAR_PLANE = 1, FOCUS_DEPTH_BUFFER = 2, FOCUS_LOOK_AT = 3 };
    static constexpr int KEY_COUNT = 12;
    // Slots of the key codes and speeds.
    enum KeySlot : int {
        KEY_FORWARD,
        KEY_BACKWARD,
        KEY_LEFT,
        KEY_RIGHT,
        KEY_UP,
        KEY_DOWN,
        KEY_ROTATE_X_PLUS,
        KEY_ROTATE_X_MINUS,
        KEY_ROTATE_Y_MINUS,
        KEY_ROTATE_Y_PLUS,
        KEY_ROTATE_Z_MINUS,
        KEY_ROTATE_Z_PLUS,
    };

    explicit Camera(const std::wstring& name);
    // A new id, every member copied (target included) and the connections
    // of the three change signals; the copy follows the target's destroyed
    // signal like the original.
    Camera(const Camera& other);
    Camera& operator=(const Camera&) = delete;
    ~Camera() override;

    virtual Camera* clone() const = 0;
    // Target refresh and focus smoothing, dt in seconds.
    virtual void update(double dt);
    // Perspective from the effective field of view; the aspect follows the
    // display while autoAspect is set.
    virtual void updateProjection();
    // The base keeps baseView.
    virtual void updateView();
    // Projection, view and world transforms onto the device (when there is one).
    virtual void apply();
    virtual platform::math::Vector3 getPosition() const;
    // The camera's rotation: cameraMatrix without translation, inverted.
    virtual platform::math::Matrix getOrientation() const;
    virtual void setEyePosition(const platform::math::Vector3& eye) = 0;
    virtual platform::math::Vector3 getLookAt() const;
    virtual platform::math::Vector3 getEyePosition() const;
    virtual platform::math::Vector3 getUp() const;
    // Follows the attach point (none: stops); no refresh by itself.
    virtual void setTarget(AttachPoint* target);
    AttachPoint* getTarget() const { return target; }
    // Cycles through the camera attach points of a scene object: the list
    // starts at its first point; none (or an object without points) leaves
    // the camera without a target. Each gives the new target.
    void setTargetList(AttachPointCarrier* objekt);
    AttachPoint* nextTarget();
    AttachPoint* previousTarget();
    AttachPointCarrier* getTargetList() const { return targetList; }
    bool usesFocalDistance() const { return calcFocalDist && calcType != FOCUS_NONE; }
    bool usesFocalLength() const { return calcFocalLength && calcType != FOCUS_NONE; }
    double getFocalDistance() { return calcFocalDistance(); }
    float getFocalLength() const;
    // Measures the wanted focus distance; the current one, or 0.0 when this
    // camera does not measure. The depth-buffer kind averages the points the
    // depth probe finds on rings around the screen's centre; with no hit,
    // and for the far-plane kind, it aims at the far plane.
    virtual double calcFocalDistance();
    // Successful samples of the last measurement.
    uint32_t getFocalHits() const { return focalHits; }
    // Rebuilds what the dirty flags and the target call for and emits the
    // matching signals; nothing at all when nothing is dirty and no target.
    void refreshMatrices();

    void setAspect(float value);
    void setFov(double degrees);
    void setFovAndAspect(double degrees, double referenceAspect);
    void setNearFar(double nearValue, double farValue);
    // Mirrors the view in the plane until the next updateView.
    void reflect(const platform::math::Plane& plane);
    // As a light camera: view and projection fitted to the viewer's frustum
    // (scaled by 1.1) until the next updateProjection or updateView.
    void focusOnCamera(const Camera& viewer);

    // fovDegrees when fixed, else aspect * fovDegrees / fovAspect.
    double getEffectiveFov() const;
    float getAspect() const { return aspect; }
    const FovSetting& getFovSetting() const { return fov; }
    const platform::math::Matrix& getProjection() const { return projection; }
    const platform::math::Matrix& getInverseProjection() const { return inverseProjection; }
    const platform::math::Matrix& getViewMatrix() const { return view; }
    const platform::math::Matrix& getCameraMatrix() const { return cameraMatrix; }
    const platform::math::Matrix& getViewProjection() const { return viewProjection; }
    const platform::math::Matrix& getInverseViewProjection() const { return inverseViewProjection; }
    void getNearFar(double& nearValue, double& farValue) const;
    // 0 left, 1 right, 2 top, 3 bottom, 4 near, 5 far.
    platform::math::Plane getFrustumPlane(int index) const { return frustumPlanes[index]; }
    // 0 outside, 1 intersecting, 2 inside.
    int isBoxVisible(const AABB& box) const;
    int isBoxVisible(const platform::math::Vector3& minimum, const platform::math::Vector3& maximum) const;

    void setFocusParams(int32_t kind, float changeSpeed);
    void setWantedFocalDistance(float value) { wantedFocalDistance = value; }
    float getCurrentFocalDistance() const { return focalDistance; }
    void setFocalLengthRange(float minimum, float maximum, bool useLength, bool useDistance);
    // The key codes and movement speeds per second, in the order forward,
    // backward, left, right, up, down, rotate x plus, x minus, y minus, y plus,
    // z minus, z plus.
    void setKeys(const uint8_t (&codes)[KEY_COUNT], const float (&speeds)[KEY_COUNT]);
    void setUserData(uint32_t id, const std::wstring& text);

    // NAME, FOV (normalised to a 4:3 picture), FOV_EXTREMA, ZNEAR, ZFAR,
    // USER_STRING, USER_ID, and the child nodes FOCAL_PARAMS, KEYS (the keys'
    // display names in the active keyboard layout) and SPEED_KEYS.
    void writeConfig(XMLNode& node) override;

    sigslot::signal1<Camera&> onProjectionChanged;
    sigslot::signal1<Camera&> onViewChanged;
    sigslot::signal1<Camera&> onChanged;

protected:
    // Where a light camera stands and what it looks at when fitted.
    virtual platform::math::Vector3 lightEyePoint() const { return getEyePosition(); }
    virtual platform::math::Vector3 lightLookPoint() const { return getLookAt(); }
    void onTargetDestroyed(NamedObject* object);
    void onDeviceReset() { updateProjection(); }
    void rebuildFrustum();
    // The depth-buffer measurement's sum of distances; counts focalHits.
    double sampleFocusRings();

    bool projectionDirty = false;
    bool viewDirty = false;
    double nearDistance = 0.1;
    double farDistance = 100.0;
    FovSetting fov;
    FovSetting fovExtrema[2];
    platform::math::Matrix projection;
    platform::math::Matrix inverseProjection;
    platform::math::Matrix view;
    platform::math::Matrix baseView;
    platform::math::Matrix cameraMatrix;
    platform::math::Matrix viewProjection;
    platform::math::Matrix inverseViewProjection;
    platform::math::Matrix worldTransform;
    platform::math::Plane frustumPlanes[6];
    AttachPoint* target = nullptr;
    AttachPointCarrier* targetList = nullptr;
    uint32_t targetIndex = 0xFFFFFFFFu;
    float aspect = 1.0f;
    bool autoAspect = true;
    bool followTarget = true;
    // Key code 0 names no key and speed 0 moves nothing until set (no
    // constructor sets them).
    uint8_t keyCodes[KEY_COUNT] = {};
    float keySpeeds[KEY_COUNT] = {};
    bool keysDisabled = false;
    float focalDistance = 0.0f;
    float wantedFocalDistance = 0.0f;
    uint32_t focalSamples = 4;
    uint32_t focalRings = 1;
    float focalAngle = 10.0f;
    float focalChangeSpeed = 4.0f;
    uint32_t focalHits = 0;
    float focalLengthMin = 0.0f;
    float focalLengthMax = 1.0f;
    bool calcFocalLength = false;
    bool calcFocalDist = false;
    int32_t calcType = FOCUS_NONE;
    uint32_t userId = 0;
    std::wstring userString;

private:
    void connectDevice();
};

class LookAtCamera : public Camera {
public:
    explicit LookAtCamera(const std::wstring& name);
    LookAtCamera(const LookAtCamera& other);

    Camera* clone() const override;
    // The base update, then the target's position becomes the look-at
    // point, then the movement keys held move the eye (left Shift: the
    // look-at point instead; left Ctrl: both) at their speeds in the camera's
    // frame.
    void update(double dt) override;
    void updateView() override;
    void setEyePosition(const platform::math::Vector3& eye) override;
    platform::math::Vector3 getLookAt() const override { return lookAt; }
    platform::math::Vector3 getEyePosition() const override { return eye; }
    platform::math::Vector3 getUp() const override { return up; }
    double calcFocalDistance() override;

    void setLookAt(const platform::math::Vector3& point);
    void setUp(const platform::math::Vector3& direction);
    // The camera's entries, TYPE "LOOKAT", POSITION_EYE, POSITION_LOOKAT and UP.
    void writeConfig(XMLNode& node) override;

private:
    static constexpr unsigned char kLeftShift = 0x2A;
    static constexpr unsigned char kLeftControl = 0x1D;
    void moveByKeys(double dt);

    platform::math::Vector3 lookAt;
    platform::math::Vector3 eye{0, 0, -1};
    platform::math::Vector3 up{0, 1, 0};
};

class DirectionalCamera : public Camera {
public:
    explicit DirectionalCamera(const std::wstring& name);
    DirectionalCamera(const DirectionalCamera& other);

    Camera* clone() const override;
    void update(double) override {}
    // Orthographic: zoom * far * 2 wide and high, deep distance (twice that
    // while doubleDepth is set).
    void updateProjection() override;
    // Looks along lookDir at focus from distance away.
    void updateView() override;
    // Moves the focus point.
    void setEyePosition(const platform::math::Vector3& point) override;

    void setLookAt(const platform::math::Vector3& direction);
    void setUp(const platform::math::Vector3& direction);
    void setDistance(double value);
    void setZoom(double value) { zoom = value; }
    const platform::math::Vector3& getFocus() const { return focus; }
    // The camera's entries, TYPE "DIRECT", DIST, ZOOM, POSITION_EYE (the
    // camera's world position), LOOKDIR and UP.
    void writeConfig(XMLNode& node) override;
    const platform::math::Vector3& getLookDir() const { return lookDir; }

protected:
    // Fitted as a light, the focus is the eye point and the look direction
    // stands where the point looked at would.
    platform::math::Vector3 lightEyePoint() const override { return focus; }
    platform::math::Vector3 lightLookPoint() const override { return lookDir; }

private:
    platform::math::Vector3 lookDir{0, 0, 1};
    platform::math::Vector3 focus;
    platform::math::Vector3 up{0, 1, 0};
    double distance = 50.0;
    double zoom = 0.1;
    bool doubleDepth = true;
};

}  // namespace Orvo
