// The sky object ("SceneSky" bundle; PASS as in scene.fxh): a mesh around
// the scene drawn as the sun (g_Type 0: the scene's sky map in the eye's
// direction, or the material colour without one, by the sun's strength),
// the clouds (1: the cloud texture turned by the cloud rotation, thinned by
// the density offset, in the cloud colour, its alpha the cloud cover) or
// the background (2: the background map). Only the colour and mask passes
// draw it; the others write what the mesh effect writes.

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
param float g_SunStrength = 1;
param int g_Type;
param float g_cloudrotation;
param vec2 g_clouddensityoffset;
param vec4 g_CloudColor = {1, 1, 1, 1};

#define SKY_SAMPLER { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; }
param sampler2D g_Textur SKY_SAMPLER;
param sampler2D g_Clouds SKY_SAMPLER;
param sampler2D g_Background { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
param samplerCube g_CubeMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };

vertex SkyVS {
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

fragment SkyFS {
in vec3 vWorld;
in vec2 vUv;
in vec4 vClip;
out vec4 color;
void main() {
    vec3 view = vWorld - g_CameraPosWorld;
    float distance = length(view);
#if PASS == PASS_DEPTH
    color = vec4(vClip.z / vClip.w, 0.0, 0.0, 1.0);
#elif PASS == PASS_DEPTH_LINEAR || PASS == PASS_DISTANCE
    color = vec4(orvoPassDepth(distance), 0.0, 0.0, 1.0);
#elif PASS == PASS_WATER_DEPTH
    color = vec4(orvoWaterDepth(vWorld.y), 0.0, 0.0, 1.0);
#elif PASS == PASS_MASK
    color = g_MaskColor;
#elif PASS == PASS_NORMAL || PASS == PASS_SSOA
    color = vec4(0.5, 0.5, 0.0, PASS == PASS_SSOA ? distance : 1.0);
#else
    vec4 sky;
    if (g_Type == 1) {
        float c = cos(g_cloudrotation), s = sin(g_cloudrotation);
        vec2 uv = mat2(c, s, -s, c) * (vUv - 0.5) + 0.5;
        vec4 cloud = texture(g_Clouds, uv);
        float cover = clamp((cloud.a - g_clouddensityoffset.x) / max(1.0 - g_clouddensityoffset.x, 1e-3) +
                                g_clouddensityoffset.y, 0.0, 1.0);
        sky = vec4(cloud.rgb * g_CloudColor.rgb, cover * g_CloudColor.a * g_materialcolor.a);
    } else if (g_Type == 2) {
        sky = texture(g_Background, vUv) * vec4(1.0, 1.0, 1.0, g_materialcolor.a);
    } else {
        vec4 base = g_useDiffTextur ? texture(g_Textur, vUv) * vec4(1.0, 1.0, 1.0, g_materialcolor.a) : g_materialcolor;
        sky = vec4((base.rgb + texture(g_CubeMap, normalize(view)).rgb) * g_SunStrength, base.a);
    }
    color = sky;
#endif
}
}

technique Render {
    pass P0 {
        VertexShader = SkyVS; PixelShader = SkyFS;
        ZEnable = true; ZWriteEnable = false; ZFunc = LessEqual;
    }
}
