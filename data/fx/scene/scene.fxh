// What every scene-object effect shares: the sun's light (one value for all
// effects of the "Scene" pool), the pass numbers the permutations define as
// PASS, and the helpers of the pixel stages.
#pragma once

#define PASS_COLOUR 1
#define PASS_DEPTH 2
#define PASS_DEPTH_LINEAR 3
#define PASS_WATER_DEPTH 4
#define PASS_SHADOW 5
#define PASS_DEFERRED_3 6
#define PASS_DEFERRED_1 7
#define PASS_NORMAL 8
#define PASS_MASK 9
#define PASS_SSOA 10
#define PASS_DISTANCE 11

#ifndef PASS
#define PASS PASS_COLOUR
#endif

// Receivers of the sun's shadow: the map and matrix the shadow pass hands
// out and the visibility test (orvoSunShare).
#if PASS == PASS_SHADOW
#include "..\render\shadow.fxh"
#endif

// The direction to the sun (the way its light comes from), its colour and
// the ambient light.
shared param vec3 g_LightDir = {0, 1, 0};
shared param vec4 g_LightDiffuse = {1, 1, 1, 1};
shared param vec4 g_LightAmbient = {0, 0, 0, 1};
// The depth range (near, far) of the linear-depth passes, which set it
// when they bind an effect: their objects write the eye distance as a
// fraction of it, so it fits a 16-bit target.
shared param vec2 g_depth = {0, 1};

// The water pass's depth image, set while it draws what lies under a water
// surface: the surface's height and the depth at which the image is full.
param float g_fWaterHeight;
param float g_MaxWaterRefracDepth = 200;

glsl {
// How far a point of that height lies under the water surface, as a part of
// the deepest refraction (0 at the surface and above, 1 from there down).
float orvoWaterDepth(float height) {
    return clamp((g_fWaterHeight - height) / max(g_MaxWaterRefracDepth, 1e-3), 0.0, 1.0);
}

// What a depth pass writes for a surface at that eye distance: the
// fraction of g_depth for the linear-depth passes, the distance itself for
// the distance pass.
float orvoPassDepth(float distance) {
#if PASS == PASS_DEPTH_LINEAR
    float range = g_depth.y - g_depth.x;
    return range != 0.0 ? (distance - g_depth.x) / range : distance;
#else
    return distance;
#endif
}

// Whether a texture parameter has a size. A texture set to none can still
// have one (a software renderer binds a 1 x 1 stand-in that samples black),
// so this does not tell a missing texture: the objects say which textures
// they have (g_useDiffTextur, g_useRefTextur, g_useTextur, g_layerTextures,
// g_useColourMap).
bool orvoHasTexture(sampler2D s) { return textureSize(s, 0).x > 0; }

// The fading by distance: in from FAR_DIST's first to its second distance,
// out from its third to its fourth (equal distances do not fade).
float orvoFade(vec4 fardist, float distance) {
    float fade = 1.0;
    if (fardist.y > fardist.x) fade *= clamp((distance - fardist.x) / (fardist.y - fardist.x), 0.0, 1.0);
    if (fardist.w > fardist.z) fade *= 1.0 - clamp((distance - fardist.z) / (fardist.w - fardist.z), 0.0, 1.0);
    return fade;
}

// Ambient plus `share` of the sun's diffuse light on a surface of that
// normal (less than 1 in shadow).
vec3 orvoSunLightShare(vec3 normal, float share) {
    return g_LightAmbient.rgb + g_LightDiffuse.rgb * max(dot(normal, normalize(g_LightDir)), 0.0) * share;
}

// Ambient plus the sun's diffuse light on a surface of that normal.
vec3 orvoSunLight(vec3 normal) { return orvoSunLightShare(normal, 1.0); }
}
