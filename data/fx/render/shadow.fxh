// The sun's shadow for the objects the shadow pass draws as receivers (the
// shadow permutations of the scene effects, SHADOW_QUALITY 1 to 3). The pass
// hands every effect it binds the shadow map of the slice it draws (R32F,
// the casters' light-space depth, cleared to 1 where nothing casts), the
// matrix from the viewer's view space to the light's clip space and the
// light projection's depth scale.
#pragma once

#ifndef SHADOW_QUALITY
#define SHADOW_QUALITY 1
#endif

param mat4 g_ViewToLightProj;
param sampler2D g_ShadowTexture { MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
// How much nearer to the light a caster must be than the receiver, in world
// units along the light's ray (keeps surfaces from shadowing themselves).
param float g_ShadowBias = 0.05;
// The light's projection is a perspective one whose clip z is
// g_ShadowDepthScale × (w − near), w the light's view depth: the map holds
// z / w of the nearest caster. The pass sets the scale for each slice.
param float g_ShadowDepthScale = 0;

glsl {
// One map sample: 1 where the point at light-space depth `depth` is lit.
float orvoShadowTap(vec2 uv, float depth) {
    return texture(g_ShadowTexture, uv).r < depth ? 0.0 : 1.0;
}

// How much of the sun reaches a point given in the viewer's view space: 1
// lit, 0 in full shadow; points outside the map are lit. Quality 2 averages
// 2 x 2 samples, quality 3 3 x 3.
float orvoSunVisibility(vec4 viewPosition) {
    vec4 light = g_ViewToLightProj * viewPosition;
    if (light.w <= 0.0) return 1.0;
    vec3 p = light.xyz / light.w;
    // Clip y up is the map's top row.
    vec2 uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || p.z > 1.0) return 1.0;
    // The depth the receiver would have g_ShadowBias nearer to the light.
    float nearer = light.w - g_ShadowBias;
    float depth = nearer > 0.0 ? (light.z - g_ShadowDepthScale * g_ShadowBias) / nearer : 0.0;
    vec2 texel = 1.0 / vec2(textureSize(g_ShadowTexture, 0));
#if SHADOW_QUALITY >= 3
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) sum += orvoShadowTap(uv + vec2(x, y) * texel, depth);
    return sum / 9.0;
#elif SHADOW_QUALITY == 2
    float sum = 0.0;
    for (int y = 0; y <= 1; ++y)
        for (int x = 0; x <= 1; ++x) sum += orvoShadowTap(uv + (vec2(x, y) - 0.5) * texel, depth);
    return sum / 4.0;
#else
    return orvoShadowTap(uv, depth);
#endif
}

// The sun's share on a receiver: the visibility, but never below
// `remaining`, the light an object keeps in full shadow (its g_Shadow,
// 1 - SHADOW_RECEIVE).
float orvoSunShare(vec4 viewPosition, float remaining) {
    return mix(clamp(remaining, 0.0, 1.0), 1.0, orvoSunVisibility(viewPosition));
}
}
