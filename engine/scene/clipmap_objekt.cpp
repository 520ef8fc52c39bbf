/*
 * Turns scene settings into a clipmap terrain, keeps its levels centred on the camera, draws it
 * and answers height, normal and ray queries on it. Construction reads sizes, parameters and
 * textures; build then creates the geometry, and until it succeeds the camera update and drawing
 * do nothing. Each camera change is converted to finest units and passed to the geometry. Hills
 * collect in heightParameter, while applied points at the heights queries use, so edits stay out
 * of both picture and queries until applyChanges or a rebuild. Ray marching compares points along
 * the ray with those same heights.
 */
#include "engine/scene/clipmap_objekt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect.h"
#include "engine/resources/effects/effect_bundle.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/camera.h"
#include "engine/scene/clipmap_geometry.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/parameter.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/math/color.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Vector2;
using platform::math::Vector3;
using platform::math::Vector4;

namespace {

void logClipmapObjekt(const std::wstring& name, const std::wstring& text) {
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING, L"Clipmap \"" + name + L"\": " + text + L"\n");
}

// Both the interface and its device may be absent; texture creation is skipped then, and callers
// must cope with null textures.
bool hasDevice() {
    const D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d && d3d->getDevice();
}

// The largest k with 2^k <= value (value > 0).
int32_t floorLog2(int64_t value) {
    // The cap at 62 keeps the shift inside a signed 64-bit value. 500 gives 8, since 256 fits and
    // 512 does not; zero or a negative value would give 0.
    int32_t k = 0;
    while (k < 62 && (int64_t(1) << (k + 1)) <= value) ++k;
    return k;
}

bool powerOfTwo(int64_t value) { return value > 0 && (value & (value - 1)) == 0; }

// A zero or NaN length gives the zero vector instead of dividing by it; intersectRay relies on
// this to recognise an unusable direction.
Vector3 normalised(const Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? Vector3{v.x / length, v.y / length, v.z / length} : Vector3{0.0f, 0.0f, 0.0f};
}

