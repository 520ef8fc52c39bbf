/*
 * Builds the placement, camera response and grouping of scene objects. A description node supplies
 * the settings and the own position, scale and rotation; updateWorldMatrix combines them into the
 * world matrix, marks both bounds stale and passes the matrix on to the attach points. The
 * transform setters do this only when a value differs, and the bounds are recomputed when next
 * asked for. For a draw, calcCameraParams places and measures the object, selectTechnique picks
 * the active effect, and draw sends the values to it. Copies join an instancing group under one
 * root master, which passes to the lowest id when that master is destroyed.
 */
#include "engine/scene/base_objekt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/scene/camera.h"
#include "engine/scene/effect_values.h"
#include "platform/os/crt_random.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Quaternion;
using platform::math::Vector3;
using platform::math::Vector4;

namespace {

// One set for the whole program, held as plain pointers without a reference; all three are null
// until setSharedMaps is called.
struct SharedMaps {
    BaseTexture* sky = nullptr;
    BaseTexture* background = nullptr;
    BaseTexture* environment = nullptr;
};

// A function-local static is built on first use, so the maps can be reached at any time without
// depending on the order in which globals are initialised.
SharedMaps& sharedMaps() {
    static SharedMaps maps;
    return maps;
}

}  // namespace

// The attach point is added before updateWorldMatrix, which is what gives it its parent matrix.
BaseObjekt::BaseObjekt(const std::wstring& name) : AttachPointCarrier(name) {
    cameraAttachPoints.push_back(makeRef<AttachPoint>(L"DEFAULT"));
    updateWorldMatrix();
}

// The DEFAULT point goes in first because readBaseData removes it again when the node brings
// CAMERA_ATTACH entries. The world matrix comes last, once the transform and all attach points
// have been read.
BaseObjekt::BaseObjekt(XMLNode& node, ObjektManager* ownerManager) : AttachPointCarrier(node), owner(ownerManager) {
    cameraAttachPoints.push_back(makeRef<AttachPoint>(L"DEFAULT"));
    readDescription(node);
    updateWorldMatrix();
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Decimals are read as double and kept as float; absent keys leave the value.
bool readDecimal(const XMLNode& node, const wchar_t* key, float& target) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return false;
    target = float(attribute->getDouble());
    return true;
}

// The fallback applies to each component by itself: a node with only Y = 2 and a fallback of 0
// gives (0, 2, 0).
Vector3 readVector(const XMLNode& node, float missing) {
    Vector3 v{missing, missing, missing};
    readDecimal(node, L"X", v.x);
    readDecimal(node, L"Y", v.y);
    readDecimal(node, L"Z", v.z);
    return v;
}

// Takes degrees. Multiplying by pi / 360 converts to radians and halves the angle in one step, as
// a quaternion needs half angles. Heading 90 alone gives h = pi / 4, so w and y are both about
// 0.7071 and x and z are 0. getHeadingAttitudeBank is the way back.
Quaternion eulerQuaternion(double heading, double attitude, double bank) {
    const double h = heading * kPi / 360.0, a = attitude * kPi / 360.0, b = bank * kPi / 360.0;
    const double c1 = std::cos(h), s1 = std::sin(h), c2 = std::cos(a), s2 = std::sin(a), c3 = std::cos(b),
                 s3 = std::sin(b);
    Quaternion q;
    q.w = float(c1 * c2 * c3 - s1 * s2 * s3);
    q.x = float(s1 * s2 * c3 + c1 * c2 * s3);
    q.y = float(s1 * c2 * c3 + c1 * s2 * s3);
    q.z = float(c1 * s2 * c3 - s1 * c2 * s3);
    return q;
}

}  // namespace

