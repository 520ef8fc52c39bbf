#include "engine/scene/frame_matrices.h"

namespace Orvo {

void updateFrameMatrices(platform::gfx::Frame* frame, const platform::math::Matrix* parent) {
    // Siblings share the parent; children take this frame's result. The
    // sibling chain is walked in a loop so long lists do not deepen the stack.
    for (; frame; frame = frame->sibling.get()) {
        frame->combinedMatrix = parent ? frame->transformation * *parent : frame->transformation;
        updateFrameMatrices(frame->firstChild.get(), &frame->combinedMatrix);
    }
}

}  // namespace Orvo
