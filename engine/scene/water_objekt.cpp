/*
 * Fills the surface objects from their description nodes, keeps their clip planes in step with the
 * transform, and hands their values to the effect. Construction runs base first, so WATER_DATA is
 * applied over the member defaults and ICE_DATA over both. Each draw packs the current fields into
 * a WaterDrawValues, which drawWaterSurface receives together with the mesh. Saving goes through
 * writeWaterConfig for all three kinds, which differ in the TYPE they pass and, for ice, in an
 * added child.
 */
#include "engine/scene/water_objekt.h"

#include <algorithm>
#include <iterator>

#include "engine/core/xml_node.h"
#include "engine/resources/textures/base_texture.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/scene/scene_clock.h"
#include "engine/scene/scene_saving.h"
#include "platform/math/matrix.h"

namespace Orvo {

using platform::math::Vector3;

namespace {

// Up to count blank-separated decimals; each one given replaces its value.
void readFloats(const XMLNode& node, const wchar_t* key, float* target, std::size_t count) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    const std::vector<std::wstring> items = splitAtBlanks(attribute->copyValue());
    // With count 4, the list "0.5 0.6" changes the first two values and keeps the last two; a
    // fifth item would be ignored.
    for (std::size_t i = 0; i < items.size() && i < count; ++i) target[i] = float(XMLProperty(items[i]).getDouble());
}

void readHexColour(const XMLNode& node, const wchar_t* key, float* target) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) argbToColour(attribute->getHex(), target);
}

void readDecimal(const XMLNode& node, const wchar_t* key, float& target) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) target = float(attribute->getDouble());
}

void setType(XMLNode& node, const wchar_t* type) {
    if (XMLAttribute* attribute = node.findAttribute(L"TYPE"))
        attribute->setValue(std::wstring_view(type));
    else
        node.addAttribute(L"TYPE", type);
}

}  // namespace

WaterObjekt::WaterObjekt(XMLNode& node, ObjektManager* ownerManager) : MeshObjekt(node, ownerManager) {
    if (const XMLNode* data = node.getChild(L"WATER_DATA")) readWaterData(*data);
    // The signal reports later changes, so the planes are also computed once here, after
    // WATER_DATA has set the wave heights they depend on.
    changed.connect(this, &WaterObjekt::onTransformChanged);
    updatePlanes();
}

// The float forms come after the hexadecimal ones: a description with both
// keeps the hexadecimal value where the list gives no number.
void WaterObjekt::readWaterData(const XMLNode& data) {
    readHexColour(data, L"WATER_COLOR", waterColour);
    readDecimal(data, L"FRESNEL_FAKTOR", fresnelFactor);
    readFloats(data, L"WATER_COLOR_FLOAT", waterColour, 4);
    readHexColour(data, L"FOG_COLOR", fogColour);
    readFloats(data, L"FOG_COLOR_FLOAT", fogColour, 4);
    readDecimal(data, L"MAX_REFRACT_DEPTH", maxRefractDepth);
    readFloats(data, L"WATER_SPEED", waterSpeed, 2);
    readFloats(data, L"WATER_TILING", waterTiling, 2);
    readFloats(data, L"WAVE_TILING", waveTiling, 2);
    readFloats(data, L"WAVE_HEIGHT", waveHeight, 2);
}

// The planes are rebuilt, not copied, and the connection is made with the copy as its receiver. A
// field added to the class must be added to this list too, or a clone takes its in-class default.
// The wave time is carried over, so a clone continues at the same phase.
WaterObjekt::WaterObjekt(const WaterObjekt& other)
    : MeshObjekt(other),
      waterTime(other.waterTime),
      fresnelFactor(other.fresnelFactor),
      waterColour{other.waterColour[0], other.waterColour[1], other.waterColour[2], other.waterColour[3]},
      fogColour{other.fogColour[0], other.fogColour[1], other.fogColour[2], other.fogColour[3]},
      waterSpeed{other.waterSpeed[0], other.waterSpeed[1]},
      waterTiling{other.waterTiling[0], other.waterTiling[1]},
      waveTiling{other.waveTiling[0], other.waveTiling[1]},
      waveHeight{other.waveHeight[0], other.waveHeight[1]},
      maxRefractDepth(other.maxRefractDepth) {
    changed.connect(this, &WaterObjekt::onTransformChanged);
    updatePlanes();
}

void WaterObjekt::onTransformChanged(BaseObjekt&) { updatePlanes(); }

