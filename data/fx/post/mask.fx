// Two images combined under a mask (the MASK kind of post effect):
//   result = mix(destination, source, mask)
// Each of source, destination and mask is chosen by a float of the block
// (1: source, 2: destination, 3: mask): 0 a colour (vectors 1, 2, 3),
// 1 the extra target, 2 the frame's original, 3 the chain's current image.
// Vector 4: invert source, destination, mask (x, y, z, 1 = on), swap
// source and destination (w). Vector 5: alpha written over source,
// destination and mask (x, y, z; negative keeps it); w = -1 takes the
// mask from its alpha alone, else from its brightness times its alpha.
// Float 4 = 1 writes the mask as the result's alpha (for blending).
#include "post.fxh"

param sampler2D g_Textur_EXTRA POST_SAMPLER;

glsl {
vec4 maskInput(float source, vec4 colour, vec2 uv, vec2 uvOriginal) {
    if (source < 0.5) return colour;
    if (source < 1.5) return texture(g_Textur_EXTRA, uvOriginal);
    if (source < 2.5) return texture(g_Textur_ORG, uvOriginal);
    return texture(g_Textur_SRC, uv);
}
vec4 maskModify(vec4 value, float invert, float alpha) {
    if (invert > 0.5) value.rgb = vec3(1.0) - value.rgb;
    if (alpha >= 0.0) value.a = alpha;
    return value;
}
}

fragment PostMaskFS {
in vec2 vUv;
in vec2 vUv1;
out vec4 color;
void main() {
    vec4 src = maskModify(maskInput(g_Float_Param1, g_Vec4_Param1, vUv, vUv1), g_Vec4_Param4.x, g_Vec4_Param5.x);
    vec4 dst = maskModify(maskInput(g_Float_Param2, g_Vec4_Param2, vUv, vUv1), g_Vec4_Param4.y, g_Vec4_Param5.y);
    vec4 msk = maskModify(maskInput(g_Float_Param3, g_Vec4_Param3, vUv, vUv1), g_Vec4_Param4.z, g_Vec4_Param5.z);
    if (g_Vec4_Param4.w > 0.5) {
        vec4 t = src;
        src = dst;
        dst = t;
    }
    float m = g_Vec4_Param5.w < 0.0 ? msk.a : dot(msk.rgb, vec3(0.299, 0.587, 0.114)) * msk.a;
    color = mix(dst, src, m);
    if (g_Float_Param4 > 0.5) color.a = m;
}
}

technique RenderPost {
    pass P0 { VertexShader = PostQuadVS; PixelShader = PostMaskFS; POST_STATES; }
}
