/*
 * Holds the settings of a deferred light, read from a node, copied or set by the factory methods,
 * and tracks when its shadow maps are stale. One shadow quality level is shared by all lights and
 * picks the entry of their per-level tables; changing it emits a signal on which every light drops
 * its maps. Positions and directions are stored relative to the attach point, if there is one, and
 * turned into world space on request. A combination light owns sub-lights and passes its attach
 * point on to them.
 */
#include "engine/render/deferred_light.h"

#include <cfloat>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/attach_point.h"
#include "platform/gfx/texture.h"
#include "platform/math/matrix.h"
#include "platform/os/test_reset.h"

namespace Orvo {

using platform::math::Vector3;

namespace {

void logLightWarning(const std::wstring& text) { logMessage(LOG_PRIORITY_NOTICE, LOG_KIND_WARNING, text); }

// A static inside a function is set up at its first use, so a light created during static
// initialisation already finds level 3.
int32_t& lightQualitySlot() {
    static int32_t quality = 3;
    return quality;
}

}  // namespace

// Writes the level directly, so a reset emits no quality signal.
ORVO_REGISTER_TEST_RESET(EngineState, [] { lightQualitySlot() = 3; })

namespace {

// Fills the first values of target from blank-separated floats; fewer
// values leave the rest.
template <size_t N>
void readLightFloats(const std::wstring& text, std::array<float, N>& target, size_t first = 0) {
    // The parameter first skips leading items: with first = 1, "1 10 20" puts 10 into target[0]
    // and 20 into target[1]. Surplus items are ignored.
    const std::vector<std::wstring> items = splitAtBlanks(text);
    for (size_t i = first; i < items.size() && i - first < N; ++i)
        target[i - first] = float(XMLProperty(items[i]).getDouble());
}

void readLightVector(const XMLNode& node, const wchar_t* key, Vector3& target) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    // Starts from the current vector, so an attribute "5" changes x and keeps y and z.
    std::array<float, 3> values{target.x, target.y, target.z};
    readLightFloats(attribute->copyValue(), values);
    target = Vector3(values[0], values[1], values[2]);
}

// One value fills every quality level; four values give one per level;
// other counts leave the table. True when the table was set.
template <class Convert>
bool readLightQualityTable(const XMLNode& node, const wchar_t* key, std::array<int32_t, 4>& table, Convert convert) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return false;
    const std::vector<std::wstring> items = splitAtBlanks(attribute->copyValue());
    // The result tells the caller whether to mark the shadows dirty, so a refused count, zero
    // included, must not report true.
    if (items.size() == 1) {
        table.fill(convert(items[0]));
    } else if (items.size() == 4) {
        for (size_t i = 0; i < 4; ++i) table[i] = convert(items[i]);
    } else {
        logLightWarning(L"Light " + node.describeSource() + L": " + key + L" needs one or four values, not " +
                        std::to_wstring(items.size()) + L"; kept as it was");
        return false;
    }
    return true;
}

}  // namespace

// An unknown word gives 0, which readNode takes as a sign to keep the type it has.
int32_t DeferredLight::typeFromWord(const std::wstring& word) {
    if (word == L"POINT") return POINT;
    if (word == L"DIR") return DIRECTIONAL;
    if (word == L"SPOT") return SPOT;
    if (word == L"COMBINATION") return COMBINATION;
    return 0;
}

int32_t DeferredLight::shadowTypeFromWord(const std::wstring& word) {
    if (word == L"STATIC") return SHADOW_STATIC;
    if (word == L"TIMED") return SHADOW_TIMED;
    if (word == L"DYNAMIC") return SHADOW_DYNAMIC;
    return SHADOW_NONE;
}

// Alpha is the top byte of the input but the last component of the result: 0xFF804000 becomes red
// 0.502, green 0.251, blue 0 and alpha 1.
DeferredLight::Color DeferredLight::colorFromArgb(uint32_t argb) {
    return {float((argb >> 16) & 0xFFu) / 255.0f, float((argb >> 8) & 0xFFu) / 255.0f, float(argb & 0xFFu) / 255.0f,
            float(argb >> 24) / 255.0f};
}

