/*
 * Builds post effects from XML by their TYPE word and works out the parameter slots (floatParams,
 * vectorParams, matrixParams) that the special kinds need beyond PostEffect. The base constructor
 * runs first, and a kind then rescales, derives or adds its own values. Mask settings go into the
 * slots once, at construction; depth of field, weather, motion blur and god rays refill theirs
 * from the camera in setCameraParams, which has to run before a draw that uses them. God rays also
 * need update, which blends their sun phase values beforehand. A group owns child effects,
 * possibly groups again, and hands calls on to them.
 */
#include "engine/render/post_effect_kinds.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/xml_node.h"
#include "engine/render/post_effect_chain.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/sun_light_system.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/os/numbers.h"

namespace Orvo {
namespace {

constexpr float kKindsPi = 3.14159265358979f;

// Reads "COLOR", "EXTRA", "ORIGINAL", "ACTUAL" into target; other words
// leave it.
bool maskSourceFromWord(const std::wstring& word, int32_t& target) {
    // The words are compared whole and case-sensitively, so "color" matches nothing.
    const std::pair<const wchar_t*, int32_t> words[] = {{L"COLOR", PE_Mask::COLOR},
                                                        {L"EXTRA", PE_Mask::EXTRA},
                                                        {L"ORIGINAL", PE_Mask::ORIGINAL},
                                                        {L"ACTUAL", PE_Mask::ACTUAL}};
    for (const auto& [text, value] : words)
        if (word == text) {
            target = value;
            return true;
        }
    // False tells the caller that target is unchanged, so a misspelt word keeps the default
    // source.
    return false;
}

// Unpacks ARGB into x = red, y = green, z = blue, w = alpha, each 0 to 1. For example 0x80FF0000
// gives (1, 0, 0, 0.502), since 128 / 255 is 0.502.
platform::math::Vector4 maskColourVector(uint32_t argb) {
    return {float((argb >> 16) & 0xFFu) / 255.0f, float((argb >> 8) & 0xFFu) / 255.0f, float(argb & 0xFFu) / 255.0f,
            float(argb >> 24) / 255.0f};
}

// Null while there is no engine or no scene graph; PE_Godrays::update and setCameraParams both
// handle that.
SunLightSystem* godraySceneSun() {
    if (!OrvoEngine::hasInstance()) return nullptr;
    SceneGraph* graph = OrvoEngine::getInstance()->getSceneGraph();
    return graph ? &graph->getSunLightSystem() : nullptr;
}

}  // namespace

// A missing or unknown TYPE gives a plain PostEffect, so the result is not null. The caller takes
// over the new object, as the group constructor does with Ref::adopt. A COMBINATION node leads
// back here for its POSTEFFECT children, so groups nest to any depth. A new kind needs its word in
// this list.
PostEffect* createPostEffect(XMLNode& node, PostEffectRenderer* chain, PostEffectGBuffer* deferredRenderer) {
    const XMLAttribute* type = node.findAttribute(L"TYPE");
    const std::wstring word = type ? type->copyValue() : std::wstring();
    if (word == L"DOF_COMBINE") return new PE_DOFCombine(node, chain, deferredRenderer);
    if (word == L"COMBINATION") return new PE_Combiniation(node, chain, deferredRenderer);
    if (word == L"MASK") return new PE_Mask(node, chain, deferredRenderer);
    if (word == L"MOTION_BLUR") return new PE_MotionBlur(node, chain, deferredRenderer);
    if (word == L"WEATHER") return new PE_Weather(node, chain, deferredRenderer);
    if (word == L"GODRAYS") return new PE_Godrays(node, chain, deferredRenderer);
    return new PostEffect(node, chain, deferredRenderer);
}

// Depth of field.

PE_DOFCombine::PE_DOFCombine(XMLNode& node, PostEffectRenderer* chainValue, PostEffectGBuffer* deferredValue)
    : PostEffect(node, chainValue, deferredValue) {
    // Without a FOCAL child the members keep their defaults.
    if (const XMLNode* focal = node.getChild(L"FOCAL")) {
        readAttribute(*focal, L"FOCAL_DIST", focalDistance);
        readAttribute(*focal, L"FOCAL_LENGTH", focalLength);
        readAttribute(*focal, L"MAX_BLUR", maxBlur);
        readAttributeFlag(*focal, L"USE_CAMERA_PARAMS", useCameraParams);
    }
}

// Float parameters 0 to 3 go to members and not to floatParams, because setCameraParams derives
// the slots from those members and would overwrite a value written there directly. The change
// shows after the next setCameraParams.
bool PE_DOFCombine::setFloatParam(const std::wstring& name, float value) {
    const PostEffectMapping* mapping = mappingOf(name);
    if (mapping && mapping->kind == PE_FLOAT && mapping->paramIndex <= 3) {
        switch (mapping->paramIndex) {
        case 0: maxBlur = value; break;
        case 1: focalDistance = value; break;
        case 2: focalLength = value; break;
        // The flag travels as a float: above 0 means on, 0 or less means off.
        default: useCameraParams = value > 0.0f; break;
        }
        return true;
    }
    return PostEffect::setFloatParam(name, value);
}

void PE_DOFCombine::setCameraParams(Camera* camera) {
    if (!camera) return;
    double nearValue = 0.0, farValue = 0.0;
    camera->getNearFar(nearValue, farValue);
    const float range = float(farValue - nearValue);
    // The camera's value counts only if this effect asks for it and the camera itself uses one;
    // otherwise the effect's own distance stands. Length is chosen separately by the same rule, so
    // one may come from the camera and the other from here.
    const float distance =
        useCameraParams && camera->usesFocalDistance() ? float(camera->getFocalDistance()) : focalDistance;
    const float length = useCameraParams && camera->usesFocalLength() ? camera->getFocalLength() : focalLength;
    // A camera without depth range or a focal length of 0 gives no ratio.
    floatParams[0] = range != 0.0f ? distance / range : 0.0f;
    vectorParams[0].x = maxBlur;
    vectorParams[0].y = length != 0.0f ? range / length : 0.0f;
}

// Group.

PE_Combiniation::PE_Combiniation(XMLNode& node, PostEffectRenderer* chainValue, PostEffectGBuffer* deferredValue)
    : PostEffect(node, chainValue, deferredValue) {
    // Children keep their XML order, which is also the order in which render draws them.
    for (int32_t i = 0; XMLNode* child = node.getChild(L"POSTEFFECT", i); ++i)
        if (PostEffect* effect = createPostEffect(*child, chainValue, deferredValue))
            children.push_back(Ref<PostEffect>::adopt(effect));
    // Pushes the group's priority down to the children, replacing what they had. The qualified
    // name makes plain that no override in a derived class is reached from a constructor. It must
    // follow the loop, or there would be no children to set.
    PE_Combiniation::setSkipPriority(skipPriority);
}

// Clones each child instead of copying the Refs, so changing a parameter in the copy leaves the
// original group alone.
PE_Combiniation::PE_Combiniation(const PE_Combiniation& other) : PostEffect(other) {
    for (const PostEffect* child : other.children) children.push_back(Ref<PostEffect>::adopt(child->clone()));
}

PE_Combiniation::~PE_Combiniation() = default;

PostEffect* PE_Combiniation::clone() const { return new PE_Combiniation(*this); }

// The child call stands left of ||, so it runs even when any is already true; swapped, the loop
// would stop attaching after the first success. The group itself is not attached here. An empty
// group returns false.
bool PE_Combiniation::attachToChain() {
    bool any = false;
    for (PostEffect* child : children) any = child->attachToChain() || any;
    return any;
}

// Uses the same operand order as attachToChain, so that every child is detached and not just the
// first.
bool PE_Combiniation::detachFromChain() {
    bool any = false;
    for (PostEffect* child : children) any = child->detachFromChain() || any;
    return any;
}

void PE_Combiniation::render(Camera* camera) {
    // A level equal to the priority still draws: priority 2 draws at levels 0 to 2 and is skipped
    // from 3 on.
    if (!enabled || skipLevel > skipPriority) return;
    D3DInterface* d3d = D3DInterface::peekInstance();
    platform::gfx::Device* device = d3d ? d3d->getDevice() : nullptr;
    // Asked once and kept, so beginEvent and endEvent stay paired whatever the children do in
    // between.
    const bool marks = device && device->markersEnabled();
    if (marks) device->beginEvent(0xFF000080u, getName());
    for (PostEffect* child : children) child->render(camera);
    if (marks) device->endEvent();
}

void PE_Combiniation::loadEffect() {
    for (PostEffect* child : children) child->loadEffect();
}

// All children get the same reference, so a child that changes seconds changes it for those after
// it.
void PE_Combiniation::update(double& seconds) {
    for (PostEffect* child : children) child->update(seconds);
}

void PE_Combiniation::onTargetSizeChanged() {
    for (PostEffect* child : children) child->onTargetSizeChanged();
}

// Searches depth first, the group before its children. Among equal names the first in XML order
// wins, and a group hides a child that shares its name.
PostEffect* PE_Combiniation::findEffect(const std::wstring& name) {
    if (name == getName()) return this;
    for (PostEffect* child : children)
        if (PostEffect* found = child->findEffect(name)) return found;
    return nullptr;
}

// Overwrites the children's individual priorities; they are not remembered.
void PE_Combiniation::setSkipPriority(uint32_t value) {
    skipPriority = value;
    for (PostEffect* child : children) child->setSkipPriority(value);
}

void PE_Combiniation::setSkipLevel(uint32_t value) {
    skipLevel = value;
    for (PostEffect* child : children) child->setSkipLevel(value);
}

// Children are switched along with the group, so switching a group on also enables a child that
// had been disabled singly.
void PE_Combiniation::setEnabled(bool value) {
    enabled = value;
    for (PostEffect* child : children) child->setEnabled(value);
}

void PE_Combiniation::setDeferred(bool value) {
    for (PostEffect* child : children) child->setDeferred(value);
}

// One child that is not renderable makes the whole group so; an empty group counts as renderable.
bool PE_Combiniation::isRenderable() const {
    return std::all_of(children.begin(), children.end(), [](const PostEffect* child) { return child->isRenderable(); });
}

// Mask.

PE_Mask::PE_Mask(XMLNode& node, PostEffectRenderer* chainValue, PostEffectGBuffer* deferredValue)
    : PostEffect(node, chainValue, deferredValue) {
    // -1 is the starting value of all four overwrite entries and stands even without MASK_PARAMS,
    // so it is set before the early return.
    vectorParams[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    const XMLNode* params = node.getChild(L"MASK_PARAMS");
    if (!params) return;
    // Slot layout: vectorParams 0 to 2 hold the colours, 3 the modifier switches and 4 the alpha
    // overwrites; floatParams 0 to 2 hold the image sources and 3 the alpha blend switch.
    const std::pair<const wchar_t*, size_t> colours[] = {{L"SRC_COLOR", 0}, {L"DST_COLOR", 1}, {L"MASK_COLOR", 2}};
    for (const auto& [key, index] : colours)
        if (const XMLAttribute* a = params->findAttribute(key)) vectorParams[index] = maskColourVector(a->getHex());
    readAttribute(*params, L"SRC_ALPHA_OVERWRITE", vectorParams[4].x);
    readAttribute(*params, L"DST_ALPHA_OVERWRITE", vectorParams[4].y);
    readAttribute(*params, L"MASK_ALPHA_OVERWRITE", vectorParams[4].z);
    bool onlyMaskAlpha = false;
    // Written only when the attribute was read, so its absence keeps the -1 from above, the same
    // value as true.
    if (readAttributeFlag(*params, L"USE_ONLY_MASK_ALPHA", onlyMaskAlpha))
        vectorParams[4].w = onlyMaskAlpha ? -1.0f : 1.0f;
    const std::pair<const wchar_t*, std::pair<int32_t*, size_t>> sources[] = {
        {L"SRC", {&srcSource, 0}}, {L"DST", {&dstSource, 1}}, {L"MASK", {&maskSource, 2}}};
    // The member and its float slot change together, and only for a known word.
    for (const auto& [key, target] : sources)
        if (const XMLAttribute* a = params->findAttribute(key))
            if (maskSourceFromWord(a->copyValue(), *target.first)) floatParams[target.second] = float(*target.first);
    if (const XMLAttribute* modifiers = params->findAttribute(L"MODIFIERS")) {
        // Words apply from left to right and the last of a pair wins: "INV_SRC SRC" ends with the
        // source not inverted. SWAP has no opposite word.
        for (const std::wstring& word : splitAtBlanks(modifiers->copyValue())) {
            if (word == L"INV_SRC" || word == L"SRC") {
                invertSrc = word == L"INV_SRC";
                vectorParams[3].x = invertSrc ? 1.0f : 0.0f;
            } else if (word == L"INV_DST" || word == L"DST") {
                invertDst = word == L"INV_DST";
                vectorParams[3].y = invertDst ? 1.0f : 0.0f;
            } else if (word == L"INV_MASK" || word == L"MASK") {
                invertMask = word == L"INV_MASK";
                vectorParams[3].z = invertMask ? 1.0f : 0.0f;
            } else if (word == L"SWAP") {
                swap = true;
                vectorParams[3].w = 1.0f;
            } else if (word == L"ALPHABLEND" || word == L"NO_ALPHABLEND") {
                alphaBlend = word == L"ALPHABLEND";
                floatParams[3] = alphaBlend ? 1.0f : 0.0f;
            }
        }
    }
}

// Motion blur.

float PE_MotionBlur::widthUnit() {
    const D3DInterface* d3d = D3DInterface::peekInstance();
    const uint32_t width = d3d ? d3d->getWidth() : 0;
    // Before a display mode exists there is no width to divide by.
    return 20.0f * float(std::max<uint32_t>(width, 1));
}

PE_MotionBlur::PE_MotionBlur(XMLNode& node, PostEffectRenderer* chainValue, PostEffectGBuffer* deferredValue)
    : PostEffect(node, chainValue, deferredValue) {
    // The base constructor has filled the floats in user units; dividing here brings them to the
    // stored scale that setFloatByIndex and getFloatByIndex assume. Going through the setter as
    // well would divide twice.
    setMatrices = true;
    floatParams[0] /= 20.0f;
    floatParams[1] /= widthUnit();
}

// Takes user units and stores the scaled value: 10 at index 0 is kept as 0.5. Other indices pass
// unscaled.
void PE_MotionBlur::setFloatByIndex(float value, int32_t index) {
    if (index == 0)
        value /= 20.0f;
    else if (index == 1)
        value /= widthUnit();
    PostEffect::setFloatByIndex(value, index);
}

// Undoes the scaling of setFloatByIndex, so callers see user units again: a stored 0.5 at index 0
// reads as 10. A factor changed in one must be changed in the other.
float PE_MotionBlur::getFloatByIndex(int32_t index) const {
    const float value = PostEffect::getFloatByIndex(index);
    if (index == 0) return value * 20.0f;
    if (index == 1) return value * widthUnit();
    return value;
}

// Goes through setFloatByIndex so that access by name and by index scale alike.
bool PE_MotionBlur::setFloatParam(const std::wstring& name, float value) {
    const PostEffectMapping* mapping = mappingOf(name);
    if (mapping && mapping->kind == PE_FLOAT) {
        setFloatByIndex(value, mapping->paramIndex);
        return true;
    }
    return PostEffect::setFloatParam(name, value);
}

float PE_MotionBlur::getFloatParam(const std::wstring& name) const {
    const PostEffectMapping* mapping = mappingOf(name);
    if (mapping && mapping->kind == PE_FLOAT) return getFloatByIndex(mapping->paramIndex);
    return PostEffect::getFloatParam(name);
}

void PE_MotionBlur::setCameraParams(Camera* camera) {
    if (!camera) return;
    platform::math::Matrix inverse;
    // A view-projection that cannot be inverted leaves the previous inverse in place.
    if (platform::math::matrixInverse(camera->getViewProjection(), inverse)) matrixParams[0] = inverse;
}

// Keeps this camera's matrix for the next draw, where slot 0 holds the inverse of the new view and
// slot 1 still the old view. Storing it before the draw would make both describe the same view and
// remove the motion between them.
void PE_MotionBlur::afterRender(Camera* camera) {
    if (camera) matrixParams[1] = camera->getViewProjection();
}

// Weather.

PE_Weather::PE_Weather(XMLNode& node, PostEffectRenderer* chainValue, PostEffectGBuffer* deferredValue)
    : PostEffect(node, chainValue, deferredValue) {
    setMatrices = true;
    // The values from the base constructor are kept as bases because setCameraParams overwrites
    // both slots; blending from the slots themselves would drift with each call.
    stretchBase = vectorParams[2].y;
    alphaBase = vectorParams[0].w;
    float stretch = 2.0f, alpha = 0.25f;
    if (const XMLNode* params = node.getChild(L"WEATHER_PARAMS")) {
        if (const XMLAttribute* a = params->findAttribute(L"POSITION_CHANGE_MULTIPLIKATOR")) {
            const std::vector<std::wstring> words = splitAtBlanks(a->copyValue());
            float* factors[3] = {&positionFactor.x, &positionFactor.y, &positionFactor.z};
            // Up to three factors for x, y and z; missing ones keep their defaults and further
            // words are ignored.
            for (size_t i = 0; i < words.size() && i < 3; ++i) *factors[i] = float(platform::os::parseDouble(words[i]));
        }
        readAttribute(*params, L"STRETCH_MULTIPLIKATOR", stretch);
        readAttribute(*params, L"ALPHA_MULTIPLIKATOR", alpha);
    }
    // The multipliers scale the bases: a base stretch of 3 with the default 2 gives a maximum of
    // 6.
    stretchMax = stretch * stretchBase;
    alphaMax = alpha * alphaBase;
}

// Angle of (x, z) in radians, from -pi/2 to 3pi/2. atan alone cannot tell opposite directions
// apart, so pi is added for negative x: (-1, 1) gives -pi/4 + pi = 3pi/4. x = 0 is handled apart
// to avoid the division, and (0, 0) counts as pi/2.
float PE_Weather::heading(float x, float z) {
    if (x < 0.0f) return std::atan(z / x) + kKindsPi;
    if (x == 0.0f) return z < 0.0f ? 4.71239f : 1.5708f;
    return std::atan(z / x);
}

void PE_Weather::setCameraParams(Camera* camera) {
    if (!camera) return;
    const platform::math::Vector3 eye = camera->getEyePosition();
    const platform::math::Vector3 look = camera->getLookAt();
    // Dropping the height leaves only the compass direction, so pitch does not enter the rotation.
    const platform::math::Vector3 flat =
        platform::math::vec3Normalize(platform::math::Vector3{look.x - eye.x, 0.0f, look.z - eye.z});
    setMatrixByIndex(platform::math::matrixRotationY(-heading(flat.x, flat.z)), 0);
    // 0 for a level view, 1 straight up or down. It blends from base to maximum: stretch 3 to 6 at
    // t = 0.5 gives 4.5.
    const float t = std::fabs(platform::math::vec3Normalize(look - eye).y);
    vectorParams[2].y = stretchBase + (stretchMax - stretchBase) * t;
    vectorParams[0].w = alphaBase + (alphaMax - alphaBase) * t;
    setVectorByIndex({eye.x * positionFactor.x, eye.y * positionFactor.y, eye.z * positionFactor.z, 0.0f}, 3);
}

// God rays.

void GodrayParam::readValues(const std::wstring& text) {
    const std::vector<std::wstring> words = splitAtBlanks(text);
    for (size_t i = 0; i < words.size() && i < 4; ++i) {
        const float value = float(platform::os::parseDouble(words[i]));
        for (size_t phase = i; phase < 4; ++phase) phaseValues[phase] = value;
    }
}

PE_Godrays::PE_Godrays(XMLNode& node, PostEffectRenderer* chainValue, PostEffectGBuffer* deferredValue)
    : PostEffect(node, chainValue, deferredValue) {
    const XMLNode* params = node.getChild(L"GODRAY_PARAMS");
    if (!params) return;
    readAttributeFlag(*params, L"USE_INTERPOLATION", useInterpolation);
    // With interpolation the factor multiplies the blended phase value, so 1 passes it through
    // unchanged until setFloatParam sets another.
    if (useInterpolation) strength.factor = linStrength.factor = expStrength.factor = length.factor = 1.0f;
    const std::pair<const wchar_t*, GodrayParam*> keys[] = {{L"STRENGTH", &strength},
                                                            {L"LIN_STRENGTH", &linStrength},
                                                            {L"EXP_STRENGTH", &expStrength},
                                                            {L"LENGTH", &length}};
    for (const auto& [key, param] : keys)
        if (const XMLAttribute* a = params->findAttribute(key)) param->readValues(a->copyValue());
}

GodrayParam* PE_Godrays::paramAt(int32_t index) {
    switch (index) {
    case 0: return &strength;
    case 1: return &linStrength;
    case 2: return &expStrength;
    case 3: return &length;
    default: return nullptr;
    }
}

// The cast only shares the switch of the other overload; nothing is written, and the result is
// const again.
const GodrayParam* PE_Godrays::paramAt(int32_t index) const { return const_cast<PE_Godrays*>(this)->paramAt(index); }

// A sun set on the effect takes precedence over the scene's.
SunLightSystem* PE_Godrays::currentSun() const { return sun ? sun : godraySceneSun(); }

void PE_Godrays::update(double& seconds) {
    (void)seconds;
    SunLightSystem* system = currentSun();
    // Without a sun the last blended values stay in use.
    if (!system) return;
    for (GodrayParam* param : {&strength, &linStrength, &expStrength, &length})
        param->current = system->lerpPhaseValue(param->phaseValues, false);
    currentColor = system->lerpPhaseVector(phaseColors, false);
}

// Sets the factor and not floatParams, since setCameraParams rewrites slots 0 to 3 from the
// factors.
bool PE_Godrays::setFloatParam(const std::wstring& name, float value) {
    const PostEffectMapping* mapping = mappingOf(name);
    if (mapping && mapping->kind == PE_FLOAT)
        if (GodrayParam* param = paramAt(mapping->paramIndex)) {
            param->factor = value;
            return true;
        }
    return PostEffect::setFloatParam(name, value);
}

bool PE_Godrays::setVectorParam(const std::wstring& name, const platform::math::Vector4& value) {
    const PostEffectMapping* mapping = mappingOf(name);
    // Relies on the vector kinds lying side by side in the enum, from PE_VECTOR to PE_VECTOR_W.
    if (!mapping || mapping->kind < PE_VECTOR || mapping->kind > PE_VECTOR_W) return false;
    setVectorByIndex(value, mapping->paramIndex);
    return true;
}

bool PE_Godrays::setMatrixParam(const std::wstring& name, const platform::math::Matrix& value) {
    const PostEffectMapping* mapping = mappingOf(name);
    if (mapping && mapping->kind == PE_MATRIX && mapping->paramIndex == 4) {
        setMatrixByIndex(value, 4);
        return true;
    }
    return PostEffect::setMatrixParam(name, value);
}

// For indices 0 to 3 the vector carries one parameter's four phase values, x being the first
// phase; index 4 is the colour used without interpolation.
void PE_Godrays::setVectorByIndex(const platform::math::Vector4& value, int32_t index) {
    if (GodrayParam* param = paramAt(index))
        param->phaseValues = {value.x, value.y, value.z, value.w};
    else if (index == 4)
        fixedColor = value;
    else
        PostEffect::setVectorByIndex(value, index);
}

void PE_Godrays::setMatrixByIndex(const platform::math::Matrix& value, int32_t index) {
    if (index != 4) {
        PostEffect::setMatrixByIndex(value, index);
        return;
    }
    // Each row is the colour of one sun phase, its columns being x, y, z and w.
    for (size_t row = 0; row < 4; ++row)
        phaseColors[row] = {value.m[row][0], value.m[row][1], value.m[row][2], value.m[row][3]};
}

float PE_Godrays::getFloatParam(const std::wstring& name) const {
    const PostEffectMapping* mapping = mappingOf(name);
    // -1 marks an unknown name; a factor of -1 reads the same.
    if (!mapping) return -1.0f;
    if (mapping->kind == PE_FLOAT)
        if (const GodrayParam* param = paramAt(mapping->paramIndex)) return param->factor;
    return PostEffect::getFloatParam(name);
}

platform::math::Vector4 PE_Godrays::getVectorByIndex(int32_t index) const {
    if (const GodrayParam* param = paramAt(index))
        return {param->phaseValues[0], param->phaseValues[1], param->phaseValues[2], param->phaseValues[3]};
    return PostEffect::getVectorByIndex(index);
}

void PE_Godrays::setCameraParams(Camera* camera) {
    if (!camera) return;
    SunLightSystem* system = currentSun();
    const platform::math::Vector3 light = system ? system->getLightDir() : platform::math::Vector3{0.0f, 0.0f, 0.0f};
    const platform::math::Vector3 eye = camera->getEyePosition();
    const platform::math::Vector3 view = platform::math::vec3Normalize(camera->getLookAt() - eye);
    // A point one light vector away from the eye projects to where the light's direction meets the
    // screen.
    const platform::math::Vector3 p = platform::math::vec3TransformCoord(eye + light, camera->getViewProjection());
    // Maps clip coordinates from -1..1 to texture coordinates 0..1, with y flipped because v runs
    // downwards: (0.5, 0.5) becomes (0.75, 0.25).
    vectorParams[0] = {0.5f * p.x + 0.5f, 1.0f - (0.5f * p.y + 0.5f), 0.0f, 0.0f};
    // Rounding can carry the cosine past 1, where acos has no answer.
    const float cosine = std::clamp(platform::math::vec3Dot(light, view), -1.0f, 1.0f);
    // Angle between light and view in degrees, 0 when looking along the light direction.
    floatParams[4] = std::acos(cosine) * 57.29578f;
    const GodrayParam* params[4] = {&strength, &linStrength, &expStrength, &length};
    for (size_t i = 0; i < 4; ++i)
        floatParams[i] = useInterpolation ? params[i]->factor * params[i]->current : params[i]->factor;
    vectorParams[4] = useInterpolation ? currentColor : fixedColor;
    const bool hdrPost = chain && (chain->getHdrFlags() & 4u);
    // Without half-float targets the colour is scaled to length 1 over all four components, so
    // none exceeds 1: (3, 4, 0, 0) becomes (0.6, 0.8, 0, 0). A missing chain is treated the same
    // way.
    if (!hdrPost) vectorParams[4] = platform::math::vec4Normalize(vectorParams[4]);
}

}  // namespace Orvo
