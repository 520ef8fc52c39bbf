// What the lighting step's effects share: the G-buffer, the screen quad
// and how a pixel's world position comes back from its stored distance.
//
// G-buffer: colour (rgb albedo, a coverage), normal (world normal * 0.5 +
// 0.5, a specular strength), depth (R32F: distance from the camera along
// the pixel's ray; cleared far away), misc (r emissive share, g specular
// exponent / 255, a 1 where the pixel takes lights, 0 where it keeps its
// colour as drawn).
#pragma once

#define DEFERRED_SAMPLER { MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp; }
#define DEFERRED_FAR 1.0e30

param sampler2D g_Textur_Deferred_Color DEFERRED_SAMPLER;
param sampler2D g_Textur_Deferred_Normal DEFERRED_SAMPLER;
param sampler2D g_Textur_Deferred_Depth DEFERRED_SAMPLER;
param sampler2D g_Textur_Deferred_Misc DEFERRED_SAMPLER;

// The camera: its world position and the inverse of its view-projection.
param vec3 g_CameraPos;
param mat4 g_ViewProjectionInv;

// The screen quad: pre-transformed pixels and one coordinate pair.
vertex DeferredQuadVS {
layout(location = ORVO_POSITION) in vec4 aPosition;
layout(location = ORVO_TEXCOORD0) in vec2 aUv;
out vec2 vUv;
void main() {
    gl_Position = orvoPixelsToClip(aPosition);
    orvoNoClip();
    vUv = aUv;
}
}

glsl {
// The world position of the pixel at uv (v down) lying `distance` away
// from the camera.
vec3 deferredWorldPosition(vec2 uv, float distance) {
    vec4 far = g_ViewProjectionInv * vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, 1.0, 1.0);
    vec3 ray = far.xyz / (far.w != 0.0 ? far.w : 1.0) - g_CameraPos;
    float length2 = dot(ray, ray);
    return g_CameraPos + (length2 > 0.0 ? ray * inversesqrt(length2) : vec3(0.0)) * distance;
}
}

#define DEFERRED_QUAD_STATES ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaTestEnable = false