// The order of the operands sets the sign: z crossed with x points to +y, which getNormal uses to
// make its normals face up.
Vector3 crossed(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

// Powers of two are kept between 2 and MAX_TEXTURE_SIZE; other values drop to the power of two
// below, at most 2048. So 700 becomes 512, 1 becomes 2 and 8192 becomes 4096. The complaint is
// written only for a refused or limited value, so the caller must pass it in empty.
int32_t ClipmapObjekt::textureSizeFrom(int32_t value, int32_t current, std::wstring* complaint) {
    auto say = [&](const std::wstring& text) {
        if (complaint) *complaint = text;
    };
    if (value <= 0) {
        say(L"SIZE_TEX " + std::to_wstring(value) + L" refused; the texture size stays " + std::to_wstring(current));
        return current;
    }
    constexpr int32_t largest = int32_t(ClipmapGeometry::MAX_TEXTURE_SIZE);
    if (powerOfTwo(value)) {
        if (value > largest) {
            say(L"SIZE_TEX " + std::to_wstring(value) + L" limited to " + std::to_wstring(largest));
            return largest;
        }
        return std::max(value, 2);
    }
    // The exponent is clamped to 1..11, so 3 gives 2, and 5000, whose exponent is 12, gives 2048
    // rather than 4096.
    return int32_t(1) << std::clamp(floorLog2(value), 1, 11);
}

// Produces a grid of 2^k - 1 points. A power of two gives itself less one without a look at the
// texture size, so the result still has to pass checkSizes; other values are rounded up and held
// to half the texture.
int32_t ClipmapObjekt::gridSizeFrom(int32_t value, int32_t textureSize, int32_t current, std::wstring* complaint) {
    if (value <= 0) {
        if (complaint)
            *complaint =
                L"SIZE_CENTER " + std::to_wstring(value) + L" refused; the grid stays " + std::to_wstring(current);
        return current;
    }
    if (powerOfTwo(value)) return value - 1;
    // With a 512 texture the limit is 9 - 1 = 8. A value of 200 gives k = 7 + 1 = 8 and so 255
    // points; 300 would give k = 9, is held to 8 and also ends at 255.
    const int32_t limit = floorLog2(std::max(textureSize, 1)) - 1;
    const int32_t k = std::max(std::min(floorLog2(value) + 1, limit), 1);
    return (int32_t(1) << k) - 1;
}

// The match is exact, including case, and unknown text selects BORDER_NONE rather than leaving the
// current mode.
int32_t ClipmapObjekt::borderModeFrom(const std::wstring& text) {
    if (text == L"CLAMP") return ClipmapGeometry::BORDER_CLAMP;
    if (text == L"WRAP") return ClipmapGeometry::BORDER_MIRROR;
    if (text == L"LINEAR_NULL") return ClipmapGeometry::BORDER_FADE;
    return ClipmapGeometry::BORDER_NONE;
}

ClipmapObjekt::ClipmapObjekt(XMLNode& node, ObjektManager* owner) : BaseObjekt(node, owner) {
    // The white texture comes first because it is the default colour map, which
    // readTerrainTextures may then replace.
    createWhiteTexture();
    textures.colourMap = whiteTexture.get();
    connectDevice();
    if (XMLNode* data = node.getChild(L"CLIPMAP_DATA")) readClipmapData(*data);
    // The near scale is the mean of the x and z scales, and the far scale a tenth of it: scales of
    // 100 and 300 give 200 and 20. They are set before HEIGHTMAP_DATA is read, whose TEX_PARAMETER
    // may override them.
    const float a = (getScale()->x + getScale()->z) * 0.5f;
    layerScales.nearScales = {a, a, a, a};
    layerScales.farScales = layerScales.nearScales * 0.1f;
    if (XMLNode* data = node.getChild(L"HEIGHTMAP_DATA")) readHeightMapData(*data, a);
    if (const XMLNode* named = node.getChild(L"TEXTURES")) readTerrainTextures(*named, textures);
    // The data file is read last so that its images win over the parameters from the node. It can
    // change only the y scale, so the layer scales derived from x and z above still hold. A blank
    // blend map is made only if the file supplied none, by then with its BLENDSIZE.
    if (!readDataFile()) createBlendMap();
    applied = heightParameter.get();
}

ClipmapObjekt::ClipmapObjekt(const ClipmapObjekt& other)
    : BaseObjekt(other),
      textures(other.textures),
      layerScales(other.layerScales),
      shadowFactor(other.shadowFactor),
      bump(other.bump),
      physicsSize(other.physicsSize),
      physicsStep(other.physicsStep),
      physicsBounds(other.physicsBounds),
      blendSize(other.blendSize),
      borderMode(other.borderMode),
      textureSize(other.textureSize),
      gridSize(other.gridSize),
      levelCount(other.levelCount) {
    // Parameters are cloned, so a hill added to one object never reaches the other. The clone
    // contains hills still pending in the source, and applied points at it, so the copy's queries
    // see them at once. The copy has no geometry until build runs.
    if (other.heightParameter) heightParameter = other.heightParameter->clone();
    if (other.normalsParameter) normalsParameter = other.normalsParameter->clone();
    if (other.physicsParameter) physicsParameter = other.physicsParameter->clone();
    normalsStale = other.normalsStale;
    applied = heightParameter.get();
    createWhiteTexture();
    // A default colour map is exchanged for this object's own white texture; keeping the source's
    // would tie the copy to a texture the source releases in its destructor.
    if (other.textures.colourMap == other.whiteTexture.get()) textures.colourMap = whiteTexture.get();
    createBlendMap();
    connectDevice();
}

ClipmapObjekt::~ClipmapObjekt() {
    // The geometry holds a plain pointer to the height parameter, so it is released while that
    // parameter still exists.
    geometry.reset();
    blendMap.reset();
    whiteTexture.reset();
}

BaseObjekt* ClipmapObjekt::clone() const { return new ClipmapObjekt(*this); }

// Called by both constructors, since each object needs its own connection. An object made before
// the interface exists is not connected later.
void ClipmapObjekt::connectDevice() {
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.connect(this, &ClipmapObjekt::onDeviceLost);
        d3d->onDeviceReset.connect(this, &ClipmapObjekt::onDeviceReset);
    }
}