sigslot::signal2<const int32_t&, const int32_t&>& DeferredLight::shadowQualityChanged() {
    static sigslot::signal2<const int32_t&, const int32_t&> signal;
    return signal;
}

void DeferredLight::setShadowQuality(int32_t quality) {
    // The level indexes four-entry tables without a further check, so a value outside the range
    // has to be stopped here.
    if (quality < 0 || quality >= QUALITY_COUNT) {
        logLightWarning(L"Light shadow quality " + std::to_wstring(quality) + L" is outside 0..3; kept " +
                        std::to_wstring(lightQualitySlot()));
        return;
    }
    const int32_t old = lightQualitySlot();
    // Stored before the signal goes out, so a handler that asks for the quality gets the new
    // level. Setting the same level again emits nothing, and the lights keep their maps.
    lightQualitySlot() = quality;
    if (quality != old) shadowQualityChanged().emit(quality, old);
}

int32_t DeferredLight::getShadowQuality() { return lightQualitySlot(); }

DeferredLight::DeferredLight(XMLNode& node) : SceneLight(node) {
    // Filled before the node is read: distances the node does not list stay at FLT_MAX, further
    // away than anything in a scene.
    shadowDegradeDistances.fill(FLT_MAX);
    fadingDistances.fill(FLT_MAX);
    readNode(node);
    connectSignals();
}

DeferredLight::DeferredLight(const std::wstring& name, int32_t typeValue) : SceneLight(name), type(typeValue) {
    shadowDegradeDistances.fill(FLT_MAX);
    fadingDistances.fill(FLT_MAX);
    connectSignals();
}

// Shadow maps and the attach point are not among the copied members. The copy is marked dirty
// because it has to get maps of its own.
DeferredLight::DeferredLight(const DeferredLight& other)
    : SceneLight(other),
      type(other.type),
      position(other.position),
      direction(other.direction),
      theta(other.theta),
      radius(other.radius),
      intensity(other.intensity),
      color(other.color),
      ambientColor(other.ambientColor),
      skylight(other.skylight),
      falloffRadius(other.falloffRadius),
      falloffTheta(other.falloffTheta),
      shadowTypes(other.shadowTypes),
      shadowMapSizes(other.shadowMapSizes),
      shadowDegrade(other.shadowDegrade),
      shadowDegradeDistances(other.shadowDegradeDistances),
      intensityFading(other.intensityFading),
      fadingDistances(other.fadingDistances),
      canUseSoftShadows(other.canUseSoftShadows),
      shadowDensity(other.shadowDensity),
      shadowDirty(true),
      pssmLevels(other.pssmLevels),
      pssmLambda(other.pssmLambda),
      specularMultiplier(other.specularMultiplier) {
    // Sub-lights are cloned, not shared, so changing the copy's sub-lights leaves the original's
    // alone. The new list adopts the reference each clone comes with.
    for (const DeferredLight* sub : other.subLights)
        if (sub) subLights.push_back(Ref<DeferredLight>::adopt(sub->clone()));
    connectSignals();
}

DeferredLight::~DeferredLight() {
    // Comes first, while the sub-lights are still listed, so that they are detached as well and
    // the point keeps no connection to this light.
    setAttachPoint(nullptr);
    releaseShadowMaps();
    subLights.clear();
}

DeferredLight* DeferredLight::clone() const { return new DeferredLight(*this); }

// Disconnecting before connecting leaves one connection per signal even if one was there already,
// so a handler runs once per event.
void DeferredLight::connectSignals() {
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.disconnect(this);
        d3d->onDeviceLost.connect(this, &DeferredLight::releaseShadowMaps);
    }
    shadowQualityChanged().disconnect(this);
    shadowQualityChanged().connect(this, &DeferredLight::onShadowQualityChanged);
}

