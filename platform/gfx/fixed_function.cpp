// The built-in program for the engine's fixed-function draws: pre-transformed
// or world/view/projection vertices, a vertex colour or white, texture stage 0
// combined as the stage's colour and alpha operations say, the material's
// diffuse colour when lighting is on, the alpha test and clip planes.
//
// Its fragment stage comes in forms: each one has the states it depends on
// (a texture or none, the stage's operations, the alpha test's function, the
// sRGB write) written in as constants, so the compiler folds the choices away
// and a pixel runs only the arithmetic of its states. The same text with
// those constants read from uniforms is the general form, which computes the
// same values for every state.

#include <cstdio>
#include <string>
#include <vector>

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

// After the states' definitions (constants, or uniforms in the general form).
const char* kFragmentShader = R"(
uniform sampler2D uTexture0;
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
    if (ORVO_HAS_TEXTURE) {
        vec4 t = texture(uTexture0, vTex0.xy);
        result = vec4(combine(ORVO_COLOR_OP, t, vColor).rgb, combine(ORVO_ALPHA_OP, t, vColor).a);
    }
    orvoAlphaTest(result.a);
    fragColor = orvoSrgbWrite(result);
}
)";

// The alpha test and the sRGB write on ORVO_ALPHA_FUNC (0 no test, 1 nothing
// passes, 2 to 7 a CompareFunc) and ORVO_SRGB_WRITE.
const char* kFragmentStatesGlsl = R"(uniform float orvo_AlphaRef;
void orvoAlphaTest(float alpha) {
    if (ORVO_ALPHA_FUNC == 0) return;
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    float r = floor(orvo_AlphaRef * 255.0 + 0.5);
    bool pass = false;
    if (ORVO_ALPHA_FUNC == 2) pass = a < r;
    else if (ORVO_ALPHA_FUNC == 3) pass = a == r;
    else if (ORVO_ALPHA_FUNC == 4) pass = a <= r;
    else if (ORVO_ALPHA_FUNC == 5) pass = a > r;
    else if (ORVO_ALPHA_FUNC == 6) pass = a != r;
    else if (ORVO_ALPHA_FUNC == 7) pass = a >= r;
    if (!pass) discard;
}
// The sRGB write state (RS_SRGBWRITEENABLE): the colour leaves the stage
// encoded for an sRGB display. Our targets store plain 8-bit values, so the
// encoding happens here rather than in the framebuffer.
vec4 orvoSrgbWrite(vec4 c) {
    if (!ORVO_SRGB_WRITE) return c;
    vec3 l = clamp(c.rgb, 0.0, 1.0);
    vec3 encoded = mix(l * 12.92, 1.055 * pow(l, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), l));
    return vec4(encoded, c.a);
}
)";

// The general form's states: uniforms the device fills on every draw, with
// the values a form would have written in (FragmentStates).
const char* kGeneralStatesGlsl = R"(uniform int orvo_AlphaFunc;
#define ORVO_ALPHA_FUNC orvo_AlphaFunc
uniform bool orvo_SrgbWrite;
#define ORVO_SRGB_WRITE orvo_SrgbWrite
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
    static const std::string general = std::string(kGeneralStatesGlsl) + kFragmentStatesGlsl;
    return general.c_str();
}

std::string detail::fragmentStatesGlsl(const FragmentStates& states) {
    // Without a test the function stays a uniform (0 then): llvmpipe draws
    // a stage that cannot discard on its 8-bit "linear" path when it finds
    // the stage simple enough and the draw's colour flat, and that path does
    // not always compute what the general form computes (Mesa 22.3, the
    // texture's colour with the diffuse alpha: red and blue swapped, the
    // alpha lost). A test the stage may run keeps every form on the path the
    // general form takes.
    const std::string func = states.alphaFunc == 0
                                 ? "uniform int orvo_AlphaFunc;\n#define ORVO_ALPHA_FUNC orvo_AlphaFunc\n"
                                 : "#define ORVO_ALPHA_FUNC " + std::to_string(states.alphaFunc) + "\n";
    return func + "#define ORVO_SRGB_WRITE " + (states.srgbWrite ? "true" : "false") + "\n" + kFragmentStatesGlsl;
}

