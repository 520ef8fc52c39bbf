// Copies the chain's image texel for texel.
#include "post.fxh"

fragment PostCopyFS {
in vec2 vUv;
out vec4 color;
void main() {
    color = texture(g_Textur_SRC, vUv);
}
}

technique RenderPost {
    pass P0 { VertexShader = PostQuadVS; PixelShader = PostCopyFS; POST_STATES; }
}
