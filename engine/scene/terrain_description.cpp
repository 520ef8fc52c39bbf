/*
 * Turns the texture and layer-scale keys of a terrain description into plain structs owned by the
 * caller. The two readers are independent: one looks textures up by name, the other multiplies
 * scales by the caller's factor as it reads them. Missing keys raise no error here.
 */
#include "engine/scene/terrain_description.h"

#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"

namespace Orvo {

namespace {

// Null stands alike for an absent key, an empty value and a name the manager does not find. The
// texture manager must already exist once a key carries a name.
Texture2D* namedTexture(const XMLNode& node, const wchar_t* key) {
    const XMLAttribute* attribute = node.findAttribute(key);
    Texture2D* found = nullptr;
    if (!attribute || attribute->copyValue().empty() ||
        !TextureManager::getInstance()->findTexture2D(attribute->copyValue(), found))
        return nullptr;
    return found;
}

}  // namespace

void readTerrainTextures(const XMLNode& textures, TerrainTextures& out) {
    const wchar_t* layerKeys[4] = {L"TEX_TERRAIN0", L"TEX_TERRAIN1", L"TEX_TERRAIN2", L"TEX_TERRAIN3"};
    const wchar_t* bumpKeys[4] = {L"TEX_BUMP0", L"TEX_BUMP1", L"TEX_BUMP2", L"TEX_BUMP3"};
    for (int k = 0; k < 4; ++k) out.layers[k] = namedTexture(textures, layerKeys[k]);
    // A key that is present but finds nothing still sets the colour map to null; layers and bumps
    // are overwritten even without their keys.
    if (textures.findAttribute(L"TEX_COLORMAP")) out.colourMap = namedTexture(textures, L"TEX_COLORMAP");
    for (int k = 0; k < 4; ++k) out.bumps[k] = namedTexture(textures, bumpKeys[k]);
}

void readTerrainLayerScales(const XMLNode& texParameter, float a, TerrainLayerScales& scales) {
    if (const XMLNode* blending = texParameter.getChild(L"NEAR_FAR_BLENDING")) {
        readAttribute(*blending, L"START_BLEND", scales.blendStart);
        readAttribute(*blending, L"END_BLEND", scales.blendEnd);
    }
    float* nearValues[4] = {&scales.nearScales.x, &scales.nearScales.y, &scales.nearScales.z, &scales.nearScales.w};
    float* farValues[4] = {&scales.farScales.x, &scales.farScales.y, &scales.farScales.z, &scales.farScales.w};
    for (const auto& entry : texParameter.children) {
        const XMLNode& scaleNode = *entry;
        if (scaleNode.name != L"SCALE") continue;
        int32_t layer = 0;
        // These defaults are scaled too: with a = 0.5, NEAR 4 and no FAR, the layer gets 2 and
        // 0.5, not the struct's 0.1. An entry without LAYER_ID goes to layer 0.
        float nearValue = 1.0f, farValue = 1.0f;
        readAttribute(scaleNode, L"LAYER_ID", layer);
        readAttribute(scaleNode, L"NEAR", nearValue);
        readAttribute(scaleNode, L"FAR", farValue);
        if (layer < 0 || layer > 3) continue;
        *nearValues[layer] = nearValue * a;
        *farValues[layer] = farValue * a;
        if (const XMLAttribute* material = scaleNode.findAttribute(L"PHYSX_MATERIAL"))
            scales.materials[static_cast<std::size_t>(layer)] = material->copyValue();
    }
}

}  // namespace Orvo