detail::FragmentStates detail::FragmentStates::of(const std::array<uint32_t, RENDER_STATE_COUNT>& rs) {
    FragmentStates s;
    const uint32_t func = rs[RS_ALPHATESTENABLE] ? rs[RS_ALPHAFUNC] : 0;
    s.alphaFunc = uint8_t(func == 0 || func == CMP_ALWAYS                  ? 0
                          : (func >= CMP_LESS && func <= CMP_GREATEREQUAL) ? func
                                                                           : 1);
    s.srgbWrite = rs[RS_SRGBWRITEENABLE] != 0;
    return s;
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

void detail::CommonUniforms::lookUp(GLuint program) {
    alphaFunc = glGetUniformLocation(program, "orvo_AlphaFunc");
    alphaRef = glGetUniformLocation(program, "orvo_AlphaRef");
    srgbWrite = glGetUniformLocation(program, "orvo_SrgbWrite");
    clipPlanes = glGetUniformLocation(program, "orvo_ClipPlanes");
    viewportRect = glGetUniformLocation(program, "orvo_ViewportRect");
}

bool detail::FixedFunctionProgram::build(FixedFunctionForm& form, std::string& error) {
    const FixedFunctionKey& k = form.key;
    std::string fragment = "#version 330 core\n";
    if (k.general) {
        fragment += std::string(Device::alphaTestGlsl()) +
                    "uniform bool uHasTexture;\n#define ORVO_HAS_TEXTURE uHasTexture\n"
                    "uniform int uColorOp;\n#define ORVO_COLOR_OP uColorOp\n"
                    "uniform int uAlphaOp;\n#define ORVO_ALPHA_OP uAlphaOp\n";
    } else {
        fragment += fragmentStatesGlsl(k.fragment) + "#define ORVO_HAS_TEXTURE " + (k.hasTexture ? "true" : "false") +
                    "\n#define ORVO_COLOR_OP " + std::to_string(k.colorOp) + "\n#define ORVO_ALPHA_OP " +
                    std::to_string(k.alphaOp) + "\n";
    }
    fragment += kFragmentShader;
    const GLuint program = detail::buildGlProgram(kVertexShader, fragment.c_str(), error);
    if (!program) return false;
    form.program = program;
    form.pretransformed = glGetUniformLocation(program, "uPretransformed");
    form.viewportRect = glGetUniformLocation(program, "uViewportRect");
    form.world = glGetUniformLocation(program, "uWorld");
    form.viewProjection = glGetUniformLocation(program, "uViewProjection");
    form.hasColor = glGetUniformLocation(program, "uHasColor");
    form.lighting = glGetUniformLocation(program, "uLighting");
    form.materialDiffuse = glGetUniformLocation(program, "uMaterialDiffuse");
    form.texture0 = glGetUniformLocation(program, "uTexture0");
    form.hasTexture = glGetUniformLocation(program, "uHasTexture");
    form.colorOp = glGetUniformLocation(program, "uColorOp");
    form.alphaOp = glGetUniformLocation(program, "uAlphaOp");
    form.common.lookUp(program);
    // The sampler reads unit 0 in every form: set once.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    if (form.texture0 >= 0) glUniform1i(form.texture0, 0);
    glUseProgram(GLuint(previous));
    return true;
}

const detail::FixedFunctionForm* detail::FixedFunctionProgram::get(const FixedFunctionKey& key) {
    size_t at = last;
    if (at >= forms.size() || forms[at].key != key) {
        at = 0;
        while (at < forms.size() && forms[at].key != key) ++at;
        if (at == forms.size()) {
            FixedFunctionForm form;
            form.key = key;
            std::string error;
            if (!build(form, error)) {
                form.failed = true;
                std::fprintf(stderr, "A form of the built-in program does not build: %s\n", error.c_str());
            }
            forms.push_back(form);
        }
        last = at;
    }
    const FixedFunctionForm& form = forms[at];
    return form.failed ? nullptr : &form;
}

void detail::FixedFunctionProgram::destroy() {
    for (const FixedFunctionForm& form : forms)
        if (form.program) glDeleteProgram(form.program);
    forms.clear();
    last = 0;
}

}  // namespace platform::gfx
