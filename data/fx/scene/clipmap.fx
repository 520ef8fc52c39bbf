// The clipmap terrain. Every level is drawn from meshes of grid points
// placed by per-instance records; the heights come from the level's float
// texture (red: fine height, green: the next coarser level's height at the
// same point), blended towards the coarse height near the level's rim so
// that neighbouring levels meet without cracks.
//
// Streams:
//   0  SHORT2 POSITION0  grid point (x, z), arrives as (x, z, 0, 1)
//   1  FLOAT4 TEXCOORD0  scale x, scale z, offset x, offset z (finest units)
//      FLOAT4 TEXCOORD1  texture scale u, v, texture offset u, v
// Local terrain space is (x / S, height, z / S): the unit square of the
// terrain, which g_World stretches to the object's size.
// One permutation per pass technique (PASS as in scene.fxh): the colour
// passes light the layers, the depth passes write z / w, the eye distance or
// the world height, the normal pass the surface normal, the mask pass the
// mask colour.

#include "scene.fxh"

param mat4 g_World;
param mat4 g_WorldView;
param mat4 g_ViewInv;
param mat4 g_WorldTransposeInv;
param mat4 g_WorldViewProjection;

// Viewer x and z (finest units), where the blend towards the coarse heights
// starts and how wide it is, both from the viewer.
param vec4 Viewer;
param float g_texSize = 1024;
// 1 for the mirrored border; the level textures already hold the border.
param int g_textyp;
param sampler2D g_heightmap { MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Wrap; AddressV = Wrap; };

param vec4 g_texscale03 = {1, 1, 1, 1};
param vec4 g_texscale03_far = {0.1, 0.1, 0.1, 0.1};
param vec2 g_nearfarblend = {5, 20};
param float g_Shadow;
param float g_Bump;
param vec4 g_MaskColor = {1, 1, 1, 1};
param vec4 g_fardist = {0, 0, 3.4028235e38, 3.4028235e38};

#define LAYER_SAMPLER { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; }
#define MAP_SAMPLER { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; }
param sampler2D g_Textur0 LAYER_SAMPLER;
param sampler2D g_Textur1 LAYER_SAMPLER;
param sampler2D g_Textur2 LAYER_SAMPLER;
param sampler2D g_Textur3 LAYER_SAMPLER;
param sampler2D g_TexturLM MAP_SAMPLER;
param sampler2D g_TexturBlend03 MAP_SAMPLER;

vertex ClipmapVS {
layout(location = ORVO_POSITION) in vec4 aGrid;
layout(location = ORVO_TEXCOORD0) in vec4 aPlace;
layout(location = ORVO_TEXCOORD1) in vec4 aTexture;
out vec3 vWorld;
out vec2 vUv;
out vec3 vView;
out vec4 vClip;
void main() {
    vec2 p = aPlace.zw + aGrid.xy * aPlace.xy;
    // The texel the point reads: the level textures wrap around.
    int size = int(g_texSize + 0.5);
    vec2 t = (aTexture.zw + aGrid.xy * aTexture.xy) * g_texSize;
    ivec2 texel = ivec2(floor(t + 0.5)) & ivec2(size - 1);
    vec4 h = texelFetch(g_heightmap, texel, 0);
    vec2 d = abs(p - Viewer.xy);
    float alpha = clamp((max(d.x, d.y) - Viewer.z) / max(Viewer.w, 1e-6), 0.0, 1.0);
    vec4 local = vec4(p.x / g_texSize, mix(h.r, h.g, alpha), p.y / g_texSize, 1.0);
    vec4 world = g_World * local;
    gl_Position = g_WorldViewProjection * local;
    orvoClip(world);
    vWorld = world.xyz;
    vUv = local.xz;
    vView = (g_WorldView * local).xyz;
    vClip = gl_Position;
}
}

fragment ClipmapFS {
in vec3 vWorld;
in vec2 vUv;
in vec3 vView;
in vec4 vClip;
out vec4 color;
void main() {
    float distance = length(vView);
#if PASS == PASS_DEPTH
    color = vec4(vClip.z / vClip.w, 0.0, 0.0, 1.0);
#elif PASS == PASS_DEPTH_LINEAR || PASS == PASS_DISTANCE
    color = vec4(distance, 0.0, 0.0, 1.0);
#elif PASS == PASS_WATER_DEPTH
    color = vec4(vWorld.y, 0.0, 0.0, 1.0);
#elif PASS == PASS_MASK
    color = g_MaskColor;
#else
    // The surface normal from the drawn triangle, turned upwards.
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (n.y < 0.0) n = -n;
#if PASS == PASS_NORMAL || PASS == PASS_SSOA
    color = vec4(n * 0.5 + 0.5, PASS == PASS_SSOA ? distance : 1.0);
#else
    vec4 blend = texture(g_TexturBlend03, vUv);
    float rest = clamp(1.0 - (blend.r + blend.g + blend.b + blend.a), 0.0, 1.0);
    vec3 layers = blend.r * texture(g_Textur0, vUv * g_texscale03.x).rgb +
                  blend.g * texture(g_Textur1, vUv * g_texscale03.y).rgb +
                  blend.b * texture(g_Textur2, vUv * g_texscale03.z).rgb +
                  blend.a * texture(g_Textur3, vUv * g_texscale03.w).rgb + vec3(rest);
    vec3 base = texture(g_TexturLM, vUv).rgb * layers;
#if PASS == PASS_DEFERRED_1
    color = vec4(base, orvoFade(g_fardist, distance)) * g_MaskColor;
#else
    color = vec4(base * orvoSunLight(n), orvoFade(g_fardist, distance)) * g_MaskColor;
#endif
#endif
#endif
}
}

technique Render {
    pass P0 {
        VertexShader = ClipmapVS;
        PixelShader = ClipmapFS;
        CullMode = CCW;
        ZEnable = true;
        ZWriteEnable = true;
        ZFunc = LessEqual;
        AlphaBlendEnable = false;
    }
}
