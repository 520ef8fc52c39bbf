/*
 * Turns an XML description into a mesh-bearing scene object, then bounds, picks, draws, switches
 * and saves it. The constructor fills the material values first, then the texture overrides, and
 * only then looks up the mesh; a failed lookup is logged and leaves a null reference, which
 * bounds, ray test, drawing and saving each check for. The material struct is the state they
 * share: light switching changes only its current emissive value, drawing turns it into effect
 * parameters, and saving writes the emissive amount instead. Drawing also depends on the pass type
 * and eye position kept by the base class.
 */
#include "engine/scene/mesh_objekt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/base_texture.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/instancing.h"
#include "engine/runtime/mesh_store.h"
#include "engine/scene/camera.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/scene_meshes.h"
#include "engine/scene/scene_saving.h"
#include "platform/gfx/device.h"
#include "platform/gfx/mesh/mesh.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Vector3;

namespace {

// Up to two numbers between blanks; the ones given replace the values.
template <class T>
void readPair(const XMLNode& node, const wchar_t* key, T (&target)[2]) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    // With the defaults 5 and 50, the text "7" replaces only the first value and leaves 7 and 50.
    // A third number is ignored, and an integer target drops the fraction, so 7.9 becomes 7.
    const std::vector<std::wstring> items = splitAtBlanks(attribute->copyValue());
    for (std::size_t i = 0; i < items.size() && i < 2; ++i) target[i] = T(XMLProperty(items[i]).getDouble());
}

}  // namespace

MeshObjekt::MeshObjekt(XMLNode& node, ObjektManager* ownerManager) : BaseObjekt(node, ownerManager) {
    std::wstring meshName = getName();
    if (const XMLNode* data = node.getChild(L"MESH_DATA")) {
        if (const XMLAttribute* name = data->findAttribute(L"NAME")) meshName = name->copyValue();
        readMeshData(*data);
    }
    if (const XMLNode* textures = node.getChild(L"TEXTURES")) readTextures(*textures);
    // Without a Direct3D interface or a mesh store the lookup is skipped, and the object goes on
    // without a mesh, just as for an unknown name.
    const D3DInterface* d3d = D3DInterface::peekInstance();
    MeshStore* store = d3d ? d3d->getMeshStore() : nullptr;
    // The cast makes a store entry of another mesh class count as not found.
    mesh = Ref<StaticMesh>(store ? dynamic_cast<StaticMesh*>(store->findMesh(meshName)) : nullptr);
    if (!mesh) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"Scene object \"" + getName() + L"\": no mesh \"" + meshName + L"\"\n");
    }
    selectTechnique(0, 0);
}

// Attributes that are missing leave the defaults of MeshMaterialValues in place, so a description
// needs to give only what differs.
void MeshObjekt::readMeshData(const XMLNode& data) {
    readAttribute(data, L"REFLECTION_AMOUNT", material.reflectionAmount);
    readAttribute(data, L"BUMP_AMOUNT", material.bumpAmount);
    readPair(data, L"PARALLAX_AMOUNT", material.parallaxAmount);
    readPair(data, L"PARALLAX_SAMPLES", material.parallaxSamples);
    readAttribute(data, L"PARALLAX_LOD", material.parallaxLodThreshold);
    readAttribute(data, L"SPECULAR_AMOUNT", material.specularAmount);
    readAttribute(data, L"SPECULAR_POWER", material.specularPower);
    // An object with an emissive amount starts out glowing; switching the lights off later clears
    // only the current value.
    if (readAttribute(data, L"EMISSIVE_AMOUNT", material.emissiveAmount))
        material.currentEmissive = material.emissiveAmount;
    readAttributeFlag(data, L"SWITCH_EMISSIVE_OFF", material.switchEmissiveOff);
    readAttributeFlag(data, L"OVERRIDE_DIFFUSE", material.overrideDiffuse);
    float receive = 0.0f;
    // The description says how much shadow is received, the effect gets the opposite:
    // SHADOW_RECEIVE 0.25 is stored as 0.75. Without the attribute the value stays 0.
    if (readAttribute(data, L"SHADOW_RECEIVE", receive)) material.shadow = 1.0f - receive;
    if (const XMLNode* damage = data.getChild(L"DAMAGE_PARAMS")) {
        readAttribute(*damage, L"IMPULSE_THRESHOLD", material.impulseThreshold);
        readAttribute(*damage, L"PENETRATION_DEPTH", material.penetrationDepth);
        readAttribute(*damage, L"MAX_DEFORM_DIST", material.maxDeformDistance);
    }
    readAttributeFlag(data, L"TAKE_EMISSIVE_PARAMS", material.takeEmissiveParams);
    readAttributeFlag(data, L"TAKE_SPECULAR_PARAMS", material.takeSpecularParams);
}

