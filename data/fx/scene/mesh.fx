// The mesh objects' effect (static and animated meshes, the sky object).
// One source for every pass: the permutations of the "SceneMesh" bundle
// define PASS (scene.fxh). The colour passes light the material colour or
// diffuse texture with the sun, add specular, emissive glow and the cube
// map's reflection, and fade by FAR_DIST; the other passes write depth,
// distances, normals or the mask colour.
//
// Vertices: the mesh loader's layout (position, normal, uv, tangent,
// binormal); animated meshes draw posed copies in the same layout.

#include "scene.fxh"

param mat4 g_World;
param mat4 g_View;
param mat4 g_ViewInv;
param mat4 g_WorldView;
param mat4 g_WorldViewProjection;
param mat4 g_WorldTransposeInv;
param vec3 g_CameraPosWorld;
param vec4 g_MaskColor = {1, 1, 1, 1};
param vec4 g_fardist = {0, 0, 3.4e38, 3.4e38};

param vec4 g_materialcolor = {1, 1, 1, 1};
param bool g_useDiffTextur;
param float g_SpecExpon = 55;
param float g_Ks;
param float g_Emissive;
param float g_Shadow;
param float g_Bump;
param vec2 g_Parallax;
param int g_nMinSamples = 5;
param int g_nMaxSamples = 50;
param int g_nLODThreshold = 1;
param bool g_useRefTextur;
param float g_Kr;

#define SCENE_SAMPLER { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; }
param sampler2D g_Textur SCENE_SAMPLER;
param sampler2D g_BumpTextur SCENE_SAMPLER;
param sampler2D g_RefTextur SCENE_SAMPLER;
param samplerCube g_CubeMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };

vertex MeshVS {
layout(location = ORVO_POSITION) in vec3 aPosition;
layout(location = ORVO_NORMAL) in vec3 aNormal;
layout(location = ORVO_TEXCOORD0) in vec2 aUv;
layout(location = ORVO_TANGENT) in vec3 aTangent;
layout(location = ORVO_BINORMAL) in vec3 aBinormal;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vTangent;
out vec3 vBinormal;
out vec2 vUv;
out vec4 vClip;
void main() {
    vec4 position = vec4(aPosition, 1.0);
    vec4 world = g_World * position;
    gl_Position = g_WorldViewProjection * position;
    orvoClip(world);
    vWorld = world.xyz;
    vNormal = (g_WorldTransposeInv * vec4(aNormal, 0.0)).xyz;
    vTangent = (g_World * vec4(aTangent, 0.0)).xyz;
    vBinormal = (g_World * vec4(aBinormal, 0.0)).xyz;
    vUv = aUv;
    vClip = gl_Position;
}
}

fragment MeshFS {
in vec3 vWorld;
in vec3 vNormal;
in vec3 vTangent;
in vec3 vBinormal;
in vec2 vUv;
in vec4 vClip;
#if PASS == PASS_DEFERRED_3
layout(location = 0) out vec4 color;
layout(location = 1) out vec4 normalOut;
layout(location = 2) out vec4 depthOut;
#else
out vec4 color;
#endif

vec3 surfaceNormal(vec2 uv) {
    vec3 normal = normalize(vNormal);
    if (g_Bump != 0.0) {
        vec3 bump = texture(g_BumpTextur, uv).xyz * 2.0 - 1.0;
        normal = normalize(normal + g_Bump * (bump.x * normalize(vTangent) + bump.y * normalize(vBinormal)));
    }
    return normal;
}

// The parallax shift of the uv: the bump texture's alpha as height, scaled
// and biased by g_Parallax, along the eye direction in the surface's plane.
vec2 parallaxUv(vec3 toEye) {
    if (g_Parallax.x == 0.0 && g_Parallax.y == 0.0) return vUv;
    float height = texture(g_BumpTextur, vUv).a * g_Parallax.x + g_Parallax.y;
    vec2 shift = vec2(dot(toEye, normalize(vTangent)), dot(toEye, normalize(vBinormal)));
    return vUv + height * shift;
}

vec4 materialColour(vec2 uv) {
    if (!g_useDiffTextur) return g_materialcolor;
    vec4 texel = texture(g_Textur, uv);
    return vec4(texel.rgb + g_materialcolor.rgb, texel.a * g_materialcolor.a);
}

void main() {
    vec3 toEye = g_CameraPosWorld - vWorld;
    float distance = length(toEye);
    toEye = distance > 0.0 ? toEye / distance : vec3(0.0, 0.0, -1.0);
#if PASS == PASS_DEPTH
    color = vec4(vClip.z / vClip.w, 0.0, 0.0, 1.0);
#elif PASS == PASS_DEPTH_LINEAR || PASS == PASS_DISTANCE
    color = vec4(orvoPassDepth(distance), 0.0, 0.0, 1.0);
#elif PASS == PASS_WATER_DEPTH
    color = vec4(orvoWaterDepth(vWorld.y), 0.0, 0.0, 1.0);
#elif PASS == PASS_NORMAL
    vec3 viewNormal = normalize((g_View * vec4(surfaceNormal(vUv), 0.0)).xyz);
    color = vec4(viewNormal * 0.5 + 0.5, 1.0);
#elif PASS == PASS_SSOA
    vec3 viewNormal = normalize((g_View * vec4(surfaceNormal(vUv), 0.0)).xyz);
    color = vec4(viewNormal * 0.5 + 0.5, distance);
#elif PASS == PASS_MASK
    color = g_MaskColor;
#else
    vec2 uv = parallaxUv(toEye);
    vec4 base = materialColour(uv);
    vec3 normal = surfaceNormal(uv);
#if PASS == PASS_DEFERRED_1
    color = vec4(base.rgb, base.a * orvoFade(g_fardist, distance));
#else
#if PASS == PASS_SHADOW
    float sunShare = orvoSunShare(g_View * vec4(vWorld, 1.0), g_Shadow);
#else
    float sunShare = 1.0;
#endif
    vec3 lit = base.rgb * orvoSunLightShare(normal, sunShare);
    vec3 halfway = normalize(toEye + normalize(g_LightDir));
    lit += g_LightDiffuse.rgb * g_Ks * pow(max(dot(normal, halfway), 0.0), max(g_SpecExpon, 1.0)) * sunShare;
    lit += base.rgb * g_Emissive;
    float reflectivity = g_Kr * (g_useRefTextur ? texture(g_RefTextur, uv).r : 1.0);
    lit += texture(g_CubeMap, reflect(-toEye, normal)).rgb * reflectivity;
    color = vec4(lit, base.a * orvoFade(g_fardist, distance));
#if PASS == PASS_DEFERRED_3
    normalOut = vec4(normal * 0.5 + 0.5, g_Ks);
    depthOut = vec4(distance, 0.0, 0.0, 0.0);
#endif
#endif
#endif
}
}

technique Render {
    pass P0 {
        VertexShader = MeshVS; PixelShader = MeshFS;
        ZEnable = true; ZWriteEnable = true; ZFunc = LessEqual;
#if PASS == PASS_DEFERRED_3
        RenderTargets = 3;
#endif
    }
}
