// Starts the G-buffer of a frame: no colour, no normal, far away, and
// nothing that takes lights.
#include "deferred.fxh"

fragment DeferredClearFS {
in vec2 vUv;
layout(location = 0) out vec4 colorOut;
layout(location = 1) out vec4 normalOut;
layout(location = 2) out vec4 depthOut;
layout(location = 3) out vec4 miscOut;
void main() {
    colorOut = vec4(0.0);
    normalOut = vec4(0.5, 0.5, 0.5, 0.0);
    depthOut = vec4(DEFERRED_FAR, 0.0, 0.0, 0.0);
    miscOut = vec4(0.0);
}
}

technique Clear {
    pass P0 { VertexShader = DeferredQuadVS; PixelShader = DeferredClearFS; RenderTargets = 4; AlphaBlendEnable = false; DEFERRED_QUAD_STATES; }
}
