// One light added into the light target: LIGHT_KIND 1 a point light, 2 a
// directional light, 4 a spot light. Light = colour * intensity * (diffuse
// + specular) * attenuation, plus the light's ambient colour inside its
// reach; pixels that take no lights (misc.a 0) get nothing.
#include "deferred.fxh"

#ifndef LIGHT_KIND
#define LIGHT_KIND 1
#endif

// Colour times intensity, and the ambient colour (rgb times alpha).
param vec4 g_LightColor = {1, 1, 1, 1};
param vec4 g_LightAmbient;
param vec3 g_LightPosition;
// The direction the light travels.
param vec3 g_LightDirection = {0, -1, 0};
// Radius, falloff exponent over the radius, cosine of half the cone,
// falloff exponent over the cone.
param vec4 g_LightRange = {1, 1, 0.7071, 1};
// Specular strength and exponent scale.
param vec2 g_SpecularMultiplier = {1, 1};

// The volume of a point light: the light's mesh around the unit sphere,
// placed and scaled to the light's reach, with this frame's view-projection.
param mat4 g_LightVolumeWorldViewProjection;

glsl {
// The light the G-buffer's pixel at uv (0 to 1, row 0 on top) takes; false
// where it takes none.
bool deferredLightAt(vec2 vUv, out vec4 color) {
    color = vec4(0.0);
    vec4 misc = texture(g_Textur_Deferred_Misc, vUv);
    float distance = texture(g_Textur_Deferred_Depth, vUv).r;
    if (misc.a < 0.5 || distance >= DEFERRED_FAR * 0.5) return false;
    vec4 normalSample = texture(g_Textur_Deferred_Normal, vUv);
    vec3 normal = normalSample.xyz * 2.0 - 1.0;
    float normalLength = length(normal);
    normal = normalLength > 0.0 ? normal / normalLength : vec3(0.0);
    vec3 world = deferredWorldPosition(vUv, distance);
    float attenuation = 1.0;
    // A light without a direction (as typed at the console) lights nothing
    // rather than filling the target with undefined values.
#if LIGHT_KIND != 1
    if (dot(g_LightDirection, g_LightDirection) <= 0.0) return false;
#endif
#if LIGHT_KIND == 2
    vec3 toLight = -normalize(g_LightDirection);
#else
    vec3 offset = g_LightPosition - world;
    float reach = length(offset);
    if (g_LightRange.x <= 0.0 || reach >= g_LightRange.x) return false;
    vec3 toLight = reach > 0.0 ? offset / reach : normal;
    attenuation = pow(1.0 - reach / g_LightRange.x, max(g_LightRange.y, 0.0));
#if LIGHT_KIND == 4
    float cosine = dot(-toLight, normalize(g_LightDirection));
    float edge = g_LightRange.z;
    if (cosine <= edge || edge >= 1.0) return false;
    attenuation *= pow((cosine - edge) / (1.0 - edge), max(g_LightRange.w, 0.0));
#endif
#endif
    float diffuse = max(dot(normal, toLight), 0.0);
    vec3 toEye = normalize(g_CameraPos - world);
    vec3 halfway = normalize(toLight + toEye);
    float exponent = max(misc.g * 255.0 * g_SpecularMultiplier.y, 1.0);
    float specular = diffuse > 0.0 ? normalSample.a * g_SpecularMultiplier.x * pow(max(dot(normal, halfway), 0.0), exponent) : 0.0;
    color = vec4(g_LightColor.rgb * (diffuse + specular) * attenuation + g_LightAmbient.rgb * attenuation, 1.0);
    return true;
}
}

fragment DeferredLightFS {
in vec2 vUv;
out vec4 color;
void main() {
    if (!deferredLightAt(vUv, color)) discard;
}
}

vertex DeferredLightVolumeVS {
layout(location = ORVO_POSITION) in vec3 aPosition;
out vec4 vClip;
void main() {
    gl_Position = g_LightVolumeWorldViewProjection * vec4(aPosition, 1.0);
    orvoNoClip();
    vClip = gl_Position;
}
}

// The pixel under the volume's fragment, found from its clip position as
// the G-buffer's world positions are found back (deferredWorldPosition).
fragment DeferredLightVolumeFS {
in vec4 vClip;
out vec4 color;
void main() {
    vec2 ndc = vClip.xy / vClip.w;
    if (!deferredLightAt(vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5), color)) discard;
}
}

technique Light {
    pass P0 {
        VertexShader = DeferredQuadVS; PixelShader = DeferredLightFS; DEFERRED_QUAD_STATES;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; BlendOp = Add;
    }
}

// The volume's far side only (the renderer culls the faces turned towards
// the eye), without depth test: every pixel the light may reach is drawn
// once, also with the eye inside the volume.
technique LightVolume {
    pass P0 {
        VertexShader = DeferredLightVolumeVS; PixelShader = DeferredLightVolumeFS;
        ZEnable = false; ZWriteEnable = false; AlphaTestEnable = false;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; BlendOp = Add;
    }
}
