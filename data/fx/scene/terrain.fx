// The height-map terrain's effect ("SceneTerrain" bundle; PASS as in
// scene.fxh). Vertices are in world space (position, normal, colour, the
// grid's uv). The colour passes mix the four layer textures by the blend
// map's weights (a layer without texture is white), each layer sampled at
// its near and far scale and blended between the near and far distance,
// tint it with the colour map (when there is one) and the vertex colour,
// and light it with the sun.

#include "scene.fxh"

param mat4 g_World;
param mat4 g_WorldView;
param mat4 g_WorldViewInv;
param mat4 g_WorldViewProjection;
param mat4 g_WorldTransposeInv;
param vec4 g_MaskColor = {1, 1, 1, 1};
param vec4 g_fardist = {0, 0, 3.4e38, 3.4e38};
param float g_Shadow;
param float g_Bump;
param vec4 g_texscale03 = {1, 1, 1, 1};
param vec4 g_texscale03_far = {0.1, 0.1, 0.1, 0.1};
param vec2 g_nearfarblend = {5, 20};
// Which textures the terrain has (a texture set to none samples black):
// the four layers, and the colour map.
param vec4 g_layerTextures;
param bool g_useColourMap;

#define LAYER_SAMPLER { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; }
#define MAP_SAMPLER { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; }
param sampler2D g_Textur0 LAYER_SAMPLER;
param sampler2D g_Textur1 LAYER_SAMPLER;
param sampler2D g_Textur2 LAYER_SAMPLER;
param sampler2D g_Textur3 LAYER_SAMPLER;
param sampler2D g_TexturLM MAP_SAMPLER;
param sampler2D g_TexturBlend03 MAP_SAMPLER;
param sampler2D g_BumpTextur0 LAYER_SAMPLER;
param sampler2D g_BumpTextur1 LAYER_SAMPLER;
param sampler2D g_BumpTextur2 LAYER_SAMPLER;
param sampler2D g_BumpTextur3 LAYER_SAMPLER;

vertex TerrainVS {
layout(location = ORVO_POSITION) in vec3 aPosition;
layout(location = ORVO_NORMAL) in vec3 aNormal;
layout(location = ORVO_COLOR0) in vec4 aColor;
layout(location = ORVO_TEXCOORD0) in vec2 aUv;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec3 vView;
out vec4 vClip;
void main() {
    vec4 position = vec4(aPosition, 1.0);
    gl_Position = g_WorldViewProjection * position;
    orvoClip(g_World * position);
    vNormal = (g_WorldTransposeInv * vec4(aNormal, 0.0)).xyz;
    vColor = aColor;
    vUv = aUv;
    vView = (g_WorldView * position).xyz;
    vClip = gl_Position;
}
}

fragment TerrainFS {
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec3 vView;
in vec4 vClip;
out vec4 color;

// A layer at its near and far scale, blended by the distance; white
// without a texture.
vec3 layerColour(sampler2D layer, float used, float nearScale, float farScale, float farness) {
    if (used == 0.0) return vec3(1.0);
    return mix(texture(layer, vUv * nearScale).rgb, texture(layer, vUv * farScale).rgb, farness);
}

vec3 layerNormal(sampler2D bump, float nearScale) { return texture(bump, vUv * nearScale).xyz * 2.0 - 1.0; }

void main() {
    float distance = length(vView);
#if PASS == PASS_DEPTH
    color = vec4(vClip.z / vClip.w, 0.0, 0.0, 1.0);
#elif PASS == PASS_DEPTH_LINEAR || PASS == PASS_DISTANCE
    color = vec4(orvoPassDepth(distance), 0.0, 0.0, 1.0);
#elif PASS == PASS_WATER_DEPTH
    color = vec4(orvoWaterDepth((g_WorldViewInv * vec4(vView, 1.0)).y), 0.0, 0.0, 1.0);
#elif PASS == PASS_MASK
    color = g_MaskColor;
#else
    vec4 weights = texture(g_TexturBlend03, vUv);
    vec3 normal = normalize(vNormal);
    if (g_Bump != 0.0) {
        vec3 bump = weights.x * layerNormal(g_BumpTextur0, g_texscale03.x) +
                    weights.y * layerNormal(g_BumpTextur1, g_texscale03.y) +
                    weights.z * layerNormal(g_BumpTextur2, g_texscale03.z) +
                    weights.w * layerNormal(g_BumpTextur3, g_texscale03.w);
        normal = normalize(normal + g_Bump * vec3(bump.x, 0.0, bump.y));
    }
#if PASS == PASS_NORMAL || PASS == PASS_SSOA
    color = vec4(normal * 0.5 + 0.5, PASS == PASS_SSOA ? distance : 1.0);
#else
    float farness = g_nearfarblend.y > g_nearfarblend.x
                        ? clamp((distance - g_nearfarblend.x) / (g_nearfarblend.y - g_nearfarblend.x), 0.0, 1.0)
                        : 0.0;
    vec3 base = weights.x * layerColour(g_Textur0, g_layerTextures.x, g_texscale03.x, g_texscale03_far.x, farness) +
                weights.y * layerColour(g_Textur1, g_layerTextures.y, g_texscale03.y, g_texscale03_far.y, farness) +
                weights.z * layerColour(g_Textur2, g_layerTextures.z, g_texscale03.z, g_texscale03_far.z, farness) +
                weights.w * layerColour(g_Textur3, g_layerTextures.w, g_texscale03.w, g_texscale03_far.w, farness);
    if (g_useColourMap) base *= texture(g_TexturLM, vUv).rgb;
    base *= vColor.rgb;
#if PASS == PASS_DEFERRED_1
    color = vec4(base, orvoFade(g_fardist, distance));
#else
#if PASS == PASS_SHADOW
    float sunShare = orvoSunShare(vec4(vView, 1.0), g_Shadow);
#else
    float sunShare = 1.0;
#endif
    color = vec4(base * orvoSunLightShare(normal, sunShare), orvoFade(g_fardist, distance));
#endif
#endif
#endif
}
}

technique Render {
    pass P0 {
        VertexShader = TerrainVS; PixelShader = TerrainFS;
        ZEnable = true; ZWriteEnable = true; ZFunc = LessEqual;
    }
}
