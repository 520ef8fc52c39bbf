/*
 * Fills the effect parameters with which scene objects, water, mirrors, sky and terrain are drawn,
 * and loads the scene effects from their configuration. The small binding helpers only set values
 * and leave committing and drawing to their caller, while the water and terrain functions also
 * commit and draw. Effects are shared between objects, so a value left unset keeps what an earlier
 * draw wrote; this is why missing textures are set to null and accompanied by flags. For water,
 * the technique must be selected before drawing, because the selection stores the pass type that
 * decides which values are sent.
 */
#include "engine/scene/objekt_effect.h"

#include <limits>
#include <string>

#include "engine/resources/effects/effect.h"
#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect_bundle.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/textures/base_texture.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/height_map_terrain.h"
#include "engine/scene/scene_meshes.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/mesh/frame.h"
#include "platform/gfx/mesh/mesh.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Vector3;
using platform::math::Vector4;
namespace gfx = platform::gfx;

void loadSceneEffects() {
    const D3DInterface* d3d = D3DInterface::peekInstance();
    // The effects need a device, so a call before it exists returns without loading anything. A
    // configuration that cannot be read is passed over just as quietly.
    if (!d3d || !d3d->getDevice()) return;
    XMLNode root;
    if (!loadConfig(root, L"data\\FX\\scene\\scene.fxf", CONFIG_SOURCE_FILE)) return;
    EffectManager::getInstance().loadEffects(root);
}

// --- shared pieces ------------------------------------------------------------

void bindTransforms(EffectValues& values, const BaseObjekt& object, const Camera& camera, const Matrix* worldMatrix) {
    const Matrix& world = worldMatrix ? *worldMatrix : object.getWorldMatrix();
    values.setMatrix("g_World", world);
    const Matrix worldView = world * camera.getViewMatrix();
    values.setMatrix("g_WorldView", worldView);
    values.setMatrix("g_ViewInv", camera.getCameraMatrix());
    Matrix inverse;
    // A world matrix with a zero scale has no inverse; identity is used then. The inverse goes out
    // transposed because normals need this form to stay perpendicular to their surface under
    // uneven scaling.
    if (!platform::math::matrixInverse(world, inverse)) inverse = Matrix();
    values.setMatrixTranspose("g_WorldTransposeInv", inverse);
    values.setMatrix("g_WorldViewProjection", worldView * camera.getProjection());
}

Vector4 farDistances(const BaseObjekt& object) {
    if (object.distanceFading)
        return Vector4(object.fadeDistances[0], object.fadeDistances[1], object.fadeDistances[2],
                       object.fadeDistances[3]);
    // Without fading the far pair is the largest float, so the limits lie beyond practically all
    // distances and values of a fading object drawn earlier are overwritten.
    const float largest = std::numeric_limits<float>::max();
    return Vector4(0.0f, 0.0f, largest, largest);
}

void setMaskAndFarDistances(EffectValues& values, const BaseObjekt& object) {
    const float* mask = object.getMaskColor();
    values.setVector("g_MaskColor", Vector4(mask[0], mask[1], mask[2], mask[3]));
    values.setVector("g_fardist", farDistances(object));
}

bool setCubeMap(EffectValues& values, const BaseObjekt& object) {
    // The flag decides before the object's own sky texture is looked at: with it set and no
    // environment map loaded, the result is false even if the object has a texture.
    if (object.useStandardEnv) {
        BaseTexture* environment = BaseObjekt::getEnvironmentMap();
        values.setTexture("g_CubeMap", environment);
        return environment != nullptr;
    }
    // Without a map of its own the value is cleared: the effect is shared,
    // and the cube map of the object drawn before must not show on this one.
    BaseTexture* sky = object.getSkyTexture();
    values.setTexture("g_CubeMap", sky);
    return sky != nullptr;
}

// Null alone does not say whether the key was absent or its texture not found; given tells them
// apart. It is set to true but not reset, so the caller must start it at false.
BaseTexture* describedTexture(const XMLNode& node, const wchar_t* key, bool& given) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return nullptr;
    given = true;
    const TextureManager* manager = TextureManager::getInstance();
    return manager ? manager->findTexture(attribute->copyValue()) : nullptr;
}

BaseTexture* materialTexture(const std::string& file) {
    if (file.empty()) return nullptr;
    const TextureManager* manager = TextureManager::getInstance();
    // Widens the name char by char without any code page conversion, which is enough for plain
    // ASCII file names.
    return manager ? manager->findTexture(std::wstring(file.begin(), file.end())) : nullptr;
}

