// Mixes the chain's image with the frame's original:
// source * g_Vec4_Param1 + original * g_Vec4_Param2 (per channel).
#include "post.fxh"

fragment PostCombineFS {
in vec2 vUv;
in vec2 vUv1;
out vec4 color;
void main() {
    color = texture(g_Textur_SRC, vUv) * g_Vec4_Param1 + texture(g_Textur_ORG, vUv1) * g_Vec4_Param2;
}
}

technique RenderPost {
    pass P0 { VertexShader = PostQuadVS; PixelShader = PostCombineFS; POST_STATES; }
}