void DeferredLight::readNode(XMLNode& node) {
    if (const XMLAttribute* a = node.findAttribute(L"TYPE")) {
        const int32_t word = typeFromWord(a->copyValue());
        // An unknown word keeps the type. Children are read only for a combination, and since each
        // child runs this same constructor, combinations can be nested.
        if (word != 0) type = word;
        if (type == COMBINATION) {
            const uint32_t count = node.countChildren(L"LIGHT");
            for (uint32_t i = 0; i < count; ++i)
                if (XMLNode* child = node.getChild(L"LIGHT", int32_t(i)))
                    subLights.push_back(makeRef<DeferredLight>(*child));
        }
    }
    readLightVector(node, L"POSITION", position);
    readLightVector(node, L"DIRECTION", direction);
    if (readLightQualityTable(node, L"SHADOW_TYPE", shadowTypes, shadowTypeFromWord)) shadowDirty = true;
    if (const XMLAttribute* a = node.findAttribute(L"SHADOW_DENSITY")) readLightFloats(a->copyValue(), shadowDensity);
    // The first value is the switch and the rest are distances: "1 10 20" turns degrading on with
    // 10 and 20 as the first two. INTENSITY_FADING is read in the same way.
    if (const XMLAttribute* a = node.findAttribute(L"SHADOW_DEGRADE")) {
        const std::vector<std::wstring> items = splitAtBlanks(a->copyValue());
        if (!items.empty()) shadowDegrade = XMLProperty(items[0]).getInt() != 0;
        readLightFloats(a->copyValue(), shadowDegradeDistances, 1);
    }
    if (const XMLAttribute* a = node.findAttribute(L"INTENSITY_FADING")) {
        const std::vector<std::wstring> items = splitAtBlanks(a->copyValue());
        if (!items.empty()) intensityFading = XMLProperty(items[0]).getInt() != 0;
        readLightFloats(a->copyValue(), fadingDistances, 1);
    }
    // New sizes make existing maps stale, so the flag is raised, but only when the table was
    // really set.
    if (readLightQualityTable(node, L"SHADOWMAPSIZE", shadowMapSizes,
                              [](const std::wstring& item) { return XMLProperty(item).getInt(); }))
        shadowDirty = true;
    if (const XMLAttribute* a = node.findAttribute(L"CAN_USE_SOFTSHADOWS")) canUseSoftShadows = a->getInt() != 0;
    if (const XMLAttribute* a = node.findAttribute(L"PSSM_LEVELS")) pssmLevels = a->getInt();
    if (const XMLAttribute* a = node.findAttribute(L"PSSM_LAMBDA")) pssmLambda = a->getFloat();
    if (const XMLAttribute* a = node.findAttribute(L"COLOR")) color = colorFromArgb(a->getHex());
    if (const XMLAttribute* a = node.findAttribute(L"AMIBENT_COLOR")) ambientColor = colorFromArgb(a->getHex());
    if (const XMLAttribute* a = node.findAttribute(L"RADIUS")) radius = a->getFloat();
    if (const XMLAttribute* a = node.findAttribute(L"FALLOFF_RADIUS")) falloffRadius = a->getFloat();
    if (const XMLAttribute* a = node.findAttribute(L"THETA")) theta = a->getFloat();
    if (const XMLAttribute* a = node.findAttribute(L"FALLOFF_THETA")) falloffTheta = a->getFloat();
    if (const XMLAttribute* a = node.findAttribute(L"INTENSITY")) intensity = a->getFloat();
    if (const XMLAttribute* a = node.findAttribute(L"SKYLIGHT")) skylight = a->getInt() != 0;
    if (const XMLAttribute* a = node.findAttribute(L"SPECULAR_MULTIPLIER")) {
        const std::vector<std::wstring> items = splitAtBlanks(a->copyValue());
        // One value fills the whole array and a second replaces entry 1: "2" sets every entry to
        // 2, "2 5" sets entry 0 to 2 and entry 1 to 5.
        if (!items.empty()) specularMultiplier.fill(float(XMLProperty(items[0]).getDouble()));
        if (items.size() > 1) specularMultiplier[1] = float(XMLProperty(items[1]).getDouble());
    }
    // A negative range or a PSSM level count below one would make the
    // lighting step divide by zero or loop no times; they are refused.
    if (radius < 0.0f) {
        logLightWarning(L"Light " + getName() + L": RADIUS " + std::to_wstring(radius) + L" is negative; 1 is used");
        radius = 1.0f;
    }
    if (pssmLevels < 1) {
        logLightWarning(L"Light " + getName() + L": PSSM_LEVELS " + std::to_wstring(pssmLevels) +
                        L" is below 1; 1 is used");
        pssmLevels = 1;
    }
}

