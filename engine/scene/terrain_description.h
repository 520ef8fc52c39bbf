#pragma once
// Description keys both terrain kinds read alike: the nine textures of
// TEXTURES and the layer scales of TEX_PARAMETER.
#include <string>
#include <vector>

#include "platform/math/vector.h"

namespace Orvo {

class Texture2D;
class XMLNode;

// TEXTURES: TEX_TERRAIN0..3, TEX_COLORMAP, TEX_BUMP0..3, each looked up by
// name in the texture manager (no reference taken; an unknown name gives
// null). The colour map keeps its value when the key is absent.
struct TerrainTextures {
    Texture2D* layers[4] = {nullptr, nullptr, nullptr, nullptr};
    Texture2D* colourMap = nullptr;
    Texture2D* bumps[4] = {nullptr, nullptr, nullptr, nullptr};
};
void readTerrainTextures(const XMLNode& textures, TerrainTextures& out);

// TEX_PARAMETER: NEAR_FAR_BLENDING (START_BLEND, END_BLEND), then every
// SCALE child (LAYER_ID 0 to 3, others ignored): near = NEAR x a, far = FAR
// x a, and its PHYSX_MATERIAL.
struct TerrainLayerScales {
    float blendStart = 5.0f;
    float blendEnd = 20.0f;
    platform::math::Vector4 nearScales{1.0f, 1.0f, 1.0f, 1.0f};
    platform::math::Vector4 farScales{0.1f, 0.1f, 0.1f, 0.1f};
    std::vector<std::wstring> materials{L"DEFAULT", L"DEFAULT", L"DEFAULT", L"DEFAULT"};
};
void readTerrainLayerScales(const XMLNode& texParameter, float a, TerrainLayerScales& scales);

}  // namespace Orvo
