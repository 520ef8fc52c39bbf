// The engine's own render pass kinds in the render manager's factory.
#include "engine/render/cube_map_pass.h"
#include "engine/render/linear_depth_pass.h"
#include "engine/render/pssm_shadow_map_pass.h"
#include "engine/render/reflection_pass.h"
#include "engine/render/render_manager.h"
#include "engine/render/shadow_pass.h"
#include "engine/render/to_texture_pass.h"
#include "engine/render/water_pass.h"

namespace Orvo {

namespace {

// Gives constructors of different classes one common function signature, so a single map type can
// hold them all. The caller takes over the new pass with the reference it starts with.
template <class Kind>
RenderPass* makePass(XMLNode& node, RenderManager* manager) {
    return new Kind(node, manager);
}

}  // namespace

// Builds a fresh map on each call, so a caller can add or replace kinds in its own copy. Keys
// match by exact text, including case.
std::map<std::wstring, RenderPassMaker> engineRenderPassKinds() {
    return {
        {L"SHADOW", &makePass<RenderPassShadow>},
        {L"SHADOW_MAP", &makePass<RenderPassPSSMShadowMap>},
        {L"WATER", &makePass<RenderPassWater>},
        {L"REFLECTION", &makePass<RenderPassReflection>},
        {L"DEPTH_LINEAR", &makePass<RenderPassDepthLinear>},
        {L"CUBE_MAP", &makePass<RenderPassCubeMap>},
        {L"TO_TEXTURE", &makePass<RenderPassToTexture>},
    };
}

}  // namespace Orvo