void BaseObjekt::readDescription(XMLNode& node) {
    if (XMLNode* data = node.getChild(L"BASE_DATA")) readBaseData(*data);
    if (const XMLNode* textures = node.getChild(L"TEXTURES")) {
        // A sky texture of the object's own rules out the standard environment, so
        // USE_STANDARD_ENV is read only when TEX_SKY is absent. Without a texture manager the cube
        // stays null, but the flag is still cleared.
        if (const XMLAttribute* sky = textures->findAttribute(L"TEX_SKY")) {
            TextureManager* manager = TextureManager::getInstance();
            skyCube = manager ? manager->getTextureCube(sky->copyValue()) : nullptr;
            useStandardEnv = false;
        } else {
            readAttributeFlag(*textures, L"USE_STANDARD_ENV", useStandardEnv);
        }
    }
    if (XMLNode* list = node.getChild(L"SOUNDS")) {
        for (XMLNode& sound : list->childrenNamed(L"SOUND")) sounds.push_back(makeRef<PlayableSound>(sound));
    }
    if (const XMLNode* ambient = node.getChild(L"AMBIENT_SOUNDS")) {
        for (uint32_t i = 0; i < ambient->getValueCount(); ++i)
            ambientSoundNames.push_back(ambient->getValue(i)->copyValue());
        // The minimum also becomes the maximum until ANZ_SOUNDS_MAX overrides it: a minimum of 3
        // alone gives exactly 3..3, while a maximum of 5 alone gives 0..5.
        if (readAttribute(*ambient, L"ANZ_SOUNDS_MIN", ambientMin)) ambientMax = ambientMin;
        readAttribute(*ambient, L"ANZ_SOUNDS_MAX", ambientMax);
    }
}

