// One frame through the render manager's renderers, in the order a game
// loop runs them. The manager itself draws nothing per frame; tests that
// want the whole pipeline on a picture call this.
//
//   forward:  forward passes -> HDR tone mapping -> post-effect chain
//   deferred: G-buffer -> lights -> HDR tone mapping -> post-effect chain
//
// The tone-mapped picture lands in the chain's source target; after the
// chain's effects the finished picture is there again (each effect swaps
// source and target).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/deferred_renderer.h"
#include "engine/render/forward_renderer.h"
#include "engine/render/hdr_renderer.h"
#include "engine/render/post_effect_chain.h"
#include "engine/render/render_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"

namespace rendertest {

struct PipelineFrame {
    bool drawn = false;
    std::vector<uint32_t> toneMapped;  // after HDR, before the chain
    std::vector<uint32_t> finished;    // after the chain
};

inline std::vector<uint32_t> readPipelineSurface(const std::shared_ptr<platform::gfx::Surface>& surface) {
    std::vector<uint32_t> pixels;
    platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
    if (surface && device->readPixels(*surface, pixels) != platform::gfx::RESULT_OK) pixels.clear();
    return pixels;
}

// Draws the frame through the forward renderer, or the deferred one when it
// is switched on. elapsedSeconds is the eye adaptation's time step (a large
// one adapts the eye fully, which keeps the picture independent of earlier
// frames).
inline PipelineFrame drawPipelineFrame(Orvo::RenderManager& manager, Orvo::Camera* camera, float elapsedSeconds) {
    PipelineFrame frame;
    Orvo::PostEffectRenderer& chain = manager.getPostEffectRenderer();
    Orvo::DeferredRenderer* deferred = manager.getDeferredRenderer();
    std::shared_ptr<platform::gfx::Texture> scene;
    if (deferred && deferred->isEnabled()) {
        if (!deferred->renderGBuffer(camera, 0) || !deferred->renderLights(camera, nullptr)) return frame;
        scene = deferred->getTexture(Orvo::DeferredRenderer::BACKBUFFER);
    } else {
        Orvo::ForwardRenderer& forward = manager.getForwardRenderer();
        if (!forward.render(camera, 0)) return frame;
        scene = forward.getColorTexture();
    }
    if (!scene || !chain.isCreated()) return frame;
    if (!manager.getHdrRenderer().process(chain.getSourceSurface(), scene, elapsedSeconds)) return frame;
    frame.toneMapped = readPipelineSurface(chain.getSourceSurface());
    chain.renderEffects(camera);
    frame.finished = readPipelineSurface(chain.getSourceSurface());
    frame.drawn = !frame.toneMapped.empty() && !frame.finished.empty();
    return frame;
}

}  // namespace rendertest
