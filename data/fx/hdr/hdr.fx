// The HDR steps of a frame, each a technique drawn as one screen quad:
// the scene scaled to a quarter, the luminance measured (log average over a
// 64 x 64 grid, reduced to one texel) and adapted over time, the bright
// pass, the bloom blur, the star streaks and the final tone mapping.
//
// Vertex layout (24 bytes): POSITIONT float4 (render-target pixels) at
// ORVO_POSITION, TEXCOORD0 float2 (u, v) at ORVO_TEXCOORD0.

param sampler2D g_Source { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
param sampler2D g_Second { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
param sampler2D g_Third { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
param sampler2D g_Luminance { MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

// One source texel in u and v, for the taps.
param vec2 g_TexelSize = {0.0, 0.0};
// Direction of a blur, in source texels.
param vec2 g_BlurStep = {1.0, 0.0};
// Scales the quad's coordinates into those of g_Second.
param vec2 g_SecondScale = {1.0, 1.0};
// Star streaks: the spacing of the taps in texels and the fall-off per texel.
param float g_StepLength = 1.0;
param float g_Attenuation = 0.9;
// The factor of AddScaled and of the stars in the final pass.
param float g_Scale = 1.0;
param float g_StarScale = 0.5;
param float g_ElapsedTime = 0.0;
param float g_AdaptationRate = 0.5;
param float g_MiddleGray = 1.0;
param float g_BrightPassThreshold = 5.0;
param float g_BrightPassOffset = 10.0;
param float g_MinLuminance = 0.0;
param float g_MaxLuminance = 1.0e30;
param float g_BloomScale = 1.0;
param int g_ToneMapping = 1;
param bool g_BlueShift = false;

glsl {
const vec3 HDR_LUMINANCE = vec3(0.2125, 0.7154, 0.0721);
// Keeps log() finite on black texels.
const float HDR_LOG_DELTA = 0.0001;
// Keeps the exposure finite while the adapted luminance is 0.
const float HDR_EXPOSURE_DELTA = 0.001;
}

vertex HdrQuadVS {
layout(location = ORVO_POSITION) in vec4 aPosition;
layout(location = ORVO_TEXCOORD0) in vec2 aUv;
out vec2 vUv;
void main() {
    gl_Position = orvoPixelsToClip(aPosition);
    orvoNoClip();
    vUv = aUv;
}
}

// Plain copy with linear filtering: exact at equal sizes, a 2 x 2 average
// at half size.
fragment CopyPS {
in vec2 vUv;
out vec4 color;
void main() { color = texture(g_Source, vUv); }
}

// The average of the 4 x 4 source texels under the target texel.
fragment DownScale4x4PS {
in vec2 vUv;
out vec4 color;
void main() {
    ivec2 size = textureSize(g_Source, 0);
    ivec2 base = ivec2(floor(vUv * vec2(size))) - ivec2(2);
    vec4 sum = vec4(0.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) sum += texelFetch(g_Source, clamp(base + ivec2(x, y), ivec2(0), size - 1), 0);
    color = sum / 16.0;
}
}

// Log of the luminance, averaged over 3 x 3 taps.
fragment LumInitialPS {
in vec2 vUv;
out vec4 color;
void main() {
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            vec3 tap = texture(g_Source, vUv + vec2(x, y) * g_TexelSize).rgb;
            sum += log(dot(max(tap, vec3(0.0)), HDR_LUMINANCE) + HDR_LOG_DELTA);
        }
    color = vec4(sum / 9.0, 0.0, 0.0, 1.0);
}
}

// The last reduction: the average of the logs back to a luminance.
fragment LumFinalPS {
in vec2 vUv;
out vec4 color;
void main() {
    ivec2 size = textureSize(g_Source, 0);
    float sum = 0.0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) sum += texelFetch(g_Source, ivec2(x, y), 0).r;
    color = vec4(exp(sum / float(size.x * size.y)), 0.0, 0.0, 1.0);
}
}

// The eye follows the measured luminance (g_Source) from the last adapted
// one (g_Luminance) at g_AdaptationRate per second.
fragment AdaptLumPS {
in vec2 vUv;
out vec4 color;
void main() {
    float last = texelFetch(g_Luminance, ivec2(0), 0).r;
    float measured = texelFetch(g_Source, ivec2(0), 0).r;
    float adapted = last + (measured - last) * (1.0 - exp(-g_ElapsedTime * g_AdaptationRate));
    color = vec4(clamp(adapted, g_MinLuminance, g_MaxLuminance), 0.0, 0.0, 1.0);
}
}

// What stays above the threshold after exposure, squeezed into 0..1.
fragment BrightPassPS {
in vec2 vUv;
out vec4 color;
void main() {
    float adapted = texelFetch(g_Luminance, ivec2(0), 0).r;
    vec3 c = texture(g_Source, vUv).rgb * (g_MiddleGray / (adapted + HDR_EXPOSURE_DELTA));
    c = max(c - vec3(g_BrightPassThreshold), vec3(0.0));
    color = vec4(c / (vec3(g_BrightPassOffset) + c), 1.0);
}
}

// One direction of a Gaussian blur over 15 taps (sigma 3 texels).
fragment BlurPS {
in vec2 vUv;
out vec4 color;
void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -7; i <= 7; ++i) {
        float w = exp(-float(i * i) / 18.0);
        sum += w * texture(g_Source, vUv + float(i) * g_BlurStep * g_TexelSize);
        total += w;
    }
    color = sum / total;
}
}