void BaseObjekt::readBaseData(XMLNode& data) {
    if (const XMLAttribute* far = data.findAttribute(L"FAR_DIST")) {
        // A blank-separated list: a flag first, then distances. The flag is converted to a number
        // as well, so that values and items keep the same indices.
        const std::vector<std::wstring> items = splitAtBlanks(far->copyValue());
        std::vector<float> values;
        for (const std::wstring& item : items) values.push_back(float(XMLProperty(item).getDouble()));
        if (!items.empty()) distanceFading = XMLProperty(items[0]).getBool();
        // A flag with two distances sets only the far pair: 500 and 600 after the flag give {0, 0,
        // 500, 600}, hence a cull at 600. Any other count fills the array from its start;
        // distances not given keep their defaults and those after the fourth are ignored.
        if (values.size() == 3) {
            fadeDistances[0] = fadeDistances[1] = 0.0f;
            fadeDistances[2] = values[1];
            fadeDistances[3] = values[2];
        } else {
            for (std::size_t i = 1; i < values.size() && i <= 4; ++i) fadeDistances[i - 1] = values[i];
        }
    }
    readAttributeFlag(data, L"TRANSPARENT", transparent);
    readDecimal(data, L"ALPHA", alpha);
    if (const XMLAttribute* mask = data.findAttribute(L"MASK_COLOR")) {
        // The number is laid out as ARGB but stored as r, g, b, a: 80FF0000 becomes (1, 0, 0,
        // 0.502), since 0x80 is 128 and 128 / 255 is about 0.502.
        const uint32_t argb = mask->getHex();
        maskColor[0] = float((argb >> 16) & 0xFF) / 255.0f;
        maskColor[1] = float((argb >> 8) & 0xFF) / 255.0f;
        maskColor[2] = float(argb & 0xFF) / 255.0f;
        maskColor[3] = float((argb >> 24) & 0xFF) / 255.0f;
    }
    readAttribute(data, L"BILLBOARD", billboard);
    readAttribute(data, L"MOVE_WITH_CAMERA", moveWithCamera);
    if (const XMLAttribute* name = data.findAttribute(L"EFFECT")) {
        effectBundle = EffectManager::getInstance().getEffectBundle(name->copyValue());
    }
    readAttribute(data, L"PRIORITY", priority);
    readAttributeFlag(data, L"INSERT_IN_SCENEGRAPH", insertInSceneGraph);
    if (const XMLNode* rules = data.getChild(L"RENDERPASSES")) passRules.readConfig(*rules);
    if (const XMLNode* position = data.getChild(L"POSITION")) {
        ownPosition = readVector(*position, 0.0f);
        // The world matrix is built from the effective position, so it has to be set here too; a
        // camera offset is first taken in update or calcCameraParams.
        effectivePosition = ownPosition;
    }
    // A SCALE node with only X is flat: the others read as 0, not 1.
    if (const XMLNode* node = data.getChild(L"SCALE")) scale = readVector(*node, 0.0f);
    // Each rotation node overwrites the one before: QUAT over EULER over ROTATION.
    if (const XMLNode* node = data.getChild(L"ROTATION")) {
        float yaw = 0, pitch = 0, roll = 0;
        readDecimal(*node, L"YAW", yaw);
        readDecimal(*node, L"PITCH", pitch);
        readDecimal(*node, L"ROLL", roll);
        const float toRadians = float(kPi / 180.0);
        rotation = platform::math::quaternionRotationYawPitchRoll(yaw * toRadians, pitch * toRadians, roll * toRadians);
    }
    if (const XMLNode* node = data.getChild(L"ROTATION_EULER")) {
        float heading = 0, attitude = 0, bank = 0;
        readDecimal(*node, L"HEADING", heading);
        readDecimal(*node, L"ATTITUDE", attitude);
        readDecimal(*node, L"BANK", bank);
        rotation = eulerQuaternion(heading, attitude, bank);
    }
    if (const XMLNode* node = data.getChild(L"ROTATION_QUAT")) {
        // W starts at 1, so a node without any keys means no rotation. The result is normalised
        // here because setRotationQuaternion and the matrix code take the stored value as it is.
        Quaternion q{0, 0, 0, 1};
        readDecimal(*node, L"X", q.x);
        readDecimal(*node, L"Y", q.y);
        readDecimal(*node, L"Z", q.z);
        readDecimal(*node, L"W", q.w);
        rotation = platform::math::quaternionNormalize(q);
    }
    if (XMLNode* lights = data.getChild(L"LIGHT_PARAMS")) {
        readAttributeFlag(*lights, L"LIGHTS_ON", lightsOn);
        readAttributeFlag(*lights, L"AUTO_SWITCH_LIGHTS", autoSwitch);
        if (const XMLAttribute* type = lights->findAttribute(L"LIGHT_TYPE")) lightType = type->getUIntBase(2);
        for (XMLNode& point : lights->childrenNamed(L"LIGHT_ATTACH"))
            lightAttachPoints.push_back(makeRef<LightAttachPoint>(point));
    }
    // The count is checked before clearing, so an object without entries of its own keeps the
    // DEFAULT point and index 0 stays valid.
    if (data.countChildren(L"CAMERA_ATTACH") > 0) {
        cameraAttachPoints.clear();
        for (XMLNode& point : data.childrenNamed(L"CAMERA_ATTACH"))
            cameraAttachPoints.push_back(makeRef<AttachPoint>(point));
    }
}

// Settings and transform are copied, but what ties an object to its place in the scene is not:
// scene graph, octree node, stamps, frame instance list and signal connections start fresh. The
// effect, bundle, sky cube and owner pointers are shared with the source.
BaseObjekt::BaseObjekt(const BaseObjekt& other)
    : AttachPointCarrier(other),
      transparent(other.transparent),
      alpha(other.alpha),
      distanceFading(other.distanceFading),
      fadeDistances{other.fadeDistances[0], other.fadeDistances[1], other.fadeDistances[2], other.fadeDistances[3]},
      billboard(other.billboard),
      moveWithCamera(other.moveWithCamera),
      priority(other.priority),
      autoSwitch(other.autoSwitch),
      lightsOn(other.lightsOn),
      lightType(other.lightType),
      insertInSceneGraph(other.insertInSceneGraph),
      useStandardEnv(other.useStandardEnv),
      skyCube(other.skyCube),
      flags(other.flags),
      ambientMin(other.ambientMin),
      ambientMax(other.ambientMax),
      effect(other.effect),
      boundingBox(other.boundingBox),
      boundingSphere(other.boundingSphere),
      owner(other.owner),
      effectBundle(other.effectBundle),
      effectivePosition(other.effectivePosition),
      offset(other.offset),
      ownPosition(other.ownPosition),
      rotation(other.rotation),
      scale(other.scale),
      world(other.world),
      preMatrix(other.preMatrix),
      maskColor{other.maskColor[0], other.maskColor[1], other.maskColor[2], other.maskColor[3]},
      passRules(other.passRules),
      ambientSoundNames(other.ambientSoundNames) {
    // Attach points and sounds are duplicated, not shared, because each point carries the matrix
    // of its own object and each sound its own playing cues.
    for (const AttachPoint* point : other.cameraAttachPoints)
        if (point) cameraAttachPoints.push_back(makeRef<AttachPoint>(*point));
    for (const PlayableSound* sound : other.sounds)
        if (sound) sounds.push_back(makeRef<PlayableSound>(*sound));
    for (const LightAttachPoint* point : other.lightAttachPoints)
        if (point) lightAttachPoints.push_back(makeRef<LightAttachPoint>(*point));
    updateWorldMatrix();
    // Joining changes the group of the source's root master, which may be the source itself, hence
    // the cast. A derived copy constructor has not yet run its own part here, so addInstance may
    // rely only on the base.
    const_cast<BaseObjekt&>(other).addInstance(this);
}

