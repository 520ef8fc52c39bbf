// Depth of field (the DOF_COMBINE kind): every pixel gathers the chain's
// image over a disc that grows with the pixel's distance from the focal
// plane, so what lies in focus stays sharp.
// Depth is the linear depth the linear-depth passes write, 0 at the near
// and 1 at the far plane: the extra target bound as "g_Textur_Depth"
// (RenderPost), or made from the G-buffer's eye distance
// (RenderPost_Deferred).
// Float 1: the focal distance / (far - near).
// Vector 1: x the largest blur (1 = the whole disc), y (far - near) / the
// focal length, so the blur is the distance from the focal plane in focal
// lengths, up to x; z the radius of the whole disc in pixels (4 when 0).
#include "post.fxh"

param sampler2D g_Textur_Depth POST_SAMPLER;
param sampler2D g_Textur_Deferred_Depth POST_SAMPLER;

glsl {
const int DOF_TAPS = 12;
const vec2 kDofDisc[DOF_TAPS] = vec2[DOF_TAPS](
    vec2(1.0, 0.0), vec2(0.5, 0.866), vec2(-0.5, 0.866), vec2(-1.0, 0.0), vec2(-0.5, -0.866), vec2(0.5, -0.866),
    vec2(0.5, 0.0), vec2(0.25, 0.433), vec2(-0.25, 0.433), vec2(-0.5, 0.0), vec2(-0.25, -0.433), vec2(0.25, -0.433));

// How far out of focus the point of this depth is, 0 to the largest blur.
float dofBlur(float depth) {
    float nearValue = g_ZminMaxQuo.x;
    float range = g_ZminMaxQuo.y - nearValue;
    // The focal plane counted from the near plane, as the depth is.
    float focus = g_Float_Param1 - (range > 0.0 ? nearValue / range : 0.0);
    return clamp(abs(depth - focus) * g_Vec4_Param1.y, 0.0, max(g_Vec4_Param1.x, 0.0));
}

vec4 dofGather(float depth, vec2 uv, vec2 uvFull) {
    float blur = dofBlur(depth);
    float radius = (g_Vec4_Param1.z > 0.0 ? g_Vec4_Param1.z : 4.0) * blur;
    vec2 texel = radius / vec2(textureSize(g_Textur_SRC, 0));
    vec4 sum = texture(g_Textur_SRC, uv);
    for (int i = 0; i < DOF_TAPS; ++i) sum += texture(g_Textur_SRC, uv + kDofDisc[i] * texel);
    return sum / float(DOF_TAPS + 1);
}
}

fragment PostDofFS {
in vec2 vUv;
in vec2 vUv1;
out vec4 color;
void main() {
    color = dofGather(texture(g_Textur_Depth, vUv1).r, vUv, vUv1);
}
}

fragment PostDofDeferredFS {
in vec2 vUv;
in vec2 vUv1;
out vec4 color;
void main() {
    color = dofGather(postGBufferLinearDepth(g_Textur_Deferred_Depth, vUv1), vUv, vUv1);
}
}

#define DOF_SAMPLING sampler g_Textur_SRC { MinFilter = Linear; MagFilter = Linear; }

technique RenderPost {
    pass P0 { VertexShader = PostQuadVS; PixelShader = PostDofFS; POST_STATES; DOF_SAMPLING }
}

technique RenderPost_Deferred {
    pass P0 { VertexShader = PostQuadVS; PixelShader = PostDofDeferredFS; POST_STATES; DOF_SAMPLING }
}