// Only the geometry is dropped here. The white texture and a blend map from createBlendMap live in
// the managed pool, which survives a device reset.
void ClipmapObjekt::onDeviceLost() {
    geometry.reset();
    hasLastCameraMatrix = false;
}

void ClipmapObjekt::onDeviceReset() { build(-1); }

void ClipmapObjekt::createWhiteTexture() {
    if (!hasDevice()) return;
    Ref<Texture2D> white = makeRef<Texture2D>();
    platform::gfx::LockedRect locked;
    if (!white->create(1, 1, 1, 0, platform::gfx::FMT_A8R8G8B8, platform::gfx::POOL_MANAGED) ||
        !white->lockRect(0, locked, {0, 0, 1, 1}, 0))
        return;
    white->setPixel(platform::math::Color(1.0f, 1.0f, 1.0f, 1.0f), 0, 0);
    white->unlockRect(0);
    // Stored only after the pixel is written, so a failure on the way leaves whiteTexture as it
    // was.
    whiteTexture = std::move(white);
}

void ClipmapObjekt::createBlendMap() {
    // The old map goes first, so without a device or after a failed creation there is no blend map
    // at all, and drawThrough binds null.
    blendMap.reset();
    if (!hasDevice()) return;
    Ref<Texture2D> made = makeRef<Texture2D>();
    if (!made->create(blendSize, blendSize, 1, 0, platform::gfx::FMT_A8R8G8B8, platform::gfx::POOL_MANAGED)) {
        logClipmapObjekt(getName(), L"the blend map cannot be created");
        return;
    }
    blendMap = std::move(made);
}

void ClipmapObjekt::readClipmapData(XMLNode& data) {
    if (const XMLNode* child = data.getChild(L"HEIGHTMAP")) heightParameter = createParameter(*child);
    if (const XMLNode* child = data.getChild(L"NORMALS")) normalsParameter = createParameter(*child);
    if (const XMLNode* child = data.getChild(L"PHYSX")) physicsParameter = createParameter(*child);
    std::wstring complaint;
    int32_t value = 0;
    // SIZE_TEX has to be handled before SIZE_CENTER, because gridSizeFrom limits the grid by the
    // texture size just chosen.
    if (readAttribute(data, L"SIZE_TEX", value)) {
        textureSize = textureSizeFrom(value, textureSize, &complaint);
        if (!complaint.empty()) logClipmapObjekt(getName(), complaint);
    }
    // Without this, a complaint about the texture size would be logged a second time for the grid.
    complaint.clear();
    if (readAttribute(data, L"SIZE_CENTER", value)) {
        gridSize = gridSizeFrom(value, textureSize, gridSize, &complaint);
        if (!complaint.empty()) logClipmapObjekt(getName(), complaint);
    }
    readAttribute(data, L"ANZ_LAYERS", levelCount);
    if (const XMLAttribute* border = data.findAttribute(L"RAND_TYP")) borderMode = borderModeFrom(border->copyValue());
    // Sizes the geometry cannot be built with are refused here, with the
    // defaults in their place.
    std::wstring reason;
    // Negative counts are raised to 0 before the cast; otherwise they would wrap to huge unsigned
    // values. The reason kept for the log is the one from this first check, even if more than one
    // size is replaced.
    if (!ClipmapGeometry::checkSizes(uint32_t(std::max(levelCount, 0)), uint32_t(std::max(gridSize, 0)),
                                     uint32_t(textureSize), &reason)) {
        // The level count is repaired on its own first, so a bad count alone does not cost the
        // configured grid and texture sizes.
        if (levelCount < 1 || levelCount > int32_t(ClipmapGeometry::MAX_LEVELS)) levelCount = DEFAULT_LEVEL_COUNT;
        if (!ClipmapGeometry::checkSizes(uint32_t(levelCount), uint32_t(std::max(gridSize, 0)),
                                         uint32_t(textureSize))) {
            // The default grid, or the largest that fits a smaller texture.
            gridSize = std::min(DEFAULT_GRID_SIZE, textureSize / 2 - 1);
            // A texture of 64 leaves a grid of at most 31, which is usable. A texture of 8 leaves
            // 3, below the smallest grid of 7, so both sizes return to their defaults.
            if (gridSize < 7) {
                gridSize = DEFAULT_GRID_SIZE;
                textureSize = DEFAULT_TEXTURE_SIZE;
            }
        }
        logClipmapObjekt(getName(), reason + L"; using " + std::to_wstring(levelCount) + L" levels of " +
                                        std::to_wstring(gridSize) + L" points on textures of " +
                                        std::to_wstring(textureSize));
    }
}

