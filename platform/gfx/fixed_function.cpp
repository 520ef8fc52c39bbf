// The built-in program for the engine's fixed-function draws: pre-transformed
// or world/view/projection vertices, a vertex colour or white, texture stage 0
// combined as the stage's colour and alpha operations say, the material's
// diffuse colour when lighting is on, the alpha test and clip planes.

#include <cstdio>
#include <string>

#include "platform/gfx/gl/device_impl.h"

namespace platform::gfx {
namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 4) in vec4 aColor;
layout(location = 6) in vec4 aTex0;
uniform bool uPretransformed;
uniform vec4 uViewportRect;
uniform mat4 uWorld;
uniform mat4 uViewProjection;
uniform bool uHasColor;
uniform bool uLighting;
uniform vec4 uMaterialDiffuse;
uniform vec4 orvo_ClipPlanes[6];
out float gl_ClipDistance[6];
out vec4 vColor;
out vec4 vTex0;
void main() {
    if (uPretransformed) {
        float w = aPosition.w == 0.0 ? 1.0 : 1.0 / aPosition.w;
        vec2 ndc = vec2((aPosition.x - uViewportRect.x) / uViewportRect.z * 2.0 - 1.0,
                        1.0 - (aPosition.y - uViewportRect.y) / uViewportRect.w * 2.0);
        gl_Position = vec4(ndc, aPosition.z, 1.0) * w;
        for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = 1.0;
    } else {
        vec4 world = uWorld * aPosition;
        gl_Position = uViewProjection * world;
        for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = dot(orvo_ClipPlanes[i], world);
    }
    vColor = uHasColor ? aColor : vec4(1.0);
    if (uLighting) vColor *= uMaterialDiffuse;
    vTex0 = aTex0;
}
)";

const char* kFragmentShader = R"(
uniform sampler2D uTexture0;
uniform bool uHasTexture;
uniform int uColorOp;
uniform int uAlphaOp;
in vec4 vColor;
in vec4 vTex0;
out vec4 fragColor;
vec4 combine(int op, vec4 t, vec4 d) {
    if (op == 2) return t;
    if (op == 3) return d;
    if (op == 7) return min(t + d, vec4(1.0));
    return t * d;
}
void main() {
    vec4 result = vColor;
    if (uHasTexture) {
        vec4 t = texture(uTexture0, vTex0.xy);
        result = vec4(combine(uColorOp, t, vColor).rgb, combine(uAlphaOp, t, vColor).a);
    }
    orvoAlphaTest(result.a);
    fragColor = orvoSrgbWrite(result);
}
)";

GLuint compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

const char* Device::alphaTestGlsl() {
    return R"(uniform int orvo_AlphaFunc;
uniform float orvo_AlphaRef;
void orvoAlphaTest(float alpha) {
    if (orvo_AlphaFunc == 0 || orvo_AlphaFunc == 8) return;
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    float r = floor(orvo_AlphaRef * 255.0 + 0.5);
    bool pass = false;
    if (orvo_AlphaFunc == 2) pass = a < r;
    else if (orvo_AlphaFunc == 3) pass = a == r;
    else if (orvo_AlphaFunc == 4) pass = a <= r;
    else if (orvo_AlphaFunc == 5) pass = a > r;
    else if (orvo_AlphaFunc == 6) pass = a != r;
    else if (orvo_AlphaFunc == 7) pass = a >= r;
    if (!pass) discard;
}
// The sRGB write state (RS_SRGBWRITEENABLE): the colour leaves the stage
// encoded for an sRGB display. Our targets store plain 8-bit values, so the
// encoding happens here rather than in the framebuffer.
uniform bool orvo_SrgbWrite;
vec4 orvoSrgbWrite(vec4 c) {
    if (!orvo_SrgbWrite) return c;
    vec3 l = clamp(c.rgb, 0.0, 1.0);
    vec3 encoded = mix(l * 12.92, 1.055 * pow(l, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), l));
    return vec4(encoded, c.a);
}
)";
}

GLuint detail::buildGlProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool detail::FixedFunctionProgram::build(std::string& error) {
    std::string fragment = std::string("#version 330 core\n") + Device::alphaTestGlsl() + kFragmentShader;
    program = detail::buildGlProgram(kVertexShader, fragment.c_str(), error);
    if (!program) return false;
    pretransformed = glGetUniformLocation(program, "uPretransformed");
    viewportRect = glGetUniformLocation(program, "uViewportRect");
    world = glGetUniformLocation(program, "uWorld");
    viewProjection = glGetUniformLocation(program, "uViewProjection");
    hasColor = glGetUniformLocation(program, "uHasColor");
    lighting = glGetUniformLocation(program, "uLighting");
    materialDiffuse = glGetUniformLocation(program, "uMaterialDiffuse");
    hasTexture = glGetUniformLocation(program, "uHasTexture");
    texture0 = glGetUniformLocation(program, "uTexture0");
    colorOp = glGetUniformLocation(program, "uColorOp");
    alphaOp = glGetUniformLocation(program, "uAlphaOp");
    return true;
}

GLuint detail::FixedFunctionProgram::get() {
    if (program || failed) return program;
    std::string error;
    if (!build(error)) {
        failed = true;
        std::fprintf(stderr, "The built-in program does not build: %s\n", error.c_str());
    }
    return program;
}

void detail::FixedFunctionProgram::destroy() {
    if (program) glDeleteProgram(program);
    program = 0;
    failed = false;
}

}  // namespace platform::gfx
