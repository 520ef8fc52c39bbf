#pragma once
// How scene objects draw through their effects. A render pass asks each
// object to choose the permutation of its effect bundle for the pass's
// technique and quality (selectTechnique), takes the active effect
// (getEffect), begins its first pass and lets the object set its values and
// draw (draw). The values go by name through EffectValues
// (effect_values.h): a name the effect does not declare is simply not set.
//
// Besides the mesh objects and the height-map terrain, the water, ice,
// mirror and sky objects set their values through the functions here:
// selectMirrorTechnique for their permutations, drawWaterSurface and
// setSkyValues (then the mesh draw) for their draws.
#include <cstdint>

#include <string>

#include "engine/scene/effect_values.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace platform::gfx {
struct MeshMaterial;
}

namespace Orvo {

class BaseObjekt;
class BaseTexture;
class Camera;
class HeightMapTerrain;
class StaticMesh;
class XMLNode;

// The scene objects' effects ("data\FX\scene\scene.fxf": the bundles
// "SceneMesh", "SceneTerrain", "SceneWater" and "SceneSky") into the effect
// manager, unless there is
// no device to compile them on; effects already there are kept. The scene
// loader calls it before it makes a scene's objects, so the game's start-up
// compiles none of them.
void loadSceneEffects();

// g_World (the given matrix, else the object's world), g_WorldView,
// g_ViewInv, g_WorldTransposeInv (the inverse of the world, transposed) and
// g_WorldViewProjection from the camera.
void bindTransforms(EffectValues& values, const BaseObjekt& object, const Camera& camera,
                    const platform::math::Matrix* world = nullptr);
// g_fardist: the object's FAR_DIST distances while it fades with distance,
// else (0, 0, largest float, largest float).
platform::math::Vector4 farDistances(const BaseObjekt& object);
// g_MaskColor and g_fardist.
void setMaskAndFarDistances(EffectValues& values, const BaseObjekt& object);
// g_CubeMap for a lit draw: the scene's environment map when the object
// uses it, else the object's sky texture; null when there is no such map
// (the effect is shared, so a map bound for an earlier object must not
// stay). True when a map was set.
bool setCubeMap(EffectValues& values, const BaseObjekt& object);
// A texture a description key of the mesh kinds names (TEX_DIFFUSE,
// TEX_BUMP, TEX_REFLECTION), found in the texture manager. `given` is set
// when the key is there, even for a name no texture has (which gives null).
BaseTexture* describedTexture(const XMLNode& node, const wchar_t* key, bool& given);
// A mesh material's texture by the file name the mesh gives it; null for
// none or one the texture manager does not hold.
BaseTexture* materialTexture(const std::string& file);
// A mesh material's colour: with its texture, g_useDiffTextur on, g_Textur
// the texture and g_materialcolor (0, 0, 0, alpha); without one, no texture
// and the material's diffuse colour, its alpha multiplied by `alpha`.
void setMaterialDiffuse(EffectValues& values, const platform::gfx::MeshMaterial& material, float alpha);
// g_CameraPosWorld: the eye the object kept from calcCameraParams.
void setCameraPosition(EffectValues& values, const platform::math::Vector3& eye);

// The permutation of a water or ice surface (WATER) or a mirror (MIRROR):
// the diffuse pass at quality 1 to 3 chooses "RenderReflection" for a
// mirror, "RenderWater" (quality 1) or "RenderWaterHIGH" for water; any
// other pass the objects' usual choice. The object's active effect and last
// pass type are refreshed either way.
enum class MirrorKind { WATER, MIRROR };
void selectMirrorTechnique(BaseObjekt& object, int32_t passType, int32_t quality, MirrorKind kind);

// What a water surface (water, ice, mirror) draws with.
struct WaterDrawValues {
    float waveTiling[2] = {1.0f, 1.0f};
    float waveHeight[2] = {0.0f, 0.0f};
    float speed[2] = {0.0f, 0.0f};
    float tiling[2] = {1.0f, 1.0f};
    float specularPower = 55.0f;
    float specularAmount = 0.0f;
    float fresnel = 0.0f;
    float waterColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float fogColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float time = 0.0f;
    BaseTexture* bumpTexture = nullptr;
    float bumpAmount = 0.0f;
    // The ice's surface texture; none for water and mirrors.
    BaseTexture* surfaceTexture = nullptr;
};

// The water draw: needs a mesh; world = scale, rotation and effective
// position (no pre-matrix); g_World, g_WorldView, g_ViewInv, g_MaskColor,
// g_fardist, g_WorldViewProjection; bump (g_BumpTextur, g_Bump) for bumped
// passes; g_tiling_wave and g_height_wave always; for lit passes
// g_geschwindigkeit, g_tiling, g_SpecExpon, g_Ks, g_FresnelFaktor,
// g_Emissive 0, g_WaterColor, g_WaterFogColor, g_Textur (the surface
// texture) and g_useTextur (whether there is one); g_time; then every
// attribute range of the mesh. Ice sets g_colorlerp (LERPS) first.
void drawWaterSurface(BaseObjekt& object, EffectValues& values, const Camera& camera, StaticMesh* mesh,
                      const WaterDrawValues& water);

// What the sky object (sun, clouds or background) sets before the mesh
// draw: g_SunStrength, g_Type (0 sun, 1 clouds, 2 background),
// g_cloudrotation; for clouds g_Clouds, g_clouddensityoffset and
// g_CloudColor; for the background g_Background (the scene's background
// map). The sky object also turns USE_STANDARD_ENV off and draws with the
// scene's sky map as its sky texture.
struct SkyDrawValues {
    enum Type : int32_t { SUN = 0, CLOUDS = 1, BACKGROUND = 2 };
    float sunStrength = 1.0f;
    int32_t type = SUN;
    float cloudRotation = 0.0f;
    BaseTexture* clouds = nullptr;
    float cloudDensityOffset[2] = {0.0f, 0.0f};
    float cloudColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
void setSkyValues(EffectValues& values, const SkyDrawValues& sky);

// The height-map terrain through its object's effect: the level-of-detail
// triangles (written into the index buffer) with an identity world:
// g_World, g_WorldView, g_WorldViewInv, g_WorldTransposeInv,
// g_WorldViewProjection, g_Shadow, g_Bump, g_texscale03, g_texscale03_far,
// g_MaskColor, g_fardist, g_nearfarblend, g_Textur0..3, g_TexturLM (the
// colour map), g_TexturBlend03 (the blend map), g_BumpTextur0..3, and
// which of them exist (a texture set to none samples black):
// g_layerTextures (1 per layer with a texture) and g_useColourMap.
void drawTerrain(HeightMapTerrain& terrain, const BaseObjekt& object, EffectValues& values, const Camera& camera);

}  // namespace Orvo
