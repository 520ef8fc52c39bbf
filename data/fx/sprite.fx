// The sprite batcher's effect. 2D quads arrive in render-target pixels,
// 3D quads in world space; each vertex carries the slot (0 to 7) of the
// texture it samples, so up to eight textures share one draw.
//
// Vertex layout (48 bytes, stream 0):
//   POSITIONT (2D) or POSITION (3D)  float4  location ORVO_POSITION
//   COLOR0                           colour  location ORVO_COLOR0
//   TEXCOORD0                        float2  location ORVO_TEXCOORD0 (u, v)
//   TEXCOORD1                        float1  location ORVO_TEXCOORD1 (texture slot)
//   TEXCOORD2                        float4  location ORVO_TEXCOORD2 (3D: quad centre)

param mat4 g_View;
param mat4 g_ViewInv;
param mat4 g_Projection;

#define SPRITE_SAMPLER { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp; }
param sampler2D g_Textur0 SPRITE_SAMPLER;
param sampler2D g_Textur1 SPRITE_SAMPLER;
param sampler2D g_Textur2 SPRITE_SAMPLER;
param sampler2D g_Textur3 SPRITE_SAMPLER;
param sampler2D g_Textur4 SPRITE_SAMPLER;
param sampler2D g_Textur5 SPRITE_SAMPLER;
param sampler2D g_Textur6 SPRITE_SAMPLER;
param sampler2D g_Textur7 SPRITE_SAMPLER;

vertex Sprite2DVS {
layout(location = ORVO_POSITION) in vec4 aPosition;
layout(location = ORVO_COLOR0) in vec4 aColor;
layout(location = ORVO_TEXCOORD0) in vec2 aUv;
layout(location = ORVO_TEXCOORD1) in float aSlot;
out vec4 vColor;
out vec2 vUv;
flat out int vSlot;
void main() {
    gl_Position = orvoPixelsToClip(aPosition);
    orvoNoClip();
    vColor = aColor;
    vUv = aUv;
    vSlot = int(aSlot + 0.5);
}
}

vertex Sprite3DVS {
layout(location = ORVO_POSITION) in vec4 aPosition;
layout(location = ORVO_COLOR0) in vec4 aColor;
layout(location = ORVO_TEXCOORD0) in vec2 aUv;
layout(location = ORVO_TEXCOORD1) in float aSlot;
layout(location = ORVO_TEXCOORD2) in vec4 aCentre;
out vec4 vColor;
out vec2 vUv;
flat out int vSlot;
void main() {
    // g_ViewInv is the identity, or for billboards the inverse view
    // rotation, which turns the quad about its centre to face the camera.
    vec3 world = aCentre.xyz + (g_ViewInv * vec4(aPosition.xyz - aCentre.xyz, 0.0)).xyz;
    vec4 position = vec4(world, 1.0);
    gl_Position = g_Projection * (g_View * position);
    orvoClip(position);
    vColor = aColor;
    vUv = aUv;
    vSlot = int(aSlot + 0.5);
}
}

fragment SpriteFS {
in vec4 vColor;
in vec2 vUv;
flat in int vSlot;
out vec4 color;
vec4 sampleSlot(int slot, vec2 uv) {
    if (slot == 0) return texture(g_Textur0, uv);
    if (slot == 1) return texture(g_Textur1, uv);
    if (slot == 2) return texture(g_Textur2, uv);
    if (slot == 3) return texture(g_Textur3, uv);
    if (slot == 4) return texture(g_Textur4, uv);
    if (slot == 5) return texture(g_Textur5, uv);
    if (slot == 6) return texture(g_Textur6, uv);
    return texture(g_Textur7, uv);
}
void main() {
    color = sampleSlot(vSlot, vUv) * vColor;
}
}

fragment SpriteOneSlotFS {
in vec4 vColor;
in vec2 vUv;
flat in int vSlot;
out vec4 color;
void main() {
    color = texture(g_Textur0, vUv) * vColor;
}
}

fragment SpriteTwoSlotsFS {
in vec4 vColor;
in vec2 vUv;
flat in int vSlot;
out vec4 color;
void main() {
    color = (vSlot == 0 ? texture(g_Textur0, vUv) : texture(g_Textur1, vUv)) * vColor;
}
}

technique Render2D < int TEX_COUNT = 8; > {
    pass P0 {
        VertexShader = Sprite2DVS; PixelShader = SpriteFS;
        AlphaBlendEnable = false; AlphaTestEnable = false;
        ZEnable = false; ZWriteEnable = false; CullMode = None;
    }
}

// Blended, and fully transparent pixels are not drawn at all (clip shapes
// of the GUI rely on it).
technique Render2DAlpha < int TEX_COUNT = 8; > {
    pass P0 {
        VertexShader = Sprite2DVS; PixelShader = SpriteFS;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; BlendOp = Add;
        AlphaTestEnable = true; AlphaFunc = Greater; AlphaRef = 0;
        ZEnable = false; ZWriteEnable = false; CullMode = None;
    }
}

