// The pipeline's frame (engine/render/pipeline_frame.h) with its pictures
// read back: the tone-mapped one before the chain and the finished one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/pipeline_frame.h"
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

// Draws one frame through Orvo::PipelineFrame and reads the picture back
// after the tone mapping and after the chain. elapsedSeconds is the eye
// adaptation's time step (a large one adapts the eye fully, which keeps the
// picture independent of earlier frames).
inline PipelineFrame drawPipelineFrame(Orvo::RenderManager& manager, Orvo::Camera* camera, float elapsedSeconds) {
    PipelineFrame frame;
    Orvo::PipelineFrame pipeline(manager);
    if (!pipeline.drawScene(camera) || !pipeline.toneMap(elapsedSeconds)) return frame;
    frame.toneMapped = readPipelineSurface(pipeline.getPictureSurface());
    if (!pipeline.runChain(camera)) return frame;
    frame.finished = readPipelineSurface(pipeline.getPictureSurface());
    frame.drawn = !frame.toneMapped.empty() && !frame.finished.empty();
    return frame;
}

}  // namespace rendertest
