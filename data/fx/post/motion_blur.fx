// Motion blur (the MOTION_BLUR kind): every pixel is found again in the
// previous frame through the two view-projections, and the image is
// gathered along the way the pixel came, so a turning or moving camera
// smears the picture along its motion and a still one leaves it as it is.
// Matrix 1: the inverse of this frame's view-projection; matrix 2: the
// previous frame's view-projection (all 0 before the first frame: no blur).
// Float 1: the share of the frame's motion per sample (the description's
// value / 20, so 1 covers the whole motion with the 20 samples).
// Float 2: the longest step per sample in texture widths (the description's
// pixels / (20 x display width)); 0 leaves the steps as they are.
// Float 3: 1 reads the pixel's depth, the linear depth 0 (near) to 1 (far)
// from "g_Textur_Depth" (RenderPost) or made from the G-buffer's eye
// distance (RenderPost_Deferred); 0 takes every pixel as far away, so only
// turning blurs.
#include "post.fxh"

param sampler2D g_Textur_Depth POST_SAMPLER;
param sampler2D g_Textur_Deferred_Depth POST_SAMPLER;

glsl {
const int MOTION_SAMPLES = 20;

// Where the image at uvFull (0 to 1 over the target) was in the previous
// frame, in the same coordinates; false when there is no such place.
bool motionPreviousUv(float pixelDepth, vec2 uvFull, out vec2 previous) {
    previous = uvFull;
    float depth = g_Float_Param3 > 0.5 ? pixelDepth : 1.0;
    vec2 ndc = vec2(uvFull.x * 2.0 - 1.0, 1.0 - uvFull.y * 2.0);
    vec4 nearPoint = g_Matrix_Param1 * vec4(ndc, 0.0, 1.0);
    vec4 farPoint = g_Matrix_Param1 * vec4(ndc, 1.0, 1.0);
    if (abs(nearPoint.w) < 1e-7 || abs(farPoint.w) < 1e-7) return false;
    // Both points lie on the pixel's ray; the linear depth runs along it.
    vec3 world = mix(nearPoint.xyz / nearPoint.w, farPoint.xyz / farPoint.w, clamp(depth, 0.0, 1.0));
    vec4 before = g_Matrix_Param2 * vec4(world, 1.0);
    // No previous frame yet, or the point was behind the camera then.
    if (before.w <= 1e-7) return false;
    previous = vec2(0.5 * before.x / before.w + 0.5, 0.5 - 0.5 * before.y / before.w);
    return true;
}

vec4 motionBlur(float depth, vec2 uv, vec2 uvFull) {
    vec2 previous;
    if (!motionPreviousUv(depth, uvFull, previous)) return texture(g_Textur_SRC, uv);
    // A pixel on the trail behind a point finds it ahead, along the motion.
    vec2 step = (uvFull - previous) * g_Float_Param1;
    float stepLength = length(step);
    if (g_Float_Param2 > 0.0 && stepLength > g_Float_Param2) step *= g_Float_Param2 / stepLength;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < MOTION_SAMPLES; ++i) sum += texture(g_Textur_SRC, uv + step * float(i));
    return sum / float(MOTION_SAMPLES);
}
}

fragment PostMotionBlurFS {
in vec2 vUv;
in vec2 vUv1;
out vec4 color;
void main() {
    color = motionBlur(texture(g_Textur_Depth, vUv1).r, vUv, vUv1);
}
}

fragment PostMotionBlurDeferredFS {
in vec2 vUv;
in vec2 vUv1;
out vec4 color;
void main() {
    color = motionBlur(postGBufferLinearDepth(g_Textur_Deferred_Depth, vUv1), vUv, vUv1);
}
}

technique RenderPost {
    pass P0 { VertexShader = PostQuadVS; PixelShader = PostMotionBlurFS; POST_STATES; }
}

technique RenderPost_Deferred {
    pass P0 { VertexShader = PostQuadVS; PixelShader = PostMotionBlurDeferredFS; POST_STATES; }
}
