// Water, ice and mirror surfaces ("SceneWater" bundle; PASS as in
// scene.fxh, and PASS_WATER / PASS_WATER_HIGH / PASS_REFLECTION for the
// surfaces' own colour permutations). The surface is the mesh's, in the
// mesh loader's vertex layout. Two layers of waves scroll over it (the
// bump texture at the wave tiling, moved by the speed and the time, their
// heights weighting them); the colour is the water colour lit by the sun
// with the waves' specular glint, turning towards the fog colour where the
// eye looks along the surface (the Fresnel factor). Ice mixes its surface
// texture in by g_colorlerp.

#include "scene.fxh"

param mat4 g_World;
param mat4 g_View;
param mat4 g_ViewInv;
param mat4 g_WorldView;
param mat4 g_WorldViewProjection;
param vec4 g_MaskColor = {1, 1, 1, 1};
param vec4 g_fardist = {0, 0, 3.4e38, 3.4e38};
param float g_Bump;
param vec2 g_tiling_wave = {1, 1};
param vec2 g_height_wave;
param vec2 g_geschwindigkeit;
param vec2 g_tiling = {1, 1};
param float g_SpecExpon = 55;
param float g_Ks;
param float g_FresnelFaktor;
param float g_Emissive;
param vec4 g_WaterColor = {0, 0, 0, 1};
param vec4 g_WaterFogColor = {0, 0, 0, 1};
param float g_time;
param vec3 g_colorlerp;

#define WATER_SAMPLER { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; }
param sampler2D g_BumpTextur WATER_SAMPLER;
param sampler2D g_Textur WATER_SAMPLER;

vertex WaterVS {
layout(location = ORVO_POSITION) in vec3 aPosition;
layout(location = ORVO_TEXCOORD0) in vec2 aUv;
out vec3 vWorld;
out vec2 vUv;
out vec4 vClip;
void main() {
    vec4 position = vec4(aPosition, 1.0);
    vec4 world = g_World * position;
    gl_Position = g_WorldViewProjection * position;
    orvoClip(world);
    vWorld = world.xyz;
    vUv = aUv;
    vClip = gl_Position;
}
}

fragment WaterFS {
in vec3 vWorld;
in vec2 vUv;
in vec4 vClip;
out vec4 color;

// The surface normal from the two wave layers.
vec3 waveNormal() {
    vec2 uv = vWorld.xz * g_tiling + g_time * g_geschwindigkeit;
    vec3 first = texture(g_BumpTextur, uv * g_tiling_wave.x).xyz * 2.0 - 1.0;
    vec3 second = texture(g_BumpTextur, uv * g_tiling_wave.y + vec2(0.5)).xyz * 2.0 - 1.0;
    vec2 slope = (first.xy * g_height_wave.x + second.xy * g_height_wave.y) * g_Bump;
    return normalize(vec3(slope.x, 1.0, slope.y));
}

void main() {
    vec3 eye = g_ViewInv[3].xyz;
    vec3 toEye = eye - vWorld;
    float distance = length(toEye);
    toEye = distance > 0.0 ? toEye / distance : vec3(0.0, 1.0, 0.0);
#if PASS == PASS_DEPTH
    color = vec4(vClip.z / vClip.w, 0.0, 0.0, 1.0);
#elif PASS == PASS_DEPTH_LINEAR || PASS == PASS_DISTANCE
    color = vec4(distance, 0.0, 0.0, 1.0);
#elif PASS == PASS_WATER_DEPTH
    color = vec4(vWorld.y, 0.0, 0.0, 1.0);
#elif PASS == PASS_MASK
    color = g_MaskColor;
#elif PASS == PASS_NORMAL || PASS == PASS_SSOA
    vec3 viewNormal = normalize((g_View * vec4(waveNormal(), 0.0)).xyz);
    color = vec4(viewNormal * 0.5 + 0.5, PASS == PASS_SSOA ? distance : 1.0);
#else
    vec3 normal = waveNormal();
    vec4 water = g_WaterColor;
    if (g_colorlerp != vec3(0.0)) water.rgb = mix(water.rgb, texture(g_Textur, vUv * g_tiling).rgb, g_colorlerp);
    // Looking along the surface shows more of the fog colour.
    float grazing = pow(1.0 - max(dot(normal, toEye), 0.0), 5.0) * g_FresnelFaktor;
    vec3 lit = mix(water.rgb, g_WaterFogColor.rgb, clamp(grazing, 0.0, 1.0)) * orvoSunLight(normal);
    vec3 halfway = normalize(toEye - normalize(g_LightDir));
    lit += g_LightDiffuse.rgb * g_Ks * pow(max(dot(normal, halfway), 0.0), max(g_SpecExpon, 1.0));
    lit += water.rgb * g_Emissive;
    color = vec4(lit, water.a * orvoFade(g_fardist, distance));
#endif
}
}

technique Render {
    pass P0 {
        VertexShader = WaterVS; PixelShader = WaterFS;
        ZEnable = true; ZWriteEnable = true; ZFunc = LessEqual;
    }
}
