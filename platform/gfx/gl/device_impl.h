#pragma once
// GL objects the device owns (inside the platform layer only).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/gl/gl_internal.h"

namespace platform::gfx {

namespace detail {

// The uniforms the device fills in any program that declares them.
struct CommonUniforms {
    GLint alphaFunc = -1, alphaRef = -1, clipPlanes = -1, srgbWrite = -1;
    // Effect programs: the viewport (x, y, width, height) for pre-transformed positions.
    GLint viewportRect = -1;

    void lookUp(GLuint program);
};

// The per-pixel states a fragment stage takes from the render states: the
// alpha test's function (0 no test, also for CMP_ALWAYS; 1 nothing passes,
// also for a value that is no function; 2 to 7 the CompareFunc) and the
// sRGB write.
struct FragmentStates {
    uint8_t alphaFunc = 0;
    bool srgbWrite = false;

    bool operator==(const FragmentStates&) const = default;
    static FragmentStates of(const std::array<uint32_t, RENDER_STATE_COUNT>& renderStates);
};

// The alpha test and the sRGB write with those states written in: declares
// `float orvo_AlphaRef` (the test's reference, filled on every draw),
// `void orvoAlphaTest(float alpha)` and `vec4 orvoSrgbWrite(vec4 colour)`,
// as Device::alphaTestGlsl() does with uniforms.
std::string fragmentStatesGlsl(const FragmentStates& states);

// What a form of the built-in program's fragment stage is made for: the
// fragment states, whether stage 0 has a texture, and its colour and alpha
// operations as the stage tells them apart (2 the texture, 3 the diffuse
// colour, 7 their sum, 4 every other: their product; 4 without a texture).
struct FixedFunctionKey {
    FragmentStates fragment;
    bool hasTexture = false;
    uint8_t colorOp = 4, alphaOp = 4;
    // The general form reads all of them from uniforms.
    bool general = false;

    bool operator==(const FixedFunctionKey&) const = default;
    static uint8_t opClass(uint32_t op) { return op == 2 || op == 3 || op == 7 ? uint8_t(op) : uint8_t(4); }
};

// One form of the built-in program, built at its first draw: a device that
// draws only with effects never compiles one.
struct FixedFunctionForm {
    FixedFunctionKey key;
    GLuint program = 0;
    GLint pretransformed = -1, viewportRect = -1, world = -1, viewProjection = -1;
    GLint hasColor = -1, lighting = -1, materialDiffuse = -1, texture0 = -1;
    // The general form's stage uniforms.
    GLint hasTexture = -1, colorOp = -1, alphaOp = -1;
    CommonUniforms common;
    // The build failed (once: it is not tried again).
    bool failed = false;
};

struct FixedFunctionProgram {
    // The forms built so far (a handful: the states a game draws with).
    std::vector<FixedFunctionForm> forms;
    size_t last = 0;

    // The form of those states, built now when it was not yet; null when it
    // does not build (its log goes to stderr).
    const FixedFunctionForm* get(const FixedFunctionKey& key);
    // False with the log in `error` when the form does not build.
    static bool build(FixedFunctionForm& form, std::string& error);
    void destroy();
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
    // The states each sampler object was last given (the objects are the
    // device's own, so nothing else changes them): a sampler whose states
    // are unchanged is not sent them again. Bit i: sampler i was given its.
    std::array<std::array<uint32_t, SAMPLER_STATE_COUNT>, SAMPLER_COUNT> sentSamplerStates{};
    uint32_t samplersSent = 0;
    detail::FixedFunctionProgram fixed;
    // Draws with the built-in program use its general form (see
    // Device::useGeneralForms).
    bool generalForms = false;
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