void DeferredLight::setAttachPoint(AttachPoint* point) {
    // The old point is disconnected before the pointer changes; otherwise it could still signal a
    // light that has moved on.
    if (attachPoint) attachPoint->destroyed.disconnect(this);
    attachPoint = point;
    if (attachPoint) attachPoint->destroyed.connect(this, &DeferredLight::onAttachPointDestroyed);
    // Sub-lights get the same point, so their positions are relative to it and not to the position
    // of the combination.
    for (DeferredLight* sub : subLights)
        if (sub) sub->setAttachPoint(point);
}

void DeferredLight::onAttachPointDestroyed(NamedObject* object) {
    // Clears the pointer before a later world position would read a matrix from a destroyed point.
    // Sub-lights have their own connection and clear theirs.
    if (object && object == attachPoint) attachPoint = nullptr;
}

// The new light's first reference passes to the caller, as with clone(). What the parameters do
// not cover, such as the shadow tables, stays at its defaults, and this holds for the other two
// factories too.
DeferredLight* DeferredLight::createPointLight(const std::wstring& name, const Color& colorValue,
                                               const Vector3& positionValue, float radiusValue, float intensityValue) {
    auto* light = new DeferredLight(name, POINT);
    light->color = colorValue;
    light->position = positionValue;
    light->radius = radiusValue;
    light->intensity = intensityValue;
    return light;
}

DeferredLight* DeferredLight::createDirectionalLight(const std::wstring& name, const Color& colorValue,
                                                     const Vector3& directionValue, float intensityValue) {
    auto* light = new DeferredLight(name, DIRECTIONAL);
    light->color = colorValue;
    light->direction = directionValue;
    light->intensity = intensityValue;
    return light;
}

DeferredLight* DeferredLight::createSpotLight(const std::wstring& name, const Color& colorValue,
                                              const Vector3& positionValue, const Vector3& directionValue,
                                              float radiusValue, float thetaValue, float intensityValue) {
    auto* light = new DeferredLight(name, SPOT);
    light->color = colorValue;
    light->position = positionValue;
    light->direction = directionValue;
    light->radius = radiusValue;
    light->theta = thetaValue;
    light->intensity = intensityValue;
    return light;
}

// Serves device loss as well as quality changes. Maps and lists are emptied together, and the
// dirty flag asks for them to be rendered again.
void DeferredLight::releaseShadowMaps() {
    for (auto& map : shadowMaps) map.reset();
    shadowMapList.clear();
    shadowSplitList.clear();
    shadowDirty = true;
}

// The new level can select another shadow type and map size, so maps made for the old one are of
// no further use.
void DeferredLight::onShadowQualityChanged(const int32_t&, const int32_t&) {
    releaseShadowMaps();
    shadowDirty = true;
}

Vector3 DeferredLight::worldPosition() const {
    if (!attachPoint) return position;
    // A position takes the matrix's translation along: with a point moved by (10, 0, 0), (1, 0, 0)
    // becomes (11, 0, 0).
    return platform::math::vec3TransformCoord(position, attachPoint->getWorldMatrix());
}

Vector3 DeferredLight::worldDirection() const {
    if (!attachPoint) return direction;
    // A direction is only rotated and scaled, not moved. The result is not normalised, so a
    // scaling attach point changes its length.
    return platform::math::vec3TransformNormal(direction, attachPoint->getWorldMatrix());
}

// The index is within the table because setShadowQuality lets only 0 to 3 through. The value
// follows the shared level at once, without being stored per light.
int32_t DeferredLight::currentShadowType() const { return shadowTypes[size_t(getShadowQuality())]; }
int32_t DeferredLight::currentShadowMapSize() const { return shadowMapSizes[size_t(getShadowQuality())]; }

}  // namespace Orvo