BaseObjekt::~BaseObjekt() {
    // Let go before the group is handed over, in this order: the light
    // points take their lights out of the active set, the sounds stop.
    cameraAttachPoints.clear();
    lightAttachPoints.clear();
    sounds.clear();
    // A master hands its group to the first member; that member becomes the
    // master of the rest (and its own master while it has none).
    if (!instances.empty() && instanceMaster) {
        std::map<uint32_t, BaseObjekt*> group;
        // The map is emptied first, so the group is walked from a local copy while the members are
        // being registered elsewhere.
        group.swap(instances);
        BaseObjekt* heir = group.begin()->second;
        // With a null master the heir is the end of its own chain, so addInstance stops there and
        // does not climb back to the object being destroyed. With members 4, 7 and 9, object 4 is
        // the heir; adding it to itself is refused, and 7 and 9 join it.
        heir->instanceMaster = nullptr;
        for (const auto& [id, member] : group) {
            member->destroyed.disconnect(this);
            heir->addInstance(member);
        }
        if (!heir->instanceMaster) heir->instanceMaster = heir;
    }
}

// Emits no signals; callers do that. It works from the effective position, so whoever changes the
// own position or the offset must update that one first. The pre-matrix stands on the left and so
// acts before scale, rotation and translation.
void BaseObjekt::updateWorldMatrix() {
    const Matrix transform =
        platform::math::matrixTransformation(nullptr, nullptr, &scale, nullptr, &rotation, &effectivePosition);
    world = preMatrix * transform;
    boxDirty = true;
    sphereDirty = true;
    for (AttachPoint* point : cameraAttachPoints)
        if (point) point->setParentMatrix(world);
    for (LightAttachPoint* point : lightAttachPoints)
        if (point) point->setParentMatrix(world);
}

// The comparison is on the effective position, own plus camera offset: with offset (10, 0, 0), an
// own position of (1, 0, 0) places the object at (11, 0, 0). The signals follow the matrix update,
// so listeners read the new world matrix. The flag has no effect here.
bool BaseObjekt::setPosition(const Vector3& position, bool) {
    ownPosition = position;
    const Vector3 effective = ownPosition + offset;
    if (effective == effectivePosition) return false;
    effectivePosition = effective;
    updateWorldMatrix();
    positionChanged.emit(*this, effectivePosition);
    changed.emit(*this);
    return true;
}

bool BaseObjekt::setScale(const Vector3& newScale) {
    if (newScale == scale) return false;
    scale = newScale;
    // This signal goes out before the matrix is rebuilt, and changed after it; a listener that
    // needs the new world matrix belongs on changed.
    scaleChanged.emit(*this, scale);
    updateWorldMatrix();
    changed.emit(*this);
    return true;
}

