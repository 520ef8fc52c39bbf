// Rain or snow (the WEATHER kind): a layer of drops over the chain's image.
// The screen is cut into square cells; a share of them holds one drop at a
// place of its own, and the layer falls with the time, moves with the eye
// and turns with the camera's heading.
// Vector 1: the drops' colour (x, y, z) and their opacity (w; the kind
// lowers it towards a quarter as the camera looks up or down).
// Vector 2: x cells across the screen (24 when 0), y fall speed in cells per
// second, z the drop's width as a share of its cell (0.15 when 0), w the
// slant (sideways cells per cell of fall).
// Vector 3: x the share of cells holding a drop (0.5 when 0), y the drop's
// length over its width (the kind stretches it when looking up or down; 1
// when 0 or less), z cells per full turn of the heading.
// Vector 4: the eye's position times the kind's factors, in cells (x
// sideways, y up and down).
// Matrix 1: the turn about the vertical axis by minus the heading.
#include "post.fxh"

glsl {
uint weatherHash(uvec2 cell) {
    uint h = cell.x * 0x8da6b343u ^ cell.y * 0xd8163841u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

vec3 weatherRandom(vec2 cell) {
    uint h = weatherHash(uvec2(ivec2(cell) + ivec2(1 << 20)));
    return vec3(float(h & 0x3FFu), float((h >> 10) & 0x3FFu), float((h >> 20) & 0x3FFu)) / 1023.0;
}

// How much of the drop layer covers this point, 0 to 1.
float weatherCover(vec2 uv) {
    vec2 size = vec2(textureSize(g_Textur_SRC, 0));
    float across = g_Vec4_Param2.x > 0.0 ? g_Vec4_Param2.x : 24.0;
    float width = g_Vec4_Param2.z > 0.0 ? g_Vec4_Param2.z : 0.15;
    float share = g_Vec4_Param3.x > 0.0 ? g_Vec4_Param3.x : 0.5;
    float stretch = g_Vec4_Param3.y > 0.0 ? g_Vec4_Param3.y : 1.0;
    // The heading back from the turn: the x axis turned by minus it.
    vec4 turned = g_Matrix_Param1 * vec4(1.0, 0.0, 0.0, 0.0);
    float heading = (turned.x != 0.0 || turned.z != 0.0) ? atan(turned.z, turned.x) : 0.0;
    vec2 p = vec2(uv.x * across, uv.y * across * size.y / size.x);
    p.x += heading / 6.2831853 * g_Vec4_Param3.z + g_Vec4_Param4.x;
    p.y -= g_time * g_Vec4_Param2.y - g_Vec4_Param4.y;
    p.x -= p.y * g_Vec4_Param2.w;
    // Long drops take cells as tall as they are long.
    float cellHeight = max(1.0, stretch * width * 2.0);
    p.y /= cellHeight;
    vec2 cell = floor(p);
    vec3 r = weatherRandom(cell);
    if (r.z >= share) return 0.0;
    vec2 f = p - cell;
    vec2 centre = vec2(0.25, 0.25) + 0.5 * r.xy;
    float halfWidth = 0.5 * width;
    float halfLength = min(0.5 * width * stretch / cellHeight, 0.25);
    vec2 d = abs(f - centre) / vec2(halfWidth, halfLength);
    return 1.0 - smoothstep(0.6, 1.0, max(d.x, d.y));
}
}

fragment PostWeatherFS {
in vec2 vUv;
in vec2 vUv1;
out vec4 color;
void main() {
    vec4 image = texture(g_Textur_SRC, vUv);
    float cover = weatherCover(vUv1) * clamp(g_Vec4_Param1.w, 0.0, 1.0);
    color = vec4(mix(image.rgb, g_Vec4_Param1.rgb, cover), image.a);
}
}

technique RenderPost {
    pass P0 { VertexShader = PostQuadVS; PixelShader = PostWeatherFS; POST_STATES; }
}
