#pragma once
// GL objects the device owns (inside the platform layer only).

#include <array>
#include <memory>

#include "platform/gfx/device.h"
#include "platform/gfx/gl/gl_internal.h"

namespace platform::gfx {

namespace detail {

// Built at its first draw: a device that draws only with effects never
// compiles it.
struct FixedFunctionProgram {
    GLuint program = 0;
    GLint pretransformed = -1, viewportRect = -1, world = -1, viewProjection = -1;
    GLint hasColor = -1, lighting = -1, materialDiffuse = -1, hasTexture = -1, texture0 = -1;
    GLint colorOp = -1, alphaOp = -1;
    // The build failed (once: it is not tried again).
    bool failed = false;

    // The program, built now when it was not yet; 0 when it does not build
    // (its log goes to stderr).
    GLuint get();
    // False with the log in `error` when the program does not build.
    bool build(std::string& error);
    void destroy();
};

// The uniforms the device fills in any program that declares them.
struct CommonUniforms {
    GLint alphaFunc = -1, alphaRef = -1, clipPlanes = -1, srgbWrite = -1;
    // Effect programs: the viewport (x, y, width, height) for pre-transformed positions.
    GLint viewportRect = -1;
};

}  // namespace detail

struct Device::Impl {
    std::shared_ptr<detail::GlContextState> context = std::make_shared<detail::GlContextState>();
    GLuint vao = 0;
    GLuint drawFbo = 0, readFbo = 0, copyFbo = 0;
    // Multisampled colour and depth behind the back buffer (0 when off).
    GLuint msColor = 0, msDepth = 0;
    GLenum msDepthAttachment = GL_DEPTH_STENCIL_ATTACHMENT;
    // Streams for draws from user memory, grown on demand; each draw appends
    // after the bytes used so far and starts over (orphaning) when full.
    std::shared_ptr<VertexBuffer> userVertices;
    std::shared_ptr<IndexBuffer> userIndices;
    uint32_t userVerticesUsed = 0, userIndicesUsed = 0;
    std::array<GLuint, SAMPLER_COUNT> samplers{};
    detail::FixedFunctionProgram fixed;
    GLuint commonProgram = 0;
    detail::CommonUniforms common;
    uint32_t enabledAttributes = 0;
    int debugDepth = 0;
};

namespace detail {
// Compiles and links a program from GLSL sources; 0 with the log in `error`.
GLuint buildGlProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace detail

}  // namespace platform::gfx