void setMaterialDiffuse(EffectValues& values, const gfx::MeshMaterial& material, float alpha) {
    // A file name whose texture is not found counts as no texture, so the material falls back to
    // its diffuse colour.
    BaseTexture* texture = materialTexture(material.textureFile);
    values.setBool("g_useDiffTextur", texture != nullptr);
    values.setTexture("g_Textur", texture);
    const gfx::ColorValue& diffuse = material.material.diffuse;
    // With a texture the colour is black and carries alpha alone; the material's own diffuse alpha
    // is dropped. Without one the two are multiplied: 0.5 in the material and 0.5 passed in give
    // 0.25.
    values.setVector("g_materialcolor", texture ? Vector4(0.0f, 0.0f, 0.0f, alpha)
                                                : Vector4(diffuse.r, diffuse.g, diffuse.b, diffuse.a * alpha));
}

void setCameraPosition(EffectValues& values, const Vector3& eye) {
    const float at[3] = {eye.x, eye.y, eye.z};
    values.setFloats("g_CameraPosWorld", at, 3);
}

// --- water, ice, mirrors --------------------------------------------------------

void selectMirrorTechnique(BaseObjekt& object, int32_t passType, int32_t quality, MirrorKind kind) {
    EffectBundle* bundle = object.getEffectBundle();
    if (passType == ObjektPass::DIFFUSE && quality >= 1 && quality <= 3 && bundle) {
        if (kind == MirrorKind::MIRROR)
            bundle->setActivePermutation(L"RenderReflection");
        else
            bundle->setActivePermutation(quality == 1 ? L"RenderWater" : L"RenderWaterHIGH");
    } else {
        // The qualified name bypasses virtual dispatch, so an override of selectTechnique that
        // calls this function does not end up calling itself.
        object.BaseObjekt::selectTechnique(passType, quality);
    }
    // Fetched after the permutation was set, as the active effect can change with it. Without a
    // bundle the effect chosen by the base stays.
    if (bundle) object.effect = bundle->getActiveEffect();
    object.lastPassType = passType;
}

void drawWaterSurface(BaseObjekt& object, EffectValues& values, const Camera& camera, StaticMesh* mesh,
                      const WaterDrawValues& water) {
    gfx::Mesh* geometry = mesh ? mesh->getMesh() : nullptr;
    if (!geometry) return;
    // Relies on selectMirrorTechnique having stored the current pass; a stale value would send the
    // parameters of another pass.
    const int32_t pass = object.lastPassType;
    const bool lit = isLitPass(pass);
    // The normal and SSOA passes need the bump values too, though none of the lighting values.
    const bool bumped = lit || pass == ObjektPass::NORMAL || pass == ObjektPass::SSOA;
    const Vector3 scale = *object.getScale();
    const platform::math::Quaternion rotation = object.getRotation();
    const Vector3 position = object.getEffectivePosition();
    // The null arguments leave out the scaling centre, scaling rotation and rotation centre, so
    // the matrix scales, rotates and moves about the object's origin.
    const Matrix world = platform::math::matrixTransformation(nullptr, nullptr, &scale, nullptr, &rotation, &position);
    const Matrix worldView = world * camera.getViewMatrix();
    values.setMatrix("g_World", world);
    values.setMatrix("g_WorldView", worldView);
    values.setMatrix("g_ViewInv", camera.getCameraMatrix());
    setMaskAndFarDistances(values, object);
    values.setMatrix("g_WorldViewProjection", worldView * camera.getProjection());
    if (bumped) {
        values.setTexture("g_BumpTextur", water.bumpTexture);
        values.setFloat("g_Bump", water.bumpAmount);
    }
    // Wave values and time go out in all passes, not just lit ones, so that each pass works from
    // the same wave state.
    values.setFloats("g_tiling_wave", water.waveTiling, 2);
    values.setFloats("g_height_wave", water.waveHeight, 2);
    if (lit) {
        values.setFloats("g_geschwindigkeit", water.speed, 2);
        values.setFloats("g_tiling", water.tiling, 2);
        values.setFloat("g_SpecExpon", water.specularPower);
        values.setFloat("g_Ks", water.specularAmount);
        values.setFloat("g_FresnelFaktor", water.fresnel);
        values.setFloat("g_Emissive", 0.0f);
        values.setFloats("g_WaterColor", water.waterColor, 4);
        values.setFloats("g_WaterFogColor", water.fogColor, 4);
        // A texture set to none samples black: the effect is told whether
        // there is one.
        values.setTexture("g_Textur", water.surfaceTexture);
        values.setBool("g_useTextur", water.surfaceTexture != nullptr);
    }
    values.setFloat("g_time", water.time);
    const D3DInterface* d3d = D3DInterface::peekInstance();
    gfx::Device* device = d3d ? d3d->getDevice() : nullptr;
    std::vector<uint32_t> ids;
    for (const gfx::AttributeRange& range : geometry->attributeTable()) ids.push_back(range.attribId);
    // A mesh without an attribute table is drawn by material index instead: three materials give
    // subsets 0, 1 and 2.
    if (geometry->attributeTable().empty())
        for (uint32_t id = 0; id < mesh->getMaterials().size(); ++id) ids.push_back(id);
    for (uint32_t id : ids) {
        // The commit must come before the draw, or the subset could be drawn with values from
        // before this call.
        values.commitChanges();
        if (device) geometry->drawSubset(*device, id);
    }
}

