/*
 * Draws one frame by passing a picture from the scene renderer through tone mapping into the
 * post-effect chain. Each step leaves its result in members that the next one tests, so a null
 * pointer is how a missing result travels on. The scene step clears them all and must therefore
 * run first; the other two report failure when their input is absent.
 */
#include "engine/render/pipeline_frame.h"

#include "engine/render/deferred_renderer.h"
#include "engine/render/forward_renderer.h"
#include "engine/render/hdr_renderer.h"
#include "engine/render/post_effect.h"
#include "engine/render/post_effect_chain.h"
#include "engine/render/render_manager.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"

namespace Orvo {

namespace gfx = platform::gfx;

bool PipelineFrame::draw(Camera* camera, float elapsedSeconds) {
    if (!drawScene(camera)) return false;
    // The results of the last two steps are ignored on purpose of the return value: true says only
    // that the scene was drawn.
    toneMap(elapsedSeconds);
    runChain(camera);
    return true;
}

bool PipelineFrame::drawScene(Camera* camera) {
    // Last frame's pictures are dropped before anything can fail, so a failed scene cannot pass an
    // old picture on.
    sceneTexture_.reset();
    sceneSurface_.reset();
    pictureTexture_.reset();
    pictureSurface_.reset();
    DeferredRenderer* deferred = manager_.getDeferredRenderer();
    // Remembered for toneMap, which picks the HDR mode bit that belongs to the renderer used here.
    sceneDeferred_ = deferred && deferred->isEnabled();
    if (sceneDeferred_) {
        if (!deferred->renderGBuffer(camera, 0) || !deferred->renderLights(camera, nullptr)) return false;
        sceneTexture_ = deferred->getTexture(DeferredRenderer::BACKBUFFER);
        sceneSurface_ = deferred->getSurface(DeferredRenderer::BACKBUFFER);
    } else {
        ForwardRenderer& forward = manager_.getForwardRenderer();
        if (!forward.render(camera, 0)) return false;
        sceneTexture_ = forward.getColorTexture();
        sceneSurface_ = forward.getColorSurface();
    }
    return sceneTexture_ && sceneSurface_;
}

bool PipelineFrame::makePictureTarget() {
    gfx::Device* device = createdTargetDevice();
    if (!device) return false;
    const PostEffectRenderer& chain = manager_.getPostEffectRenderer();
    uint32_t width = 0, height = 0;
    manager_.getRenderTargetSize(width, height);
    // The format follows the chain's own target; a plain 8-bit format serves while there is no
    // chain.
    const gfx::Format format =
        chain.isCreated() && chain.getTargetTexture() ? chain.getTargetTexture()->format() : gfx::FMT_A8R8G8B8;
    // The chain drops its original with its targets (device lost, resize):
    // the picture target went with them.
    const bool dropped = chain.isCreated() && chain.getOriginalSurface() != picture_.surface;
    // The target is kept only if size, format and the chain's original all still match. A new
    // target becomes the original in runChain, so the comparison holds from then on.
    if (picture_.texture && !dropped && picture_.texture->width() == width && picture_.texture->height() == height &&
        picture_.texture->format() == format)
        return true;
    picture_.reset();
    return makeDeviceTarget(*device, width, height, format, picture_);
}

bool PipelineFrame::toneMap(float elapsedSeconds) {
    if (!sceneTexture_ || !makePictureTarget()) return false;
    HDRRenderer& hdr = manager_.getHdrRenderer();
    const uint32_t bit = sceneDeferred_ ? HDRRenderer::HDR_DEFERRED : HDRRenderer::HDR_FORWARD;
    // The tests run from left to right, so process is called only with the mode bit set and a
    // ready chain; a failure there falls back to the plain copy below.
    bool drawn =
        (hdr.getHdrMode() & bit) && hdr.isChainReady() && hdr.process(picture_.surface, sceneTexture_, elapsedSeconds);
    if (!drawn) {
        gfx::Device* device = createdTargetDevice();
        drawn = device && gfx::succeeded(device->stretchRect(*sceneSurface_, nullptr, *picture_.surface, nullptr,
                                                             gfx::TEXF_POINT));
    }
    if (!drawn) return false;
    pictureTexture_ = picture_.texture;
    pictureSurface_ = picture_.surface;
    return true;
}

bool PipelineFrame::runChain(Camera* camera) {
    PostEffectRenderer& chain = manager_.getPostEffectRenderer();
    gfx::Device* device = createdTargetDevice();
    // A null source surface means that there is nothing to copy into; the tone-mapped picture then
    // stays the result.
    if (!pictureSurface_ || !device || !chain.isCreated() || !chain.getSourceSurface()) return false;
    if (gfx::failed(
            device->stretchRect(*pictureSurface_, nullptr, *chain.getSourceSurface(), nullptr, gfx::TEXF_POINT)))
        return false;
    // The original is set before the effects run, because they bind it as a texture and may
    // overwrite it.
    chain.setOriginal(picture_.texture, picture_.surface);
    renderPostEffects(chain, camera);
    // Every drawn effect swaps source and target, so the newest picture is in the source once the
    // loop ends.
    pictureTexture_ = chain.getSourceTexture();
    pictureSurface_ = chain.getSourceSurface();
    return true;
}

}  // namespace Orvo