// The planes depend on waveHeight as well as on the world matrix, so code that assigns the heights
// directly must call this afterwards.
void WaterObjekt::updatePlanes() {
    const platform::math::Matrix& world = getWorldMatrix();
    // Wave heights 0.5 and 0.2 give a lift of 0.51; a still surface is lifted by 0.01.
    const float lift = std::max(waveHeight[0], waveHeight[1]) + 0.01f;
    const Vector3 corners[3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    Vector3 p[3];
    platform::math::vec3TransformCoordArray(corners, p, world);
    // Normalizing removes the object's scale, so the lift is a distance in world units.
    const Vector3 up = platform::math::vec3Normalize(platform::math::vec3TransformNormal({0, 1, 0}, world));
    const Vector3 d = up * lift;
    reflectionPlane = platform::math::planeFromPoints(p[0] + d, p[1] + d, p[2] + d);
    // Swapping the last two points reverses the winding and so turns the normal round.
    refractionPlane = platform::math::planeFromPoints(p[0] + d, p[2] + d, p[1] + d);
}

void WaterObjekt::update(const Camera* camera) {
    MeshObjekt::update(camera);
    waterTime += sceneFrameSeconds();
}

// IceObjekt does not override this, so ice is selected with MirrorKind::WATER as well.
void WaterObjekt::selectTechnique(const int32_t& passType, const int32_t& quality) {
    selectMirrorTechnique(*this, passType, quality, MirrorKind::WATER);
}

WaterDrawValues WaterObjekt::getDrawValues() const {
    WaterDrawValues values;
    std::copy(std::begin(waveTiling), std::end(waveTiling), values.waveTiling);
    std::copy(std::begin(waveHeight), std::end(waveHeight), values.waveHeight);
    std::copy(std::begin(waterSpeed), std::end(waterSpeed), values.speed);
    std::copy(std::begin(waterTiling), std::end(waterTiling), values.tiling);
    values.specularPower = material.specularPower;
    values.specularAmount = material.specularAmount;
    values.fresnel = fresnelFactor;
    std::copy(std::begin(waterColour), std::end(waterColour), values.waterColor);
    std::copy(std::begin(fogColour), std::end(fogColour), values.fogColor);
    // The sum is kept in double and narrowed here, so small frame times are not lost from a
    // long-running total.
    values.time = float(waterTime);
    values.bumpTexture = material.hasBumpTexture ? material.bumpTexture : nullptr;
    values.bumpAmount = material.hasBumpTexture ? material.bumpAmount : 0.0f;
    return values;
}

void WaterObjekt::drawThrough(EffectValues& values, const Camera& camera) {
    drawWaterSurface(*this, values, camera, getMesh(), getDrawValues());
}

void IceObjekt::drawThrough(EffectValues& values, const Camera& camera) {
    values.setTexture("g_Textur", surfaceTexture);
    values.setFloats("g_colorlerp", colourLerps, 3);
    WaterDrawValues water = getDrawValues();
    water.surfaceTexture = surfaceTexture;
    drawWaterSurface(*this, values, camera, getMesh(), water);
}

void ReflektionObjekt::selectTechnique(const int32_t& passType, const int32_t& quality) {
    // drawThrough stays the water's; the kind passed here is what sets a mirror apart when drawn.
    selectMirrorTechnique(*this, passType, quality, MirrorKind::MIRROR);
}

void WaterObjekt::writeWaterConfig(XMLNode& node, const wchar_t* type) {
    // The call is qualified because a plain writeConfig would dispatch to the override, which
    // calls this method again without end.
    MeshObjekt::writeConfig(node);
    setType(node, type);
    XMLNode& data = node.addChild(L"WATER_DATA");
    // The float forms: exact where a hexadecimal colour would round.
    data.addAttribute(L"WATER_COLOR_FLOAT", floatList(waterColour, 4));
    data.addAttribute(L"FRESNEL_FAKTOR", fresnelFactor);
    data.addAttribute(L"FOG_COLOR_FLOAT", floatList(fogColour, 4));
    data.addAttribute(L"MAX_REFRACT_DEPTH", maxRefractDepth);
    data.addAttribute(L"WATER_SPEED", floatList(waterSpeed, 2));
    data.addAttribute(L"WATER_TILING", floatList(waterTiling, 2));
    data.addAttribute(L"WAVE_TILING", floatList(waveTiling, 2));
    data.addAttribute(L"WAVE_HEIGHT", floatList(waveHeight, 2));
}

void WaterObjekt::writeConfig(XMLNode& node) { writeWaterConfig(node, L"WATER"); }

IceObjekt::IceObjekt(XMLNode& node, ObjektManager* ownerManager) : WaterObjekt(node, ownerManager) {
    const XMLNode* data = node.getChild(L"ICE_DATA");
    if (!data) return;
    // The base constructor has already read WATER_DATA, so a depth of 50 there and 80 here leaves
    // 80.
    readDecimal(*data, L"MAX_REFRACT_DEPTH", maxRefractDepth);
    readFloats(*data, L"LERPS", colourLerps, 3);
    if (const XMLAttribute* name = data->findAttribute(L"SURFACE_TEXTURE")) {
        const TextureManager* manager = TextureManager::getInstance();
        surfaceTexture = manager ? manager->findTexture(name->copyValue()) : nullptr;
    }
}

void IceObjekt::writeConfig(XMLNode& node) {
    writeWaterConfig(node, L"ICE");
    XMLNode& data = node.addChild(L"ICE_DATA");
    data.addAttribute(L"MAX_REFRACT_DEPTH", maxRefractDepth);
    data.addAttribute(L"LERPS", floatList(colourLerps, 3));
    // A null texture writes no key, and reading without the key leaves the pointer null again.
    if (surfaceTexture) data.addAttribute(L"SURFACE_TEXTURE", surfaceTexture->getName());
}

// No child node of its own is needed, since the class adds no fields to the water's.
void ReflektionObjekt::writeConfig(XMLNode& node) { writeWaterConfig(node, L"REFLECTION"); }

}  // namespace Orvo
