#include "header.fxh"
#include "self.fxh"
#pragma once
#define TWO 2
#define COLOR { 1, 0.5, 0, 1 }
#if defined(ORVO_FUZZ) && (TWO * 3 > 5) || !defined(NOTHING)
param float4 g_Color < string ConvertPixelsToTexels = "yes"; float fScale = 1e3; > = COLOR;
#elif TWO
param float g_Unused;
#else
#error not reached
#endif
#ifdef TWO
param float3x4 g_Bones COUNT = 4 = { 1, 2, 3 };
param int g_Count = -7;
param bool g_On = true;
#endif
param sampler2D g_Tex { MinFilter = Point; AddressU = Wrap; MaxAnisotropy = 4; };
shared {
float half(float v) { return v * 0.5; }
}
vertex VS {
layout(location = ORVO_POSITION) in vec4 aPosition;
void main() { gl_Position = aPosition; }
}
fragment FS {
out vec4 color;
void main() { color = g_Color; orvoAlphaTest(color.a); }
}
technique T < int TEX_COUNT = 8; > {
    pass P0 < float fScaleX = 0.5; > {
        VertexShader = VS; PixelShader = FS; RenderTargets = 2;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; BlendFactor = 0xFF00FF00;
        AlphaRef = 128; StencilRef = 4294967295; ColorWriteEnable = Red | Green;
        sampler g_Tex { MagFilter = Linear; }
    }
}
