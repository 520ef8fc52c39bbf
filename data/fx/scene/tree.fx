// The tree fields' effect: one batch of billboard trees per draw. Each
// vertex belongs to the tree of its batch slot (the third texture
// coordinate), whose position and rotation (degrees about y), size and type,
// and wind (x, y, phase, amplitude) come from the three arrays. The tree
// leans with the wind the more the higher the vertex; the texture of its
// type is cut out where its alpha is below one half. g_blend fades the trees
// out by FAR_DIST, g_scale shrinks them there instead.

#include "scene.fxh"

param mat4 g_World;
param mat4 g_WorldViewProjection;
param vec3 g_CameraPosWorld;
param vec4 g_MaskColor = {1, 1, 1, 1};
param vec4 g_fardist = {0, 0, 3.4e38, 3.4e38};
param float g_Shadow;
param float g_Bump;
param float g_time;
param bool g_blend = true;
param bool g_scale;
param vec4 g_Positionen[75];
param vec4 g_Scales[75];
param vec4 g_Wind[75];

#define TREE_SAMPLER { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp; }
param sampler2D g_Textur0 TREE_SAMPLER;
param sampler2D g_Textur1 TREE_SAMPLER;
param sampler2D g_Textur2 TREE_SAMPLER;
param sampler2D g_Textur3 TREE_SAMPLER;

vertex TreeVS {
layout(location = ORVO_POSITION) in vec3 aPosition;
layout(location = ORVO_NORMAL) in vec3 aNormal;
layout(location = ORVO_TEXCOORD0) in vec3 aUv;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
flat out int vType;
out float vFade;
void main() {
    int slot = int(aUv.z + 0.5);
    vec4 place = g_Positionen[slot];
    vec4 size = g_Scales[slot];
    vec4 wind = g_Wind[slot];
    float angle = radians(place.w);
    float c = cos(angle), s = sin(angle);
    vec3 local = aPosition * size.xyz;
    local = vec3(local.x * c - local.z * s, local.y, local.x * s + local.z * c);
    vec3 normal = vec3(aNormal.x * c - aNormal.z * s, aNormal.y, aNormal.x * s + aNormal.z * c);
    float sway = wind.w * sin(g_time + wind.z) * aPosition.y;
    local.xz += sway * wind.xy;
    vec3 base = place.xyz;
    float fade = orvoFade(g_fardist, length(g_CameraPosWorld - base));
    if (g_scale) local *= fade;
    vec4 position = vec4(base + local, 1.0);
    vec4 world = g_World * position;
    gl_Position = g_WorldViewProjection * position;
    orvoClip(world);
    vWorld = world.xyz;
    vNormal = normal;
    vUv = aUv.xy;
    vType = int(size.w + 0.5);
    vFade = g_blend && !g_scale ? fade : 1.0;
}
}

fragment TreeFS {
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in int vType;
in float vFade;
out vec4 color;
void main() {
    vec4 texel = vType == 0 ? texture(g_Textur0, vUv)
               : vType == 1 ? texture(g_Textur1, vUv)
               : vType == 2 ? texture(g_Textur2, vUv)
                            : texture(g_Textur3, vUv);
    if (texel.a * vFade < 0.5) discard;
    // Crossed quads are lit from both sides alike.
    float diffuse = abs(dot(normalize(vNormal), normalize(g_LightDir)));
    vec3 lit = texel.rgb * (g_LightAmbient.rgb + g_LightDiffuse.rgb * diffuse);
    color = vec4(lit, texel.a * vFade) * g_MaskColor;
}
}

technique Render {
    pass P0 {
        VertexShader = TreeVS;
        PixelShader = TreeFS;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        ZFunc = LessEqual;
        AlphaBlendEnable = false;
    }
}
