/*
 * Gives the graphics code a shared set of plain values. Success or failure travels in the sign of
 * a Result, which failed() and succeeded() test. The enums are unscoped with a fixed unsigned
 * type, so their values turn into integers by themselves, but an integer needs a cast to become
 * one of them. The structs start from defaults, and several compare member by member, so a changed
 * value can be told from an unchanged one.
 */
#pragma once
// Plain types of the graphics device: results, formats, pools, usages, lock
// flags, rectangles, viewports and the codes of render and sampler states.
// Codes keep the numbering the engine stores in its files and effects, so
// values read from configuration pass through unchanged.

#include <cstdint>

namespace platform::gfx {

// Signed result: 0 success, negative failure (the engine tests `< 0`).
using Result = int32_t;
inline constexpr Result RESULT_OK = 0;
// The top bit is set in each failure code, so the cast to a signed type makes it negative:
// 0x80004005 becomes -2147467259.
inline constexpr Result RESULT_FAIL = int32_t(0x80004005u);
inline constexpr Result RESULT_INVALID_CALL = int32_t(0x8876086Cu);
inline constexpr Result RESULT_OUT_OF_MEMORY = int32_t(0x8007000Eu);
inline constexpr Result RESULT_NOT_AVAILABLE = int32_t(0x8876086Au);
inline constexpr Result RESULT_DEVICE_NOT_RESET = int32_t(0x88760869u);
inline constexpr bool failed(Result r) { return r < 0; }
inline constexpr bool succeeded(Result r) { return r >= 0; }

// Puts the first character in the lowest byte: 'D', 'X', 'T', '1' gives 0x31545844. Each char
// passes through uint8_t first, because a negative char widened directly would set all the higher
// bits.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

enum Format : uint32_t {
    FMT_UNKNOWN = 0,
    FMT_R8G8B8 = 20,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A4R4G4B4 = 26,
    FMT_A8 = 28,
    FMT_X4R4G4B4 = 30,
    FMT_G16R16 = 34,
    FMT_A2R10G10B10 = 35,
    FMT_A16B16G16R16 = 36,
    FMT_L8 = 50,
    FMT_A8L8 = 51,
    FMT_V16U16 = 64,
    FMT_D16_LOCKABLE = 70,
    FMT_D32 = 71,
    FMT_D24S8 = 75,
    FMT_D24X8 = 77,
    FMT_D16 = 80,
    FMT_L16 = 81,
    FMT_D32F_LOCKABLE = 82,
    FMT_INDEX16 = 101,
    FMT_INDEX32 = 102,
    FMT_R16F = 111,
    FMT_G16R16F = 112,
    FMT_A16B16G16R16F = 113,
    FMT_R32F = 114,
    FMT_G32R32F = 115,
    FMT_A32B32G32R32F = 116,
    // The compressed formats use their four characters as the code. These lie far above the small
    // numbers (116 at most), so the two ranges cannot collide.
    FMT_DXT1 = fourCC('D', 'X', 'T', '1'),
    FMT_DXT2 = fourCC('D', 'X', 'T', '2'),
    FMT_DXT3 = fourCC('D', 'X', 'T', '3'),
    FMT_DXT4 = fourCC('D', 'X', 'T', '4'),
    FMT_DXT5 = fourCC('D', 'X', 'T', '5'),
};

enum Pool : uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2, POOL_SCRATCH = 3 };

enum Usage : uint32_t {
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    USAGE_DYNAMIC = 0x200,
    USAGE_AUTOGENMIPMAP = 0x400,
};

enum LockFlags : uint32_t {
    LOCK_READONLY = 0x10,
    LOCK_NOSYSLOCK = 0x800,
    LOCK_NOOVERWRITE = 0x1000,
    LOCK_DISCARD = 0x2000,
};

enum ResourceType : uint32_t {
    RTYPE_SURFACE = 1,
    RTYPE_VOLUME = 2,
    RTYPE_TEXTURE = 3,
    RTYPE_VOLUMETEXTURE = 4,
    RTYPE_CUBETEXTURE = 5
};

// The values serve as indices: Texture keeps a level at face * allocatedLevels_ + level, so with 3
// allocated levels FACE_POSITIVE_Y, level 1 is entry 2 * 3 + 1 = 7. The order is also that of GL's
// cube map face targets.
enum CubeFace : uint32_t {
    FACE_POSITIVE_X = 0,
    FACE_NEGATIVE_X,
    FACE_POSITIVE_Y,
    FACE_NEGATIVE_Y,
    FACE_POSITIVE_Z,
    FACE_NEGATIVE_Z
};

