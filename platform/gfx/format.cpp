/*
 * Describes each pixel format twice: its byte layout for the CPU copy, and the GL storage,
 * transfer format and channel swizzle that match it. The size functions build on one another:
 * imageSize multiplies rowPitch by rowCount, and both take their facts from formatInfo. The GL
 * mapping is a separate switch, so a format added to the table also needs a case in glFormatOf,
 * and one in samplesOpaque if it has no alpha. Nothing here keeps mutable state, and the functions
 * can be called in any order.
 */
#include "platform/gfx/format.h"

#include <algorithm>
#include <array>

#include "platform/gfx/gl/gl_internal.h"

namespace platform::gfx {
namespace {

// Columns follow FormatInfo: bytes, compressed, depth, stencil, renderable. The array size must
// equal the number of rows: a spare element would default to FMT_UNKNOWN, and formatInfo would
// then report that as supported.
constexpr std::array<FormatInfo, 31> kFormats = {{
    {FMT_R8G8B8, 3, false, false, false, false},
    {FMT_A8R8G8B8, 4, false, false, false, true},
    {FMT_X8R8G8B8, 4, false, false, false, true},
    {FMT_R5G6B5, 2, false, false, false, true},
    {FMT_X1R5G5B5, 2, false, false, false, true},
    {FMT_A1R5G5B5, 2, false, false, false, true},
    {FMT_A4R4G4B4, 2, false, false, false, true},
    {FMT_X4R4G4B4, 2, false, false, false, true},
    {FMT_A8, 1, false, false, false, true},
    {FMT_G16R16, 4, false, false, false, true},
    // Signed pairs (bump maps); GL need not render into snorm formats.
    {FMT_V16U16, 4, false, false, false, false},
    {FMT_A2R10G10B10, 4, false, false, false, true},
    {FMT_A16B16G16R16, 8, false, false, false, true},
    {FMT_L8, 1, false, false, false, true},
    {FMT_A8L8, 2, false, false, false, true},
    {FMT_L16, 2, false, false, false, true},
    {FMT_R16F, 2, false, false, false, true},
    {FMT_G16R16F, 4, false, false, false, true},
    {FMT_A16B16G16R16F, 8, false, false, false, true},
    {FMT_R32F, 4, false, false, false, true},
    {FMT_G32R32F, 8, false, false, false, true},
    {FMT_A32B32G32R32F, 16, false, false, false, true},
    {FMT_DXT1, 8, true, false, false, false},
    {FMT_DXT2, 16, true, false, false, false},
    {FMT_DXT3, 16, true, false, false, false},
    {FMT_DXT4, 16, true, false, false, false},
    {FMT_DXT5, 16, true, false, false, false},
    {FMT_D16, 2, false, true, false, false},
    {FMT_D24S8, 4, false, true, true, false},
    {FMT_D24X8, 4, false, true, false, false},
    {FMT_D32F_LOCKABLE, 4, false, true, false, false},
}};

}  // namespace

// The pointer refers to static storage, so callers may keep it and must not free it.
const FormatInfo* formatInfo(Format format) {
    for (const FormatInfo& info : kFormats)
        if (info.format == format) return &info;
    if (format == FMT_D16_LOCKABLE) {
        static constexpr FormatInfo d16l{FMT_D16_LOCKABLE, 2, false, true, false, false};
        return &d16l;
    }
    if (format == FMT_D32) {
        static constexpr FormatInfo d32{FMT_D32, 4, false, true, false, false};
        return &d32;
    }
    return nullptr;
}

bool isFormatSupported(Format format) { return formatInfo(format) != nullptr; }

// Block formats round up to whole blocks: DXT1 at width 10 gives (10 + 3) / 4 = 3 blocks of 8
// bytes, 24 in all. Other rows are tightly packed, so R8G8B8 at width 5 takes 15 bytes with no
// padding to a multiple of four. An unsupported format gives 0.
uint32_t rowPitch(Format format, uint32_t width) {
    const FormatInfo* info = formatInfo(format);
    if (!info) return 0;
    if (info->compressed) return std::max(1u, (width + 3) / 4) * info->bytes;
    return width * info->bytes;
}

uint32_t rowCount(Format format, uint32_t height) {
    const FormatInfo* info = formatInfo(format);
    // Levels smaller than a block still occupy a whole one: heights 1 and 2 both give one block
    // row.
    if (info && info->compressed) return std::max(1u, (height + 3) / 4);
    return height;
}

size_t imageSize(Format format, uint32_t width, uint32_t height) {
    // Widened before multiplying so the product is not limited to 32 bits. DXT5 at 10x6 is 48
    // bytes a row times 2 block rows, 96 bytes. An unsupported format gives 0 through its pitch.
    return size_t(rowPitch(format, width)) * rowCount(format, height);
}

uint32_t fullMipCount(uint32_t width, uint32_t height, uint32_t depth) {
    uint32_t largest = std::max({width, height, depth, 1u});
    uint32_t levels = 1;
    // Each halving rounds down, as mipSize does: 1024x768 takes ten halvings and has 11 levels,
    // and a largest side of 5 goes 5, 2, 1 for 3 levels. A size of zero counts as 1.
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

bool detail::glFormatOf(Format format, detail::GlFormat& out) {
    // Resetting first gives the cases that set no swizzle the identity one, whatever the caller
    // passed in.
    out = detail::GlFormat{};
    auto set = [&](GLint internal, GLenum fmt, GLenum type) {
        out.internalFormat = internal;
        out.format = fmt;
        out.type = type;
    };
    // Each argument names the stored channel, or the constant, that a shader sees as that
    // component.
    auto swizzle = [&](GLint r, GLint g, GLint b, GLint a) {
        out.swizzle[0] = r;
        out.swizzle[1] = g;
        out.swizzle[2] = b;
        out.swizzle[3] = a;
    };
    switch (format) {
    case FMT_R8G8B8: set(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE); break;
    // The unsized RGBA lets the driver keep the texels in the BGRA byte order
    // they arrive in (8 bits a channel, as with RGBA8): uploads and read-backs
    // are plain copies, and so is presenting the back buffer into a window
    // whose buffer has that order (Mesa; RGBA8 there is stored R, G, B, A and
    // every present became a shader draw).
    case FMT_A8R8G8B8: set(GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE); break;
    case FMT_X8R8G8B8:
        set(GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE);
        // The unused X byte is stored as alpha and may hold anything; the constant keeps it out of
        // sampling.
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        break;
    case FMT_R5G6B5: set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5); break;
    // With the reversed packed types the first component of GL_BGRA, blue, takes the lowest bits
    // and alpha the highest: 0xFC00 is opaque full red.
    case FMT_A1R5G5B5: set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV); break;
    case FMT_X1R5G5B5:
        set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        break;
    case FMT_A4R4G4B4: set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV); break;
    case FMT_X4R4G4B4:
        set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        break;
    case FMT_A8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        // The single stored channel is the alpha; colour samples as black.
        swizzle(GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
        break;
    case FMT_L8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        swizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
        break;
    case FMT_A8L8:
        set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
        // Luminance is the low byte and lands in red; alpha is the high byte and lands in green.
        swizzle(GL_RED, GL_RED, GL_RED, GL_GREEN);
        break;
    case FMT_L16:
        set(GL_R16, GL_RED, GL_UNSIGNED_SHORT);
        swizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
        break;
    case FMT_G16R16:
        set(GL_RG16, GL_RG, GL_UNSIGNED_SHORT);
        swizzle(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        break;
    case FMT_V16U16:
        // U in the low word, V in the high one: red and green in -1..1.
        set(GL_RG16_SNORM, GL_RG, GL_SHORT);
        swizzle(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        break;
    case FMT_A2R10G10B10: set(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV); break;
    case FMT_A16B16G16R16: set(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT); break;
    case FMT_R16F:
        set(GL_R16F, GL_RED, GL_HALF_FLOAT);
        // GL would read missing green and blue as 0; here they read as 1.
        swizzle(GL_RED, GL_ONE, GL_ONE, GL_ONE);
        break;
    case FMT_G16R16F:
        set(GL_RG16F, GL_RG, GL_HALF_FLOAT);
        swizzle(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        break;
    case FMT_A16B16G16R16F: set(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT); break;
    case FMT_R32F:
        set(GL_R32F, GL_RED, GL_FLOAT);
        swizzle(GL_RED, GL_ONE, GL_ONE, GL_ONE);
        break;
    case FMT_G32R32F:
        set(GL_RG32F, GL_RG, GL_FLOAT);
        swizzle(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        break;
    case FMT_A32B32G32R32F: set(GL_RGBA32F, GL_RGBA, GL_FLOAT); break;
    // Compressed data is described by the internal format alone, so transfer format and type stay
    // 0. The RGBA variant keeps DXT1's transparent texels.
    case FMT_DXT1: set(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0); break;
    // DXT2 and DXT4 differ from DXT3 and DXT5 only in having premultiplied alpha; the blocks are
    // laid out alike.
    case FMT_DXT2:
    case FMT_DXT3: set(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0); break;
    case FMT_DXT4:
    case FMT_DXT5: set(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0); break;
    case FMT_D16:
    case FMT_D16_LOCKABLE: set(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT); break;
    case FMT_D24S8:
    // D24X8 gets storage with stencil bits too, although formatInfo reports no stencil for it.
    case FMT_D24X8: set(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8); break;
    case FMT_D32: set(GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT); break;
    case FMT_D32F_LOCKABLE: set(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT); break;
    default: return false;
    }
    return true;
}

// Must agree with glFormatOf: the formats listed either swizzle alpha to GL_ONE or have an
// internal format without alpha. DXT1 is left out because its blocks can hold transparent texels.
bool samplesOpaque(Format format) {
    switch (format) {
    case FMT_R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_X4R4G4B4:
    case FMT_L8:
    case FMT_L16:
    case FMT_G16R16:
    case FMT_V16U16:
    case FMT_R16F:
    case FMT_G16R16F:
    case FMT_R32F:
    case FMT_G32R32F: return true;
    default: return false;
    }
}

GLenum detail::glCompare(uint32_t compareFunc) {
    switch (compareFunc) {
    case CMP_NEVER: return GL_NEVER;
    case CMP_LESS: return GL_LESS;
    case CMP_EQUAL: return GL_EQUAL;
    case CMP_LESSEQUAL: return GL_LEQUAL;
    case CMP_GREATER: return GL_GREATER;
    case CMP_NOTEQUAL: return GL_NOTEQUAL;
    case CMP_GREATEREQUAL: return GL_GEQUAL;
    // Takes CMP_ALWAYS and also any value that is no compare function, so an invalid state lets
    // everything pass.
    default: return GL_ALWAYS;
    }
}

}  // namespace platform::gfx
