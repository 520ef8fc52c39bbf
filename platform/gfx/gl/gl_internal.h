#pragma once
// Inside the platform layer only: the GL side of formats and the context
// record that device objects share, so that objects outliving their device
// do not call into a context that is gone.

#include <epoxy/gl.h>

#include <cstdint>

#include "platform/gfx/types.h"

namespace platform::gfx {
namespace detail {

struct GlContextState {
    bool hasS3tc = false;
    bool hasDebugGroups = false;
    bool hasAnisotropy = false;
    bool hasClearTexture = false;
    // Textures of a stencil without depth (GL_STENCIL_INDEX8).
    bool hasStencilTexture = false;
    // Device::fillNewStorageForTests.
    uint8_t storageFill = 0;
};

// Texture unit used for uploads and read-backs, outside the samplers' range.
inline constexpr GLenum SCRATCH_TEXTURE_UNIT = GL_TEXTURE0 + 31;

struct GlFormat {
    GLint internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

// False for formats the device cannot create.
bool glFormatOf(Format format, GlFormat& out);

GLenum glCompare(uint32_t compareFunc);

}  // namespace detail
}  // namespace platform::gfx
