// Light shafts from the sun (the GODRAYS kind): every pixel gathers the
// bright parts of the chain's image on its way towards the sun's point on
// the screen and adds them in the sun's colour, so a bright sun radiates
// streaks past whatever stands in front of it, and an image without a
// bright sun stays as it is.
// Vector 1: the sun's point (x, y in texture coordinates; the kind projects
// the eye plus the light direction, which lands on the same point whether
// the sun is ahead or behind).
// Float 5: the angle between the view and the light direction in degrees;
// the light direction points to the sun, so 0 looks straight into the sun
// and the shafts fade out towards 90 and beyond.
// Floats 1 to 4: strength (the whole), linear strength (the fall-off with
// the distance to the sun's point, in screen widths), exponential strength
// (the fading along the way), length (the share of the way to the sun that
// is gathered).
// Vector 2: x the brightness above which the image shines (0 and above).
// Vector 5: the sun's colour (the kind normalises it unless the chain is
// HDR).
#include "post.fxh"

glsl {
const int GODRAY_SAMPLES = 48;

vec3 godrayShaft(vec2 uv) {
    float facing = clamp(cos(radians(g_Float_Param5)), 0.0, 1.0);
    if (facing <= 0.0 || g_Float_Param1 <= 0.0 || g_Float_Param4 <= 0.0) return vec3(0.0);
    vec2 sun = g_Vec4_Param1.xy;
    vec2 step = (sun - uv) * g_Float_Param4 / float(GODRAY_SAMPLES);
    float fade = exp(-max(g_Float_Param3, 0.0) / float(GODRAY_SAMPLES));
    float weight = 1.0;
    vec3 sum = vec3(0.0);
    vec2 at = uv;
    for (int i = 0; i < GODRAY_SAMPLES; ++i) {
        at += step;
        vec3 texelColour = texture(g_Textur_SRC, at).rgb;
        sum += max(texelColour - vec3(g_Vec4_Param2.x), vec3(0.0)) * weight;
        weight *= fade;
    }
    float sunDistance = length(sun - uv);
    float closeness = clamp(1.0 - g_Float_Param2 * sunDistance, 0.0, 1.0);
    return sum / float(GODRAY_SAMPLES) * g_Float_Param1 * closeness * facing * g_Vec4_Param5.rgb;
}
}

fragment PostGodraysFS {
in vec2 vUv;
out vec4 color;
void main() {
    vec4 image = texture(g_Textur_SRC, vUv);
    color = vec4(image.rgb + godrayShaft(vUv), image.a);
}
}

technique RenderPost {
    pass P0 { VertexShader = PostQuadVS; PixelShader = PostGodraysFS; POST_STATES;
              sampler g_Textur_SRC { MinFilter = Linear; MagFilter = Linear; } }
}

// The shafts read the picture only: the deferred picture is drawn alike.
technique RenderPost_Deferred {
    pass P0 { VertexShader = PostQuadVS; PixelShader = PostGodraysFS; POST_STATES;
              sampler g_Textur_SRC { MinFilter = Linear; MagFilter = Linear; } }
}
