#pragma once
// One frame of the render pipeline, in the order a game loop draws it. The
// render manager sets the pipeline up but draws nothing per frame; whoever
// wants a picture of the scene runs a PipelineFrame over it.
//
//   1. scene:    forward passes into the forward renderer's colour target,
//                or, while the deferred renderer is switched on, its
//                G-buffer pass and lights into its BACKBUFFER target;
//   2. tone map: the HDR renderer from the scene picture into the frame's
//                own picture target, while HDR is on for that renderer and
//                its chain is ready; else the scene picture copied there;
//   3. chain:    while the post-effect chain has its targets: the picture
//                copied into the chain's source, the picture target set as
//                the chain's original image (g_Textur_ORG, MAKE_ORIGINAL),
//                and every effect of the chain drawn; the finished picture
//                is then the chain's source.
//
// A missing piece leaves its step out: the steps after it take what is
// there. The picture target follows the chain's target size and format and
// is made again when the chain has dropped its original (device lost,
// resize).
#include <memory>

#include "engine/render/device_targets.h"

namespace platform::gfx {
class Surface;
class Texture;
}  // namespace platform::gfx

namespace Orvo {

class Camera;
class RenderManager;

class PipelineFrame {
public:
    explicit PipelineFrame(RenderManager& manager) : manager_(manager) {}

    // The three steps in order; elapsedSeconds is the eye adaptation's time
    // step. False when the scene could not be drawn (nothing else ran).
    bool draw(Camera* camera, float elapsedSeconds);

    // The steps one by one, for callers that look between them. Each is
    // false when it drew nothing; a later step then has nothing to take.
    bool drawScene(Camera* camera);
    bool toneMap(float elapsedSeconds);
    bool runChain(Camera* camera);

    // The picture so far: after toneMap the picture target, after runChain
    // the chain's source. Null before the first step.
    const std::shared_ptr<platform::gfx::Surface>& getPictureSurface() const { return pictureSurface_; }
    const std::shared_ptr<platform::gfx::Texture>& getPictureTexture() const { return pictureTexture_; }

private:
    bool makePictureTarget();

    RenderManager& manager_;
    std::shared_ptr<platform::gfx::Texture> sceneTexture_;
    std::shared_ptr<platform::gfx::Surface> sceneSurface_;
    bool sceneDeferred_ = false;
    // The tone-mapped picture; the chain's original while the chain runs.
    DeviceTarget picture_;
    std::shared_ptr<platform::gfx::Texture> pictureTexture_;
    std::shared_ptr<platform::gfx::Surface> pictureSurface_;
};

}  // namespace Orvo
