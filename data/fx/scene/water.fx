// The water surfaces' effect (water, ice and mirrors; the "SceneWater"
// bundle, PASS as in scene.fxh, MIRROR set for "RenderReflection"). The
// colour passes move the surface normal with two wave trains (tiling,
// height and speed over the water time), blend the water colour towards
// the fog colour where the eye looks along the surface (the Fresnel factor
// sharpens the blend), light it with the sun and add specular; ice tints
// it with its surface texture. The other passes write depth, distances,
// the surface height, normals or the mask colour.
//
// Vertices: the mesh loader's layout (position, normal, uv).

#include "scene.fxh"

#ifndef MIRROR
#define MIRROR 0
#endif

param mat4 g_World;
param mat4 g_WorldView;
param mat4 g_ViewInv;
param mat4 g_WorldViewProjection;
param vec4 g_MaskColor = {1, 1, 1, 1};
param vec4 g_fardist = {0, 0, 3.4e38, 3.4e38};
param vec2 g_tiling_wave = {10, 10};
param vec2 g_height_wave = {0, 0};
param vec2 g_geschwindigkeit = {0, 0};
param vec2 g_tiling = {1, 1};
param float g_SpecExpon = 55;
param float g_Ks;
param float g_FresnelFaktor = 1.33;
param float g_Emissive;
param vec4 g_WaterColor = {0.6, 0.72, 1.0, 1.0};
param vec4 g_WaterFogColor = {0.71, 0.75, 0.85, 0.25};
param float g_time;
param float g_Bump;
param vec3 g_colorlerp = {0.8, 0.8, 0.25};
// Whether the surface has a texture (ice): a texture set to none samples
// black, so its size does not tell.
param bool g_useTextur;
// What the reflection and water passes hand over: the surface's vertices to
// the texture space of their images, the images, and which of them exist
// (the depth image comes with the refraction).
param mat4 g_TexProj;
param bool g_useReflectionMap;
param bool g_useRefractionMap;

#define WATER_SAMPLER { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; }
param sampler2D g_BumpTextur WATER_SAMPLER;
param sampler2D g_Textur WATER_SAMPLER;
#define IMAGE_SAMPLER { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp; }
param sampler2D g_ReflectionMap IMAGE_SAMPLER;
param sampler2D g_RefractionMap IMAGE_SAMPLER;
param sampler2D g_DepthMap IMAGE_SAMPLER;

vertex WaterVS {
layout(location = ORVO_POSITION) in vec3 aPosition;
layout(location = ORVO_NORMAL) in vec3 aNormal;
layout(location = ORVO_TEXCOORD0) in vec2 aUv;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vClip;
out vec4 vImage;
void main() {
    vec4 position = vec4(aPosition, 1.0);
    vec4 world = g_World * position;
    gl_Position = g_WorldViewProjection * position;
    orvoClip(world);
    vWorld = world.xyz;
    vNormal = normalize((g_World * vec4(aNormal, 0.0)).xyz);
    vUv = aUv;
    vClip = gl_Position;
    vImage = g_TexProj * position;
}
}

fragment WaterFS {
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vClip;
in vec4 vImage;
out vec4 color;

// The surface normal tilted by two wave trains across the world's x-z plane.
vec3 waveNormal() {
    vec2 p = vWorld.xz * g_tiling_wave * 0.01 + g_geschwindigkeit * g_time;
    vec2 slope = vec2(cos(p.x * 6.2831853) * g_height_wave.x, cos(p.y * 6.2831853) * g_height_wave.y);
    vec3 normal = normalize(vNormal + vec3(slope.x, 0.0, slope.y));
    // g_Bump is zero without a bump texture.
    if (g_Bump != 0.0) {
        vec3 bump = texture(g_BumpTextur, vUv * g_tiling + g_geschwindigkeit * g_time).xyz * 2.0 - 1.0;
        normal = normalize(normal + g_Bump * vec3(bump.x, 0.0, bump.y));
    }
    return normal;
}

// Where this fragment lies in the passes' images. g_TexProj carries half a
// texel of a 1024 texture beyond the centre and keeps v pointing up; the
// images keep row 0 on top.
vec2 imageUv(vec3 normal) {
    vec2 p = vImage.w != 0.0 ? vImage.xy / vImage.w : vec2(0.5);
    p -= vec2(1.0 / 2048.0);
    // Waves shift the images a little.
    return vec2(p.x, 1.0 - p.y) + (normal.xz - vNormal.xz) * 0.05;
}

void main() {
    vec3 eye = (g_ViewInv * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vec3 toEye = eye - vWorld;
    float distance = length(toEye);
    toEye = distance > 0.0 ? toEye / distance : vec3(0.0, 1.0, 0.0);
#if PASS == PASS_DEPTH
    color = vec4(vClip.z / vClip.w, 0.0, 0.0, 1.0);
#elif PASS == PASS_DEPTH_LINEAR || PASS == PASS_DISTANCE
    color = vec4(orvoPassDepth(distance), 0.0, 0.0, 1.0);
#elif PASS == PASS_WATER_DEPTH
    color = vec4(orvoWaterDepth(vWorld.y), 0.0, 0.0, 1.0);
#elif PASS == PASS_NORMAL || PASS == PASS_SSOA
    vec3 viewNormal = normalize((g_WorldView * vec4(waveNormal(), 0.0)).xyz);
    color = vec4(viewNormal * 0.5 + 0.5, PASS == PASS_SSOA ? distance : 1.0);
#elif PASS == PASS_MASK
    color = g_MaskColor;
#else
    vec3 normal = waveNormal();
    // Looking straight down shows the water's colour; along the surface
    // the fog colour.
    float facing = clamp(dot(normal, toEye), 0.0, 1.0);
    float fresnel = pow(1.0 - facing, max(g_FresnelFaktor, 0.01) * 2.0);
    vec3 base = mix(g_WaterColor.rgb, g_WaterFogColor.rgb, fresnel * g_WaterFogColor.a);
    vec2 image = imageUv(normal);
    // Under the surface: what lies there shows through near the surface
    // and fades into the water's colour with depth (0 at the surface, 1 at
    // the deepest refraction).
    if (g_useRefractionMap) {
        float depth = clamp(texture(g_DepthMap, image).r, 0.0, 1.0);
        base = mix(texture(g_RefractionMap, image).rgb, base, depth);
    }
    if (g_useTextur) base = mix(base, texture(g_Textur, vUv * g_tiling).rgb, g_colorlerp.x);
#if MIRROR
    if (!g_useReflectionMap) base = mix(base, vec3(1.0), 0.5 * fresnel);
#endif
    vec3 lit = base * orvoSunLight(normal);
    lit += base * g_Emissive;
    if (g_useReflectionMap) {
        vec3 reflection = texture(g_ReflectionMap, image).rgb;
#if MIRROR
        // A mirror shows its image as it is.
        lit = reflection;
#else
        // Water reflects more the flatter the eye looks along it.
        lit = mix(lit, reflection, mix(0.35, 1.0, fresnel));
#endif
    }
    vec3 halfway = normalize(toEye + normalize(g_LightDir));
    lit += g_LightDiffuse.rgb * g_Ks * pow(max(dot(normal, halfway), 0.0), max(g_SpecExpon, 1.0));
    color = vec4(lit, g_WaterColor.a * orvoFade(g_fardist, distance));
#endif
}
}

technique Render {
    pass P0 {
        VertexShader = WaterVS; PixelShader = WaterFS;
        ZEnable = true; ZWriteEnable = true; ZFunc = LessEqual;
    }
}