bool BaseObjekt::setRotationQuaternion(const Quaternion& newRotation, bool) {
    // Compared component by component, so q and -q count as different although they describe the
    // same rotation.
    if (newRotation.x == rotation.x && newRotation.y == rotation.y && newRotation.z == rotation.z &&
        newRotation.w == rotation.w)
        return false;
    rotation = newRotation;
    updateWorldMatrix();
    rotationChanged.emit(*this, rotation);
    changed.emit(*this);
    return true;
}

bool BaseObjekt::setRotation(float yaw, float pitch, float roll) {
    const float toRadians = 0.0174532924f;
    return setRotationQuaternion(
        platform::math::quaternionRotationYawPitchRoll(yaw * toRadians, pitch * toRadians, roll * toRadians));
}

bool BaseObjekt::setRotationMatrix(const Matrix& matrix, bool update) {
    return setRotationQuaternion(platform::math::quaternionRotationMatrix(matrix), update);
}

bool BaseObjekt::setRotationEuler(float heading, float attitude, float bank, bool update) {
    return setRotationQuaternion(eulerQuaternion(heading, attitude, bank), update);
}

// The translation becomes the own position, so a camera offset is still added to it. Each part
// that differs rebuilds the matrix and emits its signals, so a listener to changed can be called
// up to three times and see the new position with the old scale.
bool BaseObjekt::setTransform(const Matrix& matrix, bool update) {
    Vector3 newScale, translation;
    Quaternion newRotation;
    platform::math::matrixDecompose(matrix, newScale, newRotation, translation);
    // The results are kept in variables because a direct || would stop at the first true and skip
    // the remaining setters.
    const bool moved = setPosition(translation, update);
    const bool scaled = setScale(newScale);
    const bool turned = setRotationQuaternion(newRotation, update);
    return moved || scaled || turned;
}

void BaseObjekt::setAlpha(const float& value) { alpha = std::clamp(value, 0.0f, 1.0f); }

void BaseObjekt::setMaskColor(float r, float g, float b, float a) {
    maskColor[0] = r;
    maskColor[1] = g;
    maskColor[2] = b;
    maskColor[3] = a;
}

// Reads the angles from the rotation matrix, the first by arcsine, so it spans only -90..90 before
// wrapping. A larger turn comes back as other numbers for the same rotation: a yaw of 120 reads as
// about 60, 180, 180.
Vector3 BaseObjekt::getYawPitchRoll() const {
    const Matrix r = platform::math::matrixRotationQuaternion(platform::math::quaternionNormalize(rotation));
    // The clamp keeps a value such as 1.0000001, left by rounding, from turning the arcsine into
    // NaN.
    const double first = std::asin(std::clamp(double(r.m[2][0]), -1.0, 1.0));
    const double c = std::cos(first);
    double second = 0.0, third = 0.0;
    // Within about 0.3 degrees of +/-90 the cosine is too small to divide by, and the other two
    // angles turn about the same axis. The second then stays 0 and the third takes the whole turn.
    if (std::fabs(c) > 0.005) {
        second = std::atan2(-r.m[2][1] / c, r.m[2][2] / c);
        third = std::atan2(-r.m[1][0] / c, r.m[0][0] / c);
    } else {
        third = std::atan2(double(r.m[0][1]), double(r.m[1][1]));
    }
    auto degrees = [](double radians) {
        float value = float(radians * 57.2957763671875);
        // Negative angles move up by one turn: -30 reads as 330.
        if (value < 0.0f) value += 360.0f;
        // -0 reads as 0.
        return value + 0.0f;
    };
    return {degrees(first), degrees(second), degrees(third)};
}

