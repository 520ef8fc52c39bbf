// The glow of emissive pixels added into the light target (the compose
// step multiplies it by the pixel's colour).
#include "deferred.fxh"

fragment DeferredEmissiveFS {
in vec2 vUv;
out vec4 color;
void main() {
    vec4 misc = texture(g_Textur_Deferred_Misc, vUv);
    color = vec4(vec3(misc.a > 0.5 ? misc.r : 0.0), 1.0);
}
}

technique Light {
    pass P0 {
        VertexShader = DeferredQuadVS; PixelShader = DeferredEmissiveFS; DEFERRED_QUAD_STATES;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; BlendOp = Add;
    }
}