// Read after MESH_DATA, so TEX_DIFFUSE overrides the diffuse texture even
// where OVERRIDE_DIFFUSE said 0; a name without a texture still sets its
// flag.
void MeshObjekt::readTextures(const XMLNode& textures) {
    // Drawing asks the flag and not the pointer whether the object's own texture replaces the one
    // of the mesh part, so flag and pointer are set separately here.
    if (BaseTexture* texture = describedTexture(textures, L"TEX_REFLECTION", material.hasReflectionTexture))
        material.reflectionTexture = texture;
    if (BaseTexture* texture = describedTexture(textures, L"TEX_BUMP", material.hasBumpTexture))
        material.bumpTexture = texture;
    if (BaseTexture* texture = describedTexture(textures, L"TEX_DIFFUSE", material.overrideDiffuse))
        material.diffuseTexture = texture;
}

// A clone refers to the same mesh but has its own material values. The current emissive value is
// copied too, so a clone of a switched-off object starts dark and is switched on its own from then
// on.
MeshObjekt::MeshObjekt(const MeshObjekt& other) : BaseObjekt(other), material(other.material), mesh(other.mesh) {}

// Defined here because the header only forward-declares StaticMesh, while giving up the reference
// can need the complete class.
MeshObjekt::~MeshObjekt() = default;

void MeshObjekt::calcBoundingBox() {
    const Matrix& world = getWorldMatrix();
    if (!mesh) {
        // The fourth row of the world matrix holds the translation, so an object without a mesh
        // gets a box of no size at its position.
        const Vector3 at(world.m[3][0], world.m[3][1], world.m[3][2]);
        boundingBox = AABB(at, at);
        return;
    }
    const AABB& local = mesh->getLocalBox();
    bool first = true;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the counter choose minimum or maximum per axis: corner 5 (binary 101)
        // takes max.x, min.y and max.z. All eight corners are needed because a rotation can make
        // any of them the outermost one.
        const Vector3 p(corner & 1 ? local.max.x : local.min.x, corner & 2 ? local.max.y : local.min.y,
                        corner & 4 ? local.max.z : local.min.z);
        const Vector3 w = platform::math::vec3TransformCoord(p, world);
        // The first corner replaces the old box. Merging it instead would keep the extent from
        // before the object moved, and the box could only grow.
        if (first)
            boundingBox = AABB(w, w);
        else
            boundingBox.merge(AABB(w, w));
        first = false;
    }
}

void MeshObjekt::calcBoundingSphere() {
    const Matrix& world = getWorldMatrix();
    if (!mesh) {
        boundingSphere = BoundingSphere(Vector3(world.m[3][0], world.m[3][1], world.m[3][2]), 0.0f);
        return;
    }
    const BoundingSphere& local = mesh->getLocalSphere();
    const Vector3& s = *getScale();
    // A sphere cannot stretch per axis, so the largest scale is used to cover the mesh. The
    // absolute value lets mirrored axes count: scale (1, -3, 2) turns a radius of 2 into 6.
    const float largest = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    boundingSphere = BoundingSphere(platform::math::vec3TransformCoord(local.center, world), local.radius * largest);
}

bool MeshObjekt::intersectRay(const Vector3& origin, const Vector3& direction, float* distance) {
    if (!mesh || !mesh->getMesh()) return false;
    Matrix inverse;
    // A world matrix without an inverse, such as one with a zero scale on an axis, counts as no
    // hit.
    if (!platform::math::matrixInverse(getWorldMatrix(), inverse)) return false;
    const Vector3 localOrigin = platform::math::vec3TransformCoord(origin, inverse);
    // The direction is transformed without the translation and is not normalised again. Its
    // changed length carries the object's scale, which matters to a distance measured in multiples
    // of the direction.
    const Vector3 localDirection = platform::math::vec3TransformNormal(direction, inverse);
    const platform::gfx::MeshHit hit = mesh->getMesh()->intersect(localOrigin, localDirection);
    // The caller's distance is written only on a hit and may be null when only the yes or no is
    // wanted.
    if (hit.hit && distance) *distance = hit.distance;
    return hit.hit;
}

namespace {

void setParallax(EffectValues& values, const MeshMaterialValues& material) {
    values.setFloats("g_Parallax", material.parallaxAmount, 2);
    values.setInt("g_nMinSamples", material.parallaxSamples[0]);
    values.setInt("g_nMaxSamples", material.parallaxSamples[1]);
    values.setInt("g_nLODThreshold", material.parallaxLodThreshold);
}

}  // namespace