Vector3 BaseObjekt::getHeadingAttitudeBank() const {
    const Quaternion q = platform::math::quaternionNormalize(rotation);
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double unit = x * x + y * y + z * z + w * w;
    // This is half the sine of the attitude for a unit quaternion. Attitude 30 alone has z =
    // 0.2588 and w = 0.9659, so the product is 0.25 and the arcsine of 0.5 gives 30 again.
    const double test = x * y + z * w;
    double heading = 0.0, attitude = 0.0, bank = 0.0;
    // Beyond about 86.4 degrees of attitude the value counts as straight up or down. Heading and
    // bank cannot be told apart there, so the bank stays 0 and the heading takes it all.
    if (test > 0.499 * unit) {
        heading = 2.0 * std::atan2(x, w);
        attitude = kPi / 2.0;
    } else if (test < -0.499 * unit) {
        heading = -2.0 * std::atan2(x, w);
        attitude = -kPi / 2.0;
    } else {
        heading = std::atan2(2.0 * y * w - 2.0 * x * z, x * x - y * y - z * z + w * w);
        attitude = std::asin(std::clamp(2.0 * test / unit, -1.0, 1.0));
        bank = std::atan2(2.0 * x * w - 2.0 * y * z, -x * x + y * y - z * z + w * w);
    }
    const double toDegrees = 57.2957763671875;
    return {float(heading * toDegrees), float(attitude * toDegrees), float(bank * toDegrees)};
}

void BaseObjekt::update(const Camera* camera) {
    // Comes before the camera check, so sounds are moved even in an update without a camera.
    updateSoundPositions();
    if (!camera) return;
    if (billboard > 0) {
        preMatrix = camera->getCameraMatrix();
        // Clearing the translation row leaves only the camera's orientation, so a billboard turns
        // with the camera without being moved by it.
        preMatrix.m[3][0] = preMatrix.m[3][1] = preMatrix.m[3][2] = 0.0f;
        updateWorldMatrix();
    }
    // Any positive value follows here, and signals go out on every update even if the camera stood
    // still. From 2 upwards calcCameraParams follows once more before drawing, and there only a
    // change is signalled.
    if (moveWithCamera > 0) {
        offset = camera->getPosition();
        effectivePosition = offset + ownPosition;
        updateWorldMatrix();
        positionChanged.emit(*this, effectivePosition);
        changed.emit(*this);
    }
}

// drawBoundingBox: objekt_manager_boxes.cpp, beside the box it draws through.

