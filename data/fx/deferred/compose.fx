// The lit image: each pixel that takes lights is its colour times the
// light gathered on it; the others keep their colour as drawn.
#include "deferred.fxh"

param sampler2D g_Textur_Deferred_Light DEFERRED_SAMPLER;

fragment DeferredComposeFS {
in vec2 vUv;
out vec4 color;
void main() {
    vec4 albedo = texture(g_Textur_Deferred_Color, vUv);
    vec3 light = texture(g_Textur_Deferred_Light, vUv).rgb;
    float lit = texture(g_Textur_Deferred_Misc, vUv).a > 0.5 ? 1.0 : 0.0;
    color = vec4(mix(albedo.rgb, albedo.rgb * light, lit), albedo.a);
}
}

technique Compose {
    pass P0 { VertexShader = DeferredQuadVS; PixelShader = DeferredComposeFS; AlphaBlendEnable = false; DEFERRED_QUAD_STATES; }
}