// --- sky ---------------------------------------------------------------------------

void setSkyValues(EffectValues& values, const SkyDrawValues& sky) {
    values.setFloat("g_SunStrength", sky.sunStrength);
    values.setInt("g_Type", sky.type);
    values.setFloat("g_cloudrotation", sky.cloudRotation);
    // Only the texture belonging to the type is set; other types receive just the three common
    // values above.
    if (sky.type == SkyDrawValues::CLOUDS) {
        values.setTexture("g_Clouds", sky.clouds);
        values.setFloats("g_clouddensityoffset", sky.cloudDensityOffset, 2);
        values.setFloats("g_CloudColor", sky.cloudColor, 4);
    } else if (sky.type == SkyDrawValues::BACKGROUND) {
        values.setTexture("g_Background", BaseObjekt::getBackgroundMap());
    }
}

// --- terrain -----------------------------------------------------------------------

void drawTerrain(HeightMapTerrain& terrain, const BaseObjekt& object, EffectValues& values, const Camera& camera) {
    // The terrain has no transform of its own: world is identity, so world-view is simply the view
    // matrix. The object passed along supplies mask colour and fade distances, not a position.
    const Matrix identity;
    const Matrix& view = camera.getViewMatrix();
    values.setMatrix("g_World", identity);
    values.setMatrix("g_WorldView", view);
    Matrix viewInverse;
    if (!platform::math::matrixInverse(view, viewInverse)) viewInverse = Matrix();
    values.setMatrix("g_WorldViewInv", viewInverse);
    // Identity is its own inverse and transpose, so it is passed on without a calculation.
    values.setMatrixTranspose("g_WorldTransposeInv", identity);
    values.setMatrix("g_WorldViewProjection", view * camera.getProjection());
    values.setFloat("g_Shadow", terrain.shadowFactor);
    values.setFloat("g_Bump", terrain.bump);
    values.setVector("g_texscale03", terrain.getNearScales());
    values.setVector("g_texscale03_far", terrain.getFarScales());
    setMaskAndFarDistances(values, object);
    const float blend[2] = {terrain.blendStart, terrain.blendEnd};
    values.setFloats("g_nearfarblend", blend, 2);
    static const char* const layers[4] = {"g_Textur0", "g_Textur1", "g_Textur2", "g_Textur3"};
    static const char* const bumps[4] = {"g_BumpTextur0", "g_BumpTextur1", "g_BumpTextur2", "g_BumpTextur3"};
    for (int i = 0; i < 4; ++i) {
        // Slot i pairs a layer with its bump map. Empty slots are set as well, which clears the
        // texture of a terrain drawn before.
        values.setTexture(layers[i], terrain.terrainTextures[i]);
        values.setTexture(bumps[i], terrain.bumpTextures[i]);
    }
    values.setTexture("g_TexturLM", terrain.colourMap);
    // A texture set to none samples black: the effect is told which exist.
    values.setVector("g_layerTextures",
                     Vector4(terrain.terrainTextures[0] ? 1.0f : 0.0f, terrain.terrainTextures[1] ? 1.0f : 0.0f,
                             terrain.terrainTextures[2] ? 1.0f : 0.0f, terrain.terrainTextures[3] ? 1.0f : 0.0f));
    values.setBool("g_useColourMap", terrain.colourMap != nullptr);
    values.setTexture("g_TexturBlend03", terrain.getBlendMap());
    // All values have to be set by now, since drawGeometry gets no access to them.
    values.commitChanges();
    terrain.drawGeometry();
}

}  // namespace Orvo
