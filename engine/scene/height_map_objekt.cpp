/*
 * Connects a generated terrain to the scene: the constructor passes the object's transform to the
 * terrain, lets it read the description, and takes back the position and scale that result. From
 * then on the terrain's signals drive the object, which refreshes its bounds after each rebuild
 * and passes the signals on with itself as sender. Saving writes back the description kept from
 * construction, not the current heights.
 */
#include "engine/scene/height_map_objekt.h"

#include "engine/resources/effects/effect_manager.h"
#include "engine/scene/camera.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/objekt_manager.h"

namespace Orvo {

using platform::math::Vector3;

namespace {

const wchar_t* const kTextureKeys[] = {L"TEX_TERRAIN0", L"TEX_TERRAIN1", L"TEX_TERRAIN2",
                                       L"TEX_TERRAIN3", L"TEX_COLORMAP", L"TEX_BUMP0",
                                       L"TEX_BUMP1",    L"TEX_BUMP2",    L"TEX_BUMP3"};

}  // namespace

HeightMapObjekt::HeightMapObjekt(XMLNode& node, ObjektManager* ownerManager)
    : BaseObjekt(node, ownerManager), terrain(std::make_unique<HeightMapTerrain>(getName())) {
    if (ObjektManager::heightMapFromClipmap) {
        // A clipmap description gives the corner; a height map is centred.
        const Vector3& p = *getPosition();
        const Vector3& s = *getScale();
        // A corner at x 100 with a scale of 40 becomes a centre at 120; y stays as it is.
        setPosition({p.x + s.x * 0.5f, p.y, p.z + s.z * 0.5f});
        effectBundle = EffectManager::getInstance().getEffectBundle(ObjektManager::heightmapEffect);
    }
    // Connected before readDescription, because generating the terrain already ends in
    // applyChanges.
    terrain->vertexChanged.connect(this, &HeightMapObjekt::onVertexChanged);
    terrain->heightsApplied.connect(this, &HeightMapObjekt::onHeightsApplied);
    // The terrain computes world-space vertices while reading, so it needs the transform first.
    terrain->setTransform(*getPosition(), *getScale(), getRotation());
    terrain->readDescription(node);
    // The companion data file's MIN and HEIGHT move and stretch it.
    setPosition(terrain->getPosition());
    setScale(terrain->getScale());
    if (const XMLNode* data = node.getChild(L"HEIGHTMAP_DATA")) heightMapData = std::make_unique<XMLNode>(*data);
    if (const XMLNode* textures = node.getChild(L"TEXTURES")) {
        for (const wchar_t* key : kTextureKeys)
            if (const XMLAttribute* name = textures->findAttribute(key))
                textureNames.emplace_back(key, name->copyValue());
    }
}

HeightMapObjekt::~HeightMapObjekt() {
    terrain->vertexChanged.disconnect(this);
    terrain->heightsApplied.disconnect(this);
}

void HeightMapObjekt::onVertexChanged(HeightMapTerrain&, const Vector3& position) {
    vertexChanged.emit(*this, position);
}

void HeightMapObjekt::onHeightsApplied(HeightMapTerrain&) {
    // The rebuild may have moved the bounds.
    calcBoundingBox();
    // Bounds are refreshed before the signal goes out, so listeners already see the new ones.
    calcBoundingSphere();
    heightsApplied.emit(*this);
}

void HeightMapObjekt::calcCameraParams(const Camera& camera, const Vector3* position) {
    BaseObjekt::calcCameraParams(camera, position);
    terrain->calcCameraParams(&camera, position);
}

const AABB& HeightMapObjekt::getViewBox(const Camera* camera) {
    return terrain->getViewBox(camera, getEffectivePosition());
}

void HeightMapObjekt::calcBoundingBox() { boundingBox = terrain->getBoundingBox(); }

void HeightMapObjekt::calcBoundingSphere() { boundingSphere = terrain->getBoundingSphere(); }

void HeightMapObjekt::drawThrough(EffectValues& values, const Camera& camera) {
    drawTerrain(*terrain, *this, values, camera);
}

void HeightMapObjekt::writeConfig(XMLNode& node) {
    BaseObjekt::writeConfig(node);
    // A clipmap description was converted on reading, so the object is saved under the type it now
    // has.
    if (XMLAttribute* type = node.findAttribute(L"TYPE")) type->setValue(std::wstring_view(L"HEIGHTMAP"));
    if (heightMapData) node.addChild(std::make_unique<XMLNode>(*heightMapData));
    XMLNode* textures = node.getChild(L"TEXTURES");
    if (!textures) textures = &node.addChild(L"TEXTURES");
    for (const auto& [key, name] : textureNames) textures->addAttribute(key, name);
}

}  // namespace Orvo
