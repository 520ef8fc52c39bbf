#pragma once
// What the renderers, the render passes and the post-effect chains need of
// the pipeline that holds them: the size of its targets, its passes by name
// and a signal when the size changes. The render manager is the host of
// everything it makes; the deferred renderer hosts its light chain. Knowing
// the host only through this keeps the manager above what it holds.
#include <cstdint>
#include <string>

#include "engine/core/sigslot.h"

namespace Orvo {

class RenderPass;

// Render qualities of shadows and water: 0 off, 1 low, 2 medium, 3 high.
using RenderQuality = int32_t;

class RenderHost {
public:
    virtual ~RenderHost() = default;
    // The size of the targets, in pixels (the back buffer's when the host
    // follows it).
    virtual void getRenderTargetSize(uint32_t& width, uint32_t& height) const = 0;
    // The render pass of that name, or null: a pass named like an extra
    // target is kept in use while the target is.
    virtual RenderPass* findPass(const std::wstring& name) const = 0;
    // Emitted by the host when the target size changes.
    sigslot::signal0<> renderTargetSizeChanged;
};

// A target size of width x height where a side of -1 follows the back
// buffer's (0 without a device).
void renderTargetSizeFor(int32_t width, int32_t height, uint32_t& widthOut, uint32_t& heightOut);
// The size of the render target in use: the host's, or the back buffer's
// without a host.
void renderTargetSizeOf(const RenderHost* host, uint32_t& width, uint32_t& height);

}  // namespace Orvo