// Values that hold for the whole object are set once, before the subset loop; the loop then sets
// what depends on the mesh part. A value set per subset has to be set in each branch that can
// follow, or the previous subset's value would stay in force.
void MeshObjekt::drawThrough(EffectValues& values, const Camera& camera) {
    if (!mesh || !mesh->getMesh()) return;
    const int32_t pass = lastPassType;
    const bool lit = isLitPass(pass);
    const bool bumped = isBumpedPass(pass);
    const bool instanced = isInstancingEnabled();
    values.setMatrix("g_ViewInv", camera.getCameraMatrix());
    values.setMatrix("g_View", camera.getViewMatrix());
    if (lit) {
        values.setFloat("g_SpecExpon", material.specularPower);
        values.setFloat("g_Ks", material.specularAmount);
        values.setFloat("g_Shadow", material.shadow);
        values.setFloat("g_Emissive", material.currentEmissive);
    }
    setMaskAndFarDistances(values, *this);
    if (!instanced) {
        setCameraPosition(values, getLastEyePosition());
    } else if (!getInstanceList().empty()) {
        // In an instanced draw the eye position comes from the first instance and serves them all.
        // With an empty list nothing is set, and the instance loop below draws nothing either.
        if (const auto* first = dynamic_cast<const MeshObjekt*>(getInstanceList().front()))
            setCameraPosition(values, first->getLastEyePosition());
    }
    if (material.overrideDiffuse) {
        // An override whose texture was not found switches texturing off instead of falling back
        // to the diffuse texture of the mesh part.
        values.setBool("g_useDiffTextur", material.diffuseTexture != nullptr);
        values.setTexture("g_Textur", material.diffuseTexture);
        values.setVector("g_materialcolor", platform::math::Vector4(0.0f, 0.0f, 0.0f, alpha));
    }
    if (bumped && material.hasBumpTexture) {
        values.setTexture("g_BumpTextur", material.bumpTexture);
        values.setFloat("g_Bump", material.bumpAmount);
        setParallax(values, material);
    }
    bool cubeSet = false;
    if (lit) {
        cubeSet = setCubeMap(values, *this);
        if (material.hasReflectionTexture) {
            values.setTexture("g_RefTextur", material.reflectionTexture);
            values.setBool("g_useRefTextur", true);
            // The reflection amount is used only when a cube map was set; otherwise the factor is
            // 1.
            values.setFloat("g_Kr", cubeSet ? material.reflectionAmount : 1.0f);
        }
    }
    if (!instanced) bindTransforms(values, *this, camera);

    const D3DInterface* d3d = D3DInterface::peekInstance();
    platform::gfx::Device* device = d3d ? d3d->getDevice() : nullptr;
    const auto& materials = mesh->getMaterials();
    for (uint32_t subset = 0; subset < materials.size(); ++subset) {
        const platform::gfx::MeshMaterial& part = materials[subset];
        const platform::gfx::Material& colours = part.material;
        // Specular parameters win when both switches are on. A part with power 51 and an object
        // value of 55 then gives an exponent of 51 / 255 * 55 = 11.
        if (lit && material.takeSpecularParams) {
            values.setFloat("g_SpecExpon", colours.power / 255.0f * material.specularPower);
            values.setFloat("g_Ks", colours.specular.r * (100.0f / 255.0f) * material.specularAmount);
            values.setFloat("g_Emissive", colours.emissive.g * material.currentEmissive);
        } else if (lit && material.takeEmissiveParams) {
            // Here the part's emissive colour serves as a parameter carrier: green scales the
            // exponent, blue the specular strength and, further down, red gives the reflection
            // factor.
            values.setFloat("g_SpecExpon", colours.emissive.g * material.specularPower);
            values.setFloat("g_Ks", colours.emissive.b * material.specularAmount);
            values.setFloat("g_Emissive", material.currentEmissive);
        }
        if (!material.overrideDiffuse) setMaterialDiffuse(values, part, alpha);
        if (bumped && !material.hasBumpTexture) {
            if (BaseTexture* bump = materialTexture(part.bumpFile)) {
                values.setTexture("g_BumpTextur", bump);
                values.setFloat("g_Bump", material.bumpAmount);
                setParallax(values, material);
            } else {
                // Clears what an earlier subset with a bump texture may have set, so that its
                // relief does not appear on this one.
                values.setTexture("g_BumpTextur", nullptr);
                values.setFloat("g_Bump", 0.0f);
            }
        }
        if (lit && !material.hasReflectionTexture) {
            BaseTexture* reflection = materialTexture(part.reflectionFile);
            values.setBool("g_useRefTextur", reflection != nullptr);
            values.setTexture("g_RefTextur", reflection);
            values.setFloat("g_Kr", !cubeSet                      ? 1.0f
                                    : material.takeEmissiveParams ? colours.emissive.r
                                                                  : material.reflectionAmount);
        }
        if (!instanced) {
            // Parameters changed since the last draw have to be committed before drawSubset, or
            // the subset would be drawn with the earlier ones.
            values.commitChanges();
            if (device) mesh->getMesh()->drawSubset(*device, subset);
            continue;
        }
        // The material values of this object and subset hold for all instances; only the
        // transforms are bound and committed anew for each one.
        for (BaseObjekt* instance : getInstanceList()) {
            if (device) device->beginEvent(0xFF00FF00u, instance->getName());
            bindTransforms(values, *this, camera, &instance->getWorldMatrix());
            values.commitChanges();
            if (device) {
                mesh->getMesh()->drawSubset(*device, subset);
                device->endEvent();
            }
        }
    }
}