// Left, top inclusive; right, bottom exclusive (like a Win32 RECT).
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    // Extents of damaged rectangles saturate instead of overflowing.
    constexpr int32_t width() const { return clampedDifference(right, left); }
    // Negative when bottom is smaller than top, so test for <= 0 to find an empty rectangle.
    constexpr int32_t height() const { return clampedDifference(bottom, top); }
    static constexpr int32_t clampedDifference(int32_t a, int32_t b) {
        // Subtracts in 64 bits, where two int32_t values cannot overflow: 2147483647 - (-1) is
        // 2147483648 and comes back as 2147483647.
        const int64_t d = int64_t(a) - int64_t(b);
        return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : int32_t(d);
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Box {
    uint32_t left = 0, top = 0, right = 0, bottom = 0, front = 0, back = 0;
    constexpr bool operator==(const Box&) const = default;
};

struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

struct LockedBox {
    int32_t rowPitch = 0;
    int32_t slicePitch = 0;
    void* bits = nullptr;
};

// Viewport in render-target pixels, y down from the top row.
struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
    constexpr bool operator==(const Viewport&) const = default;
};

struct SurfaceDesc {
    Format format = FMT_UNKNOWN;
    ResourceType type = RTYPE_SURFACE;
    uint32_t usage = 0;
    Pool pool = POOL_MANAGED;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
};

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const ColorValue&) const = default;
};

struct Material {
    ColorValue diffuse{1, 1, 1, 1};
    ColorValue ambient{1, 1, 1, 1};
    ColorValue specular{0, 0, 0, 0};
    ColorValue emissive{0, 0, 0, 0};
    float power = 0.0f;
    constexpr bool operator==(const Material&) const = default;
};

enum ClearFlags : uint32_t { CLEAR_TARGET = 0x1, CLEAR_ZBUFFER = 0x2, CLEAR_STENCIL = 0x4 };

// The same vertices make different numbers of primitives: 12 give 4 triangles as a list but 10 as
// a strip or fan, and 6 lines as a list but 11 as a strip.
enum PrimitiveType : uint32_t {
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};

enum TransformType : uint32_t { TS_VIEW = 2, TS_PROJECTION = 3, TS_TEXTURE0 = 16, TS_WORLD = 256 };

// Render states (index into the tracker's table).
enum RenderState : uint32_t {
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_SHADEMODE = 9,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_LASTPIXEL = 16,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_DITHERENABLE = 26,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE = 28,
    RS_SPECULARENABLE = 29,
    RS_STENCILENABLE = 52,
    RS_STENCILFAIL = 53,
    RS_STENCILZFAIL = 54,
    RS_STENCILPASS = 55,
    RS_STENCILFUNC = 56,
    RS_STENCILREF = 57,
    RS_STENCILMASK = 58,
    RS_STENCILWRITEMASK = 59,
    RS_TEXTUREFACTOR = 60,
    RS_CLIPPING = 136,
    RS_LIGHTING = 137,
    RS_AMBIENT = 139,
    RS_COLORVERTEX = 141,
    RS_NORMALIZENORMALS = 143,
    RS_CLIPPLANEENABLE = 152,
    RS_POINTSIZE = 154,
    RS_MULTISAMPLEANTIALIAS = 161,
    RS_COLORWRITEENABLE = 168,
    RS_BLENDOP = 171,
    RS_SCISSORTESTENABLE = 174,
    RS_SLOPESCALEDEPTHBIAS = 175,
    RS_TWOSIDEDSTENCILMODE = 185,
    RS_CCW_STENCILFAIL = 186,
    RS_CCW_STENCILZFAIL = 187,
    RS_CCW_STENCILPASS = 188,
    RS_CCW_STENCILFUNC = 189,
    // Targets 1 to 3 follow each other here, but target 0 uses RS_COLORWRITEENABLE at 168. A code
    // computed as 189 + target is right from 1 on; for 0 it would hit RS_CCW_STENCILFUNC.
    RS_COLORWRITEENABLE1 = 190,
    RS_COLORWRITEENABLE2 = 191,
    RS_COLORWRITEENABLE3 = 192,
    RS_BLENDFACTOR = 193,
    RS_SRGBWRITEENABLE = 194,
    RS_DEPTHBIAS = 195,
    RS_SEPARATEALPHABLENDENABLE = 206,
    RS_SRCBLENDALPHA = 207,
    RS_DESTBLENDALPHA = 208,
    RS_BLENDOPALPHA = 209,
};
// One more than RS_BLENDOPALPHA, the highest code. A table of this size also has slots for the
// unnamed codes in between. A new code of 210 or more needs a larger count, or it would index past
// the end.
inline constexpr uint32_t RENDER_STATE_COUNT = 210;