// One pass of a star streak: eight taps along g_BlurStep, each weaker by
// g_Attenuation per texel of distance; the average keeps the light's total.
fragment StarPS {
in vec2 vUv;
out vec4 color;
void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 0; i < 8; ++i) {
        float w = pow(g_Attenuation, g_StepLength * float(i));
        sum += w * texture(g_Source, vUv + float(i) * g_BlurStep * g_TexelSize);
        total += w;
    }
    color = sum / total;
}
}

// The source times g_Scale, added to the target by the pass's blending.
fragment AddScaledPS {
in vec2 vUv;
out vec4 color;
void main() { color = vec4(texture(g_Source, vUv).rgb * g_Scale, 1.0); }
}

// Exposure from the adapted luminance, the tone-mapping operator (0 none,
// 1 c / (1 + c), 2 1 - exp(-c)), the night's blue shift, the bloom and the
// stars.
fragment FinalPS {
in vec2 vUv;
out vec4 color;
void main() {
    vec4 scene = texture(g_Source, vUv);
    float adapted = texelFetch(g_Luminance, ivec2(0), 0).r;
    vec3 c = max(scene.rgb, vec3(0.0));
    if (g_BlueShift) {
        // Dim light is seen by the rods: less colour, shifted to blue.
        float night = clamp(1.0 - (adapted + 1.5) / 4.1, 0.0, 1.0);
        vec3 rods = dot(c, HDR_LUMINANCE) * vec3(1.05, 0.97, 1.27);
        c = mix(c, rods, night);
    }
    c *= g_MiddleGray / (adapted + HDR_EXPOSURE_DELTA);
    if (g_ToneMapping == 1) c = c / (vec3(1.0) + c);
    else if (g_ToneMapping == 2) c = vec3(1.0) - exp(-c);
    c += g_BloomScale * texture(g_Second, vUv * g_SecondScale).rgb;
    c += g_StarScale * texture(g_Third, vUv * g_SecondScale).rgb;
    color = vec4(clamp(c, 0.0, 1.0), 1.0);
}
}

technique Copy {
    pass P0 {
        VertexShader = HdrQuadVS; PixelShader = CopyPS;
        ZEnable = false; ZWriteEnable = false; AlphaBlendEnable = false; AlphaTestEnable = false; CullMode = None;
    }
}
technique DownScale4x4 {
    pass P0 {
        VertexShader = HdrQuadVS; PixelShader = DownScale4x4PS;
        ZEnable = false; ZWriteEnable = false; AlphaBlendEnable = false; AlphaTestEnable = false; CullMode = None;
    }
}
technique SampleLumInitial {
    pass P0 {
        VertexShader = HdrQuadVS; PixelShader = LumInitialPS;
        ZEnable = false; ZWriteEnable = false; AlphaBlendEnable = false; AlphaTestEnable = false; CullMode = None;
    }
}
technique SampleLumFinal {
    pass P0 {
        VertexShader = HdrQuadVS; PixelShader = LumFinalPS;
        ZEnable = false; ZWriteEnable = false; AlphaBlendEnable = false; AlphaTestEnable = false; CullMode = None;
    }
}
technique CalculateAdaptedLum {
    pass P0 {
        VertexShader = HdrQuadVS; PixelShader = AdaptLumPS;
        ZEnable = false; ZWriteEnable = false; AlphaBlendEnable = false; AlphaTestEnable = false; CullMode = None;
    }
}
technique BrightPassFilter {
    pass P0 {
        VertexShader = HdrQuadVS; PixelShader = BrightPassPS;
        ZEnable = false; ZWriteEnable = false; AlphaBlendEnable = false; AlphaTestEnable = false; CullMode = None;
    }
}
technique Blur {
    pass P0 {
        VertexShader = HdrQuadVS; PixelShader = BlurPS;
        ZEnable = false; ZWriteEnable = false; AlphaBlendEnable = false; AlphaTestEnable = false; CullMode = None;
    }
}
technique Star {
    pass P0 {
        VertexShader = HdrQuadVS; PixelShader = StarPS;
        ZEnable = false; ZWriteEnable = false; AlphaBlendEnable = false; AlphaTestEnable = false; CullMode = None;
    }
}
technique AddScaled {
    pass P0 {
        VertexShader = HdrQuadVS; PixelShader = AddScaledPS;
        ZEnable = false; ZWriteEnable = false; AlphaBlendEnable = true; SrcBlend = One; DestBlend = One;
        AlphaTestEnable = false; CullMode = None;
    }
}
technique FinalScenePass {
    pass P0 {
        VertexShader = HdrQuadVS; PixelShader = FinalPS;
        ZEnable = false; ZWriteEnable = false; AlphaBlendEnable = false; AlphaTestEnable = false; CullMode = None;
    }
}