void ClipmapObjekt::readHeightMapData(XMLNode& data, float a) {
    float shadowReceive = 0.0f;
    if (readAttribute(data, L"SHADOW_RECEIVE", shadowReceive)) shadowFactor = 1.0f - shadowReceive;
    readAttribute(data, L"BUMP", bump);
    readAttributeFlag(data, L"CREATE_PHYSX_GRENZEN", physicsBounds);
    // The size is rounded down to a power of two, so 300 becomes 256.
    if (readAttribute(data, L"SIZE", physicsSize) && physicsSize > 0 && !powerOfTwo(physicsSize))
        physicsSize = int32_t(1) << floorLog2(physicsSize);
    int32_t physicsValue = 0;
    physicsStep = 1;
    // Both values must exceed 1: the first to avoid dividing by zero, the second to keep the upper
    // clamp bound at 1 or more. With sizes 256 and 64 the step is 255 / 63 = 4; with 256 and 512
    // the division gives 0, raised to 1.
    if (readAttribute(data, L"PHYSXSIZE", physicsValue) && physicsValue > 1 && physicsSize > 1) {
        const uint32_t step = uint32_t(physicsSize - 1) / uint32_t(physicsValue - 1);
        physicsStep = std::clamp<uint32_t>(step, 1, uint32_t(physicsSize - 1));
    }
    // FORCE_FIELD and COLL_GROUP belong to the physics, which this program
    // does not have: accepted and not kept. TEX_PARAMETER makes no layer
    // parameter here.
    if (const XMLNode* texParameter = data.getChild(L"TEX_PARAMETER"))
        readTerrainLayerScales(*texParameter, a, layerScales);
}

// Returns true only if the file supplied the blend map. False therefore doesn't mean nothing was
// read: heights, normals, position and scale may already have changed.
bool ClipmapObjekt::readDataFile() {
    XMLNode data;
    if (getName().empty() || !loadConfig(data, getName() + L".data", CONFIG_SOURCE_FILE)) return false;
    if (const XMLAttribute* image = data.findAttribute(L"TEXTUR")) {
        auto heights = std::make_unique<ParameterMap>(image->copyValue());
        // An image that did not load leaves the earlier height parameter in place.
        if (heights->hasTexture()) {
            heights->setChannels(14);
            heightParameter = std::move(heights);
        } else {
            logClipmapObjekt(getName(), L"height image " + image->copyValue() + L" not loaded");
        }
    }
    if (const XMLAttribute* image = data.findAttribute(L"NORMAL")) {
        auto normals = std::make_unique<ParameterMap>(image->copyValue());
        if (normals->hasTexture()) {
            normals->setVecFaktor(2.0f);
            normals->setVecOffset(-1.0f);
            normalsParameter = std::move(normals);
        } else {
            logClipmapObjekt(getName(), L"normal image " + image->copyValue() + L" not loaded");
        }
    }
    // MIN becomes the y position and HEIGHT the y scale, matching getHeight: with MIN 10 and
    // HEIGHT 50, a parameter value of 0.5 lies at 35, provided the effective position equals the
    // object's own.
    if (const XMLAttribute* minimum = data.findAttribute(L"MIN"))
        setPosition({getPosition()->x, minimum->getFloat(), getPosition()->z});
    if (const XMLAttribute* height = data.findAttribute(L"HEIGHT"))
        setScale({getScale()->x, height->getFloat(), getScale()->z});
    if (const XMLAttribute* size = data.findAttribute(L"BLENDSIZE")) {
        const int32_t value = size->getInt();
        if (value > 0 && value <= 4096)
            blendSize = uint32_t(value);
        else
            logClipmapObjekt(getName(), L"BLENDSIZE " + size->copyValue() + L" ignored");
    }
    if (const XMLAttribute* image = data.findAttribute(L"TBLEND_03")) {
        Ref<Texture2D> loaded = makeRef<Texture2D>();
        if (loaded->loadFromFile(image->copyValue(), TextureSizeLimits(), Texture2DCreateParams())) {
            blendMap = std::move(loaded);
            return true;
        }
        logClipmapObjekt(getName(), L"blend image " + image->copyValue() + L" not loaded");
    }
    return false;
}