enum Blend : uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
    BLEND_SRCALPHASAT = 11,
    BLEND_BOTHSRCALPHA = 12,
    BLEND_BOTHINVSRCALPHA = 13,
    BLEND_BLENDFACTOR = 14,
    BLEND_INVBLENDFACTOR = 15,
};
enum BlendOp : uint32_t {
    BLENDOP_ADD = 1,
    BLENDOP_SUBTRACT = 2,
    BLENDOP_REVSUBTRACT = 3,
    BLENDOP_MIN = 4,
    BLENDOP_MAX = 5
};
// Code minus 1 is a set of bits: 1 passes less, 2 equal, 4 greater. CMP_NOTEQUAL is 6 - 1 = 5,
// less or greater. GL numbers its functions in the same order from GL_NEVER.
enum CompareFunc : uint32_t {
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,
};
// Winding as seen on screen (y down): CULL_CCW removes counter-clockwise triangles.
enum Cull : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
enum FillMode : uint32_t { FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3 };
// The SAT forms stop at the ends and INCR and DECR wrap: with 8 stencil bits, 255 stays 255 under
// INCRSAT and becomes 0 under INCR, while 0 stays 0 under DECRSAT and becomes 255 under DECR.
enum StencilOp : uint32_t {
    STENCILOP_KEEP = 1,
    STENCILOP_ZERO = 2,
    STENCILOP_REPLACE = 3,
    STENCILOP_INCRSAT = 4,
    STENCILOP_DECRSAT = 5,
    STENCILOP_INVERT = 6,
    STENCILOP_INCR = 7,
    STENCILOP_DECR = 8,
};
enum ColorWrite : uint32_t { COLORWRITE_RED = 1, COLORWRITE_GREEN = 2, COLORWRITE_BLUE = 4, COLORWRITE_ALPHA = 8 };

enum SamplerState : uint32_t {
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_ADDRESSW = 3,
    SAMP_BORDERCOLOR = 4,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    SAMP_MIPMAPLODBIAS = 8,
    SAMP_MAXMIPLEVEL = 9,
    SAMP_MAXANISOTROPY = 10,
    SAMP_SRGBTEXTURE = 11,
};
// Codes run from 1 to 11, so a table indexed by code needs 12 entries, and slot 0 has no name.
inline constexpr uint32_t SAMPLER_STATE_COUNT = 12;
inline constexpr uint32_t SAMPLER_COUNT = 16;
enum TextureAddress : uint32_t {
    TADDRESS_WRAP = 1,
    TADDRESS_MIRROR = 2,
    TADDRESS_CLAMP = 3,
    TADDRESS_BORDER = 4,
    TADDRESS_MIRRORONCE = 5
};
enum TextureFilter : uint32_t { TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3 };

// How the built-in program combines texture and diffuse colour (stage 0).
enum TextureOp : uint32_t { TOP_MODULATE = 4, TOP_SELECTARG1 = 2, TOP_SELECTARG2 = 3, TOP_ADD = 7 };
enum TextureStageState : uint32_t { TSS_COLOROP = 1, TSS_ALPHAOP = 4 };

inline constexpr uint32_t MAX_CLIP_PLANES = 6;
inline constexpr uint32_t MAX_RENDER_TARGETS = 4;
inline constexpr uint32_t MAX_STREAMS = 4;

// Presentation intervals.
inline constexpr uint32_t PRESENT_INTERVAL_DEFAULT = 0;
inline constexpr uint32_t PRESENT_INTERVAL_ONE = 1;
inline constexpr uint32_t PRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// Stream frequency flags (instancing).
inline constexpr uint32_t STREAMSOURCE_INDEXEDDATA = 1u << 30;
// The flags fill the top two bits and leave the lower 30 for a number: STREAMSOURCE_INDEXEDDATA |
// 100 is 0x40000064. The u suffix keeps the shift unsigned, as the result does not fit a positive
// int.
inline constexpr uint32_t STREAMSOURCE_INSTANCEDATA = 2u << 30;

}  // namespace platform::gfx
