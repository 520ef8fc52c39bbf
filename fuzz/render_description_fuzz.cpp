// Render descriptions (renderpass.rp): passes of every kind, post effects,
// the renderers' sections, the active lists and the global parameter names,
// read by a render manager without a device, read a second time over the
// first (later passes replace earlier ones of their name) and switched to
// the deferred lists and back; then what one frame of each shadow pass
// works out before it draws, its split distances.
#include "engine/render/forward_renderer.h"
#include "engine/render/pssm_shadow_map_pass.h"
#include "engine/render/render_manager.h"
#include "engine/render/shadow_maps.h"
#include "engine/render/shadow_pass.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size, [](Orvo::XMLNode& root) {
        Orvo::RenderManager manager(640, 480);
        manager.load(root);
        manager.load(root);
        manager.getForwardRenderer().setDeferred(true);
        manager.getForwardRenderer().setDeferred(false);
        for (Orvo::RenderPass* pass : manager.getRenderPasses()) {
            const Orvo::SplitSettings* split = nullptr;
            if (const auto* shadow = dynamic_cast<const Orvo::RenderPassShadow*>(pass))
                split = &shadow->getSplitSettings();
            else if (const auto* maps = dynamic_cast<const Orvo::RenderPassPSSMShadowMap*>(pass))
                split = &maps->getSplitSettings();
            if (split) Orvo::computeSplitDistances(split->splitCount, split->lambda, 0.5f, 500.0f);
        }
    });
}