const AABB* BaseObjekt::refreshBoundingBox() {
    // The flag falls only after the calculation, so a calcBoundingBox that called this method
    // itself would recurse without end.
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

// Distance fading is enough by itself, whatever the current distance, so the answer does not
// change as the camera moves.
bool BaseObjekt::isTransparent() const { return transparent || alpha < 1.0f || distanceFading; }

void BaseObjekt::calcCameraParams(const Camera& camera, const Vector3* position) {
    const Vector3 eye = camera.getPosition();
    if (moveWithCamera >= 2) {
        // An explicit position replaces the eye as the point to follow, but the distance below is
        // still measured from the eye.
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
    // Measured after the following step and left squared, which is enough for ordering. An object
    // that follows the eye with own position (3, 4, 0) gets 25.
    const double dx = double(eye.x) - effectivePosition.x;
    const double dy = double(eye.y) - effectivePosition.y;
    const double dz = double(eye.z) - effectivePosition.z;
    cameraDistance = dx * dx + dy * dy + dz * dz;
    // A call with an explicit position ends here and leaves the last eye position and the range
    // result of the previous normal call untouched.
    if (position) return;
    lastEyePosition = eye;
    if (!distanceFading) return;
    inRange = true;
    const AABB& box = *refreshBoundingBox();
    if (box.containsPoint(eye)) return;
    // Clamping the eye to the box gives the box's nearest point. With the eye at x = 10 and a box
    // from 0 to 4 the gap is 6; a cull distance of 5 compares 36 with 25 and puts the object out
    // of range. The default cull distance overflows to infinity when squared, so it never culls.
    const Vector3 nearest{std::clamp(eye.x, box.min.x, box.max.x), std::clamp(eye.y, box.min.y, box.max.y),
                          std::clamp(eye.z, box.min.z, box.max.z)};
    const float cull = fadeDistances[3];
    if (platform::math::vec3LengthSq(eye - nearest) > cull * cull) inRange = false;
}

void BaseObjekt::setLightParams(const Vector3& direction, const Vector4& diffuse, const Vector4& ambient) {
    if (!effect) return;
    EffectValues values(effect);
    setLightValues(values, direction, diffuse, ambient);
}

// The active effect must have been chosen beforehand, normally by selectTechnique; without one
// nothing is drawn.
void BaseObjekt::draw(const Camera* camera) {
    if (!effect || !camera) return;
    EffectValues values(effect);
    drawThrough(values, *camera);
}

void BaseObjekt::selectTechnique(const int32_t& passType, const int32_t& quality) {
    if (!effectBundle) return;
    const wchar_t* permutation = permutationForPass(passType, quality);
    // Names are compared so that repeated passes with the same permutation do not switch the
    // bundle again.
    if (!permutation || (effect && effect->getName() == permutation)) return;
    lastPassType = passType;
    effectBundle->setActivePermutation(permutation);
    // Read right after the switch, because copies share the bundle and another object may select a
    // different permutation later. Each object therefore keeps its own effect pointer.
    effect = effectBundle->getActiveEffect();
}

BaseTexture* BaseObjekt::getSkyTexture() const { return skyCube; }

// With automatic switching, entering a graph lights the object only if lightsOn is set, while
// leaving it always switches the lights off.
void BaseObjekt::setSceneGraph(SceneGraph* graph) {
    sceneGraph = graph;
    if (!autoSwitch) return;
    if (!graph)
        switchLightsOff();
    else if (lightsOn)
        switchLightsOn();
}

void BaseObjekt::setOctreeNode(OctreeNode* node) {
    if (autoSwitch) {
        if (!node)
            switchLightsOff();
        else if (!octreeNode && lightsOn)
            switchLightsOn();
    }
    octreeNode = node;
}

// Groups stay flat: if B belongs to A, adding C to B climbs to A and C joins A's group. The climb
// ends at an object that is its own master or has none, or at the instance itself, which is then
// refused so that no cycle forms.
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
    // Also moves the instance's own members over to the root, before the instance itself is
    // entered under its id.
    instance->setInstanceMaster(root);
    root->instances.emplace(instance->getID(), instance);
    return true;
}

// Sets the link and hands over the members, but does not enter this object in the master's map;
// addInstance does that. If X leads Y and Z and gets master M, both end up directly under M. A
// null master leaves the group where it is.
void BaseObjekt::setInstanceMaster(BaseObjekt* master) {
    instanceMaster = master;
    if (instances.empty() || !master) return;
    std::map<uint32_t, BaseObjekt*> group;
    group.swap(instances);
    for (const auto& [id, member] : group) {
        // Each member's destroyed signal must reach its new master, whose map now holds it;
        // addInstance makes that connection.
        member->destroyed.disconnect(this);
        master->addInstance(member);
    }
}

// Reached through the connection made in addInstance. The map entry goes at once, found by id,
// while the frame's list is only noted for later cleaning.
void BaseObjekt::onInstanceDestroyed(NamedObject* object) {
    instances.erase(object->getID());
    // Left in the list until it is next read or added to (a new object at
    // the same address can only come in through addToInstanceList).
    if (!instanceList.empty()) goneFromInstanceList.insert(object);
}

void BaseObjekt::settleInstanceList() const {
    if (goneFromInstanceList.empty()) return;
    // The signal came from the NamedObject destructor, when the object was
    // no longer a BaseObjekt: compared as the NamedObject it then was.
    std::erase_if(instanceList, [this](BaseObjekt* member) {
        return goneFromInstanceList.contains(static_cast<NamedObject*>(member));
    });
    // Must be emptied after the pass: a freed address can be reused, and a stale entry would then
    // remove a new object from the list.
    goneFromInstanceList.clear();
}

void BaseObjekt::setSharedMaps(BaseTexture* sky, BaseTexture* background, BaseTexture* environment) {
    // Replaces all three together, so a map passed as null is cleared, not kept from the previous
    // call.
    sharedMaps() = {sky, background, environment};
}
BaseTexture* BaseObjekt::getSkyMap() { return sharedMaps().sky; }
BaseTexture* BaseObjekt::getBackgroundMap() { return sharedMaps().background; }
BaseTexture* BaseObjekt::getEnvironmentMap() { return sharedMaps().environment; }

}  // namespace Orvo
