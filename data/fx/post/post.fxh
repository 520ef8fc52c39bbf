// What every post effect shares: the chain's images, the generic value
// block the render description and the console fill, the time and the
// camera's depth range, and the vertex shader of the chain's screen quad.
#pragma once

#define POST_SAMPLER { MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp; }
#define POST_LINEAR_SAMPLER { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; }

// The chain's current image and the frame's original.
param sampler2D g_Textur_SRC POST_SAMPLER;
param sampler2D g_Textur_ORG POST_SAMPLER;

param vec4 g_Vec4_Param1;
param vec4 g_Vec4_Param2;
param vec4 g_Vec4_Param3;
param vec4 g_Vec4_Param4;
param vec4 g_Vec4_Param5;
param float g_Float_Param1;
param float g_Float_Param2;
param float g_Float_Param3;
param float g_Float_Param4;
param float g_Float_Param5;
// Bound only by effects with SETMATRICES (motion blur, weather).
param mat4 g_Matrix_Param1;
param mat4 g_Matrix_Param2;
param mat4 g_Matrix_Param3;
param mat4 g_Matrix_Param4;
param mat4 g_Matrix_Param5;
param float g_time;
// Near, far, far / near.
param vec3 g_ZminMaxQuo;

glsl {
// The G-buffer keeps each pixel's distance from the eye in world units
// (cleared far away); the post effects' depth is the linear depth the
// linear-depth passes write, (distance - near) / (far - near), 0 at the
// near and 1 at the far plane.
float postGBufferLinearDepth(sampler2D gbufferDepth, vec2 uvFull) {
    float range = g_ZminMaxQuo.y - g_ZminMaxQuo.x;
    if (range <= 0.0) return 1.0;
    return clamp((texture(gbufferDepth, uvFull).r - g_ZminMaxQuo.x) / range, 0.0, 1.0);
}
}

// The quad: positions in target pixels, the first coordinate pair covers
// the part of the source that holds the image.
vertex PostQuadVS {
layout(location = ORVO_POSITION) in vec4 aPosition;
layout(location = ORVO_TEXCOORD0) in vec2 aUv;
layout(location = ORVO_TEXCOORD1) in vec2 aUv1;
out vec2 vUv;
out vec2 vUv1;
void main() {
    gl_Position = orvoPixelsToClip(aPosition);
    orvoNoClip();
    vUv = aUv;
    vUv1 = aUv1;
}
}

#define POST_STATES AlphaBlendEnable = false; AlphaTestEnable = false; ZEnable = false; ZWriteEnable = false; CullMode = None
