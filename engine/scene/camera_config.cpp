// The written description of the cameras (saved by CAM_saveCamera).

#include <algorithm>

#include "engine/core/xml_node.h"
#include "engine/runtime/input/tastatur_layout.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "engine/scene/camera.h"

namespace Orvo {

using platform::math::Vector3;

namespace {

// Indexed with the same i as keyCodes and keySpeeds, so the order of the names decides which
// binding is saved under which attribute. If KEY_COUNT grows without a new name here, the extra
// entries become null pointers and the compiler does not complain.
const wchar_t* const kKeyNames[Camera::KEY_COUNT] = {L"FORWARD", L"BACKWARD", L"LEFT",    L"RIGHT",
                                                     L"UP",      L"DOWN",     L"ROT_X_M", L"ROT_X_P",
                                                     L"ROT_Y_M", L"ROT_Y_P",  L"ROT_Z_M", L"ROT_Z_P"};

// The field of view as it would be on a 4:3 picture.
double fovFor4By3(const FovSetting& fov) {
    // An angle that is not fixed is scaled by the ratio of the aspects: 90 degrees at 16:9 is
    // written as 90 * 1.3333 / 1.7778 = 67.5, and at 4:3 it stays 90. This path divides by
    // fovAspect, which must not be zero.
    return fov.fovFixed ? fov.fovDegrees : fov.fovDegrees * (4.0 / 3.0) / fov.fovAspect;
}

void writeCameraVector(XMLNode& parent, const wchar_t* name, const Vector3& v) {
    XMLNode& child = parent.addChild(name);
    child.addAttribute(L"X", v.x);
    child.addAttribute(L"Y", v.y);
    child.addAttribute(L"Z", v.z);
}

// A kind other than the two named ones falls through to FDCT_NULL, so CALC_TYPE gets a text for
// whatever value is stored.
const wchar_t* focusKindName(int32_t kind) {
    if (kind == Camera::FOCUS_DEPTH_BUFFER) return L"ZBUFFER";
    if (kind == Camera::FOCUS_LOOK_AT) return L"OTHER";
    return L"FDCT_NULL";
}

}  // namespace

// The reference-to-array parameters make the compiler insist on exactly KEY_COUNT entries; the
// values are copied, so the caller's arrays may go away afterwards.
void Camera::setKeys(const uint8_t (&codes)[KEY_COUNT], const float (&speeds)[KEY_COUNT]) {
    std::copy(std::begin(codes), std::end(codes), keyCodes);
    std::copy(std::begin(speeds), std::end(speeds), keySpeeds);
}

void Camera::setUserData(uint32_t id, const std::wstring& text) {
    userId = id;
    userString = text;
}

// The subclasses call this first and then add their TYPE and vectors to the same node, so an
// attribute name used here must not be reused there.
void Camera::writeConfig(XMLNode& node) {
    NamedObject::writeConfig(node);
    node.addAttribute(L"FOV", fovFor4By3(fov));
    // Both limits pass through the same 4:3 conversion as FOV and so stay comparable with it.
    // XMLProperty turns each number into text, because the two share one attribute, separated by a
    // space.
    const XMLProperty low(fovFor4By3(fovExtrema[0])), high(fovFor4By3(fovExtrema[1]));
    node.addAttribute(L"FOV_EXTREMA", low.copyValue() + L" " + high.copyValue());
    node.addAttribute(L"ZNEAR", nearDistance);
    node.addAttribute(L"ZFAR", farDistance);
    node.addAttribute(L"USER_STRING", userString);
    node.addAttribute(L"USER_ID", userId);

    XMLNode& focal = node.addChild(L"FOCAL_PARAMS");
    focal.addAttribute(L"FOCAL_SAMPLES", focalSamples);
    focal.addAttribute(L"FOCAL_RINGS", focalRings);
    focal.addAttribute(L"FOCAL_WINKEL", focalAngle);
    focal.addAttribute(L"FOCAL_CHANGE_SPEED", focalChangeSpeed);
    focal.addAttribute(L"FOCAL_LENGTH_MIN", focalLengthMin);
    focal.addAttribute(L"FOCAL_LENGTH_MAX", focalLengthMax);
    focal.addAttribute(L"CALC_FOCAL_LENGTH", int32_t(calcFocalLength ? 1 : 0));
    focal.addAttribute(L"CALC_FOCAL_DIST", int32_t(calcFocalDist ? 1 : 0));
    focal.addAttribute(L"CALC_TYPE", focusKindName(calcType));

    // Key codes are saved as the names the active layout gives them. With no active layout the
    // attributes are still written, each with an empty text.
    const TastaturLayout* layout = TastaturLayoutManager::getInstance().getActiveLayout();
    XMLNode& keys = node.addChild(L"KEYS");
    keys.addAttribute(L"DISABLE_KEYS", int32_t(keysDisabled ? 1 : 0));
    for (int i = 0; i < KEY_COUNT; ++i)
        keys.addAttribute(kKeyNames[i], layout ? layout->getKeyName(keyCodes[i]) : std::wstring());
    XMLNode& speeds = node.addChild(L"SPEED_KEYS");
    for (int i = 0; i < KEY_COUNT; ++i) speeds.addAttribute(kKeyNames[i], keySpeeds[i]);
}

void LookAtCamera::writeConfig(XMLNode& node) {
    Camera::writeConfig(node);
    node.addAttribute(L"TYPE", L"LOOKAT");
    writeCameraVector(node, L"POSITION_EYE", eye);
    writeCameraVector(node, L"POSITION_LOOKAT", lookAt);
    writeCameraVector(node, L"UP", up);
}

void DirectionalCamera::writeConfig(XMLNode& node) {
    Camera::writeConfig(node);
    node.addAttribute(L"TYPE", L"DIRECT");
    node.addAttribute(L"DIST", distance);
    node.addAttribute(L"ZOOM", zoom);
    writeCameraVector(node, L"POSITION_EYE", getEyePosition());
    writeCameraVector(node, L"LOOKDIR", lookDir);
    writeCameraVector(node, L"UP", up);
}

}  // namespace Orvo
