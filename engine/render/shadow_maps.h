#pragma once
// What the shadow passes share: the practical split scheme of parallel-split
// shadow maps, the SHADOW_QUALITY keyword, the map edge per quality and the
// shadow map's targets, whose creation falls back to lower qualities on a
// device that cannot hold the larger map.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/render_to_surface.h"

namespace Orvo {

class XMLNode;

// The split keys of a shadow pass's PSSM child.
struct SplitSettings {
    // How far the light camera stands from the viewer's eye.
    float lightDist = 10000.0f;
    // Added to each slice's near distance for the light camera's near.
    float zMinOffset = 1000.0f;
    float lightFov = 45.0f;  // degrees
    int32_t splitCount = 2;
    float lambda = 0.5f;
};

// The most splits a shadow pass draws: each split draws every caster once
// more per frame, and the split-map pass holds one map per split.
inline constexpr int32_t kMaxShadowSplits = 8;

// LIGHTDIST, ZMIN_OFFSET, LIGHT_FOV, LAMBDA (floats) and SPLITS (integer)
// of the node's first PSSM child; absent keys keep their values. SPLITS
// outside 0 to kMaxShadowSplits is cut into that range with a log line that
// names the pass. The child itself or null.
const XMLNode* readSplitSettings(const XMLNode& node, SplitSettings& settings);

// "HIGH" 3, "MEDIUM" 2, "NONE" 0, any other word 1 (low).
int32_t shadowQualityFromKeyword(const std::wstring& keyword);
// 0: no map; 1024, 2048 and 4096 texels for qualities 1 to 3.
uint32_t shadowMapEdge(int32_t quality);

// splitCount + 1 distances from near to far: the logarithmic scheme weighted
// by lambda (clamped to [0, 1]) against the uniform one. The first is near
// and the last far exactly.
std::vector<float> computeSplitDistances(int32_t splitCount, float lambda, float nearDistance, float farDistance);

struct ShadowTargets {
    std::shared_ptr<platform::gfx::Texture> texture;  // R32F, levels rebuilt after drawing
    std::shared_ptr<platform::gfx::Surface> surface;
    std::unique_ptr<platform::gfx::RenderToSurface> renderToSurface;  // with a D24X8 depth buffer
    uint32_t edge = 0;
};

// Makes the targets for the quality, one quality lower after each failure
// down to 0 (no targets, which always succeeds). Returns the quality made.
int32_t createShadowTargets(platform::gfx::Device& device, int32_t quality, ShadowTargets& out);

}  // namespace Orvo