technique Render3D {
    pass P0 {
        VertexShader = Sprite3DVS; PixelShader = SpriteFS;
        AlphaBlendEnable = false; AlphaTestEnable = false;
        ZEnable = true; ZWriteEnable = true; ZFunc = LessEqual; CullMode = None;
    }
}

// Blended over what is drawn, without writing depth.
technique Render3DAlpha {
    pass P0 {
        VertexShader = Sprite3DVS; PixelShader = SpriteFS;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; BlendOp = Add;
        AlphaTestEnable = true; AlphaFunc = Greater; AlphaRef = 0;
        ZEnable = true; ZWriteEnable = false; ZFunc = LessEqual; CullMode = None;
    }
}

// Cut-outs: pixels of at least half alpha are drawn opaque and write depth,
// so no sorting is needed.
technique Render3DAlphaTest {
    pass P0 {
        VertexShader = Sprite3DVS; PixelShader = SpriteFS;
        AlphaBlendEnable = false;
        AlphaTestEnable = true; AlphaFunc = GreaterEqual; AlphaRef = 128;
        ZEnable = true; ZWriteEnable = true; ZFunc = LessEqual; CullMode = None;
    }
}

// The same techniques for draws of one texture and of two.

technique Render2DOneSlot {
    pass P0 {
        VertexShader = Sprite2DVS; PixelShader = SpriteOneSlotFS;
        AlphaBlendEnable = false; AlphaTestEnable = false;
        ZEnable = false; ZWriteEnable = false; CullMode = None;
    }
}

technique Render2DTwoSlots {
    pass P0 {
        VertexShader = Sprite2DVS; PixelShader = SpriteTwoSlotsFS;
        AlphaBlendEnable = false; AlphaTestEnable = false;
        ZEnable = false; ZWriteEnable = false; CullMode = None;
    }
}

technique Render2DAlphaOneSlot {
    pass P0 {
        VertexShader = Sprite2DVS; PixelShader = SpriteOneSlotFS;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; BlendOp = Add;
        AlphaTestEnable = true; AlphaFunc = Greater; AlphaRef = 0;
        ZEnable = false; ZWriteEnable = false; CullMode = None;
    }
}

technique Render2DAlphaTwoSlots {
    pass P0 {
        VertexShader = Sprite2DVS; PixelShader = SpriteTwoSlotsFS;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; BlendOp = Add;
        AlphaTestEnable = true; AlphaFunc = Greater; AlphaRef = 0;
        ZEnable = false; ZWriteEnable = false; CullMode = None;
    }
}

technique Render3DOneSlot {
    pass P0 {
        VertexShader = Sprite3DVS; PixelShader = SpriteOneSlotFS;
        AlphaBlendEnable = false; AlphaTestEnable = false;
        ZEnable = true; ZWriteEnable = true; ZFunc = LessEqual; CullMode = None;
    }
}

technique Render3DTwoSlots {
    pass P0 {
        VertexShader = Sprite3DVS; PixelShader = SpriteTwoSlotsFS;
        AlphaBlendEnable = false; AlphaTestEnable = false;
        ZEnable = true; ZWriteEnable = true; ZFunc = LessEqual; CullMode = None;
    }
}

technique Render3DAlphaOneSlot {
    pass P0 {
        VertexShader = Sprite3DVS; PixelShader = SpriteOneSlotFS;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; BlendOp = Add;
        AlphaTestEnable = true; AlphaFunc = Greater; AlphaRef = 0;
        ZEnable = true; ZWriteEnable = false; ZFunc = LessEqual; CullMode = None;
    }
}

technique Render3DAlphaTwoSlots {
    pass P0 {
        VertexShader = Sprite3DVS; PixelShader = SpriteTwoSlotsFS;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; BlendOp = Add;
        AlphaTestEnable = true; AlphaFunc = Greater; AlphaRef = 0;
        ZEnable = true; ZWriteEnable = false; ZFunc = LessEqual; CullMode = None;
    }
}

technique Render3DAlphaTestOneSlot {
    pass P0 {
        VertexShader = Sprite3DVS; PixelShader = SpriteOneSlotFS;
        AlphaBlendEnable = false;
        AlphaTestEnable = true; AlphaFunc = GreaterEqual; AlphaRef = 128;
        ZEnable = true; ZWriteEnable = true; ZFunc = LessEqual; CullMode = None;
    }
}

technique Render3DAlphaTestTwoSlots {
    pass P0 {
        VertexShader = Sprite3DVS; PixelShader = SpriteTwoSlotsFS;
        AlphaBlendEnable = false;
        AlphaTestEnable = true; AlphaFunc = GreaterEqual; AlphaRef = 128;
        ZEnable = true; ZWriteEnable = true; ZFunc = LessEqual; CullMode = None;
    }
}
