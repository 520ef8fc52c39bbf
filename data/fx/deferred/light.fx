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

fragment DeferredLightFS {
in vec2 vUv;
out vec4 color;
void main() {
    vec4 misc = texture(g_Textur_Deferred_Misc, vUv);
    float distance = texture(g_Textur_Deferred_Depth, vUv).r;
    if (misc.a < 0.5 || distance >= DEFERRED_FAR * 0.5) discard;
    vec4 normalSample = texture(g_Textur_Deferred_Normal, vUv);
    vec3 normal = normalSample.xyz * 2.0 - 1.0;
    float normalLength = length(normal);
    normal = normalLength > 0.0 ? normal / normalLength : vec3(0.0);
    vec3 world = deferredWorldPosition(vUv, distance);
    float attenuation = 1.0;
    // A light without a direction (as typed at the console) lights nothing
    // rather than filling the target with undefined values.
#if LIGHT_KIND != 1
    if (dot(g_LightDirection, g_LightDirection) <= 0.0) discard;
#endif
#if LIGHT_KIND == 2
    vec3 toLight = -normalize(g_LightDirection);
#else
    vec3 offset = g_LightPosition - world;
    float reach = length(offset);
    if (g_LightRange.x <= 0.0 || reach >= g_LightRange.x) discard;
    vec3 toLight = reach > 0.0 ? offset / reach : normal;
    attenuation = pow(1.0 - reach / g_LightRange.x, max(g_LightRange.y, 0.0));
#if LIGHT_KIND == 4
    float cosine = dot(-toLight, normalize(g_LightDirection));
    float edge = g_LightRange.z;
    if (cosine <= edge || edge >= 1.0) discard;
    attenuation *= pow((cosine - edge) / (1.0 - edge), max(g_LightRange.w, 0.0));
#endif
#endif
    float diffuse = max(dot(normal, toLight), 0.0);
    vec3 toEye = normalize(g_CameraPos - world);
    vec3 halfway = normalize(toLight + toEye);
    float exponent = max(misc.g * 255.0 * g_SpecularMultiplier.y, 1.0);
    float specular = diffuse > 0.0 ? normalSample.a * g_SpecularMultiplier.x * pow(max(dot(normal, halfway), 0.0), exponent) : 0.0;
    color = vec4(g_LightColor.rgb * (diffuse + specular) * attenuation + g_LightAmbient.rgb * attenuation, 1.0);
}
}

technique Light {
    pass P0 {
        VertexShader = DeferredQuadVS; PixelShader = DeferredLightFS; DEFERRED_QUAD_STATES;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; BlendOp = Add;
    }
}