void MeshObjekt::switchLightsOn() {
    BaseObjekt::switchLightsOn();
    if (material.switchEmissiveOff) material.currentEmissive = material.emissiveAmount;
}

void MeshObjekt::switchLightsOff() {
    BaseObjekt::switchLightsOff();
    if (material.switchEmissiveOff) material.currentEmissive = 0.0f;
}

// The glow follows the last light the clock switched.
void MeshObjekt::autoSwitchLights(const float& time) {
    const std::vector<LightAttachPoint*>& points = getLightAttachPoints();
    std::vector<bool> before;
    // The states are noted before the base class switches the lights, since only a comparison
    // shows which ones changed. Null entries count as off.
    for (const LightAttachPoint* point : points) before.push_back(point && point->isOn());
    BaseObjekt::autoSwitchLights(time);
    if (!material.switchEmissiveOff) return;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool on = points[i] && points[i]->isOn();
        // Later points overwrite earlier ones: if point 0 goes on and point 2 goes off in the same
        // call, the glow ends at 0. Without a change the glow is left alone.
        if (on != before[i]) material.currentEmissive = on ? material.emissiveAmount : 0.0f;
    }
}

void MeshObjekt::writeConfig(XMLNode& node) {
    BaseObjekt::writeConfig(node);
    // The base class may already have written a TYPE, so an existing attribute is changed instead
    // of a second one being added.
    if (XMLAttribute* type = node.findAttribute(L"TYPE"))
        type->setValue(std::wstring_view(L"MESH"));
    else
        node.addAttribute(L"TYPE", L"MESH");
    XMLNode& data = node.addChild(L"MESH_DATA");
    // Without a mesh no NAME is written, and reading the result falls back to the object's own
    // name.
    if (mesh) data.addAttribute(L"NAME", mesh->getName());
    data.addAttribute(L"REFLECTION_AMOUNT", material.reflectionAmount);
    data.addAttribute(L"BUMP_AMOUNT", material.bumpAmount);
    data.addAttribute(L"PARALLAX_LOD", material.parallaxLodThreshold);
    data.addAttribute(L"SPECULAR_AMOUNT", material.specularAmount);
    data.addAttribute(L"SPECULAR_POWER", material.specularPower);
    // The amount is saved and not the current value, so saving while the lights are off does not
    // lose the glow.
    data.addAttribute(L"EMISSIVE_AMOUNT", material.emissiveAmount);
    data.addAttribute(L"SWITCH_EMISSIVE_OFF", material.switchEmissiveOff);
    data.addAttribute(L"OVERRIDE_DIFFUSE", material.overrideDiffuse);
    // Reverses the conversion made on reading: a stored 0.75 is written as 0.25.
    data.addAttribute(L"SHADOW_RECEIVE", 1.0f - material.shadow);
    data.addAttribute(L"TAKE_EMISSIVE_PARAMS", material.takeEmissiveParams);
    data.addAttribute(L"TAKE_SPECULAR_PARAMS", material.takeSpecularParams);
    data.addAttribute(L"PARALLAX_AMOUNT", floatList(material.parallaxAmount, 2));
    data.addAttribute(L"PARALLAX_SAMPLES", intList(material.parallaxSamples, 2));
    XMLNode* textures = node.getChild(L"TEXTURES");
    if (!textures) textures = &node.addChild(L"TEXTURES");
    if (material.reflectionTexture) textures->addAttribute(L"TEX_REFLECTION", material.reflectionTexture->getName());
    if (material.bumpTexture) textures->addAttribute(L"TEX_BUMP", material.bumpTexture->getName());
    if (material.diffuseTexture) textures->addAttribute(L"TEX_DIFFUSE", material.diffuseTexture->getName());
}

}  // namespace Orvo
