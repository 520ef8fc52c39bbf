// A box blur over the neighbours given in pixels (g_BlurOffsets, turned
// into texels for the target size when the effect is loaded), each sample
// weighted by g_Float_Param1 (1 / samples when 0). It reads the picture
// only, so it draws the same while the chain renders for the deferred
// renderer.
#include "post.fxh"

#define BLUR_SAMPLES 9
param vec2 g_BlurOffsetsPixels[BLUR_SAMPLES] = {-1, -1, 0, -1, 1, -1, -1, 0, 0, 0, 1, 0, -1, 1, 0, 1, 1, 1};
param vec2 g_BlurOffsets[BLUR_SAMPLES] < string ConvertPixelsToTexels = "g_BlurOffsetsPixels"; >;

fragment PostBlurFS {
in vec2 vUv;
out vec4 color;
void main() {
    float weight = g_Float_Param1 != 0.0 ? g_Float_Param1 : 1.0 / float(BLUR_SAMPLES);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < BLUR_SAMPLES; ++i) sum += texture(g_Textur_SRC, vUv + g_BlurOffsets[i]) * weight;
    color = sum;
}
}

technique RenderPost {
    pass P0 { VertexShader = PostQuadVS; PixelShader = PostBlurFS; POST_STATES; }
}

technique RenderPost_Deferred {
    pass P0 { VertexShader = PostQuadVS; PixelShader = PostBlurFS; POST_STATES; }
}
