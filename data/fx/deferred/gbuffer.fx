// Plain objects into the G-buffer: their material colour, world normal,
// distance from the camera and lighting values, into all four targets.

param mat4 g_World;
param mat4 g_WorldViewProjection;
param vec3 g_CameraPosWorld;
param vec4 g_materialcolor = {1, 1, 1, 1};
param float g_Ks = 0;
param float g_SpecExpon = 16;
param float g_Emissive = 0;

vertex GBufferVS {
layout(location = ORVO_POSITION) in vec3 aPosition;
layout(location = ORVO_NORMAL) in vec3 aNormal;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 world = g_World * vec4(aPosition, 1.0);
    gl_Position = g_WorldViewProjection * vec4(aPosition, 1.0);
    orvoClip(world);
    vWorld = world.xyz;
    vNormal = (g_World * vec4(aNormal, 0.0)).xyz;
}
}

fragment GBufferFS {
in vec3 vWorld;
in vec3 vNormal;
layout(location = 0) out vec4 colorOut;
layout(location = 1) out vec4 normalOut;
layout(location = 2) out vec4 depthOut;
layout(location = 3) out vec4 miscOut;
void main() {
    vec3 normal = normalize(vNormal);
    colorOut = g_materialcolor;
    normalOut = vec4(normal * 0.5 + 0.5, clamp(g_Ks, 0.0, 1.0));
    depthOut = vec4(length(vWorld - g_CameraPosWorld), 0.0, 0.0, 0.0);
    miscOut = vec4(clamp(g_Emissive, 0.0, 1.0), clamp(g_SpecExpon / 255.0, 0.0, 1.0), 0.0, 1.0);
}
}

technique Render {
    pass P0 {
        VertexShader = GBufferVS; PixelShader = GBufferFS; RenderTargets = 4;
        ZEnable = true; ZWriteEnable = true; ZFunc = LessEqual; AlphaBlendEnable = false; CullMode = None;
    }
}
