#pragma once
// The combined matrices of an animated mesh's frame hierarchy: each frame's
// transformation accumulated down to it from the root, times the matrix
// given at the top.

#include "platform/gfx/mesh/frame.h"
#include "platform/math/matrix.h"

namespace Orvo {

// Sets the combined matrix of the frame, its later siblings and everything
// below them; without a parent matrix the top frames take their own
// transformation. Nothing for no frame.
void updateFrameMatrices(platform::gfx::Frame* frame, const platform::math::Matrix* parent);

}  // namespace Orvo