// --- building and the camera ------------------------------------------------

void ClipmapObjekt::build(const int32_t& phase) {
    // Phases other than 0 and -1 are ignored; onDeviceReset passes -1.
    if (phase != -1 && phase != 0) return;
    geometry.reset();
    // Forgetting the matrix makes the next calcCameraParams move the new geometry to the viewer
    // even if the camera stood still.
    hasLastCameraMatrix = false;
    auto made = std::make_unique<ClipmapGeometry>();
    if (!made->init(effect, heightParameter.get(), borderMode, uint16_t(levelCount), uint16_t(gridSize),
                    uint16_t(textureSize))) {
        logClipmapObjekt(getName(), L"no geometry");
        return;
    }
    // The geometry is kept only once init succeeds. It was built from the current heightParameter,
    // so hills not yet applied are now in it, and applied must follow.
    geometry = std::move(made);
    applied = heightParameter.get();
}

void ClipmapObjekt::calcCameraParams(const Camera& camera, const Vector3* position) {
    const Matrix M = getWorldMatrix() * camera.getViewProjection();
    // A call with an explicit position leaves the levels alone, so they stay centred on the camera
    // itself.
    if (position || !geometry) return;
    // The product of world and view-projection matrices is compared bytewise, so a move of either
    // the object or the camera causes an update, and an unchanged frame costs none.
    if (hasLastCameraMatrix && std::memcmp(&M, &lastCameraMatrix, sizeof M) == 0) return;
    const Vector3 eye = camera.getPosition();
    const Vector3& at = getEffectivePosition();
    const Vector3& scale = *getScale();
    const float S = float(textureSize);
    // Maps a world coordinate to finest units, of which the terrain spans S. With S = 1024,
    // position 100 and scale 2000, an eye at 600 gives 1024 * 500 / 2000 = 256. A zero scale gives
    // 0 instead of a division by zero.
    auto finest = [S](float e, float p, float s) { return s != 0.0f ? S * (e - p) / s : 0.0f; };
    geometry->update(finest(eye.x, at.x, scale.x), finest(eye.y, at.y, scale.y), finest(eye.z, at.z, scale.z));
    lastCameraMatrix = M;
    hasLastCameraMatrix = true;
    ++geometryUpdates;
}

void ClipmapObjekt::selectTechnique(const int32_t& passType, const int32_t& quality) {
    // The objects' usual choice; the geometry draws with the chosen effect.
    BaseObjekt::selectTechnique(passType, quality);
    // The geometry keeps its own effect pointer, so it has to be passed on after each choice.
    if (geometry) geometry->effect = effect;
    lastPassType = passType;
}

void ClipmapObjekt::calcBoundingBox() {
    const Vector3& at = getEffectivePosition();
    const Vector3& scale = *getScale();
    // The surface starts at the position and extends by the scale, and the box adds half a scale
    // on both sides: position 0 and scale 100 give -50 to 150.
    boundingBox = AABB(at - scale * 0.5f, at + scale * 1.5f);
}

