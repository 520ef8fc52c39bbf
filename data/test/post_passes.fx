// Test effect of the post-effect chain: pass 0 draws at half width
// (fScaleX), pass 1 at the size pass 0 left and writes the texture
// coordinates it received as red and green, so a test reads where each
// pass drew and which part of the source it read. The deferred form draws
// the G-buffer's colour.
param sampler2D g_Textur_SRC { MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
param vec4 g_Vec4_Param1;
param sampler2D g_Textur_Deferred_Color { MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

vertex PassesVS {
layout(location = ORVO_POSITION) in vec4 aPosition;
layout(location = ORVO_TEXCOORD0) in vec2 aUv;
out vec2 vUv;
void main() {
    gl_Position = orvoPixelsToClip(aPosition);
    orvoNoClip();
    vUv = aUv;
}
}

fragment SourceFS {
in vec2 vUv;
out vec4 color;
void main() { color = texture(g_Textur_SRC, vUv); }
}

fragment CoordinatesFS {
in vec2 vUv;
out vec4 color;
void main() { color = vec4(vUv, g_Vec4_Param1.z, 1.0); }
}

fragment GBufferFS {
in vec2 vUv;
out vec4 color;
void main() { color = texture(g_Textur_Deferred_Color, vUv); }
}

// The deferred form has no size annotations: those of "RenderPost" count.
technique RenderPost_Deferred {
    pass P0 { VertexShader = PassesVS; PixelShader = GBufferFS; ZEnable = false; CullMode = None; }
    pass P1 { VertexShader = PassesVS; PixelShader = GBufferFS; ZEnable = false; CullMode = None; }
}

technique RenderPost {
    pass P0 < float fScaleX = 0.5; > { VertexShader = PassesVS; PixelShader = SourceFS; ZEnable = false; CullMode = None; }
    pass P1 { VertexShader = PassesVS; PixelShader = CoordinatesFS; ZEnable = false; CullMode = None; }
}