void ClipmapObjekt::drawThrough(EffectValues& values, const Camera& camera) {
    if (!geometry) return;
    bindTransforms(values, *this, camera);
    values.setVector("g_texscale03", layerScales.nearScales);
    values.setVector("g_texscale03_far", layerScales.farScales);
    const float blend[2] = {layerScales.blendStart, layerScales.blendEnd};
    values.setFloats("g_nearfarblend", blend, 2);
    values.setFloat("g_Shadow", shadowFactor);
    values.setFloat("g_Bump", bump);
    setMaskAndFarDistances(values, *this);
    setCameraPosition(values, getLastEyePosition());
    static const char* const layerNames[4] = {"g_Textur0", "g_Textur1", "g_Textur2", "g_Textur3"};
    static const char* const bumpNames[4] = {"g_BumpTextur0", "g_BumpTextur1", "g_BumpTextur2", "g_BumpTextur3"};
    for (int k = 0; k < 4; ++k) {
        values.setTexture(layerNames[k], textures.layers[k]);
        values.setTexture(bumpNames[k], textures.bumps[k]);
    }
    values.setTexture("g_TexturLM", textures.colourMap);
    values.setTexture("g_TexturBlend03", blendMap.get());
    // The draw happens inside a begun pass, where changed effect values take effect only once
    // committed.
    values.commitChanges();
    // Per level the geometry sets the viewer, the level's height texture
    // and its size.
    geometry->effect = values.getEffect();
    geometry->draw();
}

// --- heights and normals ----------------------------------------------------

const Parameter* ClipmapObjekt::appliedHeights() const { return applied; }

// Coordinates outside the unit square wrap, so the terrain repeats. Because wrapUnit turns NaN
// into 0, the coordinates toGridCoords gives for a singular world matrix yield the height at the
// corner (0, 0).
float ClipmapObjekt::getHeight(const Vector2& uv) {
    const Parameter* heights = appliedHeights();
    const float h =
        heights ? heights->evaluate(ClipmapGeometry::wrapUnit(uv.x), ClipmapGeometry::wrapUnit(uv.y)) : 0.0f;
    return getScale()->y * h + getEffectivePosition().y;
}

float ClipmapObjekt::getHeightAt(const Vector3& point) {
    Vector2 uv;
    toGridCoords(uv, point);
    return getHeight(uv);
}

Vector3& ClipmapObjekt::getSurfacePoint(Vector3& out, const Vector2& uv) {
    // Unlike getHeight, this does not wrap: outside the unit square the result is the object's
    // position. The negated test also catches NaN, for which every comparison is false.
    if (!(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f)) {
        out = *getPosition();
        return out;
    }
    const Parameter* heights = appliedHeights();
    const float h = heights ? heights->evaluate(uv.x, uv.y) : 0.0f;
    out = platform::math::vec3TransformCoord({uv.x, h, uv.y}, getWorldMatrix());
    return out;
}

void ClipmapObjekt::toGridCoords(Vector2& out, const Vector3& point) {
    Matrix inverse;
    if (!platform::math::matrixInverse(getWorldMatrix(), inverse)) {
        // NaN marks a world matrix without an inverse, for instance one with a zero scale.
        out = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
        return;
    }
    const Vector3 local = platform::math::vec3TransformCoord(point, inverse);
    out = {local.x, local.z};
}

void ClipmapObjekt::getNormal(Vector3& out, const Vector2& uv, bool smooth) {
    (void)smooth;
    // Once a hill has been added, the normal parameter no longer matches the surface, so normals
    // are computed from the heights instead.
    if (normalsParameter && !normalsStale) {
        const Vector4 value = normalsParameter->evaluate4(uv.x, uv.y);
        out = normalised({value.x, value.y, value.z});
        return;
    }
    // The neighbours lie one finest unit away, 1 / 1024 for a 1024 texture.
    const float d = 1.0f / float(textureSize);
    Vector3 P, A, B, C, E;
    getSurfacePoint(P, uv);
    getSurfacePoint(A, {uv.x + d, uv.y});
    getSurfacePoint(B, {uv.x, uv.y + d});
    getSurfacePoint(C, {uv.x - d, uv.y});
    getSurfacePoint(E, {uv.x, uv.y - d});
    const Vector3 a = normalised(A - P), b = normalised(B - P), c = normalised(C - P), e = normalised(E - P);
    // Averages the normals of the four triangles around P. Each is normalised first, so steep,
    // larger triangles do not weigh more, and each product is ordered so that on level ground it
    // points to +y.
    out = normalised(normalised(crossed(b, a)) + normalised(crossed(c, b)) + normalised(crossed(a, e)) +
                     normalised(crossed(e, c)));
}

void ClipmapObjekt::getNormalAt(Vector3& out, const Vector3& point, bool smooth) {
    Vector2 uv;
    toGridCoords(uv, point);
    getNormal(out, uv, smooth);
}

// --- edits ------------------------------------------------------------------

void ClipmapObjekt::addHill(const Vector2& centre, const Vector2& values, double reach) {
    if (!heightParameter) return;
    auto sum = std::make_unique<ParameterSUM>(false);
    // The old parameter moves into the sum instead of being replaced. The geometry and applied
    // still point at it, and they go on using the heights without this hill until applyChanges.
    sum->addChild(std::move(heightParameter));
    const float scaleX = getScale()->x;
    // The reach is converted from world units to the unit square by the x scale alone: 50 on a
    // scale of 1000 becomes 0.05.
    const float distance = scaleX != 0.0f ? float(reach / scaleX) : 0.0f;
    sum->addChild(std::make_unique<ParameterDist>(centre, Vector2{distance, 0.0f}, values));
    heightParameter = std::move(sum);
    editPending = true;
    normalsStale = true;
}

void ClipmapObjekt::applyChanges() {
    // Without a geometry the edit stays pending; a later build takes it in anyway.
    if (!geometry || !editPending) return;
    // The new pointer has to be set before refreshLevels, which samples the heights again through
    // it.
    geometry->heightParameter = heightParameter.get();
    applied = heightParameter.get();
    geometry->refreshLevels();
    editPending = false;
}

// --- ray marching -----------------------------------------------------------

bool ClipmapObjekt::intersectRay(const Vector3& origin, const Vector3& direction, float* distance) {
    return intersectRay(origin, direction, std::numeric_limits<float>::max(), distance);
}

bool ClipmapObjekt::intersectRay(const Vector3& origin, const Vector3& direction, float maxDistance, float* distance) {
    const Vector3& scale = *getScale();
    const float scaleLength = std::sqrt(scale.x * scale.x + scale.y * scale.y + scale.z * scale.z);
    // The search is capped at twice the length of the scale vector, so the overload without a
    // limit still gets a finite step.
    const float reach = std::min(maxDistance, 2.0f * scaleLength);
    // With a unit direction, t and the returned distance are in world units whatever the length of
    // the argument.
    const Vector3 dir = normalised(direction);
    // No way to go, or nowhere to go: nothing is hit.
    if (!(reach > 0.0f) || !std::isfinite(reach) || (dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f)) return false;
    float step = reach / 1000.0f;
    // A hit is a change of side, so a ray starting below the ground is hit where it comes out.
    // Since getHeightAt wraps, the repeated terrain beyond the edges counts too.
    const bool side = origin.y >= getHeightAt(origin);
    float t = step;
    uint32_t steps = 1000;
    bool found = false;
    float hit = 0.0f;
    // Each pass marches from the start again with ten times the steps over the distance found so
    // far. With a reach of 1000 the step is 1; a crossing at t = 300 gives hit 299 and a next step
    // of 300 / 10000 = 0.03. Three passes, or a step below 0.001, end it, so the worst case is
    // about 111000 height samples.
    for (int passes = 1;; ++passes) {
        bool crossed = false;
        for (uint32_t i = 0; i < steps; ++i) {
            const Vector3 p = origin + dir * t;
            if ((p.y >= getHeightAt(p)) != side) {
                found = crossed = true;
                // The hit is the last sample before the crossing, so it stays on the starting side
                // of the surface.
                hit = t - step;
                steps *= 10;
                step = std::min(t, 2.0f * scaleLength) / float(steps);
                t = step;
                break;
            }
            t += step;
        }
        // If a finer pass finds no crossing, the search ends and the hit from the pass before it
        // stands.
        if (!crossed || passes >= 3 || step < 0.001f) break;
    }
    if (!found) return false;
    // The distance is written only on a hit; otherwise the caller's value is untouched.
    if (distance) *distance = hit;
    return true;
}

}  // namespace Orvo
